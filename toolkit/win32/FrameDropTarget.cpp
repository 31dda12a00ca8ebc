// The frame's side of drag and drop: registering and revoking the window's
// OLE drop target.
#include "toolkit/Frame.h"

#include "toolkit/win32/Handles.h"
#include "toolkit/win32/PluginDropTarget.h"

#include <new>

#include <ole2.h>

bool Frame::enableDropTarget(bool on)
{
    if (!dropRegistered && !on)
        return true;
    if (!window_)
        return false;
    if (on) {
        PluginDropTarget* target = new (std::nothrow) PluginDropTarget(this);
        if (!target)
            return false;
        // Held across the call: OLE takes its own reference when it
        // registers, and when it refuses (a window already registered), our
        // release is the last one and destroys the target.
        target->AddRef();
        const HRESULT registered = RegisterDragDrop(win32::handleOf(window_), target);
        target->Release();
        if (FAILED(registered))
            return false;
    } else {
        // OLE's release is the target's last.
        RevokeDragDrop(win32::handleOf(window_));
    }
    dropRegistered = on;
    return true;
}
