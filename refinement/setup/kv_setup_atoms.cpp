// The initial atom tables of a phase in the run conditions: covalent radii, then the table of
// the phase's kind (nuclear, magnetic with its column heads, general with form-factor models,
// displacement waves, rigid bodies) with the multiplicity and site occupation of each atom,
// the betas, form-factor groups, harmonic sets and density models under the atom lines, the
// site symmetry on the symmetry file, and the symmetry modes of mode phases.
#include <cstdlib>
#include <string>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_structure_files.h"  // site_multiplicity
#include "murvlib/murv_scattering_tables.h"          // Get_Element_Cov_Radius
#include "refinement/setup/kv_phase_setup.h"
#include "refinement/setup/kv_setup_atoms_detail.h"
#include "refinement/setup/kv_setup_detail.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_setup.h"

namespace kv {

using namespace setup_detail;

namespace setup_detail {

// Both accessors return a copy, so the listing routines below can read a slot but cannot change
// it. The atom number is run-wide: atoms_before(ph) plus the atom's place in its phase.
float xl(int32_t a, int32_t k) { return params().Atom_Values(a, k); }
float xc(int32_t a, int32_t k) { return params().Atom_Codes(a, k); }

murv::Vec3f site_position(int32_t ph, int32_t a) {
  murv::Vec3f x{xl(a, AS_X), xl(a, AS_Y), xl(a, AS_Z)};
  // The parameter ph hides the function of the same name, so the phase record has to be fetched as
  // kv::ph throughout these routines.
  const Phase_Controls& f = kv::ph(ph);
  const int32_t k = f.Layer_Axis;
  // Rigid-body phases hold the layer coordinate in their group origins, not in x, y, z.
  if (k >= 1 && k <= 3 && std::abs(f.Jbt) != 4 && !f.Run_Units_Set) {
    // The edge is that of the phase's first pattern, and a zero edge leaves the coordinate
    // undivided instead of making it infinite. With Layer_Axis 3, z = 5.0 and an edge of 20.0 the
    // fraction is 0.25. Once Run_Units_Set is true the step is skipped, so the coordinate is not
    // divided a second time.
    const float edge = php(ph, 1).Cell_Patt(k);
    if (edge != 0.0f) x[std::size_t(k - 1)] /= edge;
  }
  return x;
}

void set_site_multiplicity(int32_t ph, int32_t a, int32_t i) {
  const murv::Space_Group& g = kv::ph(ph).Phase_SpaceGroup;
  // The site within the library's tolerance (as the structure-file readers take it), so an
  // atom a hair off a special position counts as on it; its coordinates are kept as given.
  murv::Vec3f x = site_position(ph, a);
  const int32_t m = murv::site_multiplicity(x, g, kv::ph(ph).Phase_Cell);
  // The table rows print Mult from the atom record, so this routine has to run before the atom's
  // line is written.
  atom(a).Mult = m;
  const float occ = xl(a, AS_Occ);
  // The occupation is divided by the site's share of the general multiplicity, so a full site
  // comes out as 1. With a group multiplicity of 8, a site of 4 and occ 0.5, the factor is 0.5 /
  // (4/8) = 1.0. A zero multiplicity leaves occ as it is. The index i is the place within the
  // phase, not the run-wide number, so the next phase handled writes over the same entries.
  setup().Site_Occ_Factor(i) = (m > 0 && g.multiplicity > 0) ? occ / (float(m) / float(g.multiplicity)) : occ;
}

// A type shorter than the key does not match, since substr stops at the end of the text. The
// comparison is case-sensitive.
bool type_starts(int32_t a, std::string_view key) { return atom(a).Typ.view().substr(0, key.size()) == key; }

}  // namespace setup_detail

namespace {

enum class Table { None, Nuclear, Magnetic, General, Waves, Rigid };

// The phase's job number decides which table write_atom_tables writes. What no test catches falls
// through to the magnetic table, so a new job value gets magnetic rows unless it is given a line
// of its own here.
Table table_of(const Phase_Controls& f) {
  const int32_t a = std::abs(f.Jbt);
  if (f.Jbt == 0 || a == 2) return Table::Nuclear;
  // Jobs 6 and -6 have an atom table only with Jdi 3 or 4. With other values the table is left
  // out, but write_atom_tables still lists their symmetry modes.
  if (a == 6) return (f.Jdi == 3 || f.Jdi == 4) ? Table::Nuclear : Table::None;
  if (a == 3) return Table::None;
  if (a == 4) return Table::Rigid;
  if (a == 10) return Table::General;
  if (a == 15) return Table::Waves;
  return Table::Magnetic;
}

// ---- headers

void nuclear_header() {
  // These heads are fixed text laid over the columns that nuclear_atom writes, so a width changed
  // in one place has to be changed in the other.
  out7("(/a/a/a)", " => Initial parameters ==>",
       " Atom    Ntyp                  X         Y         Z         B         occ.         in  fin  Spc  Mult",
       "                             B11       B22       B33       B12       B13       B23");
}

// The magnetic column heads: P (|Jbt| 5), R (Jbt -1; H with Hel 2), M (Jbt 1; C with Isy -2);
// other jobs have no header.
void magnetic_header(const Phase_Controls& f) {
  const int32_t a = std::abs(f.Jbt);
  const char* first = " => Initial parameters ==>";
  if (a == 5)
    out7("(/a/a/a)", first,
         " Atom   Ntyp   R-Mag          x         y         z         B      occ.       Mom     Theta     Phase  ",
         "                            THETA       PHI       P11       P13       P14       P15       P12");
  else if (f.Jbt == -1 && f.Hel == 2)
    out7("(/a/a/a)", first,
         " Atom    Ntyp   R-Mag          x         y         z         B      occ.       Mr        Mi        Chi",
         "                            Phi       Theta    unused       b11       b22      b33    Mag-Phase");
  else if (f.Jbt == -1)
    out7("(/a/a/a)", first,
         " Atom    Ntyp   R-Mag          x         y         z         B      occ.      Momr     Phir     Thetr",
         "                             Moi       Phi       Thi       b11       b22      b33    Magnetic Phase");
  else if (f.Jbt == 1 && f.Isy == -2)
    out7("(/a/a/a)", " => Initial parameters (Ci-> Coefficients of basis vectors) ==>",
         " Atom    Ntyp   R-Mag          x         y         z         B      occ.       C1        C2        C3 ",
         "                              C4        C5        C6        C7        C8       C9     MagPhase");
  else if (f.Jbt == 1)
    out7("(/a/a/a)", first,
         " Atom    Ntyp   R-Mag          x         y         z         B      occ.      Mxr       Myr       Mzr",
         "                             Mxi       Myi       Mzi       b11       b22      b33    Magnetic Phase");
}

// ---- detail blocks

void slots_line(std::string_view fmt, std::string_view tag, int32_t a, int32_t first, int32_t n, bool codes) {
  // Writes one line made of the tag and n consecutive slots starting at first, taken from the
  // codewords or from the values. The format passed in has to provide one text field and n number
  // fields.
  fio::OutItems items;
  fio::add_item(items, tag);
  for (int32_t k = first; k < first + n; ++k) fio::add_item(items, codes ? xc(a, k) : xl(a, k));
  fio::write_items(listing_out(), fio::format(fmt), items);
}

void betas_block(int32_t a, std::string_view code_fmt) {
  // The six betas are read as a run of slots starting at AS_Beta11, so their slot numbers must
  // stay consecutive. The code format is left to the caller because the nuclear table prints codes
  // with five decimals and the others with two.
  slots_line("(17x,a,6f10.5)", "Betas: ", a, AS_Beta11, 6, false);
  slots_line(code_fmt, "Codes: ", a, AS_Beta11, 6, true);
}

void magnetic_parameters_block(int32_t a) {
  // Seven slots, 6 to 12, directly after the five for position, B and occupation.
  slots_line("(16x,a,7f10.5)", "Mag Par ", a, 6, 7, false);
  slots_line("(17x,a,7f10.2)", "Codes: ", a, 6, 7, true);
}

// Form-factor groups of seven from slot 19: two, or five for a multipolar atom.
void form_factor_groups(int32_t a, int32_t groups) {
  for (int32_t g = 0; g < groups; ++g) {
    // Group g covers slots 19 + 7g to 25 + 7g, so two groups end at slot 32 and five at slot 53.
    slots_line("(17x,a,7f10.5)", "Formf: ", a, 19 + 7 * g, 7, false);
    slots_line("(17x,a,7f10.5)", "Codes: ", a, 19 + 7 * g, 7, true);
  }
}

void harmonic_set_block(int32_t a) {
  const int32_t k = atom(a).Spc;
  // Spc counts from 1, and a value outside the stored sets writes nothing, which also covers atoms
  // without a set.
  if (k < 1 || k > int32_t(model().Harm_Sets.size())) return;
  const Harm_Set& h = model().Harm_Sets[std::size_t(k - 1)];
  std::ostream& out = listing_out();
  fio::write(out, "(2x,a,a,a,i3)", "Symmetry Adapted Spherical Harmonics: ", h.Kind, "   Number of coefficients: ", h.N);
  fio::write(out, "(2x,a)", "Transformation matrix to local cartesian axes: ");
  for (int32_t i = 1; i <= 3; ++i) fio::write(out, "(15x,3f10.4)", h.Matrix(i, 1), h.Matrix(i, 2), h.Matrix(i, 3));
  const std::string_view kind = h.Kind.trimmed();
  // The count is cut to 12 because the formats below have room for twelve index groups; the line
  // above still prints N as it was given.
  const int32_t n = std::clamp(h.N, 0, 12);
  // The kind decides how many indices each term has: l, m, p for ylmp and l, j for klj. Another
  // kind ends the block after the matrix.
  const int32_t per = kind == "ylmp" ? 3 : kind == "klj" ? 2 : 0;
  if (per == 0) return;
  fio::OutItems items;
  fio::add_item(items, per == 3 ? "Indices of ylmp (l,m,p): " : "Indices of Klj (l,j): ");
  for (int32_t c = 1; c <= n; ++c)
    for (int32_t j = 1; j <= per; ++j) fio::add_item(items, h.Terms(j, c));
  // All indices go out as one record, so ylmp with two terms passes six integers, written as two
  // groups of three.
  fio::write_items(out, fio::format(per == 3 ? "(2x,a,12(3i3,2x))" : "(2x,a,12(2i3,2x))"), items);
}

// The density models of the orbital and multipolar species, then the local axes of record Spc.
void density_block(int32_t a) {
  // The same Spc field that harmonic_set_block uses as a set number is here a number in
  // Local_Frames; the atom's scattering type decides which of the two lists it refers to.
  const int32_t k = atom(a).Spc;
  if (k < 1 || k > int32_t(model().Local_Frames.size())) return;
  const Local_Frame_Record& r = model().Local_Frames[std::size_t(k - 1)];
  std::ostream& out = listing_out();
  auto lines = [&](std::initializer_list<std::string_view> l) {
    for (std::string_view s : l) fio::write(out, "(2x,a)", s);
  };
  if (type_starts(a, "MULT")) {
    lines({" Scattering density approximated by multipolar development ", " List of 32 coefficients read:",
           "     A(00+), Zed(s1), B(00+), Zed(s2), A(11+), A(11-), A(10+)",
           "     Zed(1),  A(22+), A(22-),  A(21+), A(21-), A(20+), Zed(2)",
           "     A(33+),  A(33-), A(32+),  A(32-), A(31+), A(31-), A(30-)",
           "     Zed(3),  A(44+), A(44-),  A(43+), A(43-), A(42+), A(42-)", "     A(41+),  A(41-), A(40+),  Zed(4)"});
    // The number of exponents printed depends on the species: six for MULT, one for DIPO, QUAD and
    // HXAP, two for the last branch.
    fio::write(out, "(2x,a,6i3)", " Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):", r.Exponents(1),
               r.Exponents(2), r.Exponents(3), r.Exponents(4), r.Exponents(5), r.Exponents(6));
  } else if (type_starts(a, "DIPO")) {
    lines({" Scattering density from a p-orbital (l=1) ", " List of 6+1 coefficients read:",
           "     Occ, A(11+), A(11-), Phi(11-), A(10+), Phi(10+), Zeff"});
    fio::write(out, "(2x,a,i3)", " Radial Model (n):", r.Exponents(1));
  } else if (type_starts(a, "QUAD")) {
    lines({" Scattering density from a d-orbital (l=2) ", " List of 10+1 coefficients read:",
           "          Occ, A(22+),   A(22-), Phi(22-), A(21+), Phi(21+), A(21-)", "     Phi(21-), A(20+), Phi(20+), Zeff"});
    fio::write(out, "(2x,a,i3)", " Radial Model (n):", r.Exponents(1));
  } else if (type_starts(a, "HXAP")) {
    lines({" Scattering density from a f-orbital (l=3) ", " List of 14+1 coefficients read:",
           "     Occ,      A(33+),   A(33-), Phi(33-),   A(32+), Phi(32+),   A(32-)",
           "     Phi(32-), A(31+), Phi(31+),   A(31-), Phi(31-),   A(30+), Phi(30+)", "     Zeff"});
    fio::write(out, "(2x,a,i3)", " Radial Model (n):", r.Exponents(1));
  } else {  // DISP
    // Only DISP arrives here, because general_form_factor_blocks calls this routine after
    // density_species has accepted the type.
    lines({" Scattering density from a hybrid sp-orbital ", " List of 8+1 coefficients read:",
           "          Occ,  A(11+),   A(11-), Phi(11-),   A(10+), Phi(10+),   A(00+)", "     Phi(00+), Zeff(p),  Zeff(s)"});
    fio::write(out, "(2x,a,2i3)", " Radial Model (np, ns):", r.Exponents(1), r.Exponents(2));
  }
  // The local axes were given either through atoms, and then their text is repeated, or as a
  // rotation, and then the angle and axis are printed.
  if (r.From_Atoms) {
    fio::write(out, "(2x,a)", " Local cartesian axes obtained from the following info: ");
    fio::write(out, "(2x,a)", " -> V1 V2  Atoms 1->4 : " + std::string(r.Frame_Text.trimmed()));
  } else {
    fio::write(out, "(2x,a)", " Rotation to local cartesian axes: ");
    fio::write(out, "(15x,a,f8.4,a,3f8.4)", " -> Angle: ", r.Angle, "    -> Axis: ", r.Axis(1), r.Axis(2), r.Axis(3));
  }
}

bool density_species(int32_t a) {
  // These keys have to agree with the branches of density_block. A key added here alone would be
  // listed with the text of the hybrid sp-orbital.
  for (std::string_view k : {"MULT", "DIPO", "QUAD", "HXAP", "DISP"})
    if (type_starts(a, k)) return true;
  return false;
}

void general_form_factor_blocks(int32_t a) {
  // A MULT atom prints slots 19 to 53, other types slots 19 to 32.
  form_factor_groups(a, type_starts(a, "MULT") ? 5 : 2);
  if (type_starts(a, "SASH")) harmonic_set_block(a);
  if (density_species(a)) density_block(a);
}

// ---- tables

void nuclear_atom(int32_t ph, int32_t a, int32_t i) {
  Atom_Record& r = atom(a);
  // This changes the stored record, not just the listing. covalent_radii tests for N_t 1 to look
  // the radius up by label, so it has to run before this reset; afterwards the atom would be
  // looked up by its type.
  if (r.N_t == 1) r.N_t = 0;
  set_site_multiplicity(ph, a, i);
  if (runc().Sym == 1) write_site_symmetry(ph, a);
  out7("(1x,a,1x,a,12x,5f10.5,7x,4i5)", r.Atom_Label, r.Typ, xl(a, 1), xl(a, 2), xl(a, 3), xl(a, 4), xl(a, 5), r.In,
       r.Fin, r.Spc, r.Mult);
  slots_line("(17x,a,5f10.5)", "Codes: ", a, 1, 5, true);
  // The sign of N_t is ignored here, so -2 prints betas just as 2 does. general_atom and wave_atom
  // compare the signed value instead.
  const int32_t icod = std::abs(r.N_t);
  if (icod == 2 || icod == 5) betas_block(a, "(17x,a,6f10.5)");
  if (icod == 4) {
    form_factor_groups(a, 2);
    if (type_starts(a, "SASH")) harmonic_set_block(a);
  }
}

void magnetic_atom(int32_t ph, int32_t a) {
  const Phase_Controls& f = kv::ph(ph);
  const Atom_Record& r = atom(a);
  // No multiplicity is worked out for magnetic atoms: this routine leaves Mult and Site_Occ_Factor
  // untouched, and the row has no column for them.
  out7("(1x,a,1x,a,3x,i4,2x,i2,1x,8f10.5,i5)", r.Atom_Label, r.Typ, r.Mag, r.Vek, xl(a, 1), xl(a, 2), xl(a, 3),
       xl(a, 4), xl(a, 5), xl(a, 6), xl(a, 7), xl(a, 8));
  slots_line("(17x,a,8f10.2)", "Codes: ", a, 1, 8, true);
  const char* tag = std::abs(f.Jbt) == 5 ? "P9-15->" : (f.Isy == -2 || f.Hel == 2) ? "       " : " Imm-> ";
  // Slot 12 is written last, after 13 to 15, so that it stands under the last column head. The
  // codes on the next line follow the same order and must be changed together with it.
  out7("(17x,a,7f10.5)", tag, xl(a, 9), xl(a, 10), xl(a, 11), xl(a, 13), xl(a, 14), xl(a, 15), xl(a, 12));
  out7("(17x,a,7f10.5)", "Codes: ", xc(a, 9), xc(a, 10), xc(a, 11), xc(a, 13), xc(a, 14), xc(a, 15), xc(a, 12));
  // An atom with a nonzero Mag marks its vector number as used in the phase. The range test keeps
  // the index between 0 and N_EQ, so a negative Vek marks nothing.
  if (r.Mag != 0 && r.Vek >= 0 && r.Vek <= N_EQ) kv::ph(ph).Vek_Used(r.Vek) = 1;
}

void wave_atom(int32_t ph, int32_t a, int32_t i) {
  const Atom_Record& r = atom(a);
  set_site_multiplicity(ph, a, i);
  out7("(1x,a,1x,a,3x,i4,2x,i2,1x,5f10.5,2i4,i5)", r.Atom_Label, r.Typ, r.Mag, r.Vek, xl(a, 1), xl(a, 2), xl(a, 3),
       xl(a, 4), xl(a, 5), r.N_t, r.Nki, r.Mult);
  slots_line("(17x,a,5f10.2)", "Codes: ", a, 1, 5, true);
  // N_t 4 prints form factors and 2 prints betas; other nonzero values print slots 6 to 12 as
  // magnetic parameters.
  if (r.N_t == 4) form_factor_groups(a, 2);
  else if (r.N_t == 2) betas_block(a, "(17x,a,6f10.2)");
  else if (r.N_t != 0) magnetic_parameters_block(a);
  // Wave v fills slots 12 + 7v to 18 + 7v: 19 to 25 for the first and 26 to 32 for the second. Nki
  // is cut to N_DEP_WAVES, the number of waves a record is read for.
  for (int32_t v = 1; v <= std::min(r.Nki, N_DEP_WAVES); ++v) {
    fio::OutItems items;
    fio::add_item(items, "depla: ");
    for (int32_t k = 12 + 7 * v; k <= 18 + 7 * v; ++k) fio::add_item(items, xl(a, k));
    fio::add_item(items, r.Dep(v));
    fio::add_item(items, r.Dvek(v));
    fio::write_items(listing_out(), fio::format("(17x,a,7f10.5,2i4)"), items);
    slots_line("(17x,a,7f10.2)", "Codes: ", a, 12 + 7 * v, 7, true);
  }
}

void general_atom(int32_t ph, int32_t a, int32_t i) {
  const Atom_Record& r = atom(a);
  set_site_multiplicity(ph, a, i);
  if (runc().Sym == 1) write_site_symmetry(ph, a);
  out7("(1x,a,1x,a,3x,i4,2x,i2,1x,5f10.5,i8,2i5)", r.Atom_Label, r.Typ, r.Mag, r.Vek, xl(a, 1), xl(a, 2), xl(a, 3),
       xl(a, 4), xl(a, 5), r.N_t, r.Spc, r.Mult);
  slots_line("(17x,a,5f10.2)", "Codes: ", a, 1, 5, true);
  // N_t selects the blocks under the atom: 3 is magnetic parameters plus betas, 5 is betas plus
  // form factors. Zero, negative and other values add no block, as the sign is not dropped here.
  switch (r.N_t) {
    case 1: magnetic_parameters_block(a); break;
    case 3:
      magnetic_parameters_block(a);
      betas_block(a, "(17x,a,6f10.2)");
      break;
    case 2: betas_block(a, "(17x,a,6f10.2)"); break;
    case 5:
      betas_block(a, "(17x,a,6f10.2)");
      general_form_factor_blocks(a);
      break;
    case 4: general_form_factor_blocks(a); break;
    default: break;
  }
}

// Covalent radii of jobs whose distances are computed: by the scattering type, or by the label
// for atoms whose type names a form-factor model.
void covalent_radii(int32_t ph) {
  const Phase_Controls& f = kv::ph(ph);
  const int32_t j = std::abs(f.Jbt);
  // Jobs outside this list keep whatever Atom_Cov_Rad already holds for their atoms.
  if (!(f.Jbt == 0 || j == 4 || j == 10 || (j == 6 && (f.Jdi == 3 || f.Jdi == 4)))) return;
  const int32_t first = atoms_before(ph);
  for (int32_t i = 1; i <= f.Nat; ++i) {
    const Atom_Record& r = atom(first + i);
    const bool by_label = r.N_t == 1 || r.N_t == 4 || r.N_t == 5;
    // The starting value is set again for each atom, so a radius found for one atom is not carried
    // into the lookup of the next.
    float radius = 1.4f;
    murv::Get_Element_Cov_Radius(by_label ? r.Atom_Label.view() : r.Typ.view(), radius);
    // Unlike Site_Occ_Factor, this table is indexed by the run-wide atom number, so phases do not
    // overwrite one another.
    setup().Atom_Cov_Rad(first + i) = radius;
  }
}

}  // namespace

int32_t atoms_before(int32_t ph) {
  int32_t n = 0;
  // With Nat 4, 3 and 5 in three phases, atoms_before(3) is 7 and the third phase holds atoms 8 to
  // 12. The result depends on Nat of the earlier phases, so those must be final before it is used.
  for (int32_t q = 1; q < ph; ++q) n += kv::ph(q).Nat;
  return n;
}

void write_atom_tables(int32_t ph) {
  const Phase_Controls& f = kv::ph(ph);
  // The radii come first because nuclear_atom later turns N_t 1 into 0, and the choice between
  // label and type depends on that value.
  covalent_radii(ph);
  const Table t = table_of(f);
  const int32_t first = atoms_before(ph);
  // The count is cut so that first + i does not pass NATS, and a negative Nat gives no rows.
  // std::clamp needs ordered bounds, so first must not exceed NATS.
  const int32_t nat = std::clamp(f.Nat, 0, NATS - first);
  switch (t) {
    case Table::None: break;
    case Table::Rigid: write_rigid_body_table(ph); break;
    case Table::Nuclear:
      nuclear_header();
      for (int32_t i = 1; i <= nat; ++i) nuclear_atom(ph, first + i, i);
      break;
    case Table::General:
      out7("(/a/a)", " => Initial parameters ==>",
           " Atom    Ntyp  Imag  Ikv      x         y         z         B         occ.     Icod  Spc  Mult");
      for (int32_t i = 1; i <= nat; ++i) general_atom(ph, first + i, i);
      break;
    case Table::Waves:
      out7("(/a/a)", " => Initial parameters ==>",
           " Atom    Ntyp  Imag  Ikv      x         y         z         B         occ.     Icod   Mult ");
      for (int32_t i = 1; i <= nat; ++i) wave_atom(ph, first + i, i);
      break;
    case Table::Magnetic:
      magnetic_header(f);
      for (int32_t i = 1; i <= nat; ++i) magnetic_atom(ph, first + i);
      break;
  }
  // Tested apart from the table choice, so the modes are listed after the atoms when Jdi is 3 or 4
  // and on their own otherwise.
  if (std::abs(f.Jbt) == 6) list_symmetry_modes(ph);
}

void write_multiple_cell_matrix(int32_t ph) {
  const Phase_Controls& f = kv::ph(ph);
  if (std::abs(f.Jdi) != 2) return;
  out7("(a)", " => Transformation Matrix for Multiple Cell coordinate calculations: ");
  // The sign of Jdi changes only the convention named in the listing; the matrix and origin are
  // printed from the same fields in both cases.
  out7("(a)", f.Jdi == 2 ? "    International Tables convention :   (a',b',c') = (a, b, c) . M "
                         : "    Transpose of International Tables convention :   (a',b',c')t = M . (a, b, c)t  ");
  for (int32_t i = 1; i <= 3; ++i)
    out7("(3f6.1,f8.5)", f.Trans_Matrix(i, 1), f.Trans_Matrix(i, 2), f.Trans_Matrix(i, 3), f.Trans_Origin(i));
}

}  // namespace kv
