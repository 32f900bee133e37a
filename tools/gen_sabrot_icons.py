"""Tool-bar pictures of the direct-methods editor sabrot, drawn with Pillow (Debian's
python3-pil), run with /usr/bin/python3: New, Open, Close, Save, Print, View (the output
file), Run (the direct-methods program) and Manual, 24 x 24 pixels each on a transparent
ground.
Writes direct_methods_editor/resources/icons/sabrot_*.png."""
import os

from PIL import Image, ImageDraw

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "direct_methods_editor", "resources", "icons")
INK, PAPER, BLUE, RED, YELLOW = (40, 40, 40), (255, 255, 255), (40, 90, 170), (200, 30, 30), (230, 180, 60)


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


def manual(d):
    d.rectangle([4, 3, 19, 20], fill=BLUE, outline=INK)
    d.rectangle([6, 5, 17, 18], fill=PAPER)
    d.arc([8, 6, 15, 12], 180, 90, fill=BLUE, width=2)
    d.line([(12, 12), (12, 14)], fill=BLUE, width=2)
    d.point([(12, 16), (11, 16), (12, 17), (11, 17)], fill=BLUE)


def view(d):
    page(d)
    for y in (8, 11, 14):
        d.line([(7, y), (13, y)], fill=INK)
    d.ellipse([10, 11, 19, 20], fill=(200, 225, 250), outline=BLUE, width=2)
    d.line([(18, 19), (22, 23)], fill=BLUE, width=3)


def run(d):
    GREEN = (30, 140, 60)
    d.polygon([(6, 3), (20, 12), (6, 21)], fill=GREEN, outline=INK)


ICONS = {"new": new, "open": open_, "close": close, "save": save, "print": print_, "view": view, "run": run,
         "manual": manual}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, draw in ICONS.items():
        img = Image.new("RGBA", (24, 24), (0, 0, 0, 0))
        draw(ImageDraw.Draw(img))
        img.save(os.path.join(OUT, "sabrot_%s.png" % name), optimize=False)


if __name__ == "__main__":
    main()
