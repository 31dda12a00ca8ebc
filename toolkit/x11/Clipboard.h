// Clipboard: the text each frame window of this module holds on the
// clipboard, for as long as it owns the clipboard. A paste whose owner is
// one of these reads the text here at once: through the server, the owner
// would answer only from its own editor's idle, which a host runs on the
// thread that is waiting for the answer.
#pragma once

#include <xcb/xcb.h>

#include <string>

namespace x11 {

// Any thread; the texts are locked. Window ids are the display's, and every
// frame connects to the one display the environment names.
void holdClipboardText(xcb_window_t owner, const std::string& text);
void dropClipboardText(xcb_window_t owner);
// False when `owner` holds no text of ours.
bool clipboardTextOf(xcb_window_t owner, std::string& text);

}  // namespace x11
