// A host may close the effect while its editor is still open. The editor
// goes with the effect, and so must its window: left behind, the window's
// frame would outlive the editor it calls back.
#include "editor/ModulatorEditor.h"
#include "effect/ModulatorEffect.h"
#include "host/Opcodes.h"
#include "tests/support/TestHost.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

LRESULT CALLBACK hostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND makeHostWindow()
{
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = hostWindowProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "GyreLifetimeTestHost";
        registered = RegisterClassA(&wc) != 0;
    }
    HWND window = CreateWindowExA(0, "GyreLifetimeTestHost", "Gyre lifetime test",
                                  WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 420, 320, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
    UpdateWindow(window);
    return window;
}

void pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

BOOL CALLBACK countChild(HWND, LPARAM count)
{
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

int childCount(HWND parent)
{
    int count = 0;
    EnumChildWindows(parent, countChild, reinterpret_cast<LPARAM>(&count));
    return count;
}

} // namespace

TEST(EditorLifetime, ClosingTheEffectWithTheEditorOpenTakesItsWindowDown)
{
    TestHost host;
    HWND parent = makeHostWindow();
    ASSERT_NE(parent, nullptr);

    ModulatorEffect* effect = new ModulatorEffect(&TestHost::callback, makeModulatorEditor);
    EffectRecord* record = effect->record();
    ASSERT_EQ(1, record->dispatchEntry(record, opEditorOpen, 0, 0, parent, 0.0f));
    pump();
    ASSERT_GT(childCount(parent), 0);

    EXPECT_EQ(1, record->dispatchEntry(record, opClose, 0, 0, nullptr, 0.0f));
    EXPECT_EQ(0, childCount(parent));

    // Whatever is left must survive being painted.
    RedrawWindow(parent, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    pump();
    DestroyWindow(parent);
    pump();
}
