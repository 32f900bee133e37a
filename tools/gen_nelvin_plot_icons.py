#!/usr/bin/python3
"""Tool-bar pictures of nelvin's plot window, drawn with Pillow (Debian's python3-pil), run with
/usr/bin/python3: one 16 x 16 picture a command, a short word in Pillow's built-in bitmap font
on a light frame (the level and layer commands in blue, the view commands in green, the files
in brown). Writes density_maps/resources/icons/nelvin_plot_*.png."""
import os

from PIL import Image, ImageDraw, ImageFont

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "density_maps", "resources", "icons")
INK, BLUE, GREEN, BROWN, RED = (30, 30, 30), (30, 70, 170), (20, 120, 50), (130, 80, 20), (190, 30, 30)

ICONS = [
    ("bg", "Bg", INK), ("fg", "Fg", INK), ("show", "Sh", RED), ("persp", "Pe", INK), ("pointer", "+", RED),
    ("atoms", "At", GREEN), ("exit", "Ex", RED), ("xyz", "XY", GREEN), ("limits", "Li", BLUE),
    ("up", "+1", BLUE), ("down", "-1", BLUE), ("plane", "Pl", GREEN), ("print", "Pr", BROWN),
    ("wmf", "Wm", BROWN), ("ps", "PS", BROWN), ("asc", "As", BROWN), ("init", "In", INK),
    ("levels", "Lv", BLUE), ("add", "Ad", BLUE), ("legend", "Le", BLUE), ("c2d", "2D", GREEN),
    ("f2d", "F2", GREEN), ("c3d", "3D", GREEN), ("iso", "Is", GREEN),
]


def main():
    font = ImageFont.load_default()
    for name, word, colour in ICONS:
        im = Image.new("RGBA", (16, 16), (0, 0, 0, 0))
        d = ImageDraw.Draw(im)
        d.rectangle([0, 0, 15, 15], fill=(245, 245, 235, 255), outline=(150, 150, 150, 255))
        w = d.textlength(word, font=font)
        d.text(((16 - w) / 2, 2), word, font=font, fill=colour + (255,))
        im.save(os.path.join(OUT, "nelvin_plot_%s.png" % name), optimize=True)


if __name__ == "__main__":
    main()
