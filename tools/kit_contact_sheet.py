#!/usr/bin/env python3
"""The contact sheet of the kit's hard copies: the live plot (3,000 points, 500 reflection
marks, a difference curve, a legend, texts outside ASCII) written through every writer and
opened by an outside reader, each rendering compared with the kit's own PNG.

    kit_contact_sheet.py KIT_PLOT_FILES [OUT_DIR]

KIT_PLOT_FILES is the kit_plot_files program of a build (build/ci/kit/kit_plot_files);
OUT_DIR (default kit/tests/gui/contact_sheet) gets sheet.png and outcome.txt. Readers:
Ghostscript (PostScript, EPS), pdftoppm (PDF), rsvg-convert (SVG), hp2xx (HP-GL), ezdxf's
Pillow backend (DXF), Pillow (BMP, PCX) and LibreOffice (CGM, `soffice --headless
--convert-to png`), all Debian packages. Run with /usr/bin/python3.

A rendering is compared with the PNG after both are turned grey and blurred (radius 2), so
that a pixel of offset or another font's shapes count little: the mean absolute difference
(0..255) and the share of pixels that differ by more than 64 levels. Fonts differ between
the readers (Nimbus Sans for PostScript's Helvetica, hp2xx's and the kit's stroke fonts,
LibreOffice's own text placement), so text accounts for most of what remains.
"""
import math
import os
import shutil
import subprocess
import sys
import tempfile

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

W, H = 960, 540          # the picture: 16:9, the page shape LibreOffice gives a CGM
ASPECT = W / H
LIMIT_MEAN, LIMIT_SHARE = 10.0, 0.05


def run(argv, cwd=None):
    r = subprocess.run(argv, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
    if r.returncode != 0:
        raise RuntimeError(f"{argv[0]} failed ({r.returncode}): {r.stdout.decode(errors='replace')[-400:]}")


def fit(img):
    return img.convert("RGB").resize((W, H), Image.LANCZOS)


def postscript_box():
    """Where the PostScript writer puts the picture on its A4 landscape page, in points."""
    page_w, page_h, margin = 842, 595, 36
    h = page_h - 2 * margin
    w = h * ASPECT
    if w > page_w - 2 * margin:
        w = page_w - 2 * margin
        h = w / ASPECT
    return (page_w - w) / 2, (page_h - h) / 2, w, h


def render_ps(d):
    r = 200
    run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", f"-r{r}", "-dTextAlphaBits=4",
         "-dGraphicsAlphaBits=4", "-sOutputFile=ps.png", "plot.ps"], cwd=d)
    page = Image.open(os.path.join(d, "ps.png"))
    ox, oy, w, h = postscript_box()
    k = r / 72
    top = page.size[1] - (oy + h) * k
    return fit(page.crop((round(ox * k), round(top), round((ox + w) * k), round(top + h * k))))


def render_eps(d):
    run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=png16m", "-r200",
         "-dTextAlphaBits=4", "-dGraphicsAlphaBits=4", "-sOutputFile=eps.png", "plot.eps"], cwd=d)
    return fit(Image.open(os.path.join(d, "eps.png")))


def render_pdf(d):
    run(["pdftoppm", "-r", "200", "-png", "-singlefile", "plot.pdf", "pdf"], cwd=d)
    page = Image.open(os.path.join(d, "pdf.png"))
    # The picture starts at the page's top left corner, as wide as the page allows.
    pw, ph = page.size
    w = min(pw, ph * ASPECT)
    return fit(page.crop((0, 0, round(w), round(w / ASPECT))))


def render_svg(d):
    run(["rsvg-convert", "-w", str(W), "-h", str(H), "-b", "white", "-o", "svg.png", "plot.svg"], cwd=d)
    return fit(Image.open(os.path.join(d, "svg.png")))


def render_hpgl(d):
    # Plotter units 0..10000 across; 40 units a millimetre. Pens 1..8: black, red, green,
    # blue, cyan, magenta, yellow, and grey drawn black.
    w_mm, h_mm = 250.0, 250.0 / ASPECT
    dpi = round(W / (w_mm / 25.4))
    run(["hp2xx", "-q", "-m", "png", "-c", "12345671", "-x", "0", "-X", "10000", "-y", "0", "-Y",
         str(10000 / ASPECT), "-w", str(w_mm), "-h", str(h_mm), "-d", str(dpi), "-f", "hpgl.png", "plot.hpgl"], cwd=d)
    return fit(Image.open(os.path.join(d, "hpgl.png")))


def render_dxf(d):
    import ezdxf.recover
    from ezdxf.addons.drawing import Frontend, RenderContext
    from ezdxf.addons.drawing.pillow import PillowBackend
    from ezdxf.addons.drawing.properties import LayoutProperties
    from ezdxf.addons.drawing.pillow import TextMode
    from ezdxf.math import BoundingBox2d
    # The recovering loader turns the \\U+XXXX escapes of DXF R12 text into characters (the
    # plain loader of ezdxf 0.18 leaves them as written).
    doc, _ = ezdxf.recover.readfile(os.path.join(d, "plot.dxf"))
    msp = doc.modelspace()
    ctx = RenderContext(doc)
    props = LayoutProperties.from_layout(msp)
    props.set_colors("#ffffff")
    backend = PillowBackend(BoundingBox2d([(0, 0), (100, 100 / ASPECT)]), image_size=(W, H), margin=0,
                            text_mode=TextMode.FILLED, dpi=96)
    Frontend(ctx, backend).draw_layout(msp, finalize=True, layout_properties=props)
    backend.export(os.path.join(d, "dxf.png"))
    return fit(Image.open(os.path.join(d, "dxf.png")))


def render_cgm(d):
    run(["soffice", "--headless", "--convert-to", "png", "--outdir", "lo", "plot.cgm"], cwd=d)
    return fit(Image.open(os.path.join(d, "lo", "plot.png")))


def render_pillow(name):
    return lambda d: fit(Image.open(os.path.join(d, name)))


def difference(a, b):
    ga = a.convert("L").filter(ImageFilter.GaussianBlur(2))
    gb = b.convert("L").filter(ImageFilter.GaussianBlur(2))
    diff = ImageChops.difference(ga, gb)
    hist = diff.histogram()
    n = W * H
    mean = sum(i * c for i, c in enumerate(hist)) / n
    share = sum(hist[65:]) / n
    return mean, share


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    program = os.path.abspath(argv[1])
    out_dir = argv[2] if len(argv) > 2 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "kit",
                                                        "tests", "gui", "contact_sheet")
    os.makedirs(out_dir, exist_ok=True)
    d = tempfile.mkdtemp(prefix="kit_sheet_")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    subprocess.run([program, d, str(W), str(H)], check=True, env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    reference = fit(Image.open(os.path.join(d, "plot.png")))
    readers = [
        ("PostScript", "Ghostscript", render_ps), ("EPS", "Ghostscript", render_eps),
        ("PDF", "pdftoppm", render_pdf), ("SVG", "rsvg-convert", render_svg),
        ("HP-GL", "hp2xx", render_hpgl), ("DXF", "ezdxf (Pillow)", render_dxf),
        ("CGM", "LibreOffice", render_cgm), ("BMP", "Pillow", render_pillow("plot.bmp")),
        ("PCX", "Pillow", render_pillow("plot.pcx")),
    ]
    cells = [("PNG (the kit's own)", reference, "")]
    lines = ["# The live plot through every writer, opened by outside readers (tools/kit_contact_sheet.py)",
             f"# {W} x {H} pixels; grey, blurred (radius 2), against the kit's PNG: mean |difference| (0..255),",
             f"# share of pixels more than 64 levels apart; a rendering passes below {LIMIT_MEAN} and {LIMIT_SHARE:.0%}.",
             f"{'format':<11} {'reader':<16} {'mean':>6} {'share':>7}  outcome"]
    failed = 0
    for fmt, reader, render in readers:
        try:
            img = render(d)
            mean, share = difference(reference, img)
            ok = mean < LIMIT_MEAN and share < LIMIT_SHARE
            failed += not ok
            lines.append(f"{fmt:<11} {reader:<16} {mean:6.2f} {share:7.2%}  {'pass' if ok else 'FAIL'}")
            cells.append((f"{fmt} by {reader}", img, f"mean {mean:.2f}, {share:.2%} apart"))
        except Exception as e:  # a reader that is missing or fails is reported, not hidden
            failed += 1
            lines.append(f"{fmt:<11} {reader:<16} {'-':>6} {'-':>7}  FAIL: {e}")
            cells.append((f"{fmt} by {reader}", Image.new("RGB", (W, H), "lightgrey"), "failed"))
    # The sheet: thumbnails of half size, three a row, each with its caption.
    tw, th, cap = W // 2, H // 2, 36
    cols = 3
    rows = math.ceil(len(cells) / cols)
    sheet = Image.new("RGB", (cols * tw, rows * (th + cap)), "white")
    draw = ImageDraw.Draw(sheet)
    try:
        font = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 14)
    except OSError:
        font = ImageFont.load_default()
    for i, (title, img, note) in enumerate(cells):
        x, y = (i % cols) * tw, (i // cols) * (th + cap)
        sheet.paste(img.resize((tw, th), Image.LANCZOS), (x, y + cap))
        draw.text((x + 6, y + 2), title, fill="black", font=font)
        draw.text((x + 6, y + 18), note, fill="dimgrey", font=font)
        draw.rectangle([x, y + cap, x + tw - 1, y + cap + th - 1], outline="grey")
    sheet.save(os.path.join(out_dir, "sheet.png"), optimize=True)
    with open(os.path.join(out_dir, "outcome.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")
    print("\n".join(lines))
    shutil.rmtree(d, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
