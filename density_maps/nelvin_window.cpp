// The window's side of nelvin's commands: the kit's chooser, boxes and status bar behind
// NelvinUi, orvast's run with the windows repainting, the title screen, About and help, the
// listing viewer and the hard copy of a text file.
#include <algorithm>
#include <filesystem>

#include "density_maps/nelvin_plot.h"
#include "density_maps/nelvin_window.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "kit/qt/backend.h"  // file_flags
#include "murvlib/murv_messages.h"
#include "runtime/files.h"

namespace nelvin {

namespace res = kit::res;
namespace gfx = kit::gfx;

namespace {

// The kit's chooser flags for the ones the commands name: 10 open, 11 save, 34 print.
int32_t chooser_flags(int flags) {
  namespace f = kit::qt::file_flags;
  // Only 11 is told apart. Every other number, 10 and 34 among them, asks for a file that already
  // exists.
  if (flags == 11) return f::save | f::prompt_on_overwrite;
  return f::must_exist;
}

// Red is in the lowest byte and blue in the highest, which is why blue is 0xFF0000.
constexpr int32_t blue = 0xFF0000, black = 0x000000, white = 0xFFFFFF;

}  // namespace

// Built on the first call and shared by all later ones, so the commands here see the same state,
// gs included.
NelvinProgram& program() {
  static NelvinProgram p;
  return p;
}

WindowUi& window_ui() {
  static WindowUi ui;
  return ui;
}

std::optional<std::string> WindowUi::select_file(std::string_view filter, std::string_view title, int flags,
                                                  std::string_view start) {
  // name carries the suggested start into the chooser and the chosen file out. It is meaningful
  // only when the exit button is 1; otherwise the caller gets an empty optional.
  std::string name(start);
  res::select_file(chooser_flags(flags), std::string(filter), std::string(title), name);
  if (res::exit_button() != 1) return std::nullopt;
  return name;
}

void WindowUi::error_box(std::string_view text) { murv::Show_Error_Box(text); }

void WindowUi::status_text(int field, std::string_view text) { res::status_bar_text(field, std::string(text)); }

// The box is modeless so that control returns to the caller while orvast runs, and the repaint
// makes it appear before the work starts. Hiding a box that was never loaded only restores the
// cursor.
void WindowUi::running_box(bool shown) {
  if (shown) {
    res::set_cursor(0, res::CursorShape::Busy);
    res::load_dialog(ctl::running);
    res::show_dialog(res::Show::Modeless);
    res::repaint_windows();
    return;
  }
  if (res::dialog_loaded(ctl::running)) {
    // unload_dialog takes no identifier and acts on the selected dialog, so the selection has to
    // come first.
    res::select_dialog(ctl::running);
    res::unload_dialog();
  }
  res::set_cursor(0, res::CursorShape::Arrow);
}

// The main window's commands: those of menu 30001. The plot window's own commands that the
// loaders also name take their states when that window is built.
bool main_window_command(int32_t command) {
  // The list is collected once, on the first call, and kept for the life of the program.
  static const std::vector<int32_t> commands = [] {
    std::vector<int32_t> out;
    // Held in a std::function so that the lambda can call itself by name for nested menus. Entries
    // that are not items add no command, but their children are still visited.
    const std::function<void(const std::vector<kit::MenuEntry>&)> walk = [&](const std::vector<kit::MenuEntry>& es) {
      for (const kit::MenuEntry& e : es) {
        if (e.kind == kit::MenuEntry::Kind::Item) out.push_back(e.command);
        walk(e.children);
      }
    };
    walk(nelvin_resources().menus.at(ctl::menu).entries);
    return out;
  }();
  return std::find(commands.begin(), commands.end(), command) != commands.end();
}

// A command outside the main menu is ignored silently, so loaders may name the plot window's
// commands too.
void WindowUi::menu_state(int command, bool enabled) {
  if (main_window_command(command)) res::command_enable(0, command, enabled);
}

void WindowUi::progress_box(bool shown) {
  if (shown) {
    res::set_cursor(0, res::CursorShape::Busy);
    res::load_dialog(ctl::loading);
    // The bar is put to 0 between loading and showing, so the box does not appear with another
    // value.
    res::put_value(ctl::loading_bar, 0);
    res::show_dialog(res::Show::Modeless);
    return;
  }
  if (res::dialog_loaded(ctl::loading)) {
    res::select_dialog(ctl::loading);
    res::unload_dialog();
  }
  res::set_cursor(0, res::CursorShape::Arrow);
}

void WindowUi::progress_value(int32_t percent) {
  // Progress reported before the box is loaded or after it is unloaded is dropped, so callers need
  // not track whether it is up.
  if (!res::dialog_loaded(ctl::loading)) return;
  res::select_dialog(ctl::loading);
  res::put_value(ctl::loading_bar, percent);
  res::repaint_windows();
}

void WindowUi::reset_plot_state() { Reset_Fourier_Plot_State(); }

// Overrides the caller's wait setting: the process is started without waiting, and the wait is
// done here with a callback that repaints the windows meanwhile. A failed start or an already
// finished process is returned at once.
fio::ProcessResult run_process_repainting(const std::vector<std::string>& argv, const fio::ProcessOptions& options) {
  fio::ProcessOptions o = options;
  o.wait = false;
  fio::ProcessResult r = fio::start_process(argv, o);
  if (!r.status.ok() || r.finished) return r;
  return fio::wait_process(r.pid, [] { res::repaint_windows(); }, 100);
}

// ==== Title screen, About, help ==============================================================

void Draw_Fourier_Title_Screen() {
  res::select_window(0);
  draw_fourier_title_picture();
  res::update_window(0);
}

void draw_fourier_title_picture() {
  gfx::Graphics& g = res::graphics();
  // Area and units both run from 0 to 1, so the positions below are fractions of the picture, and
  // 0.5 with centred text is the middle of the line.
  g.area(0, 0, 1, 1);
  g.units(0, 0, 1, 1);
  g.clear(white);
  g.justify(gfx::Justify::Centre);
  g.font(103);
  g.char_size(0.04, 0.1);
  g.colour_rgb(blue);
  g.text(0.5, 0.6, std::string("Nelvin Program ") + Fourier_Version);
  g.char_size(0.018, 0.05);
  g.text(0.5, 0.5, "A graphical tool for Fourier Maps");
  g.text(0.5, 0.45, "(X-ray & Neutron Data)");
  // The settings later drawing expects.
  g.justify(gfx::Justify::Left);
  g.font(101);
  g.char_size(0.013333, 0.04);
  g.colour_rgb(black);
}

// The texts are filled in after loading and before showing. Messages other than OK or a close
// request for this dialog are discarded, and the dialog is unloaded only after the loop ends.
void Show_Fourier_About() {
  res::load_dialog(ctl::about);
  res::put_text(ctl::about_date, Fourier_Release_Date);
  res::put_text(ctl::about_version, Fourier_Version);
  res::show_dialog(res::Show::Modal);
  for (;;) {
    const kit::Message m = res::wait_message();
    if ((m.kind == kit::MsgKind::PushButton && m.value1 == kit::id_ok) ||
        (m.kind == kit::MsgKind::CloseRequest && m.win == ctl::about))
      break;
  }
  res::select_dialog(ctl::about);
  res::unload_dialog();
}

// With suite directory /opt/kv and separator / this gives /opt/kv/Html/orvast.html; under WIND,
// C:\kv gives C:\kv\Help\orvast.chm. An empty directory would yield a path from the root, so
// Show_Fourier_Help checks for that first.
std::string fourier_help_path(const Fourier_Gui_State& gs) {
  const std::string s(1, gs.separator);
  const std::string base = std::string(fio::trim_view(gs.suite_directory)) + s;
  const std::string path = gs.system_word.trimmed() == "WIND" ? base + "Help" + s + "orvast.chm"
                                                              : base + "Html" + s + "orvast.html";
  return path;
}

void Show_Fourier_Help() {
  const Fourier_Gui_State& gs = program().gs;
  if (fio::trim_view(gs.suite_directory).empty()) return;
  res::show_help(fourier_help_path(gs));
}

// ==== The listing viewer and the hard copy =====================================================

void View_Fourier_Output() {
  Fourier_Gui_State& gs = program().gs;
  // Only a positive viewer is a window that can be closed; -1 means the viewer has been asked for
  // but none is open.
  if (gs.viewer == 0) gs.viewer = -1;
  const std::string path = fourier_listing_file(gs, window_ui());
  if (path.empty()) return;
  std::string text;
  // The listing is read before the old viewer is closed, so a file that cannot be read leaves the
  // previous listing on screen.
  if (const fio::Status st = fio::read_file(path, text); !st.ok()) {
    murv::Show_Error_Box("The file " + path + " cannot be read (" + fio::failure_reason(st) + ")");
    return;
  }
  // One viewer: a later listing replaces what it shows.
  if (gs.viewer > 0) res::close_child_window(gs.viewer);
  gs.viewer = res::open_child_window("View of calculations", 0, true);
  res::child_insert_text(gs.viewer, 0, text);
}

void Print_Fourier_File() {
  std::string name;
  res::select_file(chooser_flags(34), "Fourier files|*.inp;*.out;*.fout|", "Print Fourier Files", name);
  // Both checks are needed: the chooser may be cancelled, or accepted with a blank name.
  if (res::exit_button() != 1 || fio::trim_view(name).empty()) return;
  res::HardCopyOptions options;
  options.driver = res::HardCopyDriver::Printer;
  options.landscape = false;
  // The options dialog can change the driver preset above, which is why it is tested again
  // afterwards.
  if (!res::hard_copy_options(options, "Print Fourier Files")) return;
  // A text file goes to the printer; the picture drivers take drawings only.
  if (options.driver != res::HardCopyDriver::Printer) {
    murv::Show_Error_Box("A text file is printed on the printer only");
    return;
  }
  if (!res::print_text_file(name)) murv::Show_Error_Box(res::print_problem("The file " + name));
}

}  // namespace nelvin

// Made by the resource compiler from resources/nelvin.kres.
const kit::ResourceSet& nelvin_resources_set();

// Defined after the namespace is closed because nelvin_resources_set is a global function;
// declared inside nelvin, it would name a different one and fail to link.
const kit::ResourceSet& nelvin::nelvin_resources() { return nelvin_resources_set(); }
