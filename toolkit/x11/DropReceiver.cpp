#include "toolkit/x11/DropReceiver.h"

#include "toolkit/Frame.h"
#include "toolkit/x11/Connection.h"
#include "toolkit/x11/Native.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include <unistd.h>

namespace {

// The oldest protocol version we speak; we announce version 5.
constexpr uint32_t kMinimumVersion = 3;
// The most a drop may bring: far more than any text or list of names, far
// less than a hostile source could ask us to hold.
constexpr uint32_t kMostBytes = 1u << 22;

std::string atomName(Connection* c, xcb_atom_t atom)
{
    xcb_get_atom_name_reply_t* reply =
        xcb_get_atom_name_reply(c->xcb(), xcb_get_atom_name(c->xcb(), atom), nullptr);
    if (!reply)
        return std::string();
    std::string name(xcb_get_atom_name_name(reply),
                     static_cast<size_t>(xcb_get_atom_name_name_length(reply)));
    std::free(reply);
    return name;
}

std::string hostName()
{
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return std::string();
    return name;
}

}  // namespace

DropReceiver::DropReceiver(NativeWindow* window) : window(window) {}

void DropReceiver::reset()
{
    source = XCB_WINDOW_NONE;
    version = 0;
    chosenType = XCB_ATOM_NONE;
    accepting = false;
    awaitingData = false;
}

void DropReceiver::onClientMessage(const xcb_client_message_event_t* e)
{
    const Atoms& a = window->connection->atoms();
    if (e->format != 32)
        return;
    if (e->type == a.xdndEnter)
        onEnter(e);
    else if (e->type == a.xdndPosition)
        onPosition(e);
    else if (e->type == a.xdndLeave)
        reset();
    else if (e->type == a.xdndDrop)
        onDrop(e);
}

void DropReceiver::onEnter(const xcb_client_message_event_t* e)
{
    reset();
    Connection* c = window->connection;
    source = e->data.data32[0];
    version = e->data.data32[1] >> 24;
    if (version < kMinimumVersion)
        return;
    std::vector<xcb_atom_t> offered;
    if (e->data.data32[1] & 1) {
        // More than three types: the source lists them on its window.
        xcb_get_property_reply_t* list = xcb_get_property_reply(
            c->xcb(),
            xcb_get_property(c->xcb(), 0, source, c->atoms().xdndTypeList, XCB_ATOM_ATOM, 0, 1024),
            nullptr);
        if (list && list->format == 32 && list->type == XCB_ATOM_ATOM) {
            const xcb_atom_t* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(list));
            const int n = xcb_get_property_value_length(list) / 4;
            offered.assign(atoms, atoms + n);
        }
        std::free(list);
    } else {
        for (int i = 2; i < 5; ++i) {
            if (e->data.data32[i] != XCB_ATOM_NONE)
                offered.push_back(e->data.data32[i]);
        }
    }
    std::vector<std::string> names;
    for (xcb_atom_t atom : offered)
        names.push_back(atomName(c, atom));
    const int chosen = chooseDropType(names);
    if (chosen >= 0) {
        chosenType = offered[static_cast<size_t>(chosen)];
        accepting = true;
    }
}

xcb_atom_t DropReceiver::feedbackAction() const
{
    // As on Windows: a copy while Ctrl is held, a move otherwise.
    const ButtonState keys = platform::buttonState(window);
    const Atoms& a = window->connection->atoms();
    return (keys & KeyControl) ? a.xdndActionCopy : a.xdndActionMove;
}

void DropReceiver::sendStatus()
{
    // Bit 0: we would take it; bit 1: keep telling us where the pointer is.
    // The feedback is the same over the whole window, so no quiet rectangle.
    const uint32_t data[5] = {window->id, (accepting ? 1u : 0u) | 2u, 0, 0,
                              accepting ? lastAction : xcb_atom_t(XCB_ATOM_NONE)};
    tellSource(window->connection->atoms().xdndStatus, data);
}

void DropReceiver::onPosition(const xcb_client_message_event_t* e)
{
    if (e->data.data32[0] != source || source == XCB_WINDOW_NONE)
        return;
    lastAction = feedbackAction();
    sendStatus();
}

void DropReceiver::sendFinished(bool taken)
{
    // The source reads this as what became of its data: a move reported for
    // data nobody took would delete it.
    const uint32_t data[5] = {window->id, taken ? 1u : 0u,
                              taken ? lastAction : xcb_atom_t(XCB_ATOM_NONE), 0, 0};
    tellSource(window->connection->atoms().xdndFinished, data);
}

void DropReceiver::tellSource(xcb_atom_t type, const uint32_t (&data)[5])
{
    Connection* c = window->connection;
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = source;
    message.type = type;
    std::memcpy(message.data.data32, data, sizeof data);
    xcb_send_event(c->xcb(), 0, source, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c->xcb());
}

void DropReceiver::onDrop(const xcb_client_message_event_t* e)
{
    if (e->data.data32[0] != source || source == XCB_WINDOW_NONE)
        return;
    Connection* c = window->connection;
    if (!accepting || !window->frame) {
        sendFinished(false);
        reset();
        return;
    }
    if (lastAction == XCB_ATOM_NONE)
        lastAction = feedbackAction();
    awaitingData = true;
    xcb_convert_selection(c->xcb(), window->id, c->atoms().xdndSelection, chosenType,
                          c->atoms().gyreDropData, e->data.data32[2]);
    xcb_flush(c->xcb());
}

void DropReceiver::onSelectionNotify(const xcb_selection_notify_event_t* e)
{
    if (!awaitingData || e->selection != window->connection->atoms().xdndSelection)
        return;
    awaitingData = false;
    Connection* c = window->connection;
    std::string data;
    bool have = false;
    if (e->property != XCB_ATOM_NONE) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c->xcb(),
            xcb_get_property(c->xcb(), 1, window->id, e->property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                             kMostBytes / 4),
            nullptr);
        // An incremental transfer (INCR) is not taken: nothing we accept is
        // that large.
        if (reply && reply->format == 8 && reply->bytes_after == 0) {
            data.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                        static_cast<size_t>(xcb_get_property_value_length(reply)));
            have = true;
        }
        std::free(reply);
    }
    const bool taken = have && deliver(data);
    sendFinished(taken);
    reset();
}

bool DropReceiver::deliver(const std::string& data)
{
    Frame* frame = window->frame;
    Connection* c = window->connection;
    Point where;
    frame->mousePosition(where);
    if (chosenType == c->atoms().uriList) {
        const std::vector<std::string> files = filesOfUriList(data, hostName());
        if (files.empty())
            return false;
        std::vector<char*> names;
        for (const std::string& f : files)
            names.push_back(const_cast<char*>(f.c_str()));
        return frame->acceptDrop(reinterpret_cast<void**>(names.data()),
                                 static_cast<long>(names.size()), DropFiles, where);
    }
    // Text arrives in the ANSI code page, terminated, its size counting the
    // terminator as the block's size does on Windows.
    std::string text = utf8ToLatin1(data.substr(0, data.find('\0')));
    if (text.empty())
        return false;
    void* list[1] = {&text[0]};
    return frame->acceptDrop(list, static_cast<long>(text.size() + 1), DropText, where);
}
