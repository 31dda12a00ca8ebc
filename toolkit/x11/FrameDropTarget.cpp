// The frame's side of drag and drop on X11: announcing the window as an XDND
// target, and taking the announcement back.
#include "toolkit/Frame.h"

#include "toolkit/x11/Connection.h"
#include "toolkit/x11/DropReceiver.h"
#include "toolkit/x11/Native.h"

#include <new>

bool Frame::enableDropTarget(bool on)
{
    if (!dropRegistered && !on)
        return true;
    if (!window_)
        return false;
    Connection* c = window_->connection;
    if (on) {
        if (!window_->drops)
            window_->drops = new (std::nothrow) DropReceiver(window_);
        if (!window_->drops)
            return false;
        if (!window_->destroyed) {
            const uint32_t version = 5;
            xcb_change_property(c->xcb(), XCB_PROP_MODE_REPLACE, window_->id,
                                c->atoms().xdndAware, XCB_ATOM_ATOM, 32, 1, &version);
        }
    } else {
        if (!window_->destroyed)
            xcb_delete_property(c->xcb(), window_->id, c->atoms().xdndAware);
        delete window_->drops;
        window_->drops = nullptr;
    }
    xcb_flush(c->xcb());
    dropRegistered = on;
    return true;
}
