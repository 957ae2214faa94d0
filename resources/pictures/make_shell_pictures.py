#!/usr/bin/env python3
"""Draws the shell's pictures into resources/data/ (run from resources/).

BITMAP 10007  the busy animation: 44 frames of 16 x 16 side by side, a ring
              of eight dots with one bright dot going round; frame 43 rests
RCDATA 10003  the logo of the built-in pages
BITMAP 10014  the picture of the About dialog
"""
import math

from PIL import Image, ImageDraw

BLUE = (0, 70, 160)
LIGHT = (170, 190, 220)
WHITE = (255, 255, 255)


def progress_strip():
    strip = Image.new("RGB", (44 * 16, 16), WHITE)
    draw = ImageDraw.Draw(strip)
    for frame in range(44):
        lit = None if frame == 43 else frame % 8
        for dot in range(8):
            angle = math.pi * 2 * dot / 8 - math.pi / 2
            x = frame * 16 + 8 + 5 * math.cos(angle)
            y = 8 + 5 * math.sin(angle)
            colour = BLUE if dot == lit else LIGHT
            draw.ellipse([x - 1.5, y - 1.5, x + 1.5, y + 1.5], fill=colour)
    strip.save("data/BITMAP/10007.png", optimize=True)


def mark(size):
    """A rounded square with a white M."""
    picture = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(picture)
    draw.rounded_rectangle([0, 0, size - 1, size - 1], radius=size // 6, fill=BLUE)
    s = size / 32.0
    points = [(7, 25), (7, 8), (16, 18), (25, 8), (25, 25)]
    draw.line([(x * s, y * s) for x, y in points], fill=WHITE, width=max(2, int(3 * s)), joint="curve")
    return picture


def logo():
    picture = Image.new("RGB", (120, 36), WHITE)
    picture.paste(mark(32), (2, 2), mark(32))
    draw = ImageDraw.Draw(picture)
    # Letters drawn as strokes so the picture needs no font.
    strokes = {
        "M": [[(0, 14), (0, 0), (5, 8), (10, 0), (10, 14)]],
        "a": [[(8, 5), (8, 14)], [(8, 7), (4, 5), (0, 8), (0, 12), (4, 14), (8, 12)]],
        "r": [[(0, 5), (0, 14)], [(0, 8), (3, 5), (7, 5)]],
        "l": [[(0, 0), (0, 14)]],
        "i": [[(0, 5), (0, 14)], [(0, 1), (0, 2)]],
        "x": [[(0, 5), (8, 14)], [(8, 5), (0, 14)]],
    }
    widths = {"M": 14, "a": 12, "r": 10, "l": 5, "i": 5, "x": 11}
    left = 42
    for letter in "Marlix":
        for stroke in strokes[letter]:
            draw.line([(left + x, 11 + y) for x, y in stroke], fill=BLUE, width=2)
        left += widths[letter]
    picture.save("data/RCDATA/10003.png", optimize=True)


def about():
    picture = Image.new("RGB", (48, 48), WHITE)
    picture.paste(mark(48), (0, 0), mark(48))
    picture.save("data/BITMAP/10014.png", optimize=True)


if __name__ == "__main__":
    progress_strip()
    logo()
    about()
