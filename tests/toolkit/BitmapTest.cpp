/*
 * Checks Bitmap against real GDI drawing. Each test loads a test resource into a Bitmap and draws
 * it through a Canvas wrapped round a MemorySurface's device context. It then reads the surface
 * back as 0x00RRGGBB pixels. The Canvas lives in an inner block that ends before the pixels are
 * read. Each Bitmap made with new starts with one reference and is given back with release().
 */
#include "TestBitmaps.h"
#include "tests/support/GuiTestSupport.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/win32/Handles.h"

#include <gtest/gtest.h>

namespace {

const Color kGround(40, 50, 60);
// kGround packed as 0x00RRGGBB: 40 = 0x28, 50 = 0x32, 60 = 0x3C. Any pixel a blit leaves alone
// keeps this value.
const uint32_t kGroundRgb = 0x28323C;
// White with red lowered by one to 254; keying on pure white must still draw it.
const uint32_t kNearWhite = 0xFEFFFF;

// The image's own pixels, read straight from the bitmap handle.
PixelImage imagePixels(Bitmap* bitmap)
{
    // The 1x1 surface only supplies a DC to make a compatible memory DC from. The bitmap's own
    // handle is selected into that DC, so capturePixels reads the image itself and nothing drawn
    // from it.
    MemorySurface probe(1, 1);
    HDC memory = CreateCompatibleDC(probe.dc());
    HGDIOBJ previous = SelectObject(memory, bitmap->image());
    PixelImage image = capturePixels(memory);
    // The previous object goes back into the memory DC before the DC is deleted, so the bitmap is
    // not left selected in it.
    SelectObject(memory, previous);
    DeleteDC(memory);
    return image;
}

}  // namespace

TEST(BitmapLoad, ReadsSizeFromTheResource)
{
    Bitmap* quad = new Bitmap(kTestQuad);
    EXPECT_EQ(4, quad->width());
    EXPECT_EQ(2, quad->height());
    EXPECT_EQ(1, quad->refCount());
    quad->release();
}

TEST(BitmapLoad, OnlyTheLow16BitsSelectTheResource)
{
    // Bits above the low 16 are set. The size still comes from the test quad, while resourceId()
    // keeps the full value as given.
    Bitmap* quad = new Bitmap(0x30000 | kTestQuad);
    EXPECT_EQ(4, quad->width());
    EXPECT_EQ(2, quad->height());
    EXPECT_EQ(0x30000 | kTestQuad, quad->resourceId());
    quad->release();
}

TEST(BitmapLoad, MissingResourceDrawsNothingButCountsReferences)
{
    Bitmap* missing = new Bitmap(kTestMissing);
    EXPECT_EQ(0, missing->width());
    EXPECT_EQ(0, missing->height());
    // With width and height zero, each of the three blit kinds must leave every surface pixel at
    // the ground colour.
    MemorySurface surface(8, 8, kGround);
    {
        Canvas canvas(nullptr, win32::toNative(surface.dc()), nullptr);
        missing->blit(&canvas, Rect(0, 0, 8, 8), Point(0, 0));
        missing->blitKeyed(&canvas, Rect(0, 0, 8, 8), Point(0, 0));
        missing->blitBlended(&canvas, Rect(0, 0, 8, 8), Point(0, 0), 128);
    }
    for (uint32_t p : surface.pixels().pixels)
        ASSERT_EQ(kGroundRgb, p);
    // Reference counting works without an image too. The last release takes the count from one to
    // none.
    missing->retain();
    EXPECT_EQ(2, missing->refCount());
    missing->release();
    EXPECT_EQ(1, missing->refCount());
    missing->release();
}

TEST(BitmapBlit, CopiesTheBlockAtSourceToDestinationPlusOffset)
{
    Bitmap* quad = new Bitmap(kTestQuad);
    MemorySurface surface(12, 12, kGround);
    {
        Canvas canvas(nullptr, win32::toNative(surface.dc()), nullptr);
        // Trace: the destination Rect(3,4,5,5) is a 2x1 block, and the offset (2,1) moves it to
        // (5,5)..(6,5). The source starts at quad pixel (1,1), which gives magenta then cyan.
        canvas.offset = Point(2, 1);
        quad->blit(&canvas, Rect(3, 4, 5, 5), Point(1, 1));   // 2 x 1 from (1, 1)
    }
    const PixelImage image = surface.pixels();
    EXPECT_EQ(0xFF00FFu, image.at(5, 5));   // magenta
    EXPECT_EQ(0x00FFFFu, image.at(6, 5));   // cyan
    EXPECT_EQ(kGroundRgb, image.at(7, 5)) << "the destination's right column is a bound";
    EXPECT_EQ(kGroundRgb, image.at(5, 6)) << "and so is its bottom row";
    quad->release();
}

TEST(BitmapKeyed, LeavesWhiteOutAndDrawsNearWhite)
{
    Bitmap* pair = new Bitmap(kTestKeyPair);
    MemorySurface surface(8, 8, kGround);
    {
        Canvas canvas(nullptr, win32::toNative(surface.dc()), nullptr);
        // The offset moves the destination Rect(2,3,4,4) to (3,4)..(4,4). The pair's first pixel
        // is pure white and its second is near white.
        canvas.offset = Point(1, 1);
        pair->blitKeyed(&canvas, Rect(2, 3, 4, 4), Point(0, 0));
    }
    const PixelImage image = surface.pixels();
    EXPECT_EQ(kGroundRgb, image.at(3, 4)) << "pure white is the key";
    EXPECT_EQ(kNearWhite, image.at(4, 4)) << "one step from white is drawn";
    EXPECT_EQ(kGroundRgb, image.at(5, 4));
    pair->release();
}

TEST(BitmapKeyed, ImageIsExactlyAsLoadedAfterwards)
{
    Bitmap* quad = new Bitmap(kTestQuad);
    const PixelImage before = imagePixels(quad);
    // Quad pixel (3,0) is pure white, the key, so each keyed blit must show the ground there.
    ASSERT_EQ(0xFFFFFFu, before.at(3, 0));
    MemorySurface surface(8, 8, kGround);
    {
        Canvas canvas(nullptr, win32::toNative(surface.dc()), nullptr);
        quad->blitKeyed(&canvas, Rect(0, 0, 4, 2), Point(0, 0));
        // Three pixels of quad row 0 from x = 1 land at (4,4)..(6,4). Quad pixel (3,0), which is
        // white, therefore falls on (6,4) and leaves the ground showing.
        quad->blitKeyed(&canvas, Rect(4, 4, 7, 5), Point(1, 0));   // a block with the white
    }
    // Keying must not alter the image itself: its pixels are compared word for word with the
    // capture taken before.
    EXPECT_EQ(before.pixels, imagePixels(quad).pixels);
    const PixelImage image = surface.pixels();
    EXPECT_EQ(0xFF0000u, image.at(0, 0));
    EXPECT_EQ(kGroundRgb, image.at(3, 0));
    EXPECT_EQ(0x0A141Eu, image.at(3, 1));
    EXPECT_EQ(0x00FF00u, image.at(4, 4));
    EXPECT_EQ(kGroundRgb, image.at(6, 4));
    quad->release();
}

TEST(BitmapKeyed, KeyColourChangedAfterTheFirstKeyedBlitHasNoEffect)
{
    const Color nearWhite(254, 255, 255);
    Bitmap* pair = new Bitmap(kTestKeyPair);
    MemorySurface first(2, 1, kGround), second(2, 1, kGround);
    {
        Canvas canvas(nullptr, win32::toNative(first.dc()), nullptr);
        // This first keyed blit fixes the key as white. The setKeyColor below then changes
        // nothing, so both surfaces come out the same.
        pair->blitKeyed(&canvas, Rect(0, 0, 2, 1), Point(0, 0));
    }
    pair->setKeyColor(nearWhite);
    {
        Canvas canvas(nullptr, win32::toNative(second.dc()), nullptr);
        pair->blitKeyed(&canvas, Rect(0, 0, 2, 1), Point(0, 0));
    }
    EXPECT_EQ(first.pixels().pixels, second.pixels().pixels);
    EXPECT_EQ(kNearWhite, second.pixels().at(1, 0));
    pair->release();

    // Set before the first keyed blit, the key does decide.
    Bitmap* fresh = new Bitmap(kTestKeyPair);
    // Here near white becomes the key before any keyed blit. The white pixel at (0,0) is drawn and
    // the near-white one at (1,0) leaves the ground.
    fresh->setKeyColor(nearWhite);
    MemorySurface third(2, 1, kGround);
    {
        Canvas canvas(nullptr, win32::toNative(third.dc()), nullptr);
        fresh->blitKeyed(&canvas, Rect(0, 0, 2, 1), Point(0, 0));
    }
    EXPECT_EQ(0xFFFFFFu, third.pixels().at(0, 0));
    EXPECT_EQ(kGroundRgb, third.pixels().at(1, 0));
    fresh->release();
}

TEST(BitmapBlended, MixesWithConstantOpacity)
{
    Bitmap* quad = new Bitmap(kTestQuad);
    const struct {
        unsigned char opacity;
        int red;   // of a red image pixel over black
    } cases[] = {{255, 255}, {0, 0}, {190, 190}, {128, 128}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.opacity));
        MemorySurface surface(3, 3);
        {
            Canvas canvas(nullptr, win32::toNative(surface.dc()), nullptr);
            quad->blitBlended(&canvas, Rect(1, 1, 2, 2), Point(0, 0), c.opacity);
        }
        const Color mixed = surface.pixels().color(1, 1);
        EXPECT_NEAR(c.red, mixed.red, 1);
        EXPECT_EQ(0, mixed.green);
        EXPECT_EQ(0u, surface.pixels().at(0, 0));
    }
    quad->release();
}
