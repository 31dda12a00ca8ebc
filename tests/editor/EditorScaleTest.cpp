// The editor drawn at every size: the screen against the picture composed
// from that scale's artwork at the places the rule gives, and the pad's
// curves along their scaled points.
#include "tests/editor/EditorTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/ScaledEditorPicture.h"

#include "controls/WaveformPad.h"
#include "host/Opcodes.h"
#include "hostkit/win32/Screen.h"
#include "toolkit/Frame.h"
#include "toolkit/Scale.h"
#include "toolkit/win32/Handles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>
#include <psapi.h>

namespace {

// The editor opened at `p` in a host window of the size it asks for,
// showing `values`.
void openAt(EditorSession& session, int32_t p, const std::vector<float>& values)
{
    const int32_t width = scale::toDevice(308, p), height = scale::toDevice(214, p);
    session.editor->setScale(p);
    EXPECT_EQ(p, session.editor->scale());
    EditorRect* rect = nullptr;
    ASSERT_EQ(1, session.dispatch(opEditorRect, 0, 0, &rect));
    ASSERT_NE(nullptr, rect);
    EXPECT_EQ(width, rect->right - rect->left);
    EXPECT_EQ(height, rect->bottom - rect->top);
    DestroyWindow(session.parent);
    session.parent = hostkit::Screen::makeWindow(40, 40, width, height);
    session.open();
    for (size_t i = 0; i < values.size(); ++i)
        session.setParam(static_cast<int32_t>(i), values[i]);
    for (int i = 0; i < 20; ++i)
        session.idle();
}

// The screen against the composition of `values` at `p`; its pixels unlike
// the composition, with the first few reported.
int32_t expectComposed(EditorSession& session, int32_t p, const std::vector<float>& values)
{
    const int32_t width = scale::toDevice(308, p), height = scale::toDevice(214, p);
    const scaled_picture::Picture expected = scaled_picture::composeEditor(p, values, findEditorData);
    EXPECT_EQ(width, expected.width) << "the artwork for " << p << " % is missing";
    const hostkit::Picture shown =
        hostkit::Screen::grab(win32::windowOf(session.frame()), width, height);
    std::vector<int32_t> firstAt;
    const int32_t wrong =
        scaled_picture::countDifferences(expected, shown.pixels, width, height, firstAt);
    for (int32_t i : firstAt)
        ADD_FAILURE() << "pixel " << i % width << "," << i / width << " is " << std::hex
                      << (shown.pixels[i] & 0xFFFFFFu) << ", composed " << expected.pixels[i];
    if (wrong)
        shown.writeBmp("editor-scale-" + std::to_string(p) + ".bmp");
    return wrong;
}

TEST(EditorScale, AtEverySizeAndProgramShowsThatScalesArtworkAtTheRulesPlaces)
{
    // Values that put every knob, button and handle somewhere of its own,
    // then the nine programs.
    const std::vector<float> values = {0.3f, 0.7f, 0.5f, 1.0f, 0.45f, 0.0f, 0.25f, 0.8f, 1.0f, 0.0f};
    for (int32_t p : scale::kOffered) {
        SCOPED_TRACE(testing::Message() << p << " %");
        EditorSession session;
        openAt(session, p, values);
        EXPECT_EQ(0, expectComposed(session, p, values));
        for (int32_t program = 0; program < 9; ++program) {
            SCOPED_TRACE(testing::Message() << "program " << program + 1);
            session.dispatch(opSetProgram, 0, program);
            for (int i = 0; i < 20; ++i)
                session.idle();
            std::vector<float> shown;
            for (int32_t k = 0; k < static_cast<int32_t>(values.size()); ++k)
                shown.push_back(session.param(k));
            EXPECT_EQ(0, expectComposed(session, p, shown));
        }
    }
}

TEST(EditorScale, PadCurvesRunThroughTheirScaledPointsAtEverySize)
{
    // Each drawn pixel of the pad, each one unlike the backdrop there, lies
    // on the zero line or on a curve's polyline through its points' scaled
    // places, within half a line's width and a pixel.
    const std::vector<float> values = {0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    for (int32_t p : scale::kOffered) {
        SCOPED_TRACE(testing::Message() << p << " %");
        EditorSession session;
        openAt(session, p, values);
        const WaveformPad* pad = session.editor->wavePadControl();
        ASSERT_NE(nullptr, pad);
        const scaled_picture::Artwork backdrop = scaled_picture::artwork(1001, p, findEditorData);
        const int32_t width = scale::toDevice(308, p), height = scale::toDevice(214, p);
        const hostkit::Picture shown =
            hostkit::Screen::grab(win32::windowOf(session.frame()), width, height);
        ASSERT_EQ(backdrop.width, shown.width);
        int32_t drawn = 0;
        std::vector<int32_t> firstAt;
        const int32_t astray = scaled_picture::padPixelsAstray(
            p, scaled_picture::padDrawingOf(*pad), backdrop, shown.pixels, width, drawn, firstAt);
        for (int32_t i : firstAt)
            ADD_FAILURE() << "pad pixel " << i % width << "," << i / width << " off the curves";
        EXPECT_GT(drawn, 2 * 184) << "the curves were not drawn";
        EXPECT_EQ(0, astray);
    }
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
