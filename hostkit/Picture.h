// Picture: pixels a host grabbed from the screen (Screen::grab), and the
// files it writes them to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hostkit {

// Pixels as 0x00RRGGBB, rows top down. Empty when the grab failed.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;

    uint32_t at(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }

    // Through the platform's own encoder (the Windows imaging component,
    // cairo on X11); false when it cannot.
    bool writePng(const std::string& path) const;
    // A 24-bit BMP, which needs no encoder; false when it cannot.
    bool writeBmp(const std::string& path) const;
};

}  // namespace hostkit
