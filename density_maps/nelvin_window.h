// nelvin's window: the main window with its menu, toolbar and status bar, the commands of its
// event loop, the boxes it shows, the edit pages and the plot window's commands (the plot
// window itself is in nelvin_plot.h). The
// program's records (state, job, map, settings) live in one instance
// that every routine of the window reaches through program().
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "density_maps/nelvin.h"
#include "density_maps/nelvin_section.h"
#include "kit/core/resources.h"
#include "kit/core/messages.h"

namespace nelvin {

inline constexpr const char* Fourier_Release_Date = "March - 2007";
inline constexpr const char* Fourier_Version = "04.06";

// The program's records, one instance.
struct NelvinProgram {
  Fourier_Gui_State gs;
  Fourier_Job job;
  Fourier_Map_Data map;
  Fourier_Gui_Settings settings;
  NelvinEnv env;
  Fourier_Plot_State plot;
  Section_Grid section;
  Isosurface_List iso;
  BondOverlay overlay;
  void reset() { *this = NelvinProgram{}; }
};
NelvinProgram& program();

// The window's side of what the commands ask of the user: the kit's file chooser, error box,
// status bar, the boxes 107 and 111, and the command states of menu and toolbar.
struct WindowUi : NelvinUi {
  std::optional<std::string> select_file(std::string_view filter, std::string_view title, int flags,
                                         std::string_view start) override;
  void error_box(std::string_view text) override;
  void status_text(int field, std::string_view text) override;
  void running_box(bool shown) override;
  void menu_state(int command, bool enabled) override;
  void progress_box(bool shown) override;
  void progress_value(int32_t percent) override;
  void reset_plot_state() override;
};
WindowUi& window_ui();
// Whether the command is one of menu 30001 (and so of the main window).
bool main_window_command(int32_t command);

// orvast started and waited for while the windows keep repainting.
fio::ProcessResult run_process_repainting(const std::vector<std::string>& argv, const fio::ProcessOptions& options);

// The program's entry: start-up, the command-line file, the event loop until Exit or Quit.
int Fourier_Gui_Main(const std::vector<std::string>& args);
// One command of menu 30001 (or of the toolbar); false when it ends the program.
bool fourier_gui_command(int32_t command);
// The exit sequence: the questions about unsaved edits and settings, the directory file.
void exit_fourier_gui();

void Show_Fourier_About();
void Show_Fourier_Help();
// The help page: suite directory, Help/orvast.chm on Windows, Html/orvast.html elsewhere.
std::string fourier_help_path(const Fourier_Gui_State& gs);
void Draw_Fourier_Title_Screen();
// The title screen's drawing on the current target, in the unit square of the whole target.
void draw_fourier_title_picture();

void New_Fourier_Job();
void Print_Fourier_File();
void View_Fourier_Output();

const kit::ResourceSet& nelvin_resources();

// Tests: sees an empty message before the loop and each message after it was handled.
std::function<void(const kit::Message&)>& loop_probe();
// Tests: sees each message of the Input Data dialog after it was handled, the dialog selected.
std::function<void(const kit::Message&)>& page_probe();

// ==== Edit pages ============================================================================

// The Input Data dialog with its eight tabs: without a page a new job (every tab empty); -1
// the whole job at the first tab; a tab's dialog number the job opened at that tab. OK reads
// the tabs in order, keeping the dialog open at the first that fails (its message shown);
// Cancel sets the cancel mark, OK with a page the modified mark.
void Edit_Fourier_Page(std::optional<int32_t> page = std::nullopt);
// The Edit menu's commands: the dialog at their page, then the menu states.
void Edit_Fourier_Page_Command(int32_t command);

// ==== Plot window commands ==================================================================
// The pointer, the mouse over every picture, the atoms, the level, limit, layer and plane
// dialogs, the isosurface view and the exports.
void Toggle_Fourier_Pointer();
void Fourier_Plot_Mouse(const kit::Message& m);
void Toggle_Fourier_Atoms();
void Draw_Fourier_Atoms();
void Fourier_Limits_Dialog();
void Fourier_Levels_Dialog();
void Fourier_Layers_Dialog();
void Reset_Fourier_Plot();
void Fourier_Plane_Dialog();
// The levels dialog's colour set (dialog 112) and line styles (dialog 117).
void Level_Colours_Dialog();
void Level_Style_Dialog();
// The summing ranges of a From/To interval a, b of the layers dialog: "" when set (summing
// on), else the error's text with summing off and one range.
std::string set_summing_ranges(Fourier_Plot_State& ps, float a, float b);
// The atoms (and with the peaks flag the peaks) near the section drawn into `g` in the
// section's plot units as discs of 15 of the target's `width` pixels with their labels:
// colour 16 on the section, 128 below it, 192 above it. The expanded list is built on the
// first call after the plot window opens.
void draw_section_atoms(const Fourier_Map_Data& map, Fourier_Plot_State& ps, gfx::Graphics& g, int32_t width);
// The plane through three points (fractions of the cell) with a square of side twice the
// radius: 0 when defined (the plane frame, its height, the rebuilt point texts and plane
// mode set), 1 when the points define no plane, 2 when the plane is parallel to X-Y;
// nothing changes unless it is 0.
int32_t define_fourier_plane(const Fourier_Map_Data& map, Fourier_Plot_State& ps, const std::array<Point3, 3>& points,
                             float radius);
void Enter_Isosurface_Mode();
void Draw_Fourier_Isosurface();
void Print_Fourier_Picture();
void Export_Fourier_Picture(bool metafile);
void Export_Fourier_Ascii();

// ==== Isosurface, bond overlay, pointer =====================================================

// Reads the bond overlay file into `ov` and centres it (the isosurface window set from its
// atoms): nothing when the file has fewer than two lines; "" when read, else the error's
// text (naming the file and the line) with the overlay unloaded.
std::string read_bond_overlay_file(const std::string& path, const Fourier_Map_Data& map, BondOverlay& ov,
                                   Isosurface_List& iso);
// The Cartesian positions, their centre and the picture window again from the fractions.
void centre_bond_overlay_data(const Fourier_Map_Data& map, BondOverlay& ov, Isosurface_List& iso);
// The job's overlay (code.enl in the working directory): its error in a box.
void Read_Bond_Overlay();
void Centre_Bond_Overlay();
// The surface at level x sigma + mean inside the box (the whole cell without one): the list
// in Cartesian coordinates about its centre, and the window unless the user box is set or an
// overlay is loaded.
void compute_fourier_isosurface(const Fourier_Map_Data& map, float level, const BondOverlay& ov, Isosurface_List& iso,
                                const std::optional<std::array<float, 6>>& box = std::nullopt);
// The list and the overlay drawn on the selected target, shaded by depth.
void draw_isosurface_picture(gfx::Graphics& g, const Isosurface_List& iso, const BondOverlay& ov);
// The depth ramp of the surface's lines (palette entries 83 far to 95 near), from the
// foreground colour halfway to the background up to the foreground.
void set_isosurface_ramp(gfx::Graphics& g);
// The isosurface branches of the levels, limits and initialise commands.
void isosurface_levels_dialog();
void isosurface_limits_dialog();
void reset_isosurface_view();
// The pointer's read-out: "X:" F7.3 ... "Density:" F9.3.
std::string pointer_read_out(float x, float y, float z, float density);
// The read-out at a point (plot units) of the flat section drawn last, in fractions of the
// cell; the ordinary status line off the section or the plane's square.
std::string fourier_pointer_text(NelvinProgram& p, float P, float Q);
// A window pixel in the last section's plot units.
std::array<float, 2> fourier_plot_units(const Fourier_Plot_State& ps, double px, double py, int32_t width,
                                        int32_t height);

// ==== Export and printing ===================================================================

// The export name: the chosen one cut after the first "." of its file name with the
// extension put on, or with "." and the extension added.
std::string fourier_export_name(std::string_view chosen, std::string_view ext);
// The hard copy's size for a window of w x h pixels on a page of page_w x page_h: the
// window's proportions scaled to fit the page (the printer: a square of its smaller side).
std::pair<int32_t, int32_t> fourier_hard_copy_size(int32_t page_w, int32_t page_h, int32_t w, int32_t h, bool printer);
// The picture of the current mode drawn afresh onto a hard-copy target of that size.
gfx::DrawList draw_fourier_hard_copy(int32_t width, int32_t height);

namespace ctl {
inline constexpr int32_t menu = 30001, toolbar = 30101;
inline constexpr int32_t running = 107, running_text = 1113;
inline constexpr int32_t loading = 111, loading_bar = 1048;
inline constexpr int32_t about = 113, about_version = 1033, about_date = 1058;
inline constexpr int32_t input_data = 116, title_field = 1147;
inline constexpr int32_t plot_top = 30102, plot_side = 30103;
}  // namespace ctl

namespace cmd {
inline constexpr int32_t new_job = 40025, open = 40026, save = 40027, print = 40028, exit = 40007, title = 40010,
                         data_files = 40017, cell = 40013, space_group = 40014, atoms = 40009, listing = 40019,
                         synthesis = 40015, reflections = 40012, peaks = 40020, orvast = 40005, output = 40008,
                         plot = 40022, help = 40029, about = 40016, quit = 40024;
// The plot window's commands.
inline constexpr int32_t background = 40002, foreground = 40003, show = 40004, perspective_3d = 40006,
                         pointer = 40030, atoms_shown = 40032, plot_exit = 40033, xyz = 40034, limits = 40035,
                         layer_up = 40036, layer_down = 40037, plane = 40038, print_view = 40040,
                         metafile = 40041, postscript = 40042, ascii = 40043, initialize = 40044,
                         plot_levels = 40047, add_layers = 40048, legend = 40049, contour_2d = 40072,
                         fill_2d = 40074, contour_3d = 40075, isosurface = 40076;
}  // namespace cmd

}  // namespace nelvin
