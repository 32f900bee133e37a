// The symmetry block of a phase in the run-conditions listing: where the operators come from,
// the multiplicity, centrosymmetry and lattice, one line per operator with its geometric
// symbol, rotation part and translation, and for magnetic phases the magnetic and displacement
// matrices or the basis vectors. Every symbol and text is read from the library's operator
// tables (murv::cubic_operator_texts, hexagonal_operator_texts, lattice_description).
#include <cstdlib>
#include <string>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_crystallographic_symmetry_texts.h"
#include "refinement/control_file/kv_pcr_lines.h"
#include "refinement/setup/kv_phase_setup.h"
#include "refinement/setup/kv_setup_detail.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"

namespace kv {

using namespace setup_detail;

namespace {

constexpr int32_t Isy_Basis = -2;
constexpr int32_t Laue_First_Hexagonal = 8, Laue_Last_Hexagonal = 12;

bool magnetic_job(int32_t jbt) {
  const int32_t j = std::abs(jbt);
  return j == 1 || j == 5 || j == 10 || j == 15;
}

// The table row of an operator's rotation code: cubic |code| (+24 for a negative code);
// hexagonal code-24 (|code|-12 for a negative code). 0 when the code names no row.
int32_t operator_row(int32_t code, bool hexagonal) {
  if (code == 0) return 0;
  if (!hexagonal) {
    const int32_t r = code > 0 ? code : -code + 24;
    return r >= 1 && r <= 48 ? r : 0;
  }
  const int32_t r = code > 0 ? code - 24 : -code - 12;
  return r >= 1 && r <= 24 ? r : 0;
}

const murv::Operator_Texts* operator_texts(int32_t row, bool hexagonal) {
  return hexagonal ? murv::hexagonal_operator_texts(row) : murv::cubic_operator_texts(row);
}

// The moment or displacement text of a matrix code: in a hexagonal phase a code of absolute
// value 25 or more takes the hexagonal row |code|-24 (+12 when negative), a smaller one the
// cubic row; otherwise the cubic row |code| (+24 when negative). Null for no row.
const murv::Operator_Texts* matrix_texts(int32_t code, bool hexagonal) {
  if (code == 0) return nullptr;
  const int32_t a = std::abs(code);
  if (hexagonal && a >= 25) return murv::hexagonal_operator_texts(code > 0 ? a - 24 : a - 12);
  return murv::cubic_operator_texts(code > 0 ? a : a + 24);
}

// The ireps of the phases before ph in basis mode: the basis table holds a phase's sets after
// theirs.
int32_t ireps_before(int32_t ph) {
  int32_t n = 0;
  for (int32_t q = 1; q < ph; ++q) {
    const Phase_Controls& f = kv::ph(q);
    if (f.Isy == Isy_Basis && magnetic_job(f.Jbt)) n += std::abs(f.MagMat);
  }
  return n;
}

void head_from_file(int32_t ph, std::ostream& out) {
  const Phase_Controls& f = kv::ph(ph);
  const int32_t laue = codes().Laue(ph);
  fio::write(out, "(/a/)", " => Symmetry operators read from file");
  fio::write(out, "(a,i3,a,i3/)", "  => NUMSPG:", laue, " NMAGR:", f.MagMat);
  const std::string centre = padded(f.Cen == 1 ? " non-centrosymmetric" : " centrosymmetric", 25);
  fio::write(out, "(a,i4)", " -> The multiplicity of the general position is:", f.Nsym);
  fio::write(out, "(a,a20)", " -> The structure is treated as", centre);
  fio::write(out, "(/a,a)", "  No.  IT   Symmetry symbol    Rotation part", "     Associated Translation");
  murv::current_hexagonal_axes = laue >= Laue_First_Hexagonal && laue <= Laue_Last_Hexagonal;
}

// Where the symbol stands in the control file, for a refusal found after reading.
std::string symbol_place(const Phase_Controls& f) {
  return f.Spg_Line > 0 ? " " + pcr_place_note(f.Spg_Line) : std::string();
}

void head_from_symbol(int32_t ph, std::ostream& out) {
  Phase_Controls& f = kv::ph(ph);
  const murv::Space_Group& g = f.Phase_SpaceGroup;
  codes().Laue(ph) = murv::get_laue_num(g.laue_class.trimmed());
  // The centring indicator as the reader keeps it: 1 acentric, 2 centric at the origin; a
  // centre away from the origin counts as acentric (all its operators are kept).
  f.Cen = std::max(g.centre_code, 1);
  const std::string centre = padded(g.centre_text.view(), 25);
  fio::write(out, "(/a,a)", " => Symmetry information on space group: ", f.Spg_Symbol);
  if (g.number == 0)
    stop(" Space Group Symbol " + std::string(f.Spg_Symbol.trimmed()) + symbol_place(f) +
         " is illegal: reflections cannot be generated!");
  murv::latsym(f.Spg_Symbol.view());
  fio::write(out, "(a,i4)", " -> The multiplicity of the general position is:", g.multiplicity);
  fio::write(out, "(a,a)", " -> The space group is ", centre);
  fio::write(out, "(a,a51)", " -> Lattice type", murv::lattice_description(murv::current_lattice.number));
  fio::write(out, "(a/)", " -> Reduced set of symmetry operators:");
  fio::write(out, "(a,a)", "  No.  IT   Symmetry symbol    Rotation part", "     Associated Translation");
  murv::current_hexagonal_axes = g.hexagonal_axes;
}

void operator_line(const Phase_Controls& f, int32_t k, bool hexagonal, std::ostream& out) {
  const int32_t row = operator_row(f.Msym_Int_A(k), hexagonal);
  const murv::Operator_Texts* t = row ? operator_texts(row, hexagonal) : nullptr;
  const std::string symbol = t ? std::string(t->symbol) : std::string(14, ' ');
  // The 10-character cubic rotation part stands right-aligned in its 14-character field.
  const std::string rotation = t ? std::string(t->rotation) : std::string();
  fio::write(out, "(i4,a,i2,a,a14,a,a14,a,3f8.4,a)", k, ": (", row, ") ", symbol, " --> ", rotation, " + {",
             f.Msym_Trans(1, k), f.Msym_Trans(2, k), f.Msym_Trans(3, k), "}");
}

void matrix_line(int32_t j, int32_t code, float phase, bool hexagonal, bool displacement, std::ostream& out) {
  const murv::Operator_Texts* t = matrix_texts(code, hexagonal);
  std::string text = t ? std::string(displacement ? t->displacement : t->moment) : std::string(19, ' ');
  const std::string_view label = displacement ? " DPhas: " : " MPhas: ";
  if (hexagonal)
    fio::write(out, "(4x,a,i2,a,a19,a,f12.4)", "  (", j, "): ", text, label, phase);
  else
    fio::write(out, "(4x,a,i2,a,a13,a,f12.4)", "  (", j, "): ", text, label, phase);
}

// One "Basis Vectors" statement: N_Bas vectors of operator k for representation r.
void basis_line(const Phase_Controls& f, const fio::Array<float, 4>& table, std::string_view title, int32_t r,
                int32_t k, std::ostream& out) {
  fio::OutItems items;
  fio::add_item(items, title);
  for (int32_t b = 1; b <= std::min(f.N_Bas, NBASIS); ++b) {
    fio::add_item(items, "(");
    for (int32_t c = 1; c <= 3; ++c) fio::add_item(items, table(c, b, r, k));
    fio::add_item(items, ") ");
  }
  fio::write_items(out, fio::format("(1x,a,6(a,3f8.4,a)/26x,6(a,3f8.4,a))"), items);
}

void indicator_line(const Phase_Controls& f, bool hexagonal, std::ostream& out) {
  fio::write(out, "(/a)", " => Real(0)-Imaginary(1) indicators of basis functions coefficients");
  fio::OutItems items;
  for (int32_t b = 1; b <= std::min(f.N_Bas, NBASIS); ++b) {
    fio::add_item(items, "  C");
    fio::add_item(items, b);
    fio::add_item(items, ":");
    fio::add_item(items, f.Ci_Indicator(b));
    fio::add_item(items, hexagonal ? "  " : ",");
  }
  fio::write_items(out, fio::format("(4x,9(a,i1,a,i1,a))"), items);
}

void operator_details(int32_t ph, int32_t k, bool hexagonal, std::ostream& out) {
  const Phase_Controls& f = kv::ph(ph);
  const bool magnetic = magnetic_job(f.Jbt);
  const bool basis = magnetic && f.Isy == Isy_Basis;
  if (basis) {
    const int32_t offset = ireps_before(ph);
    for (int32_t r = 1; r <= std::abs(f.MagMat); ++r) {
      basis_line(f, model().Basis_Real, "  Basis Vectors (Real) : ", offset + r, k, out);
      if (f.MagMat < 0) basis_line(f, model().Basis_Imag, "  Basis Vectors (Imag) : ", offset + r, k, out);
    }
    return;
  }
  if (!magnetic) return;
  if (std::abs(f.Jbt) == 15)
    for (int32_t j = 1; j <= f.DepMat; ++j) matrix_line(j, f.DepMat_Code(j, k), f.DepMat_Phase(j, k), hexagonal, true, out);
  for (int32_t j = 1; j <= f.MagMat; ++j) matrix_line(j, f.Mag_Rot_Code(j, k), f.Mag_Phase(j, k), hexagonal, false, out);
}

}  // namespace

void Write_Symmetry_Operators(int32_t ph, int32_t unit) {
  std::ostream& out = unit_stream(unit);
  const Phase_Controls& f = kv::ph(ph);
  if (f.Isy != 0) head_from_file(ph, out);
  else head_from_symbol(ph, out);
  const bool hexagonal = murv::current_hexagonal_axes;
  const int32_t nsym = std::min(f.Nsym, N_EQ);
  for (int32_t k = 1; k <= nsym; ++k) {
    operator_line(f, k, hexagonal, out);
    operator_details(ph, k, hexagonal, out);
  }
  if (magnetic_job(f.Jbt) && f.Isy == Isy_Basis) indicator_line(f, hexagonal, out);
  const int32_t centre = f.Nsym >= 0 && f.Nsym < N_EQ + 1 ? f.Time_Rev(f.Nsym + 1) : 0;
  if (centre == -1) fio::write(out, "(/a/)", " => The magnetic structure is non-centrosymmetric");
  if (centre == 1) fio::write(out, "(/a/)", " => The magnetic structure is centrosymmetric");
}

}  // namespace kv
