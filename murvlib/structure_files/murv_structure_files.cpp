// Structure files: the error state, files loaded as lines, and the CFL item readers.
#include "murvlib/murv_structure_files.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "runtime/fstr.h"

namespace murv {

namespace {

// Upper-cased first four characters of a text.
std::string head4(std::string_view s) { return u_case(s.substr(0, std::min<std::size_t>(4, s.size()))); }

// Strips leading spaces only, not tabs; a blank or empty text gives an empty string.
std::string left_adjusted(std::string_view s) {
  std::size_t b = s.find_first_not_of(' ');
  return b == std::string_view::npos ? std::string() : std::string(s.substr(b));
}

// Numbers with standard deviations from a text, read as the keyword readers read the
// values after a keyword (a word that is not a number ends them).
int32_t values_std(std::string_view text, std::span<float> v, std::span<float> s) {
  // The text is put behind a made-up keyword so that read_key_valuestd can do the parsing. As the
  // line then starts with "V", it is not taken for a comment or a blank line, whatever the text
  // begins with. The line number the reader moves is a local one and is dropped.
  std::vector<std::string> one{"VALUES " + std::string(text)};
  int32_t n = 1, count = 0;
  read_key_valuestd(Const_Text_List(one), n, 1, "values", v, s, count);
  return count;
}

// The charge a scattering symbol implies: Fe3+ gives 3, O-2 and O2- give -2, Na+1 gives 1.
float charge_of_symbol(std::string_view symbol) {
  // Padding to five characters keeps the digit lookups below inside the string, even for a symbol
  // as short as "O-".
  std::string s(symbol.substr(0, std::min<std::size_t>(5, symbol.size())));
  s.resize(5, ' ');
  std::size_t p = s.find('+');
  float sign = 1;
  if (p == std::string::npos) {
    p = s.find('-');
    sign = -1;
  }
  // A minus sign is looked for only when there is no plus sign; a symbol with neither is neutral.
  if (p == std::string::npos) return 0;
  auto digit = [&](std::size_t at) { return std::isdigit(static_cast<unsigned char>(s[at])) ? s[at] - '0' : -1; };
  int d = 0;
  // The digit may stand before or after the sign. In "Fe3+" the sign is fourth, so the digit is
  // s[2] = 3; in "O-2" it is second and the digit is again s[2]. With the sign third, s[1] is
  // tried first ("O2-" gives 2), then s[3] ("Na+1" has the letter "a" in s[1], so it gives 1).
  switch (p + 1) {  // 1-based position of the sign
    case 2: d = std::max(0, digit(2)); break;
    case 3: d = digit(1) >= 0 ? digit(1) : std::max(0, digit(3)); break;
    case 4: d = std::max(0, digit(2)); break;
    default: return 0;
  }
  return sign * static_cast<float>(d);
}

}  // namespace

void Init_Err_StrFile() {
  err_strfile.clear();
  structure_files_state.warnings.clear();
}

// Reads the file twice: number_lines counts the records, then the list is allocated to that size
// and filled. The old lines are released first, so a failure leaves an empty list with nlines 0. A
// file that does not exist also counts 0 lines and gets the same message as an empty one. Success
// leaves err_strfile as it was.
void Load_File_Lines(std::string_view filename, File_Lines& flines) {
  flines.line.deallocate();
  flines.nlines = 0;
  std::string name = fio::trim(filename);
  int32_t n = 0;
  number_lines(name, n);
  if (n <= 0) {
    err_strfile.set("The file " + name + " contains nothing");
    return;
  }
  // The allocation has to come before the reading, since reading_lines fills no more lines than
  // the list already has.
  flines.line.allocate_extents({n});
  reading_lines(name, n, Text_List(flines.line));
  flines.nlines = n;
}

namespace {
// Where the search for the cell line starts: at the first line from n_ini to n_end that holds
// "cell" and is not the TITLE line, or at n_ini when there is none. The title is free text
// that the suite writes back as the user typed it: a job titled "Fe3O4 supercell" must still
// find its CELL line on the next reading.
int32_t cell_search_start(Const_Text_List lines, int32_t n_ini, int32_t n_end) {
  const int64_t last = std::min<int64_t>(n_end, static_cast<int64_t>(lines.size()));
  for (int64_t i = std::max<int64_t>(n_ini, 1); i <= last; ++i) {
    const std::string line = fio::lower(fio::adjustl(lines.view(static_cast<std::size_t>(i))));
    if (line.compare(0, 5, "title") == 0) continue;
    if (line.find("cell") != std::string::npos) return static_cast<int32_t>(i);
  }
  return n_ini;
}
}  // namespace

// Cuts the keyword off the caller's own text, so line is changed even when the call fails. The
// array cell is written only after exactly six numbers have been read.
void Cfl_Get_Cell_Values(fio::CharSpan line, std::array<float, 6>& cell) {
  Init_Err_StrFile();
  std::string word(20, ' ');
  cutst(line, nullptr, fio::CharSpan(word));
  if (head4(word) != "CELL") {
    err_strfile.set(" Error reading the CELL keyword");
    return;
  }
  std::array<float, 6> v{};
  std::array<int32_t, 6> iv{};
  int32_t n = 0;
  GETNUM(line.view(), v, iv, n);
  if (n != 6 || string_error.failed) {
    err_strfile.set(" Error reading the Cell Parameters");
    return;
  }
  cell = v;
}

// Finds the CELL line within a range, where Cfl_Get_Cell_Values takes the line itself. n_ini is a
// copy, so the caller's position does not move, and cell keeps its values on failure.
void Cfl_Get_Cell_Array(Const_Text_List lines, int32_t n_ini, int32_t n_end, std::array<float, 6>& cell) {
  Init_Err_StrFile();
  std::array<float, 6> v{};
  std::array<int32_t, 6> iv{};
  int32_t n = 0;
  n_ini = cell_search_start(lines, n_ini, n_end);
  read_key_value(lines, n_ini, n_end, "cell", v, iv, n);
  if (n != 6) {
    err_strfile.set(" Bad Cell Parameters...");
    return;
  }
  cell = v;
}

void Cfl_Get_Cell(Const_Text_List lines, int32_t n_ini, int32_t n_end, Crystal_Cell& cell, std::string_view frame) {
  Init_Err_StrFile();
  std::array<float, 6> v{}, s{};
  int32_t n = 0;
  n_ini = cell_search_start(lines, n_ini, n_end);
  read_key_valuestd(lines, n_ini, n_end, "cell", v, s, n);
  if (n != 6) {
    err_strfile.set(" Bad Cell Parameters...");
    return;
  }
  // An empty frame stands for "A". The deviations are stored after this call, so they hold
  // whatever it does to those two fields.
  set_crystal_cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, cell, frame.empty() ? std::string_view("A") : frame);
  cell.cell_len_std = {s[0], s[1], s[2]};
  cell.cell_ang_std = {s[3], s[4], s[5]};
}

void Cfl_Get_Wavelength(Const_Text_List lines, int32_t n_ini, int32_t n_end, float& lambda1, float& lambda2,
                        float& ratio) {
  constexpr float default_lambda = 1.54056f;
  lambda1 = default_lambda;
  ratio = 0;
  std::array<float, 4> v{};
  std::array<int32_t, 4> iv{};
  int32_t n = 0;
  // The keyword is matched inside longer words, so "WAVELENGTH 1.5" works as well as "WAVE 1.5".
  // No wavelength line gives a count of 0 and thus the defaults. Two values without a ratio take
  // 0.5; a single value is used for both wavelengths, with ratio 0.
  read_key_value(lines, n_ini, n_end, "wave", v, iv, n);
  switch (n) {
    case 0: lambda2 = default_lambda; break;
    case 1:
      lambda1 = lambda2 = v[0];
      break;
    case 2:
      lambda1 = v[0];
      lambda2 = v[1];
      ratio = 0.5f;
      break;
    case 3:
      lambda1 = v[0];
      lambda2 = v[1];
      ratio = v[2];
      break;
    default: break;  // four or more values: lambda1 keeps its default, lambda2 is not touched
  }
}

void Cfl_Get_Stl_Range(Const_Text_List lines, int32_t n_ini, int32_t n_end, float& stl_min, float& stl_max) {
  std::array<float, 3> v{};
  std::array<int32_t, 3> iv{};
  int32_t n = 0;
  // A single number is the upper limit: "RNGSL 0.6" gives the range 0 to 0.6. Without the keyword
  // the range is 0 to 1, and three values leave both limits as the caller had them.
  read_key_value(lines, n_ini, n_end, "rngsl", v, iv, n);
  if (n == 0) {
    stl_min = 0;
    stl_max = 1.0f;
  } else if (n == 1) {
    stl_min = 0;
    stl_max = v[0];
  } else if (n == 2) {
    stl_min = v[0];
    stl_max = v[1];
  }
}

void Cfl_Get_Space_Group(Const_Text_List lines, int32_t n_ini, int32_t n_end, std::string& symbol, bool sub) {
  Init_Err_StrFile();
  std::string text(256, ' ');
  int32_t n = n_ini;
  read_key_strval(lines, n, n_end, sub ? "subg" : "spgr", fio::CharSpan(text));
  // A keyword with nothing after it counts as not found. The first search may have moved n to that
  // line, so n is set back before "spaceg" is tried over the whole range.
  if (fio::trim(text).empty()) {
    n = n_ini;
    read_key_strval(lines, n, n_end, "spaceg", fio::CharSpan(text));
  }
  symbol = fio::trim(left_adjusted(text));
  if (symbol.empty()) err_strfile.set(" Problems reading the Space Group symbol/number");
}

void Cfl_Get_Transform(Const_Text_List lines, int32_t n_ini, int32_t n_end, fio::Mat3f& matrix, Vec3f& origin) {
  Init_Err_StrFile();
  std::array<float, 13> v{};
  std::array<int32_t, 13> iv{};
  int32_t n = 0;
  read_key_value(lines, n_ini, n_end, "trans", v, iv, n);
  // Exactly twelve numbers are accepted: nine for the matrix, row by row, then three for the
  // origin. Otherwise both outputs stay unchanged.
  if (n != 12) {
    err_strfile.set(" Bad matrix/origin setting...");
    return;
  }
  matrix = fio::Mat3f::from_rows({{{v[0], v[1], v[2]}, {v[3], v[4], v[5]}, {v[6], v[7], v[8]}}});
  origin = {v[9], v[10], v[11]};
}

void Cfl_Get_Atom_Line(fio::CharSpan line, Atom_Site& atom) {
  Init_Err_StrFile();
  Reset_Atom_Site(atom);
  // Works on a copy, which loses its words from the left: keyword, label, scattering symbol. What
  // remains is the list of numbers, so the order of the cuts below matters.
  std::string text(line.view());
  std::size_t hash = text.find('#');
  if (hash != std::string::npos) {
    atom.info = std::string_view(text).substr(hash + 1);
    text.resize(hash);  // the information text ends the numbers
  }
  fio::CharSpan rest(text);
  std::string word(80, ' ');
  cutst(rest, nullptr, fio::CharSpan(word));
  if (head4(word) != "ATOM") {
    err_strfile.set(" Error reading the ATOM keyword");
    return;
  }
  // Labels are read at the width of the record (and of what the writer writes).
  std::string label(80, ' ');
  cutst(rest, nullptr, fio::CharSpan(label));
  atom.label = label;
  std::string symbol(5, ' ');
  cutst(rest, nullptr, fio::CharSpan(symbol));
  atom.scatt_symbol = symbol.substr(0, 4);
  // A digit or sign in second place means a one-letter element: "O-2" gives "O", while "Fe3+"
  // gives "Fe". The blank-filled width of five makes symbol[1] valid for a one-letter symbol too.
  atom.chem_symbol = std::string_view("0123456789+-").find(symbol[1]) != std::string_view::npos ? symbol.substr(0, 1)
                                                                                                 : symbol.substr(0, 2);
  std::array<float, 10> v{}, s{};
  int32_t n = values_std(rest.view().substr(0, std::min<std::size_t>(128, rest.view().size())), v, s);
  if (n == 0) {
    err_strfile.set("Error reading parameters of atom:" + std::string(atom.label.view()));
    return;
  }
  if (n < 3) {
    err_strfile.set("Error reading Coordinates of atom:" + std::string(atom.label.view()));
    return;
  }
  atom.x = {v[0], v[1], v[2]};
  atom.x_std = {s[0], s[1], s[2]};
  // The values after the coordinates are optional but positional: to give an occupancy, the line
  // must also give biso. Those left out keep what Reset_Atom_Site set.
  if (n >= 4) {
    atom.biso = v[3];
    atom.biso_std = s[3];
  }
  if (n >= 5) {
    atom.occ = v[4];
    atom.occ_std = s[4];
  }
  if (n >= 6) atom.moment = v[5];
  if (n >= 7) atom.charge = v[6];
  // A charge written as 0 counts as not given, so the symbol decides: "Fe3+" with a charge of 0
  // ends with 3.
  if (std::abs(atom.charge) < 0.00001f) atom.charge = charge_of_symbol(symbol);
}

void Cfl_Get_Aniso_Line(fio::CharSpan line, Atom_Site& atom, std::string_view kind) {
  Init_Err_StrFile();
  atom.u_type = kind;
  std::string text(line.view());
  fio::CharSpan rest(text);
  // The first word is dropped without a check; walk_atoms has already recognised it and passes the
  // matching kind.
  cutst(rest);
  std::array<float, 7> v{}, s{};
  int32_t n = values_std(rest.view(), v, s);
  if (n != 6) {
    err_strfile.set("  Error reading the anisotropic thermal parameters of atom:" + std::string(atom.label.view()));
    return;
  }
  for (std::size_t k = 0; k < 6; ++k) {
    atom.u[k] = v[k];
    atom.u_std[k] = s[k];
  }
  // Set only once all six values are stored, whereas u_type is already set when the reading fails.
  atom.thermal_type = "aniso";
}

namespace {

// Calls store(atom) for every ATOM line of the range read without failure, with its
// anisotropic line when `aniso`; store returns false when there is no room left.
template <class Store>
void walk_atoms(Const_Text_List lines, int32_t n_ini, int32_t n_end, bool aniso, Store store) {
  const int32_t last = std::min<int32_t>(n_end, static_cast<int32_t>(lines.size()));
  for (int32_t i = n_ini; i <= last; ++i) {
    std::string text(lines.view(static_cast<std::size_t>(i)));
    if (left_adjusted(head4(text)) != "ATOM") continue;
    std::string copy = left_adjusted(text);
    Atom_Site atom;
    Cfl_Get_Atom_Line(fio::CharSpan(copy), atom);
    // Cfl_Get_Atom_Line clears the error state on entry, so this flag speaks of the current line
    // alone.
    if (err_strfile.failed) continue;
    // The following line is looked at even when it lies beyond n_end, as long as the list has it.
    // The loop itself does not skip it, but passes over it next time because it does not start
    // with ATOM.
    if (aniso && i < static_cast<int32_t>(lines.size())) {
      std::string next = left_adjusted(lines.view(static_cast<std::size_t>(i + 1)));
      std::string key = head4(next);
      const char* kind = key == "U_IJ" ? "u_ij" : key == "B_IJ" ? "b_ij" : key == "BETA" ? "beta" : nullptr;
      if (kind) {
        Cfl_Get_Aniso_Line(fio::CharSpan(next), atom, kind);
        if (err_strfile.failed) continue;
      }
    }
    if (!store(atom)) return;
  }
}

}  // namespace

void Cfl_Get_Atoms_Aniso(Const_Text_List lines, int32_t n_ini, int32_t n_end, Atom_Site_List& list) {
  int32_t stored = 0;
  // When the list is full, returning false ends the walk at once. This keeps the message, which
  // the next atom line read would clear, and natoms still counts the atoms stored so far.
  walk_atoms(lines, n_ini, n_end, true, [&](const Atom_Site& atom) {
    if (stored >= list.capacity()) {
      err_strfile.set(" Too many atoms: the atom list has room for " + std::to_string(list.capacity()) + " atoms");
      return false;
    }
    list.atom(++stored) = atom;
    return true;
  });
  list.natoms = stored;
}

void Cfl_Get_Atom_Points(Const_Text_List lines, int32_t n_ini, int32_t n_end, Point_List& points) {
  int32_t stored = 0;
  // Anisotropic lines are not read here, since a point keeps just the label and coordinates.
  walk_atoms(lines, n_ini, n_end, false, [&](const Atom_Site& atom) {
    if (stored >= points.capacity()) {
      err_strfile.set(" Too many atoms: the point list has room for " + std::to_string(points.capacity()) + " points");
      return false;
    }
    ++stored;
    points.label(stored) = atom.label.view();
    points.tag(stored) = 0;
    // Point coordinates are numbered from 1 and atom.x from 0, hence the shift.
    for (int k = 1; k <= 3; ++k) points.coord(k, stored) = atom.x[static_cast<std::size_t>(k - 1)];
    return true;
  });
  points.num_points = stored;
}

}  // namespace murv
