// Reads the generation parameters out of a control file: each call opens the file, looks for
// the line holding its heading (case-blind, since the suite's own writer writes "! Lambda1"
// where older files hold "! lambda1") and reads the line below it or the text before it.
#include "classic_plot/launch/read_pcr.h"

#include <fstream>
#include <optional>

#include "classic_plot/processing/hkl_gen_module.h"
#include "classic_plot/records/tavimore_params.h"
#include "kit/front_items/front_items.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "runtime/input_file.h"
#include "runtime/list.h"

namespace tvm {

namespace {

namespace it = kit::items;

constexpr std::size_t line_width = 256;
const std::string cell_heading = "!     a          b         c        alpha      beta       gamma";

std::string lower(std::string s) {
  it::lower_case(s);
  return s;
}

bool next_line(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > line_width) line.resize(line_width);
  return true;
}

// The line holding the heading (compared in lower case), and the stream left after it.
std::optional<std::string> find_heading(std::istream& in, const std::string& heading) {
  const std::string wanted = lower(heading);
  for (std::string line; next_line(in, line);)
    if (lower(line).find(wanted) != std::string::npos) return line;
  return std::nullopt;
}

void read_cell(std::istream& in) {
  Tavimore_params& p = tavimore_params();
  std::string line;
  if (find_heading(in, cell_heading) && next_line(in, line)) {
    auto& c = p.unit_cell.param;
    // A short or bad line keeps the values it does not give.
    fio::read_list(line, c[0], c[1], c[2], c[3], c[4], c[5]);
  }
  Hkl_gen_module& m = hkl_gen_module();
  for (std::size_t i = 0; i < 3; ++i) {
    m.hkl_cell[i] = p.unit_cell.param[i];
    m.hkl_angles[i] = p.unit_cell.param[3 + i];
  }
}

void read_wave(std::istream& in) {
  std::string line;
  if (!find_heading(in, "! lambda1") || !next_line(in, line)) return;
  float wave = 0;
  if (fio::read_list(line, wave).ok()) hkl_gen_module().hkl_wave = wave;
}

void read_space_group(std::istream& in) {
  const std::string marker = "<--space group symbol";
  const std::optional<std::string> line = find_heading(in, marker);
  if (!line) return;
  // The text before the marker as 20 characters, left-adjusted.
  const fio::FStr<20> text(line->substr(0, lower(*line).find(marker)));
  const std::string_view v = text.view();
  const fio::FStr<20> symbol(v.substr(std::min(v.find_first_not_of(' '), v.size())));
  // A symbol the library refuses is reported and leaves the last group in place.
  murv::Space_Group group;
  murv::symmetry_error.clear();
  murv::Set_SpaceGroup(symbol.view(), group);
  if (murv::symmetry_error.failed) {
    tavimore_params().info_box = it::message_box(std::string(murv::symmetry_error.text()), "Tavimore message:");
    return;
  }
  Hkl_gen_module& m = hkl_gen_module();
  m.hkl_spg_symbol = symbol.view();
  m.hkl_spg = group;
  m.hkl_spg_number = group.number;
}

}  // namespace

void read_pcr_file(const std::string& file, const std::string& keyword) {
  fio::InputFile in(fio::trim(file), std::ios::binary);
  if (!in) return;
  if (keyword == "CELL") read_cell(in);
  else if (keyword == "WAVE") read_wave(in);
  else if (keyword == "SPACE_GROUP") read_space_group(in);
}

}  // namespace tvm
