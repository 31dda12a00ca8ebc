#!/usr/bin/env python3
"""Draws every bitmap resource of the Gyre editor.

Run with an interpreter that has Pillow:

    python3 resources/make_bitmaps.py            # writes the .bmp files next to this script
    python3 resources/make_bitmaps.py --preview /tmp/preview.png

The output is deterministic, so regenerating without changes leaves the
committed files byte-identical.  Every bitmap is saved as an 8-bit palette
BMP because that is what the resource compiler and GDI handle most simply.

Pure white (255,255,255) is the transparency key for the keyed bitmaps
(knob strip, slider handle).  It is therefore never produced by drawing:
all colours are clamped below it and white is only ever pasted in on
purpose, as a dedicated palette entry.
"""

import argparse
import math
import os
import random

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
S = 4                       # supersampling factor for anything curved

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


def text_width(txt, f, tracking=0):
    if not txt:
        return 0
    w = sum(f.getlength(c) for c in txt) if tracking else f.getlength(txt)
    return w + tracking * (len(txt) - 1)


def draw_text(d, x, y, txt, f, fill, tracking=0, shadow=None, anchor="ls"):
    """Text with optional letter-spacing and a 1px drop shadow (printed-on look)."""
    if shadow is not None:
        draw_text(d, x, y + 1, txt, f, shadow, tracking, None, anchor)
    if not tracking:
        d.text((x, y), txt, font=f, fill=fill, anchor=anchor)
        return
    for c in txt:
        d.text((x, y), c, font=f, fill=fill, anchor=anchor)
        x += f.getlength(c) + tracking


def draw_text_c(d, cx, y, txt, f, fill, tracking=0, shadow=None):
    w = text_width(txt, f, tracking)
    draw_text(d, round(cx - w / 2), y, txt, f, fill, tracking, shadow)


def up(img):
    return img.resize((img.width * S, img.height * S), Image.NEAREST)


def down(img):
    return img.resize((img.width // S, img.height // S), Image.BOX)


def sc(points):
    return [(x * S, y * S) for x, y in points]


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


def screw(d, cx, cy, r, angle):
    """A cross-head screw, on a supersampled canvas (coordinates in 1x units)."""
    d.ellipse(sbox_f(cx - r - 0.6, cy - r - 0.2, cx + r + 0.6, cy + r + 1.0), fill=(24, 26, 30))
    d.ellipse(sbox_f(cx - r, cy - r, cx + r, cy + r), fill=(120, 126, 134))
    d.ellipse(sbox_f(cx - r + 0.7, cy - r + 0.7, cx + r - 0.3, cy + r - 0.3), fill=(88, 93, 101))
    d.ellipse(sbox_f(cx - r + 0.9, cy - r + 0.9, cx + r - 0.9, cy + r - 0.9), fill=(104, 110, 118))
    for a in (angle, angle + 90):
        dx, dy = math.cos(math.radians(a)) * (r - 1.0), math.sin(math.radians(a)) * (r - 1.0)
        d.line(sc([(cx - dx, cy - dy), (cx + dx, cy + dy)]), fill=(34, 36, 40), width=int(1.1 * S))


def sbox_f(x0, y0, x1, y1):
    return [x0 * S, y0 * S, x1 * S, y1 * S]


def spiral(d, cx, cy, r, width, fill, turns=1.6):
    """The Gyre mark: an opening spiral inside a ring."""
    pts = []
    n = 120
    for i in range(n + 1):
        t = i / n
        a = math.radians(-90) + t * turns * 2 * math.pi
        rr = r * (0.12 + 0.74 * t)
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    d.line(sc(pts), fill=fill, width=max(1, int(width * S)), joint="curve")
    w = max(1, int(width * S))
    d.ellipse(sbox_f(cx - r, cy - r, cx + r, cy + r), outline=fill, width=w)


# --------------------------------------------------------------------------
# background


def brushed(w, h, seed, amp):
    """Horizontal brushed-metal streaks: per-row bias plus smeared noise."""
    rng = random.Random(seed)
    rows = []
    for _ in range(h):
        raw = [rng.uniform(-1, 1) for _ in range(w + 24)]
        bias = rng.uniform(-0.5, 0.5)
        acc = sum(raw[:24])
        row = []
        for x in range(w):
            row.append(acc / 24 * 2.2 + bias)
            acc += raw[x + 24] - raw[x]
        rows.append(row)
    return [[v * amp for v in row] for row in rows]


def knob_centre(pos):
    return pos[0] + KNOB_SIZE / 2, pos[1] + KNOB_SIZE / 2


def knob_angle(i):
    return 225.0 - 270.0 * i / (KNOB_FRAMES - 1)


def recess(d, box, fill=RECESS, depth=1):
    """A 1px recessed well: shadow top/left, highlight bottom/right."""
    x0, y0, x1, y1 = box
    d.rectangle([x0, y0, x1 - 1, y1 - 1], fill=fill)
    for k in range(depth):
        d.line([(x0 - 1 - k, y0 - 1 - k), (x1 - 1 + k, y0 - 1 - k)], fill=(22, 24, 28))
        d.line([(x0 - 1 - k, y0 - 1 - k), (x0 - 1 - k, y1 - 1 + k)], fill=(26, 28, 32))
        d.line([(x0 - 1 - k, y1 + k), (x1 + k, y1 + k)], fill=(78, 84, 94))
        d.line([(x1 + k, y0 - 1 - k), (x1 + k, y1 + k)], fill=(70, 76, 86))


def make_background():
    w, h = 308, 214
    img = Image.new("RGB", (w, h), PANEL)
    px = img.load()
    tex = brushed(w, h, 1001, 2.4)
    flat_boxes = [(x, y, x + KNOB_SIZE, y + KNOB_SIZE) for (x, y), _ in KNOBS]
    for y in range(h):
        # a little light falling from the top, gone well before the knob row
        lift = max(0.0, (120 - y) / 120) * 5.0
        for x in range(w):
            if any(b[0] <= x < b[2] and b[1] <= y < b[3] for b in flat_boxes):
                continue
            v = tex[y][x] + lift
            px[x, y] = tuple(max(0, min(255, int(round(c + v)))) for c in PANEL)

    # header nameplate
    hd = ImageDraw.Draw(img)
    vgrad(img, (3, 3, w - 3, 28), (42, 45, 51), (29, 31, 36))
    for y in range(3, 28):
        for x in range(3, w - 3):
            r, g, b = px[x, y]
            v = tex[y][x] * 0.6
            px[x, y] = (int(r + v), int(g + v), int(b + v))
    hd.line([(3, 28), (w - 4, 28)], fill=(20, 21, 25))
    hd.line([(3, 29), (w - 4, 29)], fill=(70, 75, 84))

    # ---- supersampled pass: bevels, rounded frames, screws, display glass
    hi = up(img)
    d = ImageDraw.Draw(hi)

    # the display bezel: a rounded, recessed window
    x0, y0, x1, y1 = DISPLAY
    d.rounded_rectangle(sbox_f(x0 - 3, y0 - 3, x1 + 3, y1 + 3), radius=3 * S, fill=(74, 80, 90))
    d.rounded_rectangle(sbox_f(x0 - 3, y0 - 3, x1 + 3, y1 + 2), radius=3 * S, fill=(20, 22, 26))
    d.rounded_rectangle(sbox_f(x0 - 2, y0 - 2, x1 + 2, y1 + 2), radius=2 * S, fill=(8, 10, 14))

    # LFO group frame: an engraved rounded groove
    fx0, fy0, fx1, fy1 = SPEED_FRAME
    d.rounded_rectangle(sbox_f(fx0 + 1, fy0 + 1, fx1 + 1, fy1 + 1), radius=5 * S,
                        outline=(74, 80, 90), width=S)
    d.rounded_rectangle(sbox_f(fx0, fy0, fx1, fy1), radius=5 * S,
                        outline=(24, 26, 30), width=S)

    # knob scales: ticks outside the knob, in the transparent corners of the strip
    for (pos, _) in KNOBS:
        cx, cy = knob_centre(pos)
        for k in range(11):
            a = math.radians(knob_angle(k * 6.2))
            major = k in (0, 5, 10)
            r0, r1 = 17.0, 19.8 if major else 18.9
            ca, sa = math.cos(a), -math.sin(a)
            d.line(sc([(cx + r0 * ca, cy + r0 * sa), (cx + r1 * ca, cy + r1 * sa)]),
                   fill=(172, 178, 188) if major else (118, 124, 134), width=int(1.1 * S))

    for (sx, sy), ang in (((9.5, 15.5), 20), ((298.5, 15.5), 65),
                          ((9.5, 204.5), 40), ((298.5, 204.5), 5)):
        screw(d, sx, sy, 3.4, ang)

    # vendor mark
    spiral(d, 22.5, 15.5, 6.3, 1.15, (150, 200, 222))

    img = down(hi)
    px = img.load()
    d = ImageDraw.Draw(img)

    # display glass: deep blue with a faint grid and a hint of reflection
    x0, y0, x1, y1 = DISPLAY
    for y in range(y0, y1):
        t = (y - y0) / (y1 - y0 - 1)
        base = mix((10, 18, 34), (5, 10, 22), t)
        for x in range(x0, x1):
            u = (x - x0) / (x1 - x0 - 1)
            edge = min(u, 1 - u, t * 0.8, (1 - t) * 0.8)
            dim = min(1.0, edge * 8)
            px[x, y] = mix((3, 6, 14), base, 0.55 + 0.45 * dim)
    cols = 8
    for i in range(1, cols):
        gx = x0 + round(i * (x1 - x0) / cols)
        for y in range(y0 + 1, y1 - 1):
            px[gx, y] = mix(px[gx, y], (40, 66, 100), 0.45 if i != cols // 2 else 0.6)
    rows = 4
    for j in range(1, rows):
        gy = y0 + round(j * (y1 - y0) / rows)
        for x in range(x0 + 1, x1 - 1):
            px[x, gy] = mix(px[x, gy], (40, 66, 100), 0.45 if j != rows // 2 else 0.7)
    for gx in range(x0 + 2, x1 - 2, 4):   # dotted minor divisions on the centre line
        gy = y0 + round((y1 - y0) / 2)
        for yy in (gy - 1, gy + 1):
            px[gx, yy] = mix(px[gx, yy], (40, 66, 100), 0.5)
    for y in range(y0, y0 + 14):           # glass sheen along the top
        a = 0.10 * (1 - (y - y0) / 14)
        for x in range(x0, x1):
            px[x, y] = mix(px[x, y], (120, 160, 200), a)

    # wells under the buttons
    for x in WAVE_X:
        recess(d, (x - 1, WAVE_Y - 1, x + BTN_W + 1, WAVE_Y + BTN_H + 1))
    for (x, y) in (ON_POS, MONO_POS):
        recess(d, (x - 1, y - 1, x + BTN_W + 1, y + BTN_H + 1))
    recess(d, (SYNC_POS[0] - 1, SYNC_POS[1] - 1,
               SYNC_POS[0] + SYNC_SIZE + 1, SYNC_POS[1] + SYNC_SIZE + 1))

    # recesses for the value fields (the fields paint their own box inside)
    for box in FIELDS:
        recess(d, box, fill=FIELD)

    # slider slots with a scale either side
    for sx in SLIDER_X:
        cx = sx + HANDLE_W // 2          # the handle's centre line sits between cx-1 and cx
        recess(d, (cx - 2, 47, cx + 2, 190), fill=(8, 9, 11))
        d.line([(cx - 1, 48), (cx - 1, 188)], fill=(4, 4, 6))
        for k in range(11):
            ty = SLIDER_TOP + HANDLE_H // 2 + round(k * (SLIDER_TRAVEL_END - SLIDER_TOP) / 10)
            major = k in (0, 5, 10)
            ln = 5 if major else 3
            col = (172, 178, 188) if major else (118, 124, 134)
            d.line([(sx - 2 - ln, ty), (sx - 3, ty)], fill=col)
            d.line([(sx + HANDLE_W + 2, ty), (sx + HANDLE_W + 1 + ln, ty)], fill=col)

    # outer bevel of the whole panel
    d.rectangle([0, 0, w - 1, h - 1], outline=EDGE_DARK)
    d.line([(1, 1), (w - 2, 1)], fill=EDGE_LIGHT)
    d.line([(1, 1), (1, h - 2)], fill=(80, 86, 96))
    d.line([(1, h - 2), (w - 2, h - 2)], fill=(26, 28, 32))
    d.line([(w - 2, 1), (w - 2, h - 2)], fill=(30, 32, 36))

    # ---- lettering (1x, hinted, for crisp small text)
    f_lab = font(10, bold=True)
    for (pos, name) in KNOBS:
        cx, _ = knob_centre(pos)
        draw_text_c(d, cx, 205, name, f_lab, LABEL, tracking=1, shadow=(20, 21, 25))
    f_lab_n = font(10, bold=True, narrow=True)   # "OUTPUT" must clear the LFO frame
    for sx, name in zip(SLIDER_X, ("OUTPUT", "MIX")):
        draw_text_c(d, sx + HANDLE_W / 2, 205, name, f_lab_n, LABEL, tracking=1, shadow=(20, 21, 25))
    f_small = font(9, bold=True)
    draw_text(d, 169, 151, "SYNC", f_small, LABEL_DIM, tracking=1, shadow=(20, 21, 25))
    draw_text_c(d, ON_POS[0] + BTN_W / 2, 205, "LFO", f_lab, ACCENT, tracking=2, shadow=(20, 21, 25))

    f_vendor = font(10, bold=True)
    draw_text(d, 33, 20, "KESTROVA", f_vendor, (196, 200, 206), tracking=2, shadow=(12, 13, 15))
    f_tag = font(9, italic=True)
    draw_text(d, 33 + text_width("KESTROVA", f_vendor, 2) + 8, 20, "audio lab", f_tag,
              (120, 126, 136), shadow=(12, 13, 15))

    # the product name: silver lettering, supersampled for a clean outline
    title = Image.new("L", ((TITLE[2] - TITLE[0]) * S, (TITLE[3] - TITLE[1]) * S), 0)
    td = ImageDraw.Draw(title)
    f_title = font(19 * S, bold=True)
    f_sub = font(10 * S, italic=True)
    gx = 6 * S
    base_y = 17 * S
    draw_text(td, gx, base_y, "GYRE", f_title, 255, tracking=2 * S)
    gw = text_width("GYRE", f_title, 2 * S)
    sub_x = gx + gw + 5 * S
    sub = Image.new("L", title.size, 0)
    draw_text(ImageDraw.Draw(sub), sub_x, base_y, "modulator", f_sub, 255)
    title, sub = down(title), down(sub)
    tw, th = title.size
    silver = Image.new("RGB", (tw, th))
    vgrad(silver, (0, 0, tw, th), (246, 248, 250), (150, 158, 170))
    shadow = Image.new("RGB", (tw, th), (8, 9, 11))
    region = img.crop(TITLE)
    region.paste(shadow, (0, 1), title)
    region.paste(silver, (0, 0), title)
    region.paste(Image.new("RGB", (tw, th), ACCENT), (0, 0), sub)
    img.paste(region, TITLE[:2])
    return img


# --------------------------------------------------------------------------
# knob film strip


def make_knob_strip(rim_colour):
    n = KNOB_SIZE * S
    c = n / 2
    R = 14.6 * S

    base = Image.new("RGB", (n, n), rim_colour)
    d = ImageDraw.Draw(base)
    # contact shadow, kept inside the strip's opaque disc
    sh = Image.new("L", (n, n), 0)
    ImageDraw.Draw(sh).ellipse([c - R - 0.4 * S, c - R + 0.2 * S, c + R + 0.4 * S, c + R + 1.1 * S], fill=150)
    sh = sh.filter(ImageFilter.GaussianBlur(0.5 * S))
    base.paste(Image.new("RGB", (n, n), (10, 11, 13)), (0, 0), sh)

    # knurled skirt
    skirt = Image.new("RGB", (n, n))
    sp = skirt.load()
    cap_r = 10.3 * S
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
    d.ellipse([c - R, c - R, c + R, c + R], outline=(20, 22, 26), width=int(0.6 * S))

    # value track groove on the skirt
    tr = 12.4 * S
    tw = int(1.6 * S)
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
    ImageDraw.Draw(ring).ellipse([c - cap_r - 0.9 * S, c - cap_r - 0.9 * S,
                                  c + cap_r + 0.9 * S, c + cap_r + 0.9 * S], fill=255)
    base.paste(Image.new("RGB", (n, n), (18, 20, 24)), (0, 0), ring)
    hl = Image.new("L", (n, n), 0)
    ImageDraw.Draw(hl).arc([c - cap_r - 0.4 * S, c - cap_r - 0.4 * S, c + cap_r + 0.4 * S,
                            c + cap_r + 0.4 * S], 180, 330, fill=200, width=int(0.7 * S))
    capm = Image.new("L", (n, n), 0)
    ImageDraw.Draw(capm).ellipse([c - cap_r, c - cap_r, c + cap_r, c + cap_r], fill=255)
    base.paste(cap, (0, 0), capm)
    base.paste(Image.new("RGB", (n, n), (150, 158, 170)), (0, 0), hl)

    strip = Image.new("RGB", (KNOB_SIZE, KNOB_SIZE * KNOB_FRAMES))
    for i in range(KNOB_FRAMES):
        fr = base.copy()
        fd = ImageDraw.Draw(fr)
        a = knob_angle(i)
        # lit arc from the minimum to the current value
        if i > 0:
            glow = Image.new("L", (n, n), 0)
            ImageDraw.Draw(glow).arc([c - tr, c - tr, c + tr, c + tr], 135, 135 + (225 - a),
                                     fill=140, width=int(2.6 * S))
            glow = glow.filter(ImageFilter.GaussianBlur(0.6 * S))
            glow = ImageChops.multiply(glow, body)
            fr.paste(Image.new("RGB", (n, n), ACCENT_DEEP), (0, 0), glow)
            fd.arc([c - tr, c - tr, c + tr, c + tr], 135, 135 + (225 - a), fill=ACCENT, width=tw)
        ra = math.radians(a)
        ca, sa = math.cos(ra), -math.sin(ra)
        p0 = (c + 2.6 * S * ca, c + 2.6 * S * sa)
        p1 = (c + 9.9 * S * ca, c + 9.9 * S * sa)
        fd.line([p0, p1], fill=(16, 18, 22), width=int(2.9 * S))
        fd.line([p0, p1], fill=(238, 242, 244), width=int(1.7 * S))
        dotp = (c + 12.4 * S * ca, c + 12.4 * S * sa)
        fd.ellipse([dotp[0] - 1.0 * S, dotp[1] - 1.0 * S, dotp[0] + 1.0 * S, dotp[1] + 1.0 * S],
                   fill=(236, 248, 252))
        strip.paste(down(fr), (0, i * KNOB_SIZE))

    key = knob_key_mask()
    return to_palette(strip, key=key, reserved=(rim_colour,))


def outside_knob(x, y):
    """True for frame pixels that are keyed out (background shows through)."""
    dx, dy = x + 0.5 - KNOB_SIZE / 2, y + 0.5 - KNOB_SIZE / 2
    return dx * dx + dy * dy > 15.6 ** 2


def knob_key_mask():
    m = Image.new("L", (KNOB_SIZE, KNOB_SIZE * KNOB_FRAMES), 0)
    mp = m.load()
    for f in range(KNOB_FRAMES):
        for y in range(KNOB_SIZE):
            for x in range(KNOB_SIZE):
                if outside_knob(x, y):
                    mp[x, f * KNOB_SIZE + y] = 255
    return m


# --------------------------------------------------------------------------
# slider handle


def make_slider_handle():
    w, h = HANDLE_W, HANDLE_H
    img = Image.new("RGB", (w, h))
    px = img.load()
    mid = h // 2
    for y in range(h):
        # concave cap: light catches the top and bottom faces
        t = abs(y - mid) / mid
        v = 46 + 44 * t ** 1.4
        for x in range(w):
            side = 1 - abs(x + 0.5 - w / 2) / (w / 2)
            vv = v * (0.85 + 0.15 * side)
            px[x, y] = (int(vv), int(vv * 1.04 + 2), int(vv * 1.12 + 4))
    d = ImageDraw.Draw(img)
    for y in list(range(3, mid - 2, 2)) + list(range(mid + 3, h - 3, 2)):
        d.line([(2, y), (w - 3, y)], fill=(28, 30, 34))
        d.line([(2, y + 1 if y < mid else y - 1), (w - 3, y + 1 if y < mid else y - 1)],
               fill=(112, 118, 128))
    d.line([(1, mid - 1), (w - 2, mid - 1)], fill=(16, 18, 21))
    d.line([(1, mid), (w - 2, mid)], fill=(236, 242, 244))
    d.line([(1, mid + 1), (w - 2, mid + 1)], fill=(16, 18, 21))
    d.line([(1, 1), (w - 2, 1)], fill=(150, 156, 166))
    d.line([(1, 1), (1, h - 2)], fill=(104, 110, 120))
    d.line([(w - 2, 1), (w - 2, h - 2)], fill=(34, 36, 41))
    d.line([(1, h - 2), (w - 2, h - 2)], fill=(40, 43, 48))
    d.rectangle([0, 0, w - 1, h - 1], outline=(10, 11, 13))
    key = Image.new("L", (w, h), 0)
    for p in handle_key_pixels():
        key.putpixel(p, 255)
    return to_palette(img, key=key)


def handle_key_pixels():
    """The four chamfered corners; the slot shows through them."""
    return [(0, 0), (HANDLE_W - 1, 0), (0, HANDLE_H - 1), (HANDLE_W - 1, HANDLE_H - 1)]


# --------------------------------------------------------------------------
# buttons


def button_face(w, h, lit):
    """One button state at 1x: a bezelled face, dark when off, glowing when on."""
    img = Image.new("RGB", (w, h), (12, 13, 15))
    px = img.load()
    cx, cy = w / 2, h / 2
    for y in range(1, h - 1):
        t = (y - 1) / max(1, h - 3)
        for x in range(1, w - 1):
            if lit:
                dx, dy = (x + 0.5 - cx) / (w / 2), (y + 0.5 - cy) / (h / 2)
                g = max(0.0, 1 - (dx * dx * 0.7 + dy * dy * 0.9))
                col = mix((18, 74, 104), (62, 168, 212), g)
                col = mix(col, (10, 48, 70), t * 0.35)
            else:
                col = mix((60, 64, 72), (36, 39, 45), t)
            px[x, y] = col
    d = ImageDraw.Draw(img)
    d.line([(1, 1), (w - 2, 1)], fill=(150, 222, 246) if lit else (84, 90, 100))
    d.line([(1, h - 2), (w - 2, h - 2)], fill=(12, 56, 80) if lit else (30, 32, 37))
    return img


def glow_layer(size, draw_fn, blur):
    """Draws a mask at S-times resolution, blurs it, returns (crisp, glow) 1x masks."""
    w, h = size
    m = Image.new("L", (w * S, h * S), 0)
    draw_fn(ImageDraw.Draw(m), False)
    crisp = down(m)
    g = Image.new("L", (w * S, h * S), 0)
    draw_fn(ImageDraw.Draw(g), True)
    g = down(g.filter(ImageFilter.GaussianBlur(blur * S)))
    return crisp, g


def two_state(w, h, draw_fn):
    out = Image.new("RGB", (w, h * 2))
    for lit in (False, True):
        face = button_face(w, h, lit)
        crisp, glow = glow_layer((w, h), draw_fn, 1.0)
        if lit:
            face.paste(Image.new("RGB", (w, h), (150, 230, 252)), (0, 0),
                       glow.point(lambda v: int(v * 0.55)))
            face.paste(Image.new("RGB", (w, h), (244, 250, 250)), (0, 0), crisp)
        else:
            face.paste(Image.new("RGB", (w, h), (8, 9, 11)), (0, 1), crisp.point(lambda v: v // 2))
            face.paste(Image.new("RGB", (w, h), (150, 156, 166)), (0, 0), crisp)
        out.paste(face, (0, h if lit else 0))
    return out


WAVES = {
    "sine": [(5.5 + i * 20.0 / 40, 6.5 - 3.2 * math.sin(2 * math.pi * i / 40)) for i in range(41)],
    "square": [(5.5, 6.5), (5.5, 3.5), (15.5, 3.5), (15.5, 9.5), (25.5, 9.5), (25.5, 6.5)],
    "sawup": [(5.5, 9.5), (15.5, 3.5), (15.5, 9.5), (25.5, 3.5), (25.5, 9.5)],
    "sawdown": [(5.5, 3.5), (15.5, 9.5), (15.5, 3.5), (25.5, 9.5), (25.5, 3.5)],
    "triangle": [(5.5, 6.5), (10.5, 3.5), (20.5, 9.5), (25.5, 6.5)],
}
WAVE_FILES = [(1011, "sine"), (1012, "square"), (1013, "sawup"), (1014, "sawdown"), (1015, "triangle")]


def make_wave_button(name):
    pts = WAVES[name]

    def draw_fn(d, wide):
        d.line(sc(pts), fill=255, width=int((2.6 if wide else 1.15) * S), joint="curve")
    return to_palette(two_state(BTN_W, BTN_H, draw_fn))


def make_text_button(label):
    f = font(9 * S, bold=True)

    def draw_fn(d, wide):
        w = f.getlength(label)
        x = (BTN_W * S - w) / 2
        d.text((x, 9.8 * S), label, font=f, fill=255, anchor="ls",
               stroke_width=int(0.8 * S) if wide else 0, stroke_fill=255)
    return to_palette(two_state(BTN_W, BTN_H, draw_fn))


def make_sync_button():
    n = SYNC_SIZE

    def draw_fn(d, wide):
        r = (2.9 if wide else 1.9) * S
        c = n * S / 2
        d.ellipse([c - r, c - r, c + r, c + r], fill=255)
    out = Image.new("RGB", (n, n * 2))
    for lit in (False, True):
        face = button_face(n, n, False)
        crisp, glow = glow_layer((n, n), draw_fn, 1.1)
        if lit:
            face.paste(Image.new("RGB", (n, n), (70, 190, 235)), (0, 0), glow)
            face.paste(Image.new("RGB", (n, n), (236, 250, 252)), (0, 0), crisp)
        else:
            face.paste(Image.new("RGB", (n, n), (26, 46, 58)), (0, 0), crisp)
        out.paste(face, (0, n if lit else 0))
    return to_palette(out)


# --------------------------------------------------------------------------
# credits


def make_credits():
    w, h = 308, 214
    img = Image.new("RGB", (w, h))
    px = img.load()
    for y in range(h):
        for x in range(w):
            dx, dy = (x - 70) / w, (y - 50) / h
            g = max(0.0, 1 - math.sqrt(dx * dx + dy * dy) * 1.6)
            px[x, y] = mix((10, 13, 20), (28, 44, 64), g * g)
    hi = up(img)
    d = ImageDraw.Draw(hi)
    # big mark with a soft halo
    halo = Image.new("L", hi.size, 0)
    spiral(ImageDraw.Draw(halo), 48, 52, 26, 5.0, 110)
    halo = halo.filter(ImageFilter.GaussianBlur(4 * S))
    hi.paste(Image.new("RGB", hi.size, ACCENT_DEEP), (0, 0), halo)
    spiral(d, 48, 52, 26, 2.4, ACCENT)
    # product name
    f_big = font(44 * S, bold=True)
    name = Image.new("L", hi.size, 0)
    draw_text(ImageDraw.Draw(name), 88 * S, 68 * S, "GYRE", f_big, 255, tracking=4 * S)
    hi.paste(Image.new("RGB", hi.size, (4, 5, 8)), (S, S), name)
    silver = Image.new("RGB", hi.size)
    vgrad(silver, (0, 30 * S, hi.width, 70 * S), (248, 250, 250), (140, 150, 164))
    silver.paste((248, 250, 250), (0, 0, hi.width, 30 * S))
    hi.paste(silver, (0, 0), name)
    img = down(hi)
    d = ImageDraw.Draw(img)

    f_sub = font(12, bold=True)
    draw_text(d, 90, 86, "M O D U L A T O R", f_sub, ACCENT, shadow=(4, 5, 8))
    d.line([(24, 98), (w - 25, 98)], fill=(52, 66, 84))
    d.line([(24, 99), (w - 25, 99)], fill=(14, 18, 26))

    f_role = font(10)
    f_name = font(10, bold=True)
    credits = [("Design & DSP", "Kestrova Audio Lab"),
               ("Concept", "M. Ferrand"),
               ("Interface artwork", "T. Halvorsen"),
               ("Testing", "R. Ambrose, J. Petrak")]
    y = 116
    for role, who in credits:
        d.text((150, y), role, font=f_role, fill=(140, 150, 164), anchor="rs")
        d.text((160, y), who, font=f_name, fill=(232, 234, 236), anchor="ls")
        y += 13
    # rows CAPTION_BAND stay empty: the editor prints the version there
    d.line([(24, 186), (w - 25, 186)], fill=(34, 42, 56))
    f_foot = font(9)
    draw_text_c(d, w / 2, 199, "\u00a9 Kestrova. All rights reserved.", f_foot, (128, 136, 150))
    d.rectangle([0, 0, w - 1, h - 1], outline=(40, 50, 64))
    return to_palette(img)


# --------------------------------------------------------------------------
# output and checks


RESOURCES = [
    (1001, "background.bmp"),
    (1003, "slider_handle.bmp"),
    (1006, "button_on.bmp"),
    (1007, "button_mono.bmp"),
    (1008, "button_sync.bmp"),
    (1010, "credits.bmp"),
] + [(i, "wave_%s.bmp" % n) for i, n in WAVE_FILES] + [(1020, "knob_strip.bmp")]

SIZES = {
    "background.bmp": (308, 214), "slider_handle.bmp": (HANDLE_W, HANDLE_H),
    "button_on.bmp": (BTN_W, 2 * BTN_H), "button_mono.bmp": (BTN_W, 2 * BTN_H),
    "button_sync.bmp": (SYNC_SIZE, 2 * SYNC_SIZE), "credits.bmp": (308, 214),
    "knob_strip.bmp": (KNOB_SIZE, KNOB_SIZE * KNOB_FRAMES),
}
SIZES.update({"wave_%s.bmp" % n: (BTN_W, 2 * BTN_H) for _, n in WAVE_FILES})


def generate(outdir):
    bg = make_background()
    # reserve what supersampling actually left under the knobs (it may round PANEL)
    under_knobs = bg.getpixel(KNOBS[0][0])
    bgq = to_palette(bg, reserved=(under_knobs,))
    # the strip blends into whatever the background really holds under the knobs
    rim = bgq.convert("RGB").getpixel((KNOBS[0][0][0], KNOBS[0][0][1]))
    images = {
        "background.bmp": bgq,
        "slider_handle.bmp": make_slider_handle(),
        "button_on.bmp": make_text_button("On"),
        "button_mono.bmp": make_text_button("Mono"),
        "button_sync.bmp": make_sync_button(),
        "credits.bmp": make_credits(),
        "knob_strip.bmp": make_knob_strip(rim),
    }
    for _, name in WAVE_FILES:
        images["wave_%s.bmp" % name] = make_wave_button(name)
    for name, im in images.items():
        im.save(os.path.join(outdir, name), format="BMP")
    write_rc(outdir)


def write_rc(outdir):
    lines = ["// Editor bitmaps.  Generated by make_bitmaps.py; included by the DLL's",
             "// resource script.  The ids are the ones the editor loads.", ""]
    lines += ["%d BITMAP \"%s\"" % (i, n) for i, n in sorted(RESOURCES)]
    with open(os.path.join(outdir, "bitmaps.rc"), "w", newline="\r\n") as fh:
        fh.write("\n".join(lines) + "\n")


def white_pixels(im):
    rgb = im.convert("RGB")
    w, h = rgb.size
    data = rgb.getdata()
    return {(i % w, i // w) for i, p in enumerate(data) if p == WHITE}


def luminance(im):
    px = list(im.convert("L").getdata())
    return sum(px) / len(px)


def verify(outdir):
    loaded = {}
    for _, name in RESOURCES:
        im = Image.open(os.path.join(outdir, name))
        assert im.format == "BMP" and im.mode == "P", (name, im.format, im.mode)
        assert im.size == SIZES[name], (name, im.size)
        assert len(im.getpalette()) <= 768, name
        loaded[name] = im

    # opaque bitmaps must not contain the key colour at all
    for name, im in loaded.items():
        if name not in ("knob_strip.bmp", "slider_handle.bmp"):
            assert not white_pixels(im), "stray key white in " + name

    # knob strip: white exactly outside the disc, never inside it
    strip = loaded["knob_strip.bmp"]
    whites = white_pixels(strip)
    expect = {(x, f * KNOB_SIZE + y) for f in range(KNOB_FRAMES)
              for y in range(KNOB_SIZE) for x in range(KNOB_SIZE) if outside_knob(x, y)}
    assert whites == expect, "knob strip key does not match the disc"
    assert (0, 0) in whites and (16, 16) not in whites

    # the pointer turns the way the frames are numbered: frame 0 lower-left,
    # the middle frame straight up, the last lower-right
    rgb = strip.convert("L")
    for f, (x, y) in ((0, (11, 20)), (31, (16, 10)), (62, (20, 20))):
        assert rgb.getpixel((x, f * KNOB_SIZE + y)) > 180, ("pointer", f)

    handle = loaded["slider_handle.bmp"]
    assert white_pixels(handle) == set(handle_key_pixels())

    # the knob rims were blended against the background's flat panel
    bg = loaded["background.bmp"].convert("RGB")
    rim = tuple(strip.getpalette()[:3])     # to_palette puts reserved colours first
    for (kx, ky), _ in KNOBS:
        for y in range(KNOB_SIZE):
            for x in range(KNOB_SIZE):
                if not outside_knob(x, y):
                    assert bg.getpixel((kx + x, ky + y)) == bg.getpixel((kx, ky))
    assert rim == bg.getpixel((KNOBS[0][0][0], KNOBS[0][0][1]))

    # lit and unlit states must be told apart at a glance
    for name in ("button_on.bmp", "button_mono.bmp", "button_sync.bmp") + tuple(
            "wave_%s.bmp" % n for _, n in WAVE_FILES):
        im = loaded[name]
        w, h = im.size
        off, on = im.crop((0, 0, w, h // 2)), im.crop((0, h // 2, w, h))
        assert luminance(on) > luminance(off) + 20, name

    # the version caption is written in white across this band
    band = loaded["credits.bmp"].convert("L").crop((0, CAPTION_BAND[0], 308, CAPTION_BAND[1]))
    assert max(band.getdata()) < 90, "credits caption band is not dark"


def preview(outdir, path):
    """Composes the editor roughly as the plug-in will draw it."""
    def load(n):
        return Image.open(os.path.join(outdir, n)).convert("RGB")

    def keyed(dst, src, pos):
        mask = Image.eval(src.convert("L"), lambda v: 0)
        mp, sp = mask.load(), src.load()
        for y in range(src.height):
            for x in range(src.width):
                mp[x, y] = 0 if sp[x, y] == WHITE else 255
        dst.paste(src, pos, mask)

    ed = load("background.bmp")
    strip = load("knob_strip.bmp")
    for (pos, _), f in zip(KNOBS, (10, 31, 50)):   # a spread of frames shows the turn
        keyed(ed, strip.crop((0, f * KNOB_SIZE, KNOB_SIZE, (f + 1) * KNOB_SIZE)), pos)
    handle = load("slider_handle.bmp")
    keyed(ed, handle, (SLIDER_X[0], 45))
    keyed(ed, handle, (SLIDER_X[1], 105))
    for n, (_, name) in enumerate(WAVE_FILES):
        b = load("wave_%s.bmp" % name)
        ed.paste(b.crop((0, BTN_H, BTN_W, 2 * BTN_H) if n == 0 else (0, 0, BTN_W, BTN_H)),
                 (WAVE_X[n], WAVE_Y))
    ed.paste(load("button_on.bmp").crop((0, BTN_H, BTN_W, 2 * BTN_H)), ON_POS)
    ed.paste(load("button_mono.bmp").crop((0, 0, BTN_W, BTN_H)), MONO_POS)
    ed.paste(load("button_sync.bmp").crop((0, 0, SYNC_SIZE, SYNC_SIZE)), SYNC_POS)
    d = ImageDraw.Draw(ed)
    f = font(9)
    for box, txt in zip(FIELDS, ("50%", "40%", "2.0 Hz", "0.0 dB", "100%")):
        d.rectangle([box[0], box[1], box[2] - 1, box[3] - 1], fill=FIELD)
        draw_text_c(d, (box[0] + box[2]) / 2, box[3] - 2, txt, f, WHITE)
    # a couple of curves the way the pad draws them
    x0, y0, x1, y1 = DISPLAY
    cy, amp = (y0 + y1) / 2, (y1 - y0) / 2 - 6
    pts = [(x, cy - amp * math.sin(2 * math.pi * (x - x0) / (x1 - x0) * 2)) for x in range(x0, x1)]
    d.line([(x, y + 3) for x, y in pts], fill=(60, 140, 180))
    d.line(pts, fill=(121, 207, 240))
    big = ed.resize((ed.width * 3, ed.height * 3), Image.NEAREST)
    big.save(path)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--outdir", default=HERE)
    ap.add_argument("--preview", metavar="PNG", help="also compose an editor preview")
    args = ap.parse_args()
    generate(args.outdir)
    verify(args.outdir)
    if args.preview:
        preview(args.outdir, args.preview)
    print("bitmaps written to %s and verified" % args.outdir)


if __name__ == "__main__":
    main()
