// The windowed binding of the engine's sink: message lines to the text area (or to the log
// of a sequential run), the two boxes through the kit, the live plot and the stop request.
// The windows repaint a few tens of times a second as the lines come and at each plot
// update; what the user does meanwhile (a menu command, Exit, the window's close) waits in
// the queue and is handled by the event loop when the run is over, as every message is, so
// none can start another run inside this one. A run is stopped from outside through the
// status file (Check_Stop_Request).
#include <chrono>
#include <deque>
#include <memory>
#include <ostream>

#include "kit/front_res/front_res.h"
#include "kit/front_res/window_messages.h"
#include "kit/qt/backend.h"
#include "refinement/gui/wkv2k_state.h"
#include "refinement/run/kv_run.h"
#include "runtime/units.h"

namespace wkv2k {

namespace {

namespace res = kit::res;
namespace box = kit::qt::box;

bool window_open() { return kit::qt::Backend::instance().main_window_open(); }

// Whether the windows repaint and take the user's input at this line: at most every
// Repaint_Interval_Ms (a repaint at each of a fast run's thousands of lines would cost more
// than the run itself).
bool windows_due() {
  GuiState& s = gui();
  const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count();
  if (s.Windows_Pumped_At_Ms >= 0 && now - s.Windows_Pumped_At_Ms < s.Repaint_Interval_Ms) return false;
  s.Windows_Pumped_At_Ms = now;
  return true;
}

// The windows repainted, and the user's input taken into the queue, during a run.
void pump_windows() { kit::qt::Backend::instance().pump(); }

// The message lines since the run last began a step (a " => Reading ..." line or a blank
// one), at most eight: what the engine wrote just before it stopped, which is why it stopped.
std::deque<std::string>& step_lines() {
  static std::deque<std::string> lines;
  return lines;
}
void note_step_line(const std::string& line) {
  std::deque<std::string>& lines = step_lines();
  const std::size_t first = line.find_first_not_of(' ');
  const std::string text = first == std::string::npos ? std::string() : fio::trim(line.substr(first));
  if (text.empty() || text.rfind("=> Reading", 0) == 0) lines.clear();
  if (!text.empty()) lines.push_back(text);
  if (lines.size() > 8) lines.pop_front();
}

// The stopping box of a run: the engine's bare "Program interrupted" follows the lines that
// say what was wrong, and the window closes with the program, so the box repeats them.
std::string stop_text(std::string_view msg) {
  const std::size_t first = msg.find_first_not_of(' ');
  const std::string bare = first == std::string_view::npos ? std::string() : fio::trim(msg.substr(first));
  if (bare != "Program interrupted" || step_lines().empty()) return std::string(msg);
  std::string text;
  for (const std::string& l : step_lines()) text += l + "\n";
  return text + bare;
}

// A line to the message unit: the text area (6) or the file the sequential mode opened.
void show_line(const std::string& area_line, const std::string& file_line) {
  note_step_line(area_line);
  kv::Front_State& f = kv::front();
  if (f.Message_Unit != 6) {
    if (fio::Unit* u = f.Units.find(f.Message_Unit)) {
      u->out() << file_line << '\n';
      return;
    }
  }
  Put_Text_Window(area_line);
  if (window_open() && windows_due()) pump_windows();
}

class WindowSink : public kv::Run_Sink {
 public:
  void message_line(std::string_view msg) override {
    show_line(kv::message_line_text(msg, kv::MessageForm::Window_Area),
              kv::message_line_text(msg, kv::MessageForm::Window_File));
  }
  void message_value(std::string_view msg, int32_t ival, float rval, int32_t sel) override {
    const std::string line = kv::message_value_text(msg, ival, rval, sel, kv::MessageForm::Window_Area);
    show_line(line, line);
  }
  void stop_warning(std::string_view msg) override {
    res::message_box(box::ok_only, box::icon_stop, 1, stop_text(msg), "Stop/Warning Box");
  }
  void error_box(std::string_view msg, std::string_view title) override {
    res::message_box(box::ok_only, box::icon_exclamation, 1, std::string(msg), std::string(title));
  }
  void update_live_plot(int32_t n) override {
    if (!window_open()) return;
    Update_Live_Plot(n);
    if (windows_due()) pump_windows();
  }
  void clear_live_plot() override {
    gui().Cycle_Reached = 0;  // a new run
    step_lines().clear();
    clear_plot_pane();
  }
  void reset_live_plot() override { gui().Plot_Reset = true; }
  void check_stop_request(int32_t& cycle) override {
    if (gui_links().Check_Stop_Request) gui_links().Check_Stop_Request(cycle);
  }

};

}  // namespace

void Put_Text_Window(std::string_view text) {
  GuiState& s = gui();
  const std::string line = fio::trim(text);
  s.Text_Area += line;
  s.Text_Area += "\r\n";
  if (s.Text_Pane != 0 && window_open()) res::write_pane(s.Text_Pane, line);
}

void bind_window_sink() {
  kv::bind_sink(std::make_shared<WindowSink>());
  res::bind_window_messages();
}

}  // namespace wkv2k
