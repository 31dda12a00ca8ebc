// The caption of the captioned overlay: copied, cut at the field's size.
#include "controls/CaptionedPictureOverlay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

CaptionedPictureOverlay* makeOverlay(const char* caption)
{
    // Only the caption varies; the first Rect, 120 wide, is the bounds checked in OverlayState.
    return new CaptionedPictureOverlay(Rect(174, 7, 294, 27), nullptr, 2000, nullptr,
                                       Rect(0, 0, 308, 214), Point(0, 0), Point(0, 160),
                                       caption);
}

TEST(OverlayCaption, LongerThanTheFieldIsCutAt255)
{
    std::string text(300, 'x');
    text[254] = 'y';   // the last character kept
    text[255] = 'z';   // the first one cut
    CaptionedPictureOverlay* overlay = makeOverlay(text.c_str());
    EXPECT_EQ(255u, std::strlen(overlay->getCaption()));
    // Comparing the whole prefix catches a caption cut at the right length but copied from the
    // wrong place.
    EXPECT_EQ(text.substr(0, 255), overlay->getCaption());
    overlay->release();
}

TEST(OverlayCaption, NullGivesEmptyAndShortIsCopied)
{
    CaptionedPictureOverlay* none = makeOverlay(nullptr);
    // A null caption leaves an empty string rather than a null pointer, which EXPECT_STREQ against
    // "" requires.
    EXPECT_STREQ("", none->getCaption());
    none->release();

    char text[] = "Version 1.0";
    CaptionedPictureOverlay* copied = makeOverlay(text);
    text[0] = 'X';   // the overlay keeps its own copy
    EXPECT_STREQ("Version 1.0", copied->getCaption());
    copied->release();
}

TEST(OverlayState, ClosedWithoutAFrame)
{
    CaptionedPictureOverlay* overlay = makeOverlay("Version 1.0");
    // A freshly made overlay is closed, which reads as the value 0.
    EXPECT_EQ(0.0f, overlay->getValue());
    // 120 is 294 - 174 from the first Rect in makeOverlay, not the 308-wide second Rect.
    EXPECT_EQ(120, overlay->getBounds().width()) << "the hot spot until opened";
    overlay->release();
}

}  // namespace
