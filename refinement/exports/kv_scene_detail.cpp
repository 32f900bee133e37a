// Display texts, colour names, cell and box records and the magnetic records shared by the
// scene-file writers.
#include "refinement/exports/kv_scene_detail.h"

#include <cstdlib>
#include <string>

#include "murvlib/murv_math_general.h"
#include "refinement/exports/kv_scene_files.h"
#include "refinement/state/kv_params.h"
#include "runtime/edit.h"
#include "runtime/format.h"

namespace kv::scene {

// Builds the pieces of scene-file records: it cuts the user's display text into display, bond and
// box parts, replaces colour names by numbers, and turns atom parameters into positions and
// moments. Text helpers work with blank-padded strings and with find1, whose positions start at 1
// so that 0 can mean "not found". The moment functions read the atom slots and return a real and
// an imaginary vector, which skp_record can then print. All model data come from the global state,
// which is only read here.
std::string padded(std::string_view s, std::size_t n) {
  std::string r(s.substr(0, std::min(s.size(), n)));
  r.resize(n, ' ');
  return r;
}

std::size_t find1(std::string_view s, std::string_view key) {
  const std::size_t at = s.find(key);
  return at == std::string_view::npos ? 0 : at + 1;
}

// Keeps what stands between "#" (or the start) and the bond keyword. In "#COLOR RED BOND Fe O", s
// is 1 and BOND is at 12, so end is 11 and "COLOR RED " is returned, padded. The search may run on
// capitals, but the text returned keeps its case.
std::string display_text(std::string_view T, bool poly, bool upper) {
  const std::string U = upper ? fio::upper(T) : std::string(T);
  const std::size_t s = find1(U, "#");
  std::size_t end = T.size();  // last character taken, 1-based
  // BOND is tried first and ends the text even when CONN or POLY stands before it; POLY counts
  // only if the caller asks for it.
  if (std::size_t j = find1(U, "BOND"); j > 0) end = j - 1;
  else if (j = find1(U, "CONN"); j > 0) end = j - 1;
  else if (j = find1(U, "POLY"); poly && j > 0) end = j - 1;
  // Reached when the keyword follows "#" directly or stands before it; the unsigned length end - s
  // would wrap round in the second case.
  if (end < s + 1) return std::string(Work_Width, ' ');
  return padded(T.substr(s, end - s), Work_Width);
}

// The padded names are built once, on the first call. The trailing blanks are part of the search
// word, so "RED" matches only when six blanks follow it. The row counts from 0 and must be below
// 19.
const std::string& colour_word(std::size_t row) {
  static const std::array<std::string, 19> words = [] {
    std::array<std::string, 19> w;
    for (std::size_t r = 0; r < w.size(); ++r) w[r] = padded(Colour_Table[r].name, 9);
    return w;
  }();
  return words[row];
}

void apply_colour(std::string& W) {
  const std::string U = fio::upper(W);
  if (U.find("COLOR") == std::string::npos) return;
  // Going upward from the last row finds the longer names first: the padded "GREEN" also occurs
  // inside "DARKGREEN", which row 10 catches before row 4 is tried.
  for (std::size_t r = Colour_Table.size(); r-- > 0;) {
    const Colour& c = Colour_Table[r];
    const std::size_t at = U.find(colour_word(r));
    if (at == std::string::npos) continue;
    // Everything from the name onward is replaced by the three fractions and a fixed fourth value
    // of 1, so "COLOR RED" becomes "COLOR  1.00 0.00 0.00 1.00".
    W = padded(W.substr(0, at) + fio::line("(4f5.2)", c.red, c.green, c.blue, 1.0f), Work_Width);
    return;
  }
}

// Skips the first character and takes one or two letters after it: "MFE3" gives "FE" and "MV3"
// gives "V", since its third character is a digit. Padding to four makes short types safe to
// index.
std::string magnetic_element(std::string_view type) {
  const std::string t = padded(type, 4);
  const char second = t[1], third = t[2];
  if (third >= '0' && third <= '9') return std::string(1, second);
  return std::string{second, third};
}

void bond_records(std::ostream& out, std::string_view T, bool upper) {
  if (fio::len_trim(T) == 0) return;
  const std::string U = upper ? fio::upper(T) : std::string(T);
  for (std::string_view key : {"BOND", "CONN", "POLY"})
    if (const std::size_t j = U.find(key); j != std::string::npos) fio::write(out, "(a)", fio::trim_view(T.substr(j)));
}

// Splits S at BOX into the text for the CELL record and the box record. "#DISPLAY BOX 0 1" gives
// "DISPLAY" after the cell and "BOX 0 1" on its own line; without BOX the default box is written.
void cell_and_box(std::ostream& out, const float cell[6], std::string_view S, bool upper) {
  const std::string U = upper ? fio::upper(S) : std::string(S);
  const std::size_t s = find1(U, "#"), b = find1(U, "BOX");
  constexpr std::string_view f = "(a,3f12.6,3f9.4,2x,a)";
  auto record = [&](std::string_view text) {
    fio::write(out, f, "CELL ", cell[0], cell[1], cell[2], cell[3], cell[4], cell[5], fio::trim_view(text));
  };
  if (b > 0) {
    // With nothing between "#" and BOX the text is empty; the test also keeps the unsigned length
    // from wrapping when BOX comes first.
    record(b > s + 1 ? S.substr(s, b - 1 - s) : std::string_view());
    fio::write(out, "(a)", fio::trim_view(S.substr(b - 1)));
  } else {
    record(s > 0 ? S.substr(s) : std::string_view(" DISPLAY MULTIPLE"));
    fio::write(out, "(a)", Literal_Box);
  }
}

void phase_cell(int32_t phase, float cell[6]) {
  const Phase_Pattern_Controls& c = php(phase, 1);
  for (int32_t i = 0; i < 6; ++i) cell[i] = c.Cell_Patt(i + 1);
}

murv::Vec3f atom_position(int32_t a) {
  const auto& v = params().Atom_Values;
  return {v(a, AS_X), v(a, AS_Y), v(a, AS_Z)};
}

// Where Minus_K_Added is "Y" only half the vectors are written: Nvk = 4 gives 2.
int32_t written_vectors(int32_t phase) {
  const Phase_Controls& f = ph(phase);
  return f.Minus_K_Added == "Y" ? f.Nvk / 2 : f.Nvk;
}

murv::Vec3f kvector(int32_t phase, int32_t k) {
  const auto& v = params().Kvec_Values;
  return {v(phase, k, 1), v(phase, k, 2), v(phase, k, 3)};
}

void matom_record(std::ostream& out, std::string_view label, int32_t label_width, std::string_view element,
                  const murv::Vec3f& x, std::string_view envelope) {
  fio::write(out, "(a,a,2x,a,2x,3f9.5,a,a)", "MATOM ", padded(label, std::size_t(label_width)), padded(element, 4),
             x[0], x[1], x[2], "  SCALE 1.0 GROUP ", fio::trim_view(envelope));
}

namespace {
// Three F9.5 fields. A value that fills its field (-10 and below) would run into the field
// before it and no reader could split the pair, so such a field gets one blank in front;
// every other run stays as the layout writes it.
std::string f95_triple(const murv::Vec3f& v) {
  std::string out;
  for (float x : v) {
    const std::string field = fio::edit_f(x, 9, 5);
    // The vector (1.5, -12.25, 0) becomes "  1.50000 -12.25000  0.00000": the middle field fills
    // all nine columns and gets the extra blank.
    if (!out.empty() && field.front() != ' ' && out.back() != ' ') out += ' ';
    out += field;
  }
  return out;
}
}  // namespace

void skp_record(std::ostream& out, int32_t k, int32_t m, const murv::Vec3f& R, const murv::Vec3f& I, float phi,
                std::string_view W, bool with_text) {
  const std::string real = f95_triple(R), imaginary = f95_triple(I);
  if (with_text)
    fio::write(out, "(a,2i3,a,2x,a,2x,f9.5,2x,a)", "SKP         ", k, m, real, imaginary, phi, fio::trim_view(W));
  else
    fio::write(out, "(a,2i3,a,2x,a,2x,f9.5)", "SKP         ", k, m, real, imaginary, phi);
}

namespace {
murv::Vec3f crystal_components(const fio::Mat3f& M, const murv::Vec3f& L, const murv::Vec3f& X) {
  murv::Vec3f out;
  // M takes the Cartesian vector to fractional components, and the cell lengths bring these back
  // to the units of X. For a cubic cell of 4, M has 0.25 on its diagonal and 3 gives 0.75 * 4 = 3.
  for (int i = 1; i <= 3; ++i) out[i - 1] = (M(i, 1) * X[0] + M(i, 2) * X[1] + M(i, 3) * X[2]) * L[i - 1];
  return out;
}
}  // namespace

void helix_moment(float mr, float mi, float A, float B, float C, const fio::Mat3f& M, const murv::Vec3f& L,
                  murv::Vec3f& R, murv::Vec3f& I) {
  using murv::cosd_sp, murv::sind_sp;
  const float ca = cosd_sp(A), sa = sind_sp(A), cb = cosd_sp(B), sb = sind_sp(B), cc = cosd_sp(C), sc = sind_sp(C);
  // u and v are the x and y axes turned by C about z, B about y and A about z, in degrees, then
  // scaled by mr and mi. They stay perpendicular for any angles; with all three zero they are (mr,
  // 0, 0) and (0, mi, 0).
  const murv::Vec3f u{mr * (ca * cb * cc - sa * sc), mr * (sa * cb * cc + ca * sc), mr * (-sb * cc)};
  const murv::Vec3f v{mi * (-ca * cb * sc - sa * cc), mi * (ca * cc - sa * cb * sc), mi * (sb * sc)};
  R = crystal_components(M, L, u);
  I = crystal_components(M, L, v);
}

namespace {
float xl(int32_t a, int32_t slot) { return params().Atom_Values(a, slot); }
// Coefficient C_i (i = 1..9) of the basis functions at atom slots 6-11 and 13-15; a function
// beyond the ninth has none.
float basis_coefficient(int32_t a, int32_t i) {
  if (i <= 6) return xl(a, 5 + i);
  // Slot 12 is passed over: i = 6 reads slot 11 and i = 7 reads slot 13.
  if (i <= 9) return xl(a, 13 + i - 7);
  return 0.0f;
}
}  // namespace

// Hel = 2 takes precedence over the spherical flag. In the last case slots 6-8 and 9-11 already
// hold the components and are copied unchanged.
void atom_moment(int32_t phase, int32_t a, bool spherical, murv::Vec3f& R, murv::Vec3f& I) {
  const murv::Vec3f L = cell_lengths(phase);
  const fio::Mat3f& M = cart_to_frac(phase);
  if (ph(phase).Hel == 2) {
    // Mr, Mi and the angles Chi (slot 8), Phi (9), Theta (10).
    helix_moment(xl(a, 6), xl(a, 7), xl(a, 9), xl(a, 10), xl(a, 8), M, L, R, I);
  } else if (spherical) {
    Spherical_To_Cartesian_Moment(xl(a, 6), xl(a, 7), xl(a, 8), M, L, R);
    Spherical_To_Cartesian_Moment(xl(a, 9), xl(a, 10), xl(a, 11), M, L, I);
  } else {
    R = {xl(a, 6), xl(a, 7), xl(a, 8)};
    I = {xl(a, 9), xl(a, 10), xl(a, 11)};
  }
}

void basis_moment(int32_t phase, int32_t a, int32_t op, murv::Vec3f& R, murv::Vec3f& I) {
  const Phase_Controls& f = ph(phase);
  int32_t set = atom(a).Mag;
  // Mag counts within its own phase while the basis arrays number the sets through all phases, so
  // the sets of the earlier phases are added. With MagMat 2 and -3 before it, Mag = 1 of phase 3
  // is set 6.
  for (int32_t q = 1; q < phase; ++q) set += std::abs(ph(q).MagMat);
  const Model& md = model();
  R = {0, 0, 0};
  I = {0, 0, 0};
  for (int32_t i = 1; i <= f.N_Bas; ++i) {
    // The indicator w makes the coefficient real (0) or imaginary (1). For w = 1, i * c * (br + i
    // * bi) puts -c * bi in the real part and c * br in the imaginary part.
    const float c = basis_coefficient(a, i), w = float(f.Ci_Indicator(i));
    for (int32_t k = 1; k <= 3; ++k) {
      const float br = md.Basis_Real(k, i, set, op), bi = md.Basis_Imag(k, i, set, op);
      R[k - 1] += c * ((1.0f - w) * br - w * bi);
      I[k - 1] += c * ((1.0f - w) * bi + w * br);
    }
  }
}

std::string generated_label(std::string_view label, int32_t op) {
  std::string l = fio::trim(label) + "_" + fio::line("(i3)", op);
  // The number is written three columns wide, so its blanks are removed, along with any inside the
  // label: "Fe1" and 3 give "Fe1_3".
  std::erase(l, ' ');
  return l;
}

// These two read the phase's own Phase_Cell, whereas phase_cell reads the Cell_Patt values of
// pattern 1.
murv::Vec3f cell_lengths(int32_t phase) { return ph(phase).Phase_Cell.cell_len; }
const fio::Mat3f& cart_to_frac(int32_t phase) { return ph(phase).Phase_Cell.Orth_Cr_cel; }

}  // namespace kv::scene
