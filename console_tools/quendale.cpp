// quendale: distances, angles, bond distributions, coordination-polyhedra distortions,
// bond-valence sums, restraints and bond-valence maps of one crystal structure. The job is a
// CFL file (structure lines and instruction lines) or a CIF, named by its code; the listing
// goes to "<code>.bvs", and as the instructions ask the library writes the restraints file
// "MURV_Restraints.tpcr", the summary "<code>_sum.bvs" and the map "<code>.map". A CIF job
// also writes its structure as "CFL_file.cfl", to which instructions can be added. The
// outputs named after the code go where the code points ("quendale data/pbso4" writes
// data/pbso4.bvs); the two of fixed names are written in the folder the program was started
// in, whatever folder the code names.
//
// Usage: quendale code; "code.cfl" or "code.cif" name the file itself. Without an argument
// the program asks for the code (end of input is a blank answer, which ends the run). Exit
// status 0 after a normal end, 1 after any error; every file is written whole, so a failed
// run leaves older files of the same names as they were.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <istream>
#include <limits>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console_tools/quendale.h"
#include "murvlib/murv_library.h"
#include "murvlib/murv_structure_files.h"
#include "murvlib/murv_string_utilities_checks.h"
#include "runtime/errors.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/line_reader.h"
#include "runtime/list.h"
#include "runtime/os.h"
#include "runtime/text.h"

namespace quendale {

using murv::Vec3f;

template <class... A>
void put(std::ostream& os, std::string_view fmt, const A&... a) {
  fio::write(os, fmt, a...);
}
void put_line(std::ostream& os, std::string_view text) { fio::write(os, "(a)", text); }

constexpr std::string_view failure_line = " => PROGRAM QUENDALE finished in error!";

// ==== Job ================================================================================

constexpr float smallest_tol = 0.001f;     // a tolerance below it gives the default
constexpr float smallest_charge = 0.001f;  // |charge| at or below it: no bond-valence part
// The largest fractional coordinate: the image search steps through lattice translations
// that are 32-bit integers, about four times the coordinates apart, which would overflow
// beyond it.
constexpr float max_fraction = 1.0e8f;

// ==== Instruction lines ===================================================================

bool InstructionReader::read(std::span<const std::string> lines) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (!line(lines[i], int32_t(i + 1))) return false;
  return true;
}

std::string InstructionReader::where(int32_t n) const { return "line " + std::to_string(n) + " of " + file_; }

void InstructionReader::notice(int32_t n, std::string_view what) {
  put_line(con_, " => Notice, " + where(n) + ": " + std::string(what));
}

bool InstructionReader::line(std::string_view raw, int32_t n) {
  const std::string l = fio::trim(fio::adjustl(murv::u_case(raw)));
  if (l.starts_with("TITL")) {
    job_.Title = l.size() > 5 ? l.substr(5) : std::string();
  } else if (l.starts_with("BVPAR")) {
    return bvpar(l, n);
  } else if (l.starts_with("DMAX")) {
    return dmax(l.substr(4), n);
  } else if (l.starts_with("TOL")) {
    return tol(l.substr(3), n);
  } else {
    return flags(l, n);
  }
  return true;
}

bool InstructionReader::bvpar(const std::string& l, int32_t n) {
  if (job_.N_Bvpar() == max_bvpar_lines) {
    fault_ = " => Too many BVPAR lines (at most " + std::to_string(max_bvpar_lines) + "): " + where(n);
    return false;
  }
  const std::size_t blank = l.find(' ');
  const std::string rest = blank == std::string::npos ? std::string() : fio::trim(fio::adjustl(l.substr(blank)));
  job_.Bvpar_Lines.emplace_back(rest);
  return true;
}

// The tables the distance limit asks for are weighed once the structure is known
// (size_fault).
bool InstructionReader::dmax(std::string_view rest, int32_t n) {
  float d = 0.0f, a = 0.0f;
  job_.Dmax_Line = n;
  if (fio::read_list(rest, d, a).ok()) {
    if (!sane(std::array{d, a}, "a DMAX value", n)) return false;
    job_.Dmax = d;
    job_.Dangl = a;
    return true;
  }
  job_.Dmax = default_dmax;
  job_.Dangl = default_dangl;
  notice(n, "the DMAX values (Dmax Dangl) cannot be read; Dmax 3.2 and Dangl 0.0 are used");
  return true;
}

bool InstructionReader::tol(std::string_view rest, int32_t n) {
  float t = 0.0f;
  if (!fio::read_list(rest, t).ok()) {
    job_.Tol = default_tol;
    notice(n, "the TOL value cannot be read; the tolerance 20.0 is used");
    return true;
  }
  if (!sane(std::array{t}, "the TOL value", n)) return false;
  job_.Tol = t < smallest_tol ? default_tol : t;
  return true;
}

bool InstructionReader::sane(std::span<const float> values, std::string_view what, int32_t n) {
  for (const float x : values)
    if (std::string why = murv::number_fault(what, x); !why.empty()) {
      fault_ = murv::file_line_refusal(file_, n, why);
      return false;
    }
  return true;
}

// A map grid whose points would not fit in max_map_bytes is refused with its size; the
// distances of its radius are weighed once the structure is known (size_fault).
bool InstructionReader::map(std::string_view rest, int32_t n) {
  std::array<int32_t, 3> grid{};
  fio::FStr<4> probe;
  float radius = 0.0f;
  job_.Map_Wanted = true;
  job_.Map_Line = n;
  if (fio::read_list(rest, grid[0], grid[1], grid[2], probe, radius).ok()) {
    if (!sane(std::array{radius}, "the MAP radius", n)) return false;
    const double bytes = 4.0 * std::max(grid[0], 0) * double(std::max(grid[1], 0)) * double(std::max(grid[2], 0));
    if (bytes > max_map_bytes) {
      fault_ = " => The MAP grid " + std::to_string(grid[0]) + " x " + std::to_string(grid[1]) + " x " +
               std::to_string(grid[2]) + " needs " + std::to_string(int64_t(bytes / 1048576.0)) +
               " MiB; a map may take at most " + std::to_string(int64_t(max_map_bytes / 1048576.0)) + " MiB: " + where(n);
      return false;
    }
    job_.Map_Grid = grid;
    job_.Map_Probe = probe;
    job_.Map_Radius = radius;
    return true;
  }
  job_.Map_Grid = {default_map_grid, default_map_grid, default_map_grid};
  job_.Map_Probe = "";
  job_.Map_Radius = default_map_radius;
  notice(n, "the MAP values (na nb nc probe radius) cannot be read; the grid 32 32 32, no probe and the radius 4.0 are used");
  return true;
}

// The keywords without values, and MAP.
bool InstructionReader::flags(const std::string& l, int32_t n) {
  if (l.starts_with("DISTAN")) {
    job_.List_Distances = true;
  } else if (l.starts_with("RESTR")) {
    job_.Write_Restraints = true;
  } else if (l.starts_with("MAP")) {
    return map(std::string_view(l).substr(3), n);
  } else if (l.starts_with("VDIST")) {
    job_.Polyhedra_Wanted = true;
  }
  return true;
}

// ==== Bond distributions ==================================================================

constexpr int32_t max_elements = 20;
constexpr int32_t max_pair_distances = 8000;
constexpr float same_length = 0.001f;  // angstrom: distances within it of a group's first join it

// The upper-case chemical symbols of the atoms in order of first appearance, and each atom's
// index among them; false when there are more than max_elements.
bool element_indices(const murv::Atom_Site_List& atoms, std::vector<std::string>& elements,
                     std::vector<int32_t>& index_of_atom) {
  elements.clear();
  index_of_atom.assign(std::size_t(atoms.natoms) + 1, 0);
  for (int32_t a = 1; a <= atoms.natoms; ++a) {
    const std::string s = murv::u_case(atoms.atom(a).chem_symbol.view());
    auto it = std::find(elements.begin(), elements.end(), s);
    if (it == elements.end()) {
      if (int32_t(elements.size()) == max_elements) return false;
      elements.push_back(s);
      it = elements.end() - 1;
    }
    index_of_atom[std::size_t(a)] = int32_t(it - elements.begin()) + 1;
  }
  return true;
}

// One pair's sorted distances as groups: count and first distance of each.
void write_distance_groups(std::span<const float> d, std::span<const int32_t> order, std::ostream& out) {
  std::size_t k = 0;
  while (k < d.size()) {
    const float first = d[std::size_t(order[k] - 1)];
    std::size_t m = k + 1;
    while (m < d.size() && d[std::size_t(order[m] - 1)] - first <= same_length) ++m;
    put(out, "(3x,i3,12x,f12.4)", int32_t(m - k), first);
    k = m;
  }
}

// For every bonded pair of elements (first element from the atoms of the first), the number of
// bonds up to dmax and their lengths grouped, from the neighbour table of the last distance
// calculation.
void Bond_Distributions(const murv::Atom_Site_List& atoms, float dmax, std::ostream& out) {
  if (atoms.natoms <= 0) return;
  const murv::Coord_Info& ci = murv::coord_info;
  put_line(out, "");
  put_line(out, "  ---------------------------------------------");
  put(out, "(a,f6.3,a)", "  {--- BONDS DISTRIBUTIONS (UP TO ", dmax, " ) ---}");
  put_line(out, "  ---------------------------------------------");
  std::vector<std::string> el;
  std::vector<int32_t> elem;
  if (!element_indices(atoms, el, elem)) {
    put_line(out, "");
    put_line(out, "Overflow the number of different species the program can use");
    return;
  }
  const std::size_t ne = el.size();
  std::vector<int32_t> count(ne * ne, 0);
  auto at = [ne](int32_t p, int32_t q) { return std::size_t(p - 1) * ne + std::size_t(q - 1); };
  for (int32_t a = 1; a <= atoms.natoms; ++a)
    for (int32_t s = 1; s <= ci.Neigh_Count(a); ++s) {
      const int32_t b = ci.Neigh_Index(a, s);
      ++count[at(elem[std::size_t(a)], elem[std::size_t(b)])];
      ++count[at(elem[std::size_t(b)], elem[std::size_t(a)])];
    }
  std::vector<float> d;
  std::vector<int32_t> order(max_pair_distances, 0);
  for (int32_t p = 1; p <= int32_t(ne); ++p)
    for (int32_t q = 1; q <= int32_t(ne); ++q) {
      if (count[at(p, q)] == 0) continue;
      d.clear();
      for (int32_t a = 1; a <= atoms.natoms; ++a) {
        if (elem[std::size_t(a)] != p) continue;
        for (int32_t s = 1; s <= ci.Neigh_Count(a); ++s) {
          if (elem[std::size_t(ci.Neigh_Index(a, s))] != q) continue;
          if (int32_t(d.size()) == max_pair_distances) {
            put(out, "(a,i6,/)", "Overflow the number of distances the program can handle: ", max_pair_distances);
            return;
          }
          d.push_back(ci.Neigh_Dist(a, s));
        }
      }
      murv::sort_r(d, int32_t(d.size()), order);
      put_line(out, "");
      put(out, "(a,a2,a,a2,a,i4)", " Bond type: ", el[std::size_t(p - 1)], " - ", el[std::size_t(q - 1)], "      Num: ",
          int32_t(d.size()));
      put_line(out, "  Num. Bonds         Distance");
      write_distance_groups(d, std::span<const int32_t>(order.data(), d.size()), out);
    }
}

// ==== Coordination polyhedra ==============================================================

// Volume of the regular polyhedron of n vertices at unit distance from its centre, n = 4..12.
constexpr std::array<float, 9> ideal_volume_coefficient = {0.5132002f, 0.8660254f, 1.3333334f, 1.58509f, 1.81571f,
                                                           2.0437f,    2.24f,      2.4f,       2.5362f};

float ideal_volume(int32_t n, float dbar, float volume) {
  if (n < 4 || n > 12) return volume;
  return ideal_volume_coefficient[std::size_t(n - 4)] * dbar * dbar * dbar;
}

float charge_sign(const murv::Atom_Site& a) { return a.charge < 0.0f ? -1.0f : 1.0f; }

float length(const Vec3f& v) { return std::sqrt(murv::dot(v, v)); }

// The vertices around atom i: neighbours of opposite sign within the enlarged sum of the
// ionic radii, each listed with its image; every qualifying neighbour is a vertex.
std::vector<Vec3f> polyhedron_vertices(const murv::Bvs_Atom_List& list, const murv::Space_Group& group,
                                       const murv::Crystal_Cell& cell, int32_t i, std::ostream& out) {
  const murv::Coord_Info& ci = murv::coord_info;
  const float factor = 1.0f + list.Tolerance / 100.0f;
  const murv::Atom_Site& centre = list.Atoms(i);
  const float ri = list.Radius(centre.ind[0]);
  std::vector<Vec3f> v;
  for (int32_t s = 1; s <= ci.Neigh_Count(i); ++s) {
    const int32_t k = ci.Neigh_Index(i, s);
    const murv::Atom_Site& nb = list.Atoms(k);
    if (charge_sign(nb) == charge_sign(centre)) continue;
    const float d = ci.Neigh_Dist(i, s);
    if (d > (ri + list.Radius(nb.ind[0])) * factor) continue;
    const int32_t p = ci.Neigh_Op(i, s);
    const Vec3f t{ci.Neigh_Trans(1, i, s), ci.Neigh_Trans(2, i, s), ci.Neigh_Trans(3, i, s)};
    const Vec3f xe = murv::applyso(group.ops[std::size_t(p - 1)], nb.x) + t;
    const Vec3f xc = cell.Cr_Orth_cel * xe;
    v.push_back(xc);
    put(out, "(3x,a10,t10,3f8.4,t38,a,t57,3f9.4,t90,3f8.4,5x,3f8.4,5x,f10.4)", nb.label, nb.x,
        group.op_symbols[std::size_t(p - 1)].trim(), t, xe, xc, d);
  }
  return v;
}

// The distortion lines of one polyhedron with n >= 4 vertices.
void distortion_lines(const std::vector<Vec3f>& v, const Vec3f& xi, const Vec3f& c, const Vec3f& b, float volume,
                      const murv::Crystal_Cell& cell, std::ostream& out) {
  const float n = float(v.size());
  std::vector<float> dk;
  float sum = 0.0f;
  for (const Vec3f& p : v) {
    dk.push_back(length(p - c));
    sum += dk.back();
  }
  const float dbar = sum / n;
  float s2 = 0.0f;
  for (float d : dk) s2 += (d - dbar) * (d - dbar);
  const float sigma = std::sqrt(s2 / (n - 1.0f));
  const float dc = length(xi - c);
  const float el = dc / dbar, al = sigma / dbar;
  const float vid = ideal_volume(int32_t(v.size()), dbar, volume);
  const float ratio = (dbar - dc) / dbar;
  const float ev = 1.0f - ratio * ratio * ratio, av = 3.0f * al;
  put(out, "(a,3f10.4)", " Centroid   coordinates: ", cell.Orth_Cr_cel * c);
  put(out, "(a,3f10.4)", " Baricenter coordinates: ", cell.Orth_Cr_cel * b);
  fio::FStr<40> text;
  murv::setnum_std(dbar, sigma, text);
  put(out, "(a,a)", " Average distance from Centroid: ", text.trim());
  put(out, "(a,f10.3)", " Distance of the central atom to Centroid: ", dc);
  put(out, "(a,f10.3)", " Linear eccentricity: ", el);
  put(out, "(a,f10.3)", " Linear  asphericity: ", al);
  put(out, "(a,f10.3)", " Linear   sphericity: ", 1.0f - al);
  put(out, "(a,f10.3)", " Volume of  coordination Polyhedron: ", volume);
  put(out, "(a,f10.3)", " Volume of the idealized Polyhedron: ", vid);
  put(out, "(a,f10.3)", " Volume   discrepancy factor (v%)  : ", 100.0f * (vid - volume) / vid);
  put(out, "(a,f10.3)", " Volume eccentricity: ", ev);
  put(out, "(a,f10.3)", " Volume  asphericity: ", av);
  put(out, "(a,f10.3)", " Volume   sphericity: ", 1.0f - av);
  put_line(out, " ");
}

// The coordination polyhedron of every atom with at least three neighbours in the table of
// the last distance calculation (made for the same atoms), and its distortion measures.
void Polyhedra_Distortion(const murv::Bvs_Atom_List& list, const murv::Space_Group& group,
                          const murv::Crystal_Cell& cell, std::ostream& out, std::ostream& con) {
  if (list.Num_Atoms <= 0) return;
  put_line(out, "");
  put_line(out, "  -----------------------------------------------");
  put_line(out, "  ---- Distortion for Coordination Polyhedra ----");
  put_line(out, "  -----------------------------------------------");
  put_line(out, " ");
  for (int32_t i = 1; i <= list.Num_Atoms; ++i) {
    if (murv::coord_info.Neigh_Count(i) < 3) continue;
    const murv::Atom_Site& a = list.Atoms(i);
    const Vec3f xi = cell.Cr_Orth_cel * a.x;
    put(out, "(a,a,5x,3f10.4,5x,3f10.4)", " Central Atom (Fract. & Cartesian Coord.): ", a.label.trim(), a.x, xi);
    put(out, "(a,i3)", " Atoms around for which distances are calculated: ", murv::coord_info.Neigh_Count(i));
    put_line(out, " Label         Fract. Coord.          Symm. Operator             Traslation                     "
                  "Ext. Coord.               Cartesian Coord.           Distance");
    const std::vector<Vec3f> v = polyhedron_vertices(list, group, cell, i, out);
    const int32_t n = int32_t(v.size());
    put(out, "(a,i3)", " Coordination number: ", n);
    const float volume = murv::polyhedron_volume(n, v, xi);
    put(out, "(a,f8.3)", " Polyhedron volume: ", volume);
    // The centroid's own failure replaces the volume's; the centroid routine clears the
    // 3-D mathematics error state on entry, so the volume's is kept here.
    const fio::ModuleError volume_error = murv::math_3d_state.error;
    Vec3f c{}, b{};
    murv::get_centroid_coord(n, v, c, b);
    const fio::ModuleError& e = murv::math_3d_state.error.failed ? murv::math_3d_state.error : volume_error;
    if (e.failed) {
      const std::string line = fio::line("(t10,a)", "=>" + std::string(e.text()));
      put_line(con, line);
      put_line(out, line);
      continue;
    }
    distortion_lines(v, xi, c, b, volume, cell, out);
  }
}

// ==== Program =============================================================================

constexpr std::string_view banner_rule = "                      ==============================";
constexpr std::string_view banner_stars = "    ***********************************************************************";
constexpr std::string_view version_line = "                  (Korvalin Suite, version of February 2010)";

void banner(std::ostream& os) {
  put_line(os, "");
  put_line(os, "");
  put_line(os, banner_rule);
  put_line(os, "                      ====== PROGRAM QUENDALE ======");
  put_line(os, banner_rule);
  put_line(os, banner_stars);
  put_line(os, "    * Distances, angles and Bond-Valence Sums from  *.cfl or *.cif files  *");
  put_line(os, banner_stars);
  put_line(os, "");
  put_line(os, version_line);
  put_line(os, "");
}

// The job's structure file and the code its outputs are named by.
struct JobFile {
  std::string code;  // outputs: code.bvs, code_sum.bvs, code.map
  std::string name;  // the file read
  bool from_cif = false;
};

// A file the structure is read from: a regular file or a FIFO.
bool exists(const std::string& name) { return fio::is_text_source(name); }

// When no job file can be read: each name that stands but cannot be read, with what it is or
// the system's reason. False when no name stands (the line that no
// job file exists says it then).
bool say_unreadable(const std::vector<std::string>& names, std::ostream& con) {
  bool said = false;
  for (const std::string& name : names)
    if (const std::string cause = fio::unreadable_cause(name); !cause.empty()) {
      put_line(con, fio::visible_name(" => " + cause));
      said = true;
    }
  return said;
}

std::string lower_extension(const std::string& s) {
  return s.size() >= 4 ? fio::lower(std::string_view(s).substr(s.size() - 4)) : std::string();
}

// code.cfl when it exists, else code.cif; a code that ends in ".cfl" or ".cif" names the file.
// The refusals show the code's control bytes visibly: a terminal would act on them.
std::optional<JobFile> find_job_file(const std::string& code, std::ostream& con) {
  const std::string ext = lower_extension(code);
  if (ext == ".cfl" || ext == ".cif") {
    JobFile j{code.substr(0, code.size() - 4), code, ext == ".cif"};
    if (exists(code)) return j;
    if (!say_unreadable({code}, con)) put_line(con, " File: " + fio::visible_name(code) + " does'nt exist!");
    return std::nullopt;
  }
  if (exists(code + ".cfl")) return JobFile{code, code + ".cfl", false};
  if (exists(code + ".cif")) return JobFile{code, code + ".cif", true};
  if (!say_unreadable({code + ".cfl", code + ".cif"}, con))
    put_line(con, " File: " + fio::visible_name(code) + ".cfl (or .cif) does'nt exist!");
  return std::nullopt;
}

// The words of a line, separated by blanks and TABs.
std::vector<std::string> words_of(std::string_view line) {
  std::vector<std::string> w;
  std::string word;
  for (char ch : std::string(line) + " ")
    if (ch == ' ' || ch == '\t') {
      if (!word.empty()) w.push_back(word);
      word.clear();
    } else {
      word += ch;
    }
  return w;
}

// The line of a CFL file that a structure reader's message points at, 0 when none is known:
// the ATOM line of the atom it names, or the CELL or space-group line.
int32_t fault_line(std::string_view message, const std::vector<std::string>& lines) {
  const std::string m = murv::u_case(message);
  auto first_word_line = [&](std::initializer_list<std::string_view> keys, std::string_view second) -> int32_t {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::vector<std::string> w = words_of(murv::u_case(lines[i]));
      if (w.empty()) continue;
      const bool key = std::any_of(keys.begin(), keys.end(), [&](std::string_view k) { return w[0].starts_with(k); });
      if (key && (second.empty() || (w.size() > 1 && w[1] == second))) return int32_t(i + 1);
    }
    return 0;
  };
  if (const std::size_t p = m.find("ATOM:"); p != std::string::npos)
    return first_word_line({"ATOM"}, fio::trim(fio::adjustl(m.substr(p + 5))));
  if (m.find("CELL") != std::string::npos) return first_word_line({"CELL"}, {});
  if (m.find("SPACE GROUP") != std::string::npos) return first_word_line({"SPGR", "SPACEG"}, {});
  return 0;
}

// The whole run's shared records.
struct Run {
  std::ostream& con;
  JobFile job;
  murv::Crystal_Cell cell;
  murv::Space_Group group;
  murv::Atom_Site_List atoms;
  murv::File_Lines flines;
  std::vector<std::string> lines;  // the file's lines, trailing blanks removed
  Bond_Valence_Job settings;
  bool bvs_possible = true;
  murv::Bvs_Atom_List bvs;
  bool bvs_built = false;
  fio::AtomicFile listing;
  std::ostream& lst() { return listing.stream(); }
};

// A structure the reader accepted but whose cell or space group did not build (zero or
// negative lengths, impossible angles, a metric beyond single precision, an unknown symbol):
// its message, empty when sound.
// Without this check such a job runs on and lists NaN sums.
std::string structure_fault(const Run& r) {
  const murv::Crystal_Cell& c = r.cell;
  const bool cell_ok =
      murv::crystal_cell_is_sound(c) && c.cell_len[0] > 0.0f && c.cell_len[1] > 0.0f && c.cell_len[2] > 0.0f;
  if (!cell_ok)
    return " => The CELL parameters build no cell:" + fio::line("(3f10.4,3f9.3)", c.cell_len, c.cell_ang);
  if (r.group.multiplicity < 1) {
    std::string why = murv::symmetry_error.failed ? ": " + fio::trim(fio::adjustl(murv::symmetry_error.text())) : "";
    return " => The space group of the file cannot be built" + why;
  }
  return {};
}

// The first value of the structure that cannot be computed with (not finite, or a fractional
// coordinate beyond max_fraction), as its refusal naming the file and the line (the CELL
// line, or the atom's line); empty when every value can be used.
std::string value_fault(const Run& r) {
  auto refusal = [&](std::string_view why, int32_t at) {
    return at > 0 ? murv::file_line_refusal(r.job.name, at, why) : " => " + r.job.name + ": " + std::string(why);
  };
  const murv::Crystal_Cell& c = r.cell;
  for (const float v : {c.cell_len[0], c.cell_len[1], c.cell_len[2], c.cell_ang[0], c.cell_ang[1], c.cell_ang[2]})
    if (const std::string why = murv::number_fault("a cell parameter", v); !why.empty())
      return refusal(why, r.job.from_cif ? 0 : fault_line("CELL", r.lines));
  for (int32_t i = 1; i <= r.atoms.natoms; ++i) {
    const murv::Atom_Site& a = r.atoms.atom(i);
    const std::string label = a.label.trim();
    constexpr float any = std::numeric_limits<float>::infinity();
    const std::array<std::pair<std::string, std::pair<float, float>>, 8> values{{
        {"the x of atom " + label, {a.x[0], max_fraction}},
        {"the y of atom " + label, {a.x[1], max_fraction}},
        {"the z of atom " + label, {a.x[2], max_fraction}},
        {"the Biso of atom " + label, {a.biso, any}},
        {"the occupancy of atom " + label, {a.occ, any}},
        {"the charge of atom " + label, {a.charge, any}},
        {"the moment of atom " + label, {a.moment, any}},
        {"the Ueq of atom " + label, {a.ueq, any}},
    }};
    for (const auto& [what, vb] : values)
      if (const std::string why = murv::number_fault(what, vb.first, vb.second); !why.empty())
        return refusal(why, r.job.from_cif ? 0 : fault_line("ATOM: " + label, r.lines));
  }
  return {};
}

// A word that reads whole as a number, with its value ("NaN" and "Inf" read too, so that
// their value is checked rather than the word passed over as missing).
bool number_word(const std::string& word, double& v) {
  char* end = nullptr;
  v = std::strtod(word.c_str(), &end);
  return end != word.c_str() && *end == '\0';
}

// The numbers of the CELL and ATOM lines of a CFL job as written: each one finite (and a
// coordinate within max_fraction), else the refusal naming the file and the line; empty when
// all can be used.
std::string line_value_fault(const Run& r) {
  static constexpr std::array<std::string_view, 7> atom_items{"x", "y", "z", "Biso", "occupancy", "2*Spin", "charge"};
  for (std::size_t i = 0; i < r.lines.size(); ++i) {
    const std::vector<std::string> w = words_of(r.lines[i]);
    if (w.empty()) continue;
    const std::string key = murv::u_case(w[0]);
    const bool atom = key == "ATOM", cell = key == "CELL";
    if (!atom && !cell) continue;
    for (std::size_t k = atom ? 3 : 1; k < w.size() && (cell ? k <= 6 : k < 3 + atom_items.size()); ++k) {
      if (w[k][0] == '!') break;
      double v = 0.0;
      if (!number_word(w[k], v)) continue;
      const std::string what = cell ? std::string("a cell parameter")
                                    : "the " + std::string(atom_items[k - 3]) + " of atom " + (w.size() > 1 ? w[1] : "");
      const float bound = !cell && k < 6 ? max_fraction : std::numeric_limits<float>::infinity();
      if (const std::string why = murv::number_fault(what, v, bound); !why.empty())
        return murv::file_line_refusal(r.job.name, int64_t(i + 1), why);
    }
  }
  return {};
}

// Reads the structure; false (the message, the file and the line on the console) on failure.
bool read_structure(Run& r) {
  murv::Read_Structure_File(r.job.name, r.cell, r.group, r.atoms, r.job.from_cif ? "CIF" : "CFL", 0, nullptr,
                            &r.flines);
  for (int32_t i = 1; i <= r.flines.nlines; ++i) r.lines.push_back(r.flines.line(i).trim());
  std::string refused = r.job.from_cif ? std::string() : line_value_fault(r);
  if (refused.empty() && !murv::err_strfile.failed) refused = value_fault(r);
  if (!refused.empty()) {
    put_line(r.con, refused);
    put_line(r.con, "");
    put_line(r.con, failure_line);
    return false;
  }
  std::string message = murv::err_strfile.failed ? std::string(murv::err_strfile.text()) : structure_fault(r);
  if (message.empty()) return true;
  put_line(r.con, message);
  const int32_t at = r.job.from_cif ? 0 : fault_line(message, r.lines);
  const std::string where = " => in the file: " + r.job.name + (at > 0 ? ", line " + std::to_string(at) : std::string());
  put_line(r.con, where);
  put_line(r.con, "");
  put_line(r.con, failure_line);
  return false;
}

// The input echo of a CFL job, or the CIF note and the CFL file written from a CIF job.
bool input_section(Run& r) {
  if (!r.job.from_cif) {
    put_line(r.lst(), " => Content of the input file: ");
    put_line(r.lst(), "");
    for (const std::string& l : r.lines) put(r.lst(), "(10x,a)", l);
    return true;
  }
  put_line(r.lst(), " => Data obtained from CIF file: " + r.job.code + ".cif");
  put_line(r.lst(), "");
  // A fixed name, in the folder the program was started in ("quendale data/pbso4.cif" writes
  // CFL_file.cfl there, not in data/).
  const std::string cfl_name = "CFL_file.cfl";
  fio::AtomicFile cfl(cfl_name);
  put_line(cfl.stream(), "Title  CFL-file generated from CIF file: " + r.job.code + ".cif");
  murv::Write_CFL(cfl.stream(), r.cell, r.group, r.atoms);
  if (const fio::Status st = cfl.is_open() ? cfl.commit() : cfl.status(); !st.ok()) {
    put_line(r.con, " => The file " + cfl_name + " cannot be written: " + st.message);
    return false;
  }
  put_line(r.con, " => A CFL-file has been generated from CIF -> " + cfl_name);
  put_line(r.con, "    This file may be used to add instructions for QUENDALE");
  return true;
}

// An error that ends the run after the listing: to the console, then to the listing.
void fail_lines(Run& r, std::initializer_list<std::string_view> lines) {
  for (std::ostream* os : {&r.con, &r.lst()})
    for (std::string_view l : lines) put_line(*os, l);
}

// The bond-valence atom list and its species; false after the species failure lines.
bool build_bvs_list(Run& r) {
  if (r.bvs_built) return true;
  murv::Alloc_Bvs_Atom_List(r.atoms, r.bvs);
  for (int32_t i = 1; i <= r.atoms.natoms; ++i) r.bvs.Atoms(i) = r.atoms.atom(i);
  r.bvs_built = true;
  murv::Init_Err_Bvs();
  murv::Set_Bvs_Species(r.bvs, &r.group.multiplicity, &r.settings.Tol);
  if (!murv::err_bvs.failed) return true;
  const std::string m = "    Species on list: " + std::string(murv::err_bvs.text());
  fail_lines(r, {"", m, failure_line});
  put_line(r.con, "");
  return false;
}

// Reports a failure of Calc_BVS or Bvs_Map; true when there was one.
bool bvs_failure(Run& r) {
  if (!murv::err_bvs.failed) return false;
  const std::string m(murv::err_bvs.text());
  fail_lines(r, {"", m});
  return true;
}

// How the steps after the listing is open ended: normally; normally after a failure of the
// sums or the map, which is reported; or in error, without the normal end.
enum class Outcome { normal, service_failure, ended_in_error };

// The BVPAR lines applied over the built-in parameters as well: the table fills its own
// pairs first and takes the lines only for cations it lacks, so a value the user knows
// better would be dropped without a word. Each pair the table held is noted in the listing.
void override_built_in_pairs(Run& r, const std::vector<std::string>& user) {
  murv::Fill_Table_d0_User(r.bvs, user);
  if (murv::err_bvs.failed) return;
  bool first = true;
  for (const std::string& l : user) {
    std::vector<std::string> w;
    std::string word;
    for (char ch : l + " ")
      if (ch == ' ' || ch == ',' || ch == '\t') {
        if (!word.empty()) w.push_back(word);
        word.clear();
      } else {
        word += ch;
      }
    if (w.size() < 3) continue;
    const bool first_is_cation = w[0].find('+') != std::string::npos;
    const std::string& cation = first_is_cation ? w[0] : w[1];
    const std::string& anion = first_is_cation ? w[1] : w[0];
    float d0 = 0.0f, b0 = 0.0f;
    int32_t ref = 0;
    if (murv::Get_Bvs_Parameters(cation, anion, d0, b0, ref) != murv::bvs_lookup_found) continue;
    if (first) put_line(r.lst(), "");
    first = false;
    put(r.lst(), "(a,a,a,a,a,f8.4,a,f7.4,a)", " => BVPAR: ", cation, "-", anion,
        " takes the parameters of the BVPAR line in place of the built-in d0 =", d0, ", B0 =", b0, "");
  }
}

// Parameters, sums and map.
Outcome bond_valence_part(Run& r) {
  if (!build_bvs_list(r)) return Outcome::ended_in_error;
  std::vector<std::string> user;
  for (const auto& l : r.settings.Bvpar_Lines) user.push_back(l.trim());
  murv::Init_Err_Bvs();
  murv::Fill_Table_d0(r.bvs, user, !user.empty());
  if (!murv::err_bvs.failed && !user.empty()) override_built_in_pairs(r, user);
  if (murv::err_bvs.failed) {
    const std::string m = "    Setting Table: " + std::string(murv::err_bvs.text());
    fail_lines(r, {"", m, failure_line});
    put_line(r.con, "");
    return Outcome::ended_in_error;
  }
  murv::Calc_BVS(r.bvs, r.lst(), {}, false, r.job.code);
  Outcome status = bvs_failure(r) ? Outcome::service_failure : Outcome::normal;
  if (r.settings.Map_Wanted) {
    murv::Init_Err_Bvs();
    const auto& g = r.settings.Map_Grid;
    murv::Bvs_Map(r.bvs, r.group, r.cell, r.job.code, g[0], g[1], g[2], r.settings.Map_Probe.view(),
                  r.settings.Map_Radius);
    if (bvs_failure(r)) status = Outcome::service_failure;
  }
  return status;
}

// What the structure and the instructions ask of memory and time beyond what the run can
// give, as the refusal naming the line that asks (empty when the run can go on): the
// neighbour tables of the distance limit, as the geometry service sizes them, and the
// distances of the map, every atom image of every lattice translation within its radius at
// every grid point.
std::string size_fault(const Run& r) {
  const Bond_Valence_Job& s = r.settings;
  const double atoms = std::max(r.atoms.natoms, 0);
  const double cube = std::pow(double(s.Dmax) / 0.4, 3.0);
  const double per_atom = std::max(double(r.group.multiplicity) * atoms, std::min(std::trunc(cube), 2147483647.0));
  // Index, operator, distance and its deviation (4 bytes each), the translation (12), and the
  // search's own image, deviation and translation of each neighbour (36).
  const double table_bytes = atoms * per_atom * 28.0 + per_atom * 36.0;
  auto at = [&](int32_t line) { return line > 0 ? ": line " + std::to_string(line) + " of " + r.job.name : std::string(); };
  auto text = [](float v) { return fio::trim(fio::adjustl(fio::line("(g12.4)", v))); };
  if (table_bytes > max_table_bytes)
    return " => The neighbour tables of " + std::to_string(r.atoms.natoms) + " atoms within DMAX " + text(s.Dmax) +
           " need " + std::to_string(int64_t(table_bytes / 1048576.0)) + " MiB; they may take at most " +
           std::to_string(int64_t(max_table_bytes / 1048576.0)) + " MiB" + at(s.Dmax_Line);
  if (!s.Map_Wanted || !r.bvs_possible) return {};
  double translations = 1.0;
  for (std::size_t k = 0; k < 3; ++k) translations *= 2.0 * std::fabs(double(s.Map_Radius) / double(r.cell.cell_len[k])) + 3.0;
  const double distances = double(s.Map_Grid[0]) * double(s.Map_Grid[1]) * double(s.Map_Grid[2]) * atoms *
                           double(std::max(r.group.multiplicity, 1)) * translations;
  if (distances > max_map_distances)
    return " => The MAP radius " + text(s.Map_Radius) + " asks for " + text(float(distances)) +
           " distances over the grid; a map may compute at most " + text(float(max_map_distances)) + at(s.Map_Line);
  return {};
}

// Distances and the neighbour table; false after the geometry service's failure lines.
bool distances(Run& r) {
  const Bond_Valence_Job& s = r.settings;
  std::ostream* lun = s.List_Distances || s.Write_Restraints ? &r.lst() : nullptr;
  // The restraints go to the service's own fixed name, in the folder the program was started in.
  murv::Distances_Angles_Restraints(s.Dmax, s.Dangl, r.cell, r.group, r.atoms, lun, s.Write_Restraints, nullptr,
                                    murv::default_restraints_file);
  if (!murv::err_geom.failed) return true;
  const std::string m(murv::err_geom.message.view());
  put_line(r.lst(), "");
  put_line(r.lst(), m);
  put_line(r.con, "");
  put_line(r.con, m);
  return false;
}

void charge_test(Run& r) {
  for (int32_t i = 1; i <= r.atoms.natoms; ++i)
    if (std::fabs(r.atoms.atom(i).charge) <= smallest_charge) {
      r.bvs_possible = false;
      return;
    }
}

// Steps after the listing is open.
Outcome listing_steps(Run& r) {
  banner(r.lst());
  put_line(r.lst(), " ");
  put_line(r.lst(), "");
  if (!input_section(r)) return Outcome::ended_in_error;
  put_line(r.lst(), " ");
  put_line(r.lst(), "");
  murv::write_crystal_cell(r.cell, r.lst());
  murv::write_spacegroup(r.group, r.con);
  murv::Write_Atoms_Info(r.atoms, 0, &r.lst());
  charge_test(r);
  r.settings.Tol = default_tol;
  if (r.job.from_cif) {
    r.settings.List_Distances = true;
  } else if (InstructionReader reader(r.settings, r.con, r.job.name); !reader.read(r.lines)) {
    fail_lines(r, {"", reader.fault(), failure_line});
    return Outcome::ended_in_error;
  }
  if (const std::string fault = size_fault(r); !fault.empty()) {
    fail_lines(r, {"", fault, failure_line});
    return Outcome::ended_in_error;
  }
  if (!distances(r)) return Outcome::ended_in_error;
  Bond_Distributions(r.atoms, r.settings.Dmax, r.lst());
  if (r.settings.Polyhedra_Wanted) {
    if (!build_bvs_list(r)) return Outcome::ended_in_error;
    Polyhedra_Distortion(r.bvs, r.group, r.cell, r.lst(), r.con);
  }
  if (!r.bvs_possible) {
    put_line(r.lst(), "");
    put_line(r.lst(), " => Bond-Valence calculations imposible: ionic charges must be provided!");
    return Outcome::normal;
  }
  return bond_valence_part(r);
}

// Shows the summary file on the console. Only a regular file is read back: the summary
// written into a device (a link to /dev/full, whose write failed) would be read without end.
void show_summary(Run& r) {
  const std::string name = r.job.code + "_sum.bvs";
  std::string text;
  if (fio::file_exists(name) && fio::read_file(name, text).ok()) r.con << text;
}

// The run after the code is known; the exit status.
int32_t run_job(std::ostream& con, const std::string& code) {
  const std::optional<JobFile> job = find_job_file(code, con);
  if (!job) return 1;
  Run r{con, *job, {}, {}, {}, {}, {}, {}, true, {}, false, {}};
  if (!read_structure(r)) return 1;
  const std::string listing_name = r.job.code + ".bvs";
  if (const fio::Status st = r.listing.open(listing_name); !st.ok()) {
    const std::string reason = "The listing " + listing_name + " cannot be created: " + st.message;
    put_line(con, " => " + reason);
    return 1;
  }
  const Outcome outcome = listing_steps(r);
  const bool normal_end = outcome != Outcome::ended_in_error;
  if (normal_end && !r.job.from_cif && r.bvs_possible) show_summary(r);
  if (normal_end) {
    put_line(r.lst(), "");
    put_line(r.lst(), " => Normal End of: PROGRAM QUENDALE ");
  }
  if (r.bvs_built) murv::Free_Bvs_Atom_List(r.bvs);
  if (const fio::Status st = r.listing.commit(); !st.ok()) {
    put_line(con, " => The listing " + listing_name + " cannot be written: " + st.message);
    return 1;
  }
  if (normal_end) {
    put_line(con, "");
    put_line(con, " => Normal End of: PROGRAM QUENDALE ");
    put_line(con, " => Results in File: " + listing_name);
  }
  return outcome == Outcome::normal ? 0 : 1;
}

// The code from the first argument, or asked for; empty when the answer is blank.
std::string job_code(std::span<const std::string> args, std::ostream& con, std::istream& in) {
  if (!args.empty()) return fio::trim(args[0]);
  put_line(con, " => Code of the file xx.cfl(cif) (give xx): ");
  con.flush();
  std::string answer;
  if (!std::getline(in, answer)) answer.clear();
  if (!answer.empty() && answer.back() == '\r') answer.pop_back();
  return fio::trim(fio::adjustl(answer));
}

// The whole run: args are the command-line arguments after the program name.
int32_t Bond_Valence_Main(std::span<const std::string> args, std::ostream& con, std::istream& in) {
  murv::reset_all();
  murv::set_epsg(0.001f);
  banner(con);
  put_line(con, "");
  const std::string code = job_code(args, con, in);
  // A blank code ends the run at once, nothing said and no file written.
  if (code.empty()) return 1;
  return run_job(con, code);
}

}  // namespace quendale
