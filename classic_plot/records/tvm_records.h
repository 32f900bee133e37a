// The records of the classic plot program's store: a loaded pattern, a plot style, a kind of
// data file and a reflection of a profile file, and the data-file format numbers that the
// format dialog, the command line, the settings file and the plot files share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/fstr.h"
#include "runtime/path_text.h"

namespace tvm {

using Text = fio::FStr<256>;  // the store's usual text
using Line = fio::FStr<132>;  // a file line read 132 characters at a time

// Where a routine puts a file or folder name it makes: a path, kept whole (no fixed-width
// field can take one).
class Text_Target {
 public:
  Text_Target(fio::PathText& t) : path_(&t) {}
  Text_Target& operator=(std::string_view v) {
    *path_ = std::string(v);
    return *this;
  }
  Text_Target& operator=(const std::string& v) { return *this = std::string_view(v); }
  std::string_view view() const { return path_->view(); }

 private:
  fio::PathText* path_;
};

// One loaded pattern (array `data_file`).
struct Data_file_features {
  int32_t format = 0;  // data-file format number
  fio::PathText name;  // file name, with its folder: kept whole
  Text title;
  Text comment;
};

// A plot style (arrays `pattern`, `set_pattern`, `PRF_pattern`, ...).
struct Pattern_features {
  int32_t color = 0;  // colour index
  int32_t type = 0;   // marker type
  float size = 0;     // marker size
  int32_t style = 0;  // line style
  int32_t pen_width = 0;
};

// A kind of data file (arrays `tavimore_data_file`, `tavimore_raw_data_file`, ...).
struct File_kind {
  Text extension;
  Text type;  // the kind's description
};

// A reflection of a loaded profile file (array `H_ref`).
struct Reflection {
  int32_t code = 0;
  int32_t i_vk = 0;     // propagation-vector number
  int32_t i_phase = 0;  // phase number
  int32_t i_wave = 0;   // wavelength number
  float wave = 0;
  Text hkl;  // the indices as printed
  int32_t h = 0, k = 0, l = 0;
  float F2_obs = 0, F2_calc = 0, F_phase = 0;
};

// Data-file format numbers: single patterns by instrument format, multi-detector raw data,
// calculated-profile files and microstructure plot files.
namespace format_number {
inline constexpr int32_t first_single = 1, last_single = 16;
inline constexpr int32_t first_raw = 51, last_raw = 57;
inline constexpr int32_t first_profile = 100, last_profile = 106;
inline constexpr int32_t first_microstructure = 201, last_microstructure = 204;
}  // namespace format_number

}  // namespace tvm
