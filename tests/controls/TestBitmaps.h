// Resource numbers of the controls tests' own bitmaps, drawn by
// bitmaps/make_test_bitmaps.py. Plain defines: the resource compiler reads
// this file too.
#pragma once

#define kToggleBitmap 501      // 6 x 8: off (200, 40, 40) above, on (40, 40, 200) below
#define kStripBitmap 502       // four 32 x 32 frames, two white columns on the left of each
#define kBackdropBitmap 503    // 120 x 100 in 10 x 10 blocks
#define kHandleBitmap 504      // 14 x 27 (10, 200, 200), white top-left pixel
#define kPictureBitmap 505     // 308 x 214 (120, 0, 160)
#define kKnobHandleBitmap 506  // 10 x 4
#define kMissingBitmap 599     // no such resource: a 0 x 0 image
