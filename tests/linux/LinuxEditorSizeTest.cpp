// Which size Gyre.so's editor takes, as a host sees it: the rectangle it is
// told before the first open, from the user's saved default, Xft.dpi and
// GDK_SCALE; the size menu on a right press on the backdrop, with the mouse
// and with the keyboard; request 15 answered and refused; a change of the
// desktop's scale while open; the saved default's file. Real X input.
#include "tests/linux/EditorOnScreen.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace editor_on_screen;

constexpr uint32_t kUp = 0xff52;
// A spot of the backdrop no control covers (the title's right half shows the credits).
constexpr Spot kBare{100, 20};

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return in ? text.str() : "<none>";
}

// The root's resource database as a desktop sets it; put back on destruction.
class RootResources {
public:
    explicit RootResources(hostkit::Screen& display) : display(display)
    {
        xcb = display.xcb();
        root = xcb_setup_roots_iterator(xcb_get_setup(xcb)).data->root;
    }
    ~RootResources() { set(nullptr); }
    void set(const char* text)
    {
        if (text)
            xcb_change_property(xcb, XCB_PROP_MODE_REPLACE, root, XCB_ATOM_RESOURCE_MANAGER,
                                XCB_ATOM_STRING, 8, static_cast<uint32_t>(std::strlen(text)), text);
        else
            xcb_delete_property(xcb, root, XCB_ATOM_RESOURCE_MANAGER);
        display.sync();
    }

private:
    hostkit::Screen& display;
    xcb_connection_t* xcb;
    xcb_window_t root;
};

// The settings folder of one test, and the saved default in it.
class SavedDefault {
public:
    SavedDefault()
    {
        char pattern[] = "/tmp/gyre-size-XXXXXX";
        folder = mkdtemp(pattern) ? pattern : "/tmp";
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        unsetenv("GDK_SCALE");
    }
    ~SavedDefault() { std::system(("rm -rf '" + folder + "'").c_str()); }
    std::string path() const { return folder + "/gyre/settings"; }
    void write(const char* text)
    {
        mkdir((folder + "/gyre").c_str(), 0700);
        std::ofstream(path()) << text;
    }

    std::string folder;
};

TEST(LinuxEditorSize, TheHostIsToldTheSizeOfTheScaleThatWillOpen)
{
    hostkit::Screen display;
    ASSERT_TRUE(display.ok());
    RootResources resources(display);
    SavedDefault saved;
    hostkit::Plugin library(GYRE_SO_PATH);
    hostkit::Effect plugin(library);
    ASSERT_TRUE(plugin.ok());

    struct Case {
        const char* settings;   // null: no file
        const char* database;   // null: no resource database
        const char* gdkScale;   // null: unset
        int32_t width, height;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, 308, 214},
        {nullptr, "Xft.dpi:\t96\n", nullptr, 308, 214},
        {nullptr, "Xft.dpi:\t120\n", nullptr, 385, 268},
        {nullptr, "Xft.dpi:\t144\n", nullptr, 462, 321},
        {nullptr, "Xft.dpi:\t168\n", nullptr, 539, 375},
        {nullptr, "Xft.dpi:\t192\n", nullptr, 616, 428},
        {nullptr, "Xft.dpi:\tbig\n", nullptr, 308, 214},
        {nullptr, "Xft.dpi:\t10000\n", nullptr, 308, 214},
        {nullptr, nullptr, "2", 616, 428},
        {nullptr, nullptr, "1.5", 308, 214},
        {"scale=250\n", "Xft.dpi:\t192\n", nullptr, 770, 535},   // the saved default first
        {"scale=auto\n", "Xft.dpi:\t144\n", nullptr, 462, 321},
        {"scale=251\n", "Xft.dpi:\t144\n", nullptr, 462, 321},   // a corrupt file is none
        {"scale=300\nscale=100\n", nullptr, nullptr, 308, 214},
        {"\x01\x02garbage", nullptr, "3", 924, 642},
    };
    for (const Case& c : cases) {
        unlink(saved.path().c_str());
        if (c.settings)
            saved.write(c.settings);
        resources.set(c.database);
        if (c.gdkScale)
            setenv("GDK_SCALE", c.gdkScale, 1);
        else
            unsetenv("GDK_SCALE");
        int32_t width = 0, height = 0;
        ASSERT_TRUE(plugin.editorSize(width, height));
        EXPECT_EQ(c.width, width) << (c.settings ? c.settings : "-") << " "
                                  << (c.database ? c.database : "-") << " "
                                  << (c.gdkScale ? c.gdkScale : "-");
        EXPECT_EQ(c.height, height);
    }
    unsetenv("GDK_SCALE");
}

// The editor open at 100 % in a host window of the test's, with the size menu
// at hand.
class LinuxEditorSizeMenu : public EditorOnScreen {
protected:
    void SetUp() override
    {
        library.resizeEditor = [this](int32_t w, int32_t h) {
            resizes.push_back({w, h});
            if (!hostResizes)
                return false;
            display.resizeWindow(host, w, h);
            return true;
        };
        EditorOnScreen::SetUp();
    }
    // A right press on the backdrop, held until the menu shows, then `keys`.
    void openMenuAndType(const std::vector<uint32_t>& keys)
    {
        int32_t sx = 0, sy = 0;
        at(kBare, sx, sy);
        asUser([&](hostkit::Screen& user) {
            const size_t before = user.topLevels().size();
            user.moveTo(sx, sy);
            user.buttonDown(3);
            user.buttonUp(3);
            EXPECT_TRUE(hostkit::waitUntil([&] { return user.topLevels().size() > before; }))
                << "no menu";
            for (uint32_t k : keys) {
                user.keyDown(k);
                user.keyUp(k);
            }
        });
        settle();
    }
    int32_t editorWidth()
    {
        int32_t w = 0, h = 0;
        plugin.editorSize(w, h);
        return w;
    }

    SavedDefault saved;   // made before the fixture asks the editor's size
    bool hostResizes = true;
    std::vector<std::pair<int32_t, int32_t>> resizes;
};

// The menu: Auto, a separator, the seven sizes, a separator, Use this size.
// From the top, Down lands on Auto; the sizes follow: entry 0 is Auto, 1 to
// 7 the sizes from 100 to 300 %, 8 Use this size.
std::vector<uint32_t> chooseEntry(int entry)
{
    std::vector<uint32_t> keys(static_cast<size_t>(entry + 1), kDown);
    keys.push_back(kReturn);
    return keys;
}

TEST_F(LinuxEditorSizeMenu, AChosenSizeIsAskedOfTheHostAndTaken)
{
    openMenuAndType(chooseEntry(5));   // Auto, 100, 125, 150, 175, 200
    ASSERT_EQ(1u, resizes.size());
    EXPECT_EQ(std::make_pair(616, 428), resizes[0]);
    EXPECT_EQ(616, editorWidth());
    EXPECT_TRUE(hostkit::idleUntil(
        [&] { return display.grab(host, 616, 428).at(610, 420) != 0u; }, idle()));
    // The instance keeps it over a close and an open.
    plugin.closeEditor();
    EXPECT_EQ(616, editorWidth());
    ASSERT_EQ(1, plugin.openEditor(host));
    settle();
    EXPECT_EQ(616, editorWidth());
    // Nothing was saved for new editors.
    EXPECT_EQ("<none>", readFile(saved.path()));
}

TEST_F(LinuxEditorSizeMenu, AHostThatRefusesKeepsTheSize)
{
    hostResizes = false;
    openMenuAndType(chooseEntry(6));   // 250
    ASSERT_EQ(1u, resizes.size());
    EXPECT_EQ(std::make_pair(770, 535), resizes[0]);
    EXPECT_EQ(308, editorWidth());
}

TEST_F(LinuxEditorSizeMenu, UseThisSizeSavesItForNewEditors)
{
    openMenuAndType(chooseEntry(3));   // 150
    EXPECT_EQ(462, editorWidth());
    openMenuAndType({kUp, kReturn});   // from the top, Up wraps to the last entry
    EXPECT_EQ("scale=150\n", readFile(saved.path()));
    // A new editor opens at it.
    hostkit::Effect another(library);
    int32_t w = 0, h = 0;
    ASSERT_TRUE(another.editorSize(w, h));
    EXPECT_EQ(462, w);
    // Auto, saved, means new editors follow the desktop again.
    openMenuAndType(chooseEntry(0));
    openMenuAndType({kUp, kReturn});
    EXPECT_EQ("scale=auto\n", readFile(saved.path()));
}

TEST_F(LinuxEditorSizeMenu, TheMouseChoosesToo)
{
    int32_t sx = 0, sy = 0;
    at(kBare, sx, sy);
    asUser([&](hostkit::Screen& user) {
        // A right click opens the menu at the pointer; a click on an entry
        // chooses it. Rows: a border of 2, entries 19 high, separators 9;
        // 125 % is the third entry, after one separator.
        const std::vector<xcb_window_t> before = user.topLevels();
        user.moveTo(sx, sy);
        user.click(3);
        xcb_window_t menu = XCB_WINDOW_NONE;
        EXPECT_TRUE(hostkit::waitUntil([&] {
            for (xcb_window_t w : user.topLevels()) {
                if (std::find(before.begin(), before.end(), w) == before.end())
                    menu = w;
            }
            return menu != XCB_WINDOW_NONE;
        })) << "no menu";
        if (menu == XCB_WINDOW_NONE)
            return;
        int32_t mx = 0, my = 0;
        user.toScreen(menu, 0, 0, mx, my);
        EXPECT_EQ(sx, mx) << "the menu is not at the pointer";
        user.moveTo(mx + 30, my + 2 + 2 * 19 + 9 + 9);
        user.click(1);
    });
    settle();
    EXPECT_EQ(385, editorWidth());
}

TEST_F(LinuxEditorSizeMenu, TheEditorFollowsTheDesktopWhileInAuto)
{
    RootResources resources(display);
    resources.set("Xft.dpi:\t192\n");
    EXPECT_TRUE(hostkit::idleUntil([&] { return editorWidth() == 616; }, idle()));
    EXPECT_EQ(std::make_pair(616, 428), resizes.back());
    resources.set("Xft.dpi:\t96\n");
    EXPECT_TRUE(hostkit::idleUntil([&] { return editorWidth() == 308; }, idle()));
    // A size the user chose stays whatever the desktop does.
    openMenuAndType(chooseEntry(2));   // 125
    const size_t asked = resizes.size();
    resources.set("Xft.dpi:\t192\n");
    settle(200);
    EXPECT_EQ(385, editorWidth());
    EXPECT_EQ(asked, resizes.size());
}

TEST_F(LinuxEditorSizeMenu, ARefusedSizeIsNotAskedAgainUntilTheDesktopsScaleChanges)
{
    hostResizes = false;
    RootResources resources(display);
    resources.set("Xft.dpi:\t192\n");
    EXPECT_TRUE(hostkit::idleUntil([&] { return resizes.size() == 1; }, idle()));
    // Another setting of the desktop changes, its scale does not.
    resources.set("Xft.antialias:\t1\nXft.dpi:\t192\n");
    settle(200);
    EXPECT_EQ(1u, resizes.size());
    EXPECT_EQ(308, editorWidth());
    resources.set("Xft.dpi:\t144\n");
    EXPECT_TRUE(hostkit::idleUntil([&] { return resizes.size() == 2; }, idle()));
    EXPECT_EQ(std::make_pair(462, 321), resizes.back());
}

TEST_F(LinuxEditorSizeMenu, ARightPressOnAControlOpensNoSizeMenu)
{
    int32_t sx = 0, sy = 0;
    at(kDepthKnob, sx, sy);
    asUser([&](hostkit::Screen& user) {
        user.moveTo(sx, sy);
        user.buttonDown(3);
        user.buttonUp(3);
    });
    settle(200);
    EXPECT_TRUE(resizes.empty());
    EXPECT_EQ(308, editorWidth());
}

}  // namespace
