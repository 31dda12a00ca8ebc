// ScaledEditorPicture: the picture the editor should show at a scale, put
// together by the test from that scale's artwork at the places the rule
// gives, for the X11 and the Windows editor alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class WaveformPad;

namespace scaled_picture {

// The bytes a program carries for resource `id`; false when it has none.
typedef std::function<bool(int32_t id, const unsigned char*& data, size_t& size)> FindResource;

// A bitmap's artwork at one scale, all frames, 0x00RRGGBB rows top down.
struct Artwork {
    int32_t width = 0;
    int32_t frameHeight = 0;
    int32_t frameCount = 0;
    std::vector<uint32_t> pixels;

    uint32_t at(int32_t x, int32_t frame, int32_t y) const
    {
        return pixels[static_cast<size_t>(frame * frameHeight + y) * width + x];
    }
};

// Empty when the program has no such artwork or it does not decode.
Artwork artwork(int32_t baseId, int32_t percent, const FindResource& find);

// The whole editor at `percent`, with `values` (the ten parameters) shown:
// the backdrop, each knob's frame, each button's state, the slider handles.
// `compared` is false where text or the pad's curves are drawn, which the
// composition leaves out.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
    std::vector<bool> compared;
};
Picture composeEditor(int32_t percent, const std::vector<float>& values, const FindResource& find);

// The pixels of `shown` (width x height, 0x00RRGGBB) unlike the picture
// where it is compared: their count, and the first few for a message.
int32_t countDifferences(const Picture& expected, const std::vector<uint32_t>& shown,
                         int32_t width, int32_t height, std::vector<int32_t>& firstAt);

// What the waveform pad draws, in logical pixels: its area, its zero line
// and its two curves (one y a column, from the pad's left edge on).
struct PadDrawing {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t centerY = 0;
    std::vector<int32_t> curves[2];
};
// What `pad`, open in the editor at its place, draws.
PadDrawing padDrawingOf(const WaveformPad& pad);

// The pixels of the pad's area in `shown` (width pixels a row) unlike
// `backdrop` there: `drawn` counts them, and the answer counts those lying
// farther than half a line's width and a device pixel from the zero line
// and from the curves' polylines through their scaled places; the first few
// of those go to `firstAt`.
int32_t padPixelsAstray(int32_t percent, const PadDrawing& pad, const Artwork& backdrop,
                        const std::vector<uint32_t>& shown, int32_t width, int32_t& drawn,
                        std::vector<int32_t>& firstAt);

}  // namespace scaled_picture
