// The generic graphics window: its start, message loop and commands, the title screen, the
// print-out and the export of the chart to PostScript (or, where the kit writes them,
// enhanced metafiles). The readers and the charts work on the same state.
#include "plot/generic_graphics/pelv_generic_graphics.h"

#include <algorithm>
#include <string>

#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "kit/qt/backend.h"
#include "murvlib/murv_messages.h"
#include "plot/generic_graphics/pelv_generic_graphics_detail.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/graphics/pelv_graphics_detail.h"
#include "plot/io/pelv_io_files.h"
#include "plot/preferences/pelv_preferences.h"
#include "plot/state/pelv_generic_graphics_state.h"
#include "plot/state/pelv_initialize_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "runtime/fstr.h"

namespace pelv {
namespace {

namespace gfx = kit::gfx;
namespace res = kit::res;

// Drives the generic graphics window over one shared state: opening it, handling its messages and
// menu commands, and drawing, printing or exporting its chart. A file is read according to its
// extension into that state, and the redraw then picks the chart by plot type. The same redraw
// serves window and paper: while a hard copy is being made, a flag in the state keeps it from
// selecting or updating the window. The window handle is positive while the window is open and -1
// after it closes, and the drawing steps test it first.
constexpr int32_t Blue = rgb(0, 0, 255), White = rgb(255, 255, 255);
constexpr int32_t Hard_Copy_Target = 2;
constexpr const char* Incompatible = "Incompatible format for Graphics representation!";

Generic_Graphics_State& gg() { return generic_graphics; }

bool window_open() { return gg().window_handle > 0 && res::drawing_window_open(gg().window_handle); }

// Makes the hard-copy target current for the life of the object. The flag and the target must
// change together, since the redraw steps decide by the flag whether to select the window, which
// would take the drawing away from the copy.
struct Hard_Copy_Scope {
  gfx::Graphics& g;
  Hard_Copy_Scope(int32_t w, int32_t h) : g(res::graphics()) {
    g.push(gfx::TargetKind::HardCopy, Hard_Copy_Target, w, h);
    // Starts from an empty list, so the copy holds just what is drawn within this scope.
    g.current().list.clear();
    gg().hard_copy_active = true;
  }
  ~Hard_Copy_Scope() {
    gg().hard_copy_active = false;
    // The previous target is restored before the hard-copy one is dropped, so the current target
    // is not the one being removed.
    g.pop();
    g.drop_target(gfx::TargetKind::HardCopy, Hard_Copy_Target);
  }
};

// The chart drawn into a hard-copy target of the window's size: its drawing list and size.
struct Chart_Copy {
  gfx::DrawList list;
  int32_t width = 1, height = 1;
};
Chart_Copy draw_chart_copy() {
  // Without an open window the default size, 1000 by 600, is used.
  const auto [ww, wh] = window_open() ? res::window_drawing_size(gg().window_handle)
                                      : std::pair<int32_t, int32_t>{Generic_Width, Generic_Height};
  Chart_Copy c;
  // A window with no drawing area would report 0; at least 1 by 1 keeps the target usable.
  c.width = std::max(1, ww), c.height = std::max(1, wh);
  Hard_Copy_Scope scope(c.width, c.height);
  Redraw_Generic_Plot();
  // The list must be copied while the scope lives: its destructor drops the target that owns it.
  c.list = scope.g.current().list;
  return c;
}

// The chart written as `kind`.
bool write_chart(res::PictureFile kind, const std::string& file) {
  const Chart_Copy c = draw_chart_copy();
  return res::save_picture(c.list, kind, file, c.width, c.height);
}

// Empties the text buffer and the curve choices of a sequential file. The curves and their count
// stay; a caller that wants them gone resets the state as well.
void release_lists() {
  Generic_Graphics_State& s = gg();
  s.text_lines.clear();
  s.line_count = 0;
  s.seq_blocks.clear();
  s.seq_var_names.clear();
  for (auto* l : {&s.seq_x_choice, &s.seq_y_choice, &s.seq_err_choice, &s.seq_mark_choice, &s.seq_legend_choice})
    l->clear();
  s.seq_lists_ready = false;
}

// Reads `name` by its extension (already stored in file_name); false after a failure.
bool read_by_extension(const std::string& name, bool fresh) {
  const std::string ext = Generic_Extension(name);
  // The readers return true on failure, hence the negation. The fresh flag matters for .seq alone;
  // a .gdf file is read again each time.
  if (ext == ".gdf") return !Read_GDF_File(name);
  if (ext == ".seq") return !Read_Sequential_Results(name, fresh);
  murv::Show_Error_Box(Incompatible);
  return false;
}

void open_window() {
  res::ChildWindow child;
  child.title = "Generic Graphics on Tavimore";
  child.x = 0, child.y = 0;
  child.width = Generic_Width, child.height = Generic_Height;
  child.menu = Generic_Menu;
  gg().window_handle = res::open_drawing_window(child);
  res::put_toolbar(gg().window_handle, 1, Generic_Toolbar);
  res::select_window(gg().window_handle);
}

// The text's style bits as the kit counts them, given to the text just drawn.
void styled_text(gfx::Graphics& g, double x, double y, const std::string& text, int32_t style) {
  g.text(x, y, text);
  std::vector<gfx::Command>& cmds = g.current().list.commands;
  // The style goes to the last command of the list, so it is set just when that command really is
  // a text.
  if (!cmds.empty() && cmds.back().kind == gfx::CmdKind::Text) cmds.back().font_style = style;
}

}  // namespace

std::string Generic_Extension(std::string_view name) {
  const std::size_t slash = name.find_last_of("/\\");
  const std::size_t dot = name.rfind('.');
  // A dot before the last separator belongs to a directory: "run.v2/data" has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return "";
  // At most four characters count, dot included: "a.GDF" and "a.gdfx" both give ".gdf".
  return fio::lower(fio::trim(name.substr(dot, 4)));
}

std::string Generic_Export_Name(std::string_view name, std::string_view kind) {
  const std::string trimmed = fio::trim(name);
  const std::size_t slash = trimmed.find_last_of("/\\");
  const std::size_t dot = trimmed.rfind('.');
  // A dot of a directory's name is no extension: the file part's own dot counts.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return trimmed + "." + std::string(kind);
  // Only the last dot's ending is replaced: "run.a.gdf" with "ps" becomes "run.a.ps".
  return trimmed.substr(0, dot + 1) + std::string(kind);
}

void Reset_Generic_State() {
  Generic_Graphics_State& s = gg();
  gfx::Graphics& g = res::graphics();
  // These calls act on the currently selected target, so the window has to be selected before a
  // reset.
  g.area(0, 0, 1, 1);
  g.units(0, 0, 1, 1);
  g.clip_off();
  s.plot_type = "polyl";
  s.show_legend.fill(0);
  s.show_errbar.fill(0);
  s.show_marker.fill(0);
  s.curve_legend.fill(fio::FStr<40>());
  // Zero curves is what later makes an expose or resize show the title screen, and print and
  // export do nothing. The value arrays are left as they are.
  s.nplots = 0;
  s.npoints.fill(0);
  s.title = "";
  s.legend_x = "";
  s.legend_y = "";
  s.file_name = "";
}

void Draw_Generic_Title() {
  // Draws into the hard copy if one is being made, else needs an open window; with neither it
  // returns quietly.
  if (!gg().hard_copy_active && !window_open()) return;
  const bool on_window = !gg().hard_copy_active;
  if (on_window) res::select_window(gg().window_handle);
  gfx::Graphics& g = res::graphics();
  detail::whole_target(g);
  g.clear(White);
  g.colour_rgb(Blue);
  g.justify(gfx::Justify::Centre);
  g.font(101);
  g.char_size(0.05, 0.07);
  styled_text(g, 0.5, 0.6, std::string(startup.Program_Name.trimmed()), 1);
  g.char_size(0.02, 0.04);
  styled_text(g, 0.5, 0.5, "Generic Graphics Mode", 3);
  g.char_size(0.015, 0.03);
  styled_text(g, 0.5, 0.2,
              std::string(startup.Program_Version.trimmed()) + "  " + std::string(startup.Program_Date.trimmed()), 1);
  // Centring was for the title alone; text drawn later starts from left justification.
  g.justify(gfx::Justify::Left);
  if (on_window) res::update_window(gg().window_handle);
}

void Redraw_Generic_Plot() {
  const Generic_Graphics_State& s = gg();
  if (!gg().hard_copy_active && !window_open()) return;
  const bool on_window = !gg().hard_copy_active;
  // A reading that failed after N_PLOTS may leave more curves than the arrays hold: the
  // window then shows the title screen rather than curves that were never read.
  if (!detail::curves_ready()) {
    if (on_window) Draw_Generic_Title();
    return;
  }
  if (on_window) res::select_window(s.window_handle);
  // An unknown word matches no branch and draws nothing, though the window is still updated.
  const std::string type(s.plot_type.trimmed());
  if (type == "polyl") Plot_Generic_Polyline();
  else if (type == "histo") Plot_Generic_Histogram();
  else if (type == "polar") Plot_Generic_Polar();
  else if (type == "piech") Plot_Generic_Pie();
  if (on_window) res::update_window(s.window_handle);
}

int32_t Open_Generic_File() {
  std::string name = kit::os::current_directory() + std::string(startup.Path_Sep.trimmed()) + ".gdf";
  res::select_file(kit::qt::file_flags::must_exist, "Generic Data Files|*.gdf;*.seq|", "Generic Data Files", name);
  if (res::exit_button() != 1) return 1;
  // Stored before the reading, so after a failed one Reload tries this same file again.
  gg().file_name = fio::trim(name);
  return read_by_extension(std::string(gg().file_name.trimmed()), true) ? 0 : 1;
}

void Print_Generic_Plot() {
  if (gg().nplots < 1) return;
  // The hard-copy options for the printer; the user may pick a file driver there instead.
  res::HardCopyOptions o;
  o.driver = res::HardCopyDriver::Printer;
  // A cancelled options dialog ends the command without a message.
  if (!res::hard_copy_options(o)) return;
  if (o.driver == res::HardCopyDriver::Printer) {
    const Chart_Copy c = draw_chart_copy();
    if (!res::print_picture(c.list, c.width, c.height)) murv::Show_Error_Box(res::print_problem("The plot"));
    return;
  }
  const std::string file = fio::trim(o.file);
  if (file.empty()) {
    murv::Show_Error_Box("Incorrect Filename: no file name was given");
    return;
  }
  // Tested before the chart is drawn or the file written; a refused name ends the command here.
  if (output_refused(file)) return;
  if (!write_chart(detail::picture_kind(o.driver), file))
    murv::Show_Error_Box("The picture could not be written to " + file + ": " + res::save_problem());
}

void Export_Generic_Graphics(std::string_view kind) {
  if (gg().nplots < 1) return;
  std::string name;
  res::select_file(kit::qt::file_flags::save, "Graphic Plot File|*.ps; *.emf|", "Export Graphics Files", name);
  if (res::exit_button() != 1 || fio::trim(name).empty()) return;
  // The menu command decides the format, not the typed ending: "plot.ps" exported as "emf" is
  // written to "plot.emf".
  const std::string file = Generic_Export_Name(name, kind);
  const auto picture = kind == "emf" ? res::PictureFile::Emf : res::PictureFile::PostScript;
  if (output_refused(file)) return;
  if (!write_chart(picture, file))
    murv::Show_Error_Box("The picture could not be written to " + file + ": " + res::save_problem());
}

int32_t Generic_Graphics_Menu(int32_t command) {
  Generic_Graphics_State& s = gg();
  switch (command) {
    case Generic_Open:
      if (Open_Generic_File() != 0) return 1;
      Redraw_Generic_Plot();
      return 0;
    case Generic_Reload: {
      // With no file name stored there is nothing to reload, so the command turns into Open and
      // returns its result.
      if (s.file_name.blank()) return Generic_Graphics_Menu(Generic_Open);
      // Passing false lets a sequential file offer its curve choice again on the lists already
      // read.
      if (!read_by_extension(std::string(s.file_name.trimmed()), false)) return 1;
      Redraw_Generic_Plot();
      return 0;
    }
    case Generic_Close:
      release_lists();
      // The reset also blanks the file name, so a Reload after Close asks for a file.
      Reset_Generic_State();
      Draw_Generic_Title();
      return 0;
    case Generic_Print: Print_Generic_Plot(); return 0;
    case Generic_Export_PS: Export_Generic_Graphics("ps"); return 0;
    case Generic_Export_EMF: Export_Generic_Graphics("emf"); return 0;
    case Generic_Preferences:
      Preferences_Dialog(s.window_handle);
      if (window_open()) res::select_window(s.window_handle);
      return 0;
    case Generic_Exit:
      release_lists();
      if (window_open()) res::close_drawing_window(s.window_handle);
      // Set after the closing, which needs the handle; -1 then marks the window as gone for later
      // calls.
      s.window_handle = -1;
      return -1;
    default: return 0;
  }
}

void Start_Generic_Graphics(std::optional<bool> ask_file) {
  // Opening selects the new window, and the reset after it sets that window's drawing units; the
  // order matters.
  open_window();
  Reset_Generic_State();
  // Three cases: no value shows the title, true asks for a file, false draws nothing. After a
  // cancel or failed reading nothing is drawn here either; the next expose does it.
  if (!ask_file) {
    Draw_Generic_Title();
  } else if (*ask_file) {
    if (Open_Generic_File() == 0) Redraw_Generic_Plot();
  }
}

bool Generic_Graphics_Message(const kit::Message& m) {
  Generic_Graphics_State& s = gg();
  // Every message of the program comes here while the mode runs: only the window's count.
  if (m.win != s.window_handle) return true;
  switch (m.kind) {
    // Just -1 ends the loop; a failed or cancelled command returns 1 and the mode goes on.
    case kit::MsgKind::MenuSelect: return Generic_Graphics_Menu(m.value1) != -1;
    case kit::MsgKind::Resize:
    case kit::MsgKind::Expose:
      if (s.nplots < 1) Draw_Generic_Title();
      else Redraw_Generic_Plot();
      return true;
    case kit::MsgKind::CloseRequest:
      // The window goes; the curves and lists stay until the next start.
      res::close_drawing_window(s.window_handle);
      // No drawing may follow on this handle; false ends the message loop.
      s.window_handle = -1;
      return false;
    default: return true;
  }
}

void Generic_Graphics_Main(std::optional<bool> ask_file) {
  Start_Generic_Graphics(ask_file);
  while (Generic_Graphics_Message(res::wait_message())) {
  }
  // Back to the root window: it is the drawing target again and shows its picture.
  res::select_window(0);
  Repaint_Window();
}

}  // namespace pelv
