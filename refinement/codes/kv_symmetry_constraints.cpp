// Symmetry constraints on the refinement codes: the -k vectors of phases that ask for them, the
// d-spacing limits, the VARY / FIX / FIX_ / SAME keywords of the phase name and command lines,
// the cell relations of each pattern and the site symmetry of every atom, with the optional
// debug listing <job>_debug.inf.
#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_math_general.h"
#include "murvlib/murv_string_utilities.h"
#include "refinement/codes/kv_codewords.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/list.h"

namespace kv {

namespace {

// Max_Y_Vectors bounds the number of k vectors before add_minus_k doubles it; the other limits
// size the keyword tables below, and passing one of them ends in overflow().
constexpr int32_t Max_Labels = 48, Max_Fix_Words = 10, Max_Same_Words = 20, Max_Y_Vectors = 24;

// A code below 0.001 in size counts as not set. The VARY steps fill such codes and leave the
// others as the user gave them.
bool empty_code(float c) { return std::fabs(c) < 0.001f; }

// ---- the working tables of a phase -------------------------------------------------------------

enum LabelForm : std::size_t { L_xyz, L_x, L_y, L_z, L_b, N_Forms };
// Indexed by LabelForm, so both must keep the same order. The blank before "z_" stops the z item
// from matching inside "xyz_Fe1"; "x_" and "y_" cannot match there, because other letters follow
// the x and the y.
constexpr std::array<std::string_view, N_Forms> Label_Item{"xyz_", "x_", "y_", " z_", "b_"};

struct LabelList {
  int32_t n = 0;
  std::array<fio::FStr<6>, Max_Labels> labels{};
  bool has(const fio::FStr<6>& l) const { return std::find(labels.begin(), labels.begin() + n, l) != labels.begin() + n; }
};

// Keyword requests of one phase, built afresh by constrain_phase and then read for its cells and
// atoms. same_words holds pairs, an atom type followed by a value, and same_numbers[i] is the code
// number shared by the atoms of pair i. Later VARY and FIX lines add to the label lists, while a
// later FIX_ or SAME line replaces the word count of the earlier one.
struct KeywordTables {
  bool vary_xyz = false, vary_b = false, vary_cell = false, fix_xyz = false, fix_b = false, fix_cell = false;
  float xyz_mult = 0, b_mult = 0;
  std::array<LabelList, N_Forms> vary, fix;
  int32_t n_fix_words = 0;
  std::array<fio::FStr<4>, Max_Fix_Words> fix_words{};
  int32_t n_same_words = 0;
  std::array<fio::FStr<12>, Max_Same_Words> same_words{};
  std::array<int32_t, Max_Same_Words / 2> same_numbers{};
};

// A table limit passed: the reading ends with the error state set (tested by the reader).
struct TableOverflow {};

// Fills the error state first and then throws. The catch in Symmetry_Constraints_Codes ends the
// loop over phases, so the phases after this one stay unprocessed.
[[noreturn]] void overflow(int32_t phase, std::string_view keyword, int32_t limit) {
  murv::findfmt_error_code = Constraint_Table_Error_Code;
  murv::findfmt_messages.clear();
  murv::findfmt_messages.nlines = 1;
  murv::findfmt_messages.txt[0] = fio::line("(a,i2,3a,i3)", " => Too many items in the constraints of phase: ", phase,
                                            ", keyword: ", keyword, ", limit: ", limit);
  throw TableOverflow{};
}

// The module tolerance is 0.001 while the routine runs, restored on every way out.
struct ToleranceScope {
  ToleranceScope() { murv::set_epsg(0.001f); }
  ~ToleranceScope() { murv::set_epsg_default(); }
};

// ---- numbers after items, DLIM ---------------------------------------------------------------------

// The text from the second character after the item on (the character right after is skipped).
std::string_view after_item(std::string_view text, std::size_t pos, std::size_t len) {
  // In "DLIM 1 2.5" the item is at 0 with length 4, so reading starts at 5, on the "1". An item at
  // the end of the text gives an empty view instead of an out-of-range substr.
  const std::size_t from = pos + len + 1;
  return from < text.size() ? text.substr(from) : std::string_view{};
}

// Without a readable number after the item the multiplier is 1: "xyz 0.5" gives 0.5, a bare "xyz"
// gives 1.
float multiplier_after(std::string_view text, std::size_t pos, std::size_t len) {
  float m = 0;
  return fio::read_list(after_item(text, pos, len), m).ok() ? m : 1.0f;
}

void read_dlims(int32_t phase, std::string_view text) {
  for (std::size_t p = text.find("DLIM"); p != std::string_view::npos; p = text.find("DLIM", p + 4)) {
    int32_t n = 0;
    float d = 0;
    const bool ok = fio::read_list(after_item(text, p, 4), n, d).ok();
    Write_Message_Line(fio::line("(a,i3,f8.3)", " Values of n_pat and dlim: ", n, d));
    // The pattern number indexes php, so it must lie in 1..npatt before the limit is stored. A bad
    // entry gives a warning and the search goes on with the next DLIM.
    if (ok && n >= 1 && n <= dims().npatt) php(phase, n).Dlim = d;
    else Write_Message_Line(" => W A R N I N G: Dlim not applied!");
  }
}

// ---- VARY and FIX items ----------------------------------------------------------------------------

void add_labels(int32_t phase, std::string_view line, std::string_view keyword, std::array<LabelList, N_Forms>& lists) {
  // Scans the whole line once per item form. "VARY x_Fe1 b_O2" puts "Fe1" in the x list and "O2"
  // in the b list: up to six characters are taken after the item and cut at the first blank.
  for (std::size_t f = 0; f < N_Forms; ++f) {
    const std::string_view item = Label_Item[f];
    for (std::size_t p = line.find(item); p != std::string_view::npos; p = line.find(item, p + 1)) {
      std::string_view l = line.substr(p + item.size()).substr(0, 6);
      l = l.substr(0, l.find(' '));
      LabelList& list = lists[f];
      if (list.n == Max_Labels) overflow(phase, std::string(keyword) + " " + std::string(item), Max_Labels);
      list.labels[std::size_t(list.n++)] = l;
    }
  }
}

// "xyz", "b" and "cell" of a VARY or FIX text. In command lines only the first "xyz" and the
// first "b" are looked at, and not when an underscore follows them.
void switch_items(std::string_view text, bool vary, bool command, KeywordTables& k) {
  // In the command "VARY xyz_Fe1" the underscore after "xyz" marks an item for one label, so the
  // switch for the whole phase stays off and add_labels takes the item. A phase name has no label
  // items, hence no such test there.
  auto plain = [&](std::size_t p, std::size_t len) {
    return p != std::string_view::npos && (!command || p + len >= text.size() || text[p + len] != '_');
  };
  const std::size_t x = text.find("xyz"), b = text.find('b');
  if (plain(x, 3)) {
    if (vary) k.vary_xyz = true, k.xyz_mult = multiplier_after(text, x, 3);
    else k.fix_xyz = true;
  }
  if (plain(b, 1)) {
    if (vary) k.vary_b = true, k.b_mult = multiplier_after(text, b, 1);
    else k.fix_b = true;
  }
  if (text.find("cell") != std::string_view::npos) (vary ? k.vary_cell : k.fix_cell) = true;
}

// The VARY clause runs to the first character of FIX (empty when FIX stands first), the FIX
// clause to the end of the name.
void name_clauses(std::string_view name, KeywordTables& k) {
  const std::size_t v = name.find("VARY"), f = name.find("FIX");
  if (v != std::string_view::npos) {
    std::size_t end = name.size();
    // With "VARY xyz FIX b", v is 0 and f is 9, so the clause is the first 10 characters, "VARY
    // xyz F", and the b of the FIX clause stays out of it.
    if (f != std::string_view::npos) end = f >= v ? f + 1 : v;
    switch_items(name.substr(v, end - v), true, false, k);
  }
  if (f != std::string_view::npos) switch_items(name.substr(f), false, false, k);
}

// Splits the text into words and turns a count above the table size into the overflow error, so
// callers can index the table up to the returned count.
template <std::size_t W, std::size_t N>
int32_t split_words(int32_t phase, std::string_view text, std::array<fio::FStr<W>, N>& words, std::string_view kw) {
  int32_t count = 0;
  murv::getword(text, murv::Text_List(words), count);
  if (count > int32_t(N)) overflow(phase, kw, int32_t(N));
  return count;
}

// Columns count from 1, as in the command line text; a column past the end gives an empty text,
// hence no words.
std::string_view from_column(std::string_view s, std::size_t col) { return col <= s.size() ? s.substr(col - 1) : ""; }

void same_line(int32_t phase, fio::FStr<132>& stored, std::string_view line, KeywordTables& k) {
  k.n_same_words = split_words(phase, from_column(line, 10), k.same_words, "SAME");
  // Hyphens are blanked in the stored command only. The words were split from the caller's own
  // copy, so a value such as -0.5 keeps the sign that fix_and_same tests.
  for (char* c = stored.data(); c != stored.data() + stored.view().size(); ++c)
    if (*c == '-') *c = ' ';
  // An unpaired last word is ignored: five words make two pairs. Each pair takes one new code
  // number here, before the atoms are visited, so that its atoms can share it.
  const int32_t pairs = k.n_same_words / 2;
  for (int32_t i = 0; i < pairs; ++i) k.same_numbers[std::size_t(i)] = ++codes().Maximum_Lcode;
}

void command_lines(int32_t phase, KeywordTables& k) {
  Phase_Controls& f = ph(phase);
  for (int32_t i = 1; i <= std::min(f.N_Commands, N_COMMAND_LINES); ++i) {
    // A copy is needed because same_line changes the stored text while views of this line are in
    // use.
    const std::string raw(f.Commands_Text(i).view());
    const std::size_t lead = raw.find_first_not_of(' ');
    const std::string line = lead == std::string::npos ? std::string() : raw.substr(lead);
    const std::string_view kw = std::string_view(line).substr(0, 4);
    if (kw == "DLIM") read_dlims(phase, line);
    else if (kw == "VARY") switch_items(line, true, true, k), add_labels(phase, line, "VARY", k.vary);
    else if (kw == "FIX_") k.n_fix_words = split_words(phase, from_column(line, 8), k.fix_words, "FIX_");
    else if (kw == "SAME") same_line(phase, f.Commands_Text(i), line, k);
    else if (kw == "FIX ") switch_items(line, false, true, k), add_labels(phase, line, "FIX", k.fix);
  }
}

// ---- vectors and cells ---------------------------------------------------------------------------------

void add_minus_k(int32_t phase) {
  Phase_Controls& f = ph(phase);
  if (f.Minus_K_Added.view() != "Y") return;
  if (f.Nvk > Max_Y_Vectors) overflow(phase, "-k vectors", Max_Y_Vectors);
  auto& p = params();
  for (int32_t v = 1; v <= f.Nvk; ++v)
    for (int32_t j = 1; j <= 3; ++j) {
      float& c = p.Kvec_Codes(phase, v, j);
      // A code is 10 times the parameter number plus a multiplier. A nonzero code without a number
      // gets the next one: with Maximum_Lcode at 7, 1.0 becomes 81.0 and -0.5 becomes -80.5. The
      // multiplier and its sign are kept.
      if (codes().Aut && split_code(c).number == 0 && std::fabs(c) > 0.0001f) {
        const float a = std::fabs(c) + 10.0f * float(++codes().Maximum_Lcode);
        c = c < 0.0f ? -a : a;
      }
      p.Kvec_Values(phase, v + f.Nvk, j) = -p.Kvec_Values(phase, v, j);
      // The -k component keeps the parameter number with the opposite sign, 81.0 against -81.0, so
      // both vectors refine as one parameter and stay opposite.
      p.Kvec_Codes(phase, v + f.Nvk, j) = -c;
    }
  // Must follow the loop, which uses the old count both as its bound and as the offset of the -k
  // copies.
  f.Nvk *= 2;
}

void cell_relations(int32_t phase, const KeywordTables& k) {
  for (int32_t n = 1; n <= dims().npatt; ++n) {
    for (int32_t s = PS_Cell_A; s <= PS_Cell_F; ++s) {
      float& c = params().Phase_Codes(phase, s, n);
      if (k.vary_cell && empty_code(c)) c = 1.0f;
      // Comes after the VARY test, so FIX wins when a phase asks for both on the cell.
      if (k.fix_cell) c = 0.0f;
    }
    // Work_Cell is shared state, loaded with the cell of this pattern right before CELL_const. The
    // code counter goes in by address, so numbering carries on from pattern to pattern.
    for (int32_t i = 1; i <= 6; ++i) codes().Work_Cell(i) = php(phase, n).Cell_Patt(i);
    CELL_const(phase, n, &codes().Maximum_Lcode);
  }
}

// ---- atoms -----------------------------------------------------------------------------------------------

float& acode(int32_t a, int32_t s) { return params().Atom_Codes(a, s); }
bool anisotropic(int32_t a) { return atom(a).N_t == 2 || atom(a).N_t == 5; }
// Takes a new parameter number with multiplier 1: a counter at 12 becomes 13 and the code is
// 131.0. Calling it has a lasting effect on the counter.
float next_code() { return 10.0f * float(++codes().Maximum_Lcode) + 1.0f; }

void fix_betas(int32_t a) {
  for (int32_t s = AS_Beta11; s <= AS_Beta23; ++s) acode(a, s) = 0.0f;
}

// N_t of -2 or -5 asks for betas computed from the isotropic B. Flipping the sign makes
// anisotropic() true for the steps that follow and keeps a second call from converting again. The
// isotropic value and code are cleared since the betas now carry them.
void isotropic_to_anisotropic(int32_t phase, int32_t a) {
  Atom_Record& r = atom(a);
  if (r.N_t != -2 && r.N_t != -5) return;
  auto& v = params().Atom_Values;
  std::array<float, 6> b{}, c{};
  Betas_From_Biso(phase, v(a, AS_Biso), acode(a, AS_Biso), b, c);
  for (int32_t j = 0; j < 6; ++j) v(a, AS_Beta11 + j) = b[std::size_t(j)], acode(a, AS_Beta11 + j) = c[std::size_t(j)];
  r.N_t = -r.N_t;
  v(a, AS_Biso) = 0.0f;
  acode(a, AS_Biso) = 0.0f;
}

void vary_displacement(int32_t a, const KeywordTables& k) {
  if (!k.vary_b && !k.vary[L_b].has(atom(a).Atom_Label)) return;
  if (anisotropic(a)) {
    for (int32_t s = AS_Beta11; s <= AS_Beta23; ++s)
      if (empty_code(acode(a, s))) acode(a, s) = next_code();
  } else if (empty_code(acode(a, AS_Biso))) {
    acode(a, AS_Biso) = next_code();
  }
}

// An earlier atom of the phase on the same site with the same N_t lends G its codes.
bool share_site(int32_t first, int32_t g) {
  auto& v = params().Atom_Values;
  const std::array<float, 3> x{v(g, 1), v(g, 2), v(g, 3)};
  for (int32_t e = g - 1; e >= first; --e) {
    const std::array<float, 3> y{v(e, 1), v(e, 2), v(e, 3)};
    if (!murv::equal_vector_r(x, y, 3) || atom(e).N_t != atom(g).N_t) continue;
    for (int32_t s = AS_X; s <= AS_Z; ++s) acode(g, s) = acode(e, s), v(g, s) = v(e, s);
    if (atom(e).N_t != 0) {
      for (int32_t s = AS_Beta11; s <= AS_Beta23; ++s) acode(g, s) = acode(e, s);
    } else {
      acode(g, AS_Biso) = acode(e, AS_Biso);
    }
    return true;
  }
  return false;
}

// Label items go first and write 1.0, so the multiplier of a general "xyz" reaches only codes
// still empty. With "xyz 0.5" and x_Fe1, an Fe1 without codes gets 1.0, 0.5, 0.5. L_x + j relies
// on the x, y, z order of LabelForm.
void vary_positions(int32_t a, const KeywordTables& k) {
  const fio::FStr<6>& l = atom(a).Atom_Label;
  const bool all = k.vary[L_xyz].has(l);
  for (int32_t j = 0; j < 3; ++j) {
    float& c = acode(a, AS_X + j);
    if ((all || k.vary[L_x + std::size_t(j)].has(l)) && empty_code(c)) c = 1.0f;
    if (k.vary_xyz && empty_code(c)) c = k.xyz_mult;
  }
}

// FIX_ clears the codes of an atom whose type is listed. SAME comes after it and so still sets the
// isotropic code. The first pair with the atom's type is used: "Fe -0.5" sets B to 0.5 and the
// shared code, while a value that is not negative leaves B as it was.
void fix_and_same(int32_t a, const KeywordTables& k) {
  const Atom_Record& r = atom(a);
  for (int32_t w = 0; w < k.n_fix_words; ++w)
    if (r.Typ == k.fix_words[std::size_t(w)])
      for (int32_t s = 1; s <= NAT_P; ++s) acode(a, s) = 0.0f;
  for (int32_t i = 0; i < k.n_same_words / 2; ++i) {
    if (r.Typ != fio::FStr<4>(k.same_words[std::size_t(2 * i)].view().substr(0, 4))) continue;
    float v = 0;
    if (fio::read_list(k.same_words[std::size_t(2 * i + 1)].trimmed(), v).ok() && v < 0.0f)
      params().Atom_Values(a, AS_Biso) = std::fabs(v);
    acode(a, AS_Biso) = 10.0f * float(k.same_numbers[std::size_t(i)]) + 1.0f;
    break;
  }
}

// Runs after the VARY and SAME steps, so a FIX on the same parameter overrides them.
void fix_by_labels(int32_t a, const KeywordTables& k) {
  const fio::FStr<6>& l = atom(a).Atom_Label;
  const bool all = k.fix[L_xyz].has(l) || k.fix_xyz;
  for (int32_t j = 0; j < 3; ++j)
    if (all || k.fix[L_x + std::size_t(j)].has(l)) acode(a, AS_X + j) = 0.0f;
  if (k.fix[L_b].has(l)) {
    if (anisotropic(a)) fix_betas(a);
    else acode(a, AS_Biso) = 0.0f;
  }
  if (k.fix_b) {
    acode(a, AS_Biso) = 0.0f;
    if (anisotropic(a)) fix_betas(a);
  }
}

// The fractional position of an atom as read: a layered phase (LAYER_A, _B, _C) gives the
// coordinate along its stacking axis in Angstroms until the set-up converts it, so the site
// symmetry is found from that coordinate divided by the cell edge (a z of c/2 is the special
// z = 1/2, not a general position).
murv::Vec3f fractional_site(int32_t phase, int32_t a) {
  const auto& v = params().Atom_Values;
  murv::Vec3f x{v(a, 1), v(a, 2), v(a, 3)};
  const Phase_Controls& f = ph(phase);
  const int32_t k = f.Layer_Axis;
  if (k >= 1 && k <= 3 && !f.Run_Units_Set) {
    // The edge comes from the first pattern of the phase. A zero edge leaves the coordinate
    // undivided, which avoids a division by zero.
    const float edge = php(phase, 1).Cell_Patt(k);
    if (edge != 0.0f) x[std::size_t(k - 1)] /= edge;
  }
  return x;
}

void site_symmetry_of_atom(int32_t phase, int32_t first, int32_t a, const KeywordTables& k, std::ostream* dbg) {
  isotropic_to_anisotropic(phase, a);
  vary_displacement(a, k);
  // The codes borrowed from the earlier atom have already passed through the keywords and the site
  // symmetry, so the remaining steps are skipped and both atoms stay on the same parameters.
  if (share_site(first, a)) return;
  const murv::Space_Group& g = ph(phase).Phase_SpaceGroup;
  auto& v = params().Atom_Values;
  const murv::Vec3f x = fractional_site(phase, a);

  SiteStabilizer st;
  // The operators that leave the site in place are found once and serve both the position and the
  // beta constraints below.
  murv::get_stabilizer(x, g, st.order, st.operators, st.shifts);
  // VARY, then FIX_ and SAME, then FIX must be done before Get_atompos_ctr, which gets the
  // requested codes in pc and hands back those the site allows.
  vary_positions(a, k);
  fix_and_same(a, k);
  fix_by_labels(a, k);
  std::array<float, 3> pc{acode(a, 1), acode(a, 2), acode(a, 3)};
  Get_atompos_ctr(x, g, codes().Maximum_Lcode, pc, &st, dbg);
  for (int32_t j = 0; j < 3; ++j) acode(a, 1 + j) = pc[std::size_t(j)];
  // An isotropic displacement is the same under every rotation, so the site puts no condition on
  // it; only betas need the second step.
  if (!anisotropic(a)) return;
  std::array<float, 6> b{}, bc{};
  for (int32_t j = 0; j < 6; ++j) b[std::size_t(j)] = v(a, AS_Beta11 + j), bc[std::size_t(j)] = acode(a, AS_Beta11 + j);
  get_atombet_ctr(x, b, g, codes().Maximum_Lcode, bc, &st, dbg);
  for (int32_t j = 0; j < 6; ++j) v(a, AS_Beta11 + j) = b[std::size_t(j)], acode(a, AS_Beta11 + j) = bc[std::size_t(j)];
}

bool site_symmetry_job(int32_t jbt) { return jbt == 0 || std::abs(jbt) == 6 || std::abs(jbt) == 10; }

// ---- the debug listing ------------------------------------------------------------------------------------

void debug_header(std::ostream& os) {
  const std::string dashes = "    " + std::string(65, '-');
  fio::write(os, "(a)", dashes);
  fio::write(os, "(3a)", "    Debug symmetry constraints on PCR-file: ", front().Job_Code(), ".pcr");
  fio::write(os, "(a)", dashes);
}

void debug_phase(std::ostream& os, int32_t phase) {
  const murv::Space_Group& g = ph(phase).Phase_SpaceGroup;
  fio::write(os, "(a/a)", "", "");
  fio::write(os, "(a,i4,2x,a)", "    Space Group        of phase: ", phase, g.hm_symbol.trimmed());
  fio::write(os, "(a,i4,a,i3)", "    Space Group number of phase: ", phase, " -> ", g.number);
  fio::write(os, "(2a)", "    Hall Symbol of Space Group : ", g.hall_symbol.trimmed());
  fio::write(os, "(a,i4)", "    Maximum_Lcode before CELL_const: ", codes().Maximum_Lcode);
}

void debug_multipliers(std::ostream& os, const KeywordTables& k) {
  if (k.vary_xyz) fio::write(os, "(a,f8.4)", "    Multiplier for xyz: ", k.xyz_mult);
  if (k.vary_b) fio::write(os, "(a,f8.4)", "    Multiplier for   b: ", k.b_mult);
}

// ---- one phase ------------------------------------------------------------------------------------------------

void constrain_phase(int32_t t, int32_t first_atom, std::ostream* dbg) {
  add_minus_k(t);
  if (dbg) debug_phase(*dbg, t);
  read_dlims(t, ph(t).Phase_Name.view());
  if (!codes().Aut || runc().Cry == 3) return;
  KeywordTables k;
  name_clauses(ph(t).Phase_Name.view(), k);
  command_lines(t, k);
  if (dbg) debug_multipliers(*dbg, k);
  cell_relations(t, k);
  if (dbg) fio::write(*dbg, "(a,i4)", "    Maximum_Lcode  after CELL_const: ", codes().Maximum_Lcode);
  if (!site_symmetry_job(ph(t).Jbt)) return;
  murv::latsym(ph(t).Phase_SpaceGroup.lattice_letter.view());
  // Atoms of all phases lie in one sequence, so atom i of this phase is first_atom + i - 1: with
  // first_atom 11, its third atom is 13.
  for (int32_t i = 1; i <= ph(t).Nat; ++i) site_symmetry_of_atom(t, first_atom, first_atom + i - 1, k, dbg);
  if (dbg)
    fio::write(*dbg, "(a,i4)", "    Maximum_Lcode after Get_atompos_ctr/get_atombet_ctr: ", codes().Maximum_Lcode);
}

}  // namespace

void Symmetry_Constraints_Codes(int32_t debug) {
  // Numbering starts from the highest code number in use, so that numbers given out below do not
  // clash with existing ones.
  Get_Maximum_Lcode(codes().Maximum_Lcode);
  const ToleranceScope tolerance;
  std::ostringstream listing;
  // Only the lowest bit counts: 1 and 3 turn the listing on, 2 does not.
  std::ostream* dbg = (debug & 1) ? &listing : nullptr;
  if (dbg) debug_header(*dbg);
  int32_t first = 1;
  try {
    for (int32_t t = 1; t <= std::min(runc().Nph, NPHT); ++t) {
      constrain_phase(t, first, dbg);
      // Advances by the atoms of the phase even when constrain_phase returned early; otherwise the
      // next phase would work on the wrong atoms.
      first += ph(t).Nat;
    }
  } catch (const TableOverflow&) {
    // The error state says which table; the listing keeps what was done.
  }
  if (dbg) {
    // Written after the catch, so a table overflow still leaves a listing. A failed write gives a
    // message and does not set the error state.
    const fio::Status st = fio::write_file_atomic(std::string(front().Job_Code()) + "_debug.inf", listing.str());
    if (!st.ok()) Write_Message_Line(" => Debug listing not written: " + st.message);
  }
}

// Each beta is B/4 times the dot product of two rows of Orth_Cr_cel, in the order 11, 22, 33, 12,
// 13, 23 that the AS_Beta11 + j loops rely on. With a first row of (0.1, 0, 0) and B = 0.8, beta11
// is 0.2 * 0.01 = 0.002.
void Betas_From_Biso(int32_t phase, float biso, float biso_code, std::span<float, 6> betas,
                     std::span<float, 6> beta_codes) {
  const fio::Mat3f& m = ph(phase).Phase_Cell.Orth_Cr_cel;
  auto g = [&m](int i, int j) { return m(i, 1) * m(j, 1) + m(i, 2) * m(j, 2) + m(i, 3) * m(j, 3); };
  const int pairs[6][2] = {{1, 1}, {2, 2}, {3, 3}, {1, 2}, {1, 3}, {2, 3}};
  for (std::size_t j = 0; j < 6; ++j) {
    betas[j] = biso / 4.0f * g(pairs[j][0], pairs[j][1]);
    // The first beta inherits the code of B; the others get a bare 1.0, nonzero but without a
    // parameter number, which get_atombet_ctr then receives.
    beta_codes[j] = j == 0 ? biso_code : 1.0f;
  }
}

}  // namespace kv
