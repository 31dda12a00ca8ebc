// DropReceiver: the frame window's side of XDND, the X11 drag-and-drop
// protocol. It tells the source whether a drop would be taken, fetches the
// data on a drop, and offers it to the frame as the Windows drop target
// does: text as one block, files as a list of names.
#pragma once

#include "toolkit/x11/UriList.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <vector>

struct NativeWindow;

// UI thread only. Exists while the frame's drop target is on.
class DropReceiver {
public:
    explicit DropReceiver(NativeWindow* window);

    void onClientMessage(const xcb_client_message_event_t* event);
    void onSelectionNotify(const xcb_selection_notify_event_t* event);

private:
    void onEnter(const xcb_client_message_event_t* event);
    void onPosition(const xcb_client_message_event_t* event);
    void onDrop(const xcb_client_message_event_t* event);
    void reset();
    void sendStatus();
    void sendFinished(bool taken);
    // One XDND client message to the source, with its five data words.
    void tellSource(xcb_atom_t type, const uint32_t (&data)[5]);
    xcb_atom_t feedbackAction() const;
    bool deliver(const std::string& data);

    NativeWindow* window;   // borrowed: owns this receiver
    xcb_window_t source = XCB_WINDOW_NONE;
    uint32_t version = 0;
    xcb_atom_t chosenType = XCB_ATOM_NONE;   // what a drop asks the source for
    bool accepting = false;
    bool awaitingData = false;
    xcb_atom_t lastAction = XCB_ATOM_NONE;
};
