// Frame: root of the editor's widget tree. Owns the native child window inside
// the host's window, its children (in painting order), the backdrop, the modal
// and the focus child, and turns window events and editor calls into calls on
// its children. Created by the editor's open, deleted by its close.
#pragma once

#include "toolkit/Widget.h"

#include <windows.h>

class Bitmap;

// UI thread only. Takes over the creator's reference of each child it is
// given and releases every child when it is destroyed.
class Frame : public Widget {
public:
    Frame(const Rect& bounds, HWND parentWindow, GuiEditor* editor);
    ~Frame() override;

    // Widget
    void paint(Canvas* canvas) override;
    void paintArea(Canvas* canvas, const Rect& area) override;
    void onButtonDown(Canvas* canvas, const Point& where) override;
    void refresh(Canvas* canvas) override;
    bool acceptDrop(void** data, long size, DropType type, const Point& where) override;
    bool onScroll(Canvas* canvas, const Point& where, float distance) override;
    GuiEditor* editor() override;

    // Takes over the caller's reference: don't release `child` afterwards.
    // Answers false and adds nothing when the list cannot grow.
    virtual bool addChild(Widget* child);
    virtual bool removeChild(Widget* child, const bool& releaseIt);
    virtual bool removeAllChildren(const bool& releaseIt);
    virtual bool hasChild(Widget* child);
    virtual int childCount();
    virtual Widget* childAt(int index);

    void setBackdrop(Bitmap* bitmap);
    Bitmap* getBackdrop() const { return backdrop; }
    bool setModalChild(Widget* widget);
    Widget* getModalChild() const { return modalChild; }
    void setFocusChild(Widget* widget);
    Widget* getFocusChild() const { return focusChild; }
    void idleRefresh();
    bool anyNeedsRepaint();
    void repaintNow(Widget* view);
    void pacedIdle();
    uint32_t ticks();
    int knobMode();
    void beginParamEdit(int index);
    void endParamEdit(int index);
    Widget* childUnderMouse();
    bool mousePosition(Point& out);

    bool createNativeWindow(HWND parent);
    void showCursor(CursorType type);
    bool enableDropTarget(bool on);

    HWND window() const { return window_; }
    HWND getParentWindow() const { return parentWindow; }
    bool isWindowOpen() const { return isOpen; }

    // The window procedure of the class every frame of the library shares.
    static LRESULT CALLBACK frameWindowProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    // "Plugin%08x" of the module handle.
    static void windowClassName(char* name, size_t capacity);

private:
    friend class FrameWindowAccess;

    void forgetReleased(Widget* child);
    void releaseNativeWindow();

    GuiEditor* editor_;      // borrowed; the editor owns this frame
    HWND parentWindow;       // the host's window; null once ours is destroyed
    Bitmap* backdrop;        // retained; released by setBackdrop and the destructor
    int childCount_;
    int childCapacity;
    Widget** children;       // owned array; each child's creator reference is ours
    Widget* modalChild;      // borrowed; the modal widget is also a child
    Widget* focusChild;      // borrowed
    bool awaitingFirstPaint;
    bool isOpen;
    bool dropRegistered;
    HWND window_;            // owned: destroyed by the destructor; while set,
                             // this frame counts one use of the window class
    HCURSOR savedCursor;
    bool cursorSaved;
    bool oleReady;           // OleInitialize succeeded; only then is it undone
};
