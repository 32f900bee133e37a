// What the dialogs keep between calls: their item records (kept for the life of the program,
// so a built-once dialog shows what the user last left in it), their first-call switches and
// the few values they remember. One struct; reset() puts it back as at start (tests).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "kit/front_items/front_items.h"

namespace tvm {

struct Dialog_state {
  using Items = kit::items::DialogItems;
  // Rebuilt on every call.
  Items style, pen_width, same_for_all, marker, xy_line, focus, zoom, frame_width, frame_features, graduations,
      legende, tics_positions, extrema, legend_positions;
  // Built once (the per-phase dialog again when its size changes).
  Items write_grad, orientation, lines3d, grille, reflexion1, reflexion_2t_d, reflexion2, reflexion3;
  bool first_write_grad = true, first_orientation = true, first_lines3d = true, first_grille = true;
  bool first_reflexion1 = true, first_reflexion_2t_d = true, first_reflexion2 = true, first_reflexion3 = true;
  // The processing dialogs: the excluded regions (rebuilt when their count changes), the two
  // search dialogs (built once).
  Items excluded_regions, background_threshold, peak_thresholds;
  bool refill_excluded_regions = true, first_background_threshold = true, first_peak_thresholds = true;
  // The reading questions: the three format lists and the GSAS data kind (built once).
  Items format, raw_format, rietveld_format, gsas_kind;
  bool first_format = true, first_raw_format = true, first_rietveld_format = true, first_gsas_kind = true;
  // The section boxes (built once).
  Items sections;
  bool first_sections = true;
  // The export ranges (rebuilt on every call).
  Items limits, limits_xy;
  // The wavelength and p1 questions (rebuilt on every call).
  Items wavelength, p1;
  // The X-space choice and the microstructure plot kind (built once); the title of the last
  // p1 question.
  Items x_space, kvmic;
  bool first_x_space = true, first_kvmic = true;
  std::string p1_title = "Enter p1 coefficient:";
  // The instrument-resolution boxes (built once; the resolution-file box keeps the labels of
  // the form it was first opened for).
  Items caglioti, irf_hg_hl, irf_range, diffractometer, u_v_w;
  bool first_caglioti = true, first_irf_hg_hl = true, first_irf_range = true, first_diffractometer = true,
       first_u_v_w = true;
  // The save-column boxes: kept while the item count stays the same.
  Items columns_xyn, columns_xyy;
  // The marker type of the last accepted marker dialog (kept when no button is selected).
  int32_t marker_type = 0;
  // The reading box, the normalisation rate and the X-space change (the kit fills each when
  // it closes); the modeless stop, question and wait boxes of the program runs and the stop
  // box of the HKL plots, which write their items back when they close.
  Items reading_box, normalization, x_space_change;
  Items run_stop, run_question, run_wait, hkl_stop;
  // The window of the last Fourier filtering, in points.
  int32_t fourier_window = 0;
  // The indexing programs' input boxes, one for each Index_box (launch/indexing_inputs.h).
  std::array<Items, 7> index_boxes;

  void reset() { *this = Dialog_state{}; }
};

Dialog_state& dialog_state();

}  // namespace tvm
