// The closing procedure of the main window. It sits with the writers because it saves
// the picked points and the plot file before the program ends.
#include "classic_plot/pattern_io/closing.h"

#include <string>

#include "classic_plot/pattern_io/plot_files.h"
#include "classic_plot/pattern_io/writers.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/utilities/log_window.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/utilities/output_files.h"
#include "kit/core/os.h"
#include "kit/front_items/front_items.h"
#include "runtime/files.h"
#include "runtime/format.h"

namespace tvm {

namespace it = kit::items;

namespace {

// The directory file: the data directory, and the last file chosen with its format number.
void write_directory_file() {
  Tavimore_params& p = tavimore_params();
  p.tavimore_dir = p.tavimore_path_name.trim() + kit::os::separator() + "tavimore.dir";
  if (!p.scroll_name.selected.blank()) get_name_directory(p.scroll_name.selected.view(), p.current_file, p.data_directory);
  std::string text = p.data_directory.trim() + '\n';
  if (!p.scroll_name.selected.blank()) text += p.current_file.trim() + '\n' + fio::line("(i4)", p.Num_file_format) + '\n';
  // Written whole or not at all, so that the next start never reads half a file.
  const fio::Status st = fio::write_file_atomic(p.tavimore_dir.trim(), text, true);
  p.ier = st.ok() ? 0 : 1;
  if (!st.ok()) {
    p.info_text = " Tavimore.dir can not be updated: please check the file properties !!";
    p.info_box = it::message_box(p.info_text.trim() + "\r" + save_failure(p.tavimore_dir.trim(), st), "Tavimore message: ");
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
  if (p.BG_num != 0) save_background_points();
  if (p.selected_points_number != 0) save_selected_points();
  if (command_file) return 1;
  if (!p.data_directory.blank() && !p.tavimore_path_name.blank()) write_directory_file();
  // The reflection-list window's scratch file bragg.hkl lies in the program's own temporary
  // folder and goes with the run; a bragg.hkl or info.hkl of the working directory is a user's
  // file and stays.
  if (p.log_file) {
    write_log_file("> Quit Tavimore");
    write_log_file(log_date_line());
    write_log_file(" ");
  }
  if (p.Npat != 0) save_as_pgf("last");
  program_exit(0);
}

}  // namespace tvm
