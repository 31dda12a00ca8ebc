#include "toolkit/x11/GdiFont.h"

#include <cairo/cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <tuple>

namespace {

std::mutex cacheLock;

typedef std::tuple<std::string, int32_t, bool, bool> FontKey;

// The fonts made so far. They live until the library is unloaded (or the
// process ends), which a host does only after closing every editor.
class FontCache {
public:
    ~FontCache()
    {
        for (auto& entry : fonts)
            entry.second->release();
        if (options)
            cairo_font_options_destroy(options);
    }
    std::map<FontKey, GdiFont*> fonts;
    cairo_font_options_t* options = nullptr;
};

FontCache& cache()
{
    static FontCache instance;
    return instance;
}

// GDI rounds the scaled Windows ascent and descent to whole pixels.
int32_t scaledMetric(int32_t units, int32_t pixels, int32_t unitsPerEm)
{
    if (unitsPerEm <= 0)
        return 0;
    const int64_t sixtyFourths = (static_cast<int64_t>(units) * pixels * 64 + unitsPerEm / 2) / unitsPerEm;
    return static_cast<int32_t>((sixtyFourths + 32) >> 6);
}

}  // namespace

cairo_font_options_t* gdiFontOptions()
{
    std::lock_guard<std::mutex> hold(cacheLock);
    cairo_font_options_t*& options = cache().options;
    if (!options) {
        options = cairo_font_options_create();
        // The Windows picture draws these faces at these sizes without grey
        // pixels, with hinted outlines on whole-pixel advances.
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    }
    return options;
}

GdiFont* GdiFont::find(const char* face, int32_t pixels, bool bold, bool italic)
{
    if (!face)
        face = "Arial";
    if (pixels < 1)
        pixels = 1;
    if (pixels > 512)
        pixels = 512;
    const FontKey key(face, pixels, bold, italic);
    {
        std::lock_guard<std::mutex> hold(cacheLock);
        auto found = cache().fonts.find(key);
        if (found != cache().fonts.end())
            return found->second;
    }
    GdiFont* font = new (std::nothrow) GdiFont;
    if (!font)
        return nullptr;
    if (!font->make(face, pixels, bold, italic)) {
        font->release();
        return nullptr;
    }
    std::lock_guard<std::mutex> hold(cacheLock);
    // Another thread may have made the same font meanwhile: one is kept.
    auto made = cache().fonts.emplace(key, font);
    if (!made.second)
        font->release();
    return made.first->second;
}

bool GdiFont::make(const char* face, int32_t pixels, bool bold, bool italic)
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
    // The matched pattern may carry anti-aliasing or hinting settings of the
    // desktop; ours must win, so they are taken out.
    FcPatternDel(match, FC_ANTIALIAS);
    FcPatternDel(match, FC_HINTING);
    FcPatternDel(match, FC_HINT_STYLE);
    FcPatternDel(match, FC_AUTOHINT);
    cairo_font_face_t* cface = cairo_ft_font_face_create_for_pattern(match);
    FcPatternDestroy(match);
    if (cairo_font_face_status(cface) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(cface);
        return false;
    }
    cairo_matrix_t size, identity;
    cairo_matrix_init_scale(&size, pixels, pixels);
    cairo_matrix_init_identity(&identity);
    scaled_ = cairo_scaled_font_create(cface, &size, &identity, gdiFontOptions());
    cairo_font_face_destroy(cface);   // the scaled font keeps its own reference
    if (cairo_scaled_font_status(scaled_) != CAIRO_STATUS_SUCCESS) {
        cairo_scaled_font_destroy(scaled_);
        scaled_ = nullptr;
        return false;
    }

    FT_Face ft = cairo_ft_scaled_font_lock_face(scaled_);
    if (ft) {
        const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
        if (os2 && (os2->usWinAscent || os2->usWinDescent)) {
            ascent_ = scaledMetric(os2->usWinAscent, pixels, ft->units_per_EM);
            descent_ = scaledMetric(os2->usWinDescent, pixels, ft->units_per_EM);
        } else {
            ascent_ = scaledMetric(ft->ascender, pixels, ft->units_per_EM);
            descent_ = scaledMetric(-ft->descender, pixels, ft->units_per_EM);
        }
        // The system's text advances are the outline's own, scaled and
        // rounded, not the hinted ones: a 9-pixel "z" is 5 pixels wide there
        // where hinting makes it 4.
        for (int c = 0; c < 256; ++c) {
            glyphs_[c] = FT_Get_Char_Index(ft, static_cast<FT_ULong>(c));
            FT_Fixed units = 0;
            if (FT_Get_Advance(ft, glyphs_[c], FT_LOAD_NO_SCALE, &units) == 0 && ft->units_per_EM)
                advances_[c] = scaledMetric(static_cast<int32_t>(units), pixels, ft->units_per_EM);
        }
        cairo_ft_scaled_font_unlock_face(scaled_);
    }
    if (ascent_ + descent_ <= 0) {
        cairo_font_extents_t extents;
        cairo_scaled_font_extents(scaled_, &extents);
        ascent_ = static_cast<int32_t>(extents.ascent + 0.5);
        descent_ = static_cast<int32_t>(extents.descent + 0.5);
    }
    return true;
}

void GdiFont::release()
{
    if (scaled_)
        cairo_scaled_font_destroy(scaled_);
    delete this;
}

int32_t GdiFont::layout(const char* text, size_t length, std::vector<cairo_glyph_t>& glyphs) const
{
    glyphs.clear();
    if (!text)
        return 0;
    glyphs.reserve(length);
    int32_t x = 0;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        cairo_glyph_t g;
        g.index = glyphs_[c];
        g.x = x;
        g.y = 0;
        glyphs.push_back(g);
        x += advances_[c];
    }
    return x;
}

int32_t GdiFont::width(const char* text, size_t length) const
{
    int32_t x = 0;
    for (size_t i = 0; text && i < length; ++i)
        x += advances_[static_cast<unsigned char>(text[i])];
    return x;
}
