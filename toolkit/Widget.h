// Widget: base of everything shown in the editor window, the frame included.
// Holds its rectangle, a reference count and its link to the frame, and
// declares how the frame paints it and hands it presses, wheel turns, drops
// and focus changes.
#pragma once

#include "toolkit/Geometry.h"

class Canvas;
class EditBox;
class Frame;
class FrameOwner;

// UI thread only. Created with one reference, which Frame::addChild takes
// over; the last release destroys the widget through its virtual destructor.
class Widget {
public:
    explicit Widget(const Rect& bounds);
    virtual ~Widget();

    virtual void paint(Canvas* canvas);
    virtual void paintArea(Canvas* canvas, const Rect& area);
    virtual bool overlaps(const Rect& area);
    virtual void onButtonDown(Canvas* canvas, const Point& where);
    virtual void refresh(Canvas* canvas);
    virtual void onNotice(Widget* sender, const char* message);
    // DropFiles: data is an array of `size` names; DropText: one pointer to a
    // text block of `size` bytes. Both exist only during the call.
    virtual bool acceptDrop(void** data, long size, DropType type, const Point& where);
    virtual bool onScroll(Canvas* canvas, const Point& where, float distance);
    virtual void focusLost(Canvas* canvas);
    virtual void focusGained(Canvas* canvas);
    virtual bool needsRepaint();
    virtual void markRepaint(bool on);
    virtual void setAcceptsMouse(bool on);
    virtual bool acceptsMouse();
    virtual void setTouchArea(const Rect& area);
    virtual Rect& touchArea(Rect& out);
    virtual bool contains(const Point& where);
    virtual void setSeeThrough(bool on);
    virtual bool seeThrough();
    virtual void setBounds(const Rect& r);
    virtual void setOwnerFrame(Frame* frame);
    virtual void setContainer(Widget* widget);
    // The frame's owner (the editor); null outside a frame.
    virtual FrameOwner* editor();
    virtual bool onDetach(Frame* frame);
    virtual bool onAttach(Frame* frame);
    virtual void release();
    virtual void retain();
    virtual int refCount();
    // The edit box this widget has open, if any. The frame's window asks its
    // focus child for it when the platform wants the box's colours; null
    // leaves the platform's own colours.
    virtual EditBox* editBox();

    const Rect& getBounds() const { return bounds; }
    Frame* getOwnerFrame() const { return ownerFrame; }
    Widget* getContainer() const { return container; }

protected:
    int32_t refs;
    Rect bounds;
    Rect touchArea_;       // kept for users; no hit test reads it
    Frame* ownerFrame;     // borrowed; set by Frame::addChild, left as is by removeChild
    Widget* container;     // borrowed; an enclosing widget, when there is one
    bool marked;
    bool mouseActive;
    bool seeThrough_;
};
