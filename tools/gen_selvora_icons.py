"""Tool-bar pictures of the powder pattern calculator selvora, drawn with Pillow (Debian's
python3-pil), run with /usr/bin/python3: New, Open, Close, Save, Print, Pattern calculation
(a small powder pattern), Manual and Exit, 24 x 24 pixels each on a transparent ground.
Writes pattern_calculator/resources/icons/selvora_*.png."""
import os

from PIL import Image, ImageDraw

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "pattern_calculator", "resources", "icons")
INK, PAPER, BLUE, RED, YELLOW, GREEN = (40, 40, 40), (255, 255, 255), (40, 90, 170), (200, 30, 30), (230, 180, 60), \
    (30, 140, 60)


def page(d):
    d.polygon([(5, 2), (15, 2), (19, 6), (19, 21), (5, 21)], fill=PAPER, outline=INK)
    d.line([(15, 2), (15, 6), (19, 6)], fill=INK)


def new(d):
    page(d)
    d.line([(8, 11), (16, 11)], fill=BLUE, width=2)
    d.line([(12, 7), (12, 15)], fill=BLUE, width=2)


def open_(d):
    d.polygon([(2, 6), (9, 6), (11, 8), (20, 8), (20, 19), (2, 19)], fill=YELLOW, outline=INK)
    d.polygon([(5, 11), (22, 11), (19, 19), (2, 19)], fill=(250, 210, 100), outline=INK)


def close(d):
    page(d)
    d.line([(8, 9), (16, 17)], fill=RED, width=2)
    d.line([(16, 9), (8, 17)], fill=RED, width=2)


def save(d):
    d.rectangle([3, 3, 20, 20], fill=BLUE, outline=INK)
    d.rectangle([7, 3, 16, 9], fill=PAPER, outline=INK)
    d.rectangle([6, 13, 17, 20], fill=(210, 210, 210), outline=INK)


def print_(d):
    d.rectangle([7, 2, 17, 9], fill=PAPER, outline=INK)
    d.rectangle([2, 9, 21, 17], fill=(170, 170, 170), outline=INK)
    d.rectangle([7, 14, 17, 21], fill=PAPER, outline=INK)
    d.line([(9, 17), (15, 17)], fill=INK)


def pattern(d):
    # Axes and a few peaks of a calculated powder pattern.
    d.line([(2, 21), (22, 21)], fill=INK)
    d.line([(2, 2), (2, 21)], fill=INK)
    base = 19
    for x, h in ((5, 12), (9, 5), (12, 16), (16, 8), (20, 4)):
        d.line([(x - 1, base), (x, base - h), (x + 1, base)], fill=RED, width=1)
    d.line([(3, base), (21, base)], fill=RED)


def manual(d):
    d.rectangle([4, 3, 19, 20], fill=BLUE, outline=INK)
    d.rectangle([6, 5, 17, 18], fill=PAPER)
    d.arc([8, 6, 15, 12], 180, 90, fill=BLUE, width=2)
    d.line([(12, 12), (12, 14)], fill=BLUE, width=2)
    d.point([(12, 16), (11, 16), (12, 17), (11, 17)], fill=BLUE)


def exit_(d):
    # An open door with an arrow leaving through it.
    d.rectangle([4, 2, 14, 21], fill=(150, 100, 60), outline=INK)
    d.polygon([(4, 2), (10, 5), (10, 23), (4, 21)], fill=(110, 70, 40), outline=INK)
    d.line([(12, 12), (21, 12)], fill=GREEN, width=2)
    d.polygon([(18, 8), (22, 12), (18, 16)], fill=GREEN)


ICONS = {"new": new, "open": open_, "close": close, "save": save, "print": print_, "pattern": pattern,
         "manual": manual, "exit": exit_}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, draw in ICONS.items():
        img = Image.new("RGBA", (24, 24), (0, 0, 0, 0))
        draw(ImageDraw.Draw(img))
        img.save(os.path.join(OUT, "selvora_%s.png" % name), optimize=False)


if __name__ == "__main__":
    main()
