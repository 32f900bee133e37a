// The CIF structure reader: the data block, the cell, the atom-site and anisotropic loops, the
// space group, and the multiplicities, occupancies and displacement forms of the atoms.
#include <algorithm>
#include <functional>
#include <tuple>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_structure_files.h"
#include "murvlib/structure_files/murv_structure_files_cif.h"

namespace murv {

namespace {

constexpr int32_t max_blocks = 20;
constexpr float eight_pi2 = 78.95683f;
constexpr std::size_t max_words = 64;  // words of one loop record

// Column numbers (1-based, 0 when absent) of the items a loop's records are read by.
struct Loop_Columns {
  std::array<int32_t, 7> col{};
  int32_t last_column() const { return *std::max_element(col.begin(), col.end()); }
  bool all() const { return std::all_of(col.begin(), col.end(), [](int32_t c) { return c > 0; }); }
};

constexpr std::array<std::string_view, 7> site_items{"_atom_site_label",   "_atom_site_type_symbol",
                                                     "_atom_site_fract_x", "_atom_site_fract_y",
                                                     "_atom_site_fract_z", "_atom_site_occupancy",
                                                     "_atom_site_U_iso_or_equiv"};
constexpr std::array<std::string_view, 7> aniso_items{"_atom_site_aniso_label", "_atom_site_aniso_U_11",
                                                      "_atom_site_aniso_U_22",  "_atom_site_aniso_U_33",
                                                      "_atom_site_aniso_U_12",  "_atom_site_aniso_U_13",
                                                      "_atom_site_aniso_U_23"};
enum Site_Column { c_label, c_type, c_x, c_y, c_z, c_occ, c_u };

std::string left_trimmed(Const_Text_List lines, int32_t i) {
  return fio::trim(fio::adjustl(lines.view(static_cast<std::size_t>(i))));
}

bool starts(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }

// The loop header from line n on: columns of the named items; others that begin with one of
// the prefixes take a column without a use. Returns the first line after the header.
int32_t read_header(Const_Text_List lines, int32_t n, int32_t last, const std::array<std::string_view, 7>& items,
                    std::initializer_list<std::string_view> prefixes, Loop_Columns& columns) {
  int32_t next_column = 0;
  for (; n <= last; ++n) {
    const std::string l = left_trimmed(lines, n);
    auto item = std::find_if(items.begin(), items.end(), [&](std::string_view it) { return starts(l, it); });
    if (item != items.end()) {
      columns.col[static_cast<std::size_t>(item - items.begin())] = ++next_column;
    } else if (std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view p) { return starts(l, p); })) {
      ++next_column;
    } else {
      break;
    }
  }
  return n;
}

// Loop records from line n on, each cut into words, a record running over lines until it has
// `needed` words. A blank line, an item line, loop_ or data_ ends the loop; comment lines and
// "?" lines are passed over. Returns the line that ended the loop.
int32_t for_each_record(Const_Text_List lines, int32_t n, int32_t last, int32_t needed,
                        const std::function<void(const std::vector<fio::FStr<20>>&)>& take) {
  std::string buffer;
  std::vector<fio::FStr<20>> words(max_words);
  for (; n <= last; ++n) {
    buffer = fio::trim(fio::adjustl(buffer + " " + std::string(lines.view(static_cast<std::size_t>(n)))));
    if (!buffer.empty() && (buffer[0] == '#' || buffer[0] == '?')) {
      buffer.clear();
      continue;
    }
    const std::string low = fio::lower(buffer.substr(0, 5));
    if (buffer.empty() || buffer[0] == '_' || low == "loop_" || low == "data_") break;
    for (auto& w : words) w = "";
    int32_t count = 0;
    getword(buffer, Text_List(words), count);
    if (count < needed) continue;
    take(words);
    buffer.clear();
  }
  return n;
}

// Value and deviation of a number word such as 0.1234(5).
std::pair<float, float> value_std(const fio::FStr<20>& word) {
  std::array<float, 1> v{}, s{};
  int32_t n = 0;
  getnum_std(word.trimmed(), v, s, n);
  return {v[0], s[0]};
}

const fio::FStr<20>& word_of(const std::vector<fio::FStr<20>>& words, int32_t column) {
  return words[static_cast<std::size_t>(column - 1)];
}

// The chemical symbol of a type or label word: Fe3+ gives Fe, O2- gives O, Cl2 gives Cl.
std::string chemical_symbol(std::string_view word) {
  if (word.size() < 2 || std::string_view("1234567890+-").find(word[1]) != std::string_view::npos)
    return std::string(word.substr(0, 1));
  return std::string(word.substr(0, 2));
}

void site_record(const Loop_Columns& c, const std::vector<fio::FStr<20>>& words, Atom_Site& a) {
  const std::string label = c.col[c_label] > 0 ? fio::trim(word_of(words, c.col[c_label]).view()) : "";
  a.label = label.substr(0, std::min<std::size_t>(10, label.size()));
  if (c.col[c_type] > 0) {
    const std::string type = fio::trim(word_of(words, c.col[c_type]).view());
    a.scatt_symbol = type.substr(0, std::min<std::size_t>(4, type.size()));
    a.chem_symbol = chemical_symbol(type);
  } else {
    a.chem_symbol = chemical_symbol(label);
    a.scatt_symbol = a.chem_symbol.view();
  }
  for (std::size_t k = 0; k < 3; ++k) {
    auto [v, s] = value_std(word_of(words, c.col[c_x + k]));
    a.x[k] = v;
    a.x_std[k] = s;
  }
  a.occ = 1;
  a.occ_std = 0;
  if (c.col[c_occ] > 0) std::tie(a.occ, a.occ_std) = value_std(word_of(words, c.col[c_occ]));
  float u = 0, u_std = 0;
  if (c.col[c_u] > 0) std::tie(u, u_std) = value_std(word_of(words, c.col[c_u]));
  a.ueq = u;
  a.biso = u * eight_pi2;
  a.biso_std = u_std * eight_pi2;
  a.u_type = "u_ij";
}

// The anisotropic record of an atom read before, matched by its full label.
void aniso_record(const Loop_Columns& c, const std::vector<fio::FStr<20>>& words, std::vector<Atom_Site>& atoms) {
  const std::string label = fio::trim(word_of(words, c.col[0]).view());
  auto a = std::find_if(atoms.begin(), atoms.end(), [&](const Atom_Site& s) { return s.label.trimmed() == label; });
  if (a == atoms.end()) return;
  for (std::size_t k = 0; k < 6; ++k) std::tie(a->u[k], a->u_std[k]) = value_std(word_of(words, c.col[k + 1]));
  a->thermal_type = "aniso";
  a->biso = 0;
  a->biso_std = 0;
}

// The first line of n..last whose item name begins with prefix (any case) and not with
// `other`; n stays where it was without one. Only the start of the line counts, so a loop of
// another category whose names hold the prefix (_geom_bond_atom_site_label_1) is passed over,
// and the anisotropic loop is told from the atom-site loop whichever comes first.
void find_loop(Const_Text_List lines, int32_t& n, int32_t last, std::string_view prefix,
               std::string_view other = {}) {
  for (int32_t i = std::max(n, 1); i <= last; ++i) {
    const std::string l = fio::lower(left_trimmed(lines, i));
    if (starts(l, prefix) && (other.empty() || !starts(l, other))) {
      n = i;
      return;
    }
  }
}

// The block table: block b runs from table[b-1] to table[b]. False when there are too many.
bool data_blocks(Const_Text_List lines, int32_t nlines, std::vector<int32_t>& table) {
  table.assign(max_blocks + 1, nlines);
  table[0] = 1;
  int32_t count = 0;
  for (int32_t i = 1; i <= nlines; ++i) {
    const std::string l = fio::lower(fio::adjustl(lines.view(static_cast<std::size_t>(i))));
    if (!starts(l, "data_") || (count == 0 && starts(l, "data_global"))) continue;
    if (count == max_blocks) return false;
    table[static_cast<std::size_t>(count++)] = i;
  }
  return true;
}

// The space group from the symbols, else the quoted operators, else the table number; false
// (with err_strfile set) when the block has no symmetry or the group cannot be built.
bool block_space_group(Const_Text_List lines, int32_t n_ini, int32_t n_end, Space_Group& group) {
  int32_t n = n_ini;
  std::string symbol = cif_hm_text(lines, n, n_end);
  if (symbol.empty()) {
    n = n_ini;
    symbol = cif_hall_text(lines, n, n_end);
  }
  init_err_symm();
  if (!symbol.empty()) {
    Set_SpaceGroup(symbol.substr(0, std::min<std::size_t>(20, symbol.size())), group);
  } else {
    std::vector<std::string> ops;
    int32_t nops = 0;
    n = n_ini;
    Cif_Get_Symm_Ops(lines, n, n_end, nops, ops);
    if (nops > 0) {
      Set_SpaceGroup(" ", group, Generator_List(ops), nops, "GEN");
    } else {
      int32_t number = 0;
      for (std::string_view key : {"_symmetry_Int_Tables_number", "_space_group_IT_number"}) {
        std::array<float, 4> v{};
        std::array<int32_t, 4> iv{};
        int32_t count = 0, at = n_ini;
        read_key_value(lines, at, n_end, key, v, iv, count);
        if (count == 1 && iv[0] >= 1 && iv[0] <= 230) number = iv[0];
        if (number > 0) break;
      }
      if (number == 0) {
        err_strfile.set(" => No Space Group/No Symmetry information in this file ");
        return false;
      }
      Set_SpaceGroup(std::to_string(number), group);
    }
  }
  if (symmetry_error.failed || group.multiplicity <= 0) {
    err_strfile.set(" => Space group not built: " + std::string(symmetry_error.text()));
    return false;
  }
  return true;
}

// Multiplicity, occupancy as a share of the general position, and the displacement forms.
void complete_atom(Atom_Site& a, const Space_Group& group, const Crystal_Cell& cell) {
  a.mult = get_multip_pos(a.x, group);
  const float general = static_cast<float>(group.multiplicity);
  const float q = a.occ * static_cast<float>(a.mult) / general;
  a.occ = q < 1e-5f ? static_cast<float>(a.mult) / general : q;
  const std::string_view thermal = a.thermal_type.trimmed();
  if (thermal == "aniso") {
    if (a.u_type.trimmed() == "u_ij") a.u = convert_u_betas(a.u, cell);
    else if (a.u_type.trimmed() == "b_ij") a.u = convert_b_betas(a.u, cell);
    a.u_type = "beta";
    return;
  }
  a.biso = a.ueq * eight_pi2;
  a.thermal_type = "isotr";
}

}  // namespace

void Cif_Get_Atoms(Const_Text_List lines, int32_t& n_ini, int32_t n_end, Atom_Site_List& atoms) {
  Free_Atom_List(atoms);
  atoms.natoms = 0;
  const int32_t last = std::min<int32_t>(n_end, int32_t(lines.size()));
  const int32_t first = n_ini;
  find_loop(lines, n_ini, last, "_atom_site_", "_atom_site_aniso_");
  Loop_Columns site;
  int32_t n = read_header(lines, n_ini, last, site_items, {"_atom_site_", "_oxford_atom_site_"}, site);
  if (site.col[c_x] == 0 || site.col[c_y] == 0 || site.col[c_z] == 0 || site.last_column() > int32_t(max_words)) {
    err_strfile.set(" Error reading atoms");
    return;
  }
  std::vector<Atom_Site> read;
  for_each_record(lines, n, last, site.last_column(), [&](const std::vector<fio::FStr<20>>& words) {
    Atom_Site a;
    Reset_Atom_Site(a);
    site_record(site, words, a);
    read.push_back(a);
  });
  n_ini = first;  // the anisotropic loop may stand before the atom-site loop
  find_loop(lines, n_ini, last, "_atom_site_aniso_");
  Loop_Columns aniso;
  n = read_header(lines, n_ini, last, aniso_items, {"_atom_site_aniso"}, aniso);
  if (aniso.all() && aniso.last_column() <= int32_t(max_words) && line_holds(lines, n_ini, "_atom_site_aniso_"))
    n_ini = for_each_record(lines, n, last, aniso.last_column(),
                            [&](const std::vector<fio::FStr<20>>& words) { aniso_record(aniso, words, read); });
  if (read.empty()) return;
  Alloc_Atom_List(static_cast<int32_t>(read.size()), atoms);
  for (std::size_t i = 0; i < read.size(); ++i) atoms.atom(static_cast<int32_t>(i + 1)) = read[i];
  atoms.natoms = static_cast<int32_t>(read.size());
}

void Cif_Get_Structure(Const_Text_List lines, int32_t nlines, Crystal_Cell& cell, Space_Group& space_group,
                       Atom_Site_List& atoms, std::string_view frame, int32_t block) {
  Free_Atom_List(atoms);
  atoms.natoms = 0;
  nlines = std::min<int32_t>(nlines, int32_t(lines.size()));
  if (block < 1 || block > max_blocks) {
    err_strfile.set(" => Data block " + std::to_string(block) + " asked of a CIF file: 1 to 20 only");
    return;
  }
  std::vector<int32_t> table;
  if (!data_blocks(lines, nlines, table)) {
    err_strfile.set(" => Too many phases in this file ");
    return;
  }
  const int32_t n_ini = table[static_cast<std::size_t>(block - 1)], n_end = table[static_cast<std::size_t>(block)];
  std::array<float, 6> c{}, s{};
  int32_t n = n_ini;
  Cif_Get_Cell(lines, n, n_end, c, &s);
  set_crystal_cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, cell, frame.empty() ? std::string_view("A") : frame,
                   Vec3f{s[0], s[1], s[2]}, Vec3f{s[3], s[4], s[5]});
  n = n_ini;
  Cif_Get_Atoms(lines, n, n_end, atoms);
  if (err_strfile.failed) return;
  if (!block_space_group(lines, n_ini, n_end, space_group)) return;
  for (int32_t i = 1; i <= atoms.natoms; ++i) complete_atom(atoms.atom(i), space_group, cell);
}

}  // namespace murv
