#!/usr/bin/env python3
"""Draws every bitmap resource of the Gyre editor, at every offered scale.

Run with an interpreter that has Pillow:

    python3 resources/make_bitmaps.py            # writes every scale next to this script
    python3 resources/make_bitmaps.py --preview /tmp/preview.png --scale 200

The output is deterministic, so regenerating without changes leaves the
committed files byte-identical.  Every bitmap is saved as an 8-bit palette
BMP because that is what the resource compiler and GDI handle most simply;
the 100 % set is written as plain .bmp files, every larger scale as the same
kind of BMP compressed with zlib (resources/scaled/).

Each scale is drawn natively from the logical 308 x 214 layout, never
resampled from the 100 % picture.  A logical coordinate v lands on device
pixel D(v) = floor((v * p + 50) / 100); rectangles map edge by edge, so
neighbours that share an edge in the layout share it on the device.  The
arithmetic is written so that at p = 100 it is exactly the original 1x
arithmetic, which is what keeps the committed 100 % files unchanged.

Pure white (255,255,255) is the transparency key for the keyed bitmaps
(knob strip, slider handle).  It is therefore never produced by drawing:
all colours are clamped below it and white is only ever pasted in on
purpose, as a dedicated palette entry.
"""

import argparse
import io
import math
import os
import random
import time
import zlib

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
S = 4                       # supersampling factor for anything curved
SCALES = (100, 125, 150, 175, 200, 250, 300)

WHITE = (255, 255, 255)
KEY_LIMIT = 250             # brightest channel value drawing may produce

# Panel tones.  PANEL is the exact colour under the knobs; the knob strip
# anti-aliases its rim against it, so it must stay flat there.
PANEL = (49, 53, 60)
PANEL_DARK = (36, 39, 45)
EDGE_DARK = (14, 15, 18)
EDGE_LIGHT = (92, 98, 108)
RECESS = (17, 18, 21)
LABEL = (206, 210, 216)
LABEL_DIM = (150, 156, 166)
CREAM = (232, 224, 204)
ACCENT = (121, 207, 240)    # the pad's curve colour, reused as the lit colour
ACCENT_DEEP = (60, 140, 180)
FIELD = (0, 15, 67)         # the text fields paint this themselves

# The layout, in logical pixels of the 308 x 214 editor.
EDITOR_W, EDITOR_H = 308, 214
DISPLAY = (16, 33, 201, 111)
FIELDS = [(14, 141, 52, 152), (64, 141, 102, 152), (123, 141, 150, 152),
          (216, 31, 250, 42), (256, 31, 290, 42)]
KNOBS = [((19, 160), "TONE"), ((69, 160), "DEPTH"), ((129, 160), "SPEED")]
KNOB_SIZE = 32
KNOB_FRAMES = 63
SLIDER_X = [226, 266]
SLIDER_TOP, SLIDER_TRAVEL_END, SLIDER_BOTTOM = 45, 165, 192
HANDLE_W, HANDLE_H = 14, 27
WAVE_Y = 120
WAVE_X = [15 + 40 * n for n in range(5)]
BTN_W, BTN_H = 31, 13
ON_POS, MONO_POS = (175, 160), (175, 180)
SYNC_POS, SYNC_SIZE = (154, 142), 11
TITLE = (174, 7, 294, 27)
SPEED_FRAME = (117, 137, 211, 210)
CAPTION_BAND = (160, 176)   # credits rows the editor writes the version into


class Scale:
    """One offered scale: maps the logical layout onto device pixels.

    d() is the layout's rounding rule, for whole logical coordinates only.
    f() is for curves drawn on the supersampled canvas; multiplying by
    exactly 1.0 keeps the 100 % values bit for bit.  t is the width of a
    1-pixel stroke of the design (bevels, outlines, shadows, grid lines):
    every such stroke gets the same whole width at a scale, anchored on the
    edge it borders, so bevels stay even and never blur.
    """

    def __init__(self, p):
        self.p = p
        self.k = p / 100
        self.t = max(1, self.d(1))

    def d(self, v):
        assert isinstance(v, int), v
        return (v * self.p + 50) // 100

    def f(self, v):
        return v * self.k

    def box(self, box):
        return tuple(self.d(v) for v in box)

    def size_at(self, pos, w, h):
        """Device size of a w x h picture placed at logical `pos`."""
        return (self.d(pos[0] + w) - self.d(pos[0]), self.d(pos[1] + h) - self.d(pos[1]))

    def lc(self, v):
        """The logical coordinate of device pixel v's centre, in the 1x pixel index frame."""
        return (v + 0.5) / self.k - 0.5


# --------------------------------------------------------------------------
# small helpers


def font(size, bold=False, narrow=False, italic=False):
    """Liberation first (metric-stable), DejaVu as a fallback, then Pillow's own."""
    style = ("Bold" if bold else "") + ("Italic" if italic else "")
    lib = "LiberationSans%s-%s.ttf" % ("Narrow" if narrow else "", style or "Regular")
    dv_style = {"": "", "Bold": "-Bold", "Italic": "-Oblique", "BoldItalic": "-BoldOblique"}[style]
    dv = "DejaVuSans%s%s.ttf" % ("Condensed" if narrow else "", dv_style)
    for path in ("/usr/share/fonts/truetype/liberation/" + lib,
                 "/usr/share/fonts/truetype/liberation2/" + lib,
                 "/usr/share/fonts/truetype/dejavu/" + dv,
                 "/usr/share/fonts/TTF/" + lib):
        if os.path.exists(path):
            return ImageFont.truetype(path, size)
    return ImageFont.load_default()


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def vgrad(img, box, top, bottom):
    x0, y0, x1, y1 = box
    d = ImageDraw.Draw(img)
    n = max(1, y1 - y0 - 1)
    for y in range(y0, y1):
        d.line([(x0, y), (x1 - 1, y)], fill=mix(top, bottom, (y - y0) / n))


def fill(d, x0, y0, x1, y1, colour):
    """Fills the half-open device rectangle [x0, x1) x [y0, y1)."""
    if x1 > x0 and y1 > y0:
        d.rectangle([x0, y0, x1 - 1, y1 - 1], fill=colour)


def frame_rect(d, w, h, t, colour):
    """A t-pixel outline along the inside of a w x h image."""
    fill(d, 0, 0, w, t, colour)
    fill(d, 0, h - t, w, h, colour)
    fill(d, 0, 0, t, h, colour)
    fill(d, w - t, 0, w, h, colour)


def text_width(txt, f, tracking=0):
    if not txt:
        return 0
    w = sum(f.getlength(c) for c in txt) if tracking else f.getlength(txt)
    return w + tracking * (len(txt) - 1)


def draw_text(d, x, y, txt, f, fill, tracking=0, shadow=None, anchor="ls", drop=1):
    """Text with optional letter-spacing and a drop shadow `drop` pixels down."""
    if shadow is not None:
        draw_text(d, x, y + drop, txt, f, shadow, tracking, None, anchor)
    if not tracking:
        d.text((x, y), txt, font=f, fill=fill, anchor=anchor)
        return
    for c in txt:
        d.text((x, y), c, font=f, fill=fill, anchor=anchor)
        x += f.getlength(c) + tracking


def draw_text_c(d, cx, y, txt, f, fill, tracking=0, shadow=None, drop=1):
    w = text_width(txt, f, tracking)
    draw_text(d, round(cx - w / 2), y, txt, f, fill, tracking, shadow, drop=drop)


def up(img):
    return img.resize((img.width * S, img.height * S), Image.NEAREST)


def down(img):
    return img.resize((img.width // S, img.height // S), Image.BOX)


def clamp_key(img):
    return img.point(lambda v: min(v, KEY_LIMIT))


def to_palette(img, key=None, reserved=()):
    """Quantise to an 8-bit palette without dithering.

    `reserved` colours get their own exact entries (flat areas that other
    bitmaps are blended against must not drift).  With a `key` mask, index
    255 becomes pure white and only the masked pixels use it.
    """
    img = clamp_key(img.convert("RGB"))
    slots = 256 - len(reserved) - (1 if key is not None else 0)
    q = img.quantize(colors=slots, method=Image.Quantize.MEDIANCUT,
                     dither=Image.Dither.NONE)
    pal = q.getpalette()[:3 * slots]
    colours = list(reserved) + [tuple(pal[i:i + 3]) for i in range(0, len(pal), 3)]
    colours = list(dict.fromkeys(colours))[:slots + len(reserved)]
    # Nearest-colour mapping done here rather than by Pillow, whose palette
    # lookup works on a coarsened colour cube and can miss an exact entry.
    cache = {}

    def nearest(p):
        i = cache.get(p)
        if i is None:
            i = min(range(len(colours)), key=lambda k: (p[0] - colours[k][0]) ** 2 +
                    (p[1] - colours[k][1]) ** 2 + (p[2] - colours[k][2]) ** 2)
            cache[p] = i
        return i
    out = Image.new("P", img.size)
    out.putdata([nearest(p) for p in img.getdata()])
    colours = (colours + [colours[0]] * 256)[:256]
    if key is not None:
        colours[255] = WHITE
        out.paste(255, mask=key)
    out.putpalette([c for col in colours for c in col])
    return out


# --------------------------------------------------------------------------
# shared little pieces


def sbox_f(s, x0, y0, x1, y1):
    """A logical box on the supersampled canvas."""
    return [s.f(x0) * S, s.f(y0) * S, s.f(x1) * S, s.f(y1) * S]


def screw(s, d, cx, cy, r, angle):
    """A cross-head screw, on a supersampled canvas (coordinates in logical units)."""
    d.ellipse(sbox_f(s, cx - r - 0.6, cy - r - 0.2, cx + r + 0.6, cy + r + 1.0), fill=(24, 26, 30))
    d.ellipse(sbox_f(s, cx - r, cy - r, cx + r, cy + r), fill=(120, 126, 134))
    d.ellipse(sbox_f(s, cx - r + 0.7, cy - r + 0.7, cx + r - 0.3, cy + r - 0.3), fill=(88, 93, 101))
    d.ellipse(sbox_f(s, cx - r + 0.9, cy - r + 0.9, cx + r - 0.9, cy + r - 0.9), fill=(104, 110, 118))
    for a in (angle, angle + 90):
        dx, dy = math.cos(math.radians(a)) * (r - 1.0), math.sin(math.radians(a)) * (r - 1.0)
        d.line([(s.f(cx - dx) * S, s.f(cy - dy) * S), (s.f(cx + dx) * S, s.f(cy + dy) * S)],
               fill=(34, 36, 40), width=int(1.1 * s.k * S))


def spiral(s, d, cx, cy, r, width, fill, turns=1.6):
    """The Gyre mark: an opening spiral inside a ring (logical units)."""
    pts = []
    n = 120
    for i in range(n + 1):
        t = i / n
        a = math.radians(-90) + t * turns * 2 * math.pi
        rr = r * (0.12 + 0.74 * t)
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    w = max(1, int(width * s.k * S))
    d.line([(s.f(x) * S, s.f(y) * S) for x, y in pts], fill=fill, width=w, joint="curve")
    d.ellipse(sbox_f(s, cx - r, cy - r, cx + r, cy + r), outline=fill, width=w)


# --------------------------------------------------------------------------
# background


def brushed(w, h, seed, amp, smear=24):
    """Horizontal brushed-metal streaks: per-row bias plus smeared noise.

    A longer smear averages more noise, so the gain keeps the streaks'
    contrast the same when the smear grows with the scale.
    """
    rng = random.Random(seed)
    gain = math.sqrt(smear / 24)
    rows = []
    for _ in range(h):
        raw = [rng.uniform(-1, 1) for _ in range(w + smear)]
        bias = rng.uniform(-0.5, 0.5)
        acc = sum(raw[:smear])
        row = []
        for x in range(w):
            row.append(acc / smear * 2.2 * gain + bias)
            acc += raw[x + smear] - raw[x]
        rows.append(row)
    return [[v * amp for v in row] for row in rows]


def knob_frame(s):
    """Device pixels of one knob frame; whole at every offered scale."""
    k = KNOB_SIZE * s.p
    assert k % 100 == 0, s.p
    return k // 100


def knob_box(s, pos):
    x, y = s.d(pos[0]), s.d(pos[1])
    return x, y, x + knob_frame(s), y + knob_frame(s)


def knob_centre(s, pos):
    """Device centre of a knob, which the strip's disc is drawn around."""
    return s.d(pos[0]) + knob_frame(s) / 2, s.d(pos[1]) + knob_frame(s) / 2


def knob_angle(i):
    return 225.0 - 270.0 * i / (KNOB_FRAMES - 1)


def recess(d, box, t, fill_colour=RECESS):
    """A recessed well around a device box: t-pixel shadow top/left, highlight bottom/right."""
    x0, y0, x1, y1 = box
    fill(d, x0, y0, x1, y1, fill_colour)
    fill(d, x0 - t, y0 - t, x1, y0, (22, 24, 28))
    fill(d, x0 - t, y0 - t, x0, y1, (26, 28, 32))
    fill(d, x0 - t, y1, x1 + t, y1 + t, (78, 84, 94))
    fill(d, x1, y0 - t, x1 + t, y1 + t, (70, 76, 86))


def well(s, pos, size):
    """The device box of the dark well just around a picture at logical `pos`."""
    w, h = s.size_at(pos, size[0], size[1])
    x, y = s.d(pos[0]), s.d(pos[1])
    return x - s.t, y - s.t, x + w + s.t, y + h + s.t


def handle_size(s):
    w = s.d(SLIDER_X[0] + HANDLE_W) - s.d(SLIDER_X[0])
    return w, s.d(HANDLE_H)


def handle_mid_band(s):
    """First row and height of the handle's bright centre line.

    The line keeps the stroke width like every other line of the design;
    where the handle's height and the width differ in parity it sits half
    a pixel high, which reads better than a line thinner than the ticks.
    """
    h = handle_size(s)[1]
    return (h - s.t) // 2, s.t


def slider_tick_rows(s):
    """Device rows (first, height) of the slider scale ticks.

    A tick lines up with the handle's bright centre line when the handle's
    top sits at that tick's logical place.
    """
    mid, b = handle_mid_band(s)
    rows = []
    for k in range(11):
        top = SLIDER_TOP + round(k * (SLIDER_TRAVEL_END - SLIDER_TOP) / 10)
        rows.append((s.d(top) + mid, b))
    return rows


def make_background(s):
    w, h = s.d(EDITOR_W), s.d(EDITOR_H)
    t = s.t
    img = Image.new("RGB", (w, h), PANEL)
    px = img.load()
    tex = brushed(w, h, 1001, 2.4, s.d(24))
    flat_boxes = [knob_box(s, pos) for pos, _ in KNOBS]
    lift_end = 120 * s.k
    for y in range(h):
        # a little light falling from the top, gone well before the knob row
        lift = max(0.0, (lift_end - y) / lift_end) * 5.0
        for x in range(w):
            if any(b[0] <= x < b[2] and b[1] <= y < b[3] for b in flat_boxes):
                continue
            v = tex[y][x] + lift
            px[x, y] = tuple(max(0, min(255, int(round(c + v)))) for c in PANEL)

    # header nameplate
    hd = ImageDraw.Draw(img)
    nx0, ny0, nx1, ny1 = s.box((3, 3, EDITOR_W - 3, 28))
    vgrad(img, (nx0, ny0, nx1, ny1), (42, 45, 51), (29, 31, 36))
    for y in range(ny0, ny1):
        for x in range(nx0, nx1):
            r, g, b = px[x, y]
            v = tex[y][x] * 0.6
            px[x, y] = (int(r + v), int(g + v), int(b + v))
    fill(hd, nx0, ny1, nx1, ny1 + t, (20, 21, 25))
    fill(hd, nx0, ny1 + t, nx1, ny1 + 2 * t, (70, 75, 84))

    # ---- supersampled pass: bevels, rounded frames, screws, display glass
    hi = up(img)
    d = ImageDraw.Draw(hi)

    # the display bezel: a rounded, recessed window around the glass, with
    # straight edges on whole device pixels so they stay crisp
    x0, y0, x1, y1 = s.box(DISPLAY)
    m3, m2 = s.d(3), s.d(2)
    d.rounded_rectangle([(x0 - m3) * S, (y0 - m3) * S, (x1 + m3) * S, (y1 + m3) * S],
                        radius=s.f(3) * S, fill=(74, 80, 90))
    d.rounded_rectangle([(x0 - m3) * S, (y0 - m3) * S, (x1 + m3) * S, (y1 + m2) * S],
                        radius=s.f(3) * S, fill=(20, 22, 26))
    d.rounded_rectangle([(x0 - m2) * S, (y0 - m2) * S, (x1 + m2) * S, (y1 + m2) * S],
                        radius=s.f(2) * S, fill=(8, 10, 14))

    # LFO group frame: an engraved rounded groove
    fx0, fy0, fx1, fy1 = s.box(SPEED_FRAME)
    d.rounded_rectangle([(fx0 + t) * S, (fy0 + t) * S, (fx1 + t) * S, (fy1 + t) * S],
                        radius=s.f(5) * S, outline=(74, 80, 90), width=t * S)
    d.rounded_rectangle([fx0 * S, fy0 * S, fx1 * S, fy1 * S], radius=s.f(5) * S,
                        outline=(24, 26, 30), width=t * S)

    # knob scales: ticks outside the knob, in the transparent corners of the strip
    for (pos, _) in KNOBS:
        cx, cy = knob_centre(s, pos)
        for k in range(11):
            a = math.radians(knob_angle(k * 6.2))
            major = k in (0, 5, 10)
            r0, r1 = 17.0 * s.k, (19.8 if major else 18.9) * s.k
            ca, sa = math.cos(a), -math.sin(a)
            d.line([((cx + r0 * ca) * S, (cy + r0 * sa) * S), ((cx + r1 * ca) * S, (cy + r1 * sa) * S)],
                   fill=(172, 178, 188) if major else (118, 124, 134), width=int(1.1 * s.k * S))

    for (sx, sy), ang in (((9.5, 15.5), 20), ((298.5, 15.5), 65),
                          ((9.5, 204.5), 40), ((298.5, 204.5), 5)):
        screw(s, d, sx, sy, 3.4, ang)

    # vendor mark
    spiral(s, d, 22.5, 15.5, 6.3, 1.15, (150, 200, 222))

    img = down(hi)
    px = img.load()
    d = ImageDraw.Draw(img)

    # display glass: deep blue with a faint grid and a hint of reflection
    for y in range(y0, y1):
        v = (y - y0) / (y1 - y0 - 1)
        base = mix((10, 18, 34), (5, 10, 22), v)
        for x in range(x0, x1):
            u = (x - x0) / (x1 - x0 - 1)
            edge = min(u, 1 - u, v * 0.8, (1 - v) * 0.8)
            dim = min(1.0, edge * 8)
            px[x, y] = mix((3, 6, 14), base, 0.55 + 0.45 * dim)
    grid = (40, 66, 100)
    cols = 8
    for i in range(1, cols):
        gx = x0 + round(i * (x1 - x0) / cols)
        for xx in range(gx, gx + t):
            for y in range(y0 + t, y1 - t):
                px[xx, y] = mix(px[xx, y], grid, 0.45 if i != cols // 2 else 0.6)
    rows = 4
    for j in range(1, rows):
        gy = y0 + round(j * (y1 - y0) / rows)
        for yy in range(gy, gy + t):
            for x in range(x0 + t, x1 - t):
                px[x, yy] = mix(px[x, yy], grid, 0.45 if j != rows // 2 else 0.7)
    # dotted minor divisions either side of the centre line
    gy = y0 + round((y1 - y0) / 2)
    for lx in range(DISPLAY[0] + 2, DISPLAY[2] - 2, 4):
        gx = s.d(lx)
        for yy in list(range(gy - t, gy)) + list(range(gy + t, gy + 2 * t)):
            for xx in range(gx, gx + t):
                px[xx, yy] = mix(px[xx, yy], grid, 0.5)
    sheen = s.d(DISPLAY[1] + 14) - y0
    for y in range(y0, y0 + sheen):           # glass sheen along the top
        a = 0.10 * (1 - (y - y0) / sheen)
        for x in range(x0, x1):
            px[x, y] = mix(px[x, y], (120, 160, 200), a)

    # wells under the buttons
    for x in WAVE_X:
        recess(d, well(s, (x, WAVE_Y), (BTN_W, BTN_H)), t)
    for pos in (ON_POS, MONO_POS):
        recess(d, well(s, pos, (BTN_W, BTN_H)), t)
    recess(d, well(s, SYNC_POS, (SYNC_SIZE, SYNC_SIZE)), t)

    # recesses for the value fields (the fields paint their own box inside)
    for box in FIELDS:
        recess(d, s.box(box), t, fill_colour=FIELD)

    # slider slots with a scale either side
    hw = handle_size(s)[0]
    for sx in SLIDER_X:
        cx = sx + HANDLE_W // 2          # the handle's centre line sits between cx-1 and cx
        recess(d, s.box((cx - 2, 47, cx + 2, 190)), t, fill_colour=(8, 9, 11))
        gx = s.d(cx - 1)
        fill(d, gx, s.d(48), gx + t, s.d(189), (4, 4, 6))
        for k, (ty, th) in enumerate(slider_tick_rows(s)):
            major = k in (0, 5, 10)
            ln = 5 if major else 3
            col = (172, 178, 188) if major else (118, 124, 134)
            fill(d, s.d(sx - 2 - ln), ty, s.d(sx - 2), ty + th, col)
            fill(d, s.d(sx + HANDLE_W + 2), ty, s.d(sx + HANDLE_W + 2 + ln), ty + th, col)

    # outer bevel of the whole panel
    frame_rect(d, w, h, t, EDGE_DARK)
    fill(d, t, t, w - t, 2 * t, EDGE_LIGHT)
    fill(d, t, t, 2 * t, h - t, (80, 86, 96))
    fill(d, t, h - 2 * t, w - t, h - t, (26, 28, 32))
    fill(d, w - 2 * t, t, w - t, h - t, (30, 32, 36))

    # ---- lettering (device pixels, hinted, for crisp small text)
    shade = (20, 21, 25)
    f_lab = font(s.d(10), bold=True)
    base = s.d(205)
    for (pos, name) in KNOBS:
        cx, _ = knob_centre(s, pos)
        draw_text_c(d, cx, base, name, f_lab, LABEL, tracking=s.f(1), shadow=shade, drop=t)
    f_lab_n = font(s.d(10), bold=True, narrow=True)   # "OUTPUT" must clear the LFO frame
    for sx, name in zip(SLIDER_X, ("OUTPUT", "MIX")):
        draw_text_c(d, s.d(sx) + hw / 2, base, name, f_lab_n, LABEL, tracking=s.f(1),
                    shadow=shade, drop=t)
    f_small = font(s.d(9), bold=True)
    draw_text(d, s.d(169), s.d(151), "SYNC", f_small, LABEL_DIM, tracking=s.f(1), shadow=shade,
              drop=t)
    on_w = s.size_at(ON_POS, BTN_W, BTN_H)[0]
    draw_text_c(d, s.d(ON_POS[0]) + on_w / 2, base, "LFO", f_lab, ACCENT, tracking=s.f(2),
                shadow=shade, drop=t)

    f_vendor = font(s.d(10), bold=True)
    draw_text(d, s.d(33), s.d(20), "KESTROVA", f_vendor, (196, 200, 206), tracking=s.f(2),
              shadow=(12, 13, 15), drop=t)
    f_tag = font(s.d(9), italic=True)
    draw_text(d, s.d(33) + text_width("KESTROVA", f_vendor, s.f(2)) + s.f(8), s.d(20), "audio lab",
              f_tag, (120, 126, 136), shadow=(12, 13, 15), drop=t)

    # the product name: silver lettering, supersampled for a clean outline
    tbox = s.box(TITLE)
    title = Image.new("L", ((tbox[2] - tbox[0]) * S, (tbox[3] - tbox[1]) * S), 0)
    td = ImageDraw.Draw(title)
    f_title = font(s.d(19) * S, bold=True)
    f_sub = font(s.d(10) * S, italic=True)
    gx = s.f(6) * S
    base_y = s.f(17) * S
    draw_text(td, gx, base_y, "GYRE", f_title, 255, tracking=s.f(2) * S)
    gw = text_width("GYRE", f_title, s.f(2) * S)
    sub_x = gx + gw + s.f(5) * S
    sub = Image.new("L", title.size, 0)
    draw_text(ImageDraw.Draw(sub), sub_x, base_y, "modulator", f_sub, 255)
    title, sub = down(title), down(sub)
    tw, th = title.size
    silver = Image.new("RGB", (tw, th))
    vgrad(silver, (0, 0, tw, th), (246, 248, 250), (150, 158, 170))
    shadow = Image.new("RGB", (tw, th), (8, 9, 11))
    region = img.crop(tbox)
    region.paste(shadow, (0, t), title)
    region.paste(silver, (0, 0), title)
    region.paste(Image.new("RGB", (tw, th), ACCENT), (0, 0), sub)
    img.paste(region, tbox[:2])
    return img


# --------------------------------------------------------------------------
# knob film strip


def make_knob_strip(s, rim_colour):
    K = knob_frame(s)
    k = s.k
    n = K * S
    c = n / 2
    R = 14.6 * k * S

    base = Image.new("RGB", (n, n), rim_colour)
    d = ImageDraw.Draw(base)
    # contact shadow, kept inside the strip's opaque disc
    sh = Image.new("L", (n, n), 0)
    ImageDraw.Draw(sh).ellipse([c - R - 0.4 * k * S, c - R + 0.2 * k * S,
                                c + R + 0.4 * k * S, c + R + 1.1 * k * S], fill=150)
    sh = sh.filter(ImageFilter.GaussianBlur(0.5 * k * S))
    base.paste(Image.new("RGB", (n, n), (10, 11, 13)), (0, 0), sh)

    # knurled skirt
    skirt = Image.new("RGB", (n, n))
    sp = skirt.load()
    cap_r = 10.3 * k * S
    body = Image.new("L", (n, n), 0)
    ImageDraw.Draw(body).ellipse([c - R, c - R, c + R, c + R], fill=255)
    for y in range(n):
        for x in range(n):
            dx, dy = x + 0.5 - c, y + 0.5 - c
            phi = math.atan2(dy, dx)
            light = -(dx * 0.55 + dy * 0.85) / R          # lit from above, a bit left
            knurl = 0.5 + 0.5 * math.cos(phi * 36)
            v = 54 + 22 * light + 9 * knurl
            sp[x, y] = (int(v), int(v * 1.05 + 2), int(v * 1.15 + 5))
    base.paste(skirt, (0, 0), body)
    d.ellipse([c - R, c - R, c + R, c + R], outline=(20, 22, 26), width=int(0.6 * k * S))

    # value track groove on the skirt
    tr = 12.4 * k * S
    tw = int(1.6 * k * S)
    d.arc([c - tr, c - tr, c + tr, c + tr], 135, 405, fill=(24, 27, 32), width=tw)

    # the cap: spun metal (anisotropic sheen) with a bevelled edge
    cap = Image.new("RGB", (n, n))
    cp = cap.load()
    for y in range(n):
        for x in range(n):
            dx, dy = x + 0.5 - c, y + 0.5 - c
            phi = math.atan2(dy, dx)
            light = -(dx * 0.5 + dy * 0.86) / cap_r
            sheen = math.cos(2 * (phi + math.radians(50)))
            v = 84 + 20 * light + 16 * sheen
            cp[x, y] = (int(v), int(v * 1.03 + 2), int(v * 1.1 + 4))
    ring = Image.new("L", (n, n), 0)
    ImageDraw.Draw(ring).ellipse([c - cap_r - 0.9 * k * S, c - cap_r - 0.9 * k * S,
                                  c + cap_r + 0.9 * k * S, c + cap_r + 0.9 * k * S], fill=255)
    base.paste(Image.new("RGB", (n, n), (18, 20, 24)), (0, 0), ring)
    hl = Image.new("L", (n, n), 0)
    ImageDraw.Draw(hl).arc([c - cap_r - 0.4 * k * S, c - cap_r - 0.4 * k * S, c + cap_r + 0.4 * k * S,
                            c + cap_r + 0.4 * k * S], 180, 330, fill=200, width=int(0.7 * k * S))
    capm = Image.new("L", (n, n), 0)
    ImageDraw.Draw(capm).ellipse([c - cap_r, c - cap_r, c + cap_r, c + cap_r], fill=255)
    base.paste(cap, (0, 0), capm)
    base.paste(Image.new("RGB", (n, n), (150, 158, 170)), (0, 0), hl)

    strip = Image.new("RGB", (K, K * KNOB_FRAMES))
    for i in range(KNOB_FRAMES):
        fr = base.copy()
        fd = ImageDraw.Draw(fr)
        a = knob_angle(i)
        # lit arc from the minimum to the current value
        if i > 0:
            glow = Image.new("L", (n, n), 0)
            ImageDraw.Draw(glow).arc([c - tr, c - tr, c + tr, c + tr], 135, 135 + (225 - a),
                                     fill=140, width=int(2.6 * k * S))
            glow = glow.filter(ImageFilter.GaussianBlur(0.6 * k * S))
            glow = ImageChops.multiply(glow, body)
            fr.paste(Image.new("RGB", (n, n), ACCENT_DEEP), (0, 0), glow)
            fd.arc([c - tr, c - tr, c + tr, c + tr], 135, 135 + (225 - a), fill=ACCENT, width=tw)
        ra = math.radians(a)
        ca, sa = math.cos(ra), -math.sin(ra)
        p0 = (c + 2.6 * k * S * ca, c + 2.6 * k * S * sa)
        p1 = (c + 9.9 * k * S * ca, c + 9.9 * k * S * sa)
        fd.line([p0, p1], fill=(16, 18, 22), width=int(2.9 * k * S))
        fd.line([p0, p1], fill=(238, 242, 244), width=int(1.7 * k * S))
        dotp = (c + 12.4 * k * S * ca, c + 12.4 * k * S * sa)
        dr = 1.0 * k * S
        fd.ellipse([dotp[0] - dr, dotp[1] - dr, dotp[0] + dr, dotp[1] + dr], fill=(236, 248, 252))
        strip.paste(down(fr), (0, i * K))

    key = knob_key_mask(s)
    return to_palette(strip, key=key, reserved=(rim_colour,))


def outside_knob(s, x, y):
    """True for frame pixels that are keyed out (background shows through)."""
    K = knob_frame(s)
    r = 15.6 * s.k
    dx, dy = x + 0.5 - K / 2, y + 0.5 - K / 2
    return dx * dx + dy * dy > r ** 2


def knob_key_mask(s):
    K = knob_frame(s)
    frame = Image.new("L", (K, K), 0)
    fp = frame.load()
    for y in range(K):
        for x in range(K):
            if outside_knob(s, x, y):
                fp[x, y] = 255
    m = Image.new("L", (K, K * KNOB_FRAMES), 0)
    for f in range(KNOB_FRAMES):
        m.paste(frame, (0, f * K))
    return m


# --------------------------------------------------------------------------
# slider handle


def make_slider_handle(s):
    w, h = handle_size(s)
    t = s.t
    img = Image.new("RGB", (w, h))
    px = img.load()
    mid = HANDLE_H // 2
    for y in range(h):
        # concave cap: light catches the top and bottom faces
        ly = (y + 0.5) * HANDLE_H / h - 0.5
        v = 46 + 44 * (abs(ly - mid) / mid) ** 1.4
        for x in range(w):
            side = 1 - abs(x + 0.5 - w / 2) / (w / 2)
            vv = v * (0.85 + 0.15 * side)
            px[x, y] = (int(vv), int(vv * 1.04 + 2), int(vv * 1.12 + 4))
    d = ImageDraw.Draw(img)

    # grip grooves: a dark line with a lit one on the side away from the
    # centre; never wider than half the groove pitch, so pairs don't merge
    g = max(1, int(s.k))

    def row(r):
        return (2 * r * h + HANDLE_H) // (2 * HANDLE_H)
    for r in list(range(3, mid - 2, 2)) + list(range(mid + 3, HANDLE_H - 3, 2)):
        y = row(r)
        fill(d, 2 * t, y, w - 2 * t, y + g, (28, 30, 34))
        ly = y + g if r < mid else y - g
        fill(d, 2 * t, ly, w - 2 * t, ly + g, (112, 118, 128))
    top, b = handle_mid_band(s)
    fill(d, t, top - t, w - t, top, (16, 18, 21))
    fill(d, t, top, w - t, top + b, (236, 242, 244))
    fill(d, t, top + b, w - t, top + b + t, (16, 18, 21))
    fill(d, t, t, w - t, 2 * t, (150, 156, 166))
    fill(d, t, t, 2 * t, h - t, (104, 110, 120))
    fill(d, w - 2 * t, t, w - t, h - t, (34, 36, 41))
    fill(d, t, h - 2 * t, w - t, h - t, (40, 43, 48))
    frame_rect(d, w, h, t, (10, 11, 13))
    key = Image.new("L", (w, h), 0)
    for p in handle_key_pixels(s):
        key.putpixel(p, 255)
    return to_palette(img, key=key)


def handle_key_pixels(s):
    """The four chamfered corners, t pixels along each edge; the slot shows through them."""
    w, h = handle_size(s)
    t = s.t
    out = []
    for y in range(t):
        for x in range(t - y):
            out += [(x, y), (w - 1 - x, y), (x, h - 1 - y), (w - 1 - x, h - 1 - y)]
    return out


# --------------------------------------------------------------------------
# buttons


def button_face(s, w, h, lit):
    """One button state: a bezelled face, dark when off, glowing when on."""
    t = s.t
    img = Image.new("RGB", (w, h), (12, 13, 15))
    px = img.load()
    cx, cy = w / 2, h / 2
    for y in range(t, h - t):
        v = (y - t) / max(1, h - 2 * t - 1)
        for x in range(t, w - t):
            if lit:
                dx, dy = (x + 0.5 - cx) / (w / 2), (y + 0.5 - cy) / (h / 2)
                g = max(0.0, 1 - (dx * dx * 0.7 + dy * dy * 0.9))
                col = mix((18, 74, 104), (62, 168, 212), g)
                col = mix(col, (10, 48, 70), v * 0.35)
            else:
                col = mix((60, 64, 72), (36, 39, 45), v)
            px[x, y] = col
    d = ImageDraw.Draw(img)
    fill(d, t, t, w - t, 2 * t, (150, 222, 246) if lit else (84, 90, 100))
    fill(d, t, h - 2 * t, w - t, h - t, (12, 56, 80) if lit else (30, 32, 37))
    return img


def glow_layer(size, draw_fn, blur):
    """Draws a mask at S-times resolution, blurs it, returns (crisp, glow) device masks."""
    w, h = size
    m = Image.new("L", (w * S, h * S), 0)
    draw_fn(ImageDraw.Draw(m), False)
    crisp = down(m)
    g = Image.new("L", (w * S, h * S), 0)
    draw_fn(ImageDraw.Draw(g), True)
    g = down(g.filter(ImageFilter.GaussianBlur(blur * S)))
    return crisp, g


def two_state(s, w, h, draw_fn):
    out = Image.new("RGB", (w, h * 2))
    for lit in (False, True):
        face = button_face(s, w, h, lit)
        crisp, glow = glow_layer((w, h), draw_fn, 1.0 * s.k)
        if lit:
            face.paste(Image.new("RGB", (w, h), (150, 230, 252)), (0, 0),
                       glow.point(lambda v: int(v * 0.55)))
            face.paste(Image.new("RGB", (w, h), (244, 250, 250)), (0, 0), crisp)
        else:
            face.paste(Image.new("RGB", (w, h), (8, 9, 11)), (0, s.t), crisp.point(lambda v: v // 2))
            face.paste(Image.new("RGB", (w, h), (150, 156, 166)), (0, 0), crisp)
        out.paste(face, (0, h if lit else 0))
    return out


# Wave icons in logical button coordinates.  Corners sit on pixel centres
# (x.5) so that the 1-pixel stroke is crisp; the sine is its centre line,
# span and amplitude.
WAVES = {
    "sine": ((5.5, 25.5), 6.5, 3.2),
    "square": [(5.5, 6.5), (5.5, 3.5), (15.5, 3.5), (15.5, 9.5), (25.5, 9.5), (25.5, 6.5)],
    "sawup": [(5.5, 9.5), (15.5, 3.5), (15.5, 9.5), (25.5, 3.5), (25.5, 9.5)],
    "sawdown": [(5.5, 3.5), (15.5, 9.5), (15.5, 3.5), (25.5, 9.5), (25.5, 3.5)],
    "triangle": [(5.5, 6.5), (10.5, 3.5), (20.5, 9.5), (25.5, 6.5)],
}
WAVE_FILES = [(1011, "sine"), (1012, "square"), (1013, "sawup"), (1014, "sawdown"), (1015, "triangle")]


def wave_points(s, name, w, h):
    """The icon's polyline in device pixels of a w x h state, strokes on the pixel grid.

    The design is centred in the state; a point on a logical pixel centre
    lands on a device pixel centre for an odd stroke width and on a pixel
    edge for an even one, so the straight runs cover whole pixels.
    """
    ox, oy = (w - BTN_W * s.k) / 2, (h - BTN_H * s.k) / 2

    def snap(v, o):
        p = v * s.k + o
        return math.floor(p) + 0.5 if s.t % 2 else float(math.floor(p + 0.5))
    wave = WAVES[name]
    if name == "sine":
        (xa, xb), cy, amp = wave
        x0, x1, yc, a = snap(xa, ox), snap(xb, ox), snap(cy, oy), amp * s.k
        return [(x0 + i * (x1 - x0) / 40, yc - a * math.sin(2 * math.pi * i / 40)) for i in range(41)]
    return [(snap(x, ox), snap(y, oy)) for x, y in wave]


def make_wave_button(s, name, size):
    w, h = size
    pts = [(x * S, y * S) for x, y in wave_points(s, name, w, h)]

    def draw_fn(d, wide):
        d.line(pts, fill=255, width=int(2.6 * s.k * S) if wide else s.t * S, joint="curve")
    return to_palette(two_state(s, w, h, draw_fn))


def make_text_button(s, label, size):
    w, h = size
    f = font(s.d(9) * S, bold=True)
    oy = (h - BTN_H * s.k) / 2

    def draw_fn(d, wide):
        tw = f.getlength(label)
        x = (w * S - tw) / 2
        d.text((x, (oy + 9.8 * s.k) * S), label, font=f, fill=255, anchor="ls",
               stroke_width=int(0.8 * s.k * S) if wide else 0, stroke_fill=255)
    return to_palette(two_state(s, w, h, draw_fn))


def make_sync_button(s, size):
    w, h = size

    def draw_fn(d, wide):
        r = (2.9 if wide else 1.9) * s.k * S
        cx, cy = w * S / 2, h * S / 2
        d.ellipse([cx - r, cy - r, cx + r, cy + r], fill=255)
    out = Image.new("RGB", (w, h * 2))
    for lit in (False, True):
        face = button_face(s, w, h, False)
        crisp, glow = glow_layer((w, h), draw_fn, 1.1 * s.k)
        if lit:
            face.paste(Image.new("RGB", (w, h), (70, 190, 235)), (0, 0), glow)
            face.paste(Image.new("RGB", (w, h), (236, 250, 252)), (0, 0), crisp)
        else:
            face.paste(Image.new("RGB", (w, h), (26, 46, 58)), (0, 0), crisp)
        out.paste(face, (0, h if lit else 0))
    return to_palette(out)


# --------------------------------------------------------------------------
# credits


def make_credits(s):
    w, h = s.d(EDITOR_W), s.d(EDITOR_H)
    t = s.t
    img = Image.new("RGB", (w, h))
    px = img.load()
    for y in range(h):
        for x in range(w):
            dx, dy = (s.lc(x) - 70) / EDITOR_W, (s.lc(y) - 50) / EDITOR_H
            g = max(0.0, 1 - math.sqrt(dx * dx + dy * dy) * 1.6)
            px[x, y] = mix((10, 13, 20), (28, 44, 64), g * g)
    hi = up(img)
    d = ImageDraw.Draw(hi)
    # big mark with a soft halo
    halo = Image.new("L", hi.size, 0)
    spiral(s, ImageDraw.Draw(halo), 48, 52, 26, 5.0, 110)
    halo = halo.filter(ImageFilter.GaussianBlur(4 * s.k * S))
    hi.paste(Image.new("RGB", hi.size, ACCENT_DEEP), (0, 0), halo)
    spiral(s, d, 48, 52, 26, 2.4, ACCENT)
    # product name
    f_big = font(s.d(44) * S, bold=True)
    name = Image.new("L", hi.size, 0)
    draw_text(ImageDraw.Draw(name), s.f(88) * S, s.f(68) * S, "GYRE", f_big, 255,
              tracking=s.f(4) * S)
    hi.paste(Image.new("RGB", hi.size, (4, 5, 8)), (t * S, t * S), name)
    silver = Image.new("RGB", hi.size)
    vgrad(silver, (0, s.d(30) * S, hi.width, s.d(70) * S), (248, 250, 250), (140, 150, 164))
    silver.paste((248, 250, 250), (0, 0, hi.width, s.d(30) * S))
    hi.paste(silver, (0, 0), name)
    img = down(hi)
    d = ImageDraw.Draw(img)

    f_sub = font(s.d(12), bold=True)
    draw_text(d, s.d(90), s.d(86), "M O D U L A T O R", f_sub, ACCENT, shadow=(4, 5, 8), drop=t)
    rx0, rx1 = s.d(24), s.d(EDITOR_W - 24)
    ry = s.d(98)
    fill(d, rx0, ry, rx1, ry + t, (52, 66, 84))
    fill(d, rx0, ry + t, rx1, ry + 2 * t, (14, 18, 26))

    f_role = font(s.d(10))
    f_name = font(s.d(10), bold=True)
    credits = [("Design & DSP", "Kestrova Audio Lab"),
               ("Concept", "M. Ferrand"),
               ("Interface artwork", "T. Halvorsen"),
               ("Testing", "R. Ambrose, J. Petrak")]
    y = 116
    for role, who in credits:
        d.text((s.d(150), s.d(y)), role, font=f_role, fill=(140, 150, 164), anchor="rs")
        d.text((s.d(160), s.d(y)), who, font=f_name, fill=(232, 234, 236), anchor="ls")
        y += 13
    # rows CAPTION_BAND stay empty: the editor prints the version there
    ry = s.d(186)
    fill(d, rx0, ry, rx1, ry + t, (34, 42, 56))
    f_foot = font(s.d(9))
    draw_text_c(d, w / 2, s.d(199), "\u00a9 Kestrova. All rights reserved.", f_foot, (128, 136, 150))
    frame_rect(d, w, h, t, (40, 50, 64))
    return to_palette(img)


# --------------------------------------------------------------------------
# output and checks


RESOURCES = [
    (1001, "background"),
    (1003, "slider_handle"),
    (1006, "button_on"),
    (1007, "button_mono"),
    (1008, "button_sync"),
    (1010, "credits"),
] + [(i, "wave_%s" % n) for i, n in WAVE_FILES] + [(1020, "knob_strip")]

TWO_STATE = {"button_on": ON_POS, "button_mono": MONO_POS}
TWO_STATE.update({"wave_%s" % n: (WAVE_X[i], WAVE_Y) for i, (_, n) in enumerate(WAVE_FILES)})
OPAQUE = [stem for _, stem in RESOURCES if stem not in ("knob_strip", "slider_handle")]


def frames(stem):
    if stem == "knob_strip":
        return KNOB_FRAMES
    return 2 if stem in TWO_STATE or stem == "button_sync" else 1


def frame_size(s, stem):
    """Device width and height of one frame or state of a bitmap at a scale."""
    if stem in ("background", "credits"):
        return s.d(EDITOR_W), s.d(EDITOR_H)
    if stem == "knob_strip":
        return knob_frame(s), knob_frame(s)
    if stem == "slider_handle":
        w, h = handle_size(s)
        assert w == s.d(SLIDER_X[1] + HANDLE_W) - s.d(SLIDER_X[1]), s.p
        return w, h
    if stem == "button_sync":
        return s.size_at(SYNC_POS, SYNC_SIZE, SYNC_SIZE)
    return s.size_at(TWO_STATE[stem], BTN_W, BTN_H)


def resource_id(base, p):
    return base if p == 100 else p * 100 + (base - 1000)


def file_name(stem, p):
    return stem + ".bmp" if p == 100 else "scaled/%s_%d.bmp.z" % (stem, p)


def draw_scale(s):
    bg = make_background(s)
    # reserve what supersampling actually left under the knobs (it may round PANEL)
    kpos = (s.d(KNOBS[0][0][0]), s.d(KNOBS[0][0][1]))
    under_knobs = bg.getpixel(kpos)
    bgq = to_palette(bg, reserved=(under_knobs,))
    # the strip blends into whatever the background really holds under the knobs
    rim = bgq.convert("RGB").getpixel(kpos)
    images = {
        "background": bgq,
        "slider_handle": make_slider_handle(s),
        "button_on": make_text_button(s, "On", frame_size(s, "button_on")),
        "button_mono": make_text_button(s, "Mono", frame_size(s, "button_mono")),
        "button_sync": make_sync_button(s, frame_size(s, "button_sync")),
        "credits": make_credits(s),
        "knob_strip": make_knob_strip(s, rim),
    }
    for _, name in WAVE_FILES:
        stem = "wave_%s" % name
        images[stem] = make_wave_button(s, name, frame_size(s, stem))
    return images


def generate(outdir, scales):
    os.makedirs(os.path.join(outdir, "scaled"), exist_ok=True)
    for p in scales:
        for stem, im in draw_scale(Scale(p)).items():
            path = os.path.join(outdir, file_name(stem, p))
            if p == 100:
                im.save(path, format="BMP")
                continue
            buf = io.BytesIO()
            im.save(buf, format="BMP")
            with open(path, "wb") as fh:
                fh.write(zlib.compress(buf.getvalue(), 9))
    write_rc(outdir)
    write_scaled_rc(outdir)
    write_header(outdir)


def write_lines(path, lines):
    with open(path, "w", newline="\r\n") as fh:
        fh.write("\n".join(lines) + "\n")


def write_rc(outdir):
    lines = ["// Editor bitmaps.  Generated by make_bitmaps.py; included by the DLL's",
             "// resource script.  The ids are the ones the editor loads.", ""]
    lines += ["%d BITMAP \"%s\"" % (i, file_name(n, 100)) for i, n in sorted(RESOURCES)]
    write_lines(os.path.join(outdir, "bitmaps.rc"), lines)


def write_scaled_rc(outdir):
    lines = ["// Editor bitmaps drawn for the larger scales, each a zlib-compressed BMP.",
             "// Generated by make_bitmaps.py.  Id = percent * 100 + (the 100 % id - 1000),",
             "// so 12501 is the background at 125 %.", ""]
    rows = [(resource_id(i, p), file_name(n, p)) for p in SCALES if p != 100 for i, n in RESOURCES]
    lines += ["%d RCDATA \"%s\"" % row for row in sorted(rows)]
    write_lines(os.path.join(outdir, "bitmaps_scaled.rc"), lines)


def write_header(outdir):
    lines = [
        "// The editor's bitmaps at every offered scale: resource ids and device sizes.",
        "// Generated by make_bitmaps.py; do not edit.",
        "#pragma once",
        "",
        "#include <cstdint>",
        "",
        "namespace gyre {",
        "",
        "// Frame k of a bitmap is the device rows [k * frameHeight, (k + 1) * frameHeight).",
        "struct BitmapScale {",
        "    int32_t baseId;       // the id at 100 %, which names the bitmap",
        "    int32_t scale;        // percent",
        "    int32_t resourceId;   // a BITMAP at 100 %, a zlib-compressed BMP (RCDATA) above",
        "    int32_t width;        // device pixels",
        "    int32_t frameHeight;  // device pixels of one frame or state",
        "    int32_t frameCount;   // frames or states, stacked top to bottom",
        "};",
        "",
        "constexpr int32_t kBitmapScales[] = {%s};" % ", ".join(str(p) for p in SCALES),
        "",
        "// Sorted by base id, then scale.",
        "constexpr BitmapScale kBitmapScaleTable[] = {",
    ]
    for base, stem in sorted(RESOURCES):
        for p in SCALES:
            w, h = frame_size(Scale(p), stem)
            lines.append("    {%d, %d, %d, %d, %d, %d}," % (base, p, resource_id(base, p), w, h,
                                                          frames(stem)))
    lines += ["};", "", "}  // namespace gyre"]
    with open(os.path.join(outdir, "BitmapScales.h"), "w", newline="\n") as fh:
        fh.write("\n".join(lines) + "\n")


def load(outdir, stem, p):
    with open(os.path.join(outdir, file_name(stem, p)), "rb") as fh:
        data = fh.read()
    if p != 100:
        data = zlib.decompress(data)
    im = Image.open(io.BytesIO(data))
    im.load()
    return im


def white_pixels(im):
    rgb = im.convert("RGB")
    w, h = rgb.size
    data = rgb.getdata()
    return {(i % w, i // w) for i, p in enumerate(data) if p == WHITE}


def luminance(im):
    px = list(im.convert("L").getdata())
    return sum(px) / len(px)


def verify_scale(outdir, s):
    p = s.p
    loaded = {}
    for _, stem in RESOURCES:
        im = load(outdir, stem, p)
        w, h = frame_size(s, stem)
        assert im.format == "BMP" and im.mode == "P", (stem, p, im.format, im.mode)
        assert im.size == (w, h * frames(stem)), (stem, p, im.size)
        assert len(im.getpalette()) <= 768, (stem, p)
        loaded[stem] = im

    # opaque bitmaps must not contain the key colour at all
    for stem in OPAQUE:
        assert not white_pixels(loaded[stem]), "stray key white in %s at %d" % (stem, p)

    # knob strip: white exactly outside the disc, never inside it
    K = knob_frame(s)
    strip = loaded["knob_strip"]
    whites = white_pixels(strip)
    outside = {(x, y) for y in range(K) for x in range(K) if outside_knob(s, x, y)}
    expect = {(x, f * K + y) for f in range(KNOB_FRAMES) for x, y in outside}
    assert whites == expect, "knob strip key does not match the disc at %d" % p
    assert (0, 0) in whites and (K // 2, K // 2) not in whites

    # the pointer turns the way the frames are numbered: frame 0 lower-left,
    # the middle frame straight up, the last lower-right
    lum = strip.convert("L")
    for f in (0, 31, 62):
        a = math.radians(knob_angle(f))
        x = int(K / 2 + 6 * s.k * math.cos(a))
        y = int(K / 2 - 6 * s.k * math.sin(a))
        assert lum.getpixel((x, f * K + y)) > 180, ("pointer", f, p)

    handle = loaded["slider_handle"]
    assert white_pixels(handle) == set(handle_key_pixels(s)), ("handle key", p)

    # the knob rims were blended against the background's flat panel
    bg = loaded["background"].convert("RGB")
    rim = tuple(strip.getpalette()[:3])     # to_palette puts reserved colours first
    flat = bg.getpixel(knob_box(s, KNOBS[0][0])[:2])
    assert rim == flat, ("rim colour", p)
    for pos, _ in KNOBS:
        kx, ky = knob_box(s, pos)[:2]
        for x, y in ((x, y) for y in range(K) for x in range(K) if (x, y) not in outside):
            assert bg.getpixel((kx + x, ky + y)) == flat, ("not flat under knob", pos, p)

    # lit and unlit states must be told apart at a glance
    for stem in ["button_sync"] + list(TWO_STATE):
        im = loaded[stem]
        w, h = im.size
        off, on = im.crop((0, 0, w, h // 2)), im.crop((0, h // 2, w, h))
        assert luminance(on) > luminance(off) + 20, (stem, p)

    # the version caption is written in white across this band
    band = loaded["credits"].convert("L").crop((0, s.d(CAPTION_BAND[0]), s.d(EDITOR_W),
                                                 s.d(CAPTION_BAND[1])))
    assert max(band.getdata()) < 90, "credits caption band is not dark at %d" % p


def verify(outdir, scales):
    for p in scales:
        verify_scale(outdir, Scale(p))


def preview(outdir, path, p):
    """Composes the editor at a scale roughly as the plug-in will draw it."""
    s = Scale(p)
    t = s.t

    def get(stem):
        return load(outdir, stem, p).convert("RGB")

    def keyed(dst, src, pos):
        mask = Image.eval(src.convert("L"), lambda v: 0)
        mp, sp = mask.load(), src.load()
        for y in range(src.height):
            for x in range(src.width):
                mp[x, y] = 0 if sp[x, y] == WHITE else 255
        dst.paste(src, pos, mask)

    def state(stem, lit):
        im = get(stem)
        w, h = frame_size(s, stem)
        return im.crop((0, h if lit else 0, w, 2 * h if lit else h))

    def at(pos):
        return s.d(pos[0]), s.d(pos[1])

    ed = get("background")
    strip = get("knob_strip")
    K = knob_frame(s)
    for (pos, _), f in zip(KNOBS, (10, 31, 50)):   # a spread of frames shows the turn
        keyed(ed, strip.crop((0, f * K, K, (f + 1) * K)), at(pos))
    handle = get("slider_handle")
    keyed(ed, handle, at((SLIDER_X[0], 45)))
    keyed(ed, handle, at((SLIDER_X[1], 105)))
    for n, (_, name) in enumerate(WAVE_FILES):
        ed.paste(state("wave_%s" % name, n == 0), at((WAVE_X[n], WAVE_Y)))
    ed.paste(state("button_on", True), at(ON_POS))
    ed.paste(state("button_mono", False), at(MONO_POS))
    ed.paste(state("button_sync", False), at(SYNC_POS))
    d = ImageDraw.Draw(ed)
    f = font(s.d(9))
    for box, txt in zip(FIELDS, ("50%", "40%", "2.0 Hz", "0.0 dB", "100%")):
        x0, y0, x1, y1 = s.box(box)
        d.rectangle([x0, y0, x1 - 1, y1 - 1], fill=FIELD)
        draw_text_c(d, (x0 + x1) / 2, y1 - s.d(2), txt, f, WHITE)
    # a couple of curves the way the pad draws them
    x0, y0, x1, y1 = s.box(DISPLAY)
    cy, amp = (y0 + y1) / 2, (y1 - y0) / 2 - s.d(6)
    pts = [(x, cy - amp * math.sin(2 * math.pi * (x - x0) / (x1 - x0) * 2)) for x in range(x0, x1)]
    d.line([(x, y + s.d(3)) for x, y in pts], fill=(60, 140, 180), width=t)
    d.line(pts, fill=(121, 207, 240), width=t)
    zoom = max(1, 300 // p)
    ed.resize((ed.width * zoom, ed.height * zoom), Image.NEAREST).save(path)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--outdir", default=HERE)
    ap.add_argument("--scales", default=",".join(str(p) for p in SCALES),
                    help="draw and check only these scales (comma-separated percent); "
                         "for trying out a change, not for committing")
    ap.add_argument("--preview", metavar="PNG", help="also compose an editor preview")
    ap.add_argument("--scale", type=int, default=100, help="the preview's scale in percent")
    args = ap.parse_args()
    scales = [int(v) for v in args.scales.split(",")]
    if any(p not in SCALES for p in scales + [args.scale]):
        ap.error("offered scales are " + ", ".join(str(p) for p in SCALES))
    start = time.monotonic()
    generate(args.outdir, scales)
    verify(args.outdir, scales)
    if args.preview:
        preview(args.outdir, args.preview, args.scale)
    print("bitmaps at %s %% written to %s and verified in %.1f s" % (
        ", ".join(str(p) for p in scales), args.outdir, time.monotonic() - start))


if __name__ == "__main__":
    main()
