// The structures that the symmetry-mode amplitudes of a phase (job +-6) produce: listed per
// mode or per irreducible representation and as the final structure of all modes, written as
// the phase's CFL file and as scene files per mode or representation; the final positions
// replace the reference positions in the model for every later export.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "refinement/exports/kv_cfl_lines.h"
#include "refinement/exports/kv_scene_detail.h"
#include "refinement/exports/kv_scene_files.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"

namespace kv {

namespace {

using murv::Vec3f;

// The limits that scene_head writes into each scene file. They run past 0 and 1 along the three
// axes, so atoms lying on or just beyond a cell face are inside the drawing.
constexpr std::string_view Mode_Box = "box -0.29 1.29  -0.31 1.31 -0.25 1.25";
// These titles stand over the columns that partial_atoms fills: coordinates from 17, 29 and 41 and
// displacements from 52, all moved right by the five blanks of its listing format. Moving a column
// there means moving its title here.
constexpr std::string_view Single_Header =
    "                         X           Y           Z           dx         dy        dz       Dist(A)";

// Null when run_unit finds no such unit. Users of the result test it, so an absent listing drops
// its lines while the rest of the export goes on.
std::ostream* listing(int32_t unit) {
  fio::Unit* u = run_unit(unit);
  return u != nullptr ? &u->out() : nullptr;
}
void put(int32_t unit, std::string_view line) {
  if (std::ostream* o = listing(unit)) fio::write(*o, "(a)", line);
}

// The texts every scene file of the call shares.
struct SharedTexts {
  // cell and group are complete records padded to 80 characters; lattice is only the letter. symm
  // and msym run in parallel: entry j of both comes from the same operator, and arrow_block
  // indexes msym by the length of symm.
  std::string cell, group, lattice;
  std::vector<std::string> symm, msym;
};

// The rotation part of an operator in u, v, w, without blanks (-x+y,-x,z+1/3 gives -u+v,-u,w).
std::string moment_rotation(const fio::Mat3i& R) {
  // The buffer must exist at full width before the call, which writes into it. The zero
  // translation leaves only the terms of the rotation in the text.
  std::string t(40, ' ');
  murv::get_symsymbi(R, Vec3f{0, 0, 0}, t);
  t = fio::trim(t);
  std::erase(t, ' ');
  for (char& c : t) c = c == 'x' ? 'u' : c == 'y' ? 'v' : c == 'z' ? 'w' : c;
  return t;
}

SharedTexts shared_texts(int32_t phase) {
  const Phase_Controls& f = ph(phase);
  const murv::Space_Group& g = f.Phase_SpaceGroup;
  SharedTexts s;
  float c[6];
  scene::phase_cell(phase, c);
  s.cell = scene::padded(fio::line("(a,3f11.5,3f11.4)", "CELL ", c[0], c[1], c[2], c[3], c[4], c[5]), 80);
  s.group = scene::padded("SPACEG " + std::string(f.Spg_Symbol.view()), 80);
  s.lattice = std::string(g.lattice_letter.view());
  const int32_t n = g.reduced_op_count;
  // For centre codes 0 and 2 the list of operators is taken to twice the reduced count, otherwise
  // to the reduced count. With 4 reduced operators that is 8 or 4 records, and the loop also stops
  // at the end of ops.
  const int32_t m = (g.centre_code == 2 || g.centre_code == 0) ? 2 * n : n;
  for (int32_t j = 1; j <= m && j <= int32_t(g.ops.size()); ++j) {
    s.symm.push_back(scene::padded("SYMM " + std::string(g.op_symbols[std::size_t(j - 1)].view()), 80));
    // The rotation goes in unchanged, without the determinant sign that Magnetic_Operator_Symbol
    // applies. The arrows are displacements, which are polar vectors, so an inversion must reverse
    // them, whereas it leaves an axial moment as it was.
    s.msym.push_back(scene::padded("MSYM " + moment_rotation(g.ops[std::size_t(j - 1)].rotation) + ", 0.0", 80));
  }
  return s;
}

// A set of vector records: one mode, one representation, or all.
struct RecordSet {
  // A positive mode takes precedence over irrep, and a default-constructed set takes every record,
  // which is how final_structure asks for all modes. irrep is only a view, so the string behind it
  // must outlive the set.
  int32_t mode = 0;         // > 0: the records of this mode
  std::string_view irrep;   // not empty: the records of this representation
  bool takes(const Symmetry_Mode_Vector& v) const {
    if (mode > 0) return v.Nm == mode;
    if (!irrep.empty()) return v.Irrep.view() == irrep;
    return true;
  }
};

struct Position {
  Vec3f x, sigma{0, 0, 0};
};

// x = x0 + sum of A(Nm) Coeff V over the set's records of the atom's label, with the sigma
// of each coordinate from the amplitudes' standard deviations.
Position mode_position(int32_t phase, int32_t a, const RecordSet& set) {
  // The sum starts from the position now in the model, so this must run before final_structure
  // stores its results there. An atom without a matching record keeps its position and gets a
  // sigma of zero.
  const Refinement_Arrays& arr = arrays();
  Position p{scene::atom_position(a)};
  Vec3f var{0, 0, 0};
  const std::string_view label = atom(a).Atom_Label.view();
  for (int32_t r = 1; r <= model().N_vector_modes(phase); ++r) {
    const Symmetry_Mode_Vector& v = mode_vector(r, phase);
    // Records find their atom by label, not by index, so atoms of one phase that share a label
    // receive the same displacement.
    if (!set.takes(v) || v.Atm.view() != label) continue;
    const float A = Mode_Amp(phase, v.Nm);
    const Vec3f V{v.Vx, v.Vy, v.Vz};
    const int32_t q = Mode_ParNum(phase, v.Nm);
    // A mode without a refined parameter, or a run without stored deviations, still moves the atom
    // but adds nothing to its sigma.
    const float sv = (q > 0 && arr.SVALX.allocated()) ? arr.SVALX(q) : 0.0f;
    for (int32_t j = 0; j < 3; ++j) {
      p.x[j] += A * v.Coeff * V[j];
      // The contributions add in quadrature, record by record. With V 0.2, Coeff 0.5 and an
      // amplitude deviation of 0.01, one record contributes 0.001 to the sigma, that is 1e-6 to
      // var.
      if (q > 0) var[j] += (V[j] * v.Coeff * sv) * (V[j] * v.Coeff * sv);
    }
  }
  for (int32_t j = 0; j < 3; ++j) p.sigma[j] = std::sqrt(var[j]);
  return p;
}

// Displacement d = x - x0 and its length sqrt(d^T G d) in angstrom.
std::string displacement_columns(int32_t phase, const Vec3f& d) {
  // The components are fractional, so the length needs the full metric tensor; in an oblique cell
  // the cross terms matter. In a cubic cell of 5 angstrom, d = (0.01, 0, 0) gives 0.0001 * 25 =
  // 0.0025 and a length of 0.05.
  const fio::Mat3f& G = ph(phase).Phase_Cell.GD;
  float len2 = 0;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) len2 += d[i - 1] * G(i, j) * d[j - 1];
  // Rounding can leave the quadratic form slightly below zero for a tiny displacement; the lower
  // bound keeps the square root defined.
  return fio::line("(3f10.5,f12.5)", d[0], d[1], d[2], std::sqrt(std::max(len2, 0.0f)));
}

// The atom's scene text: after "#" up to BOND, CONN or POLY (sought in upper case), with its colour.
std::string scene_text(int32_t a) {
  std::string W = scene::display_text(atom(a).Atom_Info.view(), true, true);
  scene::apply_colour(W);
  return W;
}

// One scene file of the call: opened on a free unit, closed by close().
struct SceneFile {
  // Null means no open file, either by default construction or after a failed open. out()
  // dereferences it untested, so callers check unit first. There is no destructor that closes the
  // unit: each opened file needs an explicit close().
  fio::Unit* unit = nullptr;
  std::ostream& out() { return unit->out(); }
  SceneFile() = default;
  explicit SceneFile(const std::string& name) {
    fio::UnitTable& units = front().Units;
    const int32_t n = units.free_unit();
    // The unit is kept only when a free number was found and the open succeeded. A failure is
    // reported and leaves unit null, so the caller can still write the listings.
    if (n > 0 && units.open(n, name, fio::OpenMode::Replace).ok()) unit = units.find(n);
    if (unit == nullptr) Write_Message_Line(" => Error opening file: " + name);
  }
  void close() {
    if (unit != nullptr) front().Units.close(unit->number());
    // Clearing the pointer makes a second close() do nothing.
    unit = nullptr;
  }
};

// Requires an open file. The group, cell and box records come before the atoms that partial_atoms
// adds afterwards.
void scene_head(SceneFile& s, const std::string& title, const SharedTexts& t) {
  fio::write(s.out(), "(a)", title);
  fio::write(s.out(), "(a)", t.group);
  fio::write(s.out(), "(a)", t.cell);
  fio::write(s.out(), "(a)", Mode_Box);
}

// The displacements drawn as moments of the viewer's magnetic records. The scale makes the
// largest component 1.2; with no atom moved it is 0.
void arrow_block(SceneFile& s, int32_t offset, const SharedTexts& t,
                 const std::vector<Vec3f>& kept) {
  float largest = 0;
  for (const Vec3f& k : kept)
    for (float c : k) largest = std::max(largest, std::fabs(c));
  // With a largest component of 0.3 the scale is 4, and 0.3 * 4 = 1.2. The test for zero avoids a
  // division by zero when nothing moved.
  const float scale = largest > 0 ? 1.2f / largest : 0.0f;
  std::ostream& o = s.out();
  for (std::string_view l : {"arrow_disp", "{"}) fio::write(o, "(a)", l);
  fio::write(o, "(a)", "LATTICE " + t.lattice);
  fio::write(o, "(a)", "K   0.0   0.0   0.0");
  // The two records are written as a pair, so that each position operator is followed by the
  // rotation that acts on its arrow.
  for (std::size_t j = 0; j < t.symm.size(); ++j) {
    fio::write(o, "(a)", t.symm[j]);
    fio::write(o, "(a)", t.msym[j]);
  }
  for (std::size_t j = 0; j < kept.size(); ++j) {
    const Vec3f& k = kept[j];
    // An atom that did not move gets no record. The components are ten times a length in angstrom,
    // so the limit corresponds to a summed displacement of 1e-6 angstrom.
    if (std::fabs(k[0]) + std::fabs(k[1]) + std::fabs(k[2]) < 1e-5f) continue;
    // kept holds one entry per atom of the phase in model order, including the unmoved ones; this
    // index depends on that.
    const int32_t a = offset + int32_t(j) + 1;
    // The arrow starts at the reference position, matching the atoms drawn when partial_atoms is
    // called with show_reference. The model must still hold the reference coordinates here.
    const Vec3f x0 = scene::atom_position(a);
    std::string line = "MATOM " + std::string(atom(a).Atom_Label.view()) + " " + std::string(atom(a).Typ.view());
    line = scene::padded(line, 17) + fio::line("(3f10.5)", x0[0], x0[1], x0[2]);
    fio::write(o, "(a,f8.4)", line + "   Scale ", scale);
    fio::write(o, "(a,3f10.5,a)", "SKP    1   1  ", k[0], k[1], k[2], "  0.00000  0.00000  0.00000    0.00000");
  }
  fio::write(o, "(a)", "}");
}

// The Atom line of a listed single-mode or representation structure, coordinates from
// columns 17, 29 and 41.
std::string listed_atom_line(int32_t a, const Vec3f& shown) {
  std::string buf(256, ' ');
  cfl::put_at(buf, 1, "Atom " + std::string(atom(a).Atom_Label.view()) + " ");
  cfl::put_at(buf, 13, atom(a).Typ.view());
  const std::size_t col[3] = {17, 29, 41};
  // The zero passed as standard deviation is deliberate in effect: partial structures are listed
  // with plain coordinates, and only the final structure carries sigmas.
  for (int32_t j = 0; j < 3; ++j) cfl::put_at(buf, col[j], cfl::value_text(shown[j], 0.0f));
  return buf;
}

// The atoms of one partial structure: to the scene file when given, to the main listing,
// with the kept displacements (10 a d1, 10 b d2, 10 c d3) for the arrows.
std::vector<Vec3f> partial_atoms(int32_t phase, int32_t offset, const RecordSet& set, bool show_reference,
                                 SceneFile* file) {
  // Only the three cell lengths are used, to turn fractional displacements into lengths along the
  // axes.
  float c[6];
  scene::phase_cell(phase, c);
  std::vector<Vec3f> kept;
  for (int32_t j = 1; j <= ph(phase).Nat; ++j) {
    const int32_t a = offset + j;
    const Vec3f x0 = scene::atom_position(a);
    const Vec3f x = mode_position(phase, a, set).x;
    // With show_reference the undisplaced atom is shown and the arrows carry the change; otherwise
    // the displaced atom itself is shown. The dx, dy, dz columns hold the displacement in both
    // cases.
    std::string line = listed_atom_line(a, show_reference ? x0 : x);
    if (file != nullptr && file->unit != nullptr)
      fio::write(file->out(), "(a)", fio::trim(line) + "  " + fio::trim(scene_text(a)));
    const Vec3f d{x[0] - x0[0], x[1] - x0[1], x[2] - x0[2]};
    // The displacement columns are added after the scene line has been written, so they reach the
    // main listing only. Adding them earlier would put them into the scene file's atom records.
    cfl::put_at(line, 52, displacement_columns(phase, d));
    if (std::ostream* o = listing(Unit_Listing)) fio::write(*o, "(5x,a)", fio::trim(line));
    // With a = 5 angstrom and d1 = 0.01 the first component is 0.5. The entry is stored for an
    // unmoved atom too, to keep the index equal to the atom's place in the phase.
    kept.push_back(Vec3f{10 * c[0] * d[0], 10 * c[1] * d[1], 10 * c[2] * d[2]});
  }
  return kept;
}

void bond_records(SceneFile& s, int32_t phase, int32_t offset) {
  for (int32_t j = 1; j <= ph(phase).Nat; ++j) scene::bond_records(s.out(), atom(offset + j).Atom_Info.view(), true);
}

std::string mode_file_name(const std::string& base, int32_t w) {
  return base + "_mode_" + std::to_string(w) + ".kvs";
}

void single_modes(int32_t phase, int32_t offset, const std::string& base, const SharedTexts& t) {
  const Phase_Controls& f = ph(phase);
  for (int32_t w = 1; w <= f.Furth; ++w) {
    // The flag of each mode chooses its output: negative gives the listing only, 1 a scene of
    // reference positions with arrows, and other non-negative values a scene of displaced
    // positions.
    const int32_t sel = f.Amplitude_Flags(w);
    const std::string name = fio::trim(f.Furth_Name(w).view());
    const float A = Mode_Amp(phase, w);
    SceneFile file = sel >= 0 ? SceneFile(mode_file_name(base, w)) : SceneFile();
    if (file.unit != nullptr)
      scene_head(file, fio::line("(a,i3,a,f10.5)", "!Title: Structure corresponding to the single mode #", w,
                                 " with amplitude " + name + " :", A),
                 t);
    if (std::ostream* o = listing(Unit_Listing)) {
      fio::write(*o, "(/,a,i3,a,f10.5)", " => Structure corresponding to the single mode #", w,
                 " with amplitude " + name + " :", A);
      fio::write(*o, "(a)", Single_Header);
    }
    // The file is passed even when it is not open, since partial_atoms tests its unit and still
    // writes the listing and returns the displacements.
    const std::vector<Vec3f> kept = partial_atoms(phase, offset, RecordSet{w, {}}, sel == 1, &file);
    if (file.unit != nullptr) {
      bond_records(file, phase, offset);
      // The arrow block follows the atoms and bonds and uses the displacements returned above, so
      // it cannot be written before partial_atoms has run.
      if (sel == 1) arrow_block(file, offset, t, kept);
      file.close();
    }
    put(Unit_Listing, "");
  }
}

// Each mode counts for the first representation (in record order) that it has a record of.
void representations(int32_t phase, int32_t offset, const std::string& base, const SharedTexts& t) {
  const Phase_Controls& f = ph(phase);
  const Refinement_Arrays& arr = arrays();
  std::vector<std::string> names;
  for (int32_t r = 1; r <= model().N_vector_modes(phase); ++r) {
    const std::string n(mode_vector(r, phase).Irrep.view());
    if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
  }
  // Modes are numbered from 1, hence the extra element; the lower bound keeps a negative mode
  // count from becoming a huge size.
  std::vector<char> counted(std::size_t(std::max(f.Furth, 0)) + 1, 0);
  // The flag of the first mode decides for the whole phase: 2 shows reference positions with
  // arrows, -2 the displaced positions without them.
  const int32_t first = f.Amplitude_Flags(1);
  for (const std::string& name : names) {
    double g2 = 0, s2 = 0;
    for (int32_t w = 1; w <= f.Furth; ++w) {
      if (counted[std::size_t(w)]) continue;
      bool has = false;
      for (int32_t r = 1; r <= model().N_vector_modes(phase) && !has; ++r)
        has = mode_vector(r, phase).Nm == w && mode_vector(r, phase).Irrep.view() == name;
      if (!has) continue;
      // Marking the mode keeps its amplitude out of the sums of later representations. The
      // structure written below is not limited this way: it takes all records bearing the
      // representation's name.
      counted[std::size_t(w)] = 1;
      const int32_t q = Mode_ParNum(phase, w);
      // An amplitude that is not refined enters with its value and no standard deviation.
      const float v = (q > 0 && arr.VALX.allocated()) ? arr.VALX(q) : Mode_Amp(phase, w);
      const float s = (q > 0 && arr.SVALX.allocated()) ? arr.SVALX(q) : 0.0f;
      g2 += double(v) * double(v);
      s2 += double(v * s) * double(v * s);
    }
    // The global amplitude is the root of the summed squares, and its sigma follows by
    // propagation. Amplitudes 0.3 and 0.4 with deviations 0.01 and 0.02 give G = 0.5 and sigma =
    // sqrt(0.003^2 + 0.008^2) / 0.5 = 0.017. A vanishing G gets sigma 0 instead of a division by
    // zero.
    const float G = float(std::sqrt(g2));
    const float sigma = G > 1e-6f ? float(std::sqrt(s2)) / G : 0.0f;
    const std::string trimmed = fio::trim(name);
    SceneFile file(base + "_Irrep_" + trimmed + ".kvs");
    if (file.unit != nullptr)
      scene_head(file, "!Title: Structure corresponding to the single Irreducible representation:" + trimmed, t);
    put(Unit_Listing, "");
    put(Unit_Listing, " => Structure corresponding to the single Irreducible representation:" + trimmed);
    put(Unit_Listing, Single_Header);
    // The untrimmed name is passed because takes() compares it with the full Irrep field; the
    // trimmed form serves only for file names and titles.
    const std::vector<Vec3f> kept = partial_atoms(phase, offset, RecordSet{0, name}, first == 2, &file);
    const std::string amp = "   => Global Amplitude of Representation " + scene::padded(name, 12) + " : " +
                            fio::trim(cfl::value_text(G, sigma));
    put(Unit_Listing, "");
    put(Unit_Listing, amp);
    put(Unit_Summary, amp);
    if (file.unit != nullptr) {
      bond_records(file, phase, offset);
      if (first == 2) arrow_block(file, offset, t, kept);
      file.close();
    }
    put(Unit_Listing, "");
  }
  put(Unit_Summary, " ");
}

void listing_headers(int32_t phase) {
  const std::string rule = "   =======================================================================";
  const std::string title =
      fio::line("(a,i3)", "   === FINAL ATOMS POSITIONS CALCULATED FROM SYMMETRY MODES FOR PHASE: ", phase);
  // The main listing alone carries the line about preceding structures, as the partial structures
  // are not written to the summary.
  for (const std::string& l : {std::string(), rule, title,
                               std::string("   ===    Preceded by the structures corresponding to single modes     ==="),
                               rule, std::string()})
    put(Unit_Listing, l);
  for (const std::string& l : {std::string(), rule, title, rule, std::string()}) put(Unit_Summary, l);
}

void final_structure(int32_t phase, int32_t offset, std::ostream* cfl_out) {
  put(Unit_Listing, "");
  put(Unit_Listing, " => Final Complete Structure with contribution of all modes ");
  put(Unit_Listing,
      "                           X             Y             Z           Biso           Occ             dx        dy  "
      "      dz       Dist(A)");
  put(Unit_Summary, "");
  put(Unit_Summary, "                           X             Y             Z           Biso           Occ     ");
  if (cfl_out != nullptr) fio::write(*cfl_out, "(a)", cfl::Atom_Comment);
  // All positions first: every atom's final position is built from the reference ones.
  std::vector<Position> final(std::size_t(ph(phase).Nat));
  // The empty set selects every record of the phase, whatever its mode or representation.
  for (int32_t j = 1; j <= ph(phase).Nat; ++j) final[std::size_t(j - 1)] = mode_position(phase, offset + j, {});
  for (int32_t j = 1; j <= ph(phase).Nat; ++j) {
    const int32_t a = offset + j;
    const Position& p = final[std::size_t(j - 1)];
    const float xyz[3] = {p.x[0], p.x[1], p.x[2]}, s[3] = {p.sigma[0], p.sigma[1], p.sigma[2]};
    std::string line = cfl::atom_line(phase, a, xyz, s);
    if (cfl_out != nullptr) fio::write(*cfl_out, "(a)", line);
    if (std::ostream* o = listing(Unit_Summary)) fio::write(*o, "(5x,a)", line);
    const Vec3f x0 = scene::atom_position(a);
    // The line is widened before the displacement is placed at column 88. The CFL file and the
    // summary have already received the line without these columns.
    line = scene::padded(line, 256);
    cfl::put_at(line, 88, displacement_columns(phase, Vec3f{p.x[0] - x0[0], p.x[1] - x0[1], p.x[2] - x0[2]}));
    if (std::ostream* o = listing(Unit_Listing)) fio::write(*o, "(5x,a)", fio::trim(line));
  }
  // Stored last, because the loops above read the reference coordinates both for the sums and for
  // dx, dy, dz. From here on the phase holds displaced positions, so a repeated calculation would
  // add the modes to them again.
  auto& v = params().Atom_Values;
  for (int32_t j = 1; j <= ph(phase).Nat; ++j)
    for (int32_t k = 0; k < 3; ++k) v(offset + j, AS_X + k) = final[std::size_t(j - 1)].x[k];
}

}  // namespace

void Write_Mode_Structures(int32_t phase, int32_t nat) {
  const Phase_Controls& f = ph(phase);
  const int32_t offset = cfl::atom_offset(phase);
  const std::string base = cfl::base_name(phase);
  listing_headers(phase);

  // SceneFile serves here just as the opener of the CFL file. If it fails, cfl_out stays null and
  // the listings, scene files and model update still take place.
  SceneFile cfl_file(base + ".cfl");
  std::ostream* cfl_out = cfl_file.unit != nullptr ? &cfl_file.out() : nullptr;
  if (cfl_out != nullptr) {
    fio::write(*cfl_out, "(a)", "!");
    fio::write(*cfl_out, "(a)", "Title  CFL-file generated from Korvalin for phase: " + fio::trim(f.Phase_Name.view()));
    fio::write(*cfl_out, "(a)", fio::trim(scene::padded(cfl::cell_line("CELL", f.Phase_Cell), 80)));
    fio::write(*cfl_out, "(a)", "!");
    fio::write(*cfl_out, "(a)", "SpGR  " + fio::trim(f.Phase_SpaceGroup.hm_symbol.view()));
    fio::write(*cfl_out, "(a)", "!");
  }
  const SharedTexts t = shared_texts(phase);
  const int32_t first = f.Amplitude_Flags(1);
  // First flags from -1 to 1 give one structure per mode, 2 and -2 one per representation; any
  // other value, or nat of zero, leaves only the final structure.
  if (nat > 0 && first >= -1 && first <= 1) single_modes(phase, offset, base, t);
  if (nat > 0 && (first == 2 || first == -2)) representations(phase, offset, base, t);
  // Must follow the partial structures, which are displaced from the reference positions that this
  // call overwrites.
  final_structure(phase, offset, cfl_out);
  if (cfl_out != nullptr) fio::write(*cfl_out, "(a)", "!");
  put(Unit_Summary, "");
  put(Unit_Listing, "");
  // The instructions come after the atom list, and the file is closed only once they are written.
  if (cfl_out != nullptr) cfl::instructions(*cfl_out, phase);
  cfl_file.close();
}

}  // namespace kv
