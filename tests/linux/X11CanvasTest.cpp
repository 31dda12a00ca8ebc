// The X11 platform on a real display: a frame's window in a parent window of
// the test's own, the canvas's pixels read back from the screen, and the
// faults a host can cause (a window id that names nothing, no display, a
// parent destroyed under an open frame).
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Frame.h"
#include "toolkit/OffscreenCanvas.h"
#include "toolkit/Scale.h"
#include "toolkit/WindowCanvas.h"
#include "toolkit/x11/Connection.h"
#include "toolkit/x11/GdiRaster.h"
#include "toolkit/x11/Native.h"
#include "hostkit/x11/Screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;
constexpr int32_t kTestKeyPair = 3001;   // white, then (254, 255, 255)
constexpr int32_t kTestQuad = 3002;      // red, green, blue, white / yellow, magenta, cyan, (10, 20, 30)
const Color kGround(60, 70, 80);

void* asParent(xcb_window_t w) { return reinterpret_cast<void*>(static_cast<uintptr_t>(w)); }

uint32_t rgb(const Color& c) { return (uint32_t(c.red) << 16) | (uint32_t(c.green) << 8) | c.blue; }

// A frame in a parent window of the test's, its whole area painted kGround.
class FrameOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(display.ok()) << "no X display";
        parent = display.makeWindow(30, 30, kWidth, kHeight);
        frame = new Frame(Rect(0, 0, kWidth, kHeight), asParent(parent), nullptr);
        ASSERT_NE(nullptr, frame->window());
        WindowCanvas canvas(frame);
        canvas.get()->setBrushColor(kGround);
        canvas.get()->fillArea(Rect(-1, -1, kWidth, kHeight));
    }
    void TearDown() override
    {
        delete frame;
        display.destroyWindow(parent);
    }

    // What the screen shows once the frame's connection has been handled.
    hostkit::Picture screen()
    {
        frame->window()->connection->sync();
        return display.grab(parent, kWidth, kHeight);
    }

    hostkit::Screen display;
    xcb_window_t parent = 0;
    Frame* frame = nullptr;
};

TEST_F(FrameOnScreen, FillAndOutlineCoverTheirRectangleOnce)
{
    const Rect r(10, 5, 20, 12);
    {
        WindowCanvas canvas(frame);
        canvas.get()->setBrushColor(ColorRed);
        canvas.get()->fillArea(r);
        canvas.get()->setStrokeColor(ColorBlue);
        canvas.get()->outlineRect(r);
    }
    const hostkit::Picture p = screen();
    for (int y = r.top - 1; y <= r.bottom + 1; ++y) {
        for (int x = r.left - 1; x <= r.right + 1; ++x) {
            const bool edge = (x == r.left || x == r.right) && y >= r.top && y <= r.bottom;
            const bool rim = (y == r.top || y == r.bottom) && x >= r.left && x <= r.right;
            const bool inside = x > r.left && x < r.right && y > r.top && y < r.bottom;
            const uint32_t expected = (edge || rim) ? 0x0000FFu : inside ? 0xFF0000u : rgb(kGround);
            EXPECT_EQ(expected, p.at(x, y)) << x << "," << y;
        }
    }
}

TEST_F(FrameOnScreen, LinesLeaveOutTheirEndAndDotsTheirGaps)
{
    {
        WindowCanvas canvas(frame);
        Canvas* c = canvas.get();
        c->offset = Point(2, 1);   // every coordinate moves by the offset
        c->setStrokeColor(ColorWhite);
        c->setPenPosition(Point(3, 3));
        c->drawLineTo(Point(11, 7));
        c->setStrokeStyle(StrokeDotted);
        c->setPenPosition(Point(3, 20));
        c->drawLineTo(Point(15, 20));
    }
    const hostkit::Picture p = screen();
    std::vector<gdi::Pixel> line;
    gdi::linePixels(5, 4, 13, 8, line);
    for (const gdi::Pixel& px : line)
        EXPECT_EQ(0xFFFFFFu, p.at(px.x, px.y)) << px.x << "," << px.y;
    EXPECT_EQ(rgb(kGround), p.at(13, 8));   // the end pixel
    for (int x = 5; x <= 17; ++x) {
        // On a window the background is transparent: the gaps stay as they were.
        const bool inked = x < 17 && gdi::dotInked(x - 5);
        EXPECT_EQ(inked ? 0xFFFFFFu : rgb(kGround), p.at(x, 21)) << x;
    }
}

TEST_F(FrameOnScreen, KeyedBlitLeavesTheKeyAndTheImageAlone)
{
    Bitmap* pair = new Bitmap(kTestKeyPair);
    ASSERT_EQ(2, pair->width());
    {
        WindowCanvas canvas(frame);
        pair->blitKeyed(canvas.get(), Rect(30, 2, 32, 3), Point(0, 0));
        // Opaque afterwards: the image still has its white pixel.
        pair->blit(canvas.get(), Rect(30, 4, 32, 5), Point(0, 0));
        // A key set after the first keyed blit changes nothing.
        pair->setKeyColor(Color(254, 255, 255));
        pair->blitKeyed(canvas.get(), Rect(30, 6, 32, 7), Point(0, 0));
    }
    const hostkit::Picture p = screen();
    EXPECT_EQ(rgb(kGround), p.at(30, 2));
    EXPECT_EQ(0xFEFFFFu, p.at(31, 2));
    EXPECT_EQ(0xFFFFFFu, p.at(30, 4));
    EXPECT_EQ(0xFEFFFFu, p.at(31, 4));
    EXPECT_EQ(rgb(kGround), p.at(30, 6));
    EXPECT_EQ(0xFEFFFFu, p.at(31, 6));
    pair->release();
}

TEST_F(FrameOnScreen, BlendRoundsAsTheSystemsAndClipsToTheImage)
{
    Bitmap* quad = new Bitmap(kTestQuad);
    {
        WindowCanvas canvas(frame);
        // Wider than the image: only the image's part is drawn.
        quad->blitBlended(canvas.get(), Rect(40, 30, 50, 32), Point(0, 0), 190);
    }
    const hostkit::Picture p = screen();
    auto mix = [](int s, int t) { return gdi::blendChannel(s, t, 190); };
    const uint32_t red = (uint32_t(mix(255, 60)) << 16) | (mix(0, 70) << 8) | mix(0, 80);
    const uint32_t dark = (uint32_t(mix(10, 60)) << 16) | (mix(20, 70) << 8) | mix(30, 80);
    EXPECT_EQ(red, p.at(40, 30));
    EXPECT_EQ(dark, p.at(43, 31));
    EXPECT_EQ(rgb(kGround), p.at(44, 30));
    quad->release();
}

TEST_F(FrameOnScreen, OffscreenCanvasIsItsBackColourToTheLastPixel)
{
    const Color back(1, 2, 3);
    OffscreenCanvas* offscreen = new OffscreenCanvas(frame, 5, 4, back);
    {
        WindowCanvas canvas(frame);
        offscreen->blitTo(canvas.get(), Rect(50, 40, 55, 44), Point(0, 0));
    }
    delete offscreen;
    const hostkit::Picture p = screen();
    for (int y = 40; y < 44; ++y)
        for (int x = 50; x < 55; ++x)
            EXPECT_EQ(rgb(back), p.at(x, y)) << x << "," << y;
    EXPECT_EQ(rgb(kGround), p.at(55, 40));
}

TEST_F(FrameOnScreen, ParentDestroyedUnderTheFrameEndsItsPainting)
{
    display.destroyWindow(parent);
    EXPECT_TRUE(hostkit::idleUntil([&] { return !frame->isWindowOpen(); },
                                   [&] { frame->dispatchNativeEvents(); }));
    EXPECT_EQ(nullptr, frame->getParentWindow());
    // Drawing and idling afterwards reach nothing and break nothing.
    frame->idleRefresh();
    frame->repaintNow(nullptr);
    Point where;
    EXPECT_TRUE(frame->mousePosition(where));
}

// A widget over the whole frame that takes every drop and keeps a copy.
class DropCatcher : public Widget {
public:
    explicit DropCatcher(const Rect& r) : Widget(r) {}
    bool acceptDrop(void** data, long size, DropType type, const Point&) override
    {
        lastType = type;
        lastSize = size;
        items.clear();
        if (type == DropText)
            items.push_back(static_cast<const char*>(data[0]));
        else
            for (long i = 0; i < size; ++i)
                items.push_back(static_cast<const char*>(data[i]));
        return true;
    }
    DropType lastType = DropFiles;
    long lastSize = -1;
    std::vector<std::string> items;
};

TEST_F(FrameOnScreen, DropsDeliverTextAndFilesAsTheWindowsTargetDoes)
{
    DropCatcher* catcher = new DropCatcher(Rect(0, 0, kWidth, kHeight));
    frame->addChild(catcher);   // the frame takes over our reference
    int32_t sx = 0, sy = 0;
    display.toScreen(parent, 10, 10, sx, sy);
    display.moveTo(sx, sy);   // the frame delivers at the pointer
    const xcb_window_t source = display.makeWindow(0, 0, 1, 1);
    auto dragAndDrop = [&](const std::vector<std::string>& types, const std::string& data) {
        return hostkit::dragAndDrop(display, frame->window()->id, source, types, data,
                                    [&] { frame->dispatchNativeEvents(); });
    };

    struct Case {
        std::vector<std::string> types;
        std::string data;
        DropType type;
        std::vector<std::string> items;
        long size;
    };
    const Case cases[] = {
        // UTF-8 arrives in Latin-1, its size counting the terminator.
        {{"UTF8_STRING"}, "h\xc3\xa9llo", DropText, {"h\xe9llo"}, 6},
        // A file manager's list: local names only, escapes decoded.
        {{"text/uri-list", "UTF8_STRING"},
         "file:///tmp/a%20b.wav\r\nhttp://example.org/x\r\nfile://localhost/tmp/c\r\n",
         DropFiles, {"/tmp/a b.wav", "/tmp/c"}, 2},
        // Text offered first is taken as text, as the Windows target takes it.
        {{"UTF8_STRING", "text/uri-list"}, "plain", DropText, {"plain"}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.types[0]);
        catcher->lastSize = -1;
        const hostkit::DropOutcome outcome = dragAndDrop(c.types, c.data);
        EXPECT_TRUE(outcome.accepted);
        // No Ctrl held: a move, as on Windows.
        EXPECT_EQ(display.atom("XdndActionMove"), outcome.action);
        EXPECT_TRUE(outcome.finished);
        EXPECT_TRUE(outcome.taken);
        EXPECT_EQ(c.type, catcher->lastType);
        EXPECT_EQ(c.size, catcher->lastSize);
        EXPECT_EQ(c.items, catcher->items);
    }

    // Nothing we can read: refused at once, nothing delivered.
    catcher->lastSize = -1;
    const hostkit::DropOutcome refused = dragAndDrop({"image/png"}, "x");
    EXPECT_TRUE(refused.statusSeen);
    EXPECT_FALSE(refused.accepted);
    EXPECT_TRUE(refused.finished);
    EXPECT_FALSE(refused.taken);
    EXPECT_EQ(-1, catcher->lastSize);
    display.destroyWindow(source);
}

TEST(FrameFaults, WindowIdThatNamesNothingGivesNoWindow)
{
    hostkit::Screen display;
    ASSERT_TRUE(display.ok());
    // An id of our own connection's range that was never made: the server
    // answers with an error, on the frame's own connection only.
    const xcb_window_t nothing = xcb_generate_id(display.xcb());
    Frame frame(Rect(0, 0, 10, 10), asParent(nothing), nullptr);
    EXPECT_EQ(nullptr, frame.window());
    frame.dispatchNativeEvents();
    frame.idleRefresh();
}

TEST(FrameFaults, NoDisplayIsAClearRefusal)
{
    const char* was = std::getenv("DISPLAY");
    const std::string saved = was ? was : "";
    setenv("DISPLAY", ":4093", 1);   // no server there
    Frame frame(Rect(0, 0, 10, 10), asParent(0x200001), nullptr);
    EXPECT_EQ(nullptr, frame.window());
    EXPECT_EQ(0, platform::buttonState(frame.window()));
    if (was)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

TEST_F(FrameOnScreen, ScaledArtworkMissingOrCorruptDrawsNothing)
{
    // The program's table (linux_tests.rc) holds the backdrop's artwork at
    // 125 % cut short, at 150 % inflating far past its size, at 175 % the
    // 125 % file, at 200 % whole, and none at 250 %.
    struct Case { int32_t percent; bool drawn; };
    const Case cases[] = {{125, false}, {150, false}, {175, false}, {250, false}, {200, true},
                          {100, true}};
    Bitmap* backdrop = new Bitmap(1001);
    ASSERT_EQ(308, backdrop->width());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.percent << " %");
        frame->setScale(c.percent);
        ASSERT_EQ(c.percent, frame->scale());
        {
            WindowCanvas canvas(frame);
            canvas.get()->setBrushColor(kGround);
            canvas.get()->fillArea(Rect(-1, -1, kWidth, kHeight));
            backdrop->blit(canvas.get(), Rect(0, 0, 16, 16), Point(0, 0));
        }
        const hostkit::Picture p = screen();
        int32_t changed = 0;
        for (int32_t y = 0; y < scale::toDevice(16, c.percent); ++y)
            for (int32_t x = 0; x < scale::toDevice(16, c.percent); ++x)
                changed += (p.at(x, y) & 0xFFFFFFu) != rgb(kGround);
        if (c.drawn)
            EXPECT_GT(changed, 0);
        else
            EXPECT_EQ(0, changed);
    }
    // Still the logical size, whatever was drawn.
    EXPECT_EQ(214, backdrop->height());
    backdrop->release();
}

}  // namespace
