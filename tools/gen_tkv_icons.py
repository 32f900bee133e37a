"""Tool-bar pictures of the launcher tkv, drawn with Pillow (Debian's python3-pil), run with
/usr/bin/python3: 23 pictures of 32 x 32 pixels, one per button, a tile in its group's colour
with the program's short name. Writes toolbar/resources/icons/tkv_<command>.png."""
import os

from PIL import Image, ImageDraw, ImageFont

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "toolbar", "resources", "icons")

# (command, short name), by group; the group decides the colour.
GROUPS = [
    [(40005, "?f"), (40003, "Ed")],
    [(40006, "Pv"), (40007, "Zt"), (40102, "DV"), (40109, "T90"), (40118, "Hk")],
    [(40103, "Kd"), (40104, "KV"), (40108, "Tv"), (40111, "T06"), (40107, "3D")],
    [(40105, "Nv"), (40101, "BV"), (40110, "Vd"), (40113, "Ul"), (40106, "Br")],
    [(40117, "U1"), (40112, "U2"), (40114, "U3"), (40115, "U4")],
    [(40011, "H")],
    [(40013, "www")],
]
COLOURS = [(90, 90, 90), (40, 110, 60), (40, 90, 170), (150, 70, 150), (150, 110, 40), (190, 60, 40), (30, 130, 150)]


def main():
    os.makedirs(OUT, exist_ok=True)
    font = ImageFont.load_default()
    for colour, group in zip(COLOURS, GROUPS):
        for command, text in group:
            im = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
            d = ImageDraw.Draw(im)
            d.rounded_rectangle([1, 1, 30, 30], radius=6, fill=colour, outline=(30, 30, 30))
            box = d.textbbox((0, 0), text, font=font)
            w, h = box[2] - box[0], box[3] - box[1]
            d.text(((32 - w) / 2 - box[0], (32 - h) / 2 - box[1]), text, fill=(255, 255, 255), font=font)
            im.save(os.path.join(OUT, f"tkv_{command}.png"))


if __name__ == "__main__":
    main()
