/*
 * Default behaviour for the editor interface: every query and event answers that nothing was done.
 * The only state kept is the effect, the last parent window, and a pending-update flag that idle
 * turns into one updateContents call.
 */
#include "editor/EditorBase.h"

#include "host/ExtendedEffect.h"
#include "host/KeyRecord.h"

EditorBase::EditorBase(ExtendedEffect* effect)
    : effect(effect), parentWindow(nullptr), updatePending(0)
{
    if (effect)
        effect->attachEditor(this);
}

EditorBase::~EditorBase() = default;

int32_t EditorBase::queryRect(EditorRect** out)
{
    if (out)
        *out = nullptr;
    return 0;
}

int32_t EditorBase::openWindow(void* parent)
{
    parentWindow = parent;
    return 0;
}

void EditorBase::closeWindow() {}

void EditorBase::onIdle()
{
    // The flag is cleared before the update, so a request made during updateContents waits for the
    // next idle.
    if (updatePending) {
        updatePending = 0;
        updateContents();
    }
}

void EditorBase::updateContents() {}

void EditorBase::requestUpdate() { updatePending = 1; }

int32_t EditorBase::keyPressed(KeyRecord&) { return -1; }

int32_t EditorBase::keyReleased(KeyRecord&) { return -1; }

int32_t EditorBase::selectKnobMode(int32_t) { return 0; }

bool EditorBase::wheelTurned(float) { return false; }

void EditorBase::parameterChanged(int32_t, float) {}
