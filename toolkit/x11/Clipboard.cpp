#include "toolkit/x11/Clipboard.h"

#include <map>
#include <mutex>

namespace x11 {

namespace {

std::mutex lock;
// Latin-1 text by the window that offers it; few entries, one per editor
// that has copied something.
std::map<xcb_window_t, std::string>& texts()
{
    static std::map<xcb_window_t, std::string> held;
    return held;
}

}  // namespace

void holdClipboardText(xcb_window_t owner, const std::string& text)
{
    std::lock_guard<std::mutex> guard(lock);
    texts()[owner] = text;
}

void dropClipboardText(xcb_window_t owner)
{
    std::lock_guard<std::mutex> guard(lock);
    texts().erase(owner);
}

bool clipboardTextOf(xcb_window_t owner, std::string& text)
{
    std::lock_guard<std::mutex> guard(lock);
    const auto found = texts().find(owner);
    if (found == texts().end())
        return false;
    text = found->second;
    return true;
}

}  // namespace x11
