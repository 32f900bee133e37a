// The multi-column XYY reader: one X column and tab-separated Y columns (each optionally
// followed by a "sig(" column of deviations); each run of lines that fills the same Y
// column is one curve, named after its column. The store is rebuilt for 1000 curves of
// 1000 points first.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "classic_plot/records/menu_module.h"
#include "classic_plot/pattern_io/loading.h"
#include "classic_plot/pattern_io/readers.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/utilities/settings_file.h"
#include "classic_plot/utilities/start_values.h"
#include "classic_plot/records/tavimore_params.h"
#include "kit/front_items/front_items.h"
#include "runtime/fstr.h"
#include "runtime/list.h"

namespace tvm {

namespace it = kit::items;

namespace {

constexpr int32_t xyy_limit = 1000;     // curves, and points of a curve
constexpr std::size_t field_width = 16;  // names and fields
constexpr std::size_t line_width = 256;
constexpr int32_t error_bars_item = 213, checked = 8;

// The text cut at tabs into n fields: the rest after the (n-1)-th tab is the last one;
// missing fields are blank.
std::vector<std::string> split_fields(const std::string& line, int32_t n) {
  std::vector<std::string> fields(static_cast<std::size_t>(n));
  std::size_t at = 0;
  for (int32_t k = 0; k < n; ++k) {
    const std::size_t tab = k + 1 < n ? line.find('\t', at) : std::string::npos;
    if (at > line.size()) break;
    fields[static_cast<std::size_t>(k)] = line.substr(at, tab == std::string::npos ? std::string::npos : tab - at);
    if (tab == std::string::npos) break;
    at = tab + 1;
  }
  for (std::string& f : fields) f = f.substr(0, field_width);
  return fields;
}

void refuse(const std::string& text) {
  Tavimore_params& p = tavimore_params();
  p.info_box = it::message_box(text, "Tavimore message: ");
  p.Lecture_ok = false;
}

// The column-name line: the first line, or, when the file opens with "!" comment lines
// (the program's own XYY files), the last of them that holds a tab. The unit is left on
// the first data line.
bool name_line(std::string& names) {
  fio::LineReader& u = unit1();
  std::string line;
  if (!u.next(line)) return false;
  const std::string first = line;
  std::optional<std::string> named;
  bool more = true;
  while (fio::adjustl(line).substr(0, 1) == "!") {
    if (line.find('\t') != std::string::npos) named = line;
    if (!u.next(line)) {
      more = false;
      break;
    }
  }
  if (named) {
    names = *named;
    if (more) u.backspace();
    return true;
  }
  names = first;
  u.rewind();
  u.next(line);
  return true;
}

// The store for 1000 curves of 1000 points, the settings and start values again, the
// loading's own values kept across.
void rebuild_store(const std::string& file) {
  Tavimore_params& p = tavimore_params();
  const int32_t format = p.Num_file_format;
  const bool xyy = p.file_type.XYY, by_command_line = p.run_Tavimore_by_command_line, sigma = p.trace_sigma;
  const fio::PathText directory = p.data_directory;
  const Text legend = p.legend_X.text;
  deallocate_arrays();
  p.MaxCourbes = p.MaxPoints = xyy_limit;
  allocate_arrays();
  allocate_tmp_arrays();
  read_tavimore_set(0);
  definition_couleurs();
  init_param();
  p.Num_file_format = format;
  p.file_type.XYY = xyy;
  p.run_Tavimore_by_command_line = by_command_line;
  p.trace_sigma = sigma;
  p.data_directory = directory;
  p.legend_X.text = legend;
  p.current_file_name = file;
  p.file_name.XYY = file;
  fio::PathText file_directory;
  get_name_directory(file, p.fichier_reduit, file_directory);
  if (!p.sigma_arrays) {
    p.sigma_arrays = true;
    for (auto* a : {&p.sigma, &p.raw_sigma})
      if (a->allocated()) a->deallocate();
    if (p.sigY.allocated()) p.sigY.deallocate();
    p.sigY.allocate_extents({xyy_limit, xyy_limit});
    p.sigma.allocate_extents({xyy_limit});
    p.raw_sigma.allocate_extents({xyy_limit});
  }
}

bool number_of(const std::string& field, float& v) { return !fio::trim(field).empty() && fio::read_list(field, v).ok(); }

}  // namespace

void get_tab_nb(std::string_view text, int32_t& count, std::size_t length) {
  count = 0;
  for (char c : text.substr(0, std::min(length, text.size())))
    if (c == '\t') ++count;
}

void lecture_fichier_xyy() {
  Tavimore_params& p = tavimore_params();
  p.current_file_name = fio::adjustl(p.current_file_name.view());
  const std::string file = p.current_file_name.trim();
  close_unit1();
  if (!open_unit1(file)) return refuse(with_unit1_failure(" ERROR OPENING THE " + file + " FILE !"));
  std::string line;
  if (!name_line(line)) {
    close_unit1();
    return refuse("! The XYY file " + file + " is empty !");
  }
  line = fio::adjustl(line);
  if (!line.empty() && line[0] == '!') line.erase(0, 1);
  int32_t tabs = 0;
  get_tab_nb(line, tabs, line.size());
  if (tabs == 0) {
    close_unit1();
    return refuse("! No Y column (no tab) in the names line of " + file + " !");
  }
  const int32_t n = tabs + 1;
  std::vector<std::string> names = split_fields(line, n);
  std::vector<bool> deviation(static_cast<std::size_t>(n) + 1, false);
  for (int32_t k = 0; k < n; ++k) {
    names[static_cast<std::size_t>(k)] = fio::adjustl(names[static_cast<std::size_t>(k)]);
    if (macros_l_case(names[static_cast<std::size_t>(k)].substr(0, 4)) == "sig(") {
      deviation[static_cast<std::size_t>(k)] = true;
      p.trace_sigma = true;
    }
  }
  if (p.trace_sigma && !p.run_Tavimore_by_command_line) set_menu_item_state(error_bars_item, checked);
  rebuild_store(file);

  p.Npat = 0, p.npts = 0;
  int32_t previous = 0, column = 0;
  std::string too_many;
  while (unit1().next(line)) {
    if (line.size() > line_width) line.resize(line_width);
    const std::vector<std::string> f = split_fields(line, n);
    for (int32_t k = 1; k < n; ++k)
      if (!fio::trim(f[static_cast<std::size_t>(k)]).empty()) {
        column = k;
        break;
      }
    // No value is stored before a curve has started, nor from fields that are no numbers.
    float x = 0, y = 0;
    if (column == 0 || !number_of(f[0], x) || !number_of(f[static_cast<std::size_t>(column)], y)) continue;
    if (column == previous) {
      if (p.npts == xyy_limit) {
        too_many = "points in a curve";
        break;
      }
      ++p.npts;
    } else {
      if (p.Npat == xyy_limit) {
        too_many = "curves";
        break;
      }
      if (p.Npat > 0) p.nombre_de_points(p.Npat) = p.npts;
      previous = column;
      ++p.Npat;
      p.npts = 1;
      p.data_file(p.Npat).title = names[static_cast<std::size_t>(column)];
    }
    p.X(p.npts, p.Npat) = x;
    p.Y(p.npts, p.Npat) = y;
    float s = 0;
    if (column + 1 < n && deviation[static_cast<std::size_t>(column + 1)] &&
        number_of(f[static_cast<std::size_t>(column + 1)], s)) {
      p.sigY(p.npts, p.Npat) = s;
      p.sigma(p.Npat) = true;
    }
  }
  close_unit1();
  if (p.Npat > 0) p.nombre_de_points(p.Npat) = p.npts;
  if (!too_many.empty())
    return refuse("! More than " + std::to_string(xyy_limit) + " " + too_many + " in " + file + ": not loaded !");
  if (p.Npat == 0) return refuse("! No data in the XYY file " + file + " !");
  p.Lecture_ok = true;
  p.legend_X.text = names[0];
  p.change_legende = true;
}

}  // namespace tvm
