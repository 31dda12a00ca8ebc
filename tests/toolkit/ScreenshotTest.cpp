/*
 * Paints a frame with a backdrop bitmap, two filled and outlined labels and a keyed four-by-two
 * picture into a real window, captures the window and writes the capture to a BMP file for
 * inspection. The expected image is the same backdrop blitted onto a memory surface, compared at
 * spots the widgets leave uncovered, while pixels inside the widgets are checked against fixed
 * colours. PictureWidget holds its own reference to its bitmap, which lets the test drop its
 * reference right after adding it.
 */
#include "TestBitmaps.h"
#include "tests/support/GuiTestSupport.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Frame.h"
#include "toolkit/win32/Handles.h"

#include <gtest/gtest.h>

namespace {

// A framed label: fill, outline and centred text, the way the value boxes
// of the editor are drawn.
class LabelWidget : public Widget {
public:
    LabelWidget(const Rect& bounds, const char* text, Color back)
        : Widget(bounds), text(text), back(back)
    {
    }
    void paint(Canvas* canvas) override
    {
        canvas->setBrushColor(back);
        canvas->setStrokeColor(ColorWhite);
        canvas->fillArea(bounds);
        canvas->outlineRect(bounds);
        canvas->selectFont(FontArial12, 0, StyleBold);
        canvas->setTextColor(ColorWhite);
        canvas->drawText(text, bounds, false, AlignCenter);
    }

private:
    const char* text;
    Color back;
};

// A picture drawn keyed, as see-through controls draw their bitmaps.
class PictureWidget : public Widget {
public:
    PictureWidget(const Rect& bounds, Bitmap* picture) : Widget(bounds), picture(picture)
    {
        // Retained here and released in the destructor, so the creator may release its own
        // reference once the widget exists.
        picture->retain();
    }
    ~PictureWidget() override { picture->release(); }
    void paint(Canvas* canvas) override
    {
        // Keyed blit: pixels of the key colour leave the backdrop showing, which the check on the
        // quad's white pixel relies on.
        picture->blitKeyed(canvas, bounds, Point(0, 0));
    }

private:
    Bitmap* picture;
};

}  // namespace

TEST(Screenshot, FrameWithBackdropAndWidgetsLooksRight)
{
    TestWindow parent(308, 214, 60, 60);
    Frame* frame = new Frame(Rect(0, 0, 308, 214), parent.handle(), nullptr);
    Bitmap* backdrop = new Bitmap(1001);
    ASSERT_EQ(308, backdrop->width());
    frame->setBackdrop(backdrop);
    frame->addChild(new LabelWidget(Rect(20, 150, 100, 170), "Pitch 440", ColorBlue));
    frame->addChild(new LabelWidget(Rect(120, 150, 200, 170), "Depth 34", Color(0, 120, 60)));
    Bitmap* quad = new Bitmap(kTestQuad);
    frame->addChild(new PictureWidget(Rect(240, 150, 244, 152), quad));
    quad->release();
    // UpdateWindow asks for a paint now, and pumping lets it finish before the capture.
    UpdateWindow(win32::windowOf(frame));
    pumpMessages();

    const PixelImage shot = captureWindow(win32::windowOf(frame));
    ASSERT_EQ(308, shot.width);
    ASSERT_TRUE(writeBmp(shot, "toolkit-screenshot.bmp"));

    MemorySurface expected(308, 214);
    {
        // A canvas drawing into the memory surface's device context; its scope ends before the
        // pixels are read.
        Canvas canvas(nullptr, win32::toNative(expected.dc()), nullptr);
        backdrop->blit(&canvas, Rect(0, 0, 308, 214), Point(0, 0));
    }
    const PixelImage picture = expected.pixels();
    EXPECT_EQ(picture.at(5, 5), shot.at(5, 5));
    EXPECT_EQ(picture.at(300, 100), shot.at(300, 100));
    // The expected colours put red in the high byte and blue in the low.
    EXPECT_EQ(0x0000FFu, shot.at(22, 152));           // inside the first label
    EXPECT_EQ(0xFFFFFFu, shot.at(20, 150));           // its outline
    EXPECT_EQ(0xFF0000u, shot.at(240, 150));          // the picture's red pixel
    EXPECT_EQ(picture.at(243, 150), shot.at(243, 150)) << "its white pixel is see-through";
    backdrop->release();
    delete frame;
}
