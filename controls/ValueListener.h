// ValueListener: told by a control after the user changed it. The editor
// implements it and tells controls apart by their tag.
#pragma once

class Canvas;
class Control;

class ValueListener {
public:
    virtual void onValueChange(Canvas* canvas, Control* control) = 0;
};
