// GdiFont: a face of the font table as the Windows build draws it, found
// through fontconfig (a face metric-compatible with the one named: Liberation
// Sans for Arial) and measured the way GDI measures: ascent and descent from
// the face's Windows metrics at the pixel size, advances of the outline
// rounded to whole pixels, hinted glyphs without anti-aliasing. Fonts are made once per process and kept.
#pragma once

#include <cairo/cairo.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// Any thread; the cache is locked. A font lives until the library is
// unloaded, so pointers to it stay valid as long as any editor can use them.
class GdiFont {
public:
    // The font of `face` at `pixels` (a character height), or null when no
    // face at all can be had.
    static GdiFont* find(const char* face, int32_t pixels, bool bold, bool italic);

    int32_t ascent() const { return ascent_; }
    int32_t descent() const { return descent_; }
    int32_t height() const { return ascent_ + descent_; }
    cairo_scaled_font_t* scaled() const { return scaled_; }

    // Glyphs of a text of the ANSI code page (Latin-1 here) placed from x = 0
    // on the baseline y = 0, and the text's width, the sum of the advances.
    int32_t layout(const char* text, size_t length, std::vector<cairo_glyph_t>& glyphs) const;
    int32_t width(const char* text, size_t length) const;

    // Frees the font; only the cache does this, at the very end.
    void release();

private:
    GdiFont() = default;
    ~GdiFont() = default;
    bool make(const char* face, int32_t pixels, bool bold, bool italic);

    cairo_scaled_font_t* scaled_ = nullptr;
    int32_t ascent_ = 0;
    int32_t descent_ = 0;
    unsigned long glyphs_[256] = {};   // the glyph of each Latin-1 character
    int32_t advances_[256] = {};       // its advance in whole pixels
};

// The options every text of the toolkit is drawn with: whole pixels, no grey.
cairo_font_options_t* gdiFontOptions();
