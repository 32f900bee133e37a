// The numor panel's fields: the instrument combo with its detector, the read range, the
// space of the image, the instrument-settings box; the scan of the data directory that
// proposes the numors to read, and the image of the chosen detector.
#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "kit/front_res/front_res.h"
#include "murvlib/murv_messages.h"
#include "murvlib/murv_numor_data.h"
#include "plot/detector2d/pelv_detector2d.h"
#include "plot/state/pelv_detector2d_state.h"
#include "plot/state/pelv_main_state.h"
#include "runtime/runtime.h"

namespace pelv {
namespace {

namespace res = kit::res;

constexpr int32_t Instrument_Combo = 1577, Read_From = 1582, Read_To = 1583, Space_Combo = 1648;
// Read_Mark shows whether the numors in memory match the range fields: range_changed gives it
// Changed_Colour, and a completed reading gives it Read_Green.
constexpr int32_t Settings_Box = 1656, Read_Button = 1584, Read_Mark = 1592, Changed_Colour = 255;

struct Instrument_Row {
  const char* name;
  int32_t nx, ny;
  bool known;
};
// The items of combo 1577 in order: "*** Select Instrument ***", "D2B", "D9", "D9new", "D10",
// "D19", "VIVALDI", "2D_MATRIX". "D9new" is the D9 with its 128 x 128 detector.
constexpr Instrument_Row Instruments[] = {{"", 0, 0, false},        {"D2B", 3200, 128, true}, {"D9", 32, 32, true},
                                          {"D9", 128, 128, true},   {"D10", 32, 32, true},    {"D19", 640, 256, true},
                                          {"VIVALDI", 0, 0, false}, {"2DMatrix", 0, 0, false}};

// Local to this file through the unnamed namespace, as are the functions of the same name
// elsewhere, so a change here does not reach them.
void enable(std::initializer_list<int32_t> controls, bool on) {
  for (const int32_t c : controls) res::put_state(c, on ? kit::FieldState::Enabled : kit::FieldState::Disabled);
}

// The row is found by position, item 1 being the first, so the table must keep the order and
// length of the combo; an item outside 1 to 8 is brought to the nearest end.
void instrument_chosen() {
  Detector_Viewer_State& v = detector_viewer;
  const int32_t item = res::get_option(Instrument_Combo);
  const Instrument_Row& row = Instruments[std::clamp(item, 1, 8) - 1];
  v.instrument_name = row.name;
  v.det_nx = row.nx, v.det_ny = row.ny;
  v.detector_known = row.known;
  Setup_Detector_Image();
  // Tested on the state and not on the row, because Setup_Detector_Image may just have replaced
  // name, size and flag with those of the instrument file.
  if (!v.detector_known) return;
  res::select_dialog(Numor_Panel);
  enable({1620, 1626, 1627, 1628, 1579, 1578}, true);
  murv::Set_Instrm_Directory(std::nullopt, v.instrument_name.trimmed());
  if (murv::numor_error.failed) {
    murv::Show_Error_Box(std::string(murv::numor_error.text()) + " An instrument file should be given!");
    murv::numor_error.clear();
  }
  res::select_dialog(Numor_Panel);
  res::put_text(1579, std::string(murv::numor_data_state.Instrm_Dir.trimmed()));
  Scan_Data_Directory(false);
}

// Marks the numors in memory as no longer matching the fields and disables their information until
// the next reading enables it. The scan renews the listing dropped by the last reading, with keep
// set so that the numbers just typed are not overwritten.
void range_changed() {
  res::put_colours(Read_Mark, 0, Changed_Colour);
  res::put_state(Read_Button, kit::FieldState::Enabled);
  Scan_Data_Directory(true);
  res::select_dialog(Numor_Panel);
  Enable_Numor_Fields(false);
}

// The frames or sections along the view's axis (L, K, then H).
int32_t view_divisions() {
  const Detector_Viewer_State& v = detector_viewer;
  return v.l_view ? v.grid_divisions[2] : v.k_view ? v.grid_divisions[1] : v.grid_divisions[0];
}

// Item 1 shows the detector's pixels, item 2 the reciprocal-space map; both leave projection mode.
// Any other item only ends map mode and returns without a redraw.
void space_chosen() {
  Detector_Viewer_State& v = detector_viewer;
  const int32_t item = res::get_option(Space_Combo);
  if (item == 1) {
    v.view_x1 = 1, v.view_x2 = float(v.det_nx), v.view_y1 = 1, v.view_y2 = float(v.det_ny);
    v.map_mode = v.projection_mode = false;
    v.det_npix = v.det_nx * v.det_ny;
    Setup_Detector_Image();
    res::select_dialog(Numor_Panel);
    enable({2023, 2017, 2019, 2021, 2024, 2022, 2018, 2020, 1653}, true);
    enable({1649, 1650, 1651, 1652}, false);
  } else if (item == 2) {
    v.map_mode = true;
    v.projection_mode = false;
    // The grid is built from the numors in memory, so without a reading only the mode and the
    // buttons change.
    if (v.numors_read) {
      Build_Reciprocal_Grid();
      v.current_frame = 1;
      v.frame_count = view_divisions();
      res::select_dialog(Numor_Panel);
      res::put_integer(1596, v.frame_count);
    }
    res::select_dialog(Numor_Panel);
    enable({1649, 1650, 1651, 1652, 1653, 1579, 1578}, true);
    enable({2023, 2017, 2019, 2021}, false);
    res::put_integer(1586, v.current_frame);
  } else {
    v.map_mode = false;
    return;
  }
  Refresh_Detector_View();
}

// Only records the choice and enables the file name and its button; the detector takes its size
// from the file at the next Setup_Detector_Image.
void settings_box() {
  Detector_Viewer_State& v = detector_viewer;
  v.use_instrument_file = res::get_check(Settings_Box);
  enable({1657, 1658}, v.use_instrument_file);
}

// A file name that reads as a whole number, or -1.
int32_t numor_of(const std::string& name) {
  // Ten digits at most keep stoll within range, and the second test then rejects values above
  // 2147483647. So 012345 gives 12345, while 012345.nxs and 9999999999 give -1.
  if (name.empty() || name.size() > 10 || name.find_first_not_of("0123456789") != std::string::npos) return -1;
  const long long n = std::stoll(name);
  return n > INT32_MAX ? -1 : int32_t(n);
}

}  // namespace

void Detector_Field_Changed() {
  const kit::Message& m = main_loop.msg_record;
  // Only messages in which both values name the same control are handled; the others carry no
  // change to act on here.
  if (m.win != Numor_Panel || m.value1 != m.value2) return;
  res::select_dialog(Numor_Panel);
  switch (m.value1) {
    case Instrument_Combo: instrument_chosen(); break;
    case Read_From:
    case Read_To: range_changed(); break;
    case Space_Combo: space_chosen(); break;
    case Settings_Box: settings_box(); break;
    default: break;
  }
}

// Sizes the image and its axes for the current detector and must run after each change of
// detector. An instrument file in use overrides the name and size chosen in the combo.
void Setup_Detector_Image() {
  Detector_Viewer_State& v = detector_viewer;
  if (v.use_instrument_file) {
    const murv::Instrument_Def& inst = murv::Current_Instrument;
    v.det_nx = inst.Horiz_Pixels, v.det_ny = inst.Vert_Pixels;
    v.instrument_name = inst.Name.trimmed();
    v.detector_known = true;
  }
  v.det_npix = v.det_nx * v.det_ny;
  v.view_x1 = 1, v.view_x2 = float(v.det_nx), v.view_y1 = 1, v.view_y2 = float(v.det_ny);
  // Without pixels the earlier axes and image stay allocated, so det_npix is what tells that there
  // is no detector; read_numors tests it before reading.
  if (v.det_npix <= 0) return;
  v.pix_x.resize(std::size_t(v.det_nx));
  v.pix_y.resize(std::size_t(v.det_ny));
  // The axes hold the pixel numbers 1 to n as reals. cross_section uses neighbouring entries as
  // the edges of its interpolation cells.
  for (int32_t i = 1; i <= v.det_nx; ++i) v.pix_x[std::size_t(i - 1)] = float(i);
  for (int32_t j = 1; j <= v.det_ny; ++j) v.pix_y[std::size_t(j - 1)] = float(j);
  v.image.allocate({fio::Bounds{1, v.det_nx}, fio::Bounds{1, v.det_ny}});
}

// Renews the listing and the limits shown for it. With keep the read range stays as it is; without
// it a range is proposed. An empty directory name changes nothing.
void Scan_Data_Directory(bool keep) {
  Detector_Viewer_State& v = detector_viewer;
  const std::string dir(murv::numor_data_state.Instrm_Dir.trimmed());
  if (dir.empty()) return;
  std::vector<std::string> names;
  std::error_code ec;
  // The error code keeps a directory that cannot be opened from throwing: the loop has no entries
  // and the limits are shown as 0.
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
  // Directory order is unspecified, so names are sorted, and this is also the order of reading. It
  // is the order of text, so 100 comes before 99; names of equal length, padded with zeros, sort
  // as numbers.
  std::sort(names.begin(), names.end());
  res::select_dialog(Numor_Panel);
  v.dir_count = int32_t(names.size());
  v.dir_files.clear();
  v.dir_numors.clear();
  if (names.empty()) {
    res::put_integer(1580, 0);
    res::put_integer(1581, 0);
    return;
  }
  // Every entry gets a number, -1 for names that are not numors, so that both lists keep the same
  // indices.
  for (const std::string& n : names) v.dir_files.emplace_back(n), v.dir_numors.push_back(numor_of(n));
  int32_t low = INT32_MAX, high = -1;
  for (const int32_t n : v.dir_numors) {
    if (n > 0) low = std::min(low, n);
    high = std::max(high, n);
  }
  res::put_integer(1580, low);
  res::put_integer(1581, high);
  if (high > 0) {
    enable({Read_From, Read_To, Read_Button}, true);
    res::put_range(Read_From, low, high);
    res::put_range(Read_To, low, high);
  }
  if (keep) return;
  res::put_integer(Read_From, low);
  // The file in the middle of the listing; with one file that file, and a middle name that is
  // not a number gives the highest numor.
  const int32_t middle = v.dir_count / 2;
  // Six files give middle 3 and index 2, the third name; a single file gives middle 0, raised to
  // 1, and index 0.
  int32_t proposed = v.dir_numors[std::size_t(std::max(middle, 1) - 1)];
  if (proposed < 1) proposed = high;
  res::put_integer(Read_To, proposed);
}

}  // namespace pelv
