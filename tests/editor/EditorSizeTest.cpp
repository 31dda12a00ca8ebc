// The editor's size on Windows: the size menu chosen with real input, the
// host's answer to request 15, and the system's DPI changing under an open
// editor.
#include "tests/editor/EditorTestSupport.h"
#include "tests/support/ScaledEditorPicture.h"

#include "effect/Parameters.h"
#include "host/Opcodes.h"
#include "hostkit/win32/Screen.h"
#include "toolkit/Frame.h"
#include "toolkit/Scale.h"
#include "toolkit/win32/Handles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>

namespace {

// A point of the backdrop on no control, in logical pixels.
constexpr int kBareX = 100, kBareY = 20;
// The Depth knob's centre.
constexpr int kKnobX = 85, kKnobY = 176;

const std::vector<float> kValues = {0.3f, 0.7f, 0.5f, 1.0f, 0.45f, 0.0f, 0.25f, 0.8f, 1.0f, 0.0f};

// %APPDATA% pointed at a folder of the test's for its lifetime, so that no
// saved default of the machine's, or of an earlier test, decides the size.
class TemporaryAppData {
public:
    TemporaryAppData()
    {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        folder = std::string(temp) + "gyre-size-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(folder.c_str(), nullptr);
        char previous[MAX_PATH + 1];
        const DWORD length = GetEnvironmentVariableA("APPDATA", previous, sizeof previous);
        if (length > 0 && length < sizeof previous)
            old = previous;
        SetEnvironmentVariableA("APPDATA", folder.c_str());
    }
    ~TemporaryAppData()
    {
        SetEnvironmentVariableA("APPDATA", old.empty() ? nullptr : old.c_str());
        DeleteFileA((folder + "\\Gyre\\settings.txt").c_str());
        RemoveDirectoryA((folder + "\\Gyre").c_str());
        RemoveDirectoryA(folder.c_str());
    }

private:
    std::string folder;
    std::string old;
};

// The DPI the test says the editor's window has, in place of the system's.
UINT standInDpi = 96;
UINT readStandInDpi(HWND) { return standInDpi; }

// The client area of a window.
std::pair<int, int> clientSize(HWND window)
{
    RECT r = {};
    GetClientRect(window, &r);
    return {r.right - r.left, r.bottom - r.top};
}

// The editor of the product open at 100 % in a host window that does what
// request 15 asks while `hostResizes` holds, and records what it was asked.
class EditorSize : public ::testing::Test {
protected:
    void SetUp() override
    {
        win32::readDpiWith(readStandInDpi);
        session.host.resizeEditor = [this](int32_t w, int32_t h) {
            asked.push_back({w, h});
            if (!hostResizes)
                return false;
            // The host's window grows around a client area of the new size.
            RECT outer = {}, inner = {};
            GetWindowRect(session.parent, &outer);
            GetClientRect(session.parent, &inner);
            SetWindowPos(session.parent, nullptr, 0, 0,
                         (outer.right - outer.left) - inner.right + w,
                         (outer.bottom - outer.top) - inner.bottom + h,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            return true;
        };
        for (size_t i = 0; i < kValues.size(); ++i)
            session.setParam(static_cast<int32_t>(i), kValues[i]);
    }
    void TearDown() override
    {
        session.close();
        win32::readDpiWith(nullptr);
        standInDpi = 96;
    }

    // The size the editor answers the host's rectangle request with.
    std::pair<int, int> rectAnswer()
    {
        EditorRect* rect = nullptr;
        if (session.dispatch(opEditorRect, 0, 0, &rect) != 1 || !rect)
            return {0, 0};
        return {rect->right - rect->left, rect->bottom - rect->top};
    }
    std::pair<int, int> windowSize() { return clientSize(win32::windowOf(session.frame())); }

    // The size menu's entries from the top: 0 Auto, 1 to 7 the sizes from
    // 100 to 300 %, 8 Use this size. The separators are not entries.
    enum class Gesture { Keys, Mouse };
    void choose(Gesture gesture, int entry)
    {
        const int32_t p = session.editor->scale();
        const POINT bare = session.toScreen(scale::toDevice(kBareX, p), scale::toDevice(kBareY, p));
        const POINT away = {bare.x - 20, bare.y - 20};
        runInput(session, [&] {
            input::moveTo(bare);
            input::rightButtonDown();
            HWND menu = nullptr;
            // The button is held until the menu shows: the press handler
            // reads it, and the menu follows it.
            const bool shown = waitFor([&] {
                menu = FindWindowA("#32768", nullptr);
                return menu && IsWindowVisible(menu);
            });
            // Released off the menu, so that the release chooses nothing.
            input::moveTo(away);
            input::rightButtonUp();
            if (!shown) {
                ADD_FAILURE() << "no size menu";
                return;
            }
            if (gesture == Gesture::Keys) {
                // The first Down lands on Auto.
                for (int i = 0; i <= entry; ++i)
                    input::key(VK_DOWN);
                input::key(VK_RETURN);
            } else {
                // Positions in the menu count the separators after Auto and
                // after 300 %.
                const int position = entry == 0 ? 0 : entry <= 7 ? entry + 1 : entry + 2;
                HMENU handle = reinterpret_cast<HMENU>(SendMessageA(menu, MN_GETHMENU, 0, 0));
                RECT item = {};
                ASSERT_TRUE(handle && GetMenuItemRect(nullptr, handle, position, &item));
                // A plain press and release once the entry under the
                // pointer is lit: the menu's loop takes the press, so no
                // handled press is waited for.
                input::moveTo({(item.left + item.right) / 2, (item.top + item.bottom) / 2});
                EXPECT_TRUE(waitFor([&] {
                    return (GetMenuState(handle, position, MF_BYPOSITION) & MF_HILITE) != 0;
                })) << "the entry under the pointer is not lit";
                input::buttonDown();
                input::buttonUp();
            }
            EXPECT_TRUE(waitFor([] {
                HWND menu = FindWindowA("#32768", nullptr);
                return !menu || !IsWindowVisible(menu);
            })) << "the menu stayed open";
        });
        for (int i = 0; i < 5; ++i)
            session.idle();
    }

    hostkit::Picture shown(int32_t p)
    {
        RedrawWindow(win32::windowOf(session.frame()), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_UPDATENOW);
        session.idle();
        return hostkit::Screen::grab(win32::windowOf(session.frame()), scale::toDevice(308, p),
                                     scale::toDevice(214, p));
    }

    // The screen against the composition of that scale's artwork.
    void expectPictureAt(int32_t p)
    {
        const int32_t width = scale::toDevice(308, p), height = scale::toDevice(214, p);
        const scaled_picture::Picture expected =
            scaled_picture::composeEditor(p, kValues, findEditorData);
        ASSERT_EQ(width, expected.width) << "the artwork for " << p << " % is missing";
        const hostkit::Picture screen = shown(p);
        std::vector<int32_t> firstAt;
        const int32_t wrong =
            scaled_picture::countDifferences(expected, screen.pixels, width, height, firstAt);
        for (int32_t i : firstAt)
            ADD_FAILURE() << "pixel " << i % width << "," << i / width << " is " << std::hex
                          << (screen.pixels[i] & 0xFFFFFFu) << ", composed " << expected.pixels[i];
        EXPECT_EQ(0, wrong) << p << " %";
        if (wrong)
            screen.writeBmp("editor-size-" + std::to_string(p) + ".bmp");
    }

    TemporaryAppData appData;   // before the session, whose editor reads it
    EditorSession session;
    bool hostResizes = true;
    std::vector<std::pair<int32_t, int32_t>> asked;
};

struct MenuStep {
    bool keys;   // else the mouse
    int entry;
};

struct MenuCase {
    const char* what;
    UINT systemDpi;                // what the editor's window reads
    std::vector<MenuStep> steps;   // chosen one after the other
    bool hostResizes;
    int32_t scale;                 // what the editor shows at the end
    std::vector<std::pair<int32_t, int32_t>> asked;   // request 15, in order
};

void PrintTo(const MenuCase& c, std::ostream* out) { *out << c.what; }

const MenuCase kMenuCases[] = {
    {"200 % by keys", 96, {{true, 5}}, true, 200, {{616, 428}}},
    {"150 % by the mouse", 96, {{false, 3}}, true, 150, {{462, 321}}},
    // The rule's rounding: 308 * 1.25 = 385, 214 * 1.25 = 267.5 goes up.
    {"125 % by the mouse", 96, {{false, 2}}, true, 125, {{385, 268}}},
    // Refused: the editor keeps its size and scale, and asks once.
    {"250 % refused", 96, {{true, 6}}, false, 100, {{770, 535}}},
    // Auto goes back to the system's scale, here 150 %, which the editor
    // asked for when it opened.
    {"Auto after 200 %", 144, {{true, 5}, {false, 0}}, true, 150,
     {{462, 321}, {616, 428}, {462, 321}}},
};

class EditorSizeMenu : public EditorSize, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(EditorSizeMenu, ChoosesWithKeysOrMouseAndTheHostDecides)
{
    const MenuCase& c = GetParam();
    SCOPED_TRACE(c.what);
    standInDpi = c.systemDpi;
    hostResizes = c.hostResizes;
    session.open();
    const hostkit::Picture before = shown(session.editor->scale());
    for (const MenuStep& step : c.steps)
        choose(step.keys ? Gesture::Keys : Gesture::Mouse, step.entry);
    EXPECT_EQ(c.asked, asked);
    EXPECT_EQ(c.scale, session.editor->scale());
    const std::pair<int, int> size = {scale::toDevice(308, c.scale),
                                      scale::toDevice(214, c.scale)};
    EXPECT_EQ(size, rectAnswer());
    EXPECT_EQ(size, windowSize());
    // 100 % is drawn from the backdrop's own bitmap, which the composition
    // does not use: a refused size leaves the picture as it was.
    if (c.scale == 100)
        EXPECT_TRUE(before.pixels == shown(100).pixels);
    else
        expectPictureAt(c.scale);
}

INSTANTIATE_TEST_SUITE_P(Table, EditorSizeMenu, ::testing::ValuesIn(kMenuCases));

TEST_F(EditorSize, ARightPressOnAControlOpensNoSizeMenu)
{
    session.open();
    const float depth = session.param(kDepth);
    runInput(session, [&] { input::rightClick(session.toScreen(kKnobX, kKnobY)); });
    HWND menu = FindWindowA("#32768", nullptr);
    const bool shown = menu && IsWindowVisible(menu);
    EXPECT_FALSE(shown);
    if (shown)
        runInput(session, [] { input::key(VK_ESCAPE); });
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(100, session.editor->scale());
    EXPECT_EQ(depth, session.param(kDepth));
}

TEST_F(EditorSize, AScaleChangeDuringAnEditEndsItWithTheTypedText)
{
    // The box was placed for the old scale: it must not stay there, and
    // what was typed counts, as when a press elsewhere ends the edit.
    session.open();
    HWND frameWindow = win32::windowOf(session.frame());
    const POINT field = session.toScreen(83, 146);   // Depth
    runInput(session, [&] {
        input::click(field);
        waitFor([&] { return FindWindowExA(frameWindow, nullptr, "EDIT", nullptr) != nullptr; });
        input::typeText("50");
        waitFor([&] {
            char typed[16] = {};
            GetWindowTextA(FindWindowExA(frameWindow, nullptr, "EDIT", nullptr), typed,
                           sizeof typed);
            return std::strcmp(typed, "50") == 0;
        });
    });
    ASSERT_NE(nullptr, FindWindowExA(frameWindow, nullptr, "EDIT", nullptr));
    session.host.clearCalls();
    standInDpi = 192;
    for (int i = 0; i < 5; ++i)
        session.idle();
    EXPECT_EQ(200, session.editor->scale());
    EXPECT_EQ(nullptr, FindWindowExA(frameWindow, nullptr, "EDIT", nullptr))
        << "the edit box is still there";
    const std::vector<RequestCall> sent = requestsOf(session.host, reqAutomate);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(kDepth, sent[0].index);
    EXPECT_FLOAT_EQ(0.5f, session.param(kDepth));
}

// The system's DPI as the editor's window reads it, step by step, and what
// the host has been asked and the editor's scale after the next idles.
struct DpiStep {
    UINT dpi;
    size_t asked;    // requests 15 so far
    int32_t scale;   // the editor's, which its rectangle and window show
};

struct DpiCase {
    const char* what;
    bool hostResizes;
    int chosenEntry;   // a size chosen in the menu before the steps; -1 none
    std::vector<DpiStep> steps;
    std::vector<std::pair<int32_t, int32_t>> asked;   // request 15, in order
};

void PrintTo(const DpiCase& c, std::ostream* out) { *out << c.what; }

const DpiCase kDpiCases[] = {
    {"answered", true, -1, {{192, 1, 200}, {192, 1, 200}, {96, 2, 100}}, {{616, 428}, {308, 214}}},
    // Asked once per new DPI, not at every idle; back at 96 there is
    // nothing to ask, the editor never left 100 %.
    {"refused", false, -1, {{192, 1, 100}, {192, 1, 100}, {144, 2, 100}, {96, 2, 100}},
     {{616, 428}, {462, 321}}},
    // A size the user chose (125 %) stays whatever the system does.
    {"chosen", true, 2, {{192, 1, 125}, {96, 1, 125}}, {{385, 268}}},
};

class EditorSystemDpi : public EditorSize, public ::testing::WithParamInterface<DpiCase> {};

TEST_P(EditorSystemDpi, IsFollowedAtIdleOnlyInAuto)
{
    const DpiCase& c = GetParam();
    SCOPED_TRACE(c.what);
    hostResizes = c.hostResizes;
    session.open();
    ASSERT_EQ(100, session.editor->scale());
    if (c.chosenEntry >= 0)
        choose(Gesture::Keys, c.chosenEntry);
    for (const DpiStep& step : c.steps) {
        SCOPED_TRACE(step.dpi);
        standInDpi = step.dpi;
        for (int i = 0; i < 10; ++i)
            session.idle();
        EXPECT_EQ(step.asked, asked.size());
        EXPECT_EQ(step.scale, session.editor->scale());
        const std::pair<int, int> size = {scale::toDevice(308, step.scale),
                                          scale::toDevice(214, step.scale)};
        EXPECT_EQ(size, rectAnswer());
        EXPECT_EQ(size, windowSize());
    }
    EXPECT_EQ(c.asked, asked);
}

INSTANTIATE_TEST_SUITE_P(Table, EditorSystemDpi, ::testing::ValuesIn(kDpiCases));

}  // namespace
