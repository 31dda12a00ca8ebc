#!/usr/bin/python3
"""Writes the toolkit tests' tiny 8-bit palette bitmaps (Debian's python3 with
Pillow). Deterministic; rerun and commit the .bmp files after a change."""
import os
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))


def palette_image(width, height, colour_at):
    colours = []
    pixels = []
    for y in range(height):
        for x in range(width):
            c = colour_at(x, y)
            if c not in colours:
                colours.append(c)
            pixels.append(colours.index(c))
    img = Image.new("P", (width, height))
    flat = [v for c in colours for v in c]
    img.putpalette(flat + [0] * (768 - len(flat)))
    img.putdata(pixels)
    return img


def save(name, img):
    img.save(os.path.join(HERE, name))


# Pure white beside the nearest colour that is not white: a keyed blit must
# leave out the first and draw the second.
save("key_pair.bmp", palette_image(2, 1, lambda x, y: [(255, 255, 255), (254, 255, 255)][x]))

QUAD = [[(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)],
        [(255, 255, 0), (255, 0, 255), (0, 255, 255), (10, 20, 30)]]
# Eight distinct pixels, one of them white, to follow blits with a source offset.
save("quad.bmp", palette_image(4, 2, lambda x, y: QUAD[y][x]))


def backdrop(x, y):
    if y < 15:
        return (200, 100, 50) if x < 20 else (50, 100, 200)
    return (30, 160, 90) if x < 20 else (160, 30, 120)


# Four quadrants, so a partial paint shows which part of the picture it copied.
save("backdrop.bmp", palette_image(40, 30, backdrop))
