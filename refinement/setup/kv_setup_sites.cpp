// The site symmetry of an atom on the symmetry file (its multiplicity, the operators and
// elements of its site point group, the codes of the automatic constraints and its orbit),
// and the polarisation vectors and amplitudes of the symmetry modes of a mode phase.
#include <string>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "refinement/setup/kv_phase_setup.h"
#include "refinement/setup/kv_setup_atoms_detail.h"
#include "refinement/setup/kv_setup_detail.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"

namespace kv {

using namespace setup_detail;

namespace {

// Writes two independent reports. write_site_symmetry computes an atom's orbit and stabiliser from
// the space group of its phase and writes them to the symmetry unit, with stabiliser_lines adding
// the operator list for special positions. list_symmetry_modes writes to the listing the mode
// vectors of a phase, warnings for vectors whose atom is absent, and the mode amplitudes. Counts
// are clamped to the storage before they drive a loop; this constant is the limit for both orbit
// and stabiliser.
constexpr std::size_t Max_Orbit = 192;

void stabiliser_lines(const murv::Space_Group& g, int32_t a, int32_t order, const std::vector<int32_t>& ops,
                      const std::vector<murv::Vec3f>& shifts, std::ostream& out) {
  fio::write(out, "(a)", "     List of symmetry operators and symmetry elements of the site point group:");
  // Starts at the second entry: a site group of order 1 holds the identity alone, and the caller
  // comes here only from order 2 upwards.
  for (int32_t i = 2; i <= order; ++i) {
    // Operator numbers count from 1, so number 1 is g.ops[0].
    const murv::Sym_Op& op = g.ops[std::size_t(ops[std::size_t(i - 1)] - 1)];
    // The shift is the lattice translation that brings the image back onto the atom. For a site at
    // x = 1/2, -x gives -1/2 and a shift of 1 returns it to 1/2, so the symbol is that of the
    // element through the site itself.
    const murv::Vec3f t = op.translation + shifts[std::size_t(i - 1)];
    fio::FStr<40> text;
    murv::get_symsymbi(op.rotation, t, text.span());
    fio::FStr<80> symbol;
    murv::symmetry_symbol_xyz(text.view(), symbol.span());
    fio::write(out, "(a,i2,a,t20,a,t50,a)", "     Operator ", i, ": ", text, symbol.trimmed());
  }
  if (!codes().Aut) return;
  fio::write(out, "(a,3f10.4)", "     Codes for atom coordinates  (Automatic Constraints):", xc(a, 1), xc(a, 2), xc(a, 3));
  fio::write(out, "(a,6f10.4)", "     Codes for anisotropic betas (Automatic Constraints):", xc(a, 13), xc(a, 14),
             xc(a, 15), xc(a, 16), xc(a, 17), xc(a, 18));
}

}  // namespace

void write_site_symmetry(int32_t ph, int32_t a) {
  std::ostream& out = unit_stream(Unit_Sym);
  const murv::Space_Group& g = kv::ph(ph).Phase_SpaceGroup;
  const Atom_Record& r = atom(a);
  const murv::Vec3f x = site_position(ph, a);
  int32_t count = 0, order = 0;
  std::vector<murv::Vec3f> orbit(Max_Orbit), shifts(Max_Orbit);
  std::vector<int32_t> producer(Max_Orbit), ops(Max_Orbit);
  murv::get_orbit(x, g, count, orbit, std::span<int32_t>(producer));
  murv::get_stabilizer(x, g, order, ops, shifts);
  // Both counts index the buffers below, so they are held between 0 and Max_Orbit.
  count = std::clamp(count, 0, int32_t(Max_Orbit));
  order = std::clamp(order, 0, int32_t(Max_Orbit));
  // The multiplicity printed is the one stored with the atom, not the orbit count just computed.
  fio::write(out, "(/a,a,a,3f10.5,a,i3)", "  -> Information on Atom: ", r.Atom_Label, " at position: ", x[0], x[1], x[2],
             "  Multiplicity: ", r.Mult);
  if (order >= 2)
    stabiliser_lines(g, a, order, ops, shifts, out);
  else
    fio::write(out, "(a)", "     The above atom is in a general position (no constraints in atom positions)");
  fio::write(out, "(/a,a/)", "     --> Complete orbit of the atom: ", r.Atom_Label);
  const std::string head = "         " + std::string(r.Atom_Label.trimmed()) + "(";
  for (int32_t j = 1; j <= count; ++j) {
    const murv::Vec3f& p = orbit[std::size_t(j - 1)];
    const int32_t k = producer[std::size_t(j - 1)];
    // Producers also count from 1; a number without an operator symbol leaves the last column
    // empty.
    const std::string_view text = k >= 1 && k <= int32_t(g.op_symbols.size()) ? g.op_symbols[std::size_t(k - 1)].trimmed()
                                                                               : std::string_view();
    fio::write(out, "(a,i3,a,t20,3f9.5,4x,a)", head, j, ")", p[0], p[1], p[2], text);
  }
}

void list_symmetry_modes(int32_t ph) {
  const Phase_Controls& f = kv::ph(ph);
  const int32_t nvm = model().N_vector_modes(ph);
  // Mode_Vectors holds an equal block of rows per phase: 400 elements for 8 phases would give 50
  // rows. With nvm = 60 the table then stops at 50, while the heading still prints 60.
  const int32_t rows = NPHT > 0 ? int32_t(model().Mode_Vectors.size() / std::size_t(NPHT)) : 0;
  const int32_t n = std::clamp(nvm, 0, rows);
  out7("(/a)", " ==>  Polarisation Vectors of Symmetry Modes for each atom ");
  out7("(a,i4)", "      Number of vector modes: ", nvm);
  out7("(/a)", " NumMode    Atom_Label    Mode_label              Vx        Vy        Vz       Coeff");
  for (int32_t m = 1; m <= n; ++m) {
    const Symmetry_Mode_Vector& v = mode_vector(m, ph);
    out7("(i8,2(8x,a),2x,3f10.6,f12.6)", v.Nm, v.Atm, v.Irrep, v.Vx, v.Vy, v.Vz, v.Coeff);
  }
  // Atoms of all phases share one numbering. With 10 atoms before this phase, its own start at 11,
  // which is first + 1.
  const int32_t first = atoms_before(ph);
  // A second pass keeps the warnings below the finished table. Each unmatched vector is reported,
  // so a missing label used by three vectors gives three warnings.
  for (int32_t m = 1; m <= n; ++m) {
    const Symmetry_Mode_Vector& v = mode_vector(m, ph);
    bool found = false;
    for (int32_t i = 1; i <= f.Nat && !found; ++i) found = atom(first + i).Atom_Label == v.Atm;
    if (found) continue;
    const std::string label(v.Atm.view());
    out7("(/a)", "  W A R N I N G! The following polarisation vector contribution not applied ");
    out7("(i8,2(8x,a),2x,3f10.6)", v.Nm, v.Atm, v.Irrep, v.Vx, v.Vy, v.Vz);
    out7("(a)", "  The atom label " + label + " is not in the asymmetric unit! ");
    Write_Message_Line("  W A R N I N G! The atom label " + label + " is not in the asymmetric unit! ");
  }
  // The clamp limits the rows to the amplitudes a phase can store; the heading prints Furth as
  // given.
  const int32_t na = std::clamp(f.Furth, 0, N_MODE_AMPLITUDES);
  out7("(/a)", " ==>   Amplitudes of Symmetry Modes  ");
  out7("(a,i4)", "       Number of independent modes: ", f.Furth);
  out7("(/a)", "   Amplitude_Name         Amplitude_value      Refinement_code     ");
  for (int32_t k = 1; k <= na; ++k)
    out7("(6x,a,3x,f14.6,10x,f10.4)", f.Furth_Name(k), Mode_Amp(ph, k), params().Phase_Codes(ph, PS_Further + k, 1));
}

}  // namespace kv
