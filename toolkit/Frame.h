// Frame: root of the editor's widget tree. Owns the native child window inside
// the host's window, its children (in painting order), the backdrop, the modal
// and the focus child, and turns window events and editor calls into calls on
// its children. Created by the editor's open, deleted by its close.
#pragma once

#include "toolkit/Platform.h"
#include "toolkit/Ref.h"
#include "toolkit/Widget.h"

class Bitmap;
class FrameOwner;

// UI thread only. Holds the creator's reference of each child it is given
// and lets every child go when it is destroyed. The logic is the same
// on every platform (Frame.cpp); the window, the cursor and the drop target
// are the platform's (toolkit/<platform>/).
class Frame : public Widget {
public:
    // `parentWindow` is the host's window as the host handed it over: an HWND
    // on Win32, an X11 window id as a pointer value on X11. Null makes a
    // frame without a window. `owner` (the editor) may be null: then the
    // frame's way back answers 0 and does nothing.
    Frame(const Rect& bounds, void* parentWindow, FrameOwner* owner);
    ~Frame() override;

    // Widget
    void paint(Canvas* canvas) override;
    void paintArea(Canvas* canvas, const Rect& area) override;
    void onButtonDown(Canvas* canvas, const Point& where) override;
    void refresh(Canvas* canvas) override;
    bool acceptDrop(void** data, long size, DropType type, const Point& where) override;
    bool onScroll(Canvas* canvas, const Point& where, float distance) override;
    FrameOwner* editor() override;

    // Takes over the caller's reference: don't release `child` afterwards.
    // Answers false and adds nothing when the list cannot grow.
    virtual bool addChild(Widget* child);
    // With releaseIt false the reference goes back to the caller.
    virtual bool removeChild(Widget* child, const bool& releaseIt);
    virtual bool removeAllChildren(const bool& releaseIt);
    virtual bool hasChild(Widget* child);
    virtual int childCount();
    virtual Widget* childAt(int index);

    void setBackdrop(Bitmap* bitmap);
    Bitmap* getBackdrop() const { return backdrop.get(); }
    bool setModalChild(Widget* widget);
    Widget* getModalChild() const { return modalChild; }
    void setFocusChild(Widget* widget);
    Widget* getFocusChild() const { return focusChild; }
    void idleRefresh();
    bool anyNeedsRepaint();
    void repaintNow(Widget* view);
    // The way back to the owner, for the widgets.
    void pacedIdle();
    uint32_t ticks();
    int knobMode();
    void beginParamEdit(int index);
    void endParamEdit(int index);
    Widget* childUnderMouse();
    // The pointer relative to the window's top-left corner (to the screen's
    // without a window), in logical pixels; always true.
    bool mousePosition(Point& out);

    // The frame's window is drawn at `percent` of its logical size, one of
    // scale::kOffered; anything else is ignored. Bounds, hit tests and every
    // child's layout stay logical; only the window's size and the pixels
    // change, and all of it is painted again.
    void setScale(int32_t percent);
    int32_t scale() const { return scale_; }

    // -- The platform's part (toolkit/<platform>/) --------------------------

    // Makes the frame's window as a child of `parent`, the size of `bounds`,
    // and registers the drop target; false, with nothing made, for a null
    // parent or when the platform refuses.
    bool createNativeWindow(void* parent);
    // Gives the window the device size of the bounds at the frame's scale and
    // has all of it painted again; nothing without a window.
    void applyScaleToWindow();
    void showCursor(CursorType type);
    bool enableDropTarget(bool on);
    // Reads the window's waiting events and hands them to the frame: paints,
    // presses, drops. The editor's idle calls it first. Where the system
    // delivers events to the window itself (Win32) it does nothing.
    void dispatchNativeEvents();

    // The platform tells the frame that its window is being destroyed by
    // someone else (the host closing its own window first): the frame stops
    // idle painting, forgets the parent and revokes its drop target while the
    // window still exists.
    void nativeWindowDestroyed();

    NativeWindow* window() const { return window_; }
    void* getParentWindow() const { return parentWindow; }
    bool isWindowOpen() const { return isOpen; }

private:
    friend class FrameWindowAccess;

    void forgetReleased(Widget* child);
    void releaseNativeWindow();   // the platform's; the destructor's last step

    FrameOwner* owner;       // borrowed; the owner (the editor) outlives this frame
    int32_t scale_;          // percent, one of scale::kOffered
    void* parentWindow;      // the host's window; null once ours is destroyed
    Ref<Bitmap> backdrop;
    int childCount_;
    int childCapacity;
    Ref<Widget>* children;   // owned array, childCapacity long, in painting order
    Widget* modalChild;      // borrowed; the modal widget is also a child
    Widget* focusChild;      // borrowed
    bool awaitingFirstPaint;
    bool isOpen;
    bool dropRegistered;
    NativeWindow* window_;   // owned: made by createNativeWindow, ended by
                             // releaseNativeWindow in the destructor
    NativeCursor* savedCursor;   // the cursor before the first showCursor
    bool cursorSaved;
    bool threadReady;        // platform::enterUiThread succeeded; only then undone
};
