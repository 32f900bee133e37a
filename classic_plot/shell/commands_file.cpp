// The File menu's cases (101-134) and the three toolbar buttons that load profile files.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "classic_plot/utilities/surface.h"
#include "classic_plot/pattern_io/loading.h"
#include "classic_plot/shell/command_steps.h"
#include "classic_plot/shell/commands.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/records/menu_module.h"
#include "classic_plot/pattern_io/writers.h"
#include "classic_plot/pattern_io/readers.h"
#include "classic_plot/pattern_io/plot_files.h"
#include "classic_plot/pattern_io/profiles.h"
#include "classic_plot/pattern_io/microstructure_files.h"
#include "classic_plot/processing/tvm_calc.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/dialogs/dialogs.h"
#include "classic_plot/utilities/settings_file.h"
#include "classic_plot/utilities/start_values.h"
#include "classic_plot/drawing/list_windows.h"
#include "classic_plot/drawing/drawing.h"
#include "classic_plot/utilities/os_services.h"
#include "classic_plot/drawing/hard_copies.h"
#include "kit/core/os.h"
#include "kit/front_items/drawing.h"
#include "kit/front_items/front_items.h"
#include "runtime/input_file.h"

namespace tvm {

namespace {

namespace it = kit::items;
using namespace cmd;

// The read flag cleared before a reader runs, so that one that does nothing counts as failed.
bool read_with(void (*reader)()) {
  store().Lecture_ok = false;
  reader();
  return store().Lecture_ok;
}
// These three give the readers the plain form without arguments or result that read_with takes as
// a function pointer.
void lecture_fichier_now() { lecture_fichier(); }
void lecture_rietveld_now() { lecture_rietveld_file(); }
void lecture_mic_now() { lecture_mic_file(); }

// Binary mode leaves the CR of a CR LF ending in the line, so it is removed here. A last line
// without a line end is still returned, and a file that cannot be opened gives an empty list.
std::vector<std::string> read_text_lines(const std::string& path) {
  std::vector<std::string> lines;
  fio::InputFile in(path, std::ios::binary);
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  return lines;
}

// Brings an open window up to date but never opens one, unlike the menu command.
void refresh_file_infos() {
  if (it::window_exists(store().file_infos_window)) display_file_infos();
}

// Adds one pattern to the plot. The guards pick the format, the dialog the file, and the read runs
// in 2theta so that the new pattern matches the loaded ones. A cancelled step or a failed read
// returns before the redraw and the mark reset.
void open_pattern_file() {
  Tavimore_params& p = store();
  log("> Open a data file:");
  // These plots cannot take a further pattern and are cleared first. This comes before the guards,
  // so that they see the plot as it will be at the time of the load.
  if (p.file_type.MIC || p.KV_Xtal || (p.data_single_crystal && !p.file_type.UXD)) reinitialisation();
  std::string filter;
  if (!load_guards(false, filter)) return;
  const int32_t n = p.Num_file_format;
  // The first time, the dialog is given the format's extension instead of an empty name. The
  // format number is the table index here, so it is checked against the table size.
  if (p.scroll_name.pattern.blank() && n >= 1 && n <= static_cast<int32_t>(p.tavimore_data_file.size()))
    p.scroll_name.pattern = p.tavimore_data_file(n).extension;
  const auto [description, pattern] = filter_pair(filter);
  if (!open_file_dialog("Select a data file:", description, pattern, p.scroll_name.pattern)) return;
  // read_in_2theta returns nothing, so the result of the reader comes out through this variable.
  bool read = false;
  read_in_2theta([&] {
    log("          format:    " + kind_type(p.tavimore_data_file, n));
    log("          file name: " + p.current_file_name.trim());
    read = read_with(lecture_fichier_now);
  });
  if (!read) return;
  if (p.file_type.INSTRM14) p.scroll_name.INSTRM14 = p.scroll_name.selected;
  redraw();
  refresh_file_infos();
  mark_reset();
}

// Follows the same path as the pattern load, but with the raw formats, its own field of
// scroll_name and more kinds of plot that force a reset.
void open_raw_data_file() {
  Tavimore_params& p = store();
  log("> Open a raw data file:");
  if (p.file_type.MIC || p.KV_Xtal || p.file_type.RIETVELD || p.file_type.multi_scans) reinitialisation();
  std::string filter;
  if (!load_guards(true, filter)) return;
  const int32_t n = p.Num_file_format;
  // With no raw file chosen yet, the dialog is offered the name that select_files kept for the
  // single pattern on screen.
  if (p.scroll_name.raw.blank()) p.scroll_name.raw = p.tmp_file_name;
  const auto [description, pattern] = filter_pair(filter);
  if (!open_file_dialog("Select a data file:", description, pattern, p.scroll_name.raw)) return;
  bool read = false;
  read_in_2theta([&] {
    if (n != 0) {
      // The raw formats are numbered from 51 while their table starts at 1: format 53 is entry 3.
      log("          format:    " + kind_type(p.tavimore_raw_data_file, n - 50));
      log("          file name: " + p.current_file_name.trim());
    }
    read = read_with(lecture_fichier_now);
  });
  if (!read) return;
  redraw();
  refresh_file_infos();
  if (n == p.file_format.UXD_multi) set_menu_item_state(123, it::menu_flag::enabled);
  mark_reset();
}

// A Rietveld plot replaces what is loaded. The reset comes before both dialogs, so cancelling
// either one leaves an empty plot.
void open_rietveld_file() {
  Tavimore_params& p = store();
  log("> Open a Rietveld file:");
  reinitialisation();
  std::string filter;
  p.click_on_ok = false;
  select_rietveld_format(filter);
  if (!p.click_on_ok) return;
  const auto [description, pattern] = filter_pair(filter);
  if (!open_file_dialog("Select a Rietveld file:", description, pattern, p.scroll_name.rietveld)) return;
  // Only the redraw depends on the read; the marks and the menus are brought up to date after a
  // failure too, since the old plot is gone either way.
  if (read_with(lecture_rietveld_now)) redraw();
  mark_reset();
  // A CIF profile with several patterns switches the profile buttons of the toolbar, by which
  // step_profile moves through them.
  if (p.prof_fit_type.CIF && p.multi_pattern) {
    p.PRF_buttons = false;
    modif_toolbar("prf");
  }
}

// The linear fit of a microstructure plot forgotten, its window closed.
void reset_linear_fit() {
  Tavimore_params& p = store();
  p.plot_linear_fit = false;
  if (it::window_exists(p.linear_fit_window)) it::destroy_window(p.linear_fit_window);
}

// The values index the rows table in open_mic_kind, so the order here and there must stay the
// same.
enum class Mic_kind { kvmic, whp, ass, ipc };

// One path for the four microstructure files; the kind picks the texts, the filter, the field of
// scroll_name and the format number. The flags that describe the plot are set only after a
// successful read.
void open_mic_kind(Mic_kind kind) {
  Tavimore_params& p = store();
  struct Row {
    const char* log;
    const char* title;
    // The 1-based entry of MIC_file that holds the description and the pattern.
    int32_t filter;
  };
  static const Row rows[] = {
      {"> Open a .MIC file (created by Korvalin)", "Select a .MIC file (created by Korvalin)", 1},
      {"> Open a WHP file:", "Select a WHP file:", 2},
      {"> Open a ASS file:", "Select a ASS file:", 3},
      {"> Open a .IPC file (created by Tavimore)", "Select a .IPC file (created by Tavimore)", 4},
  };
  const Row& r = rows[static_cast<int>(kind)];
  log(r.log);
  // Decides whether the new file joins the plot. A WHP file joins only a WHP plot and an ASS file
  // only an ASS plot, while the other two kinds join either one. In all other cases the plot is
  // cleared first.
  const bool keep = kind == Mic_kind::whp   ? p.WHP_plot
                    : kind == Mic_kind::ass ? p.ASS_plot
                                            : (p.WHP_plot || p.ASS_plot);
  if (!keep) reinitialisation();
  std::string description, pattern;
  if (r.filter <= static_cast<int32_t>(p.MIC_file.size())) {
    description = p.MIC_file(r.filter).type.trim();
    pattern = p.MIC_file(r.filter).extension.trim();
  }
  // An ASS file leaves an existing linear fit and its window alone; the other kinds drop them.
  if (kind != Mic_kind::ass) reset_linear_fit();
  // A reference, so that the chosen name is written back into the field of this kind and offered
  // the next time.
  fio::PathText& field = kind == Mic_kind::kvmic ? p.scroll_name.mic
                : kind == Mic_kind::whp ? p.scroll_name.WHP
                : kind == Mic_kind::ass ? p.scroll_name.ASS
                                        : p.scroll_name.IPC;
  if (!open_file_dialog(r.title, description, pattern, field)) return;
  p.Num_file_format = kind == Mic_kind::kvmic ? p.MIC_format.KVMIC
                      : kind == Mic_kind::whp ? p.MIC_format.WHP
                      : kind == Mic_kind::ass ? p.MIC_format.ASS
                                              : p.MIC_format.IPC;
  // These two kinds need a further choice before reading. Without OK the command ends with the
  // file chosen but not read.
  if (kind == Mic_kind::kvmic || kind == Mic_kind::ipc) {
    p.click_on_ok = false;
    kvmic_dialog_box();
    if (!p.click_on_ok) return;
  }
  if (!read_with(lecture_mic_now)) return;
  // The two flags exclude each other, and the test for joining a plot relies on that. Files of the
  // other two kinds change neither.
  if (kind == Mic_kind::whp) p.WHP_plot = true, p.ASS_plot = false;
  if (kind == Mic_kind::ass) p.ASS_plot = true, p.WHP_plot = false;
  p.file_type.MIC = true;
  redraw();
  mark_reset();
}

void open_kvmic_file() { open_mic_kind(Mic_kind::kvmic); }
void open_whp_file() { open_mic_kind(Mic_kind::whp); }
void open_ass_file() { open_mic_kind(Mic_kind::ass); }
void open_ipc_file() { open_mic_kind(Mic_kind::ipc); }

// Replaces the plot. The format needs no dialog, since this command reads one kind of file only.
void open_xyy_file() {
  Tavimore_params& p = store();
  log("> Open a XYY file:");
  reinitialisation();
  if (!open_file_dialog("Select a XYY multicolumns  file:", "XYY file", "*.xyy", p.scroll_name.XYY)) return;
  p.Num_file_format = p.file_format.XYY;
  log("Multicolumns XYY file name: " + p.current_file_name.trim());
  store().Lecture_ok = false;
  lecture_fichier_xyy();
  if (!p.Lecture_ok) return;
  // Set after the read has succeeded, so a failed read does not mark the plot as an XYY one.
  p.file_type.XYY = true;
  redraw();
  mark_reset();
}

// The buffer and plot files set this while their list is being loaded.
struct Loading_list {
  // Runs on every way out of the function that holds the object, the early returns included, so
  // neither flag outlives the loading.
  ~Loading_list() {
    store().fichier_tampon = false;
    store().fichier_tvm = false;
  }
};

// Works in two passes: the buffer file gives the names and their number, then each named file is
// read into its own slot. The format is asked once and holds for the whole list.
void open_buffer_file() {
  Tavimore_params& p = store();
  log("> Open a buffer file:");
  reinitialisation();
  if (!open_file_dialog("Select a buffer file:", "Buffer file", "*.buf", p.scroll_name.buf)) return;
  log("buffer file name: " + p.current_file_name.trim());
  Loading_list list;
  p.Lecture_ok = false;
  lecture_fichier_tampon();
  if (!p.Lecture_ok) return;
  std::string filter;
  // Zero again means cancelled: the command then ends with the list known but no file read.
  p.Num_file_format = 0;
  dialog_box_format(filter);
  if (p.Num_file_format == 0) return;
  log("format:    " + kind_type(p.tavimore_data_file, p.Num_file_format));
  bool all = true;
  for (int32_t k = 1; k <= p.nb_pattern_to_plot; ++k) {
    // Set before each read, so that during the read Npat is the number of the pattern being
    // loaded. After the loop it becomes the total.
    p.Npat = k;
    p.current_file_name = p.data_file(k).name;
    log("file name: " + p.current_file_name.trim());
    if (!read_with(lecture_fichier_now)) {
      all = false;
      break;
    }
  }
  if (all) {
    p.Npat = p.nb_pattern_to_plot;
    redraw();
    menu_refresh();
  } else {
    // Nothing half-loaded stays: no counter names a file that was not read.
    p.Npat = 0;
    p.nb_pattern_to_plot = 0;
    p.num_file_on_screen = 0;
    menu_refresh();
  }
}

// Rebuilds a saved plot. The .tvm file gives the list of files with their formats and the saved
// settings; the files are read one by one, and the shifts, offsets and legend are applied to the
// loaded data last. One file that fails ends the command before that last step.
void open_tvm_file() {
  Tavimore_params& p = store();
  log("> Open a Tavimore file:");
  reinitialisation();
  if (!open_file_dialog("Select a template file:", "Tavimore file", "*.tvm", p.scroll_name.tvm)) return;
  log(" ");
  log("file name: " + p.current_file_name.trim());
  p.Lecture_ok = false;
  lecture_fichier_tvm();
  if (!p.Lecture_ok) {
    // message_line says at which line the reading of the .tvm file stopped.
    p.info_box = it::message_box(
        "! Error reading the " + p.scroll_name.tvm.trim() + " file: " + p.message_line.trim() + " line !", message_title);
    return;
  }
  Loading_list list;
  // Raised for the reading of the listed files; the guard object above lowers both flags again on
  // return.
  p.fichier_tampon = true;
  p.fichier_tvm = true;
  bool all = true;
  // A Rietveld plot starts at entry 3 of the list, the others at entry 1. With 4 entries it reads
  // 3 and 4.
  for (int32_t k = p.file_type.RIETVELD ? 3 : 1; k <= p.nb_pattern_to_plot; ++k) {
    p.Npat = k;
    // Each entry brings its own format, unlike a buffer file, where one format serves all.
    p.Num_file_format = p.data_file(k).format;
    p.current_file_name = p.data_file(k).name;
    const bool read = p.file_type.RIETVELD ? read_with(lecture_rietveld_now)
                      : p.file_type.MIC    ? read_with(lecture_mic_now)
                                           : read_with(lecture_fichier_now);
    if (!read) {
      all = false;
      break;
    }
  }
  if (p.nb_pattern_to_plot == 1) p.num_file_on_screen = 1;
  if (!all) return;
  p.Npat = p.nb_pattern_to_plot;
  // The totals saved with the plot, negative ones included, are applied again.
  if (std::fabs(p.total_shift_x) > 1e-6f) shift_calc("X", p.total_shift_x);
  if (std::fabs(p.total_shift_y) > 1e-6f) shift_calc("Y", p.total_shift_y);
  if (std::fabs(p.total_offset_x) > 1e-6f) offset_calc("X", p.total_offset_x, 0);
  if (std::fabs(p.total_offset_y) > 1e-6f) offset_calc("Y", p.total_offset_y, 0);
  // Applied after the files have been read, so the saved legend replaces any text they put there.
  if (!p.tvm_legende.blank()) p.legend_main.text = p.tvm_legende;
  window_repaint();
  redraw();
  menu_refresh();
}

// A .pgf file is read in one go, without a list of data files behind it. Success and failure both
// set fichier_pgf, so that it matches the result of this load.
void open_pgf_file() {
  Tavimore_params& p = store();
  log("> Open a Tavimore graphic file:");
  reinitialisation();
  if (!open_file_dialog("Select a file:", "Tavimore graphic file", "*.pgf", p.scroll_name.pgf)) return;
  p.current_file = p.fichier_reduit;
  p.Num_file_format = p.file_format.pgf;
  log(" ");
  log("file name: " + p.current_file_name.trim());
  p.Lecture_ok = false;
  lecture_fichier_pgf("PGF");
  if (p.Lecture_ok) {
    p.fichier_pgf = true;
    window_repaint();
    redraw();
    menu_refresh();
  } else {
    p.info_box = it::message_box("! Error reading the " + p.fichier_reduit.trim() + " file ! ", message_title);
    p.fichier_pgf = false;
    p.fichier_pgf_comm = false;
  }
}

// Chooses what is drawn among the loaded patterns. When one pattern remains, its name is kept for
// the fit and for the raw-data dialog. The log finally lists each file with Y or N.
void select_files() {
  Tavimore_params& p = store();
  log("> Select files to plot:");
  // One section of an MPD file has detectors to choose from instead of files.
  if (p.nb_section_to_plot == 1 && p.file_type.MPD) {
    dialog_box_select_detecteurs();
    if (p.nb_pattern_to_plot > 0) {
      redraw();
      menu_refresh();
    }
  } else {
    p.nb_item = p.Npat;
    // The dialog raises this flag when the choice is accepted; cleared first, so that a cancelled
    // dialog changes nothing on the screen.
    p.select_files = false;
    new_dialog_box_select_files();
    if (p.select_files) {
      menu_refresh();
      if (p.nb_pattern_to_plot > 0) {
        // The old legend belonged to the earlier choice and is cleared before the new one is
        // drawn.
        p.legend_main.text = "";
        redraw();
        menu_refresh();
      }
    }
  }
  const int32_t k = p.num_file_on_screen;
  if (p.nb_pattern_to_plot == 1 && k >= 1 && k <= static_cast<int32_t>(p.data_file.size())) {
    p.fit_file_name = p.data_file(k).name;
    p.tmp_file_name = p.data_file(k).name;
    // For this file type the single pattern is also copied to the tmp_ fields, with its legend,
    // format and kind of data, so that it is held apart from the plot arrays.
    if (p.file_type.INSTRM14) {
      p.selected_BANK = k;
      // Limited to the size of tmp_X, so that a pattern longer than the buffer is cut rather than
      // written past its end.
      const int32_t n = std::clamp(p.nombre_de_points(k), 0, static_cast<int32_t>(p.tmp_X.size()));
      for (int32_t i = 1; i <= n; ++i) {
        p.tmp_X(i) = p.X(i, k);
        p.tmp_Y(i) = p.Y(i, k);
      }
      p.tmp_npts = n;
      p.tmp_data_2theta = p.data_2theta;
      p.tmp_data_tof = p.data_tof;
      p.tmp_legende_principale = p.legend_main.text;
      p.tmp_file_format = p.data_file(k).format;
      p.tmp_fichier_reduit = p.fichier_reduit;
    }
  }
  for (int32_t j = 1; j <= p.Npat && j <= static_cast<int32_t>(p.data_file.size()); ++j)
    log(p.data_file(j).name.trim() + (p.trace_pattern(j) ? ": Y" : ": N"));
}

void select_sections() {
  Tavimore_params& p = store();
  log("> Select sections:");
  dialog_box_select_sections();
  if (p.nb_section_to_plot > 0) {
    redraw();
    menu_refresh();
  }
  // Stops at 7 or at the end of the table, whichever comes first.
  for (int32_t i = 1; i <= 7 && i <= static_cast<int32_t>(p.trace_section.size()); ++i)
    log("section no " + number(i) + (p.trace_section(i) ? ": Y" : ": N"));
}

// Shows any file as text without loading it. It calls the file dialog directly rather than
// open_file_dialog, which would also change current_file_name and so the file the plot stands for.
void view_file() {
  Tavimore_params& p = store();
  log("> Open a file to view:");
  std::string path = p.scroll_name.selected.trim();
  if (!it::get_open_file_name(path, "Select a file:", p.data_directory.trim(), {}, it::file_must_exist)) return;
  get_name_directory(path, p.fichier_reduit, p.data_directory);
  p.scroll_name.selected = path;
  const int32_t font = it::select_font("courier new", 8);
  const int32_t icon = it::load_icon("tavimore_icon");
  const it::Window scroll_win = it::open_text_window(path, 0.1, 0.1, 0.6, 0.6, it::text_window_style, font, icon);
  for (const std::string& line : read_text_lines(path)) it::append_line(scroll_win, line);
  log("file name: " + path);
  register_drag_proc(scroll_win);
}

void file_infos() {
  log("> Display infos about the data files:");
  display_file_infos();
}

// A calculated curve in slot Npat + 1 goes before everything else. Without one, the pattern on
// screen is saved if it is the only one; with several drawn nothing happens.
void save_sup_file() {
  Tavimore_params& p = store();
  if (p.sup) save_as_sup_file(p.Npat + 1);
  else if (p.nb_pattern_to_plot == 1) save_as_sup_file(p.num_file_on_screen);
}

void save_multi() { save_as_multi_file(); }
void save_xyy() { save_as_xyy_file(); }
void save_xy() { save_as_xy_file(""); }
void save_instrm_0() { save_as_instrm_0_file(""); }
void save_single_scans() { save_as_single_scans(); }

void save_tvm() {
  log("> Save current plot as a Tavimore file: " + store().scroll_name.tvm.trim());
  save_as_tvm();
}

void save_pgf() {
  log("> Save current plot as a Tavimore file: " + store().scroll_name.pgf.trim());
  save_as_pgf("save");
}

void reset() {
  log("> Reset all the arrays and initialize parameters");
  // Both saves must come before the reset, which clears the points they write.
  save_background_points();
  save_selected_points();
  reinitialisation();
  allocate_tmp_arrays();
}

void load_settings() {
  log("> Select and load a Tavimore settings file");
  load_setting_file();
}

void save_settings() {
  log("> Save current settings in the Tavimore.set file");
  save_tavimore_setup();
}

// Draws the plot once more, on the printer's surface instead of the window.
void print() {
  Tavimore_params& p = store();
  log("> Print current plot");
  if (p.Npat == 0) return no_file_warning();
  const it::Surface page = it::begin_print("Print");
  // No page was started, for instance because the print dialog was cancelled.
  if (page == 0) return;
  // Up only while the page is drawn, so that the drawing code can tell paper from screen and later
  // redraws go to the window as usual.
  p.impression = true;
  Surface printer(page);
  plot_patterns(printer);
  p.impression = false;
  // A page that cannot be written (a folder that refuses it, a link) says so.
  if (const fio::Status written = it::end_print(page); !written.ok())
    p.info_box = it::message_box(written.message, "Tavimore message:", it::box_style::exclamation);
}

void export_postscript() {
  // The orientation is asked first, because the file is written from it.
  orientation_box();
  create_postscript_file("");
}

void export_hpgl() {
  orientation_box();
  create_hpgl_file();
}

void export_bmp() { create_bmp_file(""); }

// ---- the profile-file buttons --------------------------------------------------------------

// The name of pattern `index` of a multi-pattern profile: the number between the last "_"
// and the last "." of the first file's own name (its folder may hold either).
std::string numbered_profile_name(const std::string& name, int32_t index) {
  const auto start = name_start(name);
  const auto underscore = name.rfind('_');
  const auto dot = name_dot(name);
  const std::string head = underscore == std::string::npos || underscore < start ? name.substr(0, start)
                                                                                  : name.substr(0, underscore + 1);
  const std::string tail = dot == std::string::npos ? "" : name.substr(dot);
  return head + std::to_string(index) + tail;
}

// The last step of moving to another profile. The caller has already reset the store and set the
// name and the format; a file that does not exist is reported and the reader is not called.
void profile_load_step() {
  Tavimore_params& p = store();
  log("format   : " + number(p.Num_file_format));
  log("file name: " + p.current_file_name.trim());
  if (!kit::os::file_exists(p.current_file_name.trim())) {
    p.info_box = it::message_box(" ! The " + p.current_file_name.trim() + "doesn't exist !", message_title);
    return;
  }
  if (read_with(lecture_rietveld_now)) {
    redraw();
    menu_refresh();
  }
}

// The profile format of the folder list, from the settings.
void folder_profile_format() {
  Tavimore_params& p = store();
  if (p.my_cmd_line_default_format_prf == 101) {
    p.prof_fit_type.Korvalin = true;
    p.Num_file_format = 101;
  } else if (p.my_cmd_line_default_format_prf == 102) {
    p.prof_fit_type.JANA2000_2006 = true;
    p.Num_file_format = 102;
  }
}

// Moves one profile back or forward in one of three ways: to another block of the same CIF file,
// to the next numbered file of a multi-pattern fit, or to the next name of the folder list. The
// last two reset the store for each step and must carry the index and the count across.
void step_profile(int32_t step) {
  Tavimore_params& p = store();
  const char* text = step < 0 ? "> Load previous PRF file" : "> Load next PRF file";
  if (p.multi_pattern) {
    // The index runs from 1 to multi_NPAT; at either end the button does nothing and nothing is
    // logged.
    if (step < 0 ? p.index_prf <= 1 : p.index_prf >= p.multi_NPAT) return;
    log(text);
    p.index_prf += step;
    if (p.prof_fit_type.CIF) {
      // From the first block on, pattern after pattern (at most one pass over the file).
      unit1().rewind();
      // Counting starts again with the rewind. For index 3 the blocks are read in turn until
      // multi_pat is 3, or until a read fails.
      p.multi_pat = 0;
      for (int32_t pass = 0; pass <= p.multi_NPAT; ++pass) {
        p.Lecture_ok = false;
        lecture_fichier_cif_profile();
        if (!p.Lecture_ok || p.multi_pat == p.index_prf) break;
      }
      if (p.Lecture_ok) redraw();
      return;
    }
    // Copied before the reset below. The new name also has to be built first, because it comes
    // from current_file_name.
    const int32_t index = p.index_prf, count = p.multi_NPAT;
    const std::string name = numbered_profile_name(p.current_file_name.trim(), index);
    reinitialisation();
    p.index_prf = index;
    p.multi_NPAT = count;
    p.current_file_name = name;
    p.Num_file_format = 101;
    // Set again after the reset: without it the next click would no longer know that the profile
    // has several patterns.
    p.multi_pattern = true;
    return profile_load_step();
  }
  if (!p.multi_prf_in_folder || (step < 0 ? p.index_prf <= 1 : p.index_prf >= p.nb_prf_in_folder)) return;
  log(text);
  p.index_prf += step;
  // The count and the list are kept separately, so the index is checked against the list itself
  // before it is used.
  if (p.index_prf > static_cast<int32_t>(p.prf_file_name.size())) return;
  const int32_t index = p.index_prf, count = p.nb_prf_in_folder;
  const fio::PathText name = p.prf_file_name(index);
  // A full copy, not a reference: the list has to outlive the reset and is put back for the next
  // step.
  Vec<fio::PathText> names = p.prf_file_name;
  reinitialisation();
  p.index_prf = index;
  p.nb_prf_in_folder = count;
  p.prf_file_name = names;
  p.current_file_name = name;
  folder_profile_format();
  p.multi_prf_in_folder = true;
  profile_load_step();
}

void previous_profile() { step_profile(-1); }
void next_profile() { step_profile(1); }

// The toolbar's quick way to a profile: the kind comes from the settings instead of a format
// dialog. With a setting other than 101 or 102 the dialog opens without title and filter.
void open_profile_file() {
  Tavimore_params& p = store();
  log("> Open a .PRF file:");
  reinitialisation();
  std::string title, description, pattern;
  const int32_t kind = p.my_cmd_line_default_format_prf;
  if (kind == 101 || kind == 102) {
    if (kind == 101) p.prof_fit_type.Korvalin = true;
    else p.prof_fit_type.JANA2000_2006 = true;
    p.Num_file_format = kind;
    title = kind == 101 ? "Select a Korvalin .PRF file :" : "Select a Jana2000/2006 .PRF file :";
    // The profile kinds are listed from format 100: format 101 is the second entry.
    const int32_t entry = kind - 99;
    if (entry <= static_cast<int32_t>(p.prof_fit_file.size())) {
      description = p.prof_fit_file(entry).type.trim();
      pattern = p.prof_fit_file(entry).extension.trim();
    }
  }
  if (!open_file_dialog(title, description, pattern, p.scroll_name.rietveld)) return;
  if (read_with(lecture_rietveld_now)) redraw();
  mark_reset();
}

// A number left out here, such as 104 or 118, has no case and takes the default path of the
// dispatcher.
const Command_case cases[] = {
    {101, open_pattern_file}, {102, open_raw_data_file}, {103, open_rietveld_file}, {105, open_kvmic_file},
    {106, open_whp_file},     {107, open_ass_file},      {108, open_ipc_file},      {109, open_xyy_file},
    {110, open_buffer_file},  {111, open_tvm_file},      {112, open_pgf_file},      {113, select_files},
    {114, select_sections},   {115, view_file},          {116, file_infos},         {117, save_sup_file},
    {119, save_multi},        {120, save_xyy},           {121, save_xy},            {122, save_instrm_0},
    {123, save_single_scans}, {125, save_tvm},           {126, save_pgf},           {127, reset},
    {128, load_settings},     {129, save_settings},      {130, print},              {132, export_postscript},
    {133, export_hpgl},       {134, export_bmp},         {2015, previous_profile},  {2016, next_profile},
    {2017, open_profile_file},
};

}  // namespace

std::span<const Command_case> file_commands() { return cases; }

}  // namespace tvm
