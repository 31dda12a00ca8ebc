/*
 * Default behaviour for every widget. The count starts at 1 and the widget deletes itself when
 * release brings it to 0. Most hooks do nothing or refuse, and derived widgets override them. The
 * marked flag is set by setBounds and read and cleared by refresh.
 */
#include "toolkit/Widget.h"

#include "toolkit/Frame.h"

Widget::Widget(const Rect& bounds)
    : refs(1),
      bounds(bounds),
      touchArea_(bounds),
      ownerFrame(nullptr),
      container(nullptr),
      marked(false),
      mouseActive(true),
      seeThrough_(false)
{
}

Widget::~Widget() = default;

void Widget::paint(Canvas*) {}

// Ignores the area and repaints the whole widget.
void Widget::paintArea(Canvas* canvas, const Rect&) { paint(canvas); }

bool Widget::overlaps(const Rect& area) { return bounds.overlaps(area); }

void Widget::onButtonDown(Canvas*, const Point&) {}

// Paints only when marked and then clears the mark, so a second refresh with no change draws
// nothing.
void Widget::refresh(Canvas* canvas)
{
    if (needsRepaint()) {
        paint(canvas);
        markRepaint(false);
    }
}

void Widget::onNotice(Widget*, const char*) {}

bool Widget::acceptDrop(void**, long, DropType, const Point&) { return false; }

bool Widget::onScroll(Canvas*, const Point&, float) { return false; }

void Widget::focusLost(Canvas*) {}

void Widget::focusGained(Canvas*) {}

bool Widget::needsRepaint() { return marked; }

void Widget::markRepaint(bool on) { marked = on; }

void Widget::setAcceptsMouse(bool on) { mouseActive = on; }

bool Widget::acceptsMouse() { return mouseActive; }

void Widget::setTouchArea(const Rect& area) { touchArea_ = area; }

Rect& Widget::touchArea(Rect& out)
{
    out = touchArea_;
    return out;
}

bool Widget::contains(const Point& where) { return bounds.contains(where.x, where.y); }

void Widget::setSeeThrough(bool on) { seeThrough_ = on; }

bool Widget::seeThrough() { return seeThrough_; }

void Widget::setBounds(const Rect& r)
{
    bounds = r;
    markRepaint(true);
}

void Widget::setOwnerFrame(Frame* frame) { ownerFrame = frame; }

void Widget::setContainer(Widget* widget) { container = widget; }

// Reaches the editor through the owner frame; null until Frame::addChild sets one.
FrameOwner* Widget::editor() { return ownerFrame ? ownerFrame->editor() : nullptr; }

bool Widget::onDetach(Frame*) { return true; }

bool Widget::onAttach(Frame*) { return true; }

// When the count is already 0 or less, release does nothing, so the count never drops below 0.
void Widget::release()
{
    if (refs <= 0)
        return;
    if (--refs == 0)
        delete this;
}

void Widget::retain() { ++refs; }

int Widget::refCount() { return refs; }

EditBox* Widget::editBox() { return nullptr; }
