// The system's edit box as a text field of the editor opens it: what
// Control and Z puts back, and the box's own menu. The X11 edit box follows
// both, and its tables (tests/linux/X11RulesTest.cpp) were read off here.
#include "tests/editor/EditorTestSupport.h"

#include "effect/Parameters.h"
#include "toolkit/Frame.h"
#include "toolkit/win32/Handles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// MN_GETHMENU: the menu a menu window shows.
constexpr UINT kGetMenu = 0x01E1;

void keyEvent(WORD virtualKey, bool up)
{
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = virtualKey;
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &in, sizeof in);
    Sleep(10);
}

void withControl(WORD virtualKey)
{
    keyEvent(VK_CONTROL, false);
    input::key(virtualKey);
    keyEvent(VK_CONTROL, true);
}

void rightClick()
{
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
    SendInput(2, in, sizeof in[0]);
}

HWND shownMenu()
{
    HWND menu = FindWindowA("#32768", nullptr);
    return menu && IsWindowVisible(menu) ? menu : nullptr;
}

void putOnClipboard(const char* text)
{
    if (!OpenClipboard(nullptr))
        return;
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, std::strlen(text) + 1);
    std::memcpy(GlobalLock(memory), text, std::strlen(text) + 1);
    GlobalUnlock(memory);
    SetClipboardData(CF_TEXT, memory);
    CloseClipboard();
}

struct Shown {
    std::string text;
    DWORD from, to;
    bool operator==(const Shown& o) const { return text == o.text && from == o.from && to == o.to; }
};

std::ostream& operator<<(std::ostream& out, const Shown& s)
{
    return out << "'" << s.text << "' " << s.from << "-" << s.to;
}

// On the input thread: whether `done` comes true within a second, the UI
// thread pumping meanwhile. A failed step must not outlast its pumping.
bool soon(const std::function<bool()>& done)
{
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > 1000)
            return done();
        Sleep(5);
    }
    return true;
}

// Asked from the input thread; a UI thread that has stopped answering gives
// a text that matches nothing rather than a hang.
Shown shownBy(HWND edit)
{
    char text[256] = {};
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutA(edit, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                             SMTO_NORMAL, 1000, &answer))
        return Shown{"(no answer)", 0, 0};
    DWORD from = 0, to = 0;
    SendMessageTimeoutA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                        reinterpret_cast<LPARAM>(&to), SMTO_NORMAL, 1000, &answer);
    return Shown{text, from, to};
}

// The open menu's captions, "-" for a separator, and whether each is grayed.
void readMenu(HWND window, std::vector<std::string>& captions, std::vector<bool>& grayed)
{
    HMENU menu = reinterpret_cast<HMENU>(SendMessageA(window, kGetMenu, 0, 0));
    captions.clear();
    grayed.clear();
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        const UINT state = GetMenuState(menu, i, MF_BYPOSITION);
        char caption[64] = {};
        GetMenuStringA(menu, i, caption, sizeof caption, MF_BYPOSITION);
        captions.push_back((state & MF_SEPARATOR) ? "-" : caption);
        grayed.push_back((state & MF_SEPARATOR) == 0 && (state & MF_GRAYED) != 0);
    }
}

TEST(EditorEditBox, ControlZPutsBackTheLastChangeAndASecondUndoesIt)
{
    EditorSession s;
    s.setParam(kDepth, 0.25f);   // the box opens on 25%, all of it selected
    s.open();
    HWND frameWindow = win32::windowOf(s.frame());
    const POINT field = s.toScreen(83, 146);
    struct Step { const char* name; std::function<void()> keys; Shown shown; };
    const Step steps[] = {
        {"a paste before the text",
         [] {
             putOnClipboard("4");
             input::key(VK_HOME);
             withControl('V');
         },
         {"425%", 1, 1}},
        {"undone: what came in goes", [] { withControl('Z'); }, {"25%", 0, 0}},
        {"undone again: it comes back, selected", [] { withControl('Z'); }, {"425%", 0, 1}},
        {"two Backspaces",
         [] {
             input::key(VK_END);
             input::key(VK_BACK);
             input::key(VK_BACK);
         },
         {"42", 2, 2}},
        {"undone: both characters, selected", [] { withControl('Z'); }, {"425%", 2, 4}},
        {"typing over them", [] { input::typeText("12"); }, {"4212", 4, 4}},
        {"undone: what was typed over", [] { withControl('Z'); }, {"425%", 2, 4}},
        {"undone again: the typing", [] { withControl('Z'); }, {"4212", 2, 4}},
    };
    runInput(s, [&] {
        input::click(field);
        HWND edit = nullptr;
        waitFor([&] {
            edit = FindWindowExA(frameWindow, nullptr, "EDIT", nullptr);
            return edit != nullptr;
        });
        ASSERT_NE(nullptr, edit);
        for (const Step& step : steps) {
            step.keys();
            EXPECT_TRUE(soon([&] { return shownBy(edit) == step.shown; }))
                << step.name << ": " << shownBy(edit);
        }
    });
}

TEST(EditorEditBox, ItsMenuGraysWhatCannotBeDone)
{
    EditorSession s;
    s.setParam(kDepth, 0.25f);
    s.open();
    HWND frameWindow = win32::windowOf(s.frame());
    const POINT field = s.toScreen(83, 146);
    const std::vector<std::string> captions = {"&Undo", "-",       "Cu&t", "&Copy",
                                               "&Paste", "&Delete", "-",    "Select &All"};
    struct Case {
        const char* name;
        std::function<void()> before;
        std::vector<bool> grayed;
    };
    const Case cases[] = {
        // Nothing to undo, all of it selected, an empty clipboard.
        {"as the edit opens",
         [] {
             if (OpenClipboard(nullptr)) {
                 EmptyClipboard();
                 CloseClipboard();
             }
         },
         {true, false, false, false, true, false, false, true}},
        {"after typing, text on the clipboard",
         [] {
             putOnClipboard("4");
             input::typeText("7");
         },
         {false, false, true, true, false, true, false, false}},
    };
    runInput(s, [&] {
        input::click(field);
        waitFor([&] { return FindWindowExA(frameWindow, nullptr, "EDIT", nullptr) != nullptr; });
        for (const Case& c : cases) {
            c.before();
            // The menu comes as the right button goes up over the box.
            rightClick();
            ASSERT_TRUE(soon([] { return shownMenu() != nullptr; })) << c.name;
            std::vector<std::string> shown;
            std::vector<bool> grayed;
            readMenu(shownMenu(), shown, grayed);
            EXPECT_EQ(captions, shown) << c.name;
            EXPECT_EQ(c.grayed, grayed) << c.name;
            input::key(VK_ESCAPE);
            ASSERT_TRUE(soon([] { return shownMenu() == nullptr; })) << c.name;
        }
    });
}

}  // namespace
