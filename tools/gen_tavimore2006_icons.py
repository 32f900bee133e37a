"""Tool-bar pictures of the plot program tavimore-2006 (the classic plot program's are
gen_tavimore_icons.py), drawn with Pillow (Debian's python3-pil), run with /usr/bin/python3:
one 16 x 16 picture on a transparent ground for each button of the main window's toolbars
30101 to 30104 (files, print, the calculation tools, the views over several profiles, the
programs of the suite, the view steps). Letters are drawn from the small pixel font below,
so no system font changes a picture.
Writes plot/resources/icons/tavimore_*.png."""
import os

from PIL import Image, ImageDraw

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "plot", "resources", "icons")
INK, PAPER, BLUE, RED, GREEN = (40, 40, 40), (255, 255, 255), (40, 90, 170), (200, 30, 30), (30, 140, 50)
YELLOW, GREY, ORANGE, PURPLE = (230, 180, 60), (150, 150, 150), (230, 120, 20), (120, 60, 160)

# Letters 3 pixels wide and 5 high, one text row each.
FONT = {
    "C": ["###", "#..", "#..", "#..", "###"],
    "D": ["##.", "#.#", "#.#", "#.#", "##."],
    "E": ["###", "#..", "##.", "#..", "###"],
    "K": ["#.#", "#.#", "##.", "#.#", "#.#"],
    "N": ["#.#", "###", "###", "#.#", "#.#"],
    "S": ["###", "#..", "###", "..#", "###"],
    "T": ["###", ".#.", ".#.", ".#.", ".#."],
    "V": ["#.#", "#.#", "#.#", "#.#", ".#."],
    "Q": ["###", "#.#", "#.#", "###", "..#"],
    "F": ["###", "#..", "##.", "#..", "#.."],
    "P": ["##.", "#.#", "##.", "#..", "#.."],
    "B": ["##.", "#.#", "##.", "#.#", "##."],
    "R": ["##.", "#.#", "##.", "#.#", "#.#"],
    "X": ["#.#", "#.#", ".#.", "#.#", "#.#"],
    ">": ["#..", ".#.", "..#", ".#.", "#.."],
    "?": ["###", "..#", ".##", "...", ".#."],
}


def letters(d, x, y, text, fill, scale=1):
    for ch in text:
        for r, row in enumerate(FONT[ch]):
            for c, on in enumerate(row):
                if on == "#":
                    d.rectangle([x + c * scale, y + r * scale, x + c * scale + scale - 1, y + r * scale + scale - 1],
                                fill=fill)
        x += 4 * scale


def badge(colour, text):
    """A rounded coloured square with one or two white letters: a program of the suite."""
    def draw(d):
        d.rounded_rectangle([1, 1, 14, 14], radius=3, fill=colour, outline=INK)
        if len(text) == 1:
            letters(d, 5, 3, text, PAPER, 2)
        else:
            letters(d, 4, 6, text, PAPER)
    return draw


def folder(d, tab=YELLOW):
    d.polygon([(1, 4), (6, 4), (7, 5), (14, 5), (14, 13), (1, 13)], fill=tab, outline=INK)


def page(d):
    d.polygon([(3, 1), (10, 1), (13, 4), (13, 14), (3, 14)], fill=PAPER, outline=INK)
    d.line([(10, 1), (10, 4), (13, 4)], fill=INK)


def curve(d, colour, box=(2, 3, 13, 12)):
    x1, y1, x2, y2 = box
    pts = [(x1, y2), (x1 + 3, y2 - 1), (x1 + 5, y1), (x1 + 7, y2 - 1), (x2, y2)]
    d.line(pts, fill=colour)


def open_pattern(d):
    folder(d)
    letters(d, 6, 7, "D", INK)


def open_prf(d):
    folder(d)
    curve(d, RED, (4, 6, 12, 11))


def save_graphic(d):
    d.rectangle([1, 1, 14, 14], fill=BLUE, outline=INK)
    d.rectangle([3, 3, 12, 9], fill=PAPER)
    curve(d, RED, (3, 3, 12, 9))
    d.rectangle([5, 11, 10, 14], fill=GREY)


def printer(d):
    d.rectangle([4, 1, 11, 5], fill=PAPER, outline=INK)
    d.rectangle([1, 5, 14, 11], fill=GREY, outline=INK)
    d.rectangle([4, 9, 11, 14], fill=PAPER, outline=INK)
    d.line([(6, 12), (9, 12)], fill=INK)


def edit_page(d):
    page(d)
    for y in (5, 8, 11):
        d.line([(5, y), (9, y)], fill=GREY)
    d.line([(7, 13), (14, 6)], fill=ORANGE, width=2)


def text_editor(d):
    page(d)
    for y in (4, 6, 8, 10, 12):
        d.line([(5, y), (11, y)], fill=BLUE)


def console(d):
    d.rectangle([1, 2, 14, 13], fill=INK, outline=INK)
    letters(d, 3, 5, ">", PAPER)
    d.line([(7, 10), (11, 10)], fill=PAPER)


def explorer(d):
    folder(d, (250, 210, 100))
    d.ellipse([7, 7, 12, 12], outline=BLUE)
    d.line([(11, 11), (14, 14)], fill=BLUE, width=2)


def web(d):
    d.ellipse([1, 1, 14, 14], fill=(160, 200, 240), outline=BLUE)
    d.line([(1, 8), (14, 8)], fill=BLUE)
    d.ellipse([5, 1, 10, 14], outline=BLUE)


def reset(d):
    d.arc([2, 2, 13, 13], 40, 340, fill=GREEN, width=2)
    d.polygon([(12, 1), (14, 6), (9, 5)], fill=GREEN)


def exit_(d):
    d.rectangle([2, 1, 10, 14], fill=(180, 140, 90), outline=INK)
    d.polygon([(9, 8), (14, 4), (14, 12)], fill=RED)


def tool(colour, on):
    """A calculation tool: its mark, with a green tick (enable) or a red bar (disable)."""
    def draw(d):
        if colour == "fit":
            curve(d, BLUE, (1, 2, 11, 11))
            d.line([(1, 11), (11, 11)], fill=INK)
        elif colour == "peaks":
            for x, h in ((3, 4), (6, 8), (9, 5)):
                d.line([(x, 11), (x, 11 - h)], fill=INK, width=2)
        else:
            d.line([(1, 10), (5, 8), (9, 9), (12, 7)], fill=BLUE, width=1)
            for x, y in ((1, 10), (5, 8), (9, 9)):
                d.ellipse([x - 1, y - 1, x + 1, y + 1], fill=(0, 0, 200))
        if on:
            d.line([(9, 13), (11, 15), (15, 10)], fill=GREEN, width=2)
        else:
            d.line([(9, 13), (15, 13)], fill=RED, width=3)
    return draw


def excluded(d):
    d.rectangle([1, 2, 14, 13], fill=PAPER, outline=INK)
    d.rectangle([6, 3, 10, 12], fill=(192, 192, 192))
    curve(d, RED, (2, 4, 13, 11))


def graph2d(d):
    d.line([(2, 1), (2, 13), (14, 13)], fill=INK)
    curve(d, RED, (3, 3, 13, 12))


def contour(d):
    for i, c in enumerate([(50, 50, 235), (120, 180, 120), (235, 200, 50), (235, 50, 50)]):
        d.ellipse([1 + 2 * i, 1 + 2 * i, 14 - 2 * i, 14 - 2 * i], outline=c, width=1)


def graph3d(d):
    for k in range(4):
        y = 12 - 2 * k
        d.line([(1 + k, y), (4 + k, y - 1), (6 + k, y - 6 + k), (8 + k, y - 1), (11 + k, y)], fill=[RED, BLUE, GREEN, PURPLE][k])


def surface(d):
    d.polygon([(1, 10), (8, 13), (14, 9), (7, 6)], fill=(198, 255, 198), outline=INK)
    d.polygon([(4, 9), (8, 3), (11, 9)], fill=(235, 50, 50), outline=INK)


def model3d(d):
    d.polygon([(3, 5), (8, 2), (13, 5), (8, 8)], fill=(160, 200, 240), outline=INK)
    d.polygon([(3, 5), (8, 8), (8, 14), (3, 11)], fill=BLUE, outline=INK)
    d.polygon([(8, 8), (13, 5), (13, 11), (8, 14)], fill=(90, 130, 200), outline=INK)


def chart(d):
    d.rectangle([1, 1, 14, 14], fill=PAPER, outline=INK)
    for x, h in ((3, 4), (6, 7), (9, 5), (12, 9)):
        d.line([(x, 13), (x, 13 - h)], fill=BLUE, width=2)


def cif(d):
    page(d)
    letters(d, 4, 6, "C", RED)
    letters(d, 8, 6, "F", RED)


def arrow(direction, to_end=False, colour=BLUE):
    """A view step: an arrow, with a bar at its head when it goes to the end."""
    def draw(d):
        if direction in ("left", "right"):
            head, tail = (2, 14) if direction == "left" else (14, 2)
            s = 1 if direction == "left" else -1
            d.line([(tail, 8), (head + 3 * s, 8)], fill=colour, width=3)
            d.polygon([(head, 8), (head + 5 * s, 3), (head + 5 * s, 13)], fill=colour)
            if to_end:
                x = head - s
                d.line([(x, 2), (x, 14)], fill=INK, width=2)
        else:
            head, tail = (2, 14) if direction == "up" else (14, 2)
            s = 1 if direction == "up" else -1
            d.line([(8, tail), (8, head + 3 * s)], fill=colour, width=3)
            d.polygon([(8, head), (3, head + 5 * s), (13, head + 5 * s)], fill=colour)
    return draw


def contract(d):
    d.line([(1, 8), (14, 8)], fill=INK)
    d.polygon([(1, 8), (5, 4), (5, 12)], fill=BLUE)
    d.polygon([(14, 8), (10, 4), (10, 12)], fill=BLUE)


def expand(d):
    d.line([(1, 8), (14, 8)], fill=INK)
    d.polygon([(6, 8), (2, 4), (2, 12)], fill=BLUE)
    d.polygon([(9, 8), (13, 4), (13, 12)], fill=BLUE)


def pointer(d):
    d.polygon([(3, 1), (3, 13), (6, 10), (9, 15), (11, 14), (8, 9), (12, 9)], fill=PAPER, outline=INK)


def shift_all(d):
    for (x1, y1), (x2, y2) in (((8, 1), (8, 14)), ((1, 8), (14, 8))):
        d.line([(x1, y1), (x2, y2)], fill=INK)
    for pts in ([(8, 0), (5, 3), (11, 3)], [(8, 15), (5, 12), (11, 12)], [(0, 8), (3, 5), (3, 11)],
                [(15, 8), (12, 5), (12, 11)]):
        d.polygon(pts, fill=INK)
    curve(d, RED, (2, 4, 13, 10))


def focus(d):
    d.rectangle([1, 1, 14, 14], outline=INK)
    d.line([(8, 2), (8, 5)], fill=RED)
    d.line([(8, 10), (8, 13)], fill=RED)
    d.line([(2, 8), (5, 8)], fill=RED)
    d.line([(10, 8), (13, 8)], fill=RED)
    d.ellipse([5, 5, 10, 10], outline=RED)


def play(d):
    d.polygon([(4, 2), (13, 8), (4, 14)], fill=GREEN, outline=INK)


def back_to_start(d):
    d.rectangle([2, 3, 4, 13], fill=BLUE, outline=INK)
    d.polygon([(13, 2), (5, 8), (13, 14)], fill=BLUE, outline=INK)


def pause(d):
    d.rectangle([3, 3, 6, 13], fill=BLUE, outline=INK)
    d.rectangle([9, 3, 12, 13], fill=BLUE, outline=INK)


def close_player(d):
    d.line([(3, 3), (12, 12)], fill=RED, width=3)
    d.line([(12, 3), (3, 12)], fill=RED, width=3)


def step(d):
    d.polygon([(2, 2), (10, 8), (2, 14)], fill=BLUE, outline=INK)
    d.rectangle([11, 3, 13, 13], fill=BLUE, outline=INK)


# Command number, picture name, how it is drawn; in the order of the toolbars, then the
# bitmaps of the buttons of the profile player (dialog 147), by bitmap number.
ICONS = [
    (40014, "open_pattern", open_pattern),
    (40044, "save_graphic", save_graphic),
    (40122, "print", printer),
    (40095, "fit_enable", tool("fit", True)),
    (40099, "fit_disable", tool("fit", False)),
    (40096, "peaks_enable", tool("peaks", True)),
    (40097, "peaks_disable", tool("peaks", False)),
    (40138, "background_enable", tool("background", True)),
    (40139, "background_disable", tool("background", False)),
    (40110, "excluded", excluded),
    (40027, "graph2d", graph2d),
    (40031, "contour", contour),
    (40028, "graph3d", graph3d),
    (40125, "surface", surface),
    (40022, "model3d", model3d),
    (40104, "edit_pcr", edit_page),
    (40117, "pcr_editor", badge(ORANGE, "E")),
    (40129, "bond_valence", badge(GREEN, "T")),
    (40134, "fourier", badge(PURPLE, "N")),
    (40142, "irreps", badge((0, 130, 130), "V")),
    (40135, "refinement", badge(RED, "K")),
    (40016, "open_prf", open_prf),
    (40108, "studio", badge(BLUE, "S")),
    (40112, "calculator", badge(GREY, "C")),
    (40153, "cif", cif),
    (40161, "sequential", badge(RED, "KS")),
    (40155, "sequential_results", chart),
    (40188, "dicvol", badge((90, 90, 90), "D")),
    (40140, "crystal_calc", badge(GREY, "?")),
    (40143, "crystal_calc_multi", badge(GREY, "?")),
    (40128, "console", console),
    (40132, "explorer", explorer),
    (40107, "text_editor", text_editor),
    (40130, "home_page", web),
    (40019, "reset", reset),
    (40005, "exit", exit_),
    (40133, "all_left", arrow("left", True)),
    (40106, "left", arrow("left")),
    (40109, "right", arrow("right")),
    (40116, "all_right", arrow("right", True)),
    (40118, "up", arrow("up")),
    (40119, "down", arrow("down")),
    (40136, "contract", contract),
    (40137, "expand", expand),
    (40113, "pointer", pointer),
    (40105, "shift_all", shift_all),
    (40021, "focus", focus),
    (2002, "play", play),
    (2003, "back_to_start", back_to_start),
    (2004, "pause", pause),
    (2005, "close_player", close_player),
    (2006, "step", step),
]


def main():
    os.makedirs(OUT, exist_ok=True)
    for _, name, draw in ICONS:
        img = Image.new("RGBA", (16, 16), (0, 0, 0, 0))
        draw(ImageDraw.Draw(img))
        img.save(os.path.join(OUT, "tavimore_%s.png" % name), optimize=False)


if __name__ == "__main__":
    main()
