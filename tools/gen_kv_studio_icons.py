"""Pictures of the 3-D structure viewer kv_studio, drawn with Pillow (Debian's python3-pil),
run with /usr/bin/python3: the 16 x 16 tool-bar buttons (file commands, cell, axes, atoms,
hydrogen atoms, bonds and moments shown or hidden, colours), the mouse-mode buttons of the
control strip (rotate, zoom, translate), the translation reset and the continuous-reading
toggle, the 320 x 264 splash picture and the About picture.
Writes viewer3d/resources/icons/kv_*.png."""
import math
import os

from PIL import Image, ImageDraw

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "viewer3d", "resources", "icons")
INK, PAPER, BLUE, RED, YELLOW, GREEN, GREY = (40, 40, 40), (255, 255, 255), (40, 90, 170), (200, 30, 30), \
    (230, 180, 60), (30, 140, 60), (150, 150, 150)


def page(d):
    d.polygon([(3, 1), (10, 1), (13, 4), (13, 14), (3, 14)], fill=PAPER, outline=INK)
    d.line([(10, 1), (10, 4), (13, 4)], fill=INK)


def cross(d):
    d.line([(9, 9), (15, 15)], fill=RED, width=2)
    d.line([(15, 9), (9, 15)], fill=RED, width=2)


def cell(d, colour=INK, dx=0, dy=0):
    d.rectangle([2 + dx, 5 + dy, 10 + dx, 13 + dy], outline=colour)
    d.line([(2 + dx, 5 + dy), (5 + dx, 2 + dy), (13 + dx, 2 + dy), (10 + dx, 5 + dy)], fill=colour)
    d.line([(13 + dx, 2 + dy), (13 + dx, 10 + dy), (10 + dx, 13 + dy)], fill=colour)


def ball(d, x, y, r, colour):
    d.ellipse([x - r, y - r, x + r, y + r], fill=colour, outline=INK)


def axes(d):
    d.line([(3, 13), (14, 13)], fill=RED, width=2)
    d.line([(3, 13), (3, 2)], fill=GREEN, width=2)
    d.line([(3, 13), (9, 7)], fill=BLUE, width=2)


def atoms(d):
    ball(d, 5, 6, 3, RED)
    ball(d, 11, 10, 3, BLUE)


def hydrogen(d):
    d.line([(4, 3), (4, 13)], fill=INK, width=2)
    d.line([(11, 3), (11, 13)], fill=INK, width=2)
    d.line([(4, 8), (11, 8)], fill=INK, width=2)


def bonds(d):
    d.line([(4, 12), (12, 4)], fill=GREY, width=3)
    ball(d, 4, 12, 2, RED)
    ball(d, 12, 4, 2, BLUE)


def moments(d):
    d.line([(8, 14), (8, 4)], fill=RED, width=2)
    d.polygon([(4, 6), (12, 6), (8, 1)], fill=RED)


def palette(d, colours):
    for i, c in enumerate(colours):
        d.rectangle([2 + 4 * i, 4, 5 + 4 * i, 12], fill=c, outline=INK)


def hidden(draw):
    def f(d):
        draw(d)
        cross(d)
    return f


BUTTONS = {
    "kv_new": lambda d: (page(d), d.line([(6, 8), (10, 8)], fill=BLUE, width=2), d.line([(8, 6), (8, 10)], fill=BLUE, width=2)),
    "kv_open": lambda d: (d.polygon([(1, 4), (6, 4), (7, 5), (13, 5), (13, 13), (1, 13)], fill=YELLOW, outline=INK),
                          d.polygon([(3, 8), (15, 8), (13, 13), (1, 13)], fill=(250, 210, 100), outline=INK)),
    "kv_reload": lambda d: (d.arc([2, 2, 13, 13], 40, 330, fill=BLUE, width=2), d.polygon([(10, 1), (14, 5), (9, 6)], fill=BLUE)),
    "kv_save": lambda d: (d.rectangle([2, 2, 13, 13], fill=BLUE, outline=INK), d.rectangle([5, 2, 10, 6], fill=PAPER, outline=INK),
                          d.rectangle([4, 9, 11, 13], fill=(210, 210, 210), outline=INK)),
    "kv_save_as": lambda d: (d.rectangle([1, 1, 11, 11], fill=BLUE, outline=INK), d.rectangle([4, 1, 8, 4], fill=PAPER, outline=INK),
                             d.line([(9, 14), (14, 9)], fill=RED, width=2)),
    "kv_edit": lambda d: (page(d), [d.line([(5, y), (11, y)], fill=INK) for y in (6, 8, 10, 12)],
                          d.line([(9, 14), (15, 8)], fill=RED, width=2)),
    "kv_background": lambda d: (d.rectangle([1, 1, 14, 14], fill=(180, 200, 230), outline=INK), ball(d, 8, 8, 3, PAPER)),
    "kv_cell_hide": hidden(cell),
    "kv_cell_single": cell,
    "kv_cell_multiple": lambda d: (cell(d, GREY, 2, 1), cell(d, INK, -1, 0)),
    "kv_cell_colour": lambda d: (cell(d, RED), palette(d, [])),
    "kv_axes_hide": hidden(axes),
    "kv_axes_show": axes,
    "kv_atoms_hide": hidden(atoms),
    "kv_atoms_show": atoms,
    "kv_h_show": hydrogen,
    "kv_h_hide": hidden(hydrogen),
    "kv_bonds_hide": hidden(bonds),
    "kv_bonds_show": bonds,
    "kv_moments_hide": hidden(moments),
    "kv_moments_show": moments,
    # The control strip's mouse modes, the translation reset and continuous reading.
    "kv_rotate": lambda d: (d.arc([2, 2, 13, 13], 30, 300, fill=BLUE, width=2), d.polygon([(12, 1), (15, 6), (10, 6)], fill=BLUE)),
    "kv_zoom": lambda d: (d.ellipse([1, 1, 10, 10], outline=INK, width=2), d.line([(9, 9), (14, 14)], fill=INK, width=3)),
    "kv_translate": lambda d: (d.line([(8, 1), (8, 15)], fill=INK, width=2), d.line([(1, 8), (15, 8)], fill=INK, width=2),
                               d.polygon([(8, 0), (5, 3), (11, 3)], fill=INK), d.polygon([(8, 15), (5, 12), (11, 12)], fill=INK),
                               d.polygon([(0, 8), (3, 5), (3, 11)], fill=INK), d.polygon([(15, 8), (12, 5), (12, 11)], fill=INK)),
    "kv_centre": lambda d: (d.ellipse([3, 3, 12, 12], outline=RED, width=2), d.point((8, 8), fill=RED),
                            d.line([(8, 0), (8, 4)], fill=INK), d.line([(8, 11), (8, 15)], fill=INK)),
    "kv_continuous": lambda d: (d.ellipse([2, 2, 13, 13], outline=GREEN, width=2), d.line([(8, 8), (8, 4)], fill=INK, width=2),
                                d.line([(8, 8), (11, 8)], fill=INK, width=2)),
}


def button(name, draw):
    img = Image.new("RGBA", (16, 16), (0, 0, 0, 0))
    draw(ImageDraw.Draw(img))
    img.save(os.path.join(OUT, name + ".png"))


def crystal(d, cx, cy, size, alternate):
    # A cube of a rock-salt cell in a simple oblique view: spheres at the corners and faces.
    # The back face lies up and to the right by `shift`: the whole drawing is centred on (cx, cy).
    shift = size // 3
    ox, oy = cx - (size + shift) // 2, cy - (size - shift) // 2
    pts = []
    for i in range(3):
        for j in range(3):
            for k in range(3):
                x = ox + i * size / 2 + k * shift / 2
                y = oy + j * size / 2 - k * shift / 2
                pts.append((k, x, y, (i + j + k) % 2))
    for k, x, y, kind in sorted(pts, key=lambda p: -p[0]):
        r = size / 9 if kind == alternate else size / 14
        colour = (60, 100, 200) if kind == alternate else (220, 200, 40)
        d.ellipse([x - r, y - r, x + r, y + r], fill=colour, outline=INK)


def splash():
    img = Image.new("RGB", (320, 264), (20, 30, 60))
    d = ImageDraw.Draw(img)
    for y in range(264):
        d.line([(0, y), (319, y)], fill=(20, 30 + y // 6, 60 + y // 4))
    crystal(d, 160, 115, 140, 0)
    d.text((110, 232), "KV-Studio", fill=PAPER)
    d.text((96, 246), "3-D structure viewer", fill=(200, 210, 230))
    img.save(os.path.join(OUT, "kv_splash.png"))


def about():
    img = Image.new("RGB", (96, 96), PAPER)
    crystal(ImageDraw.Draw(img), 48, 48, 60, 1)
    img.save(os.path.join(OUT, "kv_about.png"))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for n, f in BUTTONS.items():
        button(n, f)
    splash()
    about()
