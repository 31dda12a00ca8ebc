// GdiFont: a face of the font table as the Windows build draws it, found
// through fontconfig (a face metric-compatible with the one named: Liberation
// Sans for Arial), measured the way GDI measures (ascent and descent from the
// face's Windows metrics at the pixel size, the outline's advances rounded to
// whole pixels) and drawn the way it draws small text: outlines hinted for
// one-bit output through FreeType's one-bit rasteriser, each glyph placed at
// the hinted advances, no grey pixels. Fonts are made once and kept.
#pragma once

#include <cairo/cairo.h>

#include <cstddef>
#include <cstdint>

struct FT_FaceRec_;

// Any thread; the cache is locked, and a font does not change once made. A
// font lives until the library is unloaded, so pointers to it stay valid as
// long as any editor can use them.
class GdiFont {
public:
    // The font of `face` at `pixels` (a character height), or null when no
    // face at all can be had.
    static GdiFont* find(const char* face, int32_t pixels, bool bold, bool italic);

    int32_t ascent() const { return ascent_; }
    int32_t descent() const { return descent_; }
    int32_t height() const { return ascent_ + descent_; }

    // The width of a text of the ANSI code page (Latin-1 here) as the system
    // measures it, for placing it: the sum of the outline's advances.
    int32_t width(const char* text, size_t length) const;
    // How the pen moves on from one character to the next: by the hinted
    // advance, as the system draws text (a pixel or two off the measured
    // width in a long text), or by the measured one, as the system's edit
    // control places each character of its line.
    enum class Pen { Hinted, Measured };
    // Draws the text with the context's source, its pen starting at x on
    // the baseline y.
    void draw(cairo_t* cr, const char* text, size_t length, int32_t x, int32_t y,
              Pen pen = Pen::Hinted) const;

    // Frees the glyph images; only the cache, which owns every font, lets
    // one go, at the very end.
    ~GdiFont();

private:
    struct Glyph {
        cairo_surface_t* mask = nullptr;   // owned; null for a blank glyph
        int32_t left = 0;                  // from the pen to the image's left column
        int32_t top = 0;                   // from the baseline up to its top row
        int32_t advance = 0;               // how far the pen moves on when drawing
    };

    GdiFont() = default;
    GdiFont(const GdiFont&) = delete;
    GdiFont& operator=(const GdiFont&) = delete;
    bool make(const char* face, int32_t pixels, bool bold, bool italic);
    void renderGlyphs(FT_FaceRec_* face);

    int32_t ascent_ = 0;
    int32_t descent_ = 0;
    int32_t advances_[256] = {};   // each Latin-1 character's advance in whole pixels
    Glyph glyphs_[256];
};
