// What is on screen: the data extremes, the pattern shown, the picked points and the
// background colours.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "classic_plot/records/tvm_records.h"
#include "murvlib/murv_optimization_lsq.h"

namespace tvm {

// A text item of the plot: the main title, the two legends, the file names.
struct Legend_item {
  float position_X = 0, position_Y = 0;  // fractions of the plot window (main title: < 0 centred)
  float rotation = 0;                    // degrees
  Text text;
  int32_t color = 0;
  int32_t font = 0;  // kit font handle
  bool write = false;
};
// The graduations of an axis, and the reflection indices.
struct Graduation_item {
  int32_t color = 0;
  int32_t font = 0;
  float rotation = 0;
  int32_t nb = 0;  // major intervals
  bool write = false;
};
struct Scale_Y_flags {
  bool linear = false, SQRT = false, LOG = false, Y_Q2 = false;
};
struct Tics_space {
  float shift = 0, interval = 0;  // the tic rows under the patterns
};
struct Unit_cell {
  std::array<float, 6> param{};  // a, b, c, alpha, beta, gamma
  float volume = 0;
};
// The two lines of an anode, Angstrom.
struct Anode_lines {
  float Ka1 = 0, Ka2 = 0;
};

// Kept from one centroid to the next: the maximum's position and the intensity at the
// centroid, which a range without a point at or past the centroid leaves as they were.
struct Centroid_memory {
  float x_max = 0, intensity = 0;
};

struct Plot_state_params {
  float Xmini = 0, Xmaxi = 0, Ymini = 0, Ymaxi = 0;  // extremes of the data on screen
  int32_t first_file_on_screen = 0;  // the first pattern drawn
  float lambda = 0;                  // wavelength of the reflection texts
  int32_t last_hkl = 0;              // reflection scans of 6T2 data
  int32_t itype = 0;                 // format of the pattern being fitted
  int32_t num_file_on_screen = 0;
  // What screen_wavelength gives while the pattern on screen has no wavelength of its own.
  float spare_wavelength = 0;
  int32_t BG_num = 0;                  // background points picked
  int32_t selected_points_number = 0;  // points picked
  // The point indices of the two integration limits taken last (the pattern on screen).
  int32_t integration_first_point = 0, integration_second_point = 0;
  Centroid_memory centroid;  // the centroid of the drawn range (calcul_centroide)
  int32_t back_screen_color = 0;       // 0xBBGGRR
  int32_t back_text_color = 0;

  int32_t X_space = 0;  // the X space shown (1: the first)
  // The X-space change in progress: the message of the step that could not be done, and
  // whether the last change was refused.
  std::string x_space_refusal;
  bool x_space_refused_last = false;
  int32_t nb_pattern_to_plot = 0, special_pat = 0;
  fio::FStr<128> sup_comment;
  float total_shift_x = 0, total_shift_y = 0, total_offset_x = 0, total_offset_y = 0;
  float X_line_value = 0, Y_line_value = 0, Y_delta = 0, decalage_difference = 0;
  float GLB1 = 0, GLB8 = 0, GLB9 = 0;
  // The first ranges of the redraw are taken while these are negative.
  float delta_x = 0, delta_y = 0, X_range = 0, Y_range = 0;
  int32_t lines3D_step = 0, common_color = 0, common_pen_width = 0, selected_color = 0;
  int32_t rouge = 0, vert = 0, bleu = 0;
  Tics_space tics_space;
  int32_t pelvora_selected_point = 0, npeak = 0, NPHASE = 0, nombre_de_regions_exclues = 0;
  int32_t nb_angular_ranges = 0, peak_search_jobtyp = 0;
  Unit_cell unit_cell;
  Anode_lines wave_cu_Ka, wave_mo_Ka, wave_co_Ka, wave_fe_Ka;

  // The text items.
  Legend_item legend_main, legend_X, legend_Y, legend_filename, legend_PRF_filename;
  Graduation_item grad_X, grad_Y, indices_hkl;
  int32_t dialog_box_font = 0, symbol_font = 0, bold_font = 0;
  // Axis titles by X space or plotted quantity.
  Text legend_2theta, legend_tof, legend_energy, legend_q, legend_d, legend_stl, legend_s, legend_F2obs,
      legend_F2calc, legend_ref_numor, legend_file_order, legend_ext_parameter, legend_phi, legend_omega,
      legend_neutron, legend_intensity, legend_bragg_position, legend_fwhm, legend_distance, legend_size,
      legend_strain, legend_flipping_ratio, WHP_X_legende, WHP_Y_legende, ASS_X_legende, ASS_Y_legende;

  Scale_Y_flags scale_Y;
  bool plot_in_positive_order = false, plot_fit = false, grad_auto_X = false, grad_auto_Y = false;
  bool auto_Xmin = false, auto_Xmax = false, auto_Ymin = false, auto_Ymax = false;
  bool auto_first_grad_X = false, auto_first_grad_Y = false, auto_last_grad_X = false, auto_last_grad_Y = false;
  bool X_line_down = false, X_line_up = false, Y_line_left = false, Y_line_right = false;
  bool plot_equiF2_line = false, hidden_part = false;
  bool click_on_tic = false, click_on_background_point = false, click_on_point = false;
  bool orientation_paysage = false, impression = false, trace_sigma = false;
  bool sintheta_plot = false, F2calc_F2obs_plot = false, Flipping_ratio_plot = false, hkl_indices = false;
  bool WHP_plot = false, ASS_plot = false, shift_X_input = false, shift_Y_input = false, modif_curseur = false;
  bool powder_toolbar_enabled = false, hkl_buttons = false, PRF_buttons = false, dist_buttons = false;
  bool create_Background = false, calcul_crystallinity_rate = false, select_points = false, integration = false;
  bool pelvora_calcul = false, pelvora_again = false, add_peaks = false, remove_peaks = false;
  bool peak_search = false, auto_peak_search = false, background_search = false, auto_background_search = false;
  bool fit_from_pik = false, fit_from_CWL_PIK = false, fit_from_TOF_PIK = false;
  bool create_IRF_file = false, create_IRF_file_previous_run = false;
  bool zoom = false, focus = false, mouse_zoom_rect = false, wl = false, coef_p1 = false, multiply = false;
  bool save_as_PRN = false, change_wl = false, plot_in_excluded_regions = false, plot_linear_fit = false;
  bool lines_3d = false, plot_zero_difference = false, write_position = false, reflexion_file = false;
  bool same_for_all = false, change_legende = false, draw_vert_line = false, draw_horiz_line = false;
  bool modif_pattern_color = false, modif_pattern_marker = false, modif_pattern_style = false;
  bool modif_pattern_pen_width = false, modif_font = false, centroide = false, stop_HKLrama = false;
  bool select_files = false;  // the file-selection dialog was confirmed
  bool logical_info = false;  // result of the last file copy

  // The peak-fitting parameters and their refinement codes.
  murv::Lsq_State_Vector vs;
};

}  // namespace tvm
