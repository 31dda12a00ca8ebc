// Events: the X11 frame's event handling. The server sends our windows'
// events to our own connection, and the editor's idle reads them here.
#pragma once

struct NativeWindow;

namespace x11 {

enum EventScope {
    Everything,   // paints, presses, keys, focus, drops, destruction
    PaintsOnly,   // paints now; everything else kept for the next full pass
};

// Handles every event waiting for the frame's connection, within `scope`;
// nested inside the handling of an event (a control's drag loop) only paints
// are handled whatever the scope. Answers whether anything was painted.
bool dispatchEvents(NativeWindow* window, EventScope scope);

}  // namespace x11
