#include "toolkit/Frame.h"

#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/FrameOwner.h"
#include "toolkit/Scale.h"
#include "toolkit/WindowCanvas.h"

#include <new>
#include <utility>

Frame::Frame(const Rect& bounds, void* parentWindow, FrameOwner* owner)
    : Widget(bounds),
      owner(owner),
      scale_(100),
      parentWindow(parentWindow),
      backdrop(),
      childCount_(0),
      childCapacity(0),
      children(nullptr),
      modalChild(nullptr),
      focusChild(nullptr),
      awaitingFirstPaint(true),
      isOpen(true),
      dropRegistered(false),
      window_(nullptr),
      savedCursor(nullptr),
      cursorSaved(false),
      threadReady(false)
{
    threadReady = platform::enterUiThread();
    createNativeWindow(parentWindow);
}

Frame::~Frame()
{
    showCursor(CursorDefault);
    enableDropTarget(false);
    removeAllChildren(true);
    backdrop.reset();
    if (threadReady)
        platform::leaveUiThread();
    if (window_) {
        releaseNativeWindow();
        window_ = nullptr;
    }
}

// -- Painting -------------------------------------------------------------

void Frame::paint(Canvas* canvas)
{
    awaitingFirstPaint = false;
    if (backdrop)
        backdrop->blit(canvas, Rect(0, 0, backdrop->width(), backdrop->height()), Point(0, 0));
    for (int i = 0; i < childCount_; ++i)
        children[i]->paint(canvas);
    if (modalChild)
        modalChild->paint(canvas);
}

void Frame::paintArea(Canvas* canvas, const Rect& area)
{
    awaitingFirstPaint = false;
    if (backdrop)
        backdrop->blit(canvas, area, Point(area.left, area.top));
    for (int i = 0; i < childCount_; ++i) {
        if (children[i]->overlaps(area))
            children[i]->paintArea(canvas, area);
    }
    if (modalChild && modalChild->overlaps(area))
        modalChild->paint(canvas);
}

void Frame::refresh(Canvas* canvas)
{
    if (!isOpen)
        return;
    if (modalChild) {
        modalChild->refresh(canvas);
    } else if (needsRepaint()) {
        paint(canvas);
        markRepaint(false);
    } else {
        for (int i = 0; i < childCount_; ++i)
            children[i]->refresh(canvas);
    }
}

void Frame::idleRefresh()
{
    if (!isOpen || awaitingFirstPaint || !anyNeedsRepaint())
        return;
    WindowCanvas canvas(this);
    if (canvas.usable())
        refresh(canvas.get());
}

bool Frame::anyNeedsRepaint()
{
    if (modalChild || needsRepaint())
        return true;
    for (int i = 0; i < childCount_; ++i) {
        if (children[i]->needsRepaint())
            return true;
    }
    return false;
}

void Frame::repaintNow(Widget* view)
{
    WindowCanvas canvas(this);
    if (!canvas.usable())
        return;
    if (view && hasChild(view))
        view->paint(canvas.get());
    else
        paint(canvas.get());
}

// -- Input ----------------------------------------------------------------

void Frame::onButtonDown(Canvas* canvas, const Point& where)
{
    // The widget ending its edit still finds itself as the focus child while
    // it is told, which is how a text field knows the edit is its own.
    if (focusChild) {
        focusChild->focusLost(nullptr);
        focusChild = nullptr;
    }
    if (modalChild) {
        if (modalChild->contains(where))
            modalChild->onButtonDown(canvas, where);
        return;
    }
    for (int i = childCount_ - 1; i >= 0; --i) {
        Widget* child = children[i].get();
        if (child->acceptsMouse() && child->contains(where)) {
            child->onButtonDown(canvas, where);
            return;
        }
    }
    if (owner)
        owner->pressedOnBackground(canvas, where);
}

bool Frame::acceptDrop(void** data, long size, DropType type, const Point& where)
{
    if (modalChild || focusChild)
        return false;
    for (int i = childCount_ - 1; i >= 0; --i) {
        Widget* child = children[i].get();
        if (child->acceptsMouse() && child->getBounds().contains(where.x, where.y) &&
            child->acceptDrop(data, size, type, where))
            return true;
    }
    return false;
}

bool Frame::onScroll(Canvas* canvas, const Point&, float distance)
{
    Widget* child = childUnderMouse();
    if (!child)
        return false;
    Point position;
    mousePosition(position);
    if (canvas)
        return child->onScroll(canvas, position, distance);
    // Without a window the canvas has no surface and draws nothing.
    WindowCanvas temporary(this);
    if (!temporary.get())
        return false;
    return child->onScroll(temporary.get(), position, distance);
}

Widget* Frame::childUnderMouse()
{
    Point where;
    mousePosition(where);
    for (int i = childCount_ - 1; i >= 0; --i) {
        if (children[i]->getBounds().contains(where.x, where.y))
            return children[i].get();
    }
    return nullptr;
}

bool Frame::mousePosition(Point& out)
{
    Point p = platform::pointerPosition(window_);
    Point origin;
    if (window_ && platform::windowOrigin(window_, origin)) {
        p.x -= origin.x;
        p.y -= origin.y;
    }
    out = scale::toLogical(p, scale_);
    return true;
}

void Frame::setScale(int32_t percent)
{
    if (!scale::isOffered(percent) || percent == scale_)
        return;
    // An open edit box was placed and sized for the old scale and would stay
    // so until the edit ends. It ends here as a press elsewhere ends it, the
    // typed text taken, while the field still finds itself the focus child.
    if (focusChild) {
        focusChild->focusLost(nullptr);
        focusChild = nullptr;
    }
    scale_ = percent;
    markRepaint(true);
    applyScaleToWindow();
}

void Frame::nativeWindowDestroyed()
{
    // No more idle painting into a window that is going away.
    isOpen = false;
    parentWindow = nullptr;
    // Revoked while the window still exists: afterwards the platform no
    // longer finds it, and would keep the target for good.
    enableDropTarget(false);
}

// -- Children -------------------------------------------------------------

bool Frame::addChild(Widget* child)
{
    if (childCount_ == childCapacity) {
        // The new array is filled before the old one goes, so a failed
        // allocation leaves every child where it was.
        const int grown = childCapacity + 10;
        Ref<Widget>* bigger = new (std::nothrow) Ref<Widget>[grown];
        if (!bigger)
            return false;
        for (int i = 0; i < childCount_; ++i)
            bigger[i] = std::move(children[i]);
        delete[] children;
        children = bigger;
        childCapacity = grown;
    }
    children[childCount_++] = adoptRef(child);
    child->setOwnerFrame(this);
    child->onAttach(this);
    return true;
}

bool Frame::removeChild(Widget* child, const bool& releaseIt)
{
    for (int i = 0; i < childCount_; ++i) {
        if (children[i].get() != child)
            continue;
        Ref<Widget> held = std::move(children[i]);
        for (int j = i; j + 1 < childCount_; ++j)
            children[j] = std::move(children[j + 1]);
        --childCount_;
        if (releaseIt)
            forgetReleased(child);
        child->onDetach(this);
        if (!releaseIt)
            held.leak();   // the caller's again
        break;             // otherwise let go here, after the detach
    }
    return true;
}

bool Frame::removeAllChildren(const bool& releaseIt)
{
    if (focusChild) {
        focusChild->focusLost(nullptr);
        focusChild = nullptr;
    }
    if (children) {
        // Detach from a list that is already empty, so a child's destructor
        // that reaches back into the frame finds no freed entries.
        Ref<Widget>* list = children;
        const int count = childCount_;
        children = nullptr;
        childCount_ = 0;
        childCapacity = 0;
        for (int i = 0; i < count; ++i) {
            if (releaseIt)
                forgetReleased(list[i]);
            list[i]->onDetach(this);
            if (releaseIt)
                list[i].reset();
            else
                list[i].leak();   // the caller's again
        }
        delete[] list;
    }
    return true;
}

void Frame::forgetReleased(Widget* child)
{
    // A child let go with a release may be destroyed by it; the frame must
    // not keep calling it as its focus or modal child afterwards.
    if (focusChild == child) {
        focusChild = nullptr;
        child->focusLost(nullptr);
    }
    if (modalChild == child)
        modalChild = nullptr;
}

bool Frame::hasChild(Widget* child)
{
    for (int i = 0; i < childCount_; ++i) {
        if (children[i].get() == child)
            return true;
    }
    return false;
}

int Frame::childCount() { return childCount_; }

Widget* Frame::childAt(int index)
{
    if (index < 0 || index >= childCount_)
        return nullptr;
    return children[index].get();
}

void Frame::setBackdrop(Bitmap* bitmap) { backdrop.reset(bitmap); }

bool Frame::setModalChild(Widget* widget)
{
    if (modalChild && widget)
        return false;
    if (modalChild)
        modalChild->onDetach(this);
    modalChild = widget;
    if (widget)
        widget->onAttach(this);
    return true;
}

void Frame::setFocusChild(Widget* widget)
{
    Widget* previous = focusChild;
    focusChild = widget;
    if (previous)
        previous->focusLost(nullptr);
}

// -- The way back to the owner --------------------------------------------

FrameOwner* Frame::editor() { return owner; }

void Frame::pacedIdle()
{
    if (owner)
        owner->pacedIdle();
}

uint32_t Frame::ticks() { return owner ? owner->ticks() : 0; }

// The knobs of a frame without an owner drag as they do before the host
// first chooses a mode.
int Frame::knobMode() { return owner ? owner->knobMode() : 0; }

void Frame::beginParamEdit(int index)
{
    if (owner)
        owner->beginParamEdit(index);
}

void Frame::endParamEdit(int index)
{
    if (owner)
        owner->endParamEdit(index);
}
