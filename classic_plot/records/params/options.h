// The settings of the settings file tavimore.set: options, thresholds, default formats,
// colours, wavelengths, resolution, frame and graduations.
#pragma once

#include <cstdint>

#include "classic_plot/records/tvm_records.h"

namespace tvm {

// The plot frame, as fractions of the window; largeur_tmp is the width setting of the file.
// The redraw centres it: gauche and droite follow from largeur.
struct Frame {
  float largeur = 0, hauteur = 0, bas = 0, haut = 0, largeur_tmp = 0;
  float gauche = 0, droite = 0;
};
// A line of the frame: thickness and length, 0-9.
struct Line_feature {
  int32_t thickness = 0, length = 0;
};

struct Options_params {
  bool log_file = false;           // the log window and file are on
  bool skip_exit_message = false;  // quit without asking
  bool sigma_arrays = false;       // one sigma array per pattern slot
  bool help_files = false;
  fio::PathText winhelp;           // the help program, kept whole
  bool PCR_history = false, locked_cursor = false, follow_tkv_folder = false, peak_search_write_d = false;

  float shift_x = 0, shift_y = 0, offset_x = 0, offset_y = 0;
  float prf_diff_shift = 0;
  float peak_critere = 0, shoulder_critere = 0, background_critere = 0;
  bool write_neg_grad = false, exclude_CELL_from_title = false, colored_tics = false;
  int32_t nb_user_files = 0;

  int32_t my_PAT_default_format = 0, my_RAW_data_default_format = 0, my_PROF_default_format = 0;
  int32_t my_default_format = 0;
  int32_t my_cmd_line_default_format_dat = 0, my_cmd_line_default_format_uxd = 0,
          my_cmd_line_default_format_prf = 0;
  int32_t my_cmd_line_default_SINGLE_PRF = 0, my_cmd_line_default_MIC_PLOT = 0;

  int32_t back_plot_color = 0, frame_color = 0, excluded_region_color = 0;

  // Resolution: HG^2 = U tan^2 + V tan + W, HL = X tan + Y / cos + Z.
  float my_U = 0, my_V = 0, my_W = 0, my_X = 0, my_Y = 0, my_Z = 0;
  bool IRF_known = false;
  int32_t IRESO = 0;
  bool create_IPC_file = false;
  float alpha1 = 0, alpha2 = 0, ratio_I = 0, CTHM = 0;
  // What the last resolution file held: its keyword lines (text after the keyword) and
  // flags, the two asymmetry values of ASYM and the time-of-flight terms.
  Text JOBT_string, THRG_string, CTHM_string, RKK_string, GEOM_string, PROF_string, TOFRG_string, D2TOT_string,
      TWOTH_string;
  bool JOBT_logical = false, THRG_logical = false, CTHM_logical = false, RKK_logical = false, GEOM_logical = false,
       PROF_logical = false, ASYM_logical = false, TOFRG_logical = false, D2TOT_logical = false,
       TWOTH_logical = false, WAVE_logical = false;
  float asym_1 = 0, asym_2 = 0;
  float sig2 = 0, sig1 = 0, sig0 = 0, gamma2 = 0, gamma1 = 0, gamma0 = 0;
  float alfa0 = 0, beta0 = 0, alfa1 = 0, beta1 = 0, alfa0t = 0, beta0t = 0, alfa1t = 0, beta1t = 0;

  Frame cadre;
  int32_t frame_line_thickness = 0;
  Line_feature major_X_tics, major_Y_tics, minor_X_tics, minor_Y_tics;
  int32_t X_tics_number = 0, Y_tics_number = 0;
  bool grille_X = false, grille_Y = false;
};

}  // namespace tvm
