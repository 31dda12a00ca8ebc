// gyre-compare-pictures: compares two pictures of the editor, the Windows
// build's and the Linux build's. Outside the text areas every pixel must be
// the same; inside each text area at most the stated share of its pixels may
// differ, since the two systems rasterise the same font a little
// differently.
//
//   gyre-compare-pictures first.png second.png [--text left,top,right,bottom]...
//                         [--text-tolerance percent] [--diff picture.png]
// Text areas include their right column and bottom row. Exit status 0 when
// the pictures agree, 1 when they do not, 2 on bad arguments or files.
#include <cairo/cairo.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Area {
    int left, top, right, bottom;
    bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

cairo_surface_t* load(const char* path)
{
    cairo_surface_t* s = cairo_image_surface_create_from_png(path);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return s;
}

uint32_t pixel(cairo_surface_t* s, int x, int y)
{
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    return *reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride + x * 4) &
           0xFFFFFFu;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: gyre-compare-pictures first.png second.png "
                             "[--text l,t,r,b]... [--text-tolerance percent] [--diff out.png]\n");
        return 2;
    }
    std::vector<Area> text;
    double tolerance = 0;
    const char* diffPath = nullptr;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--text" && i + 1 < argc) {
            Area r{};
            if (std::sscanf(argv[++i], "%d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom) != 4)
                return 2;
            text.push_back(r);
        } else if (a == "--text-tolerance" && i + 1 < argc) {
            tolerance = std::atof(argv[++i]);
        } else if (a == "--diff" && i + 1 < argc) {
            diffPath = argv[++i];
        } else {
            return 2;
        }
    }
    cairo_surface_t* first = load(argv[1]);
    cairo_surface_t* second = load(argv[2]);
    if (!first || !second) {
        std::fprintf(stderr, "gyre-compare-pictures: cannot read the pictures\n");
        return 2;
    }
    const int w = cairo_image_surface_get_width(first), h = cairo_image_surface_get_height(first);
    if (w != cairo_image_surface_get_width(second) || h != cairo_image_surface_get_height(second)) {
        std::printf("sizes differ: %dx%d and %dx%d\n", w, h, cairo_image_surface_get_width(second),
                    cairo_image_surface_get_height(second));
        return 1;
    }
    cairo_surface_t* diff = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    unsigned char* diffData = cairo_image_surface_get_data(diff);
    const int diffStride = cairo_image_surface_get_stride(diff);

    std::vector<long> textDiffering(text.size(), 0);
    long outside = 0, outsideTotal = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t a = pixel(first, x, y), b = pixel(second, x, y);
            const bool same = a == b;
            int inText = -1;
            for (size_t k = 0; k < text.size() && inText < 0; ++k) {
                if (text[k].contains(x, y))
                    inText = static_cast<int>(k);
            }
            if (inText >= 0) {
                textDiffering[inText] += !same;
            } else {
                ++outsideTotal;
                outside += !same;
            }
            // The difference picture: the first picture dimmed, differences red.
            const uint32_t dimmed = ((a >> 2) & 0x3F3F3F);
            *reinterpret_cast<uint32_t*>(diffData + static_cast<size_t>(y) * diffStride + x * 4) =
                same ? dimmed : 0xFF0000u;
        }
    }
    cairo_surface_mark_dirty(diff);
    if (diffPath)
        cairo_surface_write_to_png(diff, diffPath);

    bool agree = outside == 0;
    std::printf("outside the text areas: %ld of %ld pixels differ\n", outside, outsideTotal);
    for (size_t k = 0; k < text.size(); ++k) {
        const Area& r = text[k];
        const long total = static_cast<long>(r.right - r.left + 1) * (r.bottom - r.top + 1);
        const double share = 100.0 * textDiffering[k] / total;
        const bool within = share <= tolerance;
        agree = agree && within;
        std::printf("text area %d,%d,%d,%d: %ld of %ld pixels differ (%.1f%%, at most %.1f%%)%s\n",
                    r.left, r.top, r.right, r.bottom, textDiffering[k], total, share, tolerance,
                    within ? "" : "  TOO MANY");
    }
    cairo_surface_destroy(diff);
    cairo_surface_destroy(first);
    cairo_surface_destroy(second);
    std::printf("%s\n", agree ? "the pictures agree" : "the pictures differ");
    return agree ? 0 : 1;
}
