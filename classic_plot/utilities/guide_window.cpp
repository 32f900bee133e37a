// The guide windows and the guide's sections.
#include "classic_plot/utilities/guide_window.h"

#include <fstream>

#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/utilities/os_services.h"
#include "kit/core/os.h"
#include "kit/front_items/drawing.h"
#include "kit/front_items/front_items.h"
#include "runtime/fstr.h"
#include "runtime/input_file.h"

namespace tvm {

namespace it = kit::items;

namespace {

constexpr Guide_place section_place{0.4, 0.05, 0.57, 0.4};
constexpr std::size_t guide_line_width = 120;

std::string left_adjusted(const std::string& s) {
  const std::size_t at = s.find_first_not_of(' ');
  return at == std::string::npos ? std::string() : fio::trim(s.substr(at));
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

}  // namespace

std::string without_final_separators(std::string dir) {
  while (!dir.empty() && is_separator(dir.back())) dir.pop_back();
  return dir;
}

bool read_guide_line(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

int32_t open_guide_window(const std::string& title, const Guide_place& at) {
  // A fixed-width font keeps the columns of the guides and the settings file.
  const int32_t w = it::open_text_window(title, at.x, at.y, at.width, at.height, it::text_window_style,
                                         it::select_font("courier new", 8), it::load_icon("tavimore_icon"));
  register_drag_proc(w);
  return w;
}

std::string docs_file(const std::string& directory, const std::string& name) {
  const std::string dir = without_final_separators(fio::trim(directory));
  if (dir.empty()) return name;
  const char sep = kit::os::separator();
  return dir + sep + "docs" + sep + name;
}
void tavimore_ins_text(const std::string& from, const std::string& to) {
  Tavimore_params& p = tavimore_params();
  const std::string file = docs_file(p.tavimore_path_name.trim(), "tavimore.ins");
  close_window(p.Tavimore_ins_window);
  if (!kit::os::file_exists(file)) return;
  fio::InputFile in(file, std::ios::binary);
  if (!in) return;
  p.Tavimore_ins_window = open_guide_window("Tavimore.ins: " + file, section_place);
  const std::string start = left_adjusted(from), end = left_adjusted(to);
  std::string line, last;
  bool found = false, any = false;
  while (read_guide_line(in, line)) {
    if (line.size() > guide_line_width) line.resize(guide_line_width);
    last = line, any = true;
    if (left_adjusted(line) == start) {
      found = true;
      break;
    }
  }
  // Without the start heading, the window holds the last line read.
  if (any) it::append_line(p.Tavimore_ins_window, fio::trim(last));
  while (found && read_guide_line(in, line)) {
    if (line.size() > guide_line_width) line.resize(guide_line_width);
    if (left_adjusted(line) == end) break;
    it::append_line(p.Tavimore_ins_window, fio::trim(line));
  }
  it::scroll_to_line(p.Tavimore_ins_window, 1);
  it::flash_window(p.Tavimore_ins_window);
}

}  // namespace tvm
