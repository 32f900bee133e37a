#!/usr/bin/python3
"""Measured layout cases of the text-layout runtime: what gfortran's run time writes and reads.

Source: gfortran (GNU Fortran 12 run time), the reference for edit-descriptor and
list-directed input and output. Each input row (kind, format, inputs) becomes a small
Fortran program that performs the statement with the format given at run time (so a bad
format gives an iostat, not a compile error), and the row's expected column is what that
program measured:
  - writes: the records written to standard output, joined by "\\n", as a JSON string, or
    "error iostat=N (message)" when the statement fails;
  - internal writes: the destination text afterwards, and the status;
  - reads: every target after each statement ("unchanged" when the read left the preset
    sentinel in place; reals spelled with 9 significant digits for real(4) and the
    shortest round-trip digits for real(8), texts as JSON strings) and the iostat with
    gfortran's own message in parentheses;
  - binary: the bytes of an unformatted sequential file.

Inputs: tools/data/format_case_inputs.tsv (the cases of the runtime's design, taken once
from its measured table), tools/data/format_departure_inputs.tsv (cases where the
runtime once disagreed with gfortran) and tools/data/format_listing_inputs.tsv (the
layouts of the per-cycle results listing, whose records depend on reversion and on
items running out). Outputs, one row per input row in the same order:
    runtime/tests/data/format-cases.tsv
    runtime/tests/data/format-departures.tsv
    runtime/tests/data/format-listings.tsv
with the columns kind, format, inputs, expected. The row syntax is described in
runtime/tests/case_table.h. The output is deterministic (no randomness, no timings).

Run: /usr/bin/python3 tools/gen_format_cases.py     (needs gfortran on PATH)
     /usr/bin/python3 tools/gen_format_cases.py --check   (compares with the committed files)
"""
import concurrent.futures
import json
import math
import os
import re
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TABLES = [
    ("tools/data/format_case_inputs.tsv", "runtime/tests/data/format-cases.tsv"),
    ("tools/data/format_departure_inputs.tsv", "runtime/tests/data/format-departures.tsv"),
    ("tools/data/format_listing_inputs.tsv", "runtime/tests/data/format-listings.tsv"),
    ("tools/data/format_profile_inputs.tsv", "runtime/tests/data/format-profile.tsv"),
]

INT_SENTINEL = -1234567
R4_SENTINEL = -9876.5
R8_SENTINEL = -98765.4321
TEXT_FILL = "Z"


# ---- small syntax of the rows (the same as runtime/tests/case_table.h) -------------------

def split_outside_quotes(s, sep):
    parts, start, inq, i = [], 0, False, 0
    while i < len(s):
        c = s[i]
        if inq:
            if c == "\\":
                i += 1
            elif c == '"':
                inq = False
        elif c == '"':
            inq = True
        elif s.startswith(sep, i):
            parts.append(s[start:i])
            i += len(sep)
            start = i
            continue
        i += 1
    parts.append(s[start:])
    return parts


def json_at(s, pos):
    """Decodes the JSON string starting at s[pos]; returns (text, position after it)."""
    dec = json.JSONDecoder()
    val, end = dec.raw_decode(s, pos)
    return val, end


def fortran_text(text):
    """A Fortran character expression for any text (non-printing characters via achar)."""
    if text == "":
        return "''"
    pieces, cur = [], ""
    for ch in text:
        o = ord(ch)
        if 32 <= o < 127:
            cur += "''" if ch == "'" else ch
        else:
            if cur:
                pieces.append("'" + cur + "'")
                cur = ""
            pieces.append("achar(%d)" % o)
    if cur:
        pieces.append("'" + cur + "'")
    # Long literals are split so that no source line passes the free-form limit.
    out = []
    for p in pieces:
        while p.startswith("'") and len(p) > 90:
            cut = 80
            while p[cut - 1] == "'" and p[cut - 2] != "'":
                cut -= 1
            out.append(p[:cut] + "'")
            p = "'" + p[cut:]
        out.append(p)
    return " // &\n      ".join(out)


def real_expr(text, kind):
    t = text.strip().lower()
    neg = t.startswith("-")
    body = t.lstrip("+-")
    if body in ("inf", "infinity"):
        e = "ieee_value(0.0_%d, ieee_positive_inf)" % kind
        return "-" + e if neg else e
    if body == "nan":
        e = "ieee_value(0.0_%d, ieee_quiet_nan)" % kind
        return "-" + e if neg else e
    if float(body) == 0.0 and neg:
        return "sign(0.0_%d, -1.0_%d)" % (kind, kind)
    if "." not in body and "e" not in body:
        body += ".0"
    return ("-" if neg else "") + body + "_%d" % kind


def parse_items(text):
    """'r4:1.5 | i4:3 | a:"x"' -> [(type, fortran expression)]."""
    text = text.strip()
    if text in ("", "(no items)"):
        return []
    items = []
    for part in split_outside_quotes(text, " | "):
        part = part.strip()
        ty, val = part.split(":", 1)
        if ty == "a":
            s, _ = json_at(val, 0)
            items.append(("a", fortran_text(s), len(s)))
        elif ty == "i4":
            v = int(val)
            items.append(("i4", "(-2147483647-1)" if v == -2147483648 else str(v), 0))
        elif ty in ("r4", "r8"):
            items.append((ty, real_expr(val, 4 if ty == "r4" else 8), 0))
        elif ty == "l4":
            items.append(("l4", ".true." if val.strip()[:1] in "Tt" else ".false.", 0))
        else:
            raise ValueError("bad item " + part)
    return items


FTYPE = {"i4": "integer(4)", "r4": "real(4)", "r8": "real(8)", "l4": "logical(4)"}


def item_decls(items, prefix):
    decl, init = [], []
    for k, (ty, expr, n) in enumerate(items):
        name = "%s%d" % (prefix, k + 1)
        if ty == "a":
            decl.append("character(len=%d) :: %s" % (n, name))
        else:
            decl.append("%s :: %s" % (FTYPE[ty], name))
        init.append("%s = %s" % (name, expr))
    names = ", ".join("%s%d" % (prefix, k + 1) for k in range(len(items)))
    return decl, init, names


PROLOGUE = """program case
  use, intrinsic :: ieee_arithmetic
  implicit none
  integer :: ios, j
  character(len=512) :: msg
  character(len=:), allocatable :: f
"""


def program(decls, body):
    lines = [PROLOGUE]
    lines += ["  " + d for d in decls]
    lines += ["  j = 0", "  msg = ''"]
    lines += ["  " + b for b in body]
    lines.append("end program case\n")
    return "\n".join(lines)


def status_line():
    return ["write(0,'(a,i0)') 'IOSTAT ', ios", "write(0,'(a)') 'IOMSG ' // trim(msg)"]


# ---- one program per kind of row -----------------------------------------------------------

def write_program(fmt, inputs):
    items = parse_items(inputs)
    decl, init, names = item_decls(items, "v")
    body = init + ["f = " + fortran_text(fmt)]
    if fmt == "*":
        body.append("write(*, *, iostat=ios, iomsg=msg) " + names)
    else:
        body.append("write(*, fmt=f, iostat=ios, iomsg=msg) " + names)
    body += status_line()
    return program(decl, body)


def noadvance_program(fmt, inputs):
    stmts = split_outside_quotes(fmt.replace(", then ", " then "), " then ")
    ins = split_outside_quotes(inputs, " ; ")
    decl, body = [], []
    for s, (st, it) in enumerate(zip(stmts, ins)):
        st = st.strip()
        adv = ""
        if " advance='no'" in st:
            st = st.replace(" advance='no'", "")
            adv = ", advance='no'"
        items = parse_items(it)
        d, init, names = item_decls(items, "s%dv" % (s + 1))
        decl += d
        body += init + ["f = " + fortran_text(st), "write(*, fmt=f, iostat=ios, iomsg=msg%s) %s" % (adv, names)]
    body += status_line()
    return program(decl, body)


def dump_text(name, n):
    if n == 0:
        return ["write(*,'(a)') 'A '"]
    return ["write(*,'(a,*(z2.2))') 'A ', (ichar(%s(j:j)), j = 1, %d)" % (name, n)]


def internal_write_program(fmt, inputs):
    parts = split_outside_quotes(inputs, " | ")
    dest, items_text = parts[0].strip(), " | ".join(parts[1:])
    items = parse_items(items_text)
    decl, init, names = item_decls(items, "v")
    q = dest.find('"')
    start = json_at(dest, q)[0] if q >= 0 else None
    body = init + ["f = " + fortran_text(fmt)]
    unit = "f" if fmt != "*" else "*"
    fmtarg = "fmt=f" if fmt != "*" else "*"
    m = re.match(r"into positions (\d+)-(\d+) of", dest)
    if m:
        a, b = int(m.group(1)), int(m.group(2))
        decl.append("character(len=%d) :: d" % len(start))
        body += ["d = " + fortran_text(start),
                 "write(d(%d:%d), %s, iostat=ios, iomsg=msg) %s" % (a, b, fmtarg, names)]
        body += dump_text("d", len(start))
    elif "array(" in dest:
        m = re.match(r"into a(\d+) array\((\d+)\)", dest)
        w, n = int(m.group(1)), int(m.group(2))
        decl.append("character(len=%d) :: d(%d)" % (w, n))
        body += ["d = " + fortran_text(start), "write(d, %s, iostat=ios, iomsg=msg) %s" % (fmtarg, names)]
        for k in range(n):
            body += dump_text("d(%d)" % (k + 1), w)
    else:
        w = int(re.match(r"into a(\d+)", dest).group(1))
        decl.append("character(len=%d) :: d" % w)
        body += ["d = " + fortran_text(start if start is not None else TEXT_FILL * w),
                 "write(d, %s, iostat=ios, iomsg=msg) %s" % (fmtarg, names)]
        body += dump_text("d", w)
    del unit
    body += status_line()
    return program(decl, body)


class ReadInput:
    def __init__(self, text):
        text = text.strip()
        q = text.index('"')
        self.source = text[:q].strip()
        self.text, pos = json_at(text, q)
        rest = text[pos:].strip()
        self.note = ""
        if rest.startswith("("):
            close = rest.index(")")
            self.note = rest[1:close]
            rest = rest[close + 1:].strip()
        self.no_final_newline = "no line end" in self.note
        if rest[:1] in (",", ";"):
            rest = rest[1:].strip()
        self.preset = True
        p = rest.find(" preset to ")
        if p >= 0:
            self.preset = rest[p + 11:].strip()[:1] in "Tt"
            rest = rest[:p]
        repeat = 3 if rest.startswith("three reads") else 2 if rest.startswith("two reads") else 1
        lists = rest[rest.index("into ") + 5:]
        self.statements = [[t.strip() for t in st.split(",")] for st in split_outside_quotes(lists, " then ")]
        while len(self.statements) < repeat:
            self.statements.append(self.statements[0])

    def file_bytes(self):
        if self.no_final_newline or self.text.endswith("\n"):
            return self.text
        return self.text + "\n"


def read_program(fmt, inputs, workdir):
    ri = ReadInput(inputs)
    fmts = [f.strip() for f in fmt.split(";")] if "; " in fmt else [fmt] * len(ri.statements)
    decl, body = [], []
    if ri.source == "file":
        with open(os.path.join(workdir, "in.txt"), "wb") as fh:
            fh.write(ri.file_bytes().encode("latin-1"))
        body.append("open(10, file='in.txt', status='old', action='read')")
    else:
        n = 512 if ri.source == "internal(512)" else len(ri.text)
        decl.append("character(len=%d) :: src" % max(n, 1))
        body.append("src = " + fortran_text(ri.text))
        if n == 0:
            decl[-1] = "character(len=0) :: src"
    for s, types in enumerate(ri.statements):
        names = []
        for k, ty in enumerate(types):
            name = "t%d_%d" % (s + 1, k + 1)
            names.append(name)
            if ty.startswith("a"):
                decl.append("character(len=%d) :: %s" % (int(ty[1:]), name))
                body.append("%s = repeat('%s', %d)" % (name, TEXT_FILL, int(ty[1:])))
            else:
                decl.append("%s :: %s" % (FTYPE[ty], name))
                init = {"i4": str(INT_SENTINEL), "r4": "%r_4" % R4_SENTINEL, "r8": "%r_8" % R8_SENTINEL,
                        "l4": ".true." if ri.preset else ".false."}[ty]
                body.append("%s = %s" % (name, init))
        unit = "10" if ri.source == "file" else "src"
        f = fmts[s] if s < len(fmts) else fmts[-1]
        if f == "*":
            body.append("read(%s, *, iostat=ios, iomsg=msg) %s" % (unit, ", ".join(names)))
        else:
            body += ["f = " + fortran_text(f), "read(%s, fmt=f, iostat=ios, iomsg=msg) %s" % (unit, ", ".join(names))]
        for name, ty in zip(names, types):
            if ty == "i4":
                body.append("write(*,'(a,i0)') 'I ', %s" % name)
            elif ty == "r4":
                body.append("write(*,'(a,z8.8)') 'R4 ', transfer(%s, 0_4)" % name)
            elif ty == "r8":
                body.append("write(*,'(a,z16.16)') 'R8 ', transfer(%s, 0_8)" % name)
            elif ty == "l4":
                body.append("write(*,'(a,l1)') 'L ', %s" % name)
            else:
                body += dump_text(name, int(ty[1:]))
        body.append("write(*,'(a,i0)') 'S ', ios")
        body.append("write(*,'(a)') 'M ' // trim(msg)")
        body.append("msg = ''")
    return program(decl, body), ri, fmts


def binary_program(fmt):
    if "no items" in fmt:
        body = ["open(11, file='out.bin', form='unformatted', access='sequential', status='replace')",
                "write(11)", "close(11)"]
    else:
        body = ["open(11, file='out.bin', form='unformatted', access='sequential', status='replace')",
                "write(11) 7_4, 1.5_4, .true., .false., 'ab'", "close(11)"]
    return program([], body + ["ios = 0"] + status_line())


# ---- measuring ---------------------------------------------------------------------------

def run_fortran(source, workdir):
    src = os.path.join(workdir, "case.f90")
    exe = os.path.join(workdir, "case")
    with open(src, "w") as fh:
        fh.write(source)
    r = subprocess.run(["gfortran", "-O0", "-ffree-line-length-none", "-o", exe, src],
                       capture_output=True, text=True)
    if r.returncode != 0:
        raise RuntimeError("gfortran failed:\n" + source + "\n" + r.stderr)
    r = subprocess.run([exe], capture_output=True, cwd=workdir, timeout=60)
    return r.stdout.decode("latin-1"), r.stderr.decode("latin-1")


def status_of(err):
    ios, msg = 0, ""
    for ln in err.splitlines():
        if ln.startswith("IOSTAT "):
            ios = int(ln[7:])
        elif ln.startswith("IOMSG "):
            msg = ln[6:].strip()
    return ios, msg


def jtext(s):
    return json.dumps(s, ensure_ascii=True)


def hex_text(h):
    return bytes.fromhex(h).decode("latin-1")


def spell_r4(bits):
    x = struct.unpack("<f", struct.pack("<I", bits))[0]
    return spell_real(x, bits >> 31, "%.9g")


def spell_r8(bits):
    x = struct.unpack("<d", struct.pack("<Q", bits))[0]
    return spell_real(x, bits >> 63, None)


def spell_real(x, sign, fmt):
    if math.isnan(x):
        return "-NaN" if sign else "NaN"
    if math.isinf(x):
        return "-Inf" if x < 0 else "Inf"
    if x == 0.0:
        return "-0.0" if sign else "0.0"
    return fmt % x if fmt else repr(x)


def read_values(out, types, preset):
    """Parses the dump of one statement's targets; returns the expected text and the rest."""
    lines = out
    vals = []
    for ty in types:
        ln = lines.pop(0)
        tag, _, v = ln.partition(" ")
        if ty == "i4":
            vals.append("i4=" + ("unchanged" if int(v) == INT_SENTINEL else str(int(v))))
        elif ty == "r4":
            bits = int(v, 16)
            same = bits == struct.unpack("<I", struct.pack("<f", R4_SENTINEL))[0]
            vals.append("r4=" + ("unchanged" if same else spell_r4(bits)))
        elif ty == "r8":
            bits = int(v, 16)
            same = bits == struct.unpack("<Q", struct.pack("<d", R8_SENTINEL))[0]
            vals.append("r8=" + ("unchanged" if same else spell_r8(bits)))
        elif ty == "l4":
            vals.append("l4=" + v.strip())
        else:
            t = hex_text(v.strip())
            vals.append("%s=%s" % (ty, "unchanged" if t == TEXT_FILL * len(t) and len(t) > 0 else jtext(t)))
    ios = int(lines.pop(0)[2:])
    msg = lines.pop(0)[2:].strip()
    return vals, ios, msg


def with_status(ios, msg):
    s = "iostat=%d" % ios
    if ios != 0 and msg:
        s += " (" + msg + ")"
    return s


def measure(row, workdir):
    kind, fmt, inputs = row
    if kind in ("write", "write-optional", "write-error", "write-list"):
        out, err = run_fortran(write_program(fmt, inputs), workdir)
        ios, msg = status_of(err)
        if ios != 0:
            return "error iostat=%d (%s)" % (ios, msg)
        text = out[:-1] if out.endswith("\n") else out
        if kind == "write-list":
            return jtext(text)
        return jtext(text)
    if kind == "write-noadvance":
        out, err = run_fortran(noadvance_program(fmt, inputs), workdir)
        ios, msg = status_of(err)
        if ios != 0:
            return "error iostat=%d (%s)" % (ios, msg)
        return jtext(out[:-1] if out.endswith("\n") else out)
    if kind == "write-internal":
        out, err = run_fortran(internal_write_program(fmt, inputs), workdir)
        ios, msg = status_of(err)
        texts = [hex_text(ln[2:].strip()) for ln in out.splitlines() if ln.startswith("A ")]
        if ios != 0:
            return "error iostat=%d (%s)" % (ios, msg)
        if "array(" in inputs:
            return "[" + ",".join(jtext(t) for t in texts) + "] ; iostat=0"
        return jtext(texts[0]) + " ; iostat=0"
    if kind.startswith("read"):
        source, ri, fmts = read_program(fmt, inputs, workdir)
        out, _ = run_fortran(source, workdir)
        lines = out.splitlines()
        stmts = []
        last = (0, "")
        for s, types in enumerate(ri.statements):
            vals, ios, msg = read_values(lines, types, ri.preset)
            last = (ios, msg)
            prefix = "[%s] " % fmts[s] if "; " in fmt else ""
            stmts.append(prefix + " | ".join(vals) + " ; " + with_status(ios, msg))
        if kind == "read-error":
            return "error iostat=%d (%s)" % last
        return " ;; ".join(stmts)
    if kind == "binary":
        run_fortran(binary_program(fmt), workdir)
        with open(os.path.join(workdir, "out.bin"), "rb") as fh:
            data = fh.read()
        return " ".join("%02x" % b for b in data)
    raise ValueError("unknown kind " + kind)


def measure_row(row):
    with tempfile.TemporaryDirectory(prefix="kvcase") as d:
        return measure(row, d)


def load_inputs(path):
    rows = []
    with open(os.path.join(ROOT, path), encoding="latin-1") as fh:
        for n, ln in enumerate(fh):
            ln = ln.rstrip("\n")
            if n == 0 or not ln or ln.startswith("#"):
                continue
            kind, fmt, inputs = ln.split("\t")[:3]
            rows.append((kind, fmt, inputs))
    return rows


def generate(inputs_path):
    rows = load_inputs(inputs_path)
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        expected = list(pool.map(measure_row, rows))
    out = ["kind\tformat\tinputs\texpected"]
    out += ["\t".join(r + (e,)) for r, e in zip(rows, expected)]
    return "\n".join(out) + "\n"


def main():
    check = "--check" in sys.argv[1:]
    ok = True
    for src, dst in TABLES:
        text = generate(src)
        path = os.path.join(ROOT, dst)
        if check:
            with open(path, encoding="latin-1") as fh:
                same = fh.read() == text
            print(("same     " if same else "DIFFERS  ") + dst)
            ok = ok and same
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="latin-1", newline="\n") as fh:
                fh.write(text)
            print("wrote " + dst)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
