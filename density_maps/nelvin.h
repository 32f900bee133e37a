// nelvin, the windowed companion of orvast: it keeps a Fourier job, writes it as orvast's
// control file, starts orvast and loads the map it writes. This header holds the program-wide
// state and the job with its control-file writer and reader; they need no window, so the
// tests drive them directly. What the program asks of the user (file choosers, message boxes)
// goes through NelvinUi, which the window implements and the tests script.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <functional>

#include "murvlib/fourier_bin.h"
#include "murvlib/murv_atoms.h"
#include "runtime/fstr.h"
#include "runtime/status.h"
#include "runtime/path_text.h"
#include "runtime/line_reader.h"
#include "runtime/process.h"

namespace nelvin {

inline constexpr int32_t max_job_atoms = 800;

// Marks are integers: 0 false, -1 true; only the low bit is tested.
inline constexpr int32_t mark_true = -1;
inline bool is_set(int32_t mark) { return (mark & 1) != 0; }

// The kind of the current file.
namespace file_kind {
inline constexpr int32_t control = 0, binary_map = 1, ascii_map = 2, map_grid = 3;
}

// The program-wide state.
struct Fourier_Gui_State {
  fio::FStr<4> system_word{"UNIX"};
  char separator = '/';
  // The folders and file names are kept whole, however deep the job's folder.
  std::string suite_directory;  // KORVALIN
  fio::PathText working_directory;
  fio::PathText code;             // the current file's name without its extension
  fio::PathText input_file;       // the control file (with extension, without directory)
  fio::PathText listing_file;     // the listing last shown
  fio::PathText bin_file;         // the binary map
  fio::PathText asc_file;         // an ASCII section or MAP-format grid
  fio::PathText directory_found;  // the directory taken from tkv.set or nelvin.dir
  int32_t kind = file_kind::control;
  int32_t err = 0, cancel = 0, modified = 0;
  int32_t map_shown = 0, settings_changed = 0, run_done = 0, atoms_expanded = 0;
  int32_t viewer = -1;        // the child window showing a listing; -1 when none is open
};

// The Fourier job: what the edit pages show and what goes into the control file.
struct Fourier_Job {
  fio::FStr<80> title{"****---- Nelvin Program ----****"};
  std::array<float, 3> cell_lengths{};
  std::array<float, 3> cell_angles{};
  fio::FStr<20> spg_symbol;
  fio::PathText atoms_file;
  murv::Atom_Site_List atoms;
  int32_t synthesis = 0;  // 1 Fobs .. 7 user; 0: no Fourier line
  std::array<int32_t, 3> grid{};
  float f000 = 0.0f, scale = 1.0f;
  float smin = 0.0f, smax = 0.0f, sigma_cut = 0.0f;
  fio::PathText reflection_file;
  std::array<int32_t, 9> columns{};  // h, k, l, Fo, Fc, sigma, phase, A, B; 0 = absent
  int32_t binary_box = 0;
  int32_t listing_option = 0;         // 1 atoms in the cell, 2 distances and angles, 3 both
  std::array<float, 3> distances{};   // minimum, maximum, maximum for angles
  int32_t peaks = 0;
};

// The drawing style of a contour level: palette entry, line type (0..4), line width (1..5).
struct Level_Style {
  int32_t colour = 0, type = 0, width = 1;
};

inline constexpr int32_t levels = 20;
inline constexpr int32_t level_palette_base = 196;  // level k is drawn in entry 196 + k
using Rgb = std::array<int32_t, 3>;
extern const std::array<Rgb, levels> level_colours_set1, level_colours_set2;
// The kit's colour value: red + 256 green + 65536 blue.
inline int32_t rgb_value(const Rgb& c) { return c[0] + 256 * c[1] + 65536 * c[2]; }
inline Rgb rgb_split(int32_t v) { return {v & 255, (v >> 8) & 255, (v >> 16) & 255}; }

// Colours, level styles and the help browser, kept in nelvin.set; palette holds the entries
// the window hands to the kit (0 background, 120 foreground, 197..216 the levels).
struct Fourier_Gui_Settings {
  int32_t background = 0, foreground = 0;
  int32_t level_set = 1;  // 1 Set #1, 2 Set #2, 3 the user's colours
  std::array<Rgb, levels> user{};
  std::array<Level_Style, levels> styles{};
  fio::PathText browser;  // the help browser's program
  std::string settings_path;  // under HOME or the suite folder, kept whole
  std::array<std::optional<int32_t>, 217> palette{};
};

// What the settings files depend on: the system and the environment variables.
struct NelvinEnv {
  bool windows = false;
  char separator = '/';
  std::string korvalin, nelvin, home;
  static NelvinEnv from_process();
};

// The program-wide state and the job's loadable fields back to their start values.
void Reset_Fourier_Gui_State(Fourier_Gui_State& gs, Fourier_Job& job, const NelvinEnv& env);
// The start-up colours and styles: Set #1 in the level entries, every level (196 + k, 0, 1).
void start_fourier_gui_settings(Fourier_Gui_Settings& st);
// nelvin.set's place: HOME/.kvh on UNIX; on Windows the NELVIN directory, else KORVALIN's,
// else the current folder (read and written at the same place).
std::string fourier_settings_path(const NelvinEnv& env);
// Reads nelvin.set when it exists (a missing file keeps the start-up values) and sets the
// palette entries it names; the suite directory is taken from KORVALIN.
void Read_Fourier_Gui_Settings(Fourier_Gui_Settings& st, Fourier_Gui_State& gs, const NelvinEnv& env);
// The text of nelvin.set for the settings.
std::string fourier_gui_settings_text(const Fourier_Gui_Settings& st, bool windows);
// Writes nelvin.set whole (creating HOME/.kvh on UNIX); false when it cannot be written, the
// failure (naming the file, with the system's reason) in `failure` when given.
bool Write_Fourier_Gui_Settings(Fourier_Gui_Settings& st, const NelvinEnv& env, fio::Status* failure = nullptr);
// The directory to start in: tkv.set's LastDirectory (leading blanks removed) when tkv.set
// exists, else nelvin.dir's first line; nothing when neither gives one.
std::optional<std::string> fourier_gui_start_directory(const NelvinEnv& env);
// mode starting with "w": writes the current directory to nelvin.dir; otherwise changes to
// the start directory, if any (a directory that cannot be entered is left alone).
void Read_Fourier_Gui_Directory(Fourier_Gui_State& gs, const NelvinEnv& env, std::string_view mode = "");

// What the program asks of its user.
struct NelvinUi {
  virtual ~NelvinUi() = default;
  // A file chooser; flags as the kit's (10 open, 11 save). Empty when not closed with OK.
  virtual std::optional<std::string> select_file(std::string_view filter, std::string_view title,
                                                 int flags, std::string_view start) = 0;
  // An error box titled "Error Message".
  virtual void error_box(std::string_view text) = 0;
  // Status-bar field 1 (transient messages) or 2 ("File: " and the current file).
  virtual void status_text(int /*field*/, std::string_view /*text*/) {}
  // The "Orvast Program is running..." box (dialog 107) shown or taken down.
  virtual void running_box(bool /*shown*/) {}
  // A menu and toolbar command enabled or disabled.
  virtual void menu_state(int /*command*/, bool /*enabled*/) {}
  // The "Loading..." box (dialog 111) while the working grid is built: shown, its bar at a
  // percentage (0..100), taken down.
  virtual void progress_box(bool /*shown*/) {}
  virtual void progress_value(int32_t /*percent*/) {}
  // Open has chosen a file: the plot window's settings go back to their start values.
  virtual void reset_plot_state() {}
};

// A file name of the state as a path: relative names lie in the working directory.
std::string fourier_file_path(const Fourier_Gui_State& gs, std::string_view name);

// The files the job and the window read, as paths: the reflection and atom files of the job,
// the binary map, the .map grid converted into it and, with control, the control file.
std::vector<std::string> fourier_read_files(const Fourier_Gui_State& gs, const Fourier_Job& job, bool control);
// An output (a path) that is not the control file set against the files read (with the
// control file when control): false, after the refusal in an error box ("Cannot open file
// 'X': it would replace the input file 'Y' of this run, which is left as it was"), when it
// would replace one. A hard link of one of them is no refusal: the output is written as a
// file of its own.
bool fourier_output_allowed(const Fourier_Gui_State& gs, const Fourier_Job& job, const std::string& output, bool control,
                            NelvinUi& ui);

// Menu commands whose state the file commands change.
namespace command {
inline constexpr int orvast = 40005, output = 40008, plot = 40022, save = 40027, print = 40028, c40011 = 40011,
                     c40021 = 40021;
}

// The column text of the Form line ("h k l fo fc phase" when no column is set).
std::string fourier_form_text(const Fourier_Job& job);
// The whole control file the job writes, line by line, each ended by a newline.
std::string fourier_input_text(const Fourier_Job& job);

// Asks for the control file's name and writes the job to it (in the working directory when
// the name is relative). Cancel: cancel mark, nothing written. The modified mark is cleared
// only by a successful write. A name that leads to a file the job reads (the reflection
// file, the map; fourier_output_allowed) writes nothing: error mark, the control file's name
// as it was.
void Write_Fourier_Input(Fourier_Gui_State& gs, Fourier_Job& job, NelvinUi& ui);
// Writes the job to path; false (after "Cannot open the input file") when it cannot be
// written, the old file then left as it was.
bool write_fourier_input_file(Fourier_Gui_State& gs, const Fourier_Job& job, const std::string& path,
                              NelvinUi& ui);

// Reads a control file into the job; a malformed instruction sets the error mark and ends the
// reading, keeping the atoms read so far.
void Read_Fourier_Input(Fourier_Gui_State& gs, Fourier_Job& job, fio::LineReader& in, NelvinUi& ui);

// ==== Loaded map ===========================================================================

// The loaded map: the binary map's header, atoms (the peak list when the map holds peaks),
// density, and the working grid every drawing samples, (nx+1) x (ny+1) x (nz+1) nodes at
// start + (i-1) step of each axis.
struct Fourier_Map_Data {
  fourier::Fourier_Bin_Header header;
  murv::Atom_Site_List atoms;
  fio::Array<float, 3> rho;
  fio::Array<float, 3> work;
  float rho_min = 0.0f, rho_max = 0.0f;  // of the working grid
  std::array<bool, 3> oblique{};         // views 1 (gamma), 2 (alpha), 3 (beta) not at 90 degrees
};

// ==== Running orvast and opening files =======================================================

// Starts a program and waits (fio::start_process; the tests record the calls instead).
using ProcessRunner =
    std::function<fio::ProcessResult(const std::vector<std::string>&, const fio::ProcessOptions&)>;

// Runs orvast on the control file, by argument vector {"orvast", input file}, in the working
// directory with empty standard input, and waits. Nothing at all when the error or cancel
// mark is set. A program that does not start or ends with a non-zero status shows "Error
// executing Fourier Calculations: " with the reason (orvast's last " => Message Error: " line on
// its console with the " => " lines after it, or its line of a lack of memory, else why it did
// not start or how it ended) and
// sets the error mark; success sets the run-done mark and enables Plot. orvast's console text
// (output and error) is caught in a temporary file for that line and then passed on to the
// standard output. The modified mark stays: the run does not save the job.
void Run_Fourier_Console(Fourier_Gui_State& gs, NelvinUi& ui, const ProcessRunner& runner = {});

// The command-line file, held in the code field: split into working directory, code and
// input file, checked to exist, its kind taken from the three characters after its first ".".
void Open_Fourier_Argument(Fourier_Gui_State& gs, NelvinUi& ui);

// The listing to show: the control file's name up to its last "." with "fout", else with
// "out", else the user's choice; empty when none.
std::string fourier_listing_file(Fourier_Gui_State& gs, NelvinUi& ui);

// Starts orvast on the control file (Run_Fourier_Console, given by the window).
using RunConsole = std::function<void(Fourier_Gui_State&, Fourier_Job&)>;

// The place in a path of the first "." (or, with last, the last one) of the file's own name,
// npos when it has none: a folder's name may hold dots, which end no file's name.
std::size_t name_dot(std::string_view path, bool last = false);

// The binary map's name from a control, .asc or .map name: up to and including the last "."
// of the file's name (the first one for map_names), then "bin"; "bin" is appended with a "."
// when there is none.
std::string fourier_bin_name(std::string_view name, bool first_dot = false);

// Loads the map of the current file by its kind (running orvast first for a control file not
// yet run, converting a .map). A map opened on its own gives the job its fields (with the
// job's atoms, not the peaks); the map of a control file leaves the job as it is. Error mark
// on failure, the map then as it was.
// Without peaks (Open of an .asc or .map) the peak records are not read.
void Read_Fourier_Bin(Fourier_Gui_State& gs, Fourier_Job& job, Fourier_Map_Data& map, NelvinUi& ui,
                      const RunConsole& run = {}, bool peaks = true);

// Reads the current control file (input_file in the working directory) into the job; false,
// after "Error opening the input file" and with the error mark, when it cannot be opened.
bool read_fourier_input_file(Fourier_Gui_State& gs, Fourier_Job& job, NelvinUi& ui);

// Open: the user's file (control file, binary map, .asc or .map) after a reset of the state
// and the job; cancelling blanks the working directory and sets the cancel mark.
void Load_Fourier_File(Fourier_Gui_State& gs, Fourier_Job& job, Fourier_Map_Data& map, NelvinUi& ui,
                       const NelvinEnv& env);
// The working grid of the density, its minimum and maximum and the oblique-view marks; with
// a ui, its progress box follows the nodes done.
void Build_Fourier_Work_Grid(Fourier_Map_Data& map, NelvinUi* ui = nullptr);
// Converts the .map file named in asc_file into the binary map named in bin_file.
void Read_Fourier_Map_Ascii(Fourier_Gui_State& gs, const Fourier_Job& job, NelvinUi& ui);
// Writes the section of the working grid in view 1 (x, y), 2 (y, z) or 3 (z, x) at the given
// layer (1-based index along the third axis) to the .asc file named in asc_file.
void Write_Fourier_Ascii_Section(Fourier_Gui_State& gs, const Fourier_Map_Data& map, int32_t view, int32_t layer,
                                 NelvinUi& ui);

}  // namespace nelvin
