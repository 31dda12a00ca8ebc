// The system's scale on X11: what desktops put in the root window's resource
// database (Xft.dpi), which toolkits and terminals follow, else GDK_SCALE.
#include "toolkit/SystemScale.h"

#include "toolkit/ScaleChoice.h"
#include "toolkit/x11/Connection.h"
#include "toolkit/x11/Native.h"

#include <cstdlib>

namespace {

// The database holds a few kilobytes; a quarter of a megabyte is far beyond
// any real one and bounds what a hostile one can cost.
const uint32_t kLongsToRead = 65536;

int32_t fromResourceDatabase(xcb_connection_t* xcb, xcb_window_t root)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        xcb, xcb_get_property(xcb, 0, root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0,
                              kLongsToRead),
        nullptr);
    if (!reply)
        return 0;
    int32_t scale = 0;
    if (reply->type == XCB_ATOM_STRING && reply->format == 8) {
        const char* text = static_cast<const char*>(xcb_get_property_value(reply));
        const int length = xcb_get_property_value_length(reply);
        scale = length > 0 ? scalechoice::fromXftDpi(text, static_cast<size_t>(length)) : 0;
    }
    free(reply);
    return scale;
}

}  // namespace

namespace platform {

int32_t systemScale(NativeWindow* window)
{
    int32_t scale = 0;
    if (window && window->connection && window->connection->usable()) {
        scale = fromResourceDatabase(window->connection->xcb(), window->connection->screen()->root);
    } else {
        // No window yet (the host asks for the editor's size first): the
        // display the window will open on, briefly.
        int screenNumber = 0;
        xcb_connection_t* xcb = xcb_connect(nullptr, &screenNumber);
        if (xcb && !xcb_connection_has_error(xcb)) {
            xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(xcb));
            for (int i = 0; i < screenNumber && screens.rem; ++i)
                xcb_screen_next(&screens);
            if (screens.rem)
                scale = fromResourceDatabase(xcb, screens.data->root);
        }
        if (xcb)
            xcb_disconnect(xcb);
    }
    return scale ? scale : scalechoice::fromGdkScale(std::getenv("GDK_SCALE"));
}

bool systemScaleMayHaveChanged(NativeWindow* window)
{
    if (!window || !window->resourcesChanged)
        return false;
    window->resourcesChanged = false;
    return true;
}

}  // namespace platform
