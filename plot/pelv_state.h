// The program-wide state of the plot program tavimore-2006: one struct per module, each with
// reset() and one instance, registered with the runtime's state registry so that a test or a
// program start puts every module back with fio::reset_states(fio::State_Scope::Program).
// Later modules add their fields to their own struct here, never private copies.
//
// The pattern of a profile slot is the library's record (murvlib/murv_pattern_files.h). The
// plot program's own texts name some of its fields differently; they are these fields:
//
//   | plot program | library record                                   |
//   |--------------|--------------------------------------------------|
//   | scat_var     | scattering_variable                              |
//   | conv         | lambda1, lambda2, ratio (dtt1, dtt2 for TOF)      |
//   | bgr          | background                                       |
//   | istat        | point_status                                     |
//   | ncount       | contributions                                    |
//   | has_x        | x_allocated                                      |
//   | has_y        | y_given, y_allocated                             |
//   | has_ycalc    | ycalc_given, ycalc_allocated                     |
//   | has_bgr      | background_given, background_allocated           |
//   | has_sigma    | sigma_given, sigma_allocated                     |
//   | has_istat    | status_allocated                                 |
//   | format_text  | instrument                                       |
//   | source_file  | file_name                                        |
//   | tsamp        | tsample                                          |
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "kit/core/graphics.h"
#include "kit/core/messages.h"
#include "murvlib/murv_numor_data.h"
#include "murvlib/murv_optimization_lsq.h"
#include "murvlib/murv_pattern_files.h"
#include "runtime/array.h"
#include "runtime/fstr.h"
#include "runtime/state_registry.h"

namespace pelv {

inline constexpr int32_t Max_Profiles = 2000;
inline constexpr int32_t Max_Excluded_Regions = 100;
inline constexpr int32_t Max_Recent_Files = 5;
inline constexpr int32_t N_Profile_Styles = 12;
inline constexpr int32_t N_Contour_Colours = 20;

// A fixed table indexed from 1, as the program's texts count its entries; an index outside
// 1..N is a program fault.
template <class T, int N>
struct One_Based {
  std::array<T, N> a{};
  T& operator()(int i) { return a[check(i)]; }
  const T& operator()(int i) const { return a[check(i)]; }
  static constexpr int size() { return N; }
  void fill(const T& v) { a.fill(v); }
  friend bool operator==(const One_Based&, const One_Based&) = default;

 private:
  static std::size_t check(int i) {
    if (i < 1 || i > N) throw std::out_of_range("index " + std::to_string(i) + " outside 1.." + std::to_string(N));
    return std::size_t(i - 1);
  }
};

// r + 256 g + 65536 b, the colours of every drawing and of the preferences file.
constexpr int32_t rgb(int32_t r, int32_t g, int32_t b) { return r + 256 * g + 65536 * b; }

// ==== Profile slots (pelv_profile_slots) ===============================================

// The companion record of a profile slot: where the profile came from, what kind it is, the
// reflection list of a .prf file and the excluded regions. Every array is 1-based; an array
// never given a length is unallocated, which differs from one of 0 elements.
struct Profile_Info {
  fio::FStr<250> file_name;    // the file's name without its directory
  fio::FStr<250> file_dir;     // the characters before the last path separator; blank for none
  fio::FStr<10> kind;          // "DATA", "PRF", "MONO", "RAW", "SMOO", "SUMM", "AVER", "DIFF", "COPY"
  fio::FStr<30> data_format;   // the format word of a "DATA" profile; blank otherwise
  int32_t nphases = 0;         // phases of a .prf profile
  int32_t nrefl = 0;           // reflections of a .prf profile (all phases)
  fio::Array<int32_t, 1> nvk;  // propagation vectors of each phase, (1..nphases)
  fio::Array<float, 3> pvk;    // vector v of phase p at (1..3, v, p)
  fio::Array<int32_t, 1> ref_code;   // packed reflection code, (1..nrefl)
  fio::Array<int32_t, 1> ref_vk;     // propagation vector of each reflection within its phase, 0 none
  fio::Array<int32_t, 1> ref_phase;  // phase of each reflection
  fio::Array<float, 1> ref_pos;      // position in the x unit of the slot's pattern
  fio::Array<fio::FStr<60>, 1> ref_label;
  int32_t nexcl = 0;                 // excluded regions, 0..100
  One_Based<float, Max_Excluded_Regions> excl_min;
  One_Based<float, Max_Excluded_Regions> excl_max;

  // A .prf profile ("PRF" or "MONO").
  bool is_prf() const { return kind == "PRF" || kind == "MONO"; }
};

// The list of loaded profiles: slots 1..nperfiles in list order, each a pattern and its
// Profile_Info. Profile_Shown belongs to the slot index, not to the profile: sorting moves the
// records only.
struct Profile_Slots {
  fio::Array<murv::Diffraction_Pattern, 1> Profiles;
  fio::Array<Profile_Info, 1> Profiles_Info;
  int32_t nperfiles = 0;
  int32_t ProfilePRFactive = 0;   // the slot of the .prf profile, 0 when none
  bool ProfilePRFloaded = false;  // while true, 1 <= ProfilePRFactive <= nperfiles
  One_Based<bool, Max_Profiles> Profile_Shown;

  Profile_Slots() { reset(); }
  // Every slot empty, none loaded, all shown.
  void reset();
};
inline Profile_Slots profile_slots;
inline const fio::Registered_State profile_slots_registration{"pelv_profile_slots", fio::State_Scope::Program,
                                                              [] { profile_slots.reset(); }};

// ==== Calculated-profile reader (pelv_prf_reader) ======================================

inline constexpr int32_t Max_Prf_Phases = 16;

// The reader's working state. last_phase labels a reflection whose Bragg-column height
// matches no phase, and it is carried from one file to the next.
struct Prf_Reader_State {
  fio::FStr<200> line;
  fio::FStr<200> headings;
  One_Based<int32_t, Max_Prf_Phases> refl_per_phase;
  One_Based<int32_t, Max_Prf_Phases> vk_per_phase;
  One_Based<int32_t, Max_Prf_Phases> bragg_offset;
  int32_t last_phase = 0;
  void reset() { *this = Prf_Reader_State{}; }
};
inline Prf_Reader_State prf_reader;
inline const fio::Registered_State prf_reader_registration{"pelv_prf_reader", fio::State_Scope::Program,
                                                           [] { prf_reader.reset(); }};

// ==== Opening profile files (pelv_io_files) =============================================

struct Open_Files_State {
  // Row of the format table of dialog 104 last chosen, 0 before the first choice.
  int32_t FormatChoice = 0;
  // The last completed load began with no profile and left at least two.
  bool UniformProfiles = false;
  void reset() { *this = Open_Files_State{}; }
};
inline Open_Files_State open_files;
inline const fio::Registered_State open_files_registration{"pelv_open_files", fio::State_Scope::Program,
                                                           [] { open_files.reset(); }};

// ==== Start-up configuration (pelv_initialize) ==========================================

struct Startup_Configuration {
  fio::FStr<30> Program_Name;
  fio::FStr<30> Program_Version;
  fio::FStr<30> Program_Date;
  fio::FStr<100> About_Text1;
  fio::FStr<100> About_Text2;
  fio::FStr<100> Home_Page_Address;
  fio::FStr<100> Download_Page_Address;
  int32_t Main_Width = 0;
  int32_t Main_Height = 0;
  int32_t Main_Back_Colour = 0;
  int32_t Main_Text_Colour = 0;
  bool Confirm_Exit = false;
  fio::FStr<4> OS_Word;   // "WIND", "LINU", "MACO" or "UNKN"
  fio::FStr<1> Path_Sep;
  fio::FStr<2> Line_End;  // carriage return and line feed on every system
  // Outside programs started by the menus.
  fio::FStr<200> Explorer_Prog;
  fio::FStr<200> Browser_Prog;
  fio::FStr<200> PDF_Viewer_Prog;
  fio::FStr<200> CIF_Viewer_Prog;
  fio::FStr<200> PS_Viewer_Prog;
  fio::FStr<200> Command_Prog;
  fio::FStr<200> Editor_Prog;
  fio::FStr<200> Compress_Prog;
  // The command put before a console program's command line. Kept in 200 characters like the
  // other program paths, so that a chosen path is never cut (the file has it trimmed).
  fio::FStr<200> Console_Prefix;
  // Executables of the suite and of the outside indexing programs. The refinement program
  // is a chosen path too and keeps 200 characters.
  fio::FStr<200> Prog_Refinement;
  fio::FStr<30> Prog_PCR_Editor;
  fio::FStr<30> Prog_Studio;
  fio::FStr<30> Prog_Bond_Valence;
  fio::FStr<30> Prog_Irreps;
  fio::FStr<30> Prog_Fourier;
  fio::FStr<30> Prog_Dicvol;
  fio::FStr<30> Prog_Propagation;
  fio::FStr<30> Prog_Treor;
  fio::FStr<30> Prog_Ito;
  fio::FStr<512> Startup_Dir;          // current directory when the program started
  fio::FStr<20> Pref_File_Name;        // "tvplot050.set"
  fio::FStr<20> Recent_File_Name;      // "tavimore.mlf"
  One_Based<fio::FStr<200>, Max_Recent_Files> Recent_Files;  // "-" marks an empty entry
  bool Clipboard_Shown = false;        // the clipboard dialog (128) is loaded
  fio::FStr<512> Suite_Dir;
  fio::FStr<512> Settings_Dir;         // holds tkv.set, tavimore.dir and korvalin.dir
  fio::FStr<512> Last_Dir;             // last working directory
  fio::FStr<512> Last_Job;             // last refinement job: its directory and job code
  fio::FStr<512> Run_Job_Path;         // job path of the refinement-run dialog

  void reset() { *this = Startup_Configuration{}; }
};
inline Startup_Configuration startup;
inline const fio::Registered_State startup_registration{"pelv_startup_configuration", fio::State_Scope::Program,
                                                        [] { startup.reset(); }};

// ==== Preferences (pelv_preferences) ====================================================

// The look of the profile drawn with this style row.
struct Profile_Style {
  int32_t line_colour = 0;
  int32_t line_style = 0;     // 0 "Solid" .. 4 "DotDotDash"; negative: no line
  int32_t line_pitch = 1;     // line width 1..5
  int32_t marker_colour = 0;
  int32_t marker_type = 2;    // 1 none, 2..8 the kit's marker symbols
  int32_t marker_size = 5;    // thousandths
  bool match_colour = true;   // the marker colour follows the line colour
  friend bool operator==(const Profile_Style&, const Profile_Style&) = default;
};

// A title, label, legend or scale text: colour, position (the format value for the scales),
// font 1..4, style 1..9 and size in thousandths.
struct Text_Style {
  int32_t colour = 0;
  int32_t position = 0;
  int32_t font = 1;
  int32_t style = 1;
  int32_t size = 0;
  friend bool operator==(const Text_Style&, const Text_Style&) = default;
};

// The plot program's one set of preferences: the environment switches and every colour,
// style, font and title of the drawings. The program paths the preferences dialog edits are
// the start-up configuration's (Suite_Dir, Prog_Refinement, Editor_Prog, Browser_Prog,
// PDF_Viewer_Prog, CIF_Viewer_Prog, PS_Viewer_Prog, Compress_Prog, Console_Prefix).
struct Plot_Preferences {
  bool Save_Context = false;     // "Always save context": stored, nothing else depends on it
  bool Internal_Editor = true;   // "Use internal text editor"

  // Profile k is drawn with row ((k - 1) mod 12) + 1.
  One_Based<Profile_Style, N_Profile_Styles> profile_styles;

  // 2-D graph.
  int32_t frame_background = 0;  // clears the picture; also the "Hide negative values" patch
  int32_t frame_foreground = 0;  // fill of the plot frame
  fio::FStr<50> single_title;    // used when one profile is drawn and it has 5 characters or more
  fio::FStr<50> multi_title;
  Text_Style title_text;
  Text_Style label_x_text;
  Text_Style label_y_text;       // position 1..10: none, then "TV" .. "B9"
  Text_Style legend_text;        // no colour: position, font, style, size
  Text_Style scale_x_text;
  Text_Style scale_y_text;

  // The .prf profile.
  int32_t ycalc_colour = 0, ycalc_line_style = 0, ycalc_pitch = 1, ycalc_marker_type = 2, ycalc_marker_size = 5;
  int32_t ydif_colour = 0, ydif_line_style = 0, ydif_pitch = 1, ydif_marker_type = 2, ydif_marker_size = 5;
  int32_t reflection_colour = 0;
  int32_t reflection_pitch = 1;
  bool live_reflections = false;
  bool show_excluded = true;
  int32_t excluded_colour = 0;
  bool excluded_match_foreground = true;
  bool ignore_excluded_at_sides = false;
  bool hide_negative_y = true;

  // 2-D contour.
  fio::FStr<120> contour_title;
  int32_t contour_background = 0, contour_foreground = 0, contour_min_z = 0, contour_max_z = 0;
  int32_t contour_type = 1;
  int32_t contour_granularity = 20;  // 4 to 20 in steps of 4
  int32_t contour_levels = 30;       // number of levels, 3 to 50
  One_Based<int32_t, N_Contour_Colours> contour_colours;

  // 3-D and 3-D surface.
  fio::FStr<50> graph3d_title;
  int32_t graph3d_background = 0;
  fio::FStr<50> surface_title;
  int32_t surface_background = 0, surface_lattice = 0, surface_min_z = 0, surface_max_z = 0;
  int32_t surface_type = 1;

  // Quick view.
  int32_t quickview_background = 0;
  int32_t quickview_foreground = 0;
  bool quickview_show_excluded = true;
  int32_t quickview_excluded_colour = 0;  // replaced by the foreground whenever the regions are drawn

  friend bool operator==(const Plot_Preferences&, const Plot_Preferences&) = default;
  void reset();  // the defaults (Default_Graph_Preferences)
};
inline Plot_Preferences plot_preferences;
inline const fio::Registered_State plot_preferences_registration{"pelv_plot_preferences", fio::State_Scope::Program,
                                                                 [] { plot_preferences.reset(); }};

// The colours and styles the preferences dialog edits before Apply moves them into
// plot_preferences. Each row's marker type and size, the titles, positions, fonts, sizes and
// the boxes other than live mode are read from their controls instead.
struct Preferences_Working_Copy {
  One_Based<Profile_Style, N_Profile_Styles> profile_styles;  // colours, line style, pitch, Match
  int32_t frame_background = 0, frame_foreground = 0;
  int32_t title_colour = 0, label_x_colour = 0, label_y_colour = 0, scale_x_colour = 0, scale_y_colour = 0;
  int32_t ycalc_colour = 0, ycalc_line_style = 0, ycalc_pitch = 1;
  int32_t ydif_colour = 0, ydif_line_style = 0, ydif_pitch = 1;
  int32_t reflection_colour = 0, reflection_pitch = 1;
  bool live_reflections = false;
  int32_t excluded_colour = 0;
  int32_t contour_background = 0, contour_foreground = 0, contour_min_z = 0, contour_max_z = 0;
  int32_t contour_type = 1;
  int32_t contour_granularity = 20;  // the "# Levels" list: custom colours used, 4 to 20
  One_Based<int32_t, N_Contour_Colours> contour_colours;
  int32_t graph3d_background = 0;
  int32_t surface_type = 1;
  int32_t surface_background = 0, surface_lattice = 0, surface_min_z = 0, surface_max_z = 0;
  int32_t quickview_background = 0, quickview_foreground = 0;
  friend bool operator==(const Preferences_Working_Copy&, const Preferences_Working_Copy&) = default;
};

struct Preferences_State {
  bool open = false;  // the dialog is loaded
  Preferences_Working_Copy work;
  void reset() { *this = Preferences_State{}; }
};
inline Preferences_State preferences_state;
inline const fio::Registered_State preferences_state_registration{"pelv_preferences", fio::State_Scope::Program,
                                                                  [] { preferences_state.reset(); }};

// ==== Drawing (pelv_graphics) ============================================================

struct Graphics_State {
  // The parts of a .prf profile the 2-D plot draws (the "Show" dialog sets them).
  bool ShowYcalc = true;
  bool ShowYdif = true;
  bool ShowRefl = true;
  // The main window's graphic mode, blank-padded: "none", "single", "multi", "graph2dcontour",
  // "graph3d", "graph3dsurf" or "calculation". Only the Set_Mode_* routines write it.
  fio::FStr<20> GraphicMode{"none"};
  // Sub-mode of "calculation": 0 no tool, 1 profile fitting, 2 peak detection, 3 background
  // points, 4 generated reflections. Kept across other modes; only Set_Mode_Calculation writes it.
  int32_t CalcMode = 0;
  // The mouse operation in progress (0 none, 1 to 5); every mode change puts it back to 0.
  int32_t MoveMode = 0;
  // The view in data units (zoom and drag change it) and the limits the last 2-D plot was
  // drawn with, which the mouse converts cursor positions with.
  float PlotXmin = 0, PlotXmax = 0, PlotYmin = 0, PlotYmax = 0;
  float LastXmin = 0, LastXmax = 0, LastYmin = 0, LastYmax = 0;
  // The ranges over all profiles, and the first and last pattern of the contour view.
  float FullXmin = 0, FullXmax = 0, FullYmin = 0, FullYmax = 0;
  int32_t ContourYmin = 0, ContourYmax = 0;
  // Layout of a .prf profile: the zone below the data, the level of zero of the difference
  // curve, the view's bottom, and the tick rows of each phase relative to DiffOffset.
  float DiffZone = 0, DiffOffset = 0, PRFYmin = 0, TickUnit = 0;
  int32_t PRFPhases = 0;
  One_Based<float, Max_Prf_Phases> ReflTickTop, ReflTickBottom;
  // Drawing units of the window and the plot frame as fractions of it.
  float WinUnitsX = 1200, WinUnitsY = 800;
  float FrameLeft = 0.15f, FrameBottom = 0.15f, FrameRight = 0.85f, FrameTop = 0.85f;
  // Viewing angles of the 3-D view and the surface, degrees.
  float View3DRotation = 0, View3DElevation = 22;
  // The main window's bitmap (a kit bitmap handle, 0 before the first full drawing).
  int32_t WinBitmap = 0;
  // A hard copy is being drawn: full drawings go to the selected hard-copy target instead of
  // the window bitmap, and nothing is put on the window.
  bool HardCopyActive = false;
  void reset() { *this = Graphics_State{}; }
};
// ==== Contour, 3-D and surface views (pelv_graphics_contour) ===========================

// The common grid of the contour map and the surface, rebuilt by every successful
// Check_Contour_Data: the x values of the patterns, their pattern numbers or sample
// temperatures, and the intensities, z(i, j) at GridZ[(i - 1) + (j - 1) * nx].
struct Contour_View_State {
  std::vector<float> GridX, GridY, GridZ;
  // "Pattern" or "Temperature": what GridY holds.
  fio::FStr<30> ContourYTitle{"Pattern"};
  // The units the last contour map was drawn with (x across, GridY up), which the mouse
  // converts cursor positions with.
  float DrawnX1 = 0, DrawnX2 = 1, DrawnY1 = 0, DrawnY2 = 1;
  // The slot range of the last contour map not drawn by a mouse zoom: what a click resets to.
  int32_t ContourFirstFull = 1, ContourLastFull = 1;
  bool MouseZoomDraw = false;  // the map being drawn is a zoom of the mouse
  // The mouse of the contour map: a zoom being dragged, its anchor and corner (pixels).
  int32_t ZoomDragging = 0;
  int32_t AnchorX = 0, AnchorY = 0, CornerX = 0, CornerY = 0;
  // The mouse of the 3-D views: turning from a press to a release, the last position (pixels).
  bool Turning = false;
  int32_t TurnX = 0, TurnY = 0;
  void reset() { *this = Contour_View_State{}; }
};
inline Contour_View_State contour_view;
inline const fio::Registered_State contour_view_registration{"pelv_contour_view", fio::State_Scope::Program,
                                                             [] { contour_view.reset(); }};

// ==== Calculation lists (peaks, background points, generated reflections) ===============
struct Calculation_Lists {
  std::vector<std::array<float, 3>> sel_peaks;    // position, intensity, background
  std::vector<std::array<float, 2>> bkg_points;   // position, height
  std::vector<std::array<float, 10>> hklgen;      // position and height first
  void reset() { *this = Calculation_Lists{}; }
};
inline Calculation_Lists calc_lists;
inline const fio::Registered_State calc_lists_registration{"pelv_calc_lists", fio::State_Scope::Program,
                                                           [] { calc_lists.reset(); }};

// ==== Profile fitting inputs (shared by the mouse, the fit dialogs and the fit) ==========
inline constexpr int32_t Max_Fit_Peaks = 100;

// One peak picked for the fit. shape1..shape4 mean, for constant wavelength: x of the left
// half-maximum point, y of the half-maximum level, the measured FWHM, the shift of eta; for
// time of flight: the shifts of sigma, alpha, beta and eta. ref holds the refinement flags of
// the dialog's peak row in column order.
struct Fit_Peak {
  fio::FStr<10> label;
  float pos = 0, inten = 0;
  bool picked = false;
  float shape1 = 0, shape2 = 0, shape3 = 0, shape4 = 0;
  bool width_known = false;
  int32_t use = 0;
  std::array<int32_t, 6> ref{};
  friend bool operator==(const Fit_Peak&, const Fit_Peak&) = default;
};

// An end of the fitting range: the fit uses the points strictly between the two x values.
struct Fit_Range_Point {
  float x = 0, y = 0;
  bool selected = false;
  friend bool operator==(const Fit_Range_Point&, const Fit_Range_Point&) = default;
};

// The profile-fitting list and the fit's start values kept between runs. Emptied by
// Clear_Peak_Lists: the cycles to 30 and every other value and flag to 0.
struct Fit_State {
  One_Based<Fit_Peak, Max_Fit_Peaks> fit_peaks;
  int32_t n_fit_peaks = 0;
  One_Based<Fit_Range_Point, 2> bck_line;  // 1 the lower x limit, 2 the upper one
  int32_t fit_cycles = 30;
  int32_t bck_ref1 = 0, bck_ref2 = 0;
  float tof_dtt1 = 0;
  float lambda1 = 0, lambda2 = 0, ratio = 0;
  int32_t ratio_ref = 0;
  float s_l = 0, d_l = 0;
  int32_t s_l_ref = 0, d_l_ref = 0;
  std::array<float, 6> glb{};
  std::array<int32_t, 6> glb_ref{};
  bool make_irf = false, make_ipc = false;
  float lambda_ratio = 0;
  int32_t n_bck = 0;
  std::array<float, 2> bck_x{};
  friend bool operator==(const Fit_State&, const Fit_State&) = default;
  void reset() { *this = Fit_State{}; }
};
inline Fit_State fit_state;
inline const fio::Registered_State fit_state_registration{"pelv_fit_state", fio::State_Scope::Program,
                                                          [] { fit_state.reset(); }};

// ==== Peak fits (pelv_peak_fit) ==========================================================

// The instrumental resolution file as Load_IRF_File last read it; emptied at each call.
struct Fit_IRF_Record {
  int32_t jobt_given = 0, prof_given = 0, geom_given = 0, thrg_given = 0, rows_given = 0, wave_given = 0,
          cthm_given = 0, rkk_given = 0, asym_given = 0, tofrg_given = 0, sigma_given = 0, d2tot_given = 0,
          alfbe_given = 0, alfbt_given = 0, twoth_given = 0, d2tof_given = 0, gamma_given = 0;
  fio::FStr<150> irf_title;
  int32_t ireso = 0;
  int32_t job_type = 0;      // 1 XR, 2 XRC, 3 NEUT, 4 NEUC, 5 TOF, 6 TOFC
  int32_t prof_number = 0;
  int32_t geometry = 0;      // 1 BRAG, 2 DEBY, 3 SYNC, 4 DSP, 5 TRMB, 6 TRMF
  int32_t single_value = 0;  // a data line of exactly one number
  int32_t row_count = 0;     // six-number rows stored (at most 2)
  float geometry_value = 0, cthm = 0, rkk = 0, twoth = 0;
  std::array<float, 2> asym{}, d2tof{};
  std::array<float, 3> prof_values{}, x_range{}, wave{}, sigma{}, gamma{};
  std::array<float, 4> d2tot{}, alfbe{}, alfbt{};
  std::array<std::array<float, 6>, 2> rows{};
  void reset() { *this = Fit_IRF_Record{}; }
};
inline Fit_IRF_Record fit_irf;
inline const fio::Registered_State fit_irf_registration{"pelv_fit_irf", fio::State_Scope::Program,
                                                        [] { fit_irf.reset(); }};

// The least-squares side of a peak fit: the conditions and the parameter list the dialogs
// build (cycles = icyc, n_free = npvar, corr_limit = corrmax; n_par = np, par_value = pv,
// par_sd = spv, par_refine = code, par_name = nampar), the chi-square of the last fit, and
// the per-peak quantities the models rebuild at the first point of each evaluation.
struct Peak_Fit_State {
  murv::Lsq_Conditions fit_conditions;
  murv::Lsq_State_Vector fit_parameters;
  float fit_chi2 = 0;
  std::array<float, murv::max_free_par> cur{}, dcur{};  // parameter k is element k - 1
  int32_t first_peak_par = 0;
  int32_t n_model_peaks = 0;
  bool prof_asym_on = false;
  // Constant wavelength, per used peak: the K-alpha1 and K-alpha2 components, the 2theta
  // derivative of K-alpha2 and the width factors with respect to U, V, W and Z.
  std::array<float, Max_Fit_Peaks> h1{}, eta1{}, i1{}, tt2{}, h2{}, eta2{}, i2{}, dtt2{};
  std::array<std::array<float, 4>, Max_Fit_Peaks> dh1{}, dh2{};
  // Time of flight, per used peak: the Gaussian variance, the intensity and the variance's
  // factors for sig2, sig1 and sig0.
  std::array<float, Max_Fit_Peaks> var_j{}, inten_j{}, f4{}, f2{}, f0{};
  void reset() { *this = Peak_Fit_State{}; }
};
inline Peak_Fit_State peak_fit;
inline const fio::Registered_State peak_fit_registration{"pelv_peak_fit", fio::State_Scope::Program,
                                                         [] { peak_fit.reset(); }};

inline Graphics_State graphics_state;
inline const fio::Registered_State graphics_state_registration{"pelv_graphics", fio::State_Scope::Program,
                                                               [] { graphics_state.reset(); }};

// ==== X space (pelv_xspace) ==============================================================

// The abscissa space shared by every loaded profile and the axis titles of every plot.
// Set_Axis_Titles is their only writer (and the mode "none" puts "----" back).
struct Xspace_State {
  // "----" while no profile is loaded; else "2theta", "TOF", "mono", "d-space", "q-space",
  // "s-space", "Lambda", "Energy", "Temperature", "Frequency", "Time" or another word.
  fio::FStr<20> PresentXspace{"----"};
  // 30 characters, blank-padded; UTF-8, so a title with µ or Å has more bytes than characters.
  std::string XAxisTitle = std::string(30, ' ');
  std::string YAxisTitle = std::string(30, ' ');
  bool MixedXspace = false;  // the loaded profiles do not all have the same scat_var
  void reset() { *this = Xspace_State{}; }
};
inline Xspace_State xspace;
inline const fio::Registered_State xspace_registration{"pelv_xspace", fio::State_Scope::Program,
                                                       [] { xspace.reset(); }};

// ==== Root window (pelv_win_root) ========================================================

struct Root_Window_State {
  // The main window with its menu and status bar is open: the routines that set menu items
  // and status-bar parts touch them only then.
  bool window_open = false;
  bool ViewTarget = false;    // "View target at centre" (menu item 40111)
  // Toolbar 30104 has been shown once: its buttons without a menu entry exist from then on.
  bool ViewToolbarKnown = false;
  // The profiles the Offset/Align and scaling dialogs chose for the mouse of MoveMode 3 to 5.
  std::vector<int32_t> MouseProfileList;
  // What the next click of the peak-detection and background sub-modes does is kept in
  // Detection_State (peak_insert, peak_delete, bkg_insert, bkg_delete), which the mouse reads.
  // The directory of the institute numors, and whether it has been chosen.
  fio::FStr<512> NumorDataDir;
  bool NumorDirReady = false;
  // The text-editor child window; child windows count from 1 and 0 is the root window, so
  // -1 names none and no message reaches the editor's handler before it first opens.
  int32_t Editor_Window = -1;
  void reset() { *this = Root_Window_State{}; }
};

// The mouse tools of the 2-D graph, one block per tool; each keeps its values between messages.
struct Root_Mouse_State {
  // Rubber-band zoom: a left press until the next left release; graphics positions.
  int32_t zoom_drag = 0;
  float zoom_anchor_x = 0, zoom_anchor_y = 0, zoom_corner_x = 0, zoom_corner_y = 0;
  bool cursor_inside = false;
  // Drag of the window: the last position in plot units.
  bool dragging = false;
  float drag_last_x = 0, drag_last_y = 0;
  // Excluded-region band: its edges in graphics units and the height they were converted at.
  int32_t selecting = 0;
  float band_start = 0, band_end = 0, band_height = 0;
  // Offset/align and the two scalings: drag start and end (graphics units), the marker line,
  // whether the pivot was accepted and on which side of 0 the factor drag started.
  bool in_zone = false;
  int32_t tool_drag = 0;
  bool pivot_set = false, reference_positive = false;
  float start_x = 0, start_y = 0, end_x = 0, end_y = 0, marker = 0;
  void reset() { *this = Root_Mouse_State{}; }
};
inline Root_Mouse_State root_mouse;
inline const fio::Registered_State root_mouse_registration{"pelv_win_root_mouse", fio::State_Scope::Program,
                                                           [] { root_mouse.reset(); }};
inline Root_Window_State root_window;
inline const fio::Registered_State root_window_registration{"pelv_win_root", fio::State_Scope::Program,
                                                            [] { root_window.reset(); }};

// ==== Main routine and message loop (pelv_main) ==========================================

struct Main_Loop_State {
  fio::FStr<256> cmdline_file;  // the first argument, quotes removed and left-adjusted
  fio::FStr<512> startup_dir;   // the directory the program was started from
  kit::MsgKind msg_type = kit::MsgKind::None;  // kind of the last message
  kit::Message msg_record;                     // the last message, which the handlers read
  int32_t msg_window = 0;                      // its window, read again after every handler
  // The size the root window was opened with (pixels), and whether the preferences file was
  // found and read.
  int32_t open_width = 0, open_height = 0;
  bool prefs_found = false, prefs_failed = false;
  void reset() { *this = Main_Loop_State{}; }
};
inline Main_Loop_State main_loop;
inline const fio::Registered_State main_loop_registration{"pelv_main", fio::State_Scope::Program,
                                                          [] { main_loop.reset(); }};

// ==== Quick view (pelv_win_qvprf) ========================================================

inline constexpr int32_t QV_Max_Files = 50;

// The quick view keeps its profile outside the slots; the hand-over copies it into one.
struct QuickView_State {
  bool QuickViewShown = false;
  int32_t QV_Window = -1;  // the quick-view child window; -1 (no window) while it is closed
  int32_t QV_Bitmap = 0;   // its bitmap, 0 before its first drawing
  murv::Diffraction_Pattern QV_Pattern;
  Profile_Info QV_Info;
  fio::FStr<250> QV_Dir;                             // the directory being viewed
  One_Based<fio::FStr<200>, QV_Max_Files> QV_Names;  // the *.prf names found, in listing order
  One_Based<fio::FStr<200>, QV_Max_Files> QV_Files;  // those that read as .prf files
  int32_t QV_Count = 0;                              // valid files; 0: nothing to show
  int32_t QV_Index = 0;                              // the file shown, 1..QV_Count
  fio::FStr<250> QV_Bad_List;                        // each unreadable name after a carriage return
  // x minimum, x maximum, lower y, upper y: of the whole file, asked for, last drawn.
  std::array<float, 4> QV_Full{}, QV_View{}, QV_Drawn{};
  // The zoom rectangle being dragged: its fixed and its moving corner, window pixels.
  bool Rubber_Band = false;
  int32_t Band_X0 = 0, Band_Y0 = 0, Band_X1 = 0, Band_Y1 = 0;
  void reset() { *this = QuickView_State{}; }
};
inline QuickView_State quickview;
inline const fio::Registered_State quickview_registration{"pelv_win_qvprf", fio::State_Scope::Program,
                                                          [] { quickview.reset(); }};

// ==== HKL generation ======================================================================

struct HklGen_State {
  bool hklgen_open = false;   // dialog 156 is loaded
  int32_t hklgen_nref = 0;    // generated reflections
  fio::FStr<30> hklgen_spgr{"P b m n"};    // the group's symbol as the library returns it
  fio::FStr<30> hklgen_crystal_system;     // "Triclinic" ... "Cubic"
  // The cell a, b, c, alpha, beta, gamma; the values the trackbars stretch from; and per value
  // the trackbar position that stretches it by its whole base (200, 10000 or 2000).
  std::array<float, 6> hklgen_cell{5, 5, 5, 90, 90, 90};
  std::array<float, 6> hklgen_cell_base{};
  std::array<float, 6> hklgen_divisor{200, 200, 200, 200, 200, 200};
  fio::FStr<100> hklgen_message;           // of the last failure inside dialog 156
  // The labels of the generated marks (calc_lists.hklgen), in the same order.
  std::vector<fio::FStr<30>> hklgen_label;
  // The reflections under the cursor: the last search's result (.prf reflection numbers or
  // generated mark numbers), and per source whether its label box is on the screen and the
  // list it shows with its count. A click copies the .prf count and list to the clipboard.
  int32_t found_count = 0;
  One_Based<int32_t, 28> found_refl;
  bool prf_labels_shown = false, hkl_labels_shown = false;
  One_Based<int32_t, 28> prf_shown, hkl_shown;
  int32_t prf_shown_count = 0, hkl_shown_count = 0;
  int32_t prf_last_count = 0;
  void reset() { *this = HklGen_State{}; }
};
inline HklGen_State hklgen;
inline const fio::Registered_State hklgen_registration{"pelv_hklgen", fio::State_Scope::Program,
                                                       [] { hklgen.reset(); }};

// ==== 3-D model view of a profile series (pelv_3dmodel) ==================================

// The model view's state; angles in degrees, lengths in model units. Every opening starts
// again from these values except the two colours and the spin step, which are kept.
struct Model3D_State {
  int32_t model_window = 0;   // the child window; 0 while the view is closed
  int32_t render_method = 4;  // 0 wireframe .. 5 lit Phong shading
  float light_elev = 45, light_rot = 0, light_dist = 12;
  float obs_elev = 22.5f, obs_rot = -45, obs_dist = 20;
  float scale_x = 1, scale_y = 1, scale_z = 1;  // each 0.2 to 5.0
  std::array<float, 3> obs_pos{}, light_pos{};  // from the angles
  float spin_step = 4.0f;                       // degrees added to obs_rot a timer tick
  int32_t model_colour = 160 + 256 * 50 + 65536 * 192;
  int32_t edge_colour = 0;
  std::vector<float> X, Y, Z;  // the surface's vertices, profile by profile
  // A left-button drag turning the model: the last pointer position in window units.
  bool dragging = false;
  float drag_x = 0, drag_y = 0;
  void reset() { *this = Model3D_State{}; }
  // The values of a new opening, keeping the colours and the spin step.
  void restart() {
    Model3D_State fresh;
    fresh.model_colour = model_colour, fresh.edge_colour = edge_colour, fresh.spin_step = spin_step;
    *this = std::move(fresh);
  }
};
inline Model3D_State model3d;
inline const fio::Registered_State model3d_registration{"pelv_3dmodel", fio::State_Scope::Program,
                                                        [] { model3d.reset(); }};

// The profile player (dialog 147): the frame shown, the speed, the flags, and the interval of
// the running timer (0 while stopped).
struct Play_State {
  int32_t frame = 1;
  int32_t speed = 10;  // 2 to 40: frames every 10 seconds
  bool playing = false, auto_repeat = true, reverse = false;
  int32_t timer_ms = 0;
  // What the main window showed before: the slots' flags and the style table.
  std::vector<bool> saved_shown;
  std::vector<Profile_Style> saved_styles;
  void reset() { *this = Play_State{}; }
};
inline Play_State play_state;
inline const fio::Registered_State play_state_registration{"pelv_dialogs_play", fio::State_Scope::Program,
                                                           [] { play_state.reset(); }};

// ==== Raw multi-detector files ============================================================

struct Raw_File_State {
  bool Efficiency_Correction = false;  // the counts are divided by the detector efficiencies
  void reset() { *this = Raw_File_State{}; }
};
inline Raw_File_State raw_file;
inline const fio::Registered_State raw_file_registration{"pelv_raw_file", fio::State_Scope::Program,
                                                         [] { raw_file.reset(); }};

// ==== Detector viewer, profile shifts and refinement runs ================================

struct Detector_Runs_State {
  bool Detector2D_Flag = false;    // the detector viewer has run since the last numor load
  // The values of the last "Shift profiles": profile i stands (i - 1) times them away from
  // where it was loaded. Emptying the list puts them back to 0.
  float last_shift_x = 0.0f;
  float last_shift_y = 0.0f;
  // The control file and the data file of the last refinement run, proposed to the next one.
  fio::FStr<512> last_pcr_file;
  fio::FStr<512> last_data_file;
  void reset() { *this = Detector_Runs_State{}; }
};
inline Detector_Runs_State detector_runs;
inline const fio::Registered_State detector_runs_registration{"pelv_detector_runs", fio::State_Scope::Program,
                                                              [] { detector_runs.reset(); }};

// ==== Detector viewer (pelv_detector2d) ==================================================

// What one drawing surface of the detector viewer last used: the kit's graphics area
// (fractions) and units, two spare reals, the presentation-graphics area (fractions of the
// graphics area) and data units, and the z range of a contour image. Pairs are x1, x2, y1, y2.
struct Graph_Frame {
  std::array<float, 4> area{};
  std::array<float, 4> units{};
  std::array<float, 2> spare{};
  std::array<float, 4> pg_area{};
  std::array<float, 4> pg_units{};
  std::array<float, 2> pg_z{};
  friend bool operator==(const Graph_Frame&, const Graph_Frame&) = default;
};

// Frames of the viewer's drawing surfaces: 1 the contour image, 2 the omega scan, 3 the
// cross section.
inline constexpr int32_t N_Graph_Frames = 3;
inline constexpr int32_t Cut_Points = 50;
inline constexpr int32_t Cut_Values = 59;

// The state shared by the detector viewer's routines: its windows, what it shows, the numors
// read and the reciprocal-space grid of the current one. Reset whenever the viewer opens.
struct Detector_Viewer_State {
  // Windows: the viewer (its drawing area is the image pane), the numor panel in its side
  // pane (dialog 165), the cross-section and 3-D child windows (-1 while closed), and the
  // off-screen bitmaps the image pane and the cross-section window are drawn into (0 before
  // the first drawing).
  int32_t viewer_window = -1;
  int32_t panel_pane = 165;
  int32_t image_pane = -1;
  int32_t section_window = -1;
  int32_t gl_window = -1;
  int32_t image_bitmap = 0, section_bitmap = 0;
  // What was last drawn into each of the two bitmaps, kept for a replay.
  kit::gfx::DrawList image_drawing, section_drawing;
  // What the image pane shows (0 contour image, 1 omega scan), the child plot (0 none, 1
  // cross section, 2 3-D surface), the intensity scale (0 linear, 1 logarithm, 2 square
  // root) and the selection tool (0 rectangle, 1 line).
  int32_t display_mode = 0;
  int32_t side_plot = 0;
  int32_t intensity_scale = 0;
  int32_t select_tool = 0;
  bool plot_shown = false;
  // The instrument and its detector.
  fio::FStr<12> instrument_name;
  int32_t det_nx = 0, det_ny = 0, det_npix = 0;
  bool detector_known = false, use_instrument_file = false;
  // The image drawn, image(i, j) with i across, and the axis values of its columns and rows
  // (pix_x[i - 1] for column i); the window of it to draw; the zone chosen with the mouse.
  fio::Array<float, 2> image;
  std::vector<float> pix_x, pix_y;
  float view_x1 = 0, view_x2 = 0, view_y1 = 0, view_y2 = 0;
  float zone_x1 = 0, zone_x2 = 0, zone_y1 = 0, zone_y2 = 0;
  // The cross-section line (x, y of point k at cut_points(1..2, k)), its values (1..50 used,
  // 51..59 stay 0) and the omega scan, one value a frame.
  fio::Array<float, 2> cut_points{{fio::Bounds{1, 2}, fio::Bounds{1, Cut_Points}}};
  std::array<float, Cut_Values> cut_values{};
  std::vector<float> scan_values;
  // Reciprocal space chosen, all frames or sections summed, the axis of the map view.
  bool map_mode = false, projection_mode = false;
  bool h_view = false, k_view = false, l_view = true;
  // The numors read (record k at [k - 1]), the position and the number of the one shown.
  std::vector<murv::SXTAL_Numor> sxtal_numors;
  std::vector<murv::Powder_Numor> powder_numors;
  int32_t current_numor = 0, display_numor = 0;
  // Frame (or section) shown, the grid's divisions along H, K, L, frames or sections there are.
  int32_t current_frame = 0;
  std::array<int32_t, 3> grid_divisions{};
  int32_t frame_count = 0;
  // Reading: the range, the count read, whether reading succeeded.
  int32_t read_first = 0, read_last = 0, numor_count = 0;
  bool numors_read = false, data_loaded = false;
  // The instrument definition file and the listing of the data directory.
  fio::FStr<512> instrument_file;
  int32_t dir_count = 0;
  std::vector<int32_t> dir_numors;
  std::vector<fio::FStr<60>> dir_files;
  // A UB matrix typed by the user, in force instead of the numors' own once given.
  fio::Mat3f user_ub{};
  bool user_ub_given = false;
  // The brightest pixel and frame of the numor, the largest cell of the grid.
  int32_t max_pixel = 0, max_frame = 0;
  std::array<int32_t, 3> max_cell{};
  // The reciprocal-space grid, hkl_grid(h, k, l), its axis values and, per axis H, K, L, its
  // minimum, maximum, range and step (r.l.u.).
  fio::Array<float, 3> hkl_grid;
  std::vector<float> grid_h, grid_k, grid_l;
  std::array<float, 3> grid_min{}, grid_max{}, grid_range{}, grid_step{};
  // The selection band being dragged (window positions) and the indices last shown.
  int32_t dragging = 0;
  float band_x1 = 0, band_y1 = 0, band_x2 = 0, band_y2 = 0;
  std::array<float, 3> last_hkl{};
  // Rotation of the 3-D surface scene (column-major 4 x 4), kept from one surface to the next.
  std::array<float, 16> gl_rotation{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  One_Based<Graph_Frame, N_Graph_Frames> graph_frames;
  // The plot program's graphics units (x, y maxima) and presentation-graphics area found when
  // the viewer opened, put back when it closes.
  float saved_units_x = 0, saved_units_y = 0;
  std::array<float, 4> saved_frame{};
  void reset() { *this = Detector_Viewer_State{}; }
};
inline Detector_Viewer_State detector_viewer;
inline const fio::Registered_State detector_viewer_registration{"pelv_detector2d", fio::State_Scope::Program,
                                                                [] { detector_viewer.reset(); }};

// ==== Automatic search and mouse editing of the calculation lists (pelv_detection) =======

// The search's parameters (shown and changed by the detection dialogs, not saved), its error
// state, and the insert and delete switches of the peak and background tools.
struct Detection_State {
  float peak_threshold = 0.02f;     // a peak's derivative swing against the largest swing
  float shoulder_threshold = 2.0f;  // a shoulder's derivative dip against the derivative's noise
  float bkg_threshold = 0.05f;      // the derivative's spread at a background point
  int32_t smooth_iterations = 3;    // smoothing passes of the derivatives
  int32_t peak_type = 1;            // 1 single peaks; 2, 3, 4 copper, molybdenum, cobalt K-alpha doublets
  bool detect_error = false;
  fio::FStr<120> detect_message;
  bool peak_insert = false, peak_delete = false;
  bool bkg_insert = false, bkg_delete = false;
  void reset() { *this = Detection_State{}; }
};
inline Detection_State detection_state;
inline const fio::Registered_State detection_state_registration{"pelv_detection", fio::State_Scope::Program,
                                                                [] { detection_state.reset(); }};

// ==== Profile corrections (pelv_calculations) =============================================

// The shifts and multipliers applied by "Multiply Y / Shift X / Normalize", accumulated per
// slot number for the whole run: never reset by deleting, sorting or emptying the list.
struct Profile_Corrections_State {
  One_Based<float, Max_Profiles> cum_x_shift;
  One_Based<float, Max_Profiles> cum_y_mult;
  Profile_Corrections_State() { reset(); }
  void reset() {
    cum_x_shift.fill(0.0f);
    cum_y_mult.fill(1.0f);
  }
};
inline Profile_Corrections_State profile_corrections;
inline const fio::Registered_State profile_corrections_registration{
    "pelv_profile_corrections", fio::State_Scope::Program, [] { profile_corrections.reset(); }};


// ==== Generic graphics mode (pelv_generic_graphics) =======================================

inline constexpr int32_t Generic_Max_Curves = 40;

// The generic graphics window's curves and the lists of the last sequential-results file.
// Flags are -1 for true and 0 for false. The curves' arrays are (point, curve), built anew by
// every reading; the text buffer and the sequential lists live until the next reading, Close
// or Exit.
struct Generic_Graphics_State {
  int32_t window_handle = -1;         // the child window; -1 while it is closed
  fio::FStr<5> plot_type{"polyl"};    // "polyl", "histo", "polar", "piech" or another word
  int32_t nplots = 0;                 // curves to draw; 0: the title screen
  One_Based<int32_t, Generic_Max_Curves> npoints;
  fio::FStr<132> title, legend_x, legend_y;
  fio::FStr<255> file_name;           // the file chosen last, set before it is read
  One_Based<fio::FStr<40>, Generic_Max_Curves> curve_legend;
  One_Based<int32_t, Generic_Max_Curves> show_legend, show_errbar, show_marker;
  fio::Array<float, 2> x_values, y_values, e_values;
  std::vector<fio::FStr<132>> text_lines;  // the lines of the last file read
  int32_t line_count = 0;
  // Sequential results: first and last line of each block, the phases of block 1, the
  // variables offered and the user's last choices (1 ticked), one entry per variable.
  std::vector<std::array<int32_t, 2>> seq_blocks;
  int32_t seq_nphase = 0;
  std::vector<fio::FStr<50>> seq_var_names;
  std::vector<int32_t> seq_x_choice, seq_y_choice, seq_err_choice, seq_mark_choice, seq_legend_choice;
  // The lists above belong to the text buffer: a reading that failed, or a generic data
  // file read since, makes the next reload of a .seq file read it afresh.
  bool seq_lists_ready = false;
  void reset() { *this = Generic_Graphics_State{}; }
};
inline Generic_Graphics_State generic_graphics;
inline const fio::Registered_State generic_graphics_registration{"pelv_generic_graphics", fio::State_Scope::Program,
                                                                 [] { generic_graphics.reset(); }};

}  // namespace pelv
