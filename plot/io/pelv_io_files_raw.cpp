// Raw files of a multi-detector powder diffractometer (.3t2): one scan in which every detector
// counts at each scan position, read into one new profile per detector.
//
// The layout: 12 header lines (title; the wavelength after "lambda :"; any text; 50 detector
// efficiencies; 50 or 20 detector shifts, whose count fixes the number of detectors; alpha1
// divergency; monitor; omega; sample temperature; sample owner; any text; descriptors), then
// one free-format record per scan point: x, one count per detector and a further value.
#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/os.h"
#include "kit/front_res/front_res.h"
#include "murvlib/murv_messages.h"
#include "plot/initialize/pelv_initialize.h"
#include "plot/io/pelv_io_files.h"
#include "plot/profile_slots/pelv_profile_slots.h"
#include "plot/state/pelv_initialize_state.h"
#include "plot/state/pelv_io_files_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/xspace/pelv_xspace.h"
#include "runtime/fstr.h"
#include "runtime/line_reader.h"
#include "runtime/list.h"

namespace pelv {

namespace {

namespace res = kit::res;

constexpr char Nul = '\0';
constexpr float Huge = std::numeric_limits<float>::max();
constexpr std::size_t Header_Width = 400;

std::string cut(std::string_view s, std::size_t n) { return std::string(s.substr(0, n)); }

char path_sep() { return startup.Path_Sep.blank() ? '/' : startup.Path_Sep.view()[0]; }

// The next header line, cut to its width; false at the end of the file.
bool header_line(fio::LineReader& in, std::string& line) {
  if (!in.next(line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  line.resize(std::min(line.size(), Header_Width));
  return true;
}

// One scan point: x, the counts of the detectors, the further value.
bool read_point(fio::LineReader& in, int32_t detectors, std::vector<float>& values) {
  values.assign(std::size_t(detectors) + 2, 0.0f);
  return fio::read_list(in, std::span<float>(values)).ok();
}

void set_ranges(murv::Diffraction_Pattern& pat) {
  pat.xmin = pat.ymin = Huge;
  pat.xmax = pat.ymax = -Huge;
  for (int32_t i = 1; i <= pat.npts; ++i) {
    pat.xmin = std::min(pat.xmin, pat.x(i));
    pat.xmax = std::max(pat.xmax, pat.x(i));
    pat.ymin = std::min(pat.ymin, pat.y(i));
    pat.ymax = std::max(pat.ymax, pat.y(i));
  }
}

// Every detector's profile in the slots after the nperfiles held: the points with the
// detector's shift and efficiency, the sample temperature of the last record, the file's
// name and folder.
void store_detector_profiles(int32_t nperfiles, int32_t detectors, const std::vector<std::vector<float>>& points,
                             float lambda, const std::array<float, Raw_Max_Detectors>& shift,
                             const std::array<float, Raw_Max_Detectors>& efficiency, const std::string& file_name,
                             const std::string& file_dir) {
  Profile_Slots& s = profile_slots;
  const int32_t npts = int32_t(points.size());
  const float tsample = points.empty() ? 0.0f : points.back().back();
  for (int32_t d = 1; d <= detectors; ++d) {
    murv::Diffraction_Pattern& pat = s.Profiles(nperfiles + d);
    Profile_Info& info = s.Profiles_Info(nperfiles + d);
    Init_Profile(pat);
    Init_Profile_Info(info);
    pat.x.allocate({fio::Bounds{1, npts}});
    pat.y.allocate({fio::Bounds{1, npts}});
    pat.x_allocated = pat.y_allocated = true;
    pat.npts = npts;
    pat.tsample = tsample;
    pat.lambda1 = pat.lambda2 = lambda;
    pat.scattering_variable = "2theta";
    std::string number = std::to_string(d);
    number.insert(0, 6 - std::min<std::size_t>(6, number.size()), ' ');
    pat.title = "Detector No. " + number + " of " + file_name;
    for (int32_t i = 1; i <= npts; ++i) {
      const std::vector<float>& p = points[std::size_t(i - 1)];
      pat.x(i) = p[0] - shift[std::size_t(d - 1)];
      pat.y(i) = p[std::size_t(d)] / efficiency[std::size_t(d - 1)];
    }
    set_ranges(pat);
    info.file_name = file_name;
    info.file_dir = file_dir;
    info.kind = "RAW";
    info.ref_code.allocate({fio::Bounds{1, 0}});
    info.ref_phase.allocate({fio::Bounds{1, 0}});
    info.ref_pos.allocate({fio::Bounds{1, 0}});
    info.ref_label.allocate({fio::Bounds{1, 0}});
  }
}

}  // namespace

void Read_Raw_Header_File(std::string_view name_in, int32_t& detectors, int32_t& nperfiles, bool& error,
                          std::string& message) {
  error = true;
  const std::string name = fio::trim(name_in);
  if (!kit::os::file_exists(name)) {
    message = "ERROR 00: File not found";
    return;
  }
  fio::LineReader in;
  if (!in.open(name)) {
    message = "Error open file (" + in.failure() + ")";
    return;
  }
  // The directory is what comes before the last separator (none beyond the first character:
  // the whole path is the name).
  std::string file_dir, file_name(name);
  const std::size_t at = file_name.rfind(path_sep());
  if (at != std::string::npos && at >= 1) {
    file_dir = file_name.substr(0, at);
    file_name = file_name.substr(at + 1);
  }

  std::string line;
  if (!header_line(in, line)) {
    message = "ERROR: Reading line #1";
    return;
  }
  if (!header_line(in, line)) {
    message = "ERROR: Reading line #2: wavelength";
    return;
  }
  // Without the marker, or with a wavelength that is not a number, it stays 0.
  float lambda = 0.0f;
  if (line.find("lambda :") != std::string::npos && !fio::read_list(line.substr(line.find(':') + 1), lambda).ok())
    lambda = 0.0f;
  header_line(in, line);

  if (!header_line(in, line)) {
    message = "ERROR: Reading line #4:";
    return;
  }
  std::array<float, Raw_Max_Detectors> efficiency{};
  if (fio::read_list(line, std::span<float>(efficiency)).ok()) {
    for (float& e : efficiency)
      if (e <= 0.0f) e = 1.0f;
  } else {
    efficiency.fill(1.0f);
  }
  if (!raw_file.Efficiency_Correction) efficiency.fill(1.0f);

  if (!header_line(in, line)) {
    message = "ERROR: Reading line #5: detectors shift";
    return;
  }
  std::array<float, Raw_Max_Detectors> shift{};
  if (!fio::read_list(line, std::span<float>(shift)).ok()) {
    // Fewer than 50: a 20-detector instrument. Shifts missing from a shorter line stay 0.
    detectors = 20;
    shift.fill(0.0f);
    fio::read_list(line, std::span<float>(shift.data(), 20));
  } else {
    detectors = Raw_Max_Detectors;
  }

  static constexpr const char* Line_Messages[] = {
      "ERROR: Reading line #6: alpha1 divergency", "ERROR: Reading line #7: monitor value",
      "ERROR: Reading line #8: omega", "ERROR: Reading line #9: sample temperature",
      "ERROR: Reading line #10: sample owner"};
  for (const char* failure : Line_Messages) {
    if (!header_line(in, line)) {
      message = failure;
      return;
    }
  }
  header_line(in, line);
  if (!header_line(in, line)) {
    message = "ERROR: Reading line #12: descriptors";
    return;
  }

  // Every detector becomes a profile: refuse before touching a slot when they do not all fit.
  if (nperfiles + detectors > Max_Profiles) {
    message = "The maximum number of profiles has been attained!";
    return;
  }

  // The points, read once and kept: the further value of the last record is the sample
  // temperature of every profile.
  std::vector<std::vector<float>> points;
  for (std::vector<float> values; read_point(in, detectors, values);) points.push_back(values);

  store_detector_profiles(nperfiles, detectors, points, lambda, shift, efficiency, file_name, file_dir);
  nperfiles += detectors;
  error = false;
}

void Open_Raw_Data_File(std::string_view name_in) {
  std::string name(fio::trim_view(name_in));
  // A one-name selection ends in NUL and a blank: that NUL is not a second name.
  const std::size_t nul = name.find(Nul);
  if (nul != std::string::npos && nul + 2 == fio::len_trim(name)) name.resize(nul);
  if (name.find(Nul) != std::string::npos) {
    murv::Show_Error_Box("Trying to select more than one file!");
    return;
  }

  res::load_dialog(Raw_Efficiency_Dialog);
  res::put_radio(Raw_Correct_Radio);
  Run_Modal_Dialog(Raw_Efficiency_Dialog);
  const int32_t chosen = res::get_radio(Raw_Correct_Radio);
  if (chosen == Raw_Correct_Radio) raw_file.Efficiency_Correction = true;
  else if (chosen == Raw_Raw_Counts_Radio) raw_file.Efficiency_Correction = false;
  res::unload_dialog();

  Profile_Slots& s = profile_slots;
  const int32_t before = s.nperfiles;
  int32_t detectors = Raw_Max_Detectors;
  bool error = true;
  std::string message(200, ' ');
  Read_Raw_Header_File(name, detectors, s.nperfiles, error, message);
  if (error) {
    murv::Show_Error_Box(fio::trim(cut(message, 200)));
    s.nperfiles = before;
    return;
  }
  for (int32_t slot = before + 1; slot <= s.nperfiles; ++slot) {
    int32_t status = -1;
    std::string check(200, ' ');
    Check_Xspace_Merge(s.Profiles(slot), s.Profiles_Info(slot), status, check);
    if (status == -1) {
      murv::Show_Error_Box(fio::trim(cut(check, 200)));
      s.nperfiles = before;
      return;
    }
  }
  if (s.nperfiles > before) note_loaded_file(s, s.Profiles_Info(s.nperfiles));
}

}  // namespace pelv
