// The instrument definition file: a keyword text file read line by line into the current
// instrument, ending with the UB matrix it gives. Keyword lines count their first 120
// characters; the rows that follow UBMAT, ANG_LIMITS, DISP_LIMITS and DET_ALPHAS are read
// whole in free format, so long efficiency rows of a written file read back.
#include <filesystem>

#include "murvlib/numor_data/murv_numor_data_detail.h"
#include "runtime/line_reader.h"
#include "runtime/list.h"

namespace murv {
using namespace numor_detail;

namespace {

constexpr std::size_t keyword_line_width = 120;
constexpr int32_t default_alpha_pixels = 32;

// What one reading gathers beside the fields it sets directly.
struct Instrument_Reading {
  std::string file;
  fio::LineReader in;
  fio::Mat3f ub{};
  fio::Mat3f setting{};
  bool ub_read = false;
  bool setting_read = false;
  bool alphas_read = false;
  // The wavelength handed on with the UB matrix: the last WAVE value, else the middle of the
  // last WAVE_LIMITS.
  bool wave_given = false;
  bool limits_given = false;
  float ub_wave = 0.0f;
  float limits_mean = 0.0f;
  int32_t n_ang = 0;
  int32_t n_disp = 0;
  int32_t h_pixels = default_alpha_pixels;
  int32_t v_pixels = default_alpha_pixels;
  bool failed = false;

  // Sets the module error "Error in file: <file><ending>" and stops the reading.
  void error(std::string_view ending) {
    fail("Error in file: " + trimmed(file) + std::string(ending));
    failed = true;
  }
};

// Keyword (upper case) and value text of a keyword line; false for a comment line.
bool split_keyword_line(std::string_view raw, std::string& keyword, std::string& value) {
  const std::string line = left_adjusted(raw.substr(0, std::min(raw.size(), keyword_line_width)));
  if (line.empty() || line[0] == '!' || line[0] == '#') return false;
  const std::size_t blank = line.find(' ');
  keyword = upper(line.substr(0, blank));
  value = blank == std::string::npos ? std::string() : left_adjusted(std::string_view(line).substr(blank + 1));
  return true;
}

// Reset of the fields a file always gives afresh.
void reset_for_reading(Instrument_Def& ins) {
  ins.Det_Offsets = {};
  ins.Ang_Limits.fill(0.0f);
  ins.Disp_Limits.fill(0.0f);
  ins.Wave_Min = ins.Wave_Max = 0.5f;
  ins.set_setting(fio::Mat3f::identity());
}

// GEOM: the code, then the text after it (up to 15 characters). A first word that is not
// an integer leaves the code and makes the whole value the text.
void read_geom(std::string_view value, Instrument_Def& ins) {
  int32_t code = 0;
  const std::size_t blank = value.find(' ');
  const std::string_view word = value.substr(0, blank);
  if (!fio::read_list(word, code).ok()) {
    ins.Geom = value;
    return;
  }
  ins.Geom_Code = code;
  ins.Geom = blank == std::string_view::npos ? std::string() : left_adjusted(value.substr(blank + 1));
}

// DET_TYPE: the whole text; the kind is 2 unless the word ipsd and an integer follow.
void read_det_type(std::string_view value, Instrument_Def& ins, Instrument_Reading& r) {
  ins.Det_Type = value;
  ins.Ipsd = 2;
  const std::size_t at = fio::index(ins.Det_Type.view(), "ipsd");
  if (at == 0) return;
  if (!fio::read_list(ins.Det_Type.view().substr(at + 3), ins.Ipsd).ok())
    r.error(", reading the type of detector (ipsd)");
}

// DIM_XY: sizes and pixel counts; the counts must be positive and within the bound.
void read_dim_xy(std::string_view value, Instrument_Def& ins, Instrument_Reading& r) {
  float h = 0.0f, v = 0.0f;
  int32_t nh = 0, nv = 0;
  if (!fio::read_list(value, h, v, nh, nv).ok() || nh < 1 || nv < 1 || nh > max_detector_pixels ||
      nv > max_detector_pixels) {
    r.error(", reading the dimensions of the detector");
    return;
  }
  ins.Horiz_Size = h;
  ins.Vert_Size = v;
  ins.Horiz_Pixels = r.h_pixels = nh;
  ins.Vert_Pixels = r.v_pixels = nv;
}

// SETTING: the nine values are E1, E2, E3 and the setting matrix for the UB.
void read_setting(std::string_view value, Instrument_Def& ins, Instrument_Reading& r) {
  std::array<float, 9> s{};
  if (!fio::read_list(value, s).ok()) {
    r.error(", reading the setting vectors");
    return;
  }
  std::copy_n(s.begin(), 3, ins.E1.begin());
  std::copy_n(s.begin() + 3, 3, ins.E2.begin());
  std::copy_n(s.begin() + 6, 3, ins.E3.begin());
  r.setting = ins.setting();
  r.setting_read = true;
}

// UBMAT: three rows from the lines that follow.
void read_ub_rows(Instrument_Reading& r) {
  for (int i = 1; i <= 3; ++i) {
    std::array<float, 3> row{};
    if (!fio::read_list(r.in, row).ok()) {
      r.error(", reading the UB-matrix");
      return;
    }
    r.ub.set_row(i, row);
  }
  r.ub_read = true;
}

// NUM_ANG / NUM_DISP: an unreadable count is passed over; one above the tables' size stops.
void read_motor_count(std::string_view value, int32_t limit, int32_t& field, int32_t& count,
                      std::string_view ending, Instrument_Reading& r) {
  int32_t n = 0;
  if (!fio::read_list(value, n).ok()) return;
  if (n > limit) {
    r.error(ending);
    return;
  }
  field = count = n;
}

// The motor lines after ANG_LIMITS or DISP_LIMITS: name, minimum, maximum and offset.
template <std::size_t N>
void read_motor_lines(int32_t count, std::array<fio::FStr<12>, N>& names, fio::Array<float, 2>& limits,
                      std::array<float, N>& offsets, std::string_view missing, std::string_view bad,
                      Instrument_Reading& r) {
  if (count < 0) return;
  if (count == 0) {
    r.error(missing);
    return;
  }
  for (int32_t j = 1; j <= count; ++j) {
    fio::FStr<12> name;
    float low = 0.0f, high = 0.0f, offset = 0.0f;
    if (!fio::read_list(r.in, name, low, high, offset).ok()) {
      r.error(bad);
      return;
    }
    names[std::size_t(j - 1)] = name;
    limits(j, 1) = low;
    limits(j, 2) = high;
    offsets[std::size_t(j - 1)] = offset;
  }
}

// DET_ALPHAS: v rows of h efficiencies, row r filling vertical pixel r.
void read_alphas(Instrument_Def& ins, Instrument_Reading& r) {
  ins.allocate_alphas(r.h_pixels, r.v_pixels, 0.0f);
  for (int32_t row = 1; row <= r.v_pixels; ++row) {
    if (!fio::read_list(r.in, ins.Alphas.column(row)).ok()) {
      r.error(", reading the efficiency of 2D-detector");
      return;
    }
  }
  r.alphas_read = true;
}

// Reads a list of reals from the value text into the targets, or ends with the error.
template <class... T>
void read_values(std::string_view value, std::string_view ending, Instrument_Reading& r, T&... targets) {
  if (!fio::read_list(value, targets...).ok()) r.error(ending);
}

void read_wave(std::string_view value, Instrument_Def& ins, Instrument_Reading& r) {
  float w = 0.0f;
  read_values(value, ", reading the wavelength", r, w);
  if (r.failed) return;
  ins.Wave_Min = ins.Wave_Max = r.ub_wave = w;
  r.wave_given = true;
}

void read_wave_limits(std::string_view value, Instrument_Def& ins, Instrument_Reading& r) {
  float low = 0.0f, high = 0.0f;
  read_values(value, ", reading the wavelength limits", r, low, high);
  if (r.failed) return;
  ins.Wave_Min = low;
  ins.Wave_Max = high;
  r.limits_mean = 0.5f * (low + high);
  r.limits_given = true;
}

// The instrument's name, which also names its folder of the numor archive: one longer than
// the name's 12 characters is refused, not cut to another instrument's folder.
void read_name(std::string_view value, Instrument_Def& ins, Instrument_Reading& r) {
  if (fio::len_trim(value) > ins.Name.size()) {
    r.error(", reading the name of the instrument (more than 12 characters)");
    return;
  }
  ins.Name = value;
}

// One keyword line: its effect on the instrument or the reading state.
void apply_keyword(const std::string& key, const std::string& value, Instrument_Def& ins, Instrument_Reading& r) {
  if (key == "INFO") ins.Info = value;
  else if (key == "NAME") read_name(value, ins, r);
  else if (key == "GEOM") read_geom(value, ins);
  else if (key == "BLFR") ins.Bl_Frame = value;
  else if (key == "DIST_UNITS") ins.Dist_Units = value;
  else if (key == "ANGL_UNITS") ins.Angl_Units = value;
  else if (key == "DET_TYPE") read_det_type(value, ins, r);
  else if (key == "DIST_DET") read_values(value, ", reading the distance sample-detector", r, ins.Dist_Det);
  else if (key == "WAVE") read_wave(value, ins, r);
  else if (key == "WAVE_LIMITS") read_wave_limits(value, ins, r);
  else if (key == "DIM_XY") read_dim_xy(value, ins, r);
  else if (key == "GAPS_DET")
    read_values(value, ", reading the gaps between anodes and between cathodes", r, ins.Anode_Gap, ins.Cathode_Gap);
  else if (key == "UBMAT") read_ub_rows(r);
  else if (key == "SETTING") read_setting(value, ins, r);
  else if (key == "NUM_ANG")
    read_motor_count(value, max_angular_motors, ins.Num_Ang, r.n_ang, ", Number of angular motors above 15!", r);
  else if (key == "NUM_DISP")
    read_motor_count(value, max_displacement_motors, ins.Num_Disp, r.n_disp,
                     ", Number of displacement motors above 10!", r);
  else if (key == "ANG_LIMITS")
    read_motor_lines(r.n_ang, ins.Ang_Names, ins.Ang_Limits, ins.Ang_Offsets, ", Number of angular motors missing!",
                     ", reading the angular limits", r);
  else if (key == "DISP_LIMITS")
    read_motor_lines(r.n_disp, ins.Disp_Names, ins.Disp_Limits, ins.Disp_Offsets,
                     ", Number of displacement motors missing!", ", reading the displacement limits", r);
  else if (key == "DET_OFF") read_values(value, ", reading the detector offsets", r, ins.Det_Offsets);
  else if (key == "DET_ALPHAS") read_alphas(ins, r);
}

// After the last line: the UB matrix, default efficiencies and the instrument's flag.
void finish_reading(Instrument_Def& ins, Instrument_Reading& r) {
  if (r.ub_read && !r.wave_given && !r.limits_given) {
    r.error(", reading the wavelength");
    return;
  }
  const float wave = r.wave_given ? r.ub_wave : r.limits_mean;
  if (!r.alphas_read && !ins.is_laue()) ins.allocate_alphas(r.h_pixels, r.v_pixels, 1.0f);
  if (r.ub_read) {
    Set_UB_Matrix(wave, r.ub, r.setting_read ? &r.setting : nullptr);
    if (numor_error.failed) return;
  }
  Instrument_Set = true;
}

}  // namespace

void Read_Current_Instrm(std::string_view file_name) {
  numor_error.clear();
  Instrument_Reading r;
  r.file = std::string(file_name);
  const std::string path = trimmed(file_name);
  std::error_code ec;
  // The reason follows: what stands there when it is no file (nothing is opened then), else
  // that of the failed open.
  if (!std::filesystem::is_regular_file(path, ec)) {
    const std::string kind = fio::unreadable_reason(path);
    fail("Error opening the file: " + path + " (" + (kind.empty() ? "is not a regular file" : kind) + ")");
    return;
  }
  if (!r.in.open(path)) {
    fail("Error opening the file: " + path + " (" + r.in.failure() + ")");
    return;
  }
  // The instrument is rewritten from here on: it counts as set only once the file is read.
  Instrument_Set = false;
  Instrument_Def& ins = Current_Instrument;
  reset_for_reading(ins);
  std::string raw, key, value;
  while (!r.failed && r.in.next(raw)) {
    if (split_keyword_line(raw, key, value)) apply_keyword(key, value, ins, r);
  }
  if (!r.failed) finish_reading(ins, r);
}

}  // namespace murv
