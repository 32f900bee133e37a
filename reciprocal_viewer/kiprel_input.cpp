// The viewer's input file: the keywords of the .cfl file (title, up to three cells, space
// group, Laue class, wavelength, detector distance and geometry) and the reflection,
// reference-point and angle files it names.
#include <array>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "kit/front_res/front_windows.h"  // set_cursor
#include "murvlib/murv_messages.h"        // Show_Error_Box
#include "murvlib/murv_string_utilities.h"
#include "reciprocal_viewer/kiprel.h"
#include "runtime/line_reader.h"

namespace kiprel {
namespace {

using Lines = std::vector<fio::FStr<80>>;  // a data file's lines
// The job file's lines are as wide as the longest path the system opens, so that HKLFIL,
// REFFIL and ANGFIL name their files whole, from a folder of any depth.
constexpr std::size_t Job_Line_Width = 4096;
using Job_Lines = std::vector<fio::FStr<Job_Line_Width>>;

// A failed step of the reading: shown at once, and the reading ends.
struct Read_Failure {
  std::string message;
};

[[noreturn]] void fail(std::string message) { throw Read_Failure{std::move(message)}; }

// Up to this many numbers are read from one line; more make a wrong count anyway.
constexpr std::size_t max_numbers = 30;

struct Numbers {
  std::array<float, max_numbers> real{};
  std::array<int32_t, max_numbers> integer{};
  int32_t count = 0;
};

Numbers numbers_of(std::string_view line) {
  Numbers n;
  murv::GETNUM(line, n.real, n.integer, n.count);
  return n;
}

// The lines of a file (each cut to the width of L's texts); none for a missing or empty file.
template <class L = Lines>
L load_lines(const std::string& name) {
  int32_t n = 0;
  murv::number_lines(name, n);
  L lines(static_cast<std::size_t>(std::max(n, 0)));
  if (n > 0) murv::reading_lines(name, n, murv::Text_List(lines));
  return lines;
}

// Why a file that gave no lines could not be read, as " (is not a regular file)" for a FIFO or a
// device; empty for a file that is missing or read and empty.
std::string unread_reason(const std::string& name) {
  return fio::unreadable_cause(name).empty() ? "" : " (" + fio::unreadable_reason(name) + ")";
}

// A data file named by a keyword: it must exist and have lines.
Lines load_data_file(const std::string& name) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(name, ec)) fail("Reflection file not found. Please check it!");
  Lines lines = load_lines(name);
  if (lines.empty()) fail("No lines could be read for " + name + unread_reason(name));
  return lines;
}

std::string key_text(const Job_Lines& lines, std::string_view keyword) {
  fio::FStr<Job_Line_Width> text;
  int32_t first = 1;
  murv::read_key_str(lines, first, static_cast<int32_t>(lines.size()), keyword, text);
  return text.trim();
}

Numbers key_numbers(const Job_Lines& lines, std::string_view keyword, int32_t& first) {
  Numbers n;
  murv::read_key_value(lines, first, static_cast<int32_t>(lines.size()), keyword, n.real, n.integer, n.count);
  return n;
}

// One cell per CELL line, up to three. The next search starts after the line found; the
// keyword reader moves its start to that line only when its numbers read without error, so
// a CELL line with a trailing comment is found again by the searches that start before it.
void read_cells(const Job_Lines& lines) {
  viewer.cell_count = 0;
  const int32_t last = static_cast<int32_t>(lines.size());
  int32_t start = 1;
  while (viewer.cell_count < max_cells && start <= last) {
    int32_t found = start;
    const Numbers n = key_numbers(lines, "CELL", found);
    if (n.count == 0) break;
    if (n.count != 6) fail("Number of values for define Cell Parameters was wrong");
    murv::set_crystal_cell({n.real[0], n.real[1], n.real[2]}, {n.real[3], n.real[4], n.real[5]},
                           viewer.cells[static_cast<std::size_t>(viewer.cell_count)]);
    // Six numbers that build no cell (a zero edge, angles that close none, an edge of 1e38
    // whose volume single precision cannot hold) would be drawn as a lattice of NaN.
    if (murv::crys_error.failed) fail("The cell parameters describe no cell");
    ++viewer.cell_count;
    if (found >= last) break;
    start = found + 1;
  }
}

// A one-number keyword: reset, then set when its line carries exactly one number.
void read_single(const Job_Lines& lines, std::string_view keyword, const char* error, auto&& store) {
  int32_t first = 1;
  const Numbers n = key_numbers(lines, keyword, first);
  if (n.count > 1) fail(error);
  if (n.count == 1) store(n);
}

// HKLFIL: one entry per line; 5 numbers h k l I_Obs sigma, 6 numbers h k l I_Obs I_Calc
// sigma; any other line stays a zero reflection.
void read_reflection_file(const std::string& name) {
  viewer.hkl_file = name;
  const Lines lines = load_data_file(name);
  murv::init_reflist(viewer.hkl_list, static_cast<int32_t>(lines.size()));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Numbers n = numbers_of(lines[i].view());
    if (n.count != 5 && n.count != 6) continue;
    murv::Hkl_Reflection& r = viewer.hkl_list.ref(static_cast<int>(i + 1));
    r.h = {n.integer[0], n.integer[1], n.integer[2]};
    r.fobs = n.real[3];
    if (n.count == 6) r.fcalc = n.real[4];
    r.sfobs = n.real[static_cast<std::size_t>(n.count - 1)];
  }
}

// Shows the busy cursor while it lives, where the main window is open.
class Busy_Cursor {
 public:
  Busy_Cursor() { set(kit::res::CursorShape::Busy); }
  ~Busy_Cursor() { set(kit::res::CursorShape::Arrow); }

 private:
  static void set(kit::res::CursorShape shape) {
    try {
      kit::res::set_cursor(0, shape);
    } catch (...) {
      // no main window: nothing to show
    }
  }
};

// REFFIL: the four-number lines h k l intensity, in file order; other lines are skipped.
void read_reference_file(const std::string& name) {
  viewer.reference_file = name;
  const Lines lines = load_data_file(name);
  Busy_Cursor busy;
  std::vector<Reference_Point> points;
  for (const auto& line : lines) {
    const Numbers n = numbers_of(line.view());
    if (n.count == 4) points.push_back({{n.real[0], n.real[1], n.real[2]}, {}, n.real[3]});
  }
  if (points.empty()) fail("No valid reflections information could be read for " + name);
  viewer.reference_points = std::move(points);
  viewer.reference_count = static_cast<int32_t>(viewer.reference_points.size());
}

struct Geometry_Line {
  const char* name;
  int32_t numbers;
};
constexpr std::array<Geometry_Line, 5> geometry_lines = {{
    {"bisecting geometry", 3}, {"4C+0D", 4}, {"4C+2D", 6}, {"NB+0D", 3}, {"NB+2D", 5}}};

// The numbers of one angle line into the fields its geometry names.
void store_angles(int32_t geometry, const Numbers& n, Angle_Record& a) {
  const auto& v = n.real;
  switch (geometry) {
    case geometry_bisecting: a.omega = v[0], a.chi = v[1], a.phi = v[2]; break;
    case geometry_4c_0d: a.detector_angle = v[0], a.omega = v[1], a.chi = v[2], a.phi = v[3]; break;
    case geometry_4c_2d:
      a.detector_angle = v[0], a.omega = v[1], a.chi = v[2], a.phi = v[3], a.det_x = v[4], a.det_z = v[5];
      break;
    case geometry_nb_0d: a.detector_angle = v[0], a.nu = v[1], a.omega = v[2]; break;
    default: a.detector_angle = v[0], a.nu = v[1], a.omega = v[2], a.det_x = v[3], a.det_z = v[4]; break;
  }
}

// ANGFIL: every line, blank ones included, carries the numbers of the geometry.
void read_angle_file(const std::string& name) {
  viewer.hkl_file = name;
  viewer.angle_file = name;
  const Lines lines = load_data_file(name);
  viewer.angle_records.assign(lines.size(), Angle_Record{});
  viewer.angle_count = static_cast<int32_t>(lines.size());
  if (viewer.geometry < 0 || viewer.geometry > 4) fail("Diffractometer Geometry not defined");
  const Geometry_Line& g = geometry_lines[static_cast<std::size_t>(viewer.geometry)];
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Numbers n = numbers_of(lines[i].view());
    if (n.count != g.numbers) fail(std::string("Error reading the angles for (") + g.name + ")");
    store_angles(viewer.geometry, n, viewer.angle_records[i]);
  }
}

bool no_laue_class(const murv::Space_Group& g) {
  const std::string_view s = g.laue_class.trimmed();
  return s.empty() || s == "?";
}

void read_keywords(const Job_Lines& lines) {
  viewer.job_title = key_text(lines, "TITLE");
  read_cells(lines);
  if (const std::string spgr = key_text(lines, "SPGR"); !spgr.empty()) murv::Set_SpaceGroup(spgr, viewer.space_group);
  if (no_laue_class(viewer.space_group)) viewer.laue_class = key_text(lines, "LAUE");
  if (const std::string name = key_text(lines, "HKLFIL"); !name.empty()) read_reflection_file(name);
  if (const std::string name = key_text(lines, "REFFIL"); !name.empty()) read_reference_file(name);
  viewer.wavelength = 0.0f;
  viewer.detector_distance = 0.0f;
  viewer.geometry = no_geometry;
  read_single(lines, "WAVE", "Error reading the Wavelength", [](const Numbers& n) { viewer.wavelength = n.real[0]; });
  read_single(lines, "DETSAMP", "Error reading the Distance between Detector and Sample",
              [](const Numbers& n) { viewer.detector_distance = n.real[0]; });
  read_single(lines, "DIFGEOM", "Error reading the Diffractometer Geometry",
              [](const Numbers& n) { viewer.geometry = n.integer[0]; });
  if (const std::string name = key_text(lines, "ANGFIL"); !name.empty()) read_angle_file(name);
}

}  // namespace

void Read_Reciprocal_Cfl() {
  viewer.read_failed = 0;
  const std::string name = viewer.cfl_file.trim();
  if (name.empty()) {
    viewer.read_failed = -1;
    return;
  }
  try {
    const Job_Lines lines = load_lines<Job_Lines>(name);
    if (lines.empty()) fail("No lines could be read for " + name + unread_reason(name));
    read_keywords(lines);
  } catch (const Read_Failure& f) {
    murv::Show_Error_Box(f.message);
    viewer.read_failed = -1;
  }
}

}  // namespace kiprel
