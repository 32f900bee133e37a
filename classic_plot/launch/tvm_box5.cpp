// The status file and its boxes. The polls pause between reads and let the kit handle its
// messages, so the boxes' buttons answer while a wait runs; a wait also ends when its box
// was closed or its time limit passed.
#include "classic_plot/records/dialog_state.h"
#include "classic_plot/launch/tvm_box5.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "classic_plot/records/launch_state.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/utilities/os_services.h"
#include "kit/core/os.h"
#include "kit/front_items/front_items.h"
#include "runtime/clock.h"
#include "runtime/files.h"
#include "runtime/fstr.h"
#include "runtime/input_file.h"

namespace tvm {

namespace it = kit::items;

namespace {

// The status line written whole; its result. A box waiting for the run opens in any case.
fio::Status write_status(const std::string& line) { return fio::write_file_atomic(korvalin_tmp_file(), line + '\n', true); }

// A modeless box writes its items back when it closes, so they live as long as the program.
it::DialogItems& stop_items() { return dialog_state().run_stop; }
it::DialogItems& question_items() { return dialog_state().run_question; }
it::DialogItems& wait_items() { return dialog_state().run_wait; }

int32_t open_box(it::DialogItems& items, const std::string& title, double x) {
  const Tavimore_params& p = tavimore_params();
  it::DialogPlacement at;
  at.x = x;
  at.width = 150;
  return it::dialog_box(items, title, at, true, p.dialog_box_font);
}

// Polls until the status leaves "waiting", the box `window` is gone or the limit passed.
void poll_until_end(const int32_t& window) {
  const Launch_state& s = launch_state();
  const int64_t start = fio::monotonic_nanoseconds();
  // The count of polls ends the wait too when the clock is held still.
  const double polls_allowed = s.wait_limit_seconds * 1000.0 / std::max(s.poll_ms, 1);
  for (int64_t polls = 0;; ++polls) {
    int32_t status = 0;
    lecture_korvalin_tmp(status);
    if (status != 0) return;
    if (window == 0 || !it::window_exists(window)) return;
    if (s.wait_limit_seconds > 0 &&
        (fio::elapsed_seconds(start) >= s.wait_limit_seconds || static_cast<double>(polls) >= polls_allowed))
      return;
    it::process_messages(s.poll_ms);
  }
}

}  // namespace

std::string korvalin_tmp_file() {
  const Tavimore_params& p = tavimore_params();
  if (!p.korvalin_getenv) return "korvalin.tmp";
  return p.korvalin_path_name.trim() + kit::os::separator() + "korvalin.tmp";
}

void lecture_korvalin_tmp(int32_t& status) {
  status = 0;
  const char* env = std::getenv("KORVALIN");
  const std::string folder = env ? fio::trim(env) : std::string();
  const std::string path = folder.empty() ? "korvalin.tmp" : folder + kit::os::separator() + "korvalin.tmp";
  if (!kit::os::file_exists(path)) return;
  fio::InputFile in(path, std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line)) return;  // unreadable or being rewritten: waiting
  if (!line.empty() && line.back() == '\r') line.pop_back();
  line = fio::trim(line.substr(std::min(line.find_first_not_of(' '), line.size())));
  if (line == "WAITING COMMAND") status = 0;
  else if (line == "NORMAL END OF KORVALIN") status = 1;
  else status = -1;
}

void stop_dialog_box() {
  Launch_state& s = launch_state();
  (void)write_status("WAITING COMMAND");
  close_window(s.stop_box);
  it::DialogItems& items = stop_items();
  items = {it::item(it::item_kind::button, "Stop Korvalin refinement", 0, 0, 130)};
  items[0].callback = [](it::DialogItem&) {
    stop_refinement();
    return 0;
  };
  s.stop_box = open_box(items, "", 0.2);
}

void stop_refinement() {
  // A stop request that cannot be written never reaches the run: said with the file and the
  // system's reason, so that the run is not taken for stopped.
  if (const fio::Status st = write_status("KORVALIN STOP REQUIRED"); !st.ok())
    tavimore_params().info_box = it::message_box(
        "! The file " + korvalin_tmp_file() + " cannot be written ! (" + fio::failure_reason(st) + ")", "Tavimore message:");
  waiting_proc();
}

void waiting_proc() {
  Launch_state& s = launch_state();
  close_window(s.stop_box);
  close_window(s.stop_question_box);
  close_window(s.wait_box);
}

void waiting_box() {
  Launch_state& s = launch_state();
  close_window(s.wait_box);
  it::DialogItems& items = wait_items();
  items = {it::item(it::item_kind::button, "Press button to continue", 0, 0, 130)};
  items[0].callback = [](it::DialogItem&) { return 0; };
  s.wait_box = open_box(items, "Press button to continue", 0.5);
  poll_until_end(s.wait_box);
  waiting_proc();
}

void stop_refinement_dialog_box() {
  Launch_state& s = launch_state();
  (void)write_status("WAITING COMMAND");
  close_window(s.stop_question_box);
  it::DialogItems& items = question_items();
  items = {it::item(it::item_kind::button, "Yes", 10, 10, 50), it::item(it::item_kind::button, "No", 70, 10, 50)};
  items[0].callback = [](it::DialogItem&) {
    stop_refinement();
    return 0;
  };
  s.stop_question_box = open_box(items, "Stop Korvalin refinement ?", 0.3);
  poll_until_end(s.stop_question_box);
  close_window(s.stop_question_box);
}

}  // namespace tvm
