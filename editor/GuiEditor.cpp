#include "editor/GuiEditor.h"

#include "host/ExtendedEffect.h"
#include "toolkit/Frame.h"
#include "toolkit/Platform.h"

#include <new>

int knobMode = 0;

namespace {

uint32_t systemTicks() { return platform::tickCount(); }

void systemSleep(uint32_t milliseconds) { platform::sleepFor(milliseconds); }

GuiEditor::TickSource tickSource = systemTicks;
GuiEditor::Sleeper sleeper = systemSleep;

}  // namespace

void GuiEditor::setClock(TickSource ticks, Sleeper sleep)
{
    tickSource = ticks ? ticks : systemTicks;
    sleeper = sleep ? sleep : systemSleep;
}

uint32_t GuiEditor::tickCount() { return tickSource(); }

void GuiEditor::sleepFor(uint32_t milliseconds) { sleeper(milliseconds); }

GuiEditor::GuiEditor(ExtendedEffect* effect)
    : EditorBase(effect),
      rect{0, 0, 0, 0},
      frame(nullptr),
      nextIdleTick(0),
      inIdle(false),
      threadReady(false),
      handlingDepth(0),
      retired(nullptr)
{
    // The first pacedIdle runs at once.
    nextIdleTick = tickCount();
    // The drop target needs this thread set up for the window system (OLE on
    // Win32, which the shell's link objects need as well).
    threadReady = platform::enterUiThread();
}

GuiEditor::~GuiEditor()
{
    deleteRetiredFrames();
    if (threadReady)
        platform::leaveUiThread();
}

int32_t GuiEditor::queryRect(EditorRect** out)
{
    if (!out)
        return 0;
    *out = &rect;
    return 1;
}

int32_t GuiEditor::openWindow(void* parent)
{
    requestUpdate();
    parentWindow = parent;
    return 0;
}

void GuiEditor::onIdle()
{
    // The host may idle us from inside its own idle that pacedIdle asked for.
    if (inIdle)
        return;
    // Where the platform leaves reading the window's events to us, they are
    // read here, before the updates and repaints they may cause.
    if (frame) {
        ++handlingDepth;
        frame->dispatchNativeEvents();
        --handlingDepth;
    }
    if (updatePending) {
        updatePending = 0;
        updateContents();
    }
    if (frame)
        frame->idleRefresh();
    // Out of every loop that ran in them: frames closed meanwhile can go.
    if (handlingDepth == 0)
        deleteRetiredFrames();
}

void GuiEditor::retireFrame()
{
    if (!frame)
        return;
    if (handlingDepth == 0) {
        // Still set while the controls go: a text field that ends its edit
        // on the way reaches an open editor, as it always has.
        delete frame;
        frame = nullptr;
        return;
    }
    frame->nativeWindowDestroyed();
    // Without memory for the list the frame is kept for good: deleting it
    // under the loop that still uses it would be worse.
    RetiredFrame* node = new (std::nothrow) RetiredFrame{frame, retired};
    if (node)
        retired = node;
    frame = nullptr;
}

void GuiEditor::deleteRetiredFrames()
{
    while (retired) {
        RetiredFrame* node = retired;
        retired = node->next;
        delete node->frame;
        delete node;
    }
}

int32_t GuiEditor::selectKnobMode(int32_t mode)
{
    ::knobMode = mode;
    return 1;
}

bool GuiEditor::wheelTurned(float distance)
{
    if (!frame)
        return false;
    return frame->onScroll(nullptr, Point(0, 0), distance);
}

void GuiEditor::parameterChanged(int32_t, float) { requestUpdate(); }

void GuiEditor::redrawNow(void*)
{
    if (frame)
        frame->repaintNow(nullptr);
}

uint32_t GuiEditor::ticks() { return tickCount(); }

int GuiEditor::knobMode() { return ::knobMode; }

void GuiEditor::beginParamEdit(int index)
{
    if (effect)
        effect->askBeginEdit(index);
}

void GuiEditor::endParamEdit(int index)
{
    if (effect)
        effect->askEndEdit(index);
}

void GuiEditor::pressedOnBackground(Canvas*, const Point&) {}

void GuiEditor::setHostScale(int32_t percent) { scaling.setHostScale(percent); }

void GuiEditor::pacedIdle()
{
    // Unsigned throughout: around the tick counter's wrap the comparisons
    // keep working on the wrapped values, as the host's clock does.
    uint32_t now = tickCount();
    if (now < nextIdleTick) {
        sleepFor(4);
        now += 4;
        if (now < nextIdleTick - 50u)
            return;
    }
    onIdle();

    // One pending paint of this thread's windows, so a drag keeps the
    // window current without emptying the host's queue.
    platform::dispatchPendingPaint(frame ? frame->window() : nullptr);

    nextIdleTick = now + 100u;

    inIdle = true;
    if (effect)
        effect->askIdle();
    inIdle = false;
}
