"""Toolbar pictures of the classic plot program tavimore, drawn with Pillow (Debian's
python3-pil), run with /usr/bin/python3: the 40 pictures its two toolbars load by name, each
in the size and colour depth the program expects:
  - 16 x 15 pixels, 256 colours (palette) for most;
  - 15 x 16, 256 colours: frame_increase, frame_decrease, bas_haut, haut_bas, up_arrow,
    down_arrow, ymin_ymax;
  - 16 x 16, true colour: zentova, kv_toolbar, run_explorer;
  - 24 x 24, 16 colours (4-bit palette): nelvin.
Arrows and ranges are drawn as shapes; program buttons are a tile in the program's colour
with a short name. Writes classic_plot/resources/icons/<name>.png (file names keep the
names' case; the program matches them without case)."""
import os

from PIL import Image, ImageDraw, ImageFont

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "classic_plot", "resources", "icons")

TALL = {"frame_increase", "frame_decrease", "bas_haut", "haut_bas", "up_arrow", "down_arrow", "ymin_ymax"}
TRUE_COLOUR = {"zentova", "kv_toolbar", "run_explorer"}

BLUE = (20, 60, 170)
RED = (190, 30, 30)
GREEN = (20, 130, 50)
DARK = (40, 40, 40)


def size_of(name):
    if name == "nelvin":
        return 24, 24
    if name in TALL:
        return 15, 16
    if name in TRUE_COLOUR:
        return 16, 16
    return 16, 15


def tri(d, tip, direction, half, length, colour):
    """A filled triangle with its tip at `tip`, pointing left, right, up or down."""
    x, y = tip
    if direction == "left":
        pts = [(x, y), (x + length, y - half), (x + length, y + half)]
    elif direction == "right":
        pts = [(x, y), (x - length, y - half), (x - length, y + half)]
    elif direction == "up":
        pts = [(x, y), (x - half, y + length), (x + half, y + length)]
    else:
        pts = [(x, y), (x - half, y - length), (x + half, y - length)]
    d.polygon(pts, fill=colour)


def horizontal(d, w, h, name):
    m = h // 2
    if name == "left_stop":
        d.rectangle([2, 3, 3, h - 4], fill=DARK)
        tri(d, (5, m), "left", 4, 6, BLUE)
        d.rectangle([10, m - 1, 13, m + 1], fill=BLUE)
    elif name == "right_stop":
        d.rectangle([w - 4, 3, w - 3, h - 4], fill=DARK)
        tri(d, (w - 6, m), "right", 4, 6, BLUE)
        d.rectangle([2, m - 1, 5, m + 1], fill=BLUE)
    elif name == "left_arrow":
        tri(d, (2, m), "left", 5, 7, BLUE)
        d.rectangle([9, m - 1, 13, m + 1], fill=BLUE)
    elif name == "right_arrow":
        tri(d, (w - 3, m), "right", 5, 7, BLUE)
        d.rectangle([2, m - 1, 6, m + 1], fill=BLUE)
    elif name == "right_left":  # shrink: both arrows point to the middle
        tri(d, (7, m), "right", 4, 5, RED)
        tri(d, (8, m), "left", 4, 5, RED)
        d.rectangle([0, 2, 1, h - 3], fill=DARK)
        d.rectangle([w - 2, 2, w - 1, h - 3], fill=DARK)
    elif name == "left_right":  # expand: both arrows point outwards
        tri(d, (1, m), "left", 4, 5, GREEN)
        tri(d, (w - 2, m), "right", 4, 5, GREEN)
        d.rectangle([6, m - 1, 9, m + 1], fill=GREEN)
    elif name == "xmin_xmax":
        d.rectangle([0, 2, 1, h - 3], fill=DARK)
        d.rectangle([w - 2, 2, w - 1, h - 3], fill=DARK)
        tri(d, (2, m), "left", 3, 4, BLUE)
        tri(d, (w - 3, m), "right", 3, 4, BLUE)
        d.rectangle([5, m, w - 6, m], fill=BLUE)


def vertical(d, w, h, name):
    c = w // 2
    if name == "up_arrow":
        tri(d, (c, 1), "up", 5, 7, BLUE)
        d.rectangle([c - 1, 8, c + 1, h - 3], fill=BLUE)
    elif name == "down_arrow":
        tri(d, (c, h - 2), "down", 5, 7, BLUE)
        d.rectangle([c - 1, 2, c + 1, h - 9], fill=BLUE)
    elif name == "bas_haut":  # shrink Y
        tri(d, (c, 7), "down", 4, 5, RED)
        tri(d, (c, 8), "up", 4, 5, RED)
        d.rectangle([2, 0, w - 3, 1], fill=DARK)
        d.rectangle([2, h - 2, w - 3, h - 1], fill=DARK)
    elif name == "haut_bas":  # expand Y
        tri(d, (c, 1), "up", 4, 5, GREEN)
        tri(d, (c, h - 2), "down", 4, 5, GREEN)
        d.rectangle([c - 1, 6, c + 1, 9], fill=GREEN)
    elif name == "ymin_ymax":
        d.rectangle([2, 0, w - 3, 1], fill=DARK)
        d.rectangle([2, h - 2, w - 3, h - 1], fill=DARK)
        tri(d, (c, 2), "up", 3, 4, BLUE)
        tri(d, (c, h - 3), "down", 3, 4, BLUE)
        d.rectangle([c, 5, c, h - 6], fill=BLUE)
    elif name == "frame_increase":
        d.rectangle([0, 0, w - 1, h - 1], outline=DARK, width=2)
        d.rectangle([c - 3, 7, c + 3, 8], fill=GREEN)
        d.rectangle([c - 1, 5, c, 10], fill=GREEN)
    elif name == "frame_decrease":
        d.rectangle([2, 2, w - 3, h - 3], outline=DARK, width=1)
        d.rectangle([c - 3, 7, c + 3, 8], fill=RED)


# Program and file buttons: tile colour and short name.
TILES = {
    "edit_pcr": ((230, 230, 200), "Ed"),
    "kedlo": ((60, 120, 60), "Kd"),
    "tervosin": ((140, 80, 30), "Tv"),
    "nelvin": ((70, 40, 140), "Nlv"),
    "korvalin": ((170, 20, 20), "KV"),
    "open_PRF": ((250, 210, 80), "Pr"),
    "kv_studio": ((20, 120, 160), "3D"),
    "kv_toolbar": ((90, 90, 90), "TB"),
    "zentova": ((30, 100, 60), "Zt"),
    "view_cif": ((200, 120, 20), "Ci"),
    "kv_seq": ((150, 20, 60), "Sq"),
    "kv_plot_seq": ((40, 70, 150), "S1"),
    "kv_plot_seq_hkl": ((40, 70, 150), "Sh"),
    "kv_plot_seq_dis": ((40, 70, 150), "Sd"),
    "kv_plot_seq_mic": ((40, 70, 150), "Sm"),
    "dicvol": ((110, 60, 150), "Dv"),
    "DOS": ((0, 0, 0), "C:"),
    "run_explorer": ((230, 190, 60), "Ex"),
    "RESET": ((200, 40, 40), "R"),
}

# The previous/next pairs: a letter and a direction.
PAIRS = {
    "hkl_moins": ("h", "left"), "hkl_plus": ("h", "right"),
    "PRF_moins": ("P", "left"), "PRF_plus": ("P", "right"),
    "DIST_moins": ("d", "left"), "DIST_plus": ("d", "right"),
}


def text_centred(d, w, h, text, colour, font):
    box = d.textbbox((0, 0), text, font=font)
    tw, th = box[2] - box[0], box[3] - box[1]
    d.text(((w - tw) / 2 - box[0], (h - th) / 2 - box[1]), text, fill=colour, font=font)


def tile(d, w, h, colour, text, font):
    d.rectangle([0, 0, w - 1, h - 1], fill=colour, outline=DARK)
    light = sum(colour) > 450
    text_centred(d, w, h, text, DARK if light else (255, 255, 255), font)


def pair(d, w, h, letter, direction, font):
    m = h // 2
    if direction == "left":
        tri(d, (0, m), "left", 5, 5, BLUE)
        d.text((7, 1), letter, fill=DARK, font=font)
    else:
        tri(d, (w - 1, m), "right", 5, 5, BLUE)
        d.text((2, 1), letter, fill=DARK, font=font)


def profile_fit(d, w, h):
    # a peak: observed points and the fitted curve
    import math
    pts = [(x, h - 2 - int(10 * math.exp(-((x - 7.5) ** 2) / 5.0))) for x in range(w)]
    d.line(pts, fill=RED, width=1)
    for x in range(1, w, 3):
        d.point((x, pts[x][1] - 1), fill=BLUE)
    d.line([(0, h - 1), (w - 1, h - 1)], fill=DARK)


NAMES = ["frame_increase", "frame_decrease", "left_stop", "left_arrow", "right_arrow", "right_stop", "right_left",
         "left_right", "xmin_xmax", "bas_haut", "haut_bas", "ymin_ymax", "up_arrow", "down_arrow", "profile_fit",
         "edit_pcr", "kedlo", "tervosin", "nelvin", "korvalin", "open_PRF", "kv_studio", "kv_toolbar", "zentova",
         "view_cif", "kv_seq", "kv_plot_seq", "kv_plot_seq_hkl", "kv_plot_seq_dis", "kv_plot_seq_mic", "dicvol",
         "hkl_moins", "hkl_plus", "PRF_moins", "PRF_plus", "DIST_moins", "DIST_plus", "DOS", "run_explorer", "RESET"]


def draw(name):
    w, h = size_of(name)
    im = Image.new("RGB", (w, h), (212, 208, 200))  # the toolbar's grey
    d = ImageDraw.Draw(im)
    font = ImageFont.load_default()
    if name in TILES:
        tile(d, w, h, *TILES[name], font)
    elif name in PAIRS:
        pair(d, w, h, *PAIRS[name], font)
    elif name == "profile_fit":
        profile_fit(d, w, h)
    elif name in TALL:
        vertical(d, w, h, name)
    else:
        horizontal(d, w, h, name)
    return im


def main():
    os.makedirs(OUT, exist_ok=True)
    assert len(NAMES) == 40 and len(set(n.lower() for n in NAMES)) == 40
    for name in NAMES:
        im = draw(name)
        path = os.path.join(OUT, name + ".png")
        if name in TRUE_COLOUR:
            im.save(path, optimize=False)
        elif name == "nelvin":
            im.quantize(colors=16).save(path, bits=4, optimize=False)
        else:
            im.quantize(colors=256).save(path, bits=8, optimize=False)


if __name__ == "__main__":
    main()
