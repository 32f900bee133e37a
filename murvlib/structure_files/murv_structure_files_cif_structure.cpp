// The CIF structure reader: the data block, the cell, the atom-site and anisotropic loops, the
// space group from the most explicit symmetry item of the block, and the multiplicities,
// occupancies and displacement forms of the atoms. The file is read through the CIF syntax
// (murv_structure_files_cif_syntax.cpp), so loops are read by their item names whatever the
// layout of their values.
#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_structure_files.h"
#include "murvlib/structure_files/murv_structure_files_cif.h"

namespace murv {

namespace {

constexpr int32_t max_blocks = 20;
constexpr float eight_pi2 = 78.95683f;

// A value read as a number: false (with the refusal set) when it does not read.
bool number_of(const Cif_Value& v, std::string_view item, float& value, float& esd) {
  double x = 0, s = 0;
  if (v.quoted || !cif_number(v.text, x, s) || std::abs(x) > 3.0e38 || s > 3.0e38) {
    strfile_refuse("Value " + v.text.substr(0, 24) + " of " + std::string(item) + " is not a number", v.line);
    return false;
  }
  value = static_cast<float>(x);
  esd = static_cast<float>(s);
  return true;
}

// The chemical symbol of a type or label word: Fe3+ gives Fe, O2- gives O, Cl2 gives Cl.
std::string chemical_symbol(std::string_view word) {
  if (word.size() < 2 || std::string_view("1234567890+-").find(word[1]) != std::string_view::npos)
    return std::string(word.substr(0, 1));
  return std::string(word.substr(0, 2));
}

// The column of the first of the names that the loop holds, -1 without one.
int32_t column_of(const Cif_Loop& loop, const Cif_Block& b, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names) {
    int32_t c = -1;
    if (b.loop_of(n, &c) == &loop) return c;
  }
  return -1;
}

const Cif_Loop* loop_with(const Cif_Block& b, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names)
    if (const Cif_Loop* l = b.loop_of(n)) return l;
  return nullptr;
}

// The atom-site loop of the block into atoms; full labels beside, for the anisotropic match.
bool block_atoms(const Cif_Block& b, Atom_Site_List& atoms) {
  const Cif_Loop* loop = loop_with(b, {"_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z"});
  int32_t cx = -1, cy = -1, cz = -1;
  if (loop) {
    cx = column_of(*loop, b, {"_atom_site_fract_x"});
    cy = column_of(*loop, b, {"_atom_site_fract_y"});
    cz = column_of(*loop, b, {"_atom_site_fract_z"});
  }
  if (!loop || cx < 0 || cy < 0 || cz < 0) {
    err_strfile.set(" Error reading atoms");
    return false;
  }
  if (loop->ragged) {
    strfile_refuse("The atom-site loop's values do not fill its rows", loop->line);
    return false;
  }
  if (loop->rows() == 0) {
    strfile_refuse("The atom-site loop holds no atom", loop->line);
    return false;
  }
  const int32_t cl = column_of(*loop, b, {"_atom_site_label"}), ct = column_of(*loop, b, {"_atom_site_type_symbol"});
  const int32_t co = column_of(*loop, b, {"_atom_site_occupancy"});
  const int32_t cu = column_of(*loop, b, {"_atom_site_U_iso_or_equiv"});
  const int32_t cb = column_of(*loop, b, {"_atom_site_B_iso_or_equiv"});
  // The list is filled in place: each row's atom is written once.
  Alloc_Atom_List(static_cast<int32_t>(loop->rows()), atoms);
  for (std::size_t r = 0; r < loop->rows(); ++r) {
    Atom_Site& a = atoms.atom(static_cast<int32_t>(r + 1));
    const std::string label = cl >= 0 ? loop->at(r, cl).text : "";
    const std::string type = ct >= 0 && !cif_null(loop->at(r, ct)) ? loop->at(r, ct).text : "";
    a.label = label.empty() ? std::string_view(type) : std::string_view(label);
    if (!type.empty()) {
      a.scatt_symbol = type.substr(0, std::min<std::size_t>(4, type.size()));
      a.chem_symbol = chemical_symbol(type);
    } else {
      a.chem_symbol = chemical_symbol(label);
      a.scatt_symbol = a.chem_symbol.view();
    }
    const std::array<int32_t, 3> cxyz{cx, cy, cz};
    const std::array<std::string_view, 3> names{"_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z"};
    for (std::size_t k = 0; k < 3; ++k)
      if (!number_of(loop->at(r, cxyz[k]), names[k], a.x[k], a.x_std[k])) return false;
    a.occ = 1;
    a.occ_std = 0;
    if (co >= 0 && !cif_null(loop->at(r, co))) {
      if (!number_of(loop->at(r, co), "_atom_site_occupancy", a.occ, a.occ_std)) return false;
      if (a.occ < 0) {
        strfile_refuse("Negative occupancy of atom " + label, loop->at(r, co).line);
        return false;
      }
    }
    float u = 0, u_std = 0;
    if (cu >= 0 && !cif_null(loop->at(r, cu))) {
      if (!number_of(loop->at(r, cu), "_atom_site_U_iso_or_equiv", u, u_std)) return false;
    } else if (cb >= 0 && !cif_null(loop->at(r, cb))) {
      if (!number_of(loop->at(r, cb), "_atom_site_B_iso_or_equiv", u, u_std)) return false;
      u /= eight_pi2;
      u_std /= eight_pi2;
    }
    a.ueq = u;
    a.biso = u * eight_pi2;
    a.biso_std = u_std * eight_pi2;
    a.u_type = "u_ij";
  }
  return true;
}

// The anisotropic loop of the block onto the atoms read, matched by full label through a hash
// (the first atom of a label takes its record); records of unknown labels are dropped.
bool block_aniso(const Cif_Block& b, const std::vector<std::string>& labels, Atom_Site_List& atoms) {
  const Cif_Loop* loop = b.loop_of("_atom_site_aniso_label");
  if (!loop) return true;
  static constexpr std::array<std::string_view, 6> u_names{"_atom_site_aniso_U_11", "_atom_site_aniso_U_22",
                                                           "_atom_site_aniso_U_33", "_atom_site_aniso_U_12",
                                                           "_atom_site_aniso_U_13", "_atom_site_aniso_U_23"};
  static constexpr std::array<std::string_view, 6> b_names{"_atom_site_aniso_B_11", "_atom_site_aniso_B_22",
                                                           "_atom_site_aniso_B_33", "_atom_site_aniso_B_12",
                                                           "_atom_site_aniso_B_13", "_atom_site_aniso_B_23"};
  std::array<int32_t, 6> col{};
  std::string_view kind = "u_ij";
  const std::array<std::string_view, 6>* names = &u_names;
  for (int pass = 0; pass < 2; ++pass) {
    names = pass == 0 ? &u_names : &b_names;
    bool all = true;
    for (std::size_t k = 0; k < 6; ++k) {
      col[k] = column_of(*loop, b, {(*names)[k]});
      all = all && col[k] >= 0;
    }
    if (all) {
      kind = pass == 0 ? "u_ij" : "b_ij";
      break;
    }
    if (pass == 1) return true;  // no complete set of terms: the atoms stay isotropic
  }
  if (loop->ragged) {
    strfile_refuse("The anisotropic loop's values do not fill its rows", loop->line);
    return false;
  }
  int32_t cl = 0;
  b.loop_of("_atom_site_aniso_label", &cl);
  std::unordered_map<std::string_view, std::size_t> by_label;
  by_label.reserve(labels.size() * 2);
  for (std::size_t i = 0; i < labels.size(); ++i) by_label.emplace(labels[i], i);
  for (std::size_t r = 0; r < loop->rows(); ++r) {
    auto it = by_label.find(loop->at(r, cl).text);
    if (it == by_label.end()) continue;
    Atom_Site& a = atoms.atom(static_cast<int32_t>(it->second + 1));
    Adp6 u{}, s{};
    bool known = true;
    for (std::size_t k = 0; k < 6; ++k) {
      const Cif_Value& v = loop->at(r, col[k]);
      if (cif_null(v)) {
        known = false;
        continue;
      }
      if (!number_of(v, (*names)[k], u[k], s[k])) return false;
    }
    if (!known) continue;
    a.u = u;
    a.u_std = s;
    a.u_type = kind;
    a.thermal_type = "aniso";
    a.biso = 0;
    a.biso_std = 0;
  }
  return true;
}

std::vector<std::string> full_labels(const Cif_Block& b) {
  std::vector<std::string> labels;
  const Cif_Loop* loop = loop_with(b, {"_atom_site_fract_x"});
  int32_t cl = -1, ct = -1;
  if (!loop) return labels;
  if (b.loop_of("_atom_site_label", &cl) != loop) cl = -1;
  if (b.loop_of("_atom_site_type_symbol", &ct) != loop) ct = -1;
  for (std::size_t r = 0; r < loop->rows(); ++r)
    labels.push_back(cl >= 0 ? loop->at(r, cl).text : ct >= 0 ? loop->at(r, ct).text : "");
  return labels;
}

bool read_block_atoms(const Cif_Block& b, Atom_Site_List& atoms) {
  if (!block_atoms(b, atoms) || !block_aniso(b, full_labels(b), atoms)) {
    Free_Atom_List(atoms);
    atoms.natoms = 0;
    return false;
  }
  atoms.natoms = atoms.capacity();
  return true;
}

// ---- the cell ----

struct Cell_Values {
  std::array<float, 6> value{1, 1, 1, 90, 90, 90}, esd{};
  std::string fault;  // blank when the six values are sound
  int32_t fault_line = 0;
};

Cell_Values block_cell(const Cif_Block& b) {
  static constexpr std::array<std::string_view, 6> keys{"_cell_length_a",    "_cell_length_b",   "_cell_length_c",
                                                        "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
  Cell_Values c;
  for (std::size_t k = 0; k < 6; ++k) {
    const Cif_Value* v = b.item(keys[k]);
    if (!v || cif_null(*v)) {
      if (k >= 3) continue;  // an angle not given is 90 degrees, as the core dictionary has it
      if (c.fault.empty()) {
        c.fault = "Cell value " + std::string(keys[k]) + " missing in block data_" + b.name.substr(0, 30);
        c.fault_line = v ? v->line : b.line;
      }
      continue;
    }
    double x = 0, s = 0;
    const bool ok = !v->quoted && cif_number(v->text, x, s);
    // A length is any positive single-precision real; an angle lies between 0 and 180.
    const bool sound = ok && (k < 3 ? x > 0 && x <= double(std::numeric_limits<float>::max()) : x > 0 && x < 180);
    if (!sound) {
      if (c.fault.empty()) {
        c.fault = (ok ? "Cell value " + v->text.substr(0, 20) + " of " + std::string(keys[k]) + " out of range"
                      : "Value " + v->text.substr(0, 24) + " of " + std::string(keys[k]) + " is not a number");
        c.fault_line = v->line;
      }
      continue;
    }
    c.value[k] = static_cast<float>(x);
    c.esd[k] = static_cast<float>(s);
  }
  return c;
}

// ---- the space group ----

// Same operators, each compared modulo lattice translations (a group built from symbols and
// one built from a file's list are compared this way).
bool same_operators(const Space_Group& a, const Space_Group& b) {
  if (a.multiplicity != b.multiplicity) return false;
  for (int32_t i = 0; i < a.multiplicity; ++i) {
    const Sym_Op& p = a.ops[static_cast<std::size_t>(i)];
    bool found = false;
    for (int32_t j = 0; j < b.multiplicity && !found; ++j) {
      const Sym_Op& q = b.ops[static_cast<std::size_t>(j)];
      if (!(p.rotation == q.rotation)) continue;
      found = true;
      for (std::size_t k = 0; k < 3 && found; ++k) {
        const float d = p.translation[k] - q.translation[k];
        found = std::abs(d - std::round(d)) < 2e-4f;
      }
    }
    if (!found) return false;
  }
  return true;
}

bool built(const Space_Group& g) { return !symmetry_error.failed && g.multiplicity > 0; }

bool holds(const Space_Group& g, const Sym_Op& p) {
  for (int32_t j = 0; j < g.multiplicity; ++j) {
    const Sym_Op& q = g.ops[static_cast<std::size_t>(j)];
    if (!(p.rotation == q.rotation)) continue;
    bool same = true;
    for (std::size_t k = 0; k < 3 && same; ++k) {
      const float d = p.translation[k] - q.translation[k];
      same = std::abs(d - std::round(d)) < 2e-4f;
    }
    if (same) return true;
  }
  return false;
}

// The group of a file's operator list, built from the operators that the ones before them do
// not generate (the builder takes a few generators, not a list of 192). distinct counts the
// list's operators that differ modulo lattice translations.
bool group_from_operators(const std::vector<std::string>& ops, Space_Group& g, int32_t& distinct) {
  std::vector<Sym_Op> parsed;
  distinct = 0;
  for (const std::string& text : ops) {
    Sym_Op op;
    init_err_symm();
    read_xsym(text, 1, op.rotation, op.translation);
    if (symmetry_error.failed) {
      symmetry_error.set("operator " + text.substr(0, 40) + ": " + fio::trim(fio::adjustl(symmetry_error.text())));
      return false;
    }
    bool seen = false;
    for (const Sym_Op& q : parsed) {
      if (!(q.rotation == op.rotation)) continue;
      bool same = true;
      for (std::size_t k = 0; k < 3 && same; ++k) {
        const float d = q.translation[k] - op.translation[k];
        same = std::abs(d - std::round(d)) < 2e-4f;
      }
      seen = seen || same;
    }
    if (!seen) ++distinct;
    parsed.push_back(op);
  }
  // A closed list is the group itself, taken whole (identity first).
  auto key = [](const Sym_Op& o) {
    std::string k;
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c) k += char('a' + o.rotation(r, c) + 2);
    for (float t : o.translation) {
      long q = std::lround(double(t) * 48.0) % 48;
      k += char('A' + (q < 0 ? q + 48 : q));
    }
    return k;
  };
  std::unordered_map<std::string, std::size_t> set;
  std::vector<std::size_t> unique;
  for (std::size_t i = 0; i < parsed.size(); ++i)
    if (set.emplace(key(parsed[i]), i).second) unique.push_back(i);
  bool closed = unique.size() <= 192;
  for (std::size_t a = 0; a < unique.size() && closed; ++a)
    for (std::size_t b = 0; b < unique.size() && closed; ++b) {
      const Sym_Op& p = parsed[unique[a]];
      const Sym_Op& q = parsed[unique[b]];
      Sym_Op pq;
      pq.rotation = p.rotation * q.rotation;
      pq.translation = p.apply(q.translation);
      closed = set.count(key(pq)) > 0;
    }
  if (closed) {
    std::vector<std::string> list;
    for (std::size_t i : unique)
      if (parsed[i].rotation == fio::Mat3i::identity() && set.count(key(Sym_Op{})) && key(parsed[i]) == key(Sym_Op{}))
        list.insert(list.begin(), ops[i]);
      else list.push_back(ops[i]);
    init_err_symm();
    Set_SpaceGroup(" ", g, Generator_List(list), static_cast<int32_t>(list.size()), "FIX");
    if (built(g) && g.multiplicity == distinct) return true;
  }
  // Else the group the list generates. Centring translations first: the builder finds the
  // lattice only among its generators.
  std::vector<std::size_t> order;
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t i = 0; i < parsed.size(); ++i)
      if ((parsed[i].rotation == fio::Mat3i::identity()) == (pass == 0)) order.push_back(i);
  std::vector<std::string> generators;
  bool have = false;
  for (std::size_t i : order) {
    if (have && holds(g, parsed[i])) continue;
    if (!have && parsed[i].rotation == fio::Mat3i::identity() && parsed.size() > 1) {
      bool integral = true;
      for (float t : parsed[i].translation) integral = integral && std::abs(t - std::round(t)) < 2e-4f;
      if (integral) continue;  // the identity generates nothing
    }
    generators.push_back(ops[i]);
    init_err_symm();
    Set_SpaceGroup(" ", g, Generator_List(generators), static_cast<int32_t>(generators.size()), "GEN");
    if (!built(g)) return false;
    have = true;
  }
  return have;
}

// The Hermann-Mauguin symbol as the settings table names it: origin and axes suffixes
// (":1", " S", "Z1", " H", ":R", " R") read whatever their spelling.
struct Hm_Form {
  std::string base;
  std::string suffix;  // "", "1", "2", "H" or "R"
};

Hm_Form hm_form(std::string s) {
  for (char& c : s)
    if (c == '_') c = ' ';
  Hm_Form f;
  s = fio::trim(fio::adjustl(s));
  const std::size_t colon = s.find(':');
  std::string suffix;
  if (colon != std::string::npos) {
    suffix = fio::trim(fio::adjustl(s.substr(colon + 1)));
    s = fio::trim(s.substr(0, colon));
  } else {
    const std::size_t blank = s.rfind(' ');
    if (blank != std::string::npos) {
      const std::string last = fio::lower(s.substr(blank + 1));
      static const std::vector<std::string> marks{"h", "r", "s", "z", "s1", "z1", "s2", "z2", "h1"};
      if (std::find(marks.begin(), marks.end(), last) != marks.end()) {
        suffix = last;
        s = fio::trim(s.substr(0, blank));
      }
    }
  }
  suffix = fio::lower(suffix);
  if (suffix == "1" || suffix == "s1" || suffix == "z1") f.suffix = "1";
  else if (suffix == "2" || suffix == "s2" || suffix == "z2" || suffix == "s" || suffix == "z") f.suffix = "2";
  else if (suffix == "h" || suffix == "h1") f.suffix = "H";
  else if (suffix == "r") f.suffix = "R";
  f.base = s;
  return f;
}

// The symbol with each glide "e" read as the a, b or c it stands for in turn (the first that
// builds wins; they give the same group).
std::vector<std::string> e_glides(const std::string& s) {
  std::vector<std::string> out{s};
  for (std::size_t k = 0; k < s.size(); ++k) {
    const bool alone = (s[k] == 'e' || s[k] == 'E') && (k == 0 || s[k - 1] == ' ' || s[k - 1] == '/') &&
                       (k + 1 == s.size() || s[k + 1] == ' ');
    if (!alone) continue;
    std::vector<std::string> more;
    for (const std::string& o : out)
      for (char g : {'a', 'b', 'c'}) {
        std::string t = o;
        t[k] = g;
        more.push_back(t);
      }
    out = more;
  }
  return out;
}

// The group of a Hermann-Mauguin symbol; a symbol that names no origin takes origin choice 1
// where the group has two, as the International Tables' first setting.
bool group_from_hm(const std::string& symbol, Space_Group& g) {
  const Hm_Form f = hm_form(symbol);
  for (const std::string& base : e_glides(f.base)) {
    if (f.suffix.empty()) {
      init_err_symm();
      Set_SpaceGroup(base + ":1", g, std::nullopt, std::nullopt, "HMS");
      if (built(g) && g.setting_choice.trimmed() == "1") return true;
    }
    const std::string text = f.suffix == "1" ? base + ":1" : f.suffix == "R" ? base + ":R" : base;
    init_err_symm();
    Set_SpaceGroup(text, g, std::nullopt, std::nullopt, "HMS");
    if (built(g)) return true;
  }
  return false;
}

bool group_from_hall(const std::string& symbol, Space_Group& g) {
  init_err_symm();
  Set_SpaceGroup(symbol, g, std::nullopt, std::nullopt, "HAL");
  return built(g);
}

// The operator texts of the block, quoted or not; empty without a list.
std::vector<std::string> block_operators(const Cif_Block& b, int32_t& line) {
  std::vector<std::string> ops;
  for (std::string_view key : {"_space_group_symop_operation_xyz", "_symmetry_equiv_pos_as_xyz"}) {
    int32_t c = -1;
    if (const Cif_Loop* l = b.loop_of(key, &c)) {
      line = l->line;
      for (std::size_t r = 0; r < l->rows(); ++r)
        if (!cif_null(l->at(r, c))) ops.push_back(l->at(r, c).text);
    } else if (const Cif_Value* v = b.item(key)) {
      line = v->line;
      if (!cif_null(*v)) ops.push_back(v->text);
    }
    if (!ops.empty()) break;
  }
  return ops;
}

std::string first_item(const Cif_Block& b, std::initializer_list<std::string_view> keys) {
  for (std::string_view k : keys)
    if (const Cif_Value* v = b.item(k))
      if (!cif_null(*v) && !fio::trim(v->text).empty()) return fio::trim(fio::adjustl(v->text));
  return "";
}

void warn(const std::string& text) { structure_files_state.warnings.push_back(text); }

// The space group from the most explicit item the block holds: its operator list, else its
// Hall symbol, else its Hermann-Mauguin symbol, else its table number; every other item given
// is built too and a disagreement is reported as a warning. False (err_strfile set) when no
// item builds a group.
bool block_space_group(const Cif_Block& b, Space_Group& group) {
  int32_t ops_line = 0;
  const std::vector<std::string> ops = block_operators(b, ops_line);
  const std::string hall = first_item(b, {"_space_group_name_Hall", "_symmetry_space_group_name_Hall"});
  const std::string hm = first_item(b, {"_space_group_name_H-M_alt", "_symmetry_space_group_name_H-M",
                                        "_space_group_name_H-M_ref", "_space_group_name_H-M_full"});
  const std::string number = first_item(b, {"_space_group_IT_number", "_symmetry_Int_Tables_number"});
  struct Source {
    explicit Source(std::string n) : name(std::move(n)) {}
    std::string name;
    bool ok = false;
    std::string error;
    Space_Group g;
  };
  std::vector<Source> sources;
  std::string last_error;
  if (!ops.empty()) {
    Source s{"the operator list (" + std::to_string(ops.size()) + " operators)"};
    int32_t distinct = 0;
    s.ok = group_from_operators(ops, s.g, distinct);
    if (!s.ok) s.error = last_error = fio::trim(fio::adjustl(symmetry_error.text()));
    else if (s.g.multiplicity != distinct)
      warn(" => The operator list of line " + std::to_string(ops_line) + " holds " + std::to_string(distinct) +
           " operators; they generate " + std::to_string(s.g.multiplicity));
    sources.push_back(std::move(s));
  }
  if (!hall.empty()) {
    Source s{"the Hall symbol '" + hall + "'"};
    s.ok = group_from_hall(hall, s.g);
    if (!s.ok) s.error = last_error = fio::trim(fio::adjustl(symmetry_error.text()));
    sources.push_back(std::move(s));
  }
  if (!hm.empty()) {
    Source s{"the Hermann-Mauguin symbol '" + hm + "'"};
    s.ok = group_from_hm(hm, s.g);
    if (!s.ok) s.error = last_error = fio::trim(fio::adjustl(symmetry_error.text()));
    sources.push_back(std::move(s));
  }
  if (sources.empty() && !number.empty()) {
    double v = 0, e = 0;
    if (cif_number(number, v, e) && v >= 1 && v <= 230 && v == std::floor(v)) {
      Source s{"the table number " + number};
      init_err_symm();
      Set_SpaceGroup(std::to_string(static_cast<int>(v)), s.g);
      s.ok = built(s.g);
      if (!s.ok) s.error = last_error = fio::trim(fio::adjustl(symmetry_error.text()));
      sources.push_back(std::move(s));
    }
  }
  if (sources.empty()) {
    err_strfile.set(" => No Space Group/No Symmetry information in this file ");
    return false;
  }
  const Source* chosen = nullptr;
  for (const Source& s : sources) {
    if (!s.ok) {
      warn(" => Symmetry from " + s.name + " not built (" + s.error + "); the next item is tried");
      continue;
    }
    if (!chosen) {
      chosen = &s;
      continue;
    }
    if (same_operators(chosen->g, s.g)) {
      // The symbol's record names the group and carries its tables: kept when it agrees.
      if (chosen == &sources.front() && !ops.empty()) chosen = &s;
      continue;
    }
    warn(" => Symmetry items disagree: " + chosen->name + " gives " + std::to_string(chosen->g.multiplicity) +
           " operators, " + s.name + " another group of " + std::to_string(s.g.multiplicity) + "; the first is used");
  }
  if (!chosen) {
    err_strfile.set(" => Space group not built: " + last_error);
    return false;
  }
  group = chosen->g;
  symmetry_error.clear();
  return true;
}

// Multiplicity, occupancy as a share of the general position, and the displacement forms.
void complete_atom(Atom_Site& a, const Space_Group& group, const Crystal_Cell& cell) {
  a.mult = site_multiplicity(a.x, group, cell);
  a.occ = a.occ * static_cast<float>(a.mult) / static_cast<float>(group.multiplicity);
  a.occ_std = a.occ_std * static_cast<float>(a.mult) / static_cast<float>(group.multiplicity);
  if (a.thermal_type.trimmed() == "aniso") {
    if (a.u_type.trimmed() == "u_ij") a.u = convert_u_betas(a.u, cell);
    else if (a.u_type.trimmed() == "b_ij") a.u = convert_b_betas(a.u, cell);
    a.u_type = "beta";
    return;
  }
  a.biso = a.ueq * eight_pi2;
  a.thermal_type = "isotr";
}

bool syntax_sound(const Cif_Document& doc) {
  if (doc.error.empty()) return true;
  strfile_refuse("CIF syntax: " + doc.error, doc.error_line);
  return false;
}

}  // namespace

void Cif_Get_Atoms(Const_Text_List lines, int32_t& n_ini, int32_t n_end, Atom_Site_List& atoms) {
  Free_Atom_List(atoms);
  atoms.natoms = 0;
  const Cif_Document doc = cif_parse(lines, n_ini, n_end);
  if (!syntax_sound(doc)) return;
  for (const Cif_Block& b : doc.blocks)
    if (b.has("_atom_site_fract_x")) {
      read_block_atoms(b, atoms);
      return;
    }
  err_strfile.set(" Error reading atoms");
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
  const Cif_Document doc = cif_parse(lines, 1, nlines);
  if (!syntax_sound(doc)) return;
  std::size_t first = 0;
  if (!doc.blocks.empty() && fio::lower(doc.blocks[0].name) == "global" && doc.blocks.size() > 1) first = 1;
  if (doc.blocks.size() - first > std::size_t(max_blocks)) {
    err_strfile.set(" => Too many phases in this file ");
    return;
  }
  if (first + std::size_t(block) > doc.blocks.size()) {
    err_strfile.set(" Error reading atoms");
    return;
  }
  const Cif_Block& b = doc.blocks[first + std::size_t(block) - 1];
  const Cell_Values c = block_cell(b);
  if (c.fault.empty())
    set_crystal_cell({c.value[0], c.value[1], c.value[2]}, {c.value[3], c.value[4], c.value[5]}, cell,
                     frame.empty() ? std::string_view("A") : frame, Vec3f{c.esd[0], c.esd[1], c.esd[2]},
                     Vec3f{c.esd[3], c.esd[4], c.esd[5]});
  if (!read_block_atoms(b, atoms)) return;
  if (!c.fault.empty()) {
    strfile_refuse(c.fault, c.fault_line);
    return;
  }
  if (crys_error.failed || !(cell.Vol_cel > 0) || !std::isfinite(cell.Vol_cel)) {
    strfile_refuse("Cell of block data_" + b.name.substr(0, 30) + " not built:" + std::string(crys_error.text()),
                   b.line);
    return;
  }
  if (!block_space_group(b, space_group)) return;
  for (int32_t i = 1; i <= atoms.natoms; ++i) complete_atom(atoms.atom(i), space_group, cell);
}

}  // namespace murv
