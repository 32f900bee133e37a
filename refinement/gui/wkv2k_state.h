// The windowed build wkv2k: its own state (window size, panes, the directory file, the live
// plot's limits and picture, the zoom being dragged), the routines of its main window and of
// its live plot, and the hooks through which the file choice, the sequential mode and the
// stop request reach it. The run-wide values it sets (job and data-file codes, message unit,
// sequential flag, settings and working directories) are the run driver's, in Front_State.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "kit/core/graphics.h"
#include "kit/core/messages.h"
#include "kit/core/resources.h"
#include "runtime/fstr.h"
#include "runtime/path_text.h"

namespace wkv2k {

// Menu 30001 and its commands.
inline constexpr int32_t Main_Menu = 30001;
inline constexpr int32_t Cmd_Load = 40001, Cmd_Run = 40003, Cmd_Exit = 40004, Cmd_Sequential = 40005,
                         Cmd_Normal = 40006, Cmd_Edit_Pcr = 40007;
// The text area is the window's first text pane; the plot is its drawing area.
inline constexpr int32_t Text_Pane_Handle = 1, Plot_Pane_Handle = 1;
// The off-screen picture of the plot (a bitmap target of the kit's graphics).
inline constexpr int32_t Plot_Bitmap_Id = 1;

struct GuiState {
  float Shorten = 0.7f;              // share of the screen the window takes
  bool Job_Loaded = false;           // a job has run (or been loaded)
  fio::PathText Seq_Command_Line;    // the sequential mode's arguments, names whole; blank: ask in dialog 101
  bool Seq_Word_Blank = false;       // one of those arguments held a blank
  int32_t Text_Pane = 0, Plot_Pane = 0;
  bool Dir_File_Open = false;        // the directory file is open for rewriting
  int32_t Window_Width = 0, Window_Height = 0;  // the main window as opened, pixels
  // Everything appended to the text area, each line ended by CR LF.
  std::string Text_Area;

  // ---- live plot ----
  float Plot_Xmin = 0, Plot_Xmax = 0, Plot_Ymin = 0, Plot_Ymax = 0, Plot_Ymargin = 0;
  int32_t Plot_Bitmap = 0;           // 0 until the first drawing, then Plot_Bitmap_Id
  bool Plot_Ready = false;           // limits and frame have been set
  bool Plot_Reset = false;           // the next update recomputes limits and frame
  bool Plot_Limits_Valid = false;    // the limits came from data (not the empty frame)
  // The engine's cycle at the run's last plot update, shown in the plot's status line (the
  // engine sets its counter to NCY for the final calculations); 0 before any update.
  int32_t Cycle_Reached = 0;
  // A run's updates are drawn at most every Plot_Interval_Ms; one left undrawn is drawn when
  // the run ends (finish_live_plot).
  bool Plot_Pending = false;
  int64_t Plot_Drawn_At_Ms = -1;
  // The plot's units as the last frame set them: x, then y from bottom to top.
  double Frame_X1 = 0, Frame_X2 = 1, Frame_Y1 = 0, Frame_Y2 = 1;
  // What the plot pane shows: the picture last put there and the rubber band drawn over it.
  kit::gfx::DrawList Window_List;
  // The rectangles of the zoom being dragged, in the order drawn (cleared at each press).
  kit::gfx::DrawList Band_List;

  // During a run the windows repaint and take the user's input into the queue at most this
  // often (0: at every message line), and when they last did.
  int64_t Repaint_Interval_Ms = 100;
  int64_t Windows_Pumped_At_Ms = -1;

  // ---- the zoom rectangle (fractions of the plot pane, y up) ----
  bool Dragging = false;
  double Corner1_X = 0, Corner1_Y = 0, Corner_X = 0, Corner_Y = 0;

  void reset();
};
GuiState& gui();

// The directory file, open from start-up to Exit when Dir_File_Open is true.
std::fstream& dir_file();

// What the windowed build reaches through hooks: the parts bound later (file choice, the
// sequential mode, the stop request). Unbound, Load is cancelled, the sequential mode says so,
// and no stop request is ever found.
struct GuiLinks {
  std::function<bool()> Select_Pcr_And_Data_Files;  // true when the user cancelled
  std::function<void()> Sequential_Mode_Gui;
  std::function<void(int32_t&)> Check_Stop_Request;
};
GuiLinks& gui_links();

// The resources compiled from resources/wkv2k.kres.
const kit::ResourceSet& wkv2k_resources();

// ---- main window ------------------------------------------------------------------------

// The program's entry: the arguments as the process received them (without the program
// name). The kit must have been started. Returns the exit status when the user leaves; a
// stopping box ends it through fio::ProgramStop.
int32_t Refinement_Gui_Main(std::span<const std::string> args);
// Appends the text without trailing blanks, and CR LF, to the text area.
void Put_Text_Window(std::string_view text);
// dir receives the path up to and including its last separator (blank when none), name the
// rest. path and name may be the same variable.
void Split_Path_Name(const std::string& path, std::string& name, std::string& dir);
// One message of the event loop; false when the program ends (Exit or the window closed).
bool handle_message(const kit::Message& m);
// Binds the windowed sink of the engine and the library's boxes.
void bind_window_sink();
// The start-up before the window opens: settings and working directory, the directory file,
// the window's share of the screen. Exposed for the tests of its steps.
void read_start_settings(std::span<const std::string> args);
// The "shorten" value of the dimension file, 0.7 when absent or unusable.
float read_shorten(const std::string& dim_file);

// ---- file choice, sequential mode, stop requests --------------------------------------------

// Load in normal mode: the control file chosen (a ".new" one copied over its ".pcr" first)
// and, when the job needs one that is not found by name, pattern 1's data file. True when
// the user cancelled (or the copy failed).
bool Select_Pcr_And_Data_Files();
// The sequential mode over its arguments: "code datafile first last [f1..f5 [numfile]]", or
// blank to ask them in dialog 101.
void Sequential_Mode_Gui(std::string_view command);
// Dialog 101: everything blank, 0 or false unless it ends with OK.
struct SequentialOptions {
  std::string job, data, ext;
  int32_t first = 0, last = 0;
  bool keep[5] = {false, false, false, false, false};
};
SequentialOptions Sequential_Options_Dialog();
// The format that writes a text and n with no blanks before n: "(a,i1)" for 1..9 up to
// "(a,i8)" for 10000000..99999999, "(a,i9)" otherwise; width receives the digit count.
std::string Fmt_Int_Width(int32_t n, int32_t* width = nullptr);
// The status file's request, read once per cycle: a finish request makes the cycle the last
// (cycle := NCY + 1); a stop request ends the program after its box.
void Check_Stop_Request(int32_t& cycle);
// Binds the file choice, the sequential mode (for Load and for Run) and the stop request.
void bind_gui_parts();

// ---- live plot ----------------------------------------------------------------------------

void Update_Live_Plot(int32_t count);
// The smallest time between two drawings of a run's updates.
inline constexpr int64_t Plot_Interval_Ms = 250;
// The run's last update drawn, when the interval held it back.
void finish_live_plot();
void Set_Plot_Limits();
void Set_Plot_Frame();
// The plot pane cleared (the run's first step, and every frame).
void clear_plot_pane();
// Without the argument (the run's updates) the calculated curve carries the background; the
// main window's redraws pass one.
void Draw_Live_Pattern(std::optional<int32_t> redraw = std::nullopt);
// The plot's stored picture put back into the pane as it is.
void put_plot_bitmap();
// The drawing list of the plot's off-screen picture (empty before the first drawing).
const kit::gfx::DrawList& plot_bitmap_list();

}  // namespace wkv2k
