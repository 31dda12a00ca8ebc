// FrameWindowAccess: the one class Frame lets look at its private state. The
// tests read the list's capacity and the first-paint flag through it.
#pragma once

#include "toolkit/Frame.h"

class FrameWindowAccess {
public:
    static int capacity(Frame& f) { return f.childCapacity; }
    static bool awaitingFirstPaint(Frame& f) { return f.awaitingFirstPaint; }
};
