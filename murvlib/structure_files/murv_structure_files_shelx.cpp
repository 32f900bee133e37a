// The SHELX item readers (CELL, ZERR, SFAC, UNIT, FVAR, LATT, SYMM, TITL) and the SHELX
// structure reader with its atom lines, free variables and riding displacement parameters.
#include <algorithm>
#include <cmath>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_structure_files.h"
#include "murvlib/structure_files/murv_structure_files_cif.h"

namespace murv {

namespace {

// Reads SHELX instruction files in two ways. The item readers search a range of lines for their
// instructions and hand back the values, with n_ini as the caller's cursor. The structure reader
// instead joins continuation lines, collects cell, symmetry, species and free variables in one
// pass, and builds the cell and then the group. Atoms come last, in a second pass, because
// decoding them needs the complete FVAR and SFAC lists and the cell. Its failures are left in
// err_strfile and end the read.
constexpr float eight_pi2 = 78.95683f;

// The numbers after an instruction (GETNUM, plain numbers); count 0 without the instruction.
int32_t instruction_numbers(Const_Text_List lines, int32_t& n_ini, int32_t n_end, std::string_view key,
                            std::span<float> v) {
  std::vector<int32_t> iv(v.size());
  int32_t count = 0;
  read_key_value(lines, n_ini, n_end, key, v, iv, count);
  return count;
}

// The instruction counts as found when the search moved the cursor, or when the starting line
// already holds the key in upper or lower case. The second test is needed because a hit on the
// starting line leaves n_ini unchanged.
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
      "TIME", "TITL", "TREF", "TWIN", "TWST", "UNIT", "VECT", "VLST", "WGHT", "WIGL", "WPDB", "XNPD", "ZERR",
      "BEDE", "LONE", "SHEL", "ACTA"};
  // Four characters decide, so TITLE matches TITL, and a label such as BOND1 is taken for an
  // instruction too.
  std::string w = u_case(word.substr(0, std::min<std::size_t>(4, word.size())));
  const std::size_t bar = w.find('_');  // DFIX_1, SADI_RES: the instruction before its suffix
  if (bar != std::string::npos) w.resize(bar);
  return std::find(names.begin(), names.end(), w) != names.end();
}

}  // namespace

// The outputs are zeroed first and filled only when exactly seven numbers follow the instruction,
// so a short CELL leaves a zero cell and reports nothing. The optional outputs may be null.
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
    // Converting a float beyond the int32_t range is undefined behaviour, so such a Z becomes 0.
    if (z) *z = std::abs(v[0]) < 2.0e9f ? static_cast<int32_t>(v[0]) : 0;
    if (cell_std) std::copy(v.begin() + 1, v.begin() + 7, cell_std->begin());
  }
}

// nspecies counts the SFAC words alone. UNIT is searched for only when contents is asked for, from
// wherever the SFAC search left n_ini.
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
  // Sized to the longer of the two lists and padded with zeros: three SFAC symbols with UNIT 8 12
  // give 8, 12, 0.
  contents->assign(static_cast<std::size_t>(std::max(n, nu)), 0.0f);
  std::copy(v.begin(), v.begin() + nu, contents->begin());
}

// Without FVAR there is one variable and the whole span is 1. With FVAR the unused tail is 0, and
// nfvar is the number read even when fvar is too short to hold them all.
void Shx_Get_Free_Vars(Const_Text_List lines, int32_t& n_ini, int32_t n_end, int32_t& nfvar, std::span<float> fvar) {
  nfvar = 1;
  std::fill(fvar.begin(), fvar.end(), 1.0f);
  std::array<float, 64> v{};
  const int32_t n = instruction_numbers(lines, n_ini, n_end, "FVAR", v);
  if (n < 1) return;
  nfvar = n;
  for (std::size_t k = 0; k < fvar.size(); ++k) fvar[k] = k < std::size_t(n) ? v[k] : 0.0f;
}

// The code stays 1, the SHELX default of a centrosymmetric primitive lattice, unless LATT is
// followed by exactly one number.
void Shx_Get_Lattice(Const_Text_List lines, int32_t& n_ini, int32_t n_end, int32_t& latt) {
  latt = 1;
  std::array<float, 10> v{};
  // A code that no 32-bit integer holds is kept as 0, which names no lattice.
  if (instruction_numbers(lines, n_ini, n_end, "LATT", v) == 1)
    latt = std::abs(v[0]) < 2.0e9f ? static_cast<int32_t>(v[0]) : 0;
}

// Collects the operators one search at a time and leaves n_ini just after the last SYMM line, or
// at 1 when there is none.
void Shx_Get_Symm_Ops(Const_Text_List lines, int32_t& n_ini, int32_t n_end, int32_t& nops,
                      std::vector<std::string>& ops) {
  ops.clear();
  for (;;) {
    bool found = false;
    // The search works on a copy, so a search that fails at the end cannot disturb n_ini.
    int32_t at = n_ini;
    std::string text = instruction_text(lines, at, n_end, "SYMM", found);
    if (!found) break;
    ops.push_back(text.substr(0, std::min<std::size_t>(80, text.size())));
    // Without the step past the line just read, the next search would find the same SYMM again and
    // the loop would not end.
    n_ini = at + 1;
  }
  if (ops.empty()) n_ini = 1;
  nops = static_cast<int32_t>(ops.size());
}

void Shx_Get_Title(Const_Text_List lines, int32_t& n_ini, int32_t n_end, std::string& title) {
  bool found = false;
  title = instruction_text(lines, n_ini, n_end, "TITL", found);
}

namespace {

// One instruction or atom as SHELXL reads it: a line with its "=" continuations joined, the
// text after "!" dropped, cut into words; line is the first line's number.
struct Shx_Line {
  std::vector<std::string> words;
  int32_t line = 0;
};

// Splits at blanks, tabs and carriage returns; the last keeps a Windows line end from sticking to
// the final word, where it would spoil a number or hide a closing "=".
std::vector<std::string> blank_words(std::string_view s) {
  std::vector<std::string> w;
  std::size_t k = 0;
  while (k < s.size()) {
    while (k < s.size() && (s[k] == ' ' || s[k] == '\t' || s[k] == '\r')) ++k;
    std::size_t e = k;
    while (e < s.size() && s[e] != ' ' && s[e] != '\t' && s[e] != '\r') ++e;
    if (e > k) w.emplace_back(s.substr(k, e - k));
    k = e;
  }
  return w;
}

// Turns physical lines into logical ones. The caller must keep last within the list, since only
// the lower end is clamped here. A blank line after "=" ends the continuation.
std::vector<Shx_Line> shelx_lines(Const_Text_List lines, int32_t first, int32_t last) {
  std::vector<Shx_Line> out;
  bool going_on = false;
  for (int32_t i = std::max(first, 1); i <= last; ++i) {
    std::string_view l = lines.view(static_cast<std::size_t>(i));
    std::vector<std::string> w = blank_words(l);
    const std::string head = w.empty() ? "" : u_case(w[0].substr(0, std::min<std::size_t>(4, w[0].size())));
    // TITL and REM keep their text; elsewhere "!" starts a comment.
    if (!going_on && (head == "TITL" || head == "REM")) {
      out.push_back({std::move(w), i});
      continue;
    }
    const std::size_t bang = l.find('!');
    // The comment is cut before the "=" test, so "0.05 = ! more" still continues on the next line.
    if (bang != std::string_view::npos) w = blank_words(l.substr(0, bang));
    bool more = false;
    if (!w.empty() && w.back() == "=") {
      w.pop_back();
      // The mark may stand alone or be glued to the last word: "0.25 =" and "0.25=" both leave
      // 0.25 and join the next line.
      more = true;
    } else if (!w.empty() && w.back().size() > 1 && w.back().back() == '=') {
      w.back().pop_back();
      more = true;
    }
    // Joined words go to the entry already open, which keeps its first line's number for the
    // messages.
    if (going_on && !out.empty()) out.back().words.insert(out.back().words.end(), w.begin(), w.end());
    else if (!w.empty() || more) out.push_back({std::move(w), i});
    going_on = more;
  }
  return out;
}

std::string head_of(const Shx_Line& l) {
  return l.words.empty() ? "" : u_case(l.words[0].substr(0, std::min<std::size_t>(4, l.words[0].size())));
}

// A plain number; false for anything else (a non-finite value included).
bool shx_number(std::string_view w, float& v) {
  double x = 0, s = 0;
  // A value with a standard deviation in brackets, such as 0.25(3), is refused, and the bound of
  // 1e30 keeps the conversion to float in range.
  if (w.find('(') != std::string_view::npos || !cif_number(w, x, s) || std::abs(x) > 1.0e30) return false;
  v = static_cast<float>(x);
  return true;
}

// Q followed by digits alone marks a difference-map peak: Q12 is one, while Q and Q1A are not.
bool is_q_peak(std::string_view label) {
  return label.size() >= 2 && (label[0] == 'Q' || label[0] == 'q') &&
         std::all_of(label.begin() + 1, label.end(), [](char c) { return fio::is_digit(c); });
}

// A parameter coded 10m + p: m 0 free (the value as written), 1 fixed at p, m above 1 p
// times free variable m, -m p times (free variable m - 1). False (refused) when free
// variable m is not given.
bool decode(float& v, int32_t nfvar, std::span<const float> fvar, int32_t line, std::string_view what) {
  if (std::abs(v) < 5.0f) return true;
  // Rounding puts p between -5 and 5. For example 10.5 gives m = 1 and p = 0.5, a fixed half; with
  // free variable 2 at 0.3, 21 gives 0.3 and -21 gives -1 * (0.3 - 1) = 0.7.
  const double m = std::round(double(v) / 10.0);
  const double p = double(v) - 10.0 * m;
  const double am = std::abs(m);
  if (am == 1) {
    v = static_cast<float>(p);
    return true;
  }
  // Both limits matter, because nfvar may exceed the values that the span really holds.
  if (am > double(nfvar) || am > double(fvar.size())) {
    strfile_refuse("Free variable " + std::to_string(static_cast<long long>(am)) + " of the " + std::string(what) +
                       " not given by FVAR",
                   line);
    return false;
  }
  const double f = fvar[static_cast<std::size_t>(am) - 1];
  v = static_cast<float>(m > 0 ? p * f : p * (f - 1.0));
  return true;
}

// Riding U values: -0.5 .. -5 times the U of the nearest earlier atom that is not a hydrogen.
void riding_u(std::vector<Atom_Site>& atoms) {
  // Going forward means an earlier riding atom already has its final U when a later one refers to
  // it. The first atom has nothing before it and is left out.
  for (std::size_t i = 1; i < atoms.size(); ++i) {
    Atom_Site& a = atoms[i];
    if (a.thermal_type.trimmed() == "aniso") continue;
    const float u = a.ueq;
    if (!(u < 0 && -u >= 0.5f && -u <= 5.0f)) continue;
    for (std::size_t j = i; j-- > 0;) {
      const std::string_view s = atoms[j].chem_symbol.view();
      if (s == "H " || s == "h ") continue;
      // With -1.2 on a hydrogen after a carbon of U 0.05, the result is 0.06.
      a.ueq = -u * atoms[j].ueq;
      break;
    }
  }
}

}  // namespace

// Needs a finished cell for the equivalent U of anisotropic atoms. The list is emptied at the
// start and filled only after every atom line has been accepted, so a refused line leaves no
// partial list.
void Shx_Get_Atoms(Const_Text_List lines, int32_t n_ini, int32_t n_end, int32_t nfvar, std::span<const float> fvar,
                   std::span<const std::string> species, const Crystal_Cell& cell, Atom_Site_List& atoms) {
  Free_Atom_List(atoms);
  atoms.natoms = 0;
  std::vector<Atom_Site> read;
  const int32_t last = std::min<int32_t>(n_end, int32_t(lines.size()));
  for (const Shx_Line& l : shelx_lines(lines, n_ini, last)) {
    // Reading stops at HKLF or END, so whatever follows the model is not taken for atoms.
    const std::string first = head_of(l);
    if (first == "END" || first == "HKLF") break;
    if (l.words.empty() || is_instruction(first) || is_q_peak(l.words[0])) continue;
    const std::size_t nw = l.words.size();
    float sfac = 0, x0 = 0;
    // A line is an atom when its second and third words are numbers; what follows must then
    // make an atom, else the line is refused.
    if (nw < 3 || !shx_number(l.words[1], sfac) || !shx_number(l.words[2], x0)) continue;
    const std::string line_text = l.words[0] + " ...";
    // nw includes the label: 5 to 8 words are a site with optional occupancy, U and one further
    // number, and 12 words are an anisotropic atom.
    if (nw < 5 || (nw > 8 && nw != 12)) {
      strfile_refuse("Atom " + l.words[0] + " with " + std::to_string(nw - 1) + " numbers (4 to 7, or 11)", l.line);
      return;
    }
    std::vector<float> v(nw, 0.0f);
    for (std::size_t k = 1; k < nw; ++k)
      if (!shx_number(l.words[k], v[k])) {
        strfile_refuse("Value " + l.words[k].substr(0, 20) + " of atom " + l.words[0] + " is not a number", l.line);
        return;
      }
    Atom_Site a;
    Reset_Atom_Site(a);
    a.label = std::string_view(l.words[0]).substr(0, 4);
    // Without an SFAC list the species number goes unchecked and the chemical symbol stays as the
    // reset left it.
    if (!species.empty()) {
      // The number is a 1-based index into the species, so it must be whole and in range before it
      // is cast and used.
      if (sfac != std::floor(sfac) || sfac < 1 || sfac > float(species.size())) {
        err_strfile.set(" => Species number " + l.words[1].substr(0, 12) + " outside the SFAC list, line " +
                        std::to_string(l.line) + ": " + l.words[0]);
        return;
      }
      const std::string& e = species[static_cast<std::size_t>(sfac) - 1];
      a.chem_symbol = e.substr(0, std::min<std::size_t>(2, e.size()));
    }
    a.x = {v[2], v[3], v[4]};
    for (float& x : a.x)
      if (!decode(x, nfvar, fvar, l.line, "coordinates of " + l.words[0])) return;
    // A missing occupancy counts as 1. The sign is tested only after decoding, since a negative
    // code such as -21 may stand for a positive occupancy.
    a.occ = nw >= 6 ? v[5] : 1.0f;
    if (!decode(a.occ, nfvar, fvar, l.line, "occupancy of " + l.words[0])) return;
    if (a.occ < 0) {
      strfile_refuse("Negative occupancy of atom " + l.words[0], l.line);
      return;
    }
    if (nw == 12) {
      // SHELX lists U11 U22 U33 U23 U13 U12, while the atom keeps U12 U13 U23, hence the last
      // three in reverse.
      a.u = {v[6], v[7], v[8], v[11], v[10], v[9]};
      for (float& u : a.u)
        if (!decode(u, nfvar, fvar, l.line, "U of " + l.words[0])) return;
      a.thermal_type = "aniso";
      a.ueq = u_equiv(cell, a.u);
    } else if (nw >= 7) {
      a.ueq = v[6];
      // Smaller values pass untouched, so a riding U such as -1.2 stays negative until riding_u,
      // which needs the whole list.
      if (std::abs(a.ueq) >= 5.0f && !decode(a.ueq, nfvar, fvar, l.line, "U of " + l.words[0])) return;
      a.thermal_type = "isotr";
    }
    a.u_type = "u_ij";
    read.push_back(a);
  }
  riding_u(read);
  // Has to follow riding_u, which replaces the negative U values. B is 8 pi squared times U, so
  // 0.05 becomes about 3.95.
  for (Atom_Site& a : read) a.biso = a.ueq * eight_pi2;
  if (read.empty()) return;
  Alloc_Atom_List(static_cast<int32_t>(read.size()), atoms);
  for (std::size_t k = 0; k < read.size(); ++k) atoms.atom(static_cast<int32_t>(k + 1)) = read[k];
  atoms.natoms = static_cast<int32_t>(read.size());
}

// On failure atoms may be empty while cell and space_group have already been overwritten, so
// callers should look at err_strfile before using any of them.
void Shx_Get_Structure(Const_Text_List lines, int32_t nlines, Crystal_Cell& cell, Space_Group& space_group,
                       Atom_Site_List& atoms, std::string_view frame) {
  // Centring translations indexed by the size of the LATT code: 2 is I, 3 is R on hexagonal axes,
  // 4 is F, and 5 to 7 are A, B and C. Entry 1, primitive, adds none, and entry 0 only keeps the
  // index equal to the code.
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
  // The instructions, comments stripped and continuations joined, up to HKLF or END.
  std::array<float, 7> c{}, s{};
  bool have_cell = false;
  int32_t latt = 1, latt_line = 0;
  std::vector<std::string> generators, species;
  std::vector<float> fvar;
  // The count must match exactly, so a surplus word refuses the instruction just as a missing one
  // does.
  auto numbers = [](const Shx_Line& l, std::span<float> out) {
    if (l.words.size() != out.size() + 1) return false;
    for (std::size_t k = 0; k < out.size(); ++k)
      if (!shx_number(l.words[k + 1], out[k])) return false;
    return true;
  };
  for (const Shx_Line& l : shelx_lines(lines, 1, nlines)) {
    const std::string h = head_of(l);
    if (h == "HKLF" || h == "END") break;
    // The first CELL holds and later ones are ignored, whereas a repeated ZERR or LATT replaces
    // the earlier one.
    if (h == "CELL" && !have_cell) {
      if (!numbers(l, c)) {
        strfile_refuse("CELL needs the wavelength and six cell parameters", l.line);
        return;
      }
      have_cell = true;
    } else if (h == "ZERR") {
      if (!numbers(l, s)) {
        strfile_refuse("ZERR needs Z and six standard deviations", l.line);
        return;
      }
    } else if (h == "LATT") {
      float v = 0;
      // The range check also protects the later lookup in centrings, which has entries only up to
      // 7.
      if (!numbers(l, std::span<float>(&v, 1)) || v != std::floor(v) || std::abs(v) < 1 || std::abs(v) > 7) {
        strfile_refuse("LATT needs one lattice code, 1 to 7 or -1 to -7", l.line);
        return;
      }
      latt = static_cast<int32_t>(v);
      latt_line = l.line;
    } else if (h == "SYMM") {
      std::string op;
      // Blanks inside an operator split it into words, so "-X, Y+1/2, -Z" is put together again
      // here.
      for (std::size_t k = 1; k < l.words.size(); ++k) op += (k > 1 ? " " : "") + l.words[k];
      generators.push_back(op.substr(0, std::min<std::size_t>(60, op.size())));
    } else if (h == "SFAC" && l.words.size() > 1) {
      float x = 0;
      // The long form (a symbol and its scattering-factor coefficients) names one species.
      if (l.words.size() > 2 && shx_number(l.words[2], x)) species.push_back(l.words[1]);
      else species.insert(species.end(), l.words.begin() + 1, l.words.end());
    } else if (h == "FVAR") {
      // Values from several FVAR lines are appended in order, so the numbering of the free
      // variables runs on across lines.
      for (std::size_t k = 1; k < l.words.size(); ++k) {
        float x = 0;
        if (!shx_number(l.words[k], x)) {
          strfile_refuse("Value " + l.words[k].substr(0, 20) + " of FVAR is not a number", l.line);
          return;
        }
        fvar.push_back(x);
      }
    }
  }
  (void)latt_line;
  if (!have_cell) {
    err_strfile.set(" => No CELL instruction (wavelength and six cell parameters) in this file");
    return;
  }
  // Written as a negated conjunction so that a NaN, which fails every comparison, is refused too.
  if (!(c[1] > 0 && c[2] > 0 && c[3] > 0 && c[4] > 0 && c[4] < 180 && c[5] > 0 && c[5] < 180 && c[6] > 0 &&
        c[6] < 180)) {
    err_strfile.set(" => The CELL instruction gives no cell (lengths above 0, angles between 0 and 180)");
    return;
  }
  // c[0] and s[0], the wavelength and Z, are required on their lines but play no part in the cell.
  set_crystal_cell({c[1], c[2], c[3]}, {c[4], c[5], c[6]}, cell, frame.empty() ? std::string_view("A") : frame,
                   Vec3f{s[1], s[2], s[3]}, Vec3f{s[4], s[5], s[6]});
  if (crys_error.failed || !(cell.Vol_cel > 0)) {
    err_strfile.set(" => The CELL instruction gives no cell:" + std::string(crys_error.text()));
    return;
  }
  // A positive code means a centre of symmetry at the origin: LATT 7 adds the inversion and the C
  // translation, LATT -7 the translation alone, LATT -1 nothing.
  if (latt > 0) generators.push_back("-X,-Y,-Z");
  for (std::string_view t : centrings[static_cast<std::size_t>(std::abs(latt))])
    if (!t.empty()) generators.emplace_back(t);
  // Clears the old symmetry error before the build, as the test after it reads the same state.
  init_err_symm();
  Set_SpaceGroup(" ", space_group, Generator_List(generators), static_cast<int32_t>(generators.size()), "gen");
  if (symmetry_error.failed || space_group.multiplicity <= 0) {
    err_strfile.set(" => Space group not built from LATT and SYMM: " + std::string(symmetry_error.text()));
    return;
  }
  // Variable 1 then exists with the value 1, and a parameter tied to variable 2 or higher is
  // refused.
  if (fvar.empty()) fvar.push_back(1.0f);
  Shx_Get_Atoms(lines, 1, nlines, static_cast<int32_t>(fvar.size()), fvar, species, cell, atoms);
  if (err_strfile.failed) return;
  if (atoms.natoms == 0) {
    err_strfile.set(" => No atom in this file");
    return;
  }
  for (int32_t i = 1; i <= atoms.natoms; ++i) {
    Atom_Site& a = atoms.atom(i);
    // May also move a.x onto the special position, when the shared state asks for it.
    a.mult = site_multiplicity(a.x, space_group, cell);
    if (a.thermal_type.trimmed() == "aniso") {
      // Must come before the conversion, because u_equiv takes U values and a.u holds betas
      // afterwards; u_type is changed along with them.
      a.ueq = u_equiv(cell, a.u);
      if (a.u_type.trimmed() == "u_ij") a.u = convert_u_betas(a.u, cell);
      else if (a.u_type.trimmed() == "b_ij") a.u = convert_b_betas(a.u, cell);
      a.u_type = "beta";
    }
    a.biso = a.ueq * eight_pi2;
  }
}

}  // namespace murv
