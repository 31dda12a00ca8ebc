/*
 * Draws the manual's callouts onto editor pictures. A picture is copied into a cairo RGB24 image
 * surface, painted on and read back, so the caller's picture is never changed. numbered marks each
 * control's top-left corner with a filled, numbered circle sized by the editor's percent. cutOut
 * copies the pixels of one control's rectangle plus a margin, clipped to the picture. Control
 * places are in logical pixels and are turned into device pixels with scale::toDevice.
 */
#include "tools/manual/Callouts.h"

#include "toolkit/Scale.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

cairo_surface_t* surfaceOf(const hostkit::Picture& p)
{
    // Rows are copied one at a time because cairo's stride may be wider than width * 4. The flush
    // before and mark_dirty after are cairo's rule for touching image data directly.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, p.width, p.height);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int32_t y = 0; y < p.height; ++y)
        std::memcpy(data + static_cast<size_t>(y) * stride, &p.pixels[static_cast<size_t>(y) * p.width],
                    static_cast<size_t>(p.width) * 4);
    cairo_surface_mark_dirty(s);
    return s;
}

hostkit::Picture pictureOf(cairo_surface_t* s)
{
    cairo_surface_flush(s);
    hostkit::Picture p;
    p.width = cairo_image_surface_get_width(s);
    p.height = cairo_image_surface_get_height(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    p.pixels.resize(static_cast<size_t>(p.width) * p.height);
    for (int32_t y = 0; y < p.height; ++y) {
        // RGB24 leaves the top byte of each pixel undefined, so it is masked off; otherwise
        // pictures that look the same could compare unequal.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int32_t x = 0; x < p.width; ++x)
            p.pixels[static_cast<size_t>(y) * p.width + x] = row[x] & 0xFFFFFFu;
    }
    return p;
}

}  // namespace

hostkit::Picture numbered(const hostkit::Picture& editor, int32_t percent,
                          const std::vector<ControlPlace>& controls)
{
    cairo_surface_t* s = surfaceOf(editor);
    cairo_t* cr = cairo_create(s);
    // Everything scales with percent: at 150 the radius is 10.5, the circle sits 6.3 up and left
    // of the corner, the font is 13.5 and the outline is 1.5 wide.
    const double radius = 7.0 * percent / 100.0;
    // Out past the corner, so that the circle hides as little of the
    // control (a field's text) as it can.
    const double outward = 0.6 * radius;
    // The face the set-up installs for the editor itself.
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 9.0 * percent / 100.0);
    for (size_t i = 0; i < controls.size(); ++i) {
        const ControlPlace& c = controls[i];
        // On the corner, but wholly inside the picture.
        const double x = std::clamp(scale::toDevice(c.left, percent) - outward, radius + 1,
                                    editor.width - radius - 1);
        const double y = std::clamp(scale::toDevice(c.top, percent) - outward, radius + 1,
                                    editor.height - radius - 1);
        cairo_new_path(cr);
        cairo_arc(cr, x, y, radius, 0.0, 6.283185307179586);
        cairo_set_source_rgb(cr, 0.85, 0.2, 0.12);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
        cairo_set_line_width(cr, 1.0 * percent / 100.0);
        cairo_stroke(cr);
        char label[8];
        std::snprintf(label, sizeof label, "%d", static_cast<int>(i + 1));
        cairo_text_extents_t e;
        cairo_text_extents(cr, label, &e);
        // Centres the number on the circle by its ink box rather than its advance: the bearings
        // move the pen so the middle of the glyphs lands on (x, y).
        cairo_move_to(cr, x - e.x_bearing - e.width / 2.0, y - e.y_bearing - e.height / 2.0);
        cairo_show_text(cr, label);
    }
    cairo_destroy(cr);
    hostkit::Picture out = pictureOf(s);
    cairo_surface_destroy(s);
    return out;
}

hostkit::Picture cutOut(const hostkit::Picture& editor, int32_t percent, const ControlPlace& c,
                        int32_t margin)
{
    // The margin is added in logical pixels before scaling, so it grows with percent just as the
    // control does.
    const int32_t left = std::max(0, scale::toDevice(c.left - margin, percent));
    const int32_t top = std::max(0, scale::toDevice(c.top - margin, percent));
    const int32_t right = std::min(editor.width, scale::toDevice(c.right + margin, percent));
    const int32_t bottom = std::min(editor.height, scale::toDevice(c.bottom + margin, percent));
    hostkit::Picture p;
    // A control wholly outside the picture gives an empty picture: zero size and no pixels.
    if (right <= left || bottom <= top)
        return p;
    p.width = right - left;
    p.height = bottom - top;
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x)
            p.pixels.push_back(editor.at(x, y));
    return p;
}
