// The system's scale on X11, read from the display's root window as desktops
// set it (Xft.dpi in RESOURCE_MANAGER), then GDK_SCALE, before a window
// exists as after: the test sets the Xvfb root's database itself and puts
// back what was there.
#include "toolkit/Frame.h"
#include "toolkit/SystemScale.h"
#include "toolkit/x11/Native.h"
#include "hostkit/x11/Screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <xcb/xcb.h>

namespace {

// Fixture that saves the root window's RESOURCE_MANAGER property and GDK_SCALE before each test
// and restores both afterwards, so the cases can overwrite them freely on the shared display.
class SystemScaleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        xcb = xcb_connect(nullptr, nullptr);
        ASSERT_FALSE(xcb_connection_has_error(xcb)) << "no X display";
        root = xcb_setup_roots_iterator(xcb_get_setup(xcb)).data->root;
        // Asks for up to 65536 four-byte units of the database; no property, or one of another
        // type, counts as no database, and TearDown then deletes it.
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            xcb, xcb_get_property(xcb, 0, root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 65536),
            nullptr);
        if (reply && reply->type == XCB_ATOM_STRING) {
            hadDatabase = true;
            database.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                            static_cast<size_t>(xcb_get_property_value_length(reply)));
        }
        free(reply);
        const char* gdk = std::getenv("GDK_SCALE");
        hadGdk = gdk != nullptr;
        if (hadGdk)
            gdkScale = gdk;
    }
    void TearDown() override
    {
        // The saved text goes back verbatim; a database that was absent is deleted rather than
        // written empty.
        if (hadDatabase)
            setDatabase(database.c_str());
        else
            xcb_delete_property(xcb, root, XCB_ATOM_RESOURCE_MANAGER);
        xcb_aux_sync();
        if (hadGdk)
            setenv("GDK_SCALE", gdkScale.c_str(), 1);
        else
            unsetenv("GDK_SCALE");
        xcb_disconnect(xcb);
    }
    void setDatabase(const char* text)
    {
        xcb_change_property(xcb, XCB_PROP_MODE_REPLACE, root, XCB_ATOM_RESOURCE_MANAGER,
                            XCB_ATOM_STRING, 8, static_cast<uint32_t>(std::strlen(text)), text);
        xcb_aux_sync();
    }
    // A get-input-focus round trip: once its reply arrives, the server has handled every earlier
    // request on this connection, so a property change is in place before the scale is read.
    void xcb_aux_sync() { free(xcb_get_input_focus_reply(xcb, xcb_get_input_focus(xcb), nullptr)); }

    xcb_connection_t* xcb = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    bool hadDatabase = false;
    std::string database;
    bool hadGdk = false;
    std::string gdkScale;
};

TEST_F(SystemScaleTest, FollowsXftDpiThenGdkScale)
{
    struct Case {
        const char* database;   // null: no database at all
        const char* gdkScale;   // null: unset
        int32_t scale;
    };
    // Expected percent is Xft.dpi over 96, e.g. 144 / 96 = 1.5 gives 150. Xft.dpi wins over
    // GDK_SCALE, GDK_SCALE counts only as a whole number, and 0 means neither gave a usable scale.
    const Case cases[] = {
        {"Xft.dpi:\t96\n", nullptr, 100},
        {"Xft.dpi:\t120\n", nullptr, 125},
        {"Xft.dpi:\t144\n", nullptr, 150},
        {"Xft.dpi:\t168\n", nullptr, 175},
        {"Xft.dpi:\t192\n", "3", 200},            // Xft.dpi first
        {"Xft.antialias:\t1\n", "2", 200},       // no Xft.dpi: GDK_SCALE
        {nullptr, "2", 200},
        {nullptr, nullptr, 0},
        {"Xft.dpi:\tsharp\n", nullptr, 0},       // garbage is nothing
        {"Xft.dpi:\t10000\n", "1", 100},
        {nullptr, "1.5", 0},
        {nullptr, "12", 0},
    };
    // Each case sets or clears both inputs, so nothing from the previous case leaks into it.
    for (const Case& c : cases) {
        if (c.database)
            setDatabase(c.database);
        else
            xcb_delete_property(xcb, root, XCB_ATOM_RESOURCE_MANAGER);
        xcb_aux_sync();
        if (c.gdkScale)
            setenv("GDK_SCALE", c.gdkScale, 1);
        else
            unsetenv("GDK_SCALE");
        // With no window, the scale is read without a frame's connection.
        EXPECT_EQ(platform::systemScale(nullptr), c.scale)
            << (c.database ? c.database : "none") << " GDK_SCALE=" << (c.gdkScale ? c.gdkScale : "unset");
    }
}

TEST_F(SystemScaleTest, AnOpenFrameReadsItsOwnDisplay)
{
    setDatabase("Xft.dpi:\t144\n");
    unsetenv("GDK_SCALE");
    hostkit::Screen display;
    ASSERT_TRUE(display.ok());
    // The frame needs a real parent window, so the test opens its own display to make one.
    const xcb_window_t parent = display.makeWindow(10, 10, 40, 30);
    Frame* frame = new Frame(Rect(0, 0, 40, 30),
                             reinterpret_cast<void*>(static_cast<uintptr_t>(parent)), nullptr);
    NativeWindow* window = frame->window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(platform::systemScale(window), 150);
    setDatabase("Xft.dpi:\t240\n");
    // The same window now reports 250, so the scale is fetched from the display at each call.
    EXPECT_EQ(platform::systemScale(window), 250);   // read again, not kept
    frame->release();
}

}  // namespace
