// Form-factor, multipolar and SASH atom lines written: the two pairs of the nuclear form, the
// orbital and multipole layouts of the mixed form with their exponents and local frame, the
// SASH matrix and term lines, and the betas of line kind 5. Each atom's SASH or frame record
// is the one its Spc names.
#include <cstdlib>

#include "refinement/control_file/kv_atom_lines_detail.h"

namespace kv::atom_lines {

namespace {

// n values from slot lo with the trailing mark (nothing when empty), then their n codes.
void write_group(PcrOutput& out, int32_t a, int32_t lo, int32_t n, std::string_view value_fmt,
                 std::string_view code_fmt, std::string_view mark = {}) {
  // Values and codes are gathered in the same slot order, so a code lands under its value as long
  // as both layouts keep the same field widths. With lo 47 and n 4 the slots are 47 to 50.
  fio::OutItems v, c;
  for (int32_t k = lo; k < lo + n; ++k) {
    fio::add_item(v, xl(a, k));
    fio::add_item(c, code_of(a, k));
  }
  // The mark joins the value list alone, so value_fmt needs a closing "a" when a mark is passed
  // and none otherwise.
  if (!mark.empty()) fio::add_item(v, mark);
  out.put_items(fio::format(value_fmt), v);
  out.put_items(fio::format(code_fmt), c);
}

void write_seven(PcrOutput& out, int32_t a, int32_t lo, std::string_view mark = {}) {
  write_group(out, a, lo, 7, mark.empty() ? "(7f10.5)" : "(7f10.5,a)", "(7f10.2)", mark);
}

// Spc counts from 1 and the store from 0, so Spc 1 picks element 0. Zero, a negative number or one
// above N_FF_OBJECTS gives null, on which the SASH lines are left out.
Harm_Set* harm_set_of(int32_t a) {
  const int32_t k = atom(a).Spc;
  if (k < 1 || k > N_FF_OBJECTS) return nullptr;
  return &model().Harm_Sets.at(std::size_t(k - 1));
}

// Uses the same Spc as harm_set_of but looks in Local_Frames; the atom's type decides which of the
// two stores the number refers to.
Local_Frame_Record* frame_of(int32_t a) {
  const int32_t k = atom(a).Spc;
  if (k < 1 || k > N_FF_OBJECTS) return nullptr;
  return &model().Local_Frames.at(std::size_t(k - 1));
}

// The matrix line by columns, then the term line: "ylmp" triples or "klj" pairs, all on one
// line as the reader takes them; a set without terms gets "  0", which reads back as none.
void write_sash_lines(PcrOutput& out, int32_t a) {
  const Harm_Set* h = harm_set_of(a);
  if (!h) return;
  fio::OutItems m;
  fio::add_item(m, h->Kind);
  fio::add_item(m, h->N);
  // The row index runs fastest: (1,1), (2,1), (3,1), then (1,2). Swapping the loops would write
  // the transposed matrix.
  for (int32_t j = 1; j <= 3; ++j)
    for (int32_t i = 1; i <= 3; ++i) fio::add_item(m, h->Matrix(i, j));
  out.put_items(fio::format("(a,i3,9f8.4)"), m);
  // "ylmp" must match in full, while for "klj" three leading characters are enough. A set of
  // another kind ends with its matrix line.
  const bool ylmp = h->Kind.view() == "ylmp", klj = h->Kind.view().substr(0, 3) == "klj";
  if (!ylmp && !klj) return;
  if (h->N <= 0) return out.put("(i3)", 0);
  fio::OutItems t;
  // The bound of 12 equals the repeat count in both layouts, which keeps the terms on one line:
  // twelve triples take 12 x (1 + 9) = 120 columns, twelve pairs 12 x (2 + 6) = 96.
  for (int32_t j = 1; j <= h->N && j <= 12; ++j)
    for (int32_t i = 1; i <= (ylmp ? 3 : 2); ++i) fio::add_item(t, h->Terms(i, j));
  out.put_items(fio::format(ylmp ? "(12(1x,3i3))" : "(12(2x,2i3))"), t);
}

// Title and integers travel as one item list, and the slash in the layout moves the integers to
// the line below the title. Pass n as 6, 3 or 2, because another count would fall into the
// two-integer layout.
void write_exponents(PcrOutput& out, int32_t a, std::string_view title, int32_t n) {
  const Local_Frame_Record* r = frame_of(a);
  if (!r) return;
  fio::OutItems e;
  fio::add_item(e, title);
  for (int32_t i = 1; i <= n; ++i) fio::add_item(e, r->Exponents(i));
  out.put_items(fio::format(n == 6 ? "(a/6i3)" : n == 3 ? "(a/3i3)" : "(a/2i3)"), e);
}

void write_local_frame(PcrOutput& out, int32_t a) {
  const Local_Frame_Record* r = frame_of(a);
  if (!r) return;
  // A frame defined from atoms goes out as its held text, not as numbers; otherwise the angle and
  // the three axis components are written.
  if (r->From_Atoms) {
    out.put("(a)", "! Ia  Ip   Atom1   Atom2   Atom3   Atom4  <-- Info to calculate local Cartesian frame");
    out.put("(a)", r->Frame_Text.trimmed());
  } else {
    out.put("(a)", "! Angle and axis of rotation matrix to local orthogonal frame");
    out.put("(f8.4,2x,3f8.4)", r->Angle, r->Axis(1), r->Axis(2), r->Axis(3));
  }
}

// Covers slots 19 to 50 in order: four groups of seven (19-25, 26-32, 33-39, 40-46) and a last one
// of four (47-50). A heading's labels follow the slot order, so the two must change together.
void write_multipole(PcrOutput& out, int32_t a) {
  out.put("(a)", "!   A(00+)   Zed(s1)    B(00+)   Zed(s2)    A(11-)    A(10+)    A(11+)   ");
  write_seven(out, a, 19, " <-Multipole");
  out.put("(a)", "!   Zed(1)    A(22-)    A(21-)    A(20+)    A(21+)    A(22+)    Zed(2)  ");
  write_seven(out, a, 26);
  out.put("(a)", "!   A(33-)    A(32-)    A(31-)    A(30+)    A(31+)    A(32+)    A(33+) ");
  write_seven(out, a, 33);
  out.put("(a)", "!   Zed(3)    A(44-)    A(43-)    A(42-)    A(41-)    A(40+)    A(41+) ");
  write_seven(out, a, 40);
  out.put("(a)", "!   A(42+)    A(43+)    A(44+)    Zed(4)");
  write_group(out, a, 47, 4, "(4f10.5)", "(4f10.2)");
  write_exponents(out, a, "! Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):", 6);
}

// The type fixes how many slots from 19 on are written: 14 for DIPO, 11 for QUAD, 15 for HXAP and
// 10 for the last branch, which takes whatever type is left.
void write_orbital(PcrOutput& out, int32_t a, std::string_view typ) {
  if (typ == "DIPO") {
    out.put("(a)", "!     Occ     A(11+)    A(11-)  Phi(11-)    A(10+)  Phi(10+)      Zeff");
    write_seven(out, a, 19, " <- p-orbital");
    write_seven(out, a, 26);
    write_exponents(out, a, "! Exponent(n) & Radial Model :", 2);
  } else if (typ == "QUAD") {
    out.put("(a)", "!      Occ    A(22+)    A(22-)  Phi(22-)    A(21+)  Phi(21+)    A(21-)");
    write_seven(out, a, 19, " <- d-orbital");
    out.put("(a)", "! Phi(21-)    A(20+)  Phi(20+)      Zeff");
    write_group(out, a, 26, 4, "(4f10.5)", "(4f10.2)");
    write_exponents(out, a, "! Exponent(n) & Radial Model :", 2);
  } else if (typ == "HXAP") {
    out.put("(a)", "!      Occ    A(33+)    A(33-)  Phi(33-)    A(32+)  Phi(32+)    A(32-)");
    write_seven(out, a, 19, " <- f-orbital");
    out.put("(a)", "! Phi(32-)    A(31+)  Phi(31+)    A(31-)  Phi(31-)    A(30+)  Phi(30+)");
    write_seven(out, a, 26);
    out.put("(a)", "!     Zeff");
    write_group(out, a, 33, 1, "(f10.5)", "(f10.2)");
    write_exponents(out, a, "! Exponent(n) & Radial Model :", 2);
  } else {  // DISP
    out.put("(a)", "!     Occ     A(11+)    A(11-)  Phi(11-)    A(10+)  Phi(10+)    A(00+) ");
    write_seven(out, a, 19, " <- sp-hybrid orbital");
    out.put("(a)", "! Phi(00+)   Zeff(p)   Zeff(s)");
    write_group(out, a, 26, 3, "(3f10.5)", "(3f10.2)");
    write_exponents(out, a, "! Exponents(np, ns) & Radial Model :", 3);
  }
}

// The order of the blocks is the file layout: parameters, then local frame or SASH lines, then
// betas. SASH is not a multipolar type, so it takes the two general groups before its matrix.
void write_mixed(PcrOutput& out, int32_t a) {
  const std::string_view typ = atom(a).Typ.view();
  const bool multipolar = is_multipolar_type(typ);
  if (typ == "MULT") write_multipole(out, a);
  else if (multipolar) write_orbital(out, a, typ);
  else {
    write_seven(out, a, 19, " <-FormFactor");
    write_seven(out, a, 26);
  }
  if (multipolar) write_local_frame(out, a);
  if (typ == "SASH") write_sash_lines(out, a);
  if (atom(a).N_t == 5) {
    out.put("(a)", "! Anisotropic displacement parameters (bet11, bet22, bet33, bet12, bet13, bet23)");
    write_group(out, a, 13, 6, "(6f10.5,a)", "(6f10.2)", " <-Betas");
  }
}

void write_nuclear(PcrOutput& out, int32_t a) {
  out.put("(a)", "! Form-factor refinable parameters");
  write_group(out, a, 19, 7, "(7f10.4)", "(7f10.2)");
  write_group(out, a, 26, 7, "(7f10.4)", "(7f10.2)");
  if (atom(a).Typ.view() == "SASH") write_sash_lines(out, a);
  if (atom(a).N_t == 5) {
    // The sixth beta has a field one column wider than the other five, and the code line repeats
    // the widths 9 and 10 so that its columns stay aligned.
    out.put("(4x,5f9.5,f10.5,a)", xl(a, 13), xl(a, 14), xl(a, 15), xl(a, 16), xl(a, 17), xl(a, 18),
            " <- Betas 11,22,33,12,13,21");
    out.put("(4x,5f9.2,f10.2)", code_of(a, 13), code_of(a, 14), code_of(a, 15), code_of(a, 16), code_of(a, 17),
            code_of(a, 18));
  }
}

// The multi-vector form reads the two pairs of slots 19-32, then for line kind 5 the betas.
void write_multi_vector(PcrOutput& out, int32_t a) {
  write_seven(out, a, 19, " <-FormFactor");
  write_seven(out, a, 26);
  if (atom(a).N_t == 5) write_group(out, a, 13, 6, "(6f10.5,a)", "(6f10.2)", " <-Betas");
}

}  // namespace

// write_mixed relies on this list to send types to write_orbital. A type added here without its
// own branch there would be written in the DISP layout.
bool is_multipolar_type(std::string_view typ) {
  return typ == "MULT" || typ == "DIPO" || typ == "QUAD" || typ == "HXAP" || typ == "DISP";
}

void write_form_factor_lines(PcrOutput& out, int32_t a, FfForm form) {
  switch (form) {
    case FfForm::Nuclear: return write_nuclear(out, a);
    case FfForm::Mixed: return write_mixed(out, a);
    case FfForm::Multi_Vector: return write_multi_vector(out, a);
  }
}

}  // namespace kv::atom_lines
