"""Reads the kit's picture files with outside readers, for the windowed tests.

    check_pictures.py DXF_FILE N_ENTITIES TEXT [IMAGE RAW WIDTH HEIGHT]...

ezdxf must read the DXF file and find N_ENTITIES entities in its model space, one of them a
text reading TEXT (its \\U+XXXX escapes decoded by ezdxf's recovering loader); Pillow must
read every IMAGE (BMP, PCX, PNG) to exactly the RGB pixels of RAW (the RGBA buffer the
kit encoded, top row first). Exit status 0 when all agree, 1 on a difference, 77 when
ezdxf or Pillow is not installed (the test then skips).
"""
import sys

try:
    import ezdxf
    import ezdxf.recover
    from PIL import Image
except ImportError as e:
    print("missing:", e)
    sys.exit(77)


def main(argv):
    dxf, n, text = argv[1], int(argv[2]), argv[3]
    doc = ezdxf.readfile(dxf)
    got = len(list(doc.modelspace()))
    if got != n:
        print(f"{dxf}: {got} entities, expected {n}")
        return 1
    doc, _ = ezdxf.recover.readfile(dxf)
    texts = [e.dxf.text for e in doc.modelspace() if e.dxftype() == "TEXT"]
    if text not in texts:
        print(f"{dxf}: no text {text!r} among {texts}")
        return 1
    rest = argv[4:]
    for i in range(0, len(rest), 4):
        image, raw, w, h = rest[i], rest[i + 1], int(rest[i + 2]), int(rest[i + 3])
        with open(raw, "rb") as f:
            rgba = f.read()
        want = bytes(b for j, b in enumerate(rgba) if j % 4 != 3)
        img = Image.open(image)
        if img.size != (w, h):
            print(f"{image}: size {img.size}, expected {(w, h)}")
            return 1
        if img.convert("RGB").tobytes() != want:
            print(f"{image}: pixels differ from the buffer")
            return 1
    return 0


sys.exit(main(sys.argv))
