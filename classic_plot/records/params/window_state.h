// The main window and the log window: handles, placement and the log buffers.
#pragma once

#include <cstdint>

#include "classic_plot/records/tvm_records.h"

namespace tvm {

// Position and size of the main window, as fractions of the screen.
struct Window_place {
  float x = 0, y = 0, width = 0, height = 0;
};

struct Window_state_params {
  int32_t fenetre_principale = 0;   // the main window
  int32_t introduction_brush = 0;   // its background brush
  int32_t curseur = 0;              // its cursor
  Window_place tvm_window;
  int32_t nb_status_in_status_bar = 0;  // status fields in use: 6, or 3 in a mouse-picking mode
  bool run_Tavimore_by_command_line = false;  // the command line loaded a file and runs the loop
  bool run_tavimore_by_command_file = false;
  // The side windows that a reset closes (0: none).
  int32_t Tavimore_ins_window = 0, Tavimore_news_window = 0, Korvalin_ins_window = 0, Korvalin_news_window = 0;
  int32_t centroide_window = 0, integration_window = 0, liste_hkl_window = 0, hkl_info_window = 0;
  int32_t reflexions_list_window = 0, pelvora_window = 0, pelvora_text_window = 0, pelvora_chi2_window = 0;
  int32_t background_points_window = 0, selected_points_window = 0, peaks_window = 0, background_window = 0;
  int32_t plv_info_window = 0, file_infos_window = 0, sg_infos_window = 0, sg_infos_output_window = 0;
  int32_t mw_window = 0, linear_fit_window = 0, IRF_IRESO_window = 0, CTN_window = 0;
  int32_t reading_data_box = 0, tmp_window = 0, tmp_window_2 = 0;
  int32_t stop_box = 0;  // the stop button's modeless box of a running reflection animation
  fio::PathText log_file_name;      // full name of the log file, kept whole
  int32_t log_file_window = 0;      // the log window (0 before the first line)
  Text log_texte;                   // line buffer of the callers
};

}  // namespace tvm
