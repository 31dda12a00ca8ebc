// Resource numbers of the toolkit tests' own bitmaps (toolkit_tests.rc).
#pragma once

#define kTestKeyPair 7001   // 2 x 1: pure white, then (254, 255, 255)
#define kTestQuad 7002      // 4 x 2: eight distinct colours, one of them white
#define kTestBackdrop 7003  // 40 x 30 in four coloured quadrants
#define kTestMissing 7099   // no such resource
