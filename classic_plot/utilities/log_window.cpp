// The log window and file, and the start-up screen of the main window.
#include "classic_plot/utilities/log_window.h"

#include <ostream>
#include <string>

#include "classic_plot/records/tavimore_params.h"
#include "kit/front_items/drawing.h"
#include "kit/front_items/front_items.h"
#include "runtime/append_file.h"
#include "runtime/clock.h"
#include "runtime/format.h"

namespace tvm {

namespace it = kit::items;

std::string log_date_line() {
  const fio::DateTime t = fio::local_date_time();
  return fio::line("(a,i2.2,a,i2.2,a,i4.4,a,a,i2.2,a,i2.2,a,i2.2)", " Date: ", t.day, "/", t.month, "/", t.year,
                   "    ", " Time: ", t.hour, ":", t.minute, ":", t.second);
}

void write_log_file(std::string_view text) {
  Tavimore_params& p = tavimore_params();
  // The file is opened for each line; one that cannot be opened leaves the window's log.
  fio::AppendFile log;
  (void)log.open(p.log_file_name.trim());
  std::ostream& file = log.stream();
  if (!it::window_exists(p.log_file_window)) {
    const int32_t font = it::select_font("courier", 8);
    const int32_t icon = it::load_icon("tavimore_icon");
    p.log_file_window = it::open_text_window("Log file:", 0.55, 0.05, 0.40, 0.35, 26624, font, icon);
  }
  const std::string line = fio::trim(text);
  if (line.empty()) {
    file << " \n";
    it::append_line(p.log_file_window, " ");
  } else if (line[0] == '>') {
    file << " \n " << line << '\n';
    it::append_line(p.log_file_window, " ");
    it::append_line(p.log_file_window, line);
  } else {
    file << ' ' << line << '\n';
    it::append_line(p.log_file_window, line);
  }
  log.close();
  it::bring_to_front(p.log_file_window);
}

void write_log_header() {
  const std::string frame = " " + std::string(42, '*');
  for (const char* line :
       {" ", " ", frame.c_str(), " *                Tavimore                *", " *  a graphic tool for powder diffraction *",
        " *  Korvalin Suite: plotting of powder    *", " *  and single-crystal diffraction data   *", frame.c_str(),
        " "})
    write_log_file(line);
  write_log_file(log_date_line());
  write_log_file(" ");
}

int32_t introduction_proc(int32_t window) {
  const Tavimore_params& p = tavimore_params();
  struct Start_line {
    const char* text;
    int32_t points;
    int32_t style;
    double y;
  };
  constexpr int32_t italic = it::font_style::italic, bold = it::font_style::bold;
  static constexpr Start_line lines[] = {{"Tavimore,", 50, italic | bold, 0.3},
                                         {"a graphic tool for powder diffraction", 20, italic | bold, 0.5},
                                         {"[Version: Sept. 2012] ", 16, bold, 0.7}};
  const it::Surface s = it::begin_picture(window);
  for (const Start_line& l : lines) {
    it::set_font(s, it::make_font("Calibri", l.points, l.style));
    // Centred across the window, on the untouched background.
    const double width = it::text_extent(s, l.text).first;
    it::text(s, l.text, 0.5 - width / 2, l.y, p.back_text_color, -1);
  }
  it::end_picture(s);
  return 0;
}

}  // namespace tvm
