// The structure of one phase of a refinement control file: cell, space group and atoms,
// found by the writer's comment lines and tags.
#include <algorithm>
#include <cmath>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_structure_files.h"

namespace murv {

namespace {

constexpr int32_t max_phases = 20;
constexpr int32_t anisotropic_atom = 2;  // the atom line's eighth number for betas

std::string left(std::string_view s) {
  std::size_t b = s.find_first_not_of(' ');
  return b == std::string_view::npos ? std::string() : std::string(s.substr(b));
}

bool comment(std::string_view s) {
  std::string l = left(s);
  return l.empty() || l[0] == '!';
}

// The text before a "#" that is not in the first column.
std::string values_part(std::string_view s) {
  std::string t(s);
  std::size_t h = t.find('#', 1);
  if (h != std::string::npos) t.resize(h);
  return t;
}

int32_t numbers(std::string_view text, std::span<float> v) {
  std::vector<int32_t> iv(v.size());
  int32_t n = 0;
  GETNUM(text, v, iv, n);
  return n;
}

struct Range {
  Const_Text_List lines;
  int32_t first, last;
  std::string_view at(int32_t i) const { return lines.view(static_cast<std::size_t>(i)); }
  // The first line of the range for which pred holds, 0 when none.
  template <class Pred>
  int32_t find(Pred pred, int32_t from = 0) const {
    for (int32_t i = std::max(from, first); i <= last; ++i)
      if (pred(at(i))) return i;
    return 0;
  }
  int32_t next_value_line(int32_t after) const {
    return after == 0 ? 0 : find([](std::string_view l) { return !comment(l); }, after + 1);
  }
};

bool contains(std::string_view s, std::string_view what) { return s.find(what) != std::string_view::npos; }

// False when the cell line is there but does not hold six numbers.
bool read_cell(const Range& r, Crystal_Cell& cell, std::string_view frame) {
  int32_t head = r.find([](std::string_view l) { return contains(l, "alpha") && contains(l, "gamma"); });
  int32_t at = r.next_value_line(head);
  std::array<float, 7> v{};
  // A phase without its cell line, or with lengths or angles no cell has, is refused.
  auto sound = [&] {
    for (std::size_t k = 0; k < 6; ++k)
      if (!std::isfinite(v[k]) || !(v[k] > 0) || (k >= 3 && !(v[k] < 180))) return false;
    return true;
  };
  if (at == 0 || numbers(values_part(r.at(at)), v) != 6 || !sound()) {
    err_strfile.set(" => Problems reading Cell Parameters on PCR file ");
    return false;
  }
  set_crystal_cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, cell, frame);
  if (crys_error.failed) {
    err_strfile.set(" => Problems reading Cell Parameters on PCR file ");
    return false;
  }
  return true;
}

bool read_group(const Range& r, Space_Group& group) {
  int32_t at = r.find([](std::string_view l) { return !comment(l) && contains(l, "<--Space"); });
  if (at == 0) {
    err_strfile.set(" => Problems reading Space group on PCR file ");
    return false;
  }
  std::string_view l = r.at(at);
  std::string symbol = left(l.substr(0, l.find("<--Space")));
  symbol = fio::trim(symbol.substr(0, 20));
  if (symbol.empty()) {
    err_strfile.set(" => Problems reading Space group on PCR file ");
    return false;
  }
  Set_SpaceGroup(symbol, group);
  // A group that does not build is a failure, never a phase without operators.
  if (symmetry_error.failed || group.multiplicity <= 0) {
    err_strfile.set(" => Space group not built: " + fio::trim(fio::adjustl(symmetry_error.text())));
    return false;
  }
  return true;
}

int32_t atom_count(const Range& r) {
  int32_t head = r.find([](std::string_view l) { return left(l).rfind("!Nat", 0) == 0; });
  int32_t at = r.next_value_line(head);
  if (at == 0) return 0;
  std::array<float, 10> v{};
  std::string first5 = left(r.at(at)).substr(0, 5);
  return numbers(first5, v) >= 1 ? static_cast<int32_t>(v[0]) : 0;
}

// One atom line; false when it holds fewer than five numbers.
bool read_atom(std::string_view line, Atom_Site& a, const Space_Group& group) {
  std::string rest = values_part(line);
  std::vector<std::string> words;
  std::size_t pos = 0;
  for (int w = 0; w < 2; ++w) {
    std::size_t b = rest.find_first_not_of(' ', pos);
    if (b == std::string::npos) break;
    std::size_t e = rest.find(' ', b);
    words.push_back(rest.substr(b, e == std::string::npos ? std::string::npos : e - b));
    pos = e == std::string::npos ? rest.size() : e;
  }
  std::array<float, 10> v{};
  int32_t n = words.size() == 2 ? numbers(rest.substr(pos), v) : 0;
  if (n < 5 || !std::all_of(v.begin(), v.begin() + n, [](float x) { return std::isfinite(x); })) return false;
  a.label = words[0];
  a.chem_symbol = words[1].substr(0, 2);
  a.x = {v[0], v[1], v[2]};
  a.mult = get_multip_pos(a.x, group);
  a.biso = v[3];
  a.occ = v[4];
  a.thermal_type = "isotr";
  a.u_type = "beta";
  if (n >= 8 && static_cast<int32_t>(v[7]) == anisotropic_atom) a.thermal_type = "aniso";
  return true;
}

}  // namespace

void Pcr_Get_Structure(Const_Text_List lines, int32_t nlines, Crystal_Cell& cell, Space_Group& space_group,
                       Atom_Site_List& atoms, std::string_view frame, int32_t iphase) {
  Free_Atom_List(atoms);
  atoms.natoms = 0;
  nlines = std::min<int32_t>(nlines, static_cast<int32_t>(lines.size()));
  std::vector<int32_t> table(max_phases + 1, nlines);
  table[0] = 1;
  int32_t markers = 0;
  for (int32_t i = 1; i <= nlines; ++i) {
    if (!contains(left(lines.view(static_cast<std::size_t>(i))), "PHASE number:")) continue;
    if (markers == max_phases) {
      err_strfile.set(" => Too many phases in this file ");
      return;
    }
    table[static_cast<std::size_t>(markers++)] = i;
  }
  if (markers == 0) {
    err_strfile.set(" => No Phase information was found! ");
    return;
  }
  const int32_t p = iphase > 0 ? iphase : 1;
  if (p > markers) {
    err_strfile.set(" => Phase " + std::to_string(p) + " asked of a file with " + std::to_string(markers) + " phases ");
    return;
  }
  Range r{lines, table[static_cast<std::size_t>(p - 1)], table[static_cast<std::size_t>(p)]};
  if (!read_cell(r, cell, frame) || !read_group(r, space_group)) return;
  const int32_t count = atom_count(r);
  int32_t head = r.find([](std::string_view l) { return contains(l, "!Atom") && contains(l, "Typ"); });
  if (count <= 0 || head == 0) {
    err_strfile.set(" => Phase " + std::to_string(p) + " of the PCR file holds no atom ");
    return;
  }
  Alloc_Atom_List(count, atoms);
  int32_t n = 0, skip = 0;
  for (int32_t i = head + 1; i <= r.last && n < count; ++i) {
    std::string_view l = r.at(i);
    if (comment(l)) continue;
    if (skip > 0) {  // the codes line of an atom, and the beta and code lines of an anisotropic one
      --skip;
      continue;
    }
    Atom_Site& a = atoms.atom(++n);
    if (!read_atom(l, a, space_group)) {
      err_strfile.set(" => Problems reading Atoms on PCR file ");
      atoms.natoms = n - 1;  // the atoms read, never reset atoms at the origin
      return;
    }
    skip = 1;
    if (a.thermal_type.trimmed() == "aniso") {
      std::array<float, 10> b{};
      int32_t at = r.next_value_line(r.next_value_line(i));
      if (at != 0 && numbers(r.at(at), b) >= 6)
        for (std::size_t k = 0; k < 6; ++k) a.u[k] = b[k];
      skip = 3;
    }
  }
  if (n < count) {
    atoms.natoms = n;
    err_strfile.set(" => Phase " + std::to_string(p) + " of the PCR file announces " + std::to_string(count) +
                    " atoms but holds " + std::to_string(n) + " ");
  }
}

}  // namespace murv
