// The log window and file, the start-up screen and the closing procedure of the main window.
#include "classic_plot/utilities/log_window.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "classic_plot/utilities/macros.h"
#include "classic_plot/shell/services.h"
#include "classic_plot/records/tavimore_params.h"
#include "kit/core/os.h"
#include "kit/front_items/drawing.h"
#include "kit/front_items/front_items.h"
#include "runtime/clock.h"
#include "runtime/format.h"
#include "runtime/files.h"

namespace tvm {

namespace it = kit::items;

namespace {

// " Date: dd/mm/yyyy     Time: hh:mm:ss" from the run time's clock.
std::string date_line() {
  const fio::DateTime t = fio::local_date_time();
  return fio::line("(a,i2.2,a,i2.2,a,i4.4,a,a,i2.2,a,i2.2,a,i2.2)", " Date: ", t.day, "/", t.month, "/", t.year,
                   "    ", " Time: ", t.hour, ":", t.minute, ":", t.second);
}

}  // namespace

void write_log_file(std::string_view text) {
  Tavimore_params& p = tavimore_params();
  // The file is opened for each line; one that cannot be opened leaves the window's log.
  std::ofstream file(p.log_file_name.trim(), std::ios::app | std::ios::binary);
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
  file.close();
  it::bring_to_front(p.log_file_window);
}

void write_log_header() {
  const std::string frame = " " + std::string(42, '*');
  for (const char* line :
       {" ", " ", frame.c_str(), " *                Tavimore                *", " *  a graphic tool for powder diffraction *",
        " *  Korvalin Suite: plotting of powder    *", " *  and single-crystal diffraction data   *", frame.c_str(),
        " "})
    write_log_file(line);
  write_log_file(date_line());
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

namespace {

// The directory file: the data directory, and the last file chosen with its format number.
void write_directory_file() {
  Tavimore_params& p = tavimore_params();
  p.tavimore_dir = p.tavimore_path_name.trim() + kit::os::separator() + "tavimore.dir";
  if (!p.scroll_name.selected.blank()) get_name_directory(p.scroll_name.selected.view(), p.current_file, p.data_directory);
  std::string text = p.data_directory.trim() + '\n';
  if (!p.scroll_name.selected.blank()) text += p.current_file.trim() + '\n' + fio::line("(i4)", p.Num_file_format) + '\n';
  // Written whole or not at all, so that the next start never reads half a file.
  const bool written = fio::write_file_atomic(p.tavimore_dir.trim(), text, true).ok();
  p.ier = written ? 0 : 1;
  if (!written) {
    p.info_text = " Tavimore.dir can not be updated: please check the file properties !!";
    p.info_box = it::message_box(p.info_text.trim(), "Tavimore message: ");
  }
}

}  // namespace

int32_t shutdown_check(int32_t window) {
  Tavimore_params& p = tavimore_params();
  p.click_on_ok = true;
  // The plot window of a command file only closes (no quit question): the file goes on with
  // its next line and the program ends after its last.
  const bool command_file = p.run_tavimore_by_command_file;
  if (window == p.fenetre_principale && !p.skip_exit_message && !command_file) {
    const int32_t answer = it::message_box("Do you really want to quit Tavimore?", "Tavimore message: ",
                                           it::box_style::yes_no | it::box_style::question);
    if (answer == it::box_answer::no) {
      p.click_on_ok = false;
      return 0;
    }
  }
  if (p.BG_num != 0) services().save_background_points();
  if (p.selected_points_number != 0) services().save_selected_points();
  if (command_file) return 1;
  if (!p.data_directory.blank() && !p.tavimore_path_name.blank()) write_directory_file();
  // The scratch files of the reflection-list window, removed here (no command processor).
  for (const char* scratch : {"bragg.hkl", "info.hkl"}) {
    std::error_code ec;
    if (std::filesystem::exists(scratch, ec)) std::filesystem::remove(scratch, ec);
  }
  if (p.log_file) {
    write_log_file("> Quit Tavimore");
    write_log_file(date_line());
    write_log_file(" ");
  }
  if (p.Npat != 0) services().save_as_pgf("last");
  program_exit(0);
}

}  // namespace tvm
