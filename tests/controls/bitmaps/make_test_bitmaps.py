#!/usr/bin/python3
"""Draws the tiny 8-bit palette bitmaps of the controls tests.

Every colour is chosen so that a pixel read back from the window says which
bitmap (and which part of it) was drawn there. Run with a Python that has
Pillow (Debian's /usr/bin/python3); the output is deterministic.
"""
import os
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
WHITE = (255, 255, 255)

# Film strip: four 32 x 32 frames, each its own colour, with the two left
# columns pure white so a keyed blit lets the backdrop through there.
STRIP_COLORS = [(250, 0, 0), (0, 250, 0), (0, 0, 250), (250, 250, 0)]
TOGGLE_OFF = (200, 40, 40)
TOGGLE_ON = (40, 40, 200)
HANDLE = (10, 200, 200)
PICTURE = (120, 0, 160)


def backdrop_color(x, y):
    # 10 x 10 blocks, so a copied piece shows where it came from.
    return ((x // 10) * 20, (y // 10) * 25, 90)


def save(name, width, height, pixel):
    colors = []
    index = {}
    data = []
    for y in range(height):
        for x in range(width):
            c = pixel(x, y)
            if c not in index:
                index[c] = len(colors)
                colors.append(c)
            data.append(index[c])
    assert len(colors) <= 256, name
    image = Image.new("P", (width, height))
    palette = [v for c in colors for v in c]
    image.putpalette(palette + [0] * (768 - len(palette)))
    image.putdata(data)
    image.save(os.path.join(HERE, name))


def main():
    save("toggle.bmp", 6, 8, lambda x, y: TOGGLE_OFF if y < 4 else TOGGLE_ON)
    save("strip.bmp", 32, 128,
         lambda x, y: WHITE if x < 2 else STRIP_COLORS[y // 32])
    save("backdrop.bmp", 120, 100, backdrop_color)
    # The top-left pixel is the key colour: a keyed handle leaves it out.
    save("handle.bmp", 14, 27, lambda x, y: WHITE if (x, y) == (0, 0) else HANDLE)
    save("picture.bmp", 308, 214, lambda x, y: PICTURE)
    save("knobhandle.bmp", 10, 4, lambda x, y: HANDLE)


if __name__ == "__main__":
    main()
