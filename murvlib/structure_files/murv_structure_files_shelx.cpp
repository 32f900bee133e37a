// The SHELX item readers (CELL, ZERR, SFAC, UNIT, FVAR, LATT, SYMM, TITL) and the SHELX
// structure reader with its atom lines, free variables and riding displacement parameters.
#include <algorithm>
#include <cmath>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_structure_files.h"

namespace murv {

namespace {

constexpr float eight_pi2 = 78.95683f;

// The numbers after an instruction (GETNUM, plain numbers); count 0 without the instruction.
int32_t instruction_numbers(Const_Text_List lines, int32_t& n_ini, int32_t n_end, std::string_view key,
                            std::span<float> v) {
  std::vector<int32_t> iv(v.size());
  int32_t count = 0;
  read_key_value(lines, n_ini, n_end, key, v, iv, count);
  return count;
}

std::string instruction_text(Const_Text_List lines, int32_t& n_ini, int32_t n_end, std::string_view key,
                             bool& found) {
  std::string buffer(std::max<std::size_t>(256, lines.width()), ' ');
  const int32_t before = n_ini;
  read_key_strval(lines, n_ini, n_end, key, fio::CharSpan(buffer));
  found = n_ini != before ||
          (before >= 1 && before <= int32_t(lines.size()) &&
           fio::lower(lines.view(static_cast<std::size_t>(before))).find(fio::lower(key)) != std::string::npos);
  return fio::trim(fio::adjustl(buffer));
}

// The SHELX instructions: a line whose first word is one of them is never an atom.
bool is_instruction(std::string_view word) {
  static const std::vector<std::string_view> names{
      "ABIN", "ACTA", "AFIX", "ANIS", "ANSC", "ANSR", "BASF", "BIND", "BLOC", "BOND", "BUMP", "CELL", "CGLS",
      "CHIV", "CONF", "CONN", "DAMP", "DANG", "DEFS", "DELU", "DFIX", "DISP", "EADP", "EGEN", "END",  "EQIV",
      "ESEL", "EXTI", "EXYZ", "FEND", "FLAT", "FMAP", "FRAG", "FREE", "FVAR", "GRID", "HFIX", "HKLF", "HOPE",
      "HTAB", "INIT", "ISOR", "LATT", "LAUE", "LIST", "L.S.", "MERG", "MOLE", "MORE", "MOVE", "MPLA", "NCSY",
      "NEUT", "OMIT", "PART", "PATT", "PHAN", "PHAS", "PLAN", "PSEE", "REM",  "RESI", "RIGU", "RTAB", "SADI",
      "SAME", "SFAC", "SHEL", "SIMU", "SIZE", "SPEC", "SPIN", "STIR", "SUMP", "SWAT", "SYMM", "TEMP", "TEXP",
      "TIME", "TITL", "TREF", "TWIN", "TWST", "UNIT", "VECT", "VLST", "WGHT", "WIGL", "WPDB", "XNPD", "ZERR"};
  std::string w = u_case(word.substr(0, std::min<std::size_t>(4, word.size())));
  const std::size_t bar = w.find('_');  // DFIX_1, SADI_RES: the instruction before its suffix
  if (bar != std::string::npos) w.resize(bar);
  return std::find(names.begin(), names.end(), w) != names.end();
}

// All words of `words` from 2 to `last` read as one number each.
bool numbers_of(const std::vector<fio::FStr<30>>& words, std::size_t last, std::vector<float>& v) {
  v.assign(last + 1, 0.0f);
  for (std::size_t k = 2; k <= last; ++k) {
    std::array<float, 2> x{};
    std::array<int32_t, 2> ix{};
    int32_t n = 0;
    GETNUM(words[k - 1].trimmed(), x, ix, n);
    if (n != 1 || string_error.failed) return false;
    v[k] = x[0];
  }
  return true;
}

// An occupancy with its SHELX code resolved: 10 + q fixed, 10m +- p through free variable m.
float resolved_occupancy(float q, int32_t nfvar, std::span<const float> fvar) {
  if (q > 10 && q < 20) return q - 10;
  const float a = std::abs(q);
  for (int32_t m = 2; m <= nfvar && static_cast<std::size_t>(m) <= fvar.size(); ++m) {
    if (a > 10.0f * float(m) && a < 10.0f * float(m + 1)) {
      const float p = a - 10.0f * float(m), f = fvar[static_cast<std::size_t>(m - 1)];
      return q > 0 ? f * p : (1 - f) * p;
    }
  }
  return q;
}

// Fixed coordinates and occupancies, equivalent U of anisotropic atoms, riding U values.
void resolve_codes(Atom_Site_List& atoms, int32_t nfvar, std::span<const float> fvar, const Crystal_Cell& cell) {
  for (int32_t i = 1; i <= atoms.natoms; ++i) {
    Atom_Site& a = atoms.atom(i);
    for (float& x : a.x)
      if (x >= 10) x -= 10;
    a.occ = resolved_occupancy(a.occ, nfvar, fvar);
    if (a.thermal_type.trimmed() == "aniso") {
      a.ueq = u_equiv(cell, a.u);
      a.biso = a.ueq * eight_pi2;
      continue;
    }
    const float u = a.ueq;
    if (!(u < 0 && -u >= 0.5f && -u <= 5.0f) || i == 1) continue;
    for (int32_t j = i - 1; j >= 1; --j) {
      const std::string_view s = atoms.atom(j).chem_symbol.view();
      if (s == "H " || s == "h ") continue;
      a.ueq = -u * atoms.atom(j).ueq;
      a.biso = a.ueq * eight_pi2;
      break;
    }
  }
}

}  // namespace

void Shx_Get_Cell(Const_Text_List lines, int32_t& n_ini, int32_t n_end, std::array<float, 6>& cell,
                  std::array<float, 6>* cell_std, float* wavelength, int32_t* z) {
  cell.fill(0);
  if (cell_std) cell_std->fill(0);
  if (wavelength) *wavelength = 0;
  if (z) *z = 0;
  std::array<float, 10> v{};
  if (instruction_numbers(lines, n_ini, n_end, "CELL", v) == 7) {
    if (wavelength) *wavelength = v[0];
    std::copy(v.begin() + 1, v.begin() + 7, cell.begin());
  }
  if (instruction_numbers(lines, n_ini, n_end, "ZERR", v) == 7) {
    if (z) *z = static_cast<int32_t>(v[0]);
    if (cell_std) std::copy(v.begin() + 1, v.begin() + 7, cell_std->begin());
  }
}

void Shx_Get_Contents(Const_Text_List lines, int32_t& n_ini, int32_t n_end, int32_t& nspecies,
                      std::vector<std::string>& species, std::vector<float>* contents) {
  nspecies = 0;
  species.clear();
  if (contents) contents->clear();
  bool found = false;
  const std::string text = instruction_text(lines, n_ini, n_end, "SFAC", found);
  std::vector<fio::FStr<30>> words(64);
  int32_t n = 0;
  if (found) getword(text, Text_List(words), n);
  for (int32_t k = 0; k < n; ++k) species.push_back(words[static_cast<std::size_t>(k)].trim());
  nspecies = n;
  if (!contents) return;
  std::array<float, 64> v{};
  const int32_t nu = instruction_numbers(lines, n_ini, n_end, "UNIT", v);
  contents->assign(static_cast<std::size_t>(std::max(n, nu)), 0.0f);
  std::copy(v.begin(), v.begin() + nu, contents->begin());
}

void Shx_Get_Free_Vars(Const_Text_List lines, int32_t& n_ini, int32_t n_end, int32_t& nfvar, std::span<float> fvar) {
  nfvar = 1;
  std::fill(fvar.begin(), fvar.end(), 1.0f);
  std::array<float, 64> v{};
  const int32_t n = instruction_numbers(lines, n_ini, n_end, "FVAR", v);
  if (n < 1) return;
  nfvar = n;
  for (std::size_t k = 0; k < fvar.size(); ++k) fvar[k] = k < std::size_t(n) ? v[k] : 0.0f;
}

void Shx_Get_Lattice(Const_Text_List lines, int32_t& n_ini, int32_t n_end, int32_t& latt) {
  latt = 1;
  std::array<float, 10> v{};
  if (instruction_numbers(lines, n_ini, n_end, "LATT", v) == 1) latt = static_cast<int32_t>(v[0]);
}

void Shx_Get_Symm_Ops(Const_Text_List lines, int32_t& n_ini, int32_t n_end, int32_t& nops,
                      std::vector<std::string>& ops) {
  ops.clear();
  for (;;) {
    bool found = false;
    int32_t at = n_ini;
    std::string text = instruction_text(lines, at, n_end, "SYMM", found);
    if (!found) break;
    ops.push_back(text.substr(0, std::min<std::size_t>(80, text.size())));
    n_ini = at + 1;
  }
  if (ops.empty()) n_ini = 1;
  nops = static_cast<int32_t>(ops.size());
}

void Shx_Get_Title(Const_Text_List lines, int32_t& n_ini, int32_t n_end, std::string& title) {
  bool found = false;
  title = instruction_text(lines, n_ini, n_end, "TITL", found);
}

void Shx_Get_Atoms(Const_Text_List lines, int32_t n_ini, int32_t n_end, int32_t nfvar, std::span<const float> fvar,
                   std::span<const std::string> species, const Crystal_Cell& cell, Atom_Site_List& atoms) {
  Free_Atom_List(atoms);
  atoms.natoms = 0;
  std::vector<Atom_Site> read;
  std::vector<fio::FStr<30>> words(15);
  const int32_t last = std::min<int32_t>(n_end, int32_t(lines.size()));
  for (int32_t i = std::max(n_ini, 1); i <= last; ++i) {
    const std::string_view full = lines.view(static_cast<std::size_t>(i));
    const std::string line(full.substr(0, std::min<std::size_t>(80, full.size())));
    for (auto& w : words) w = "";
    int32_t nw = 0;
    getword(line, Text_List(words), nw);
    if (nw >= 1) {
      const std::string first = u_case(words[0].trimmed());
      if (first == "END" || first == "HKLF") break;
      if (is_instruction(first)) continue;
    }
    if (nw < 5 || nw > 9) continue;
    std::vector<float> v;
    if (!numbers_of(words, static_cast<std::size_t>(std::min(nw, 8)), v)) continue;
    Atom_Site a;
    Reset_Atom_Site(a);
    if (nw == 9) {
      std::array<float, 5> w{};
      std::array<int32_t, 5> iw{};
      int32_t n4 = 0;
      if (i < last) GETNUM(lines.view(static_cast<std::size_t>(++i)), w, iw, n4);
      if (n4 != 4 || string_error.failed) continue;  // the continuation line is consumed either way
      a.u = {v[7], v[8], w[0], w[3], w[2], w[1]};
      a.thermal_type = "aniso";
    } else if (nw >= 7) {
      a.ueq = v[7];
      a.thermal_type = "isotr";
    }
    a.label = words[0].view().substr(0, 4);
    const int32_t s = static_cast<int32_t>(v[2]);
    if (!species.empty()) {
      if (s < 1 || s > int32_t(species.size())) {
        err_strfile.set(" => Species number " + std::to_string(s) + " outside the SFAC list, line " +
                        std::to_string(i) + ": " + fio::trim(line));
        return;
      }
      const std::string& e = species[static_cast<std::size_t>(s - 1)];
      a.chem_symbol = e.substr(0, std::min<std::size_t>(2, e.size()));
    }
    a.x = {v[3], v[4], v[5]};
    a.occ = nw >= 6 ? v[6] : 1.0f;
    a.u_type = "u_ij";
    read.push_back(a);
  }
  if (read.empty()) return;
  Alloc_Atom_List(static_cast<int32_t>(read.size()), atoms);
  for (std::size_t k = 0; k < read.size(); ++k) atoms.atom(static_cast<int32_t>(k + 1)) = read[k];
  atoms.natoms = static_cast<int32_t>(read.size());
  resolve_codes(atoms, nfvar, fvar, cell);
}

void Shx_Get_Structure(Const_Text_List lines, int32_t nlines, Crystal_Cell& cell, Space_Group& space_group,
                       Atom_Site_List& atoms, std::string_view frame) {
  static constexpr std::array<std::array<std::string_view, 3>, 8> centrings{{{},
                                                                             {},
                                                                             {"X+1/2,Y+1/2,Z+1/2"},
                                                                             {"X+2/3,Y+1/3,Z+1/3", "X+1/3,Y+2/3,Z+2/3"},
                                                                             {"X,Y+1/2,Z+1/2", "X+1/2,Y,Z+1/2", "X+1/2,Y+1/2,Z"},
                                                                             {"X,Y+1/2,Z+1/2"},
                                                                             {"X+1/2,Y,Z+1/2"},
                                                                             {"X+1/2,Y+1/2,Z"}}};
  Free_Atom_List(atoms);
  atoms.natoms = 0;
  nlines = std::min<int32_t>(nlines, int32_t(lines.size()));
  int32_t n = 1;
  std::array<float, 6> c{}, s{};
  Shx_Get_Cell(lines, n, nlines, c, &s);
  if (c[0] <= 0 || c[1] <= 0 || c[2] <= 0) {
    err_strfile.set(" => No CELL instruction (wavelength and six cell parameters) in this file");
    return;
  }
  set_crystal_cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, cell, frame.empty() ? std::string_view("A") : frame,
                   Vec3f{s[0], s[1], s[2]}, Vec3f{s[3], s[4], s[5]});
  int32_t latt = 1, nops = 0;
  Shx_Get_Lattice(lines, n, nlines, latt);
  std::vector<std::string> generators;
  Shx_Get_Symm_Ops(lines, n, nlines, nops, generators);
  for (std::string& g : generators) g.resize(std::min<std::size_t>(60, g.size()));
  if (latt > 0) generators.push_back("-X,-Y,-Z");
  const int32_t kind = std::abs(latt);
  if (kind >= 1 && kind <= 7)
    for (std::string_view t : centrings[static_cast<std::size_t>(kind)])
      if (!t.empty()) generators.emplace_back(t);
  Set_SpaceGroup(" ", space_group, Generator_List(generators), static_cast<int32_t>(generators.size()), "gen");
  int32_t nspecies = 0, nfvar = 1;
  std::vector<std::string> species;
  Shx_Get_Contents(lines, n, nlines, nspecies, species);
  std::array<float, 10> fvar{};
  Shx_Get_Free_Vars(lines, n, nlines, nfvar, fvar);
  Shx_Get_Atoms(lines, n, nlines, nfvar, fvar, species, cell, atoms);
  if (err_strfile.failed) return;
  for (int32_t i = 1; i <= atoms.natoms; ++i) {
    Atom_Site& a = atoms.atom(i);
    a.mult = get_multip_pos(a.x, space_group);
    if (a.thermal_type.trimmed() == "aniso") {
      a.ueq = u_equiv(cell, a.u);
      if (a.u_type.trimmed() == "u_ij") a.u = convert_u_betas(a.u, cell);
      else if (a.u_type.trimmed() == "b_ij") a.u = convert_b_betas(a.u, cell);
      a.u_type = "beta";
    }
    a.biso = a.ueq * eight_pi2;
  }
}

}  // namespace murv
