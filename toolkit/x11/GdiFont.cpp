#include "toolkit/x11/GdiFont.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

std::mutex cacheLock;

typedef std::tuple<std::string, int32_t, bool, bool> FontKey;

// The fonts made so far and the FreeType library they were made with. They
// live until our library is unloaded (or the process ends), which a host
// does only after closing every editor.
class FontCache {
public:
    ~FontCache()
    {
        fonts.clear();
        if (library)
            FT_Done_FreeType(library);
    }
    std::map<FontKey, std::unique_ptr<GdiFont>> fonts;
    FT_Library library = nullptr;
};

FontCache& cache()
{
    static FontCache instance;
    return instance;
}

// GDI rounds the scaled Windows ascent and descent, and every advance, to
// whole pixels from 1/64ths.
int32_t scaledMetric(int32_t units, int32_t pixels, int32_t unitsPerEm)
{
    if (unitsPerEm <= 0)
        return 0;
    const int64_t sixtyFourths =
        (static_cast<int64_t>(units) * pixels * 64 + unitsPerEm / 2) / unitsPerEm;
    return static_cast<int32_t>((sixtyFourths + 32) >> 6);
}

// The file and face index fontconfig chooses for a face name, weight and slant.
bool matchFile(const char* face, int32_t pixels, bool bold, bool italic, std::string& file,
               int& index)
{
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixels);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return false;
    FcChar8* path = nullptr;
    const bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
    if (found)
        file = reinterpret_cast<const char*>(path);
    index = 0;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternDestroy(match);
    return found;
}

}  // namespace

GdiFont* GdiFont::find(const char* face, int32_t pixels, bool bold, bool italic)
{
    if (!face)
        face = "Arial";
    if (pixels < 1)
        pixels = 1;
    if (pixels > 512)
        pixels = 512;
    const FontKey key(face, pixels, bold, italic);
    std::lock_guard<std::mutex> hold(cacheLock);
    auto found = cache().fonts.find(key);
    if (found != cache().fonts.end())
        return found->second.get();
    std::unique_ptr<GdiFont> font(new (std::nothrow) GdiFont);
    if (!font || !font->make(face, pixels, bold, italic))
        return nullptr;
    GdiFont* made = font.get();
    cache().fonts.emplace(key, std::move(font));
    return made;
}

bool GdiFont::make(const char* face, int32_t pixels, bool bold, bool italic)
{
    // Under the cache's lock: the library is not to be used by two threads.
    FT_Library& library = cache().library;
    if (!library && FT_Init_FreeType(&library) != 0) {
        library = nullptr;
        return false;
    }
    std::string file;
    int index = 0;
    if (!matchFile(face, pixels, bold, italic, file, index))
        return false;
    FT_Face ft = nullptr;
    if (FT_New_Face(library, file.c_str(), index, &ft) != 0)
        return false;
    // A negative height asks for this many pixels to the em.
    if (FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(pixels)) != 0) {
        FT_Done_Face(ft);
        return false;
    }
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    if (os2 && (os2->usWinAscent || os2->usWinDescent)) {
        ascent_ = scaledMetric(os2->usWinAscent, pixels, ft->units_per_EM);
        descent_ = scaledMetric(os2->usWinDescent, pixels, ft->units_per_EM);
    } else {
        ascent_ = scaledMetric(ft->ascender, pixels, ft->units_per_EM);
        descent_ = scaledMetric(-ft->descender, pixels, ft->units_per_EM);
    }
    // The system measures text with the outline's advances, scaled and
    // rounded, not the hinted ones: a 9-pixel "z" measures 5 pixels where
    // hinting for one-bit output makes it 4.
    for (int c = 0; c < 256; ++c) {
        FT_Fixed units = 0;
        const FT_UInt glyph = FT_Get_Char_Index(ft, static_cast<FT_ULong>(c));
        if (FT_Get_Advance(ft, glyph, FT_LOAD_NO_SCALE, &units) == 0)
            advances_[c] = scaledMetric(static_cast<int32_t>(units), pixels, ft->units_per_EM);
    }
    renderGlyphs(ft);
    FT_Done_Face(ft);
    return true;
}

void GdiFont::renderGlyphs(FT_FaceRec_* ft)
{
    for (int c = 0x20; c < 256; ++c) {
        const FT_UInt index = FT_Get_Char_Index(ft, static_cast<FT_ULong>(c));
        // Hinted as for any output, then through the one-bit rasteriser:
        // the glyph images of the system's small text.
        if (FT_Load_Glyph(ft, index, FT_LOAD_TARGET_MONO) != 0)
            continue;
        // Drawn text moves on by the hinted advance, though it is measured
        // with the outline's: an 11-pixel V is 8 wide on screen and 7 in
        // the text's extent.
        glyphs_[c].advance = static_cast<int32_t>((ft->glyph->advance.x + 32) >> 6);
        if (FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_MONO) != 0)
            continue;
        const FT_Bitmap& bits = ft->glyph->bitmap;
        if (bits.width == 0 || bits.rows == 0 || bits.pixel_mode != FT_PIXEL_MODE_MONO)
            continue;
        cairo_surface_t* mask = cairo_image_surface_create(
            CAIRO_FORMAT_A8, static_cast<int>(bits.width), static_cast<int>(bits.rows));
        if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(mask);
            continue;
        }
        cairo_surface_flush(mask);
        unsigned char* data = cairo_image_surface_get_data(mask);
        const int stride = cairo_image_surface_get_stride(mask);
        for (unsigned row = 0; row < bits.rows; ++row) {
            const unsigned char* from = bits.buffer + static_cast<ptrdiff_t>(row) * bits.pitch;
            unsigned char* to = data + static_cast<size_t>(row) * stride;
            for (unsigned col = 0; col < bits.width; ++col)
                to[col] = (from[col >> 3] & (0x80 >> (col & 7))) ? 0xFF : 0;
        }
        cairo_surface_mark_dirty(mask);
        glyphs_[c].mask = mask;
        glyphs_[c].left = ft->glyph->bitmap_left;
        glyphs_[c].top = ft->glyph->bitmap_top;
    }
}

GdiFont::~GdiFont()
{
    for (Glyph& g : glyphs_) {
        if (g.mask)
            cairo_surface_destroy(g.mask);
    }
}

int32_t GdiFont::width(const char* text, size_t length) const
{
    int32_t x = 0;
    for (size_t i = 0; text && i < length; ++i)
        x += advances_[static_cast<unsigned char>(text[i])];
    return x;
}

void GdiFont::draw(cairo_t* cr, const char* text, size_t length, int32_t x, int32_t y,
                   Pen pen) const
{
    for (size_t i = 0; text && i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const Glyph& g = glyphs_[c];
        if (g.mask)
            cairo_mask_surface(cr, g.mask, x + g.left, y - g.top);
        x += pen == Pen::Measured ? advances_[c] : g.advance;
    }
}
