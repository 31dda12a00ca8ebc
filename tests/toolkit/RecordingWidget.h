// RecordingWidget: a plain widget for the frame tests that writes what the
// frame asks of it into a shared log, and paints its bounds in one colour.
#pragma once

#include "toolkit/Canvas.h"
#include "toolkit/Widget.h"

#include <functional>
#include <string>
#include <vector>

// Each hook it overrides bumps a public counter, keeps its last arguments in public fields and
// writes an entry to the log, so a test can check both how often and in what order the frame
// called it.
class RecordingWidget : public Widget {
public:
    // log may be null, and then note writes nothing; name prefixes every entry, so with the
    // default name "w" a press is logged as "w:press".
    RecordingWidget(const Rect& bounds, std::vector<std::string>* log = nullptr,
                    const char* name = "w", Color fill = ColorRed)
        : Widget(bounds), log(log), name(name), fill(fill)
    {
    }
    // The test sets destroyed after construction, which lets it see the moment the last release
    // deletes the widget.
    ~RecordingWidget() override
    {
        if (destroyed)
            *destroyed = true;
    }

    void paint(Canvas* canvas) override
    {
        ++paints;
        note("paint");
        // With a null canvas the widget only counts and logs, so tests can drive a frame's
        // painting with no surface at all.
        if (canvas) {
            canvas->setBrushColor(fill);
            canvas->fillArea(Rect(bounds.left - 1, bounds.top - 1, bounds.right, bounds.bottom));
        }
    }
    void paintArea(Canvas* canvas, const Rect& area) override
    {
        ++areaPaints;
        // The area is recorded before the base class handles it, so lastArea holds the request
        // even if nothing is drawn.
        lastArea = area;
        Widget::paintArea(canvas, area);
    }
    void onButtonDown(Canvas* canvas, const Point& where) override
    {
        ++presses;
        lastWhere = where;
        note("press");
        // The hook runs after the press is logged, so anything it logs comes after "press".
        if (onPress)
            onPress(canvas, where);
    }
    bool acceptDrop(void**, long size, DropType type, const Point& where) override
    {
        ++drops;
        lastDropSize = size;
        lastDropType = type;
        lastWhere = where;
        note("drop");
        // The dropped data is never read; the answer is whatever the test put in dropAnswer, which
        // is false unless set.
        return dropAnswer;
    }
    bool onScroll(Canvas* canvas, const Point& where, float distance) override
    {
        ++scrolls;
        lastWhere = where;
        lastDistance = distance;
        // Records whether the canvas handed in had a surface, for tests that check the canvas a
        // scroll arrives with.
        scrollCanvasHadDc = canvas && canvas->surface();
        note("scroll");
        return scrollAnswer;
    }
    void focusLost(Canvas*) override { note("focusLost"); }
    void focusGained(Canvas*) override { note("focusGained"); }
    // Attach and detach both always answer true; attaches and detaches only count the calls.
    bool onAttach(Frame*) override
    {
        ++attaches;
        note("attach");
        return true;
    }
    bool onDetach(Frame*) override
    {
        ++detaches;
        note("detach");
        return true;
    }
    // Hands back the test's box without taking a reference.
    EditBox* editBox() override { return box; }

    void note(const char* what)
    {
        if (log)
            log->push_back(name + ":" + what);
    }

    std::vector<std::string>* log;
    std::string name;
    Color fill;
    bool* destroyed = nullptr;
    int paints = 0, areaPaints = 0, presses = 0, drops = 0, scrolls = 0;
    int attaches = 0, detaches = 0;
    Rect lastArea;
    Point lastWhere;
    float lastDistance = 0.0f;
    long lastDropSize = 0;
    DropType lastDropType = DropFiles;
    bool dropAnswer = false;
    bool scrollAnswer = true;
    bool scrollCanvasHadDc = false;
    EditBox* box = nullptr;   // borrowed; the test owns it
    std::function<void(Canvas*, const Point&)> onPress;
};
