// Construction of the space-group record: choice of the mode and of the settings-table row,
// the builders (Hermann-Mauguin, Hall, International Tables generators, user generators, a
// complete operator list), completion of the operator list, operator texts and the special
// positions from the Wyckoff table. The tables live in murv_symmetry_tables.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_crystallographic_symmetry_texts.h"
#include "murvlib/murv_crystallographic_symmetry_input.h"
#include "murvlib/crystallographic_symmetry/murv_crystallographic_symmetry_detail.h"
#include "murvlib/murv_string_utilities.h"
#include "murvlib/murv_symmetry_tables.h"

namespace murv {

using namespace symdetail;

namespace {

constexpr int32_t max_ops = 192;

constexpr std::array<std::string_view, 7> system_names{"Triclinic", "Monoclinic", "Orthorhombic", "Tetragonal",
                                                       "Trigonal",  "Hexagonal",  "Cubic"};
constexpr std::string_view lattice_letters = lattice_number::letters;
constexpr std::array<std::string_view, 8> lattice_texts{
    "  P: { 000 }",
    "  A: { 000;  0  1/2 1/2 }+",
    "  B: { 000; 1/2  0  1/2 }+",
    "  C: { 000; 1/2 1/2  0  }+",
    "  I: { 000; 1/2 1/2 1/2 }+",
    "  R: { 000; 2/3 1/3 1/3; 1/3 2/3 2/3   }+",
    "  F: { 000;  0  1/2 1/2; 1/2  0  1/2; 1/2 1/2  0 }+",
    "  Z: { 000;  Unconventional Z-centering vectors  }+"};
constexpr std::array<std::string_view, 3> centre_texts{"Centric (-1 not at origin)", "Acentric",
                                                       "Centric (-1 at origin)"};

constexpr std::string_view note_user = "Non-Conventional (user-given operators)";
constexpr std::string_view note_hall = "Generated from Hall symbol";
constexpr std::string_view note_hms = "IT (Generated from Hermann-Mauguin symbol)";
constexpr std::string_view note_itc = "Generated from explicit IT generators";

// Work storage of one construction: the builder's operators, the working symbol and mode,
// the chosen settings row and what the builder returned.
struct BuilderWork {
  std::array<fio::Mat3i, max_ops> rot{};
  std::array<Vec3f, max_ops> tra{};
  std::string symbol;        // the caller's text, left-adjusted, upper case, whole
  fio::FStr<20> letter_out;  // receives the centring letter from the generator builders
  fio::FStr<3> mode;
  fio::FStr<2> lattice_symbol;
  Vec3f centre{};
  int row = -1;
  int32_t n = 0, system = 0, centre_code = 1, lattice = 0, ngen = 0;
  int32_t inversion_op = -1;  // the "FIX" mode: the operator that gave the inversion centre
  bool guessed = false;       // the mode was chosen from the form of a text of no row
  std::string alias_name, alias_hall;  // another program's name of a setting outside the table
  // A Hall symbol with a change of basis whose group is in no table row: its whole list.
  std::vector<Sym_Op> basis_ops;
  bool basis_changed = false;
};

// The settings P N M 21, P 21 N M, P M 21 N, B A M B, C 4 2 21, C -4 B 2 and F -4 D 2, whose
// symbols the Hermann-Mauguin builder reads as another setting: they are built from their
// Hall symbols.
bool is_hall_built_row(int row) {
  static constexpr std::array<int, 7> rows{211, 213, 215, 375, 429, 457, 463};
  return std::find(rows.begin(), rows.end(), row) != rows.end();
}

// Generators of a tabulated group built from its Hermann-Mauguin symbol, by ranges of group
// numbers: none for the triclinic groups; one (the unique axis) for the monoclinic groups and
// for the groups whose symbol has one symmetry direction (4, -4, 4/m; 3, -3; 6, -6, 6/m);
// two for the orthorhombic groups and for those with a primary and a secondary direction
// (422 to 4/mmm, 32 to -3m, 622 to 6/mmm); three for the cubic groups (2- or 4-fold, 3-fold
// and, in 432 to m-3m, the diagonal direction; counted alike in 23 and m-3).
int32_t hms_generator_count(int32_t number) {
  if (number <= 2) return 0;
  if (number <= 15) return 1;
  if (number <= 74) return 2;
  if (number <= 88) return 1;
  if (number <= 142) return 2;
  if (number <= 148) return 1;
  if (number <= 167) return 2;
  if (number <= 176) return 1;
  if (number <= 194) return 2;
  return 3;
}

void set_table_fields(Space_Group& g, int row) {
  const Space_Group_Setting& s = Spgr_Info(row);
  g.number = s.number;
  g.hm_symbol = s.hm_symbol;
  g.hall_symbol = s.hall_symbol;
  // get_laue_str and get_pointgroup_str clear symmetry_error: a failure of the builder that
  // ran before must survive them.
  const fio::ModuleError before = symmetry_error;
  get_laue_str(s.laue_index, g.laue_class);
  get_pointgroup_str(s.point_group_index, g.point_group);
  if (before.failed) symmetry_error = before;
  g.setting_choice = s.setting_choice;
  for (int k = 0; k < 3; ++k) {
    g.asym_unit[0][std::size_t(k)] = float(s.asu_bounds[std::size_t(k)]) / 24.0f;
    g.asym_unit[1][std::size_t(k)] = float(s.asu_bounds[std::size_t(k + 3)]) / 24.0f;
  }
}

void set_crystal_system(Space_Group& g, int32_t index) {
  if (index >= 1 && index <= 7) g.crystal_system = system_names[std::size_t(index - 1)];
}

void set_lattice_fields(Space_Group& g, const BuilderWork& work, int32_t lattice_index) {
  g.lattice_letter = current_lattice.letter;
  g.lattice_points = current_lattice.points;
  g.lattice_translations = current_lattice.translations;
  g.lattice_symbol = work.lattice_symbol;
  if (lattice_index >= 1 && lattice_index <= 8) g.lattice_text = lattice_texts[std::size_t(lattice_index - 1)];
}

void set_centre(Space_Group& g, const BuilderWork& work, int32_t code) {
  g.centre_code = code;
  if (code >= 0 && code <= 2) g.centre_text = centre_texts[std::size_t(code)];
  g.centre_coords = work.centre;
}

// Reads the caller's operator texts into the work arrays; a text that cannot be read stops
// the construction with read_xsym's message.
bool read_generators(BuilderWork& work, const Generator_List& gens, int32_t total) {
  for (int32_t k = 0; k < total; ++k) {
    work.tra[std::size_t(k)] = Vec3f{};
    read_xsym(gens[std::size_t(k)], 1, work.rot[std::size_t(k)], work.tra[std::size_t(k)], true);
    if (symmetry_error.failed) {
      const std::string m = fio::trim(symmetry_error.message.view());
      symmetry_error.set(m + " (operator " + std::to_string(k + 1) + ": " + fio::trim(gens[std::size_t(k)]) + ")");
      return false;
    }
  }
  return true;
}

bool check_generator_total(const std::optional<Generator_List>& gens, int32_t total) {
  if (total < 0 || total > max_ops) {
    symmetry_error.set(" The number of operators must be 0 to 192");
    return false;
  }
  if (std::size_t(total) > gens->size()) {
    symmetry_error.set(" The number of operators exceeds the list given");
    return false;
  }
  return true;
}

// The row of the Wyckoff table for a group: the first row keyed by the group's 12-character
// symbol; failing that, a row keyed by another symbol of the same setting (same Hall symbol
// in the settings table), so that full and short symbols share their positions.
const Wyckoff_Table_Entry* find_wyckoff_row(std::string_view key12, int settings_row) {
  const auto& table = symmetry_tables_state.wyckoff_info;
  for (const Wyckoff_Table_Entry& e : *table)
    if (fio::feq(e.hm_symbol.view(), key12)) return &e;
  if (settings_row < 1) return nullptr;
  const fio::FStr<16> hall = Spgr_Info(settings_row).hall_symbol;
  for (int i = 1; i <= spgr_row_count; ++i) {
    const Space_Group_Setting& s = Spgr_Info(i);
    if (!(s.hall_symbol == hall) || s.hm_symbol == key12) continue;
    for (const Wyckoff_Table_Entry& e : *table)
      if (e.hm_symbol == s.hm_symbol) return &e;
  }
  return nullptr;
}

// The same, found once per symbol and settings row (both tables hold their built-in rows).
const Wyckoff_Table_Entry* wyckoff_row(std::string_view key12, int settings_row) {
  if (!wyckoff_info_present()) return nullptr;
  static std::unordered_map<std::string, std::ptrdiff_t> found;
  std::string key(key12);
  key += '|';
  key += std::to_string(settings_row);
  const auto it = found.find(key);
  auto* base = symmetry_tables_state.wyckoff_info->data();
  if (it != found.end()) return it->second < 0 ? nullptr : base + it->second;
  const Wyckoff_Table_Entry* e = find_wyckoff_row(key12, settings_row);
  found.emplace(std::move(key), e ? e - base : -1);
  return e;
}

}  // namespace

std::string_view lattice_description(int32_t index) {
  static const std::array<std::string, 8> padded = [] {
    std::array<std::string, 8> t;
    for (std::size_t k = 0; k < t.size(); ++k) {
      t[k] = std::string(lattice_texts[k]);
      t[k].resize(51, ' ');
    }
    return t;
  }();
  static const std::string blank(51, ' ');
  if (index < 1 || index > 8) return blank;
  return padded[std::size_t(index - 1)];
}

// ---- complete operator lists ------------------------------------------------------------------

void get_so_from_fix(int32_t& system_index, int32_t& centre_code, int32_t& lattice_index, int32_t n,
                     std::span<const fio::Mat3i> rotations, std::span<const Vec3f> translations,
                     fio::CharSpan lattice_symbol, Vec3f& centre, fio::CharSpan symbol) {
  lattice_index = 0;
  centre_code = inversion_centre::none;
  lattice_symbol.fill();
  if (symbol.size() > 0) symbol(1) = ' ';
  centre = Vec3f{};
  system_index = 0;
  const std::size_t m = std::min({std::size_t(std::max(n, 0)), rotations.size(), translations.size()});

  // Centring translations: the identity rotations with a translation.
  std::array<Vec3f, 12> cvec{};
  int32_t nc = 0;
  Centring_Flags flags{};
  bool other = false;  // a centring that is none of the standard ones: Z
  for (std::size_t i = 0; i < m; ++i) {
    if (!is_identity(rotations[i])) continue;
    const Vec3f& t = translations[i];
    const std::array<int32_t, 3> v = twelfths(t);
    if (v[0] == 0 && v[1] == 0 && v[2] == 0) continue;
    if (nc >= int32_t(cvec.size())) {
      symmetry_error.set(" More than 12 centring translations in the operator list");
      return;
    }
    cvec[std::size_t(nc++)] = t;
    const int e = standard_match(v);
    if (e >= 0) flags[std::size_t(e)] = true;
    else other = true;
  }
  const char letter = other ? 'Z' : letter_of_flags(flags);
  if (symbol.size() > 0) symbol(1) = letter;
  lattice_index = int32_t(lattice_letters.find(letter) + 1);
  latsym(std::string_view(&letter, 1), nc, std::span<const Vec3f>(cvec.data(), std::size_t(nc)));
  if (symmetry_error.failed) return;

  // The inversion: the last operator with rotation -1 decides, unless one of them lies at the
  // origin up to a centring translation (a complete list of a centred group holds the
  // inversion with every centring vector): then the centre is at the origin.
  bool at_origin = false;
  for (std::size_t i = 0; i < m; ++i) {
    if (!is_minus_identity(rotations[i])) continue;
    const Vec3f& t = translations[i];
    if (lattice_trans(t, std::string_view(&letter, 1))) {
      at_origin = true;
    } else {
      centre_code = inversion_centre::off_origin;
      centre = {0.5f * t[0], 0.5f * t[1], 0.5f * t[2]};
    }
  }
  if (at_origin) {
    centre_code = inversion_centre::at_origin;
    centre = Vec3f{};
  }

  // Crystal system of the rotations, each counted once, and with the inversion present each
  // pair R, -R once: the classification expects a reduced list.
  std::vector<fio::Mat3i> reduced;
  for (std::size_t i : distinct_rotations(rotations.first(m), centre_code != inversion_centre::none)) reduced.push_back(rotations[i]);
  fio::FStr<1> family;
  get_crystal_system_r_op(int32_t(reduced.size()), reduced, system_index, family);
  if (symmetry_error.failed) return;
  const char bs[2] = {family[0], letter};
  lattice_symbol = std::string_view(bs, 2);
}

// ---- the builder ---------------------------------------------------------------------------------

namespace {

// The number of an "ITC" field without the plus sign it may be written with: the field is read
// in free format, where "+14" is 14, but the number reader takes a sign only as a minus.
std::string_view without_plus(std::string_view ws) {
  while (!ws.empty() && ws.front() == ' ') ws.remove_prefix(1);
  if (ws.size() > 1 && ws.front() == '+' && ((ws[1] >= '0' && ws[1] <= '9') || ws[1] == '.'))
    ws.remove_prefix(1);
  return ws;
}

// A number field read as one whole number (the mode "ITC" or a text in the form of a number):
// false with the message set when it holds no number or more than one.
bool read_group_number(std::string_view ws, int32_t& k) {
  if (!reads_as_one_number(without_plus(ws))) {
    symmetry_error.set(" Read as a space-group number, " + fio::trim(ws) + " is refused: the field holds " +
                       (fio::trim(ws).find(' ') != std::string::npos ? "more than one number" : "no number"));
    return false;
  }
  return fio::read_list(without_plus(ws), k).ok();
}

// A text in the form of a number, given without a mode, read as one number: its integer value
// k, the number cut toward zero (136.5 gives 136, -3.7 gives -3, 0.5 gives 0). A number
// written with an exponent counts by its value (1e2 is 100, not the 1 before its exponent);
// one far beyond the table's numbers gives 0, out of their limits as it is. False with the
// message set when the field holds no number or more than one. A leading plus sign makes the
// text no number (its form is then a symbol's), so none is taken off here.
bool read_number_field(std::string_view ws, int32_t& k) {
  if (!reads_as_one_number(ws)) return read_group_number(ws, k);
  std::array<float, 1> vet{};
  std::array<int32_t, 1> ivet{};
  int32_t iv = 0;
  GETNUM(ws, vet, ivet, iv);
  // The integer value read wraps beyond nine digits (4294967432 would give 136): the range is
  // judged by the real value.
  const double value = std::trunc(double(vet[0]));
  if (std::fabs(value) > 1000.0) k = 0;
  else k = fio::upper(ws).find('E') == std::string::npos ? ivet[0] : int32_t(value);
  return true;
}

std::string reason_of(std::string_view message, std::string_view text);
void refuse_as(std::string_view form, std::string_view text, std::string_view why);

// A Hall symbol with a change of basis written as an operator: the table row whose operators
// are the transformed group's, built from its own Hall symbol so that the record's labels,
// Laue class and special positions are the row's; a group of no row is kept as the whole
// transformed list. False with the message set (in the form's words when the form was read
// from the text).
bool choose_basis_changed_hall(BuilderWork& work, std::string_view text, bool guessed) {
  Basis_Changed_Hall b;
  if (!read_basis_changed_hall(text, b)) {
    if (guessed) refuse_as("Hall symbol", text, reason_of(symmetry_error.message.view(), text));
    return false;
  }
  work.mode = "HAL";
  if (b.row > 0) {
    work.row = b.row;
    work.symbol = Spgr_Info(b.row).hall_symbol.trim();
    return true;
  }
  work.row = -1;
  work.basis_ops = std::move(b.ops);
  work.basis_changed = true;
  return true;
}

// The mode of an input and its settings row: a mode given by the caller, else one chosen
// from the text: a number; a symbol of the table (either kind, the Hermann-Mauguin symbol as
// users type it); another program's name of a setting outside the table; then by its form a
// Hermann-Mauguin symbol or a Hall symbol (or the generators). False with the message set
// when the text cannot name a group.
bool choose_mode_and_row(BuilderWork& work, std::string_view text, std::optional<std::string_view> mode,
                         bool have_generators, bool hall_wanted) {
  const std::string_view ws = work.symbol;
  work.row = -1;
  if (mode) {
    work.mode = fio::upper(fio::adjustl(*mode)).substr(0, std::min<std::size_t>(3, mode->size()));
    if (work.mode == "HMS") {
      work.row = row_by_typed_hm(ws);
    } else if (work.mode == "ITC") {
      // One number that does not read as an integer (14.5, 1e2) is looked for as a symbol, as
      // any other text is, and the generators' table then finds none. Read in free format, a
      // number may carry a plus sign ("+14" is 14).
      const std::string_view n = without_plus(ws);
      if (spacegroup_symbol_form(n) == Symbol_Form::number && (is_whole_number(n) || !reads_as_one_number(n))) {
        int32_t k = 0;
        if (!read_group_number(ws, k)) return false;
        work.row = row_by_number(k);
      } else {
        work.row = row_by_typed_hm(ws);
      }
    } else if (work.mode == "HAL") {
      if (has_basis_change_operator(ws)) return choose_basis_changed_hall(work, text, false);
      work.row = row_by_hall(ws);
    }
    return work.row != -2;
  }
  const Symbol_Form form = spacegroup_symbol_form(ws);
  if (form == Symbol_Form::number) {
    int32_t k = 0;
    if (!read_number_field(ws, k)) return false;
    if (k < 1 || k > 230) {
      symmetry_error.set(" Number of Space Group out of limits");
      return false;
    }
    work.row = row_by_number(k);
    work.symbol = Spgr_Info(work.row).hall_symbol.trim();
    work.mode = "HAL";
    return true;
  }
  if (form == Symbol_Form::hall && has_basis_change_operator(ws)) return choose_basis_changed_hall(work, text, true);
  // A table symbol as the table writes it, a table Hall symbol, then the Hermann-Mauguin
  // symbol as users type it.
  work.row = ws.size() <= 12 ? row_by_hm(ws) : -1;
  bool hm = work.row > 0;
  if (!hm) {
    work.row = row_by_hall(ws);
    if (work.row > 0) {
      work.mode = "HAL";
      return true;
    }
    if (form != Symbol_Form::hall) {
      work.row = row_by_typed_hm(ws);
      if (work.row == -2) return false;
      hm = work.row > 0;
    }
  }
  if (hm) {
    work.mode = "HMS";
    if (hall_wanted || is_hall_built_row(work.row)) {
      work.mode = "HAL";
      work.symbol = Spgr_Info(work.row).hall_symbol.trim();
    }
    return true;
  }
  work.row = -1;
  if (hall_alias(ws, work.alias_name, work.alias_hall)) {
    work.mode = "HAL";
    work.symbol = work.alias_hall;
    return true;
  }
  if (have_generators) work.mode = "GEN";
  else work.mode = form == Symbol_Form::hermann_mauguin ? "HMS" : "HAL";
  work.guessed = true;
  return true;
}

void complete_list_fields(BuilderWork& work, Space_Group& group, int32_t total);

// The "FIX" mode: the caller's operators are the whole list.
bool build_from_complete_list(BuilderWork& work, Space_Group& group, const std::optional<Generator_List>& generators,
                              std::optional<int32_t> generator_total) {
  if (!generators || !generator_total) {
    symmetry_error.set(" Generators should be provided if FIX option is Used");
    return false;
  }
  const int32_t total = *generator_total;
  if (!check_generator_total(generators, total) || !read_generators(work, *generators, total)) return false;
  complete_list_fields(work, group, total);
  group.setting_note = note_user;
  return true;
}

// The lattice, centre and crystal system of a complete list in the work arrays.
void complete_list_fields(BuilderWork& work, Space_Group& group, int32_t total) {
  work.n = total;
  fio::CharSpan letter = work.letter_out;
  get_so_from_fix(work.system, work.centre_code, work.lattice, work.n, work.rot, work.tra, work.lattice_symbol,
                  work.centre, letter);
  for (int32_t k = 0; k < work.n; ++k)
    if (is_minus_identity(work.rot[std::size_t(k)])) work.inversion_op = k;
  set_lattice_fields(group, work, work.lattice);
  group.generator_count = std::max(total - 1, 0);
  group.centre_coords = work.centre;
  set_crystal_system(group, work.system);
  group.centre_code = work.centre_code;
  if (work.centre_code >= 0 && work.centre_code <= 2) group.centre_text = centre_texts[std::size_t(work.centre_code)];
  group.reduced_op_count = work.n;
}

// A Hall symbol with a change of basis whose group is in no table row: the transformed list
// is the whole list, as if given complete; the record keeps the Hall symbol as typed.
bool build_from_basis_list(BuilderWork& work, Space_Group& group, std::string_view text) {
  const int32_t total = int32_t(work.basis_ops.size());
  for (int32_t k = 0; k < total; ++k) {
    work.rot[std::size_t(k)] = work.basis_ops[std::size_t(k)].rotation;
    work.tra[std::size_t(k)] = work.basis_ops[std::size_t(k)].translation;
  }
  work.mode = "FIX";
  complete_list_fields(work, group, total);
  if (symmetry_error.failed) return false;
  const std::string shown = fio::trim(fio::adjustl(text));
  group.hall_symbol = std::string_view(shown).substr(0, std::min<std::size_t>(16, shown.size()));
  group.setting_note = note_hall;
  return true;
}

// GEN: the group generated by the caller's operators.
bool build_from_generators(BuilderWork& work, Space_Group& group, const std::optional<Generator_List>& generators,
                           std::optional<int32_t> generator_total) {
  if (!generators || !generator_total) {
    symmetry_error.set(" Generators should be provided in GEN calling Set_SpaceGroup");
    return false;
  }
  const int32_t total = *generator_total;
  if (!check_generator_total(generators, total) || !read_generators(work, *generators, total)) return false;
  work.n = total;
  work.letter_out = std::string_view(work.symbol).substr(0, 1);
  fio::CharSpan letter = work.letter_out.sub(1, 1);
  get_so_from_gener(work.system, work.centre_code, work.lattice, work.n, work.rot, work.tra, work.lattice_symbol,
                    work.centre, work.ngen, letter);
  set_crystal_system(group, work.system);
  group.setting_note = note_user;
  set_lattice_fields(group, work, work.lattice);
  return true;
}

// The Hall builder on the working symbol. The operators of a table row's Hall symbol are read
// once and kept: a later call gives the same outputs, clears the error state and sets the
// current lattice as the builder does.
struct HallResult {
  int32_t system = 0, centre_code = 0, lattice = 0, n = 0, ngen = 0;
  std::array<fio::Mat3i, 24> rot{};
  std::array<Vec3f, 24> tra{};
  fio::FStr<2> lattice_symbol;
  Vec3f centre{};
};
std::unordered_map<std::string, HallResult>& hall_results() {
  static std::unordered_map<std::string, HallResult> kept;
  return kept;
}

void hall_operators(BuilderWork& work) {
  using Result = HallResult;
  auto& kept = hall_results();
  if (work.row > 0) {
    const auto it = kept.find(work.symbol);
    if (it != kept.end()) {
      const Result& r = it->second;
      init_err_symm();
      work.system = r.system;
      work.centre_code = r.centre_code;
      work.lattice = r.lattice;
      work.n = r.n;
      work.ngen = r.ngen;
      std::copy(r.rot.begin(), r.rot.end(), work.rot.begin());
      std::copy(r.tra.begin(), r.tra.end(), work.tra.begin());
      work.lattice_symbol = r.lattice_symbol;
      work.centre = r.centre;
      latsym(r.lattice_symbol.view().substr(1, 1));
      return;
    }
  }
  get_so_from_hall(work.system, work.centre_code, work.lattice, work.n, work.rot, work.tra, work.lattice_symbol,
                   work.centre, work.ngen, work.symbol);
  if (work.row < 1 || symmetry_error.failed || work.n > 24) return;
  Result r;
  r.system = work.system;
  r.centre_code = work.centre_code;
  r.lattice = work.lattice;
  r.n = work.n;
  r.ngen = work.ngen;
  std::copy(work.rot.begin(), work.rot.begin() + 24, r.rot.begin());
  std::copy(work.tra.begin(), work.tra.begin() + 24, r.tra.begin());
  r.lattice_symbol = work.lattice_symbol;
  r.centre = work.centre;
  kept.emplace(work.symbol, r);
}

// A builder's message as the reason of a refusal: without its leading blank, the symbol it
// names at its end and the words that name the notation, its first letter in lower case.
std::string reason_of(std::string_view message, std::string_view text) {
  std::string m = fio::trim(fio::adjustl(message));
  const std::size_t colon = m.rfind(": ");
  if (colon != std::string::npos && fio::upper(m.substr(colon + 2)) == fio::upper(fio::trim(fio::adjustl(text)))) {
    m.erase(colon);
    for (std::string_view tail : {" in the Hall symbol", " of the Hall symbol", " in the Hermann-Mauguin symbol",
                                  " symbol outside the table"}) {
      if (m.size() > tail.size() && m.compare(m.size() - tail.size(), tail.size(), tail) == 0) {
        m.erase(m.size() - tail.size());
        if (tail == std::string_view(" symbol outside the table")) m += " symbol outside the table";
        break;
      }
    }
  }
  if (m.size() > 1 && m[0] >= 'A' && m[0] <= 'Z' && !(m[1] >= 'A' && m[1] <= 'Z')) m[0] = fio::lower_char(m[0]);
  return m;
}

// The refusal of a text whose kind was read from its form: the form, the text and why.
void refuse_as(std::string_view form, std::string_view text, std::string_view why) {
  symmetry_error.set(" Read as a " + std::string(form) + ", " + fio::trim(fio::adjustl(text)) + " is refused: " +
                     std::string(why));
}

// HAL: the group of a Hall symbol, the whole text read (the record keeps 16 characters). A
// text read as a Hall symbol from its form says so when it is none; another program's name
// of a setting outside the table keeps that name.
void build_from_hall_symbol(BuilderWork& work, Space_Group& group, std::string_view text) {
  hall_operators(work);
  if (work.guessed && symmetry_error.failed) refuse_as("Hall symbol", text, reason_of(symmetry_error.message.view(), text));
  if (work.row > 0) set_table_fields(group, work.row);
  else group.hall_symbol = std::string_view(work.symbol).substr(0, std::min<std::size_t>(16, work.symbol.size()));
  if (!work.alias_name.empty()) group.hm_symbol = work.alias_name;
  set_crystal_system(group, work.system);
  group.setting_note = note_hall;
  set_lattice_fields(group, work, work.lattice);
}

// Whether (R, t) is an operator of the group of a Hall symbol's reduced list: a listed
// operator or its partner through the centre c, up to a centring translation and whole cells.
bool in_hall_group(const fio::Mat3i& r, const Vec3f& t, std::span<const fio::Mat3i> rot, std::span<const Vec3f> tra,
                   int32_t n, const Vec3f& c, std::string_view letter) {
  for (int32_t i = 0; i < n; ++i) {
    const fio::Mat3i& q = rot[std::size_t(i)];
    const Vec3f& u = tra[std::size_t(i)];
    if (r == q && lattice_trans(t - u, letter)) return true;
    if (r == -q && lattice_trans(t - 2.0f * c + u, letter)) return true;
  }
  return false;
}

// Where a group number's default setting is origin choice 1, the International Tables
// generators (origin at an inversion centre) are moved to that origin: (R, t) becomes
// (R, t + c - R c), c the inversion centre of the row's Hall symbol that maps every generator
// into the row's group (the centre read from the symbol, or one of its copies half a lattice
// translation away).
void move_to_first_origin(BuilderWork& work, int32_t count) {
  const std::string_view hm = Spgr_Info(work.row).hm_symbol.trimmed();
  if (hm.size() < 2 || hm.substr(hm.size() - 2) != ":1") return;
  std::array<fio::Mat3i, 24> rot{};
  std::array<Vec3f, 24> tra{};
  int32_t system = 0, centre = 1, lattice = 0, n = 0, ngen = 0;
  fio::FStr<2> bravais;
  Vec3f c0{};
  get_so_from_hall(system, centre, lattice, n, rot, tra, bravais, c0, ngen, Spgr_Info(work.row).hall_symbol.view());
  const char letter = bravais[1];
  const std::string_view lv(&letter, 1);
  const Current_Lattice lattice_of_row = current_lattice;  // set by the Hall builder
  for (int k = 0; k < 8 * lattice_of_row.points; ++k) {
    const Vec3f& L = lattice_of_row.translations[std::size_t(k / 8)];
    const Vec3f c{c0[0] + 0.5f * (L[0] + float(k & 1)), c0[1] + 0.5f * (L[1] + float((k >> 1) & 1)),
                  c0[2] + 0.5f * (L[2] + float((k >> 2) & 1))};
    auto moved = [&](int32_t j) {
      return work.tra[std::size_t(j)] + c - work.rot[std::size_t(j)] * c;
    };
    bool fits = true;
    for (int32_t j = 0; j < count && fits; ++j) fits = in_hall_group(work.rot[std::size_t(j)], moved(j), rot, tra, n, c0, lv);
    if (!fits) continue;
    for (int32_t j = 0; j < count; ++j) work.tra[std::size_t(j)] = moved(j);
    return;
  }
}

// ITC: the group of the International Tables generators of a number or a short symbol.
bool build_from_tables_generators(BuilderWork& work, Space_Group& group, std::string_view text) {
  fio::FStr<130> gtext;
  const bool by_number = is_whole_number(work.symbol);
  get_generators(work.symbol, gtext);
  if (tables_error().failed) {
    symmetry_error.set(" Problems in SpaceGroup: " + fio::trim(work.symbol) + " => the HM symbol or the number is incorrect ");
    return false;
  }
  const std::string_view g = gtext.trimmed();
  int32_t count = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t semi = g.find(';', start);
    const std::string_view piece = g.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start);
    const fio::FStr<20> op(fio::adjustl(piece));
    if (count >= max_ops) break;
    work.tra[std::size_t(count)] = Vec3f{};
    read_xsym(op.view(), 1, work.rot[std::size_t(count)], work.tra[std::size_t(count)], true);
    if (symmetry_error.failed) return false;
    ++count;
    if (semi == std::string_view::npos) break;
    start = semi + 1;
  }
  if (by_number && work.row > 0) move_to_first_origin(work, count);
  work.n = count;
  work.letter_out = std::string_view(work.symbol).substr(0, 1);
  fio::CharSpan letter = work.letter_out.sub(1, 1);
  get_so_from_gener(work.system, work.centre_code, work.lattice, work.n, work.rot, work.tra, work.lattice_symbol,
                    work.centre, work.ngen, letter);
  if (work.row > 0) {
    set_table_fields(group, work.row);
    group.setting_note = note_itc;
  } else {
    group.hm_symbol = text;
    group.generator_count = 0;
  }
  set_crystal_system(group, work.system);
  set_lattice_fields(group, work, work.lattice);
  return true;
}

// Whether the Hermann-Mauguin builder's rules describe a centring in a crystal system: the
// centrings of International Tables' own symbols (the table's other cells, such as C and F
// in the tetragonal system, are built from their rows).
bool lattice_fits_system(int32_t system, int32_t lattice) {
  static constexpr std::array<std::string_view, 7> letters{"PABCIRF", "PABCIF", "PABCIF", "PI", "PR", "P", "PIF"};
  if (system < 1 || system > 7 || lattice < 1 || lattice > 7) return false;
  return letters[std::size_t(system - 1)].find(lattice_letters[std::size_t(lattice - 1)]) != std::string_view::npos;
}

// HMS: the group of a Hermann-Mauguin symbol. A table row is built from its own spelling, or
// from its Hall symbol for a suffixed symbol and for the settings the builder reads as
// another; a symbol outside the table is read by the Hermann-Mauguin builder, which gives the
// origin at an inversion centre and hexagonal axes, so that the suffixes ":1" and ":R" cannot
// be honoured without a row.
// The parts a Hermann-Mauguin symbol of a crystal system has after its lattice letter: one
// (the unique or principal direction), or three (every direction; two in the cubic short
// symbols and the rhombohedral ones such as R 3 m). False with the message set when the
// symbol has other parts.
bool parts_fit_system(std::string_view counted, std::string_view shown, int32_t system, int32_t lattice) {
  const int parts = hm_part_count(counted);
  static constexpr std::array<std::string_view, 7> allowed{"1", "13", "3", "13", "123", "13", "23"};
  if (system < 1 || system > 7) return true;
  const std::string_view ok = allowed[std::size_t(system - 1)];
  const bool two_ok = system == 5 ? lattice == 6 : ok.find('2') != std::string_view::npos;
  if (parts <= 3 && (parts != 2 || two_ok) && ok.find(char('0' + parts)) != std::string_view::npos) return true;
  std::string lower(system_names[std::size_t(system - 1)]);
  lower[0] = fio::lower_char(lower[0]);
  std::string counts = system == 5 ? (lattice == 6 ? "1, 2 or 3" : "1 or 3") : (system == 7 ? "2 or 3" : (ok.size() == 1 ? std::string(ok) : "1 or 3"));
  symmetry_error.set(std::string(lower[0] == 'o' ? " An " : " A ") + lower + " Hermann-Mauguin symbol has " + counts + " parts after the lattice letter: " +
                     fio::trim(fio::adjustl(shown)));
  return false;
}

bool build_from_hm_symbol(BuilderWork& work, Space_Group& group, std::string_view text) {
  const std::size_t colon_at = text.find(':');
  const bool colon = colon_at != std::string_view::npos;
  work.centre = Vec3f{};
  // A row whose symbol carries a suffix is built from its Hall symbol, also when the typed
  // text named the setting otherwise (R -3 m R).
  const bool suffixed_row = work.row > 0 && Spgr_Info(work.row).hm_symbol.view().find(':') != std::string_view::npos;
  const bool by_hall = (colon || suffixed_row || is_hall_built_row(work.row)) && work.row > 0;
  // A symbol of no row is read cleaned (subscript underscores dropped), and only whole: the
  // builder reads 20 characters.
  const std::string cleaned = spaced_hm(clean_hm_text(colon ? text.substr(0, colon_at) : text));
  if (work.row < 1 && cleaned.size() > 20) {
    symmetry_error.set(" Text after the last part of the Hermann-Mauguin symbol: " + fio::trim(fio::adjustl(text)));
  } else if (by_hall) {
    work.symbol = Spgr_Info(work.row).hall_symbol.trim();
    hall_operators(work);
  } else if (work.row > 0) {
    // A symbol spelled as the table spells it is read as typed; any other in the table's
    // spelling.
    const std::string typed = fio::upper(fio::trim(fio::adjustl(text)));
    const bool as_table = typed.size() <= 12 && fio::feq(Spgr_Info(work.row).hm_symbol.view(), typed);
    get_so_from_hms(as_table ? text : Spgr_Info(work.row).hm_symbol.view(), work.system, work.centre_code, work.lattice, work.n,
                    work.rot, work.tra, work.lattice_symbol);
  } else if (colon && (compact_of(text).suffix == '1' || compact_of(text).suffix == 'R')) {
    symmetry_error.set(" The setting " + fio::trim(fio::adjustl(text.substr(colon_at))) + " of " + fio::trim(fio::adjustl(text)) +
                       " is not in the table of settings");
    return false;
  } else {
    get_so_from_hms(cleaned, work.system, work.centre_code, work.lattice, work.n, work.rot, work.tra, work.lattice_symbol);
  }
  if (work.row < 1 && !symmetry_error.failed) {
    const std::string shown = fio::trim(fio::adjustl(text));
    bool fits = true;
    if (!lattice_fits_system(work.system, work.lattice)) {
      symmetry_error.set(std::string(" The lattice letter ") + shown.substr(0, 1) + " does not go with a " +
                         std::string(system_names[std::size_t(work.system - 1)]) + " symbol outside the table: " +
                         std::string(shown));
      fits = false;
    } else {
      fits = parts_fit_system(cleaned, text, work.system, work.lattice);
    }
    if (fits) {
      // The builder would read such a glide as a mirror and give another group.
      const std::string why = impossible_glide(cleaned, text, work.system);
      if (!why.empty()) {
        symmetry_error.set(why);
        fits = false;
      }
    }
    if (!fits) {
      if (work.guessed) refuse_as("Hermann-Mauguin symbol", text, reason_of(symmetry_error.message.view(), text));
      return false;
    }
  }
  if (work.row < 1 && symmetry_error.failed && work.guessed)
    refuse_as("Hermann-Mauguin symbol", text, reason_of(symmetry_error.message.view(), text));
  if (work.row > 0) {
    set_table_fields(group, work.row);
  } else {
    group.hm_symbol = text;
    group.generator_count = 0;
  }
  set_crystal_system(group, work.system);
  if (by_hall) {
    group.setting_note = note_hall;
    group.generator_count = std::max(work.ngen, 0);
  } else {
    group.setting_note = note_hms;
    group.generator_count = work.row > 0 ? hms_generator_count(group.number) : 0;
  }
  set_lattice_fields(group, work, work.lattice);
  set_centre(group, work, work.centre_code);
  group.reduced_op_count = work.n;
  return true;
}

// Runs the builder of the mode and fills the descriptive fields it decides.
bool build_by_mode(BuilderWork& work, Space_Group& group, std::string_view text,
                   const std::optional<Generator_List>& generators, std::optional<int32_t> generator_total) {
  work.lattice_symbol = "";
  work.centre = Vec3f{};
  if (work.basis_changed) return build_from_basis_list(work, group, text);
  if (work.mode == "FIX") return build_from_complete_list(work, group, generators, generator_total);
  if (work.mode == "HMS") return build_from_hm_symbol(work, group, text);
  if (work.mode == "GEN") {
    if (!build_from_generators(work, group, generators, generator_total)) return false;
  } else if (work.mode == "HAL") {
    build_from_hall_symbol(work, group, text);
  } else if (work.mode == "ITC") {
    if (!build_from_tables_generators(work, group, text)) return false;
  } else {
    symmetry_error.set(" Problems in SpaceGroup");
    return false;
  }
  set_centre(group, work, work.centre_code);
  group.reduced_op_count = work.n;
  group.generator_count = std::max(work.ngen, 0);
  return true;
}

// An inversion centre that is the origin up to a centring translation (Hall symbols such as
// B 2ab 2c -1ac) is at the origin.
void centre_to_origin_if_centring(BuilderWork& work, Space_Group& group) {
  if (work.centre_code != 0 || group.lattice_points <= 1) return;
  const Vec3f c2{2.0f * work.centre[0], 2.0f * work.centre[1], 2.0f * work.centre[2]};
  if (lattice_trans(c2, current_lattice.letter.view())) {
    work.centre_code = inversion_centre::at_origin;
    work.centre = Vec3f{};
    set_centre(group, work, work.centre_code);
  }
}

// The builder's operators, then (except for a complete list) their inversion partners and
// every centring translation of both.
void complete_operators(const BuilderWork& work, Space_Group& group, bool fix, int32_t lp) {
  const int32_t n = work.n;
  for (int32_t i = 0; i < n; ++i) group.ops[std::size_t(i)] = Sym_Op{work.rot[std::size_t(i)], work.tra[std::size_t(i)]};
  if (fix) return;
  int32_t m = n;
  if (work.centre_code == inversion_centre::off_origin || work.centre_code == inversion_centre::at_origin) {
    for (int32_t i = 0; i < n; ++i) {
      const Sym_Op& o = group.ops[std::size_t(i)];
      const Vec3f t = work.centre_code == inversion_centre::off_origin ? 2.0f * group.centre_coords - o.translation
                                                                       : -o.translation;
      group.ops[std::size_t(n + i)] = Sym_Op{-o.rotation, modulo_lat(t)};
    }
    m = 2 * n;
  }
  for (int32_t j = 1; j < lp; ++j) {
    const Vec3f& L = current_lattice.translations[std::size_t(j)];
    for (int32_t i = 0; i < m; ++i) {
      const Sym_Op& o = group.ops[std::size_t(i)];
      group.ops[std::size_t(j * m + i)] = Sym_Op{o.rotation, modulo_lat(o.translation + L)};
    }
  }
}

// Whether the completed list is a group; otherwise the message names the symbol and the
// record loses its operators. Products are tested against the builder's list, the inversion
// and the centring translations, which generate the completed list (a complete list is its
// own generator set).
bool check_group(const BuilderWork& work, Space_Group& group, std::string_view text, bool fix, int32_t lp) {
  const std::span<const Sym_Op> all(group.ops.data(), std::size_t(std::min(group.multiplicity, max_ops)));
  bool ok = group.multiplicity <= max_ops;
  if (ok && fix) {
    ok = group_order_fits(all, lp, work.centre_code != inversion_centre::none) && is_closed_group(all, all);
  } else if (ok) {
    // The reduced list, the first inversion partner and the centring translations follow one
    // another in a scratch list of at most 24 + 1 + 11 operators.
    std::array<Sym_Op, 48> gens;
    std::size_t k = 0;
    for (int32_t i = 0; i < work.n && k < gens.size(); ++i) gens[k++] = group.ops[std::size_t(i)];
    if (work.centre_code != inversion_centre::none && k < gens.size()) gens[k++] = group.ops[std::size_t(work.n)];
    for (int32_t j = 1; j < lp && k < gens.size(); ++j) gens[k++] = Sym_Op{fio::Mat3i::identity(), current_lattice.translations[std::size_t(j)]};
    ok = group_order_fits(all, lp, work.centre_code != inversion_centre::none) && is_closed_group(all, std::span<const Sym_Op>(gens.data(), k));
  }
  if (ok) return true;
  const std::string shown = fix || work.mode == "GEN" ? std::string("the operators given") : fio::trim(fio::adjustl(text));
  symmetry_error.set(" The operators of " + shown + " do not form a group");
  group.ops.fill(Sym_Op{});
  group.multiplicity = 0;
  return false;
}

// The Wyckoff-table row of a group: none for a group of generators or a complete list.
const Wyckoff_Table_Entry* wyckoff_entry(const BuilderWork& work, const Space_Group& group, bool fix) {
  const int settings_row = (work.row > 0 && !fix && work.mode != "GEN") ? work.row : -1;
  return wyckoff_row(group.hm_symbol.view().substr(0, 12), settings_row);
}

// The special positions of a tabulated group from its Wyckoff-table row; reading their texts
// leaves no error behind.
void fill_wyckoff(const Wyckoff_Table_Entry& e, Space_Group& group, int32_t lp) {
  const fio::ModuleError before = symmetry_error;
  group.wyckoff.count = std::clamp<int32_t>(e.orbit_count, 0, int32_t(group.wyckoff.positions.size()));
  for (int32_t k = 0; k < group.wyckoff.count; ++k) {
    Wyckoff_Position& p = group.wyckoff.positions[std::size_t(k)];
    wyckoff_orbit(group, e.orbits[std::size_t(k)].view(), p.point_count, p.points);
    p.multiplicity = p.point_count * lp;
  }
  symmetry_error = before;
}

// ---- what a construction derives from its operator list, made once per list ---------------
//
// The operator texts, the group test and the special positions depend on nothing but the
// completed operator list (with the builder's count, the centre code and the centring
// vectors, which the group test reads) and, for the special positions, the Wyckoff-table
// row. A list met before takes them from the cache: the list is compared whole, so a hit is
// the same list, and only lists that passed the group test are kept.

struct DerivedPositions {
  std::ptrdiff_t entry = -1;  // the Wyckoff-table row, from 0
  int32_t count = 0;
  std::vector<int32_t> point_counts;
  std::vector<fio::FStr<40>> points;  // the orbits one after the other
};

struct DerivedList {
  std::vector<Sym_Op> ops;
  std::array<Vec3f, 12> lattice{};
  int32_t n = 0, centre_code = 0, lattice_points = 0;
  bool fix = false;
  std::vector<fio::FStr<40>> symbols;
  std::vector<DerivedPositions> positions;
};

class DerivedCache {
 public:
  // The entry of a completed list, or nullptr.
  DerivedList* find(uint64_t key, const Space_Group& g, const BuilderWork& work, bool fix, int32_t lp) {
    const auto it = map_.find(key);
    if (it == map_.end()) return nullptr;
    DerivedList& d = it->second;
    if (d.n != work.n || d.centre_code != work.centre_code || d.fix != fix || d.lattice_points != lp ||
        int32_t(d.ops.size()) != g.multiplicity)
      return nullptr;
    if (std::memcmp(d.ops.data(), g.ops.data(), d.ops.size() * sizeof(Sym_Op)) != 0) return nullptr;
    if (std::memcmp(d.lattice.data(), g.lattice_translations.data(), sizeof(d.lattice)) != 0) return nullptr;
    return &d;
  }
  DerivedList& store(uint64_t key, const Space_Group& g, const BuilderWork& work, bool fix, int32_t lp) {
    if (map_.size() >= capacity) map_.clear();
    DerivedList& d = map_[key];
    d = DerivedList{};
    d.ops.assign(g.ops.begin(), g.ops.begin() + g.multiplicity);
    d.lattice = g.lattice_translations;
    d.n = work.n;
    d.centre_code = work.centre_code;
    d.lattice_points = lp;
    d.fix = fix;
    d.symbols.assign(g.op_symbols.begin(), g.op_symbols.begin() + g.multiplicity);
    return d;
  }
  void clear() { map_.clear(); }

 private:
  static constexpr std::size_t capacity = 4096;
  std::unordered_map<uint64_t, DerivedList> map_;
};

DerivedCache& derived_cache() {
  static DerivedCache c;
  return c;
}

uint64_t list_key(const Space_Group& g, const BuilderWork& work, bool fix, int32_t lp) {
  uint64_t h = 0xcbf29ce484222325ull;
  auto mix = [&h](uint64_t v) { h = (h ^ v) * 0x100000001b3ull; };
  mix(uint64_t(uint32_t(work.n)) | uint64_t(uint32_t(work.centre_code)) << 16 | uint64_t(fix) << 24 | uint64_t(uint32_t(lp)) << 32);
  const unsigned char* b = reinterpret_cast<const unsigned char*>(g.ops.data());
  const std::size_t bytes = std::size_t(g.multiplicity) * sizeof(Sym_Op);
  for (std::size_t k = 0; k + 8 <= bytes; k += 8) {
    uint64_t v;
    std::memcpy(&v, b + k, 8);
    mix(v);
  }
  return h;
}

// The special positions of an entry, from the cache or made and kept.
void positions_from(DerivedList& d, const Wyckoff_Table_Entry& e, Space_Group& group, int32_t lp) {
  const std::ptrdiff_t entry = &e - symmetry_tables_state.wyckoff_info->data();
  for (const DerivedPositions& p : d.positions) {
    if (p.entry != entry) continue;
    group.wyckoff.count = p.count;
    std::size_t at = 0;
    for (int32_t k = 0; k < p.count; ++k) {
      Wyckoff_Position& w = group.wyckoff.positions[std::size_t(k)];
      w.point_count = p.point_counts[std::size_t(k)];
      w.multiplicity = w.point_count * lp;
      for (int32_t q = 0; q < w.point_count; ++q) w.points[std::size_t(q)] = p.points[at++];
    }
    return;
  }
  fill_wyckoff(e, group, lp);
  DerivedPositions p;
  p.entry = entry;
  p.count = group.wyckoff.count;
  for (int32_t k = 0; k < p.count; ++k) {
    const Wyckoff_Position& w = group.wyckoff.positions[std::size_t(k)];
    p.point_counts.push_back(w.point_count);
    for (int32_t q = 0; q < w.point_count; ++q) p.points.push_back(w.points[std::size_t(q)]);
  }
  d.positions.push_back(std::move(p));
}

// A record with the defaults of a record before the builder fills it, made once.
const Space_Group& default_record() {
  static const auto d = [] {
    auto g = std::make_unique<Space_Group>();
    g->asym_unit[1] = {1.0f, 1.0f, 1.0f};
    return g;
  }();
  return *d;
}

// Laue class and point group of a group without row, from a reduced list: a complete list
// (FIX) is reduced to its distinct rotations first, one of each pair R, -R in a centric group.
void classify_without_row(const BuilderWork& work, Space_Group& group, bool fix) {
  if (!fix) {
    get_laue_pg(group, group.laue_class, group.point_group);
    return;
  }
  auto reduced = std::make_unique<Space_Group>();
  reduced->centre_code = group.centre_code;
  reduced->hexagonal_axes = group.hexagonal_axes;
  const std::span<const fio::Mat3i> rotations(work.rot.data(), std::size_t(work.n));
  int32_t k = 0;
  for (std::size_t i : distinct_rotations(rotations, group.centre_code != inversion_centre::none)) reduced->ops[std::size_t(k++)] = group.ops[i];
  reduced->reduced_op_count = k;
  get_laue_pg(*reduced, group.laue_class, group.point_group);
}

}  // namespace

void Set_SpaceGroup(std::string_view text, Space_Group& group, std::optional<Generator_List> generators,
                    std::optional<int32_t> generator_total, std::optional<std::string_view> mode,
                    std::optional<std::string_view> hall_wanted) {
  init_err_symm();
  group = default_record();  // the defaults, the whole cell as asymmetric unit
  set_spgr_info();
  set_wyckoff_info();

  BuilderWork work;
  work.mode = "";
  work.symbol = fio::upper(fio::trim(fio::adjustl(text)));
  if (!choose_mode_and_row(work, text, mode, generators.has_value(), hall_wanted.has_value())) return;
  if (!build_by_mode(work, group, text, generators, generator_total)) return;
  if (symmetry_error.failed) return;
  centre_to_origin_if_centring(work, group);

  const bool fix = work.mode == "FIX";
  const int32_t lp = std::max(current_lattice.points, 1);
  const int32_t full = fix ? work.n : (work.centre_code == inversion_centre::none ? work.n : 2 * work.n) * lp;
  if (work.n > max_ops || full > max_ops) {
    symmetry_error.set(" The group has more than 192 operators");
    return;
  }
  group.hexagonal_axes = is_hexa(work.n, work.rot);
  current_hexagonal_axes = group.hexagonal_axes;
  complete_operators(work, group, fix, lp);
  group.multiplicity = full;
  const uint64_t key = list_key(group, work, fix, lp);
  DerivedList* derived = derived_cache().find(key, group, work, fix, lp);
  if (derived) {
    std::copy(derived->symbols.begin(), derived->symbols.end(), group.op_symbols.begin());
  } else {
    if (!check_group(work, group, text, fix, lp)) return;
    for (int32_t i = 0; i < group.multiplicity; ++i)
      get_symsymbi(group.ops[std::size_t(i)].rotation, group.ops[std::size_t(i)].translation,
                   group.op_symbols[std::size_t(i)]);
    derived = &derived_cache().store(key, group, work, fix, lp);
  }
  if (work.row < 1) classify_without_row(work, group, fix);
  if (work.basis_changed && symmetry_error.failed) {
    // A change of basis to axes the classification does not know: refused like a symbol
    // whose operators do not form a group, with no operators left in the record.
    group.ops.fill(Sym_Op{});
    group.multiplicity = 0;
    return;
  }

  // The inversion operator of a group whose centre is away from the origin.
  if (group.centre_code == inversion_centre::off_origin) {
    std::string_view inv;
    if (!fix) inv = group.op_symbols[std::size_t(work.n)].trimmed();
    else if (work.inversion_op >= 0) inv = group.op_symbols[std::size_t(work.inversion_op)].trimmed();
    group.centre_text = std::string(group.centre_text.trimmed()) + "  Gen(-1):" + std::string(inv);
  }
  if (group.hm_symbol.blank()) return;
  if (const Wyckoff_Table_Entry* e = wyckoff_entry(work, group, fix)) positions_from(*derived, *e, group, lp);
  // Characters 2 to 20 of the symbol in lower case.
  for (std::size_t i = 2; i <= 20; ++i) group.hm_symbol(i) = fio::lower_char(group.hm_symbol(i));
}

// ---- orbits of special positions -------------------------------------------------------------

void wyckoff_orbit(const Space_Group& group, std::string_view representative, int32_t& orbit_size,
                   std::span<fio::FStr<40>> orbit) {
  for (auto& o : orbit) o = "";
  orbit_size = 0;
  if (fio::len_trim(representative) == 0 || orbit.empty()) return;
  orbit_size = 1;
  orbit[0] = fio::adjustl(representative);

  fio::Mat3i R0;
  Vec3f t0{};
  read_xsym(representative, 1, R0, t0, true);
  // A singular triplet such as x,1/4,z is what special positions look like: no failure.
  symmetry_error.clear();

  const int32_t lp = std::max(group.lattice_points, 1);
  const int32_t nop = std::min(group.multiplicity / lp, int32_t(group.ops.size()));
  if (nop < 2) return;
  auto reduce = [](float v) {
    const float w = v + 10.0f;
    return w - std::trunc(w);
  };
  fio::FStr<40> s, sj;
  for (int32_t i = 1; i < nop; ++i) {
    const Sym_Op& op = group.ops[std::size_t(i)];
    const fio::Mat3i Mi = op.rotation * R0;
    fio::Mat3f X;
    for (std::size_t k = 0; k < 9; ++k) X.a[k] = float(Mi.a[k]);
    const Vec3f rt = op.rotation * t0;
    Vec3f t{};
    for (std::size_t k = 0; k < 3; ++k) t[k] = reduce(rt[k] + op.translation[k]);
    get_symsymbr(X, t, s);
    auto listed = [&](const fio::FStr<40>& text) {
      for (int32_t q = 0; q < orbit_size; ++q)
        if (orbit[std::size_t(q)] == text) return true;
      return false;
    };
    if (listed(s)) continue;
    bool found = false;
    for (int32_t j = 1; j < lp && !found; ++j) {
      const Vec3f& L = group.lattice_translations[std::size_t(j)];
      const Vec3f tj{reduce(t[0] + L[0]), reduce(t[1] + L[1]), reduce(t[2] + L[2])};
      get_symsymbr(X, tj, sj);
      found = listed(sj);
    }
    if (found) continue;
    if (orbit_size >= int32_t(orbit.size())) {
      symmetry_error.set(" The orbit has more positions than its list holds");
      return;
    }
    orbit[std::size_t(orbit_size++)] = fio::adjustl(s.view());
  }
}

namespace symdetail {
void forget_builder_caches() {
  derived_cache().clear();
  hall_results().clear();
  forget_basis_change_rows();
}
}  // namespace symdetail

}  // namespace murv
