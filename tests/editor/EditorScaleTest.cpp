// The editor drawn at 200 %: the screen against the picture composed from
// that scale's artwork at the places the rule gives.
#include "tests/editor/EditorTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/ScaledEditorPicture.h"

#include "host/Opcodes.h"
#include "hostkit/win32/Screen.h"
#include "toolkit/Frame.h"
#include "toolkit/Scale.h"
#include "toolkit/win32/Handles.h"

#include <gtest/gtest.h>

#include <vector>

#include <windows.h>
#include <psapi.h>

namespace {

TEST(EditorScale, AtTwiceTheSizeShowsThatScalesArtworkAtTheRulesPlaces)
{
    const int32_t p = 200;
    const int32_t width = scale::toDevice(308, p), height = scale::toDevice(214, p);
    EditorSession session;
    session.editor->setScale(p);
    EXPECT_EQ(p, session.editor->scale());
    EditorRect* rect = nullptr;
    ASSERT_EQ(1, session.dispatch(opEditorRect, 0, 0, &rect));
    ASSERT_NE(nullptr, rect);
    EXPECT_EQ(width, rect->right - rect->left);
    EXPECT_EQ(height, rect->bottom - rect->top);

    // A host window the size the editor asked for.
    DestroyWindow(session.parent);
    session.parent = hostkit::Screen::makeWindow(40, 40, width, height);
    session.open();
    const std::vector<float> values = {0.3f, 0.7f, 0.5f, 1.0f, 0.45f, 0.0f, 0.25f, 0.8f, 1.0f, 0.0f};
    for (size_t i = 0; i < values.size(); ++i)
        session.setParam(static_cast<int32_t>(i), values[i]);
    for (int i = 0; i < 20; ++i)
        session.idle();

    const scaled_picture::Picture expected = scaled_picture::composeEditor(p, values, findEditorData);
    ASSERT_EQ(width, expected.width) << "the artwork for " << p << " % is missing";
    const hostkit::Picture shown =
        hostkit::Screen::grab(win32::windowOf(session.frame()), width, height);
    std::vector<int32_t> firstAt;
    const int32_t wrong =
        scaled_picture::countDifferences(expected, shown.pixels, width, height, firstAt);
    for (int32_t i : firstAt)
        ADD_FAILURE() << "pixel " << i % width << "," << i / width << " is " << std::hex
                      << (shown.pixels[i] & 0xFFFFFFu) << ", composed " << expected.pixels[i];
    EXPECT_EQ(0, wrong);
    if (wrong)
        shown.writeBmp("editor-scale-200.bmp");
}

TEST(EditorScale, AThousandSizeChangesLeaveNoGdiObjectWindowOrMemory)
{
    EditorSession session;
    session.open();
    auto change = [&](int i) {
        session.editor->setScale(i % 2 ? 200 : 100);
        session.idle();
    };
    auto privateBytes = [] {
        PROCESS_MEMORY_COUNTERS_EX counters{};
        GetProcessMemoryInfo(GetCurrentProcess(),
                             reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
        return static_cast<long long>(counters.PrivateUsage);
    };
    for (int i = 0; i < 50; ++i)
        change(i);
    const long gdiBefore = gdiObjectCount();
    const int windowsBefore = hostkit::Screen::childWindowCount(session.parent);
    const long long bytesBefore = privateBytes();
    for (int i = 0; i < 1000; ++i)
        change(i);
    EXPECT_EQ(gdiBefore, gdiObjectCount());
    EXPECT_EQ(windowsBefore, hostkit::Screen::childWindowCount(session.parent));
    // Each scale's artwork is loaded once and kept; a leak of a canvas or a
    // bitmap a change would be megabytes by now.
    EXPECT_LE(privateBytes() - bytesBefore, 2LL * 1024 * 1024);
}

}  // namespace
