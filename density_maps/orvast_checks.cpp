// The input checks: the instructions are complete, the atom file and the reflection file are
// read, the atoms get their site occupancies, and the index and sin(theta)/lambda ranges of the
// reflections and the grid of the map are chosen.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <limits>
#include <string>

#include "density_maps/orvast.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_math_general.h"
#include "murvlib/murv_reflections_utilities.h"
#include "murvlib/murv_scattering_tables.h"
#include "murvlib/murv_string_utilities.h"

namespace orvast {

namespace {

constexpr std::size_t atom_label_width = 10;
constexpr int32_t max_header_lines = 3;
constexpr int32_t phase_line_from = 6;  // a "Phase" line ends the list from this counted line on
constexpr float points_per_angstrom = 4.0f;  // one grid point per 0.25 angstrom
constexpr int32_t max_grid = 1048576;
// Any finite value of an atom file line is taken (but coordinates beyond max_fraction). The
// values of a reflection stay within +-1e12: a Patterson map squares its structure factors,
// and densities beyond single precision (an Fcal of 1e30) make the peak search overflow the
// integers of its grid positions.
constexpr float any_value = std::numeric_limits<float>::infinity();
constexpr float max_reflection_value = 1.0e12f;
// The densities of a map (four bytes a point) may take at most 2 GiB, so the largest grid of
// powers of two is 1024 x 1024 x 512; the transform's complex grid takes twice as much beside.
constexpr double max_map_bytes = 2.0 * 1024.0 * 1024.0 * 1024.0;

// Header lines of the refinement program's atom file, which carry no atom.
bool atom_file_header(std::string_view line) {
  static constexpr std::array<std::string_view, 8> keys = {"TITLE", "CELL", "SPGR", "JBTV",
                                                           "VECK",  "VK_",  "M_CEL", "CELL_T"};
  const std::string up = fio::upper(line);
  return std::any_of(keys.begin(), keys.end(), [&](std::string_view k) { return up.rfind(k, 0) == 0; });
}

// One atom file line; false after an error.
bool atom_file_line(Orvast_State& s, const std::string& text, int32_t number) {
  const std::string line = fio::trim(text.substr(std::min(text.size(), text.find_first_not_of(' '))));
  if (line.empty() || line[0] == '!' || line[0] == '#' || atom_file_header(line)) return true;
  const std::size_t end = std::min(line.find(' '), line.size());
  const std::string label = line.substr(0, end);
  if (numbers_of(label).n >= 1) return fail_at_line(s, "Name of the atom not found", s.atm.name, number), false;
  const Numbers n = sane_numbers_of(s, line.substr(end), "a value of the atom", any_value, s.atm.name, number);
  if (s.err != 0 || !sane_coordinates(s, n, s.atm.name, number)) return false;
  if (n.n < 3) return fail_at_line(s, "In coordinates of the atom", s.atm.name, number), false;
  murv::Atom_Site_List& list = s.ins.Atoms;
  if (list.natoms >= max_atoms) {
    notice(s, "You have exceeded the maximum number of atoms");
    return true;
  }
  murv::Atom_Site& a = list.atom(++list.natoms);
  murv::Reset_Atom_Site(a);
  a.label = label.substr(0, atom_label_width);
  murv::Get_Chem_Symbol(a.label.view(), a.chem_symbol);
  a.x = {n.v[0], n.v[1], n.v[2]};
  a.active = true;
  a.occ = n.n == 4 ? n.v[3] : 0.0f;
  return true;
}

// A regular file is read as a stream, which tells a failed read from the end of the file (the
// file reader would end the file at a failed read, its last line cut short); a FIFO's lines
// come through the reader opened for it.
void read_atom_file(Orvast_State& s) {
  s.ins.Atoms.natoms = 0;
  if (s.atm.open) {
    std::error_code ec;
    if (!std::filesystem::is_fifo(s.atm.name, ec)) {
      errno = 0;
      std::ifstream in(s.atm.name, std::ios::binary);
      // The file opened as the instructions were read; an open that fails now (a limit of
      // open files) says so with its reason, not as a failed read.
      if (const int err = errno != 0 ? errno : EIO; !in)
        return fail_missing(s, "Opening the ATM Data File: " + s.atm.name + " (" + std::strerror(err) + ")",
                            s.atm.name);
      if (!read_atom_lines(s, in)) return;
    } else {
      std::string rec;
      while (s.atm.reader.next(rec)) {
        if (!rec.empty() && rec.back() == '\r') rec.pop_back();
        if (!atom_file_line(s, rec, int32_t(s.atm.reader.line_number()))) return;
      }
    }
    s.atm.close();
  }
  s.ins.given.atoms = true;
}

}  // namespace

bool read_atom_lines(Orvast_State& s, std::istream& in) {
  int32_t number = 0;
  for (std::string rec; in && std::getline(in, rec);) {
    if (++number == 1) rec = std::string(fio::without_byte_order_mark(rec));
    if (!rec.empty() && rec.back() == '\r') rec.pop_back();
    if (!atom_file_line(s, rec, number)) return false;
  }
  // The end of the file sets eofbit; a read that failed (or a file that did not open) leaves
  // failbit or badbit without it.
  if (in.bad() || !in.eof()) {
    fail_missing(s, "Reading the Atom File...", s.atm.name);
    error_info(s, s.atm.name + ": the read failed after line " + std::to_string(number));
    return false;
  }
  return true;
}

namespace {

// Every atom's occupancy becomes its site occupancy factor.
void site_occupancies(Orvast_State& s) {
  for (int32_t i = 1; i <= s.ins.Atoms.natoms; ++i) {
    murv::Atom_Site& a = s.ins.Atoms.atom(i);
    a.occ = murv::get_occ_site(a.x, s.ins.SpG);
  }
}

std::array<int32_t, 9> columns(const Fourier_Instructions& ins) {
  if (ins.given.form) return ins.Column_Pos;
  return {1, 2, 3, 4, 5, 0, 6, 0, 0};
}

class ReflectionReader {
 public:
  explicit ReflectionReader(Orvast_State& s) : s_(s), col_(columns(s.ins)) {}

  void run() {
    s_.refl.list.clear();
    if (!s_.hkl.open) return;
    std::string rec;
    while (s_.hkl.reader.next(rec)) {
      if (!rec.empty() && rec.back() == '\r') rec.pop_back();
      if (!line(rec, int32_t(s_.hkl.reader.line_number()))) break;
    }
    s_.hkl.close();
  }

 private:
  float value(const Numbers& n, std::size_t c) const { return col_[c] > 0 ? n.v[std::size_t(col_[c] - 1)] : 0.0f; }
  int32_t index(const Numbers& n, std::size_t c) const { return n.iv[std::size_t(col_[c] - 1)]; }

  // False when the list ends here.
  bool line(const std::string& rec, int32_t number) {
    if (!rec.empty() && (rec[0] == '!' || rec[0] == '#')) return true;
    ++counted_;
    if (counted_ >= phase_line_from && rec.find("Phase") != std::string::npos) return false;
    const Numbers n = sane_numbers_of(s_, rec, "a value of the reflection", max_reflection_value, s_.hkl.name, number);
    if (s_.err != 0) return false;
    if (n.n < 5) {
      if (++headers_ <= max_header_lines) return true;
      fail_at_line(s_, "In the Reflections File...", s_.hkl.name, number);
      return false;
    }
    const murv::Vec3i h{index(n, column::h), index(n, column::k), index(n, column::l)};
    if (h[0] == 0 && h[1] == 0 && h[2] == 0) return false;
    if (int32_t(s_.refl.list.size()) >= max_reflections) {
      notice(s_, "You have more than " + std::to_string(max_reflections) + " reflections");
      return false;
    }
    s_.refl.list.push_back(record(h, n));
    return true;
  }

  murv::Hkl_Reflection record(const murv::Vec3i& h, const Numbers& n) const {
    float fobs = value(n, column::fobs), fcal = value(n, column::fcal), phase = value(n, column::phase);
    const float a = value(n, column::a), b = value(n, column::b);
    if (col_[column::fcal] == 0) fcal = std::sqrt(a * a + b * b);
    if (col_[column::phase] == 0 && std::abs(a) > 0.0f) phase = murv::atan2d_sp(b, a);
    if (s_.ins.Msf_Mode) {
      phase = fobs >= 0.0f ? 0.0f : 180.0f;
      fobs = std::abs(fobs);
      fcal = fobs;
    }
    murv::Hkl_Reflection r;
    r.h = h;
    r.mult = murv::hkl_multi(h, s_.ins.SpG, false);
    r.fobs = fobs, r.fcalc = fcal, r.sfobs = value(n, column::sigma);
    r.s = murv::hs_i(h, s_.ins.Cell);
    r.aux1 = 1.0f;  // weight
    r.phase = std::fmod(phase + 3600.0f, 360.0f);
    r.a = a, r.b = b;
    r.aux2 = r.aux3 = 0.0f;
    return r;
  }

  Orvast_State& s_;
  std::array<int32_t, 9> col_;
  int32_t counted_ = 0;
  int32_t headers_ = 0;
};

void index_and_s_ranges(Orvast_State& s) {
  ReflectionSet& rs = s.refl;
  rs.Hmin = rs.Hmax = rs.Kmin = rs.Kmax = rs.Lmin = rs.Lmax = 0;
  rs.data_smin = rs.data_smax = 0.0f;
  bool first = true;
  for (const murv::Hkl_Reflection& r : rs.list) {
    if (first) {
      rs.Hmin = rs.Hmax = r.h[0], rs.Kmin = rs.Kmax = r.h[1], rs.Lmin = rs.Lmax = r.h[2];
      rs.data_smin = rs.data_smax = r.s;
      first = false;
    }
    rs.Hmin = std::min(rs.Hmin, r.h[0]), rs.Hmax = std::max(rs.Hmax, r.h[0]);
    rs.Kmin = std::min(rs.Kmin, r.h[1]), rs.Kmax = std::max(rs.Kmax, r.h[1]);
    rs.Lmin = std::min(rs.Lmin, r.h[2]), rs.Lmax = std::max(rs.Lmax, r.h[2]);
    rs.data_smin = std::min(rs.data_smin, r.s), rs.data_smax = std::max(rs.data_smax, r.s);
  }
  Fourier_Instructions& ins = s.ins;
  if (!ins.given.reflection_limits) {
    ins.Smin = rs.data_smin, ins.Smax = rs.data_smax;
    return;
  }
  ins.Smin = ins.smin_given ? std::max(ins.Smin, rs.data_smin) : rs.data_smin;
  ins.Smax = ins.smax_given ? std::min(ins.Smax, rs.data_smax) : rs.data_smax;
}

// Sizes from the cell (a point per 0.25 angstrom) and the largest indices.
std::array<int64_t, 3> sizes_from_cell(const Orvast_State& s, const std::array<int64_t, 3>& two_h) {
  std::array<int64_t, 3> n{};
  for (std::size_t d = 0; d < 3; ++d) {
    // A cell edge beyond any grid keeps a size the grid checks refuse, within the 64-bit range.
    const double points = std::min(double(s.ins.Cell.cell_len[d]) * double(points_per_angstrom) + 0.5, 4.0e18);
    const int64_t from_cell = int64_t(points);
    n[d] = from_cell > two_h[d] ? from_cell : two_h[d] + 1;
  }
  return n;
}

std::string grid_text(const std::array<int64_t, 3>& n) {
  return std::to_string(n[0]) + " x " + std::to_string(n[1]) + " x " + std::to_string(n[2]);
}

void choose_grid(Orvast_State& s) {
  const ReflectionSet& rs = s.refl;
  const std::array<int64_t, 3> two_h = {2 * int64_t(std::max(std::abs(rs.Hmin), rs.Hmax)),
                                        2 * int64_t(std::max(std::abs(rs.Kmin), rs.Kmax)),
                                        2 * int64_t(std::max(std::abs(rs.Lmin), rs.Lmax))};
  std::array<int64_t, 3> n = sizes_from_cell(s, two_h);
  if (s.ins.given.grid) {
    const std::array<int32_t, 3>& g = s.ins.grid_given;
    bool too_small = false;
    for (std::size_t d = 0; d < 3 && !too_small; ++d) too_small = two_h[d] >= g[d];
    if (too_small)
      notice(s, "Modifying your Grid dimensions: Grid > 2 H max");
    else
      n = {g[0], g[1], g[2]};
  }
  for (int64_t& v : n)
    for (int64_t p = 8; p <= max_grid; p *= 2)
      if (p >= v) {
        v = p;
        break;
      }
  if (std::any_of(n.begin(), n.end(), [](int64_t v) { return v > max_grid; })) {
    fail(s, "The grid dimensions must not exceed 1048576 points along an axis");
    return;
  }
  const double map_bytes = double(n[0]) * double(n[1]) * double(n[2]) * double(sizeof(float));
  if (map_bytes > max_map_bytes) {
    fail(s, "The map grid " + grid_text(n) + " needs " + std::to_string(int64_t(map_bytes / 1048576.0)) +
         " MiB for its densities (and twice that for the transform); a map may take at most " +
         std::to_string(int64_t(max_map_bytes / 1048576.0)) + " MiB");
    return;
  }
  s.grid.Nx = int32_t(n[0]), s.grid.Ny = int32_t(n[1]), s.grid.Nz = int32_t(n[2]);
}

}  // namespace

void Check_Fourier_Input(Orvast_State& s) {
  Fourier_Instructions& ins = s.ins;
  s.err = 0;
  // What the control file lacks: the refusal names it.
  const auto lacking = [&](std::string_view text) { fail_missing(s, text, s.control.name); };
  if (!ins.given.cell) return lacking("You must provide cell parameters");
  if (!ins.given.spgr) return lacking("You must provide the symbol of the Space Group");
  if (ins.Files_Mode & files_atoms) {
    read_atom_file(s);
    if (s.err != 0) return;
  }
  if (ins.given.atoms) site_occupancies(s);
  if (!ins.given.synthesis) return lacking("You need give the type of Fourier synthesis");
  if (ins.Mem_Density) return;
  if (!(ins.Files_Mode & files_reflections)) return lacking("You must provide a Reflections File");
  const std::array<int32_t, 9> col = columns(ins);
  if (col[column::h] == 0 || col[column::k] == 0 || col[column::l] == 0) {
    s.hkl.close();
    return lacking("No defined HKL-index");
  }
  ReflectionReader(s).run();
  const int32_t read_err = s.err;
  index_and_s_ranges(s);
  choose_grid(s);
  if (read_err != 0) s.err = read_err;
}

}  // namespace orvast
