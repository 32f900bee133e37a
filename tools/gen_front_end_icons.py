"""Tool-bar strips of the front ends tervosin, gvandrosk and gpilvore (16 x 16 pictures) and of
the reciprocal-space viewer kiprel (24 x 24), drawn with Pillow (Debian's python3-pil), run
with /usr/bin/python3. A strip holds one square picture per button of its tool bar, left to
right in button order (separators take none), as the resource files' `toolbar N bitmap=B`
say. Writes front_ends/resources/icons/{tervosin,gvandrosk,gpilvore}_toolbar.png and
reciprocal_viewer/resources/icons/kiprel_{30101,30102,30103}.png.

Also gvandrosk's picture across the top of its dialog 101 (bitmap 1024),
front_ends/resources/icons/gvandrosk_banner.png: the program's name beside a row of atoms
whose moments turn from one cell to the next, as a propagation vector makes them, over a band
of teal. The name is set in DejaVu Sans Bold (Debian's fonts-dejavu-core)."""
import math
import os

from PIL import Image, ImageDraw, ImageFont

import gen_nelvin_icons as nelvin

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
INK, PAPER, BLUE, RED, YELLOW, GREEN, GREY = nelvin.INK, nelvin.PAPER, nelvin.BLUE, nelvin.RED, nelvin.YELLOW, \
    nelvin.GREEN, (150, 150, 150)


def save_as(d):
    nelvin.save(d)
    d.line([(8, 15), (15, 8)], fill=RED, width=2)


def import_cif(d):
    nelvin.page(d)
    d.text((4, 4), "C", fill=BLUE)
    d.line([(0, 9), (6, 9)], fill=GREEN, width=2)
    d.polygon([(6, 6), (9, 9), (6, 12)], fill=GREEN)


def run(d):
    d.polygon([(4, 2), (14, 8), (4, 14)], fill=GREEN, outline=INK)


def results(d):
    nelvin.output(d)
    d.ellipse([8, 8, 14, 14], outline=RED, width=2)
    d.line([(13, 13), (15, 15)], fill=RED, width=2)


def edit(d):
    nelvin.page(d)
    d.line([(5, 12), (12, 5)], fill=YELLOW, width=3)
    d.line([(5, 12), (6, 13)], fill=INK)


def quit_(d):
    d.rectangle([2, 1, 10, 14], fill=(200, 160, 110), outline=INK)
    d.line([(8, 8), (15, 8)], fill=RED, width=2)
    d.polygon([(12, 5), (15, 8), (12, 11)], fill=RED)


def print_(d):
    d.rectangle([4, 1, 11, 6], fill=PAPER, outline=INK)
    d.rectangle([1, 6, 14, 12], fill=GREY, outline=INK)
    d.rectangle([4, 10, 11, 15], fill=PAPER, outline=INK)


def close(d):
    nelvin.page(d)
    d.line([(6, 7), (12, 13)], fill=RED, width=2)
    d.line([(12, 7), (6, 13)], fill=RED, width=2)


def lattice(d, colour=INK):
    for x in (3, 8, 13):
        for y in (3, 8, 13):
            d.rectangle([x - 1, y - 1, x + 1, y + 1], fill=colour)


def view2d(d):
    lattice(d, BLUE)


def view3d(d):
    d.rectangle([2, 5, 10, 13], outline=BLUE)
    d.line([(2, 5), (6, 1), (14, 1), (10, 5)], fill=BLUE)
    d.line([(14, 1), (14, 9), (10, 13)], fill=BLUE)


def axis_letter(letter):
    def draw(d):
        d.text((2, 2), letter, fill=BLUE)
        d.text((9, 0), "*", fill=RED)
    return draw


def user_axis(d):
    d.line([(2, 14), (14, 2)], fill=BLUE, width=2)
    d.polygon([(14, 2), (9, 3), (13, 7)], fill=BLUE)
    d.text((2, 1), "?", fill=RED)


def arrow(up):
    def draw(d):
        d.line([(8, 4), (8, 13)] if up else [(8, 3), (8, 12)], fill=BLUE, width=3)
        d.polygon([(3, 6), (8, 1), (13, 6)] if up else [(3, 10), (8, 15), (13, 10)], fill=BLUE)
    return draw


def circles(d):
    for r in (2, 4, 7):
        d.ellipse([8 - r, 8 - r, 8 + r, 8 + r], outline=GREEN)
    d.point([(8, 8)], fill=INK)


def observed(d):
    for x, y, r in ((4, 4, 2), (11, 5, 1), (6, 11, 3), (12, 12, 2)):
        d.ellipse([x - r, y - r, x + r, y + r], fill=RED)


def absences(d):
    lattice(d, GREY)
    d.line([(1, 1), (15, 15)], fill=RED, width=2)


def reciprocal_cell(d):
    lattice(d, GREY)
    d.rectangle([3, 3, 13, 13], outline=BLUE)


def rotate_xy(d):
    d.arc([1, 3, 15, 13], 200, 340, fill=BLUE, width=2)
    d.polygon([(13, 4), (15, 8), (11, 8)], fill=BLUE)
    d.text((5, 7), "xy", fill=INK)


def rotate_z(d):
    d.arc([2, 2, 14, 14], 30, 330, fill=BLUE, width=2)
    d.polygon([(13, 2), (15, 7), (10, 6)], fill=BLUE)
    d.text((6, 4), "z", fill=INK)


def translate(d):
    d.line([(8, 1), (8, 15)], fill=BLUE, width=2)
    d.line([(1, 8), (15, 8)], fill=BLUE, width=2)
    for tri in ([(8, 0), (5, 3), (11, 3)], [(8, 15), (5, 12), (11, 12)], [(0, 8), (3, 5), (3, 11)],
                [(15, 8), (12, 5), (12, 11)]):
        d.polygon(tri, fill=BLUE)


def centre(d):
    d.ellipse([3, 3, 13, 13], outline=RED, width=2)
    d.line([(8, 0), (8, 15)], fill=INK)
    d.line([(0, 8), (15, 8)], fill=INK)


def zoom(d):
    d.ellipse([1, 1, 10, 10], fill=PAPER, outline=INK, width=2)
    d.line([(9, 9), (14, 14)], fill=INK, width=3)
    d.line([(4, 5), (8, 5)], fill=BLUE)
    d.line([(6, 3), (6, 7)], fill=BLUE)


FRONT = {"new": nelvin.new, "open": nelvin.open_, "save": nelvin.save, "save_as": save_as, "cif": import_cif,
         "run": run, "results": results, "help": nelvin.help_, "edit": edit, "quit": quit_, "print": print_}
STRIPS = {
    "front_ends/resources/icons/tervosin_toolbar.png":
        (16, ["new", "open", "cif", "save", "save_as", "run", "results", "help", "edit", "quit"]),
    "front_ends/resources/icons/gvandrosk_toolbar.png":
        (16, ["new", "open", "save", "save_as", "run", "results", "help", "edit", "quit"]),
    "front_ends/resources/icons/gpilvore_toolbar.png":
        (16, ["new", "open", "save", "print", "run", "results", "quit"]),
}
KIPREL = dict(FRONT, close=close, view2d=view2d, view3d=view3d, a=axis_letter("a"), b=axis_letter("b"),
              c=axis_letter("c"), user=user_axis, up=arrow(True), down=arrow(False), circles=circles,
              observed=observed, absences=absences, cell=reciprocal_cell, rotate_xy=rotate_xy, rotate_z=rotate_z,
              translate=translate, centre=centre, zoom=zoom)
KIPREL_STRIPS = {
    "reciprocal_viewer/resources/icons/kiprel_30101.png":
        ["open", "close", "edit", "print", "view2d", "view3d", "help", "quit"],
    "reciprocal_viewer/resources/icons/kiprel_30102.png":
        ["a", "b", "c", "user", "up", "down", "circles", "observed", "absences", "cell"],
    "reciprocal_viewer/resources/icons/kiprel_30103.png":
        ["observed", "cell", "rotate_xy", "rotate_z", "translate", "centre", "zoom"],
}


def picture(draw, side):
    img = Image.new("RGBA", (16, 16), (0, 0, 0, 0))
    draw(ImageDraw.Draw(img))
    return img if side == 16 else img.resize((side, side), Image.LANCZOS)


def write_strip(path, side, draws):
    strip = Image.new("RGBA", (side * len(draws), side), (0, 0, 0, 0))
    for i, draw in enumerate(draws):
        strip.paste(picture(draw, side), (i * side, 0))
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    strip.save(full, optimize=False)


BANNER_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
GVANDROSK_BANNER = "front_ends/resources/icons/gvandrosk_banner.png"
# The picture's size: as wide as the fields of dialog 101 as the kit lays them out (the
# working-directory line, 690 pixels), 40 pixels high as tervosin's banner.
BANNER_SIZE = (690, 40)
ATOMS = 18


def write_gvandrosk_banner(path):
    width, height = BANNER_SIZE
    img = Image.new("RGB", BANNER_SIZE)
    d = ImageDraw.Draw(img)
    for y in range(height):  # teal, darker towards the bottom
        t = y / (height - 1)
        d.line([(0, y), (width - 1, y)], fill=(int(20 + 20 * (1 - t)), int(110 - 50 * t), int(120 - 40 * t)))
    font = ImageFont.truetype(BANNER_FONT, 22)
    name = "GVandrosk"
    left, top, right, bottom = d.textbbox((0, 0), name, font=font)
    d.text((12 - left, (height - (bottom - top)) // 2 - top + 1), name, font=font, fill=(20, 30, 40))
    d.text((10 - left, (height - (bottom - top)) // 2 - top - 1), name, font=font, fill=(250, 250, 235))
    # Atoms along a chain and their moments: each turned by a quarter turn more than the one
    # before it (a propagation vector of 1/4), as arrows from the atom.
    x0 = 12 + (right - left) + 22
    step = (width - 14 - x0) / (ATOMS - 1)
    mid = height // 2
    d.line([(x0 - 8, mid), (width - 6, mid)], fill=(150, 200, 200), width=1)
    for i in range(ATOMS):
        x = x0 + i * step
        angle = math.pi / 2 - i * math.pi / 4
        dx, dy = 15 * math.cos(angle), -15 * math.sin(angle)
        tip = (x + dx, mid + dy)
        d.line([(x - dx * 0.3, mid - dy * 0.3), tip], fill=(255, 200, 60), width=2)
        ux, uy = dx / 15, dy / 15
        d.polygon([tip, (tip[0] - 5 * ux - 3 * uy, tip[1] - 5 * uy + 3 * ux),
                   (tip[0] - 5 * ux + 3 * uy, tip[1] - 5 * uy - 3 * ux)], fill=(255, 200, 60))
        d.ellipse([x - 4, mid - 4, x + 4, mid + 4], fill=(200, 60, 50), outline=(60, 20, 20))
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    img.save(full, optimize=False)


def main():
    write_gvandrosk_banner(GVANDROSK_BANNER)
    for path, (side, names) in STRIPS.items():
        write_strip(path, side, [FRONT[n] for n in names])
    for path, names in KIPREL_STRIPS.items():
        write_strip(path, 24, [KIPREL[n] for n in names])


if __name__ == "__main__":
    main()
