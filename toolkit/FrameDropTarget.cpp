// The frame's side of drag and drop: registering and revoking the window's
// OLE drop target.
#include "toolkit/Frame.h"

// FIXME: no drop target exists yet, so nothing is registered: switching on
// answers false (nothing was done) and switching off, with nothing
// registered, has nothing to undo.
bool Frame::enableDropTarget(bool on)
{
    if (!dropRegistered && !on)
        return true;
    if (!window_)
        return false;
    return false;
}
