// Construction of the space-group record: choice of the mode and of the settings-table row,
// the builders (Hermann-Mauguin, Hall, International Tables generators, user generators, a
// complete operator list), completion of the operator list, operator texts and the special
// positions from the Wyckoff table. The tables live in murv_symmetry_tables.
#include <algorithm>
#include <cmath>
#include <memory>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/crystallographic_symmetry/murv_crystallographic_symmetry_detail.h"
#include "murvlib/murv_symmetry_tables.h"

namespace murv {

using namespace symdetail;

namespace {

constexpr int32_t max_ops = 192;

constexpr std::array<std::string_view, 7> system_names{"Triclinic", "Monoclinic", "Orthorhombic", "Tetragonal",
                                                       "Trigonal",  "Hexagonal",  "Cubic"};
constexpr std::string_view lattice_letters = "PABCIRFZ";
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

// Work storage of the builders, overwritten by every construction.
struct BuilderWork {
  std::array<fio::Mat3i, max_ops> rot{};
  std::array<Vec3f, max_ops> tra{};
  fio::FStr<20> symbol;
  fio::FStr<3> mode;
  fio::FStr<2> lattice_symbol;
  Vec3f centre{};
};
BuilderWork work;

// The settings P N M 21, P 21 N M, P M 21 N, B A M B, C 4 2 21, C -4 B 2 and F -4 D 2.
bool is_hall_built_row(int row) {
  static constexpr std::array<int, 7> rows{211, 213, 215, 375, 429, 457, 463};
  return std::find(rows.begin(), rows.end(), row) != rows.end();
}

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

int row_by_hm(std::string_view key12) {
  for (int i = 1; i <= spgr_row_count; ++i)
    if (fio::feq(Spgr_Info(i).hm_symbol.view(), key12)) return i;
  return -1;
}
// key16 is upper case: comparing without case is comparing with the upper-cased Hall symbol.
int row_by_hall(std::string_view key16) {
  for (int i = 1; i <= spgr_row_count; ++i)
    if (fio::feq_nocase(Spgr_Info(i).hall_symbol.view(), key16)) return i;
  return -1;
}
int row_by_number(int32_t n) {
  for (int i = 1; i <= spgr_row_count; ++i)
    if (Spgr_Info(i).number == n) return i;
  return -1;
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

void set_lattice_fields(Space_Group& g, int32_t lattice_index) {
  g.lattice_letter = current_lattice.letter;
  g.lattice_points = current_lattice.points;
  g.lattice_translations = current_lattice.translations;
  g.lattice_symbol = work.lattice_symbol;
  if (lattice_index >= 1 && lattice_index <= 8) g.lattice_text = lattice_texts[std::size_t(lattice_index - 1)];
}

void set_centre(Space_Group& g, int32_t code) {
  g.centre_code = code;
  if (code >= 0 && code <= 2) g.centre_text = centre_texts[std::size_t(code)];
  g.centre_coords = work.centre;
}

// Reads the caller's operator texts into the work arrays; a text that cannot be read stops
// the construction with read_xsym's message.
bool read_generators(const Generator_List& gens, int32_t total) {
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
const Wyckoff_Table_Entry* wyckoff_row(std::string_view key12, int settings_row) {
  if (!wyckoff_info_present()) return nullptr;
  const auto& table = symmetry_tables().wyckoff_info;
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

}  // namespace

// ---- complete operator lists ------------------------------------------------------------------

void get_so_from_fix(int32_t& system_index, int32_t& centre_code, int32_t& lattice_index, int32_t n,
                     std::span<const fio::Mat3i> rotations, std::span<const Vec3f> translations,
                     fio::CharSpan lattice_symbol, Vec3f& centre, fio::CharSpan symbol) {
  lattice_index = 0;
  centre_code = 1;
  lattice_symbol.fill();
  if (symbol.size() > 0) symbol(1) = ' ';
  centre = Vec3f{};
  system_index = 0;
  const std::size_t m = std::min({std::size_t(std::max(n, 0)), rotations.size(), translations.size()});

  // Centring translations: the identity rotations with a translation.
  std::array<Vec3f, 12> cvec{};
  int32_t nc = 0;
  std::array<bool, 8> flag{};  // P A B C I R F Z
  static constexpr std::array<std::array<int32_t, 3>, 6> standard{
      {{0, 6, 6}, {6, 0, 6}, {6, 6, 0}, {6, 6, 6}, {8, 4, 4}, {4, 8, 8}}};
  static constexpr std::array<int, 6> letter_of{1, 2, 3, 4, 5, 5};
  for (std::size_t i = 0; i < m; ++i) {
    if (!is_identity(rotations[i])) continue;
    const Vec3f& t = translations[i];
    const std::array<int32_t, 3> v{fio::nint(12.0f * t[0]), fio::nint(12.0f * t[1]), fio::nint(12.0f * t[2])};
    if (v[0] == 0 && v[1] == 0 && v[2] == 0) continue;
    if (nc >= int32_t(cvec.size())) {
      symmetry_error.set(" More than 12 centring translations in the operator list");
      return;
    }
    cvec[std::size_t(nc++)] = t;
    bool matched = false;
    for (std::size_t e = 0; e < standard.size(); ++e)
      if (v == standard[e]) {
        flag[std::size_t(letter_of[e])] = true;
        matched = true;
      }
    if (!matched) flag[7] = true;
  }
  char letter = 'P';
  if (int(flag[1]) + int(flag[2]) + int(flag[3]) >= 2) {
    letter = flag[7] ? 'Z' : 'F';
  } else {
    for (std::size_t k = 1; k < 8; ++k)
      if (flag[k]) letter = lattice_letters[k];
  }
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
      centre_code = 0;
      centre = {0.5f * t[0], 0.5f * t[1], 0.5f * t[2]};
    }
  }
  if (at_origin) {
    centre_code = 2;
    centre = Vec3f{};
  }

  // Crystal system of the rotations, each counted once, and with the inversion present each
  // pair R, -R once: the classification expects a reduced list.
  std::vector<fio::Mat3i> reduced;
  for (std::size_t i = 0; i < m; ++i) {
    const fio::Mat3i& r = rotations[i];
    bool seen = false;
    for (const fio::Mat3i& q : reduced)
      if (q == r || (centre_code != 1 && q == negated(r))) {
        seen = true;
        break;
      }
    if (!seen) reduced.push_back(r);
  }
  fio::FStr<1> family;
  get_crystal_system_r_op(int32_t(reduced.size()), reduced, system_index, family);
  if (symmetry_error.failed) return;
  const char bs[2] = {family[0], letter};
  lattice_symbol = std::string_view(bs, 2);
}

// ---- the builder ---------------------------------------------------------------------------------

void Set_SpaceGroup(std::string_view text, Space_Group& group, std::optional<Generator_List> generators,
                    std::optional<int32_t> generator_total, std::optional<std::string_view> mode,
                    std::optional<std::string_view> hall_wanted) {
  // 1-2. Clear state, reset the record, fill the tables.
  init_err_symm();
  group = Space_Group{};
  group.asym_unit[1] = {1.0f, 1.0f, 1.0f};
  set_spgr_info();
  set_wyckoff_info();

  // 3. Mode word and working symbol.
  work.mode = "";
  work.symbol = fio::adjustl(text);
  ucase(work.symbol);
  const std::string_view ws = work.symbol.view();
  const std::string_view key12 = ws.substr(0, 12);
  const std::string_view key16 = ws.substr(0, 16);

  // 4. Mode and table row.
  int row = -1;
  if (mode) {
    work.mode = fio::upper(fio::adjustl(*mode)).substr(0, std::min<std::size_t>(3, mode->size()));
    if (work.mode == "HMS") {
      row = row_by_hm(key12);
    } else if (work.mode == "ITC") {
      int32_t k = 0;
      const fio::Status s = fio::read_list(key12, k);
      bool number = s.ok() && fio::len_trim(key12) > 0;
      if (number) {
        row = row_by_number(k);
        // The generators give the standard setting, origin at an inversion centre: where the
        // first row of the number is the first origin choice, the second-choice row follows it.
        if (row > 0 && row < spgr_row_count) {
          const Space_Group_Setting& s1 = Spgr_Info(row);
          const std::string_view h = s1.hm_symbol.trimmed();
          if (h.size() >= 2 && h.substr(h.size() - 2) == ":1" && Spgr_Info(row + 1).number == k) ++row;
        }
      } else {
        row = row_by_hm(key12);
      }
    } else if (work.mode == "HAL") {
      row = row_by_hall(key16);
    }
  } else {
    std::array<float, 1> vet{};
    std::array<int32_t, 1> ivet{};
    int32_t iv = 0;
    GETNUM(ws, vet, ivet, iv);
    const bool one_number = iv == 1 && !string_error.failed;
    if (one_number) {
      const int32_t k = ivet[0];
      if (k < 1 || k > 230) {
        symmetry_error.set(" Number of Space Group out of limits");
        return;
      }
      row = row_by_number(k);
      work.symbol = Spgr_Info(row).hall_symbol;
      work.mode = "HAL";
    } else {
      row = row_by_hm(key12);
      if (row > 0) {
        work.mode = "HMS";
        if (hall_wanted) {
          work.mode = "HAL";
          work.symbol = Spgr_Info(row).hall_symbol;
        }
        if (work.mode == "HMS" && is_hall_built_row(row)) {
          work.mode = "HAL";
          work.symbol = Spgr_Info(row).hall_symbol;
        }
      } else {
        row = row_by_hall(key16);
        if (row > 0) work.mode = "HAL";
        else work.mode = generators ? "GEN" : "HAL";
      }
    }
  }

  // 5. Build.
  int32_t n = 0, system = 0, centre = 1, lattice = 0, ngen = 0;
  std::span<fio::Mat3i> R(work.rot);
  std::span<Vec3f> T(work.tra);
  work.lattice_symbol = "";
  work.centre = Vec3f{};
  const bool fix = work.mode == "FIX";
  int32_t inversion_op = -1;  // FIX: the operator that gave the inversion centre
  if (fix) {
    if (!generators || !generator_total) {
      symmetry_error.set(" Generators should be provided if FIX option is Used");
      return;
    }
    const int32_t total = *generator_total;
    if (!check_generator_total(generators, total)) return;
    if (!read_generators(*generators, total)) return;
    n = total;
    get_so_from_fix(system, centre, lattice, n, R, T, work.lattice_symbol, work.centre, work.symbol);
    for (int32_t k = 0; k < n; ++k)
      if (is_minus_identity(work.rot[std::size_t(k)])) inversion_op = k;
    set_lattice_fields(group, lattice);
    group.generator_count = std::max(total - 1, 0);
    group.centre_coords = work.centre;
    group.setting_note = note_user;
    set_crystal_system(group, system);
    group.centre_code = centre;
    if (centre >= 0 && centre <= 2) group.centre_text = centre_texts[std::size_t(centre)];
    group.reduced_op_count = n;
  } else if (work.mode == "GEN" || work.mode == "HAL" || work.mode == "ITC") {
    if (work.mode == "GEN") {
      if (!generators || !generator_total) {
        symmetry_error.set(" Generators should be provided in GEN calling Set_SpaceGroup");
        return;
      }
      const int32_t total = *generator_total;
      if (!check_generator_total(generators, total)) return;
      if (!read_generators(*generators, total)) return;
      n = total;
      fio::CharSpan letter = work.symbol.sub(1, 1);
      get_so_from_gener(system, centre, lattice, n, R, T, work.lattice_symbol, work.centre, ngen, letter);
      set_crystal_system(group, system);
      group.setting_note = note_user;
      set_lattice_fields(group, lattice);
    } else if (work.mode == "HAL") {
      get_so_from_hall(system, centre, lattice, n, R, T, work.lattice_symbol, work.centre, ngen, work.symbol.view());
      if (row > 0) set_table_fields(group, row);
      else group.hall_symbol = work.symbol.view().substr(0, 16);
      set_crystal_system(group, system);
      group.setting_note = note_hall;
      set_lattice_fields(group, lattice);
    } else {
      fio::FStr<130> gtext;
      get_generators(work.symbol.view(), gtext);
      if (tables_error().failed) {
        symmetry_error.set(" Problems in SpaceGroup: " + work.symbol.trim() + " => the HM symbol or the number is incorrect ");
        return;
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
        if (symmetry_error.failed) return;
        ++count;
        if (semi == std::string_view::npos) break;
        start = semi + 1;
      }
      n = count;
      fio::CharSpan letter = work.symbol.sub(1, 1);
      get_so_from_gener(system, centre, lattice, n, R, T, work.lattice_symbol, work.centre, ngen, letter);
      if (row > 0) {
        set_table_fields(group, row);
        group.setting_note = note_itc;
      } else {
        group.hm_symbol = text;
        group.generator_count = 0;
      }
      set_crystal_system(group, system);
      set_lattice_fields(group, lattice);
    }
    set_centre(group, centre);
    group.reduced_op_count = n;
    group.generator_count = std::max(ngen, 0);
  } else if (work.mode == "HMS") {
    const bool colon = text.find(':') != std::string_view::npos;
    work.centre = Vec3f{};
    // Settings whose symbol the Hermann-Mauguin builder reads as another setting are built
    // from their Hall symbol, with a mode given as without one.
    const bool by_hall = (colon || is_hall_built_row(row)) && row > 0;
    if (by_hall) {
      work.symbol = Spgr_Info(row).hall_symbol;
      get_so_from_hall(system, centre, lattice, n, R, T, work.lattice_symbol, work.centre, ngen, work.symbol.view());
    } else if (colon) {
      get_so_from_hms(text.substr(0, text.find(':')), system, centre, lattice, n, R, T, work.lattice_symbol);
    } else {
      get_so_from_hms(text, system, centre, lattice, n, R, T, work.lattice_symbol);
    }
    if (row > 0) {
      set_table_fields(group, row);
    } else {
      group.hm_symbol = text;
      group.generator_count = 0;
    }
    set_crystal_system(group, system);
    if (by_hall) {
      group.setting_note = note_hall;
      group.generator_count = std::max(ngen, 0);
    } else {
      group.setting_note = note_hms;
      group.generator_count = row > 0 ? hms_generator_count(group.number) : 0;
    }
    set_lattice_fields(group, lattice);
    set_centre(group, centre);
    group.reduced_op_count = n;
  } else {
    symmetry_error.set(" Problems in SpaceGroup");
    return;
  }

  // 6. A failed builder ends the construction.
  if (symmetry_error.failed) return;

  // An inversion centre that is the origin up to a centring translation (Hall symbols such as
  // B 2ab 2c -1ac) is at the origin.
  if (centre == 0 && group.lattice_points > 1) {
    const Vec3f c2{2.0f * work.centre[0], 2.0f * work.centre[1], 2.0f * work.centre[2]};
    if (lattice_trans(c2, current_lattice.letter.view())) {
      centre = 2;
      work.centre = Vec3f{};
      set_centre(group, centre);
    }
  }

  // The completed list must fit the record.
  const int32_t lp = std::max(current_lattice.points, 1);
  const int32_t full = fix ? n : (centre == 1 ? n : 2 * n) * lp;
  if (n > max_ops || full > max_ops) {
    symmetry_error.set(" The group has more than 192 operators");
    return;
  }

  // 7-8. Hexagonal axes; the builder's operators.
  group.hexagonal_axes = is_hexa(n, R);
  current_hexagonal_axes = group.hexagonal_axes;
  for (int32_t i = 0; i < n; ++i) group.ops[std::size_t(i)] = Sym_Op{work.rot[std::size_t(i)], work.tra[std::size_t(i)]};

  // 9. Completion: inversion partners, then every centring translation.
  int32_t m = n;
  if (!fix) {
    if (centre == 0 || centre == 2) {
      for (int32_t i = 0; i < n; ++i) {
        const Sym_Op& o = group.ops[std::size_t(i)];
        Vec3f t{};
        for (std::size_t k = 0; k < 3; ++k)
          t[k] = centre == 0 ? 2.0f * group.centre_coords[k] - o.translation[k] : -o.translation[k];
        group.ops[std::size_t(n + i)] = Sym_Op{negated(o.rotation), modulo_lat(t)};
      }
      m = 2 * n;
    }
    for (int32_t j = 1; j < lp; ++j) {
      const Vec3f& L = current_lattice.translations[std::size_t(j)];
      for (int32_t i = 0; i < m; ++i) {
        const Sym_Op& o = group.ops[std::size_t(i)];
        const Vec3f t{o.translation[0] + L[0], o.translation[1] + L[1], o.translation[2] + L[2]};
        group.ops[std::size_t(j * m + i)] = Sym_Op{o.rotation, modulo_lat(t)};
      }
    }
  }

  // 10-11. Multiplicity and operator texts.
  group.multiplicity = full;
  for (int32_t i = 0; i < std::min(group.multiplicity, max_ops); ++i)
    get_symsymbi(group.ops[std::size_t(i)].rotation, group.ops[std::size_t(i)].translation,
                 group.op_symbols[std::size_t(i)]);

  // 12. Laue class and point group of a group without row. The classification reads a
  // reduced list: a complete list (FIX) is reduced to its distinct rotations first, one of
  // each pair R, -R in a centric group.
  if (row < 1) {
    if (fix) {
      auto reduced = std::make_unique<Space_Group>();
      reduced->centre_code = group.centre_code;
      reduced->hexagonal_axes = group.hexagonal_axes;
      int32_t k = 0;
      for (int32_t i = 0; i < n; ++i) {
        const fio::Mat3i& r = group.ops[std::size_t(i)].rotation;
        bool seen = false;
        for (int32_t q = 0; q < k && !seen; ++q) {
          const fio::Mat3i& p = reduced->ops[std::size_t(q)].rotation;
          seen = p == r || (group.centre_code != 1 && p == negated(r));
        }
        if (!seen) reduced->ops[std::size_t(k++)] = group.ops[std::size_t(i)];
      }
      reduced->reduced_op_count = k;
      get_laue_pg(*reduced, group.laue_class, group.point_group);
    } else {
      get_laue_pg(group, group.laue_class, group.point_group);
    }
  }

  // 13. The inversion operator of a group whose centre is away from the origin.
  if (group.centre_code == 0) {
    std::string_view inv;
    if (!fix) inv = group.op_symbols[std::size_t(n)].trimmed();
    else if (inversion_op >= 0) inv = group.op_symbols[std::size_t(inversion_op)].trimmed();
    group.centre_text = std::string(group.centre_text.trimmed()) + "  Gen(-1):" + std::string(inv);
  }

  // 14. Special positions only for groups with a symbol.
  if (group.hm_symbol.blank()) return;

  // 15. Special positions from the Wyckoff table; reading their texts leaves no error behind.
  const fio::ModuleError before = symmetry_error;
  const int settings_row = (row > 0 && !fix && work.mode != "GEN") ? row : -1;
  if (const Wyckoff_Table_Entry* e = wyckoff_row(group.hm_symbol.view().substr(0, 12), settings_row)) {
    group.wyckoff.count = std::clamp<int32_t>(e->orbit_count, 0, int32_t(group.wyckoff.positions.size()));
    for (int32_t k = 0; k < group.wyckoff.count; ++k) {
      Wyckoff_Position& p = group.wyckoff.positions[std::size_t(k)];
      wyckoff_orbit(group, e->orbits[std::size_t(k)].view(), p.point_count, p.points);
      p.multiplicity = p.point_count * lp;
    }
  }
  symmetry_error = before;

  // 16. Characters 2 to 20 of the symbol in lower case.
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
    const fio::Mat3i Mi = matmul(op.rotation, R0);
    fio::Mat3f X;
    for (std::size_t k = 0; k < 9; ++k) X.a[k] = float(Mi.a[k]);
    const Vec3f rt = matvec(op.rotation, t0);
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

}  // namespace murv
