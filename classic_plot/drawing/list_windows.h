// The windows beside the plot and the mouse modes that fill them: the file features, the
// visible reflections (bragg.hkl), the reflection positions (reflections_positions.lst) and
// the reflection information lines (the point lists are in processing/tvm_peak.h);
// the background, point, integration and peak-editing mouse procedures; the stepping from
// reflection to reflection; the scan-by-scan plots of 6T2 data and the pseudo-3-D stagger.
//
// Every scrolling window is made with the icon "tavimore_icon" and the style 26624 and
// hands its mark drags (event 131072) to drag_proc. The reflection positions are written in the
// working directory; bragg.hkl, the file the reflection window shows, is a scratch file of the
// program's own temporary folder (scratch_file), which goes with the run.
#pragma once

#include <cstdint>
#include <string>

#include "kit/front_items/drawing.h"
#include "runtime/status.h"

namespace tvm {

inline constexpr const char* bragg_hkl_file = "bragg.hkl";
inline constexpr const char* reflections_positions_file = "reflections_positions.lst";
// The X given to a point marked for removal, and the bound below which a point counts as
// removed.
inline constexpr float removed_point = -2.0e20f, removed_below = -1.9e20f;

// --- information and list windows ---------------------------------------------------------
void display_file_infos();
void liste_hkl();
// Where liste_hkl writes bragg.hkl; empty, with the reason in failure, when its folder cannot
// be made.
std::string bragg_hkl_path(fio::Status& failure);
void display_liste_reflexions();
// One line appended to the reflection information window (made when closed), and to the
// window of fitted peaks.
void affichage_info_reflexions(const std::string& line);
void affichage_info_reflexions_plv(const std::string& line);

// --- mouse modes ----------------------------------------------------------------------------
int32_t mouse_background(const kit::items::MouseEvent& event);
int32_t selected_points_proc(const kit::items::MouseEvent& event);
int32_t integration_proc(const kit::items::MouseEvent& event);
int32_t add_peaks_proc(const kit::items::MouseEvent& event);
int32_t remove_peaks_proc(const kit::items::MouseEvent& event);
// The most peaks the constant-wavelength fit's parameter vector takes.
int32_t peak_capacity();

// --- reflection stepping ------------------------------------------------------------------
void affichage_reflexion_precedente();
void affichage_reflexion_suivante();

// --- scan-by-scan plots of 6T2 data and the pseudo-3-D stagger ------------------------------
// step: the scan offset (-1 previous, +1 next); end: true when the numbered file asked for
// does not exist.
void plot_another_hkl(int32_t step, bool& end);
void select_hkl_reflexion();
// n: the scan number of the chosen entry; click_on_ok tells whether one was read.
void select_hkl_dialog_box(int32_t& n);
// "rewind", "stop" or "forward".
void hklrama(const std::string& mode);
int32_t proc_stop_hklrama();
// "-" or "+".
void plot_3d_options(const std::string& sign);

}  // namespace tvm
