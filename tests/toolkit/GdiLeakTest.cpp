/*
 * Stress-tests the toolkit's short-lived drawing objects for leaked GDI objects and memory. In
 * each of 1500 rounds it builds and destroys a canvas on a memory surface, an offscreen canvas and
 * a bitmap, blits between them, and drives an idle repaint, a wheel event and a button press
 * through a windowed frame. GDI objects and private bytes are sampled at round 100 and compared
 * with their values at the end.
 */
#include "RecordingWidget.h"
#include "TestBitmaps.h"
#include "tests/support/GuiTestSupport.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Frame.h"
#include "toolkit/OffscreenCanvas.h"
#include "toolkit/win32/Handles.h"

#include <gtest/gtest.h>

#include <psapi.h>

namespace {

// PrivateUsage exists only in the _EX counters. The struct is passed through the base-type pointer
// with its full size in cb, so that the call fills the extra field.
size_t privateBytes()
{
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(),
                         reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
    return counters.PrivateUsage;
}

}  // namespace

// Thousands of the short-lived objects a session makes, counted against the
// process's GDI objects: a path that forgot one object would leave 1500.
TEST(GdiLeaks, ThousandsOfCanvasesAndBlitsLeaveNothingBehind)
{
    const int kRounds = 1500;
    TestWindow parent(60, 40);
    Frame* frame = new Frame(Rect(0, 0, 60, 40), parent.handle(), nullptr);
    RecordingWidget* child = new RecordingWidget(Rect(0, 0, 30, 30));
    frame->addChild(child);
    UpdateWindow(win32::windowOf(frame));
    Bitmap* shared = new Bitmap(kTestQuad);
    MemorySurface surface(40, 40);

    long gdiAtStart = 0;
    size_t bytesAtStart = 0;
    for (int i = 0; i < kRounds; ++i) {
        {
            // The inner block ends every canvas and bitmap made in a round before the frame's own
            // work runs, so each round's objects are destroyed within that round.
            Canvas canvas(frame, win32::toNative(surface.dc()), nullptr);
            canvas.setBrushColor(Color(i & 0xFF, 10, 20));
            canvas.setStrokeColor(ColorGreen);
            canvas.setStrokeStyle(StrokeDotted);
            canvas.selectFont(static_cast<FontId>(i % 8), 0, StyleItalic);
            canvas.fillArea(Rect(0, 0, 10, 10));
            canvas.outlineRect(Rect(0, 0, 10, 10));
            canvas.drawText("leak", Rect(0, 0, 40, 12), true, AlignRight);

            OffscreenCanvas offscreen(frame, 16, 16, ColorCyan);
            ASSERT_NE(nullptr, win32::deviceContextOf(&offscreen)) << "round " << i;
            offscreen.setBrushColor(ColorMagenta);
            offscreen.fillArea(Rect(2, 2, 8, 8));
            offscreen.blitTo(&canvas, Rect(20, 20, 36, 36), Point(0, 0));

            Bitmap* pair = new Bitmap(kTestKeyPair);
            ASSERT_EQ(2, pair->width()) << "round " << i;
            pair->blitKeyed(&canvas, Rect(30, 0, 32, 1), Point(0, 0));
            pair->release();
            shared->blitKeyed(&canvas, Rect(0, 30, 4, 32), Point(0, 0));
            shared->blit(&canvas, Rect(4, 30, 8, 32), Point(0, 0));
            shared->blitBlended(&canvas, Rect(8, 30, 12, 32), Point(0, 0), 190);
        }
        child->markRepaint(true);
        frame->idleRefresh();
        frame->onScroll(nullptr, Point(0, 0), 1.0f);
        SendMessageA(win32::windowOf(frame), WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
        // Sampling at round 100 instead of round 0 means objects created once on first use are
        // already counted. From then on, any growth is a leak.
        if (i == 100) {
            gdiAtStart = gdiObjectCount();
            bytesAtStart = privateBytes();
        }
    }
    const PixelImage image = surface.pixels();
    EXPECT_EQ(0xFEFFFFu, image.at(31, 0));
    EXPECT_EQ(0xFF00FFu, image.at(24, 24));
    EXPECT_EQ(0xFF0000u, image.at(0, 30));
    // Every round's press must have reached the child: 1500 presses in all.
    EXPECT_EQ(kRounds, child->presses);
    // A negative count stops the test here, before the exact comparison below.
    ASSERT_GE(gdiAtStart, 0) << "this platform counts no GDI objects";
    EXPECT_EQ(gdiAtStart, gdiObjectCount());
    // Private memory may grow by less than 4 MiB across the remaining 1399 rounds.
    EXPECT_LT(privateBytes(), bytesAtStart + 4 * 1024 * 1024);
    shared->release();
    delete frame;
}
