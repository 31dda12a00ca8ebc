// A host may close the effect while its editor is still open. The editor
// goes with the effect, and so must its window: left behind, the window's
// frame would outlive the editor it calls back.
#include "editor/ModulatorEditor.h"
#include "effect/ModulatorEffect.h"
#include "host/Opcodes.h"
#include "hostkit/win32/Screen.h"
#include "tests/support/TestHost.h"

#include <gtest/gtest.h>

#include <windows.h>

TEST(EditorLifetime, ClosingTheEffectWithTheEditorOpenTakesItsWindowDown)
{
    TestHost host;
    HWND parent = hostkit::Screen::makeWindow(40, 40, 420, 320);
    ASSERT_NE(parent, nullptr);

    ModulatorEffect* effect = new ModulatorEffect(&TestHost::callback, makeModulatorEditor);
    EffectRecord* record = effect->record();
    ASSERT_EQ(1, record->dispatchEntry(record, opEditorOpen, 0, 0, parent, 0.0f));
    hostkit::Screen::pump();
    ASSERT_GT(hostkit::Screen::childWindowCount(parent), 0);

    EXPECT_EQ(1, record->dispatchEntry(record, opClose, 0, 0, nullptr, 0.0f));
    EXPECT_EQ(0, hostkit::Screen::childWindowCount(parent));

    // Whatever is left must survive being painted.
    RedrawWindow(parent, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    hostkit::Screen::pump();
    DestroyWindow(parent);
    hostkit::Screen::pump();
}
