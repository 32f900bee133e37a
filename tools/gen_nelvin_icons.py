"""Tool-bar pictures of the Fourier-map program nelvin, drawn with Pillow (Debian's python3-pil),
run with /usr/bin/python3: New, Open, Save, Orvast Program (a sum sign over a wave), Output
Fourier (a listing), Plot (contour lines), Help and Quit, 16 x 16 pixels each on a transparent
ground, as the tool bar's buttons are. Plot and Quit are also items of the menu bar itself,
which keeps their words. Writes density_maps/resources/icons/nelvin_*.png."""
import math
import os

from PIL import Image, ImageDraw

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "density_maps", "resources", "icons")
INK, PAPER, BLUE, RED, YELLOW, GREEN = (40, 40, 40), (255, 255, 255), (40, 90, 170), (200, 30, 30), (230, 180, 60), \
    (30, 140, 60)


def page(d):
    d.polygon([(3, 1), (10, 1), (13, 4), (13, 14), (3, 14)], fill=PAPER, outline=INK)
    d.line([(10, 1), (10, 4), (13, 4)], fill=INK)


def new(d):
    page(d)
    d.line([(5, 8), (11, 8)], fill=BLUE, width=2)
    d.line([(8, 5), (8, 11)], fill=BLUE, width=2)


def open_(d):
    d.polygon([(1, 3), (6, 3), (7, 5), (13, 5), (13, 13), (1, 13)], fill=YELLOW, outline=INK)
    d.polygon([(3, 7), (15, 7), (13, 13), (1, 13)], fill=(250, 210, 100), outline=INK)


def save(d):
    d.rectangle([1, 1, 14, 14], fill=BLUE, outline=INK)
    d.rectangle([4, 1, 11, 6], fill=PAPER, outline=INK)
    d.rectangle([4, 9, 11, 14], fill=(210, 210, 210), outline=INK)


def orvast(d):
    # The Fourier sum: a sigma over one period of a wave.
    d.line([(3, 1), (12, 1)], fill=INK, width=2)
    d.line([(3, 1), (8, 6), (3, 11)], fill=INK, width=2)
    d.line([(3, 11), (12, 11)], fill=INK, width=2)
    wave = [(x, 13 - round(1.6 * math.sin(2 * math.pi * (x - 1) / 7))) for x in range(1, 16)]
    d.line(wave, fill=RED)


def output(d):
    page(d)
    for y in (5, 7, 9, 11):
        d.line([(5, y), (11, y)], fill=INK)


def help_(d):
    d.ellipse([1, 1, 14, 14], fill=BLUE, outline=INK)
    d.arc([5, 3, 10, 8], 180, 90, fill=PAPER, width=2)
    d.line([(8, 8), (8, 10)], fill=PAPER, width=2)
    d.point([(7, 12), (8, 12)], fill=PAPER)


def plot(d):
    # Contour lines of a density peak.
    for r, colour in ((6, BLUE), (4, GREEN), (2, RED)):
        d.ellipse([8 - r - 1, 8 - r, 8 + r + 1, 8 + r], outline=colour)


def quit_(d):
    d.rectangle([2, 1, 10, 14], fill=(200, 160, 110), outline=INK)
    d.line([(8, 8), (15, 8)], fill=RED, width=2)
    d.polygon([(12, 5), (15, 8), (12, 11)], fill=RED)


ICONS = {"new": new, "open": open_, "save": save, "orvast": orvast, "output": output, "help": help_, "plot": plot,
         "quit": quit_}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, draw in ICONS.items():
        img = Image.new("RGBA", (16, 16), (0, 0, 0, 0))
        draw(ImageDraw.Draw(img))
        img.save(os.path.join(OUT, "nelvin_%s.png" % name), optimize=False)


if __name__ == "__main__":
    main()
