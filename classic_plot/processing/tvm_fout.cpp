// The checks that finish the automatic peak search (peaks clearly above their background,
// Ka2 partners of doublets) and the peak list saved as *.APS (with its header) or *.PRN.
#include <algorithm>
#include <cmath>
#include <string>

#include "classic_plot/processing/tvm_peak.h"
#include "classic_plot/processing/tvm_fout.h"
#include "classic_plot/utilities/log_window.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/utilities/os_services.h"
#include "classic_plot/utilities/output_files.h"
#include "kit/front_items/front_items.h"
#include "runtime/files.h"
#include "runtime/format.h"

namespace tvm {

namespace {

namespace it = kit::items;

// The peaks flagged to stay moved to the front of the three lists, in their order.
void compact(const std::vector<bool>& keep, int32_t& npeak) {
  Tavimore_params& p = tavimore_params();
  int32_t k = 0;
  for (int32_t i = 1; i <= npeak; ++i) {
    if (!keep[static_cast<std::size_t>(i)]) continue;
    ++k;
    p.position_pic(k) = p.position_pic(i);
    p.intensite_pic(k) = p.intensite_pic(i);
    p.background_pic(k) = p.background_pic(i);
  }
  npeak = k;
}

void report_negative_background(float position) {
  Tavimore_params& p = tavimore_params();
  if (!it::window_exists(p.peaks_window)) {
    p.peaks_window = it::open_text_window("Automatic peaks search results:", 0.5, 0.05, 0.45, 0.4, it::text_window_style,
                                          it::select_font("courier new", 8), it::load_icon("tavimore_icon"));
    register_drag_proc(p.peaks_window);
    it::append_line(p.peaks_window, " ");
  }
  it::append_line(p.peaks_window, fio::line("(a,f15.5,a)", "  X= ", position, " :   >> negative background value !"));
}

// The sin(theta) ratio of a Ka2 line to its Ka1 line, by anode (2 Cu, 3 Mo, 4 Co, 5 Fe).
float ka2_ratio(int32_t jobtyp) {
  switch (jobtyp) {
    case 2: return 1.0025f;
    case 3: return 1.006f;
    default: return 1.0022f;
  }
}

}  // namespace

void verif_intensite(const Vec1& x, const Vec1& y, int32_t n, int32_t& npeak) {
  Tavimore_params& p = tavimore_params();
  auto Y = [&](int32_t i) { return y[static_cast<std::size_t>(i)]; };
  std::vector<bool> keep(static_cast<std::size_t>(npeak) + 1, false);
  for (int32_t i = 1; i <= npeak; ++i) {
    const float background = p.background_pic(i);
    if (background < 0.0f) {
      report_negative_background(p.position_pic(i));
      continue;
    }
    int32_t k = n - 1;
    for (int32_t g = 4; g <= n - 2; ++g)
      if (x[static_cast<std::size_t>(g)] > p.position_pic(i)) {
        k = g;
        break;
      }
    const int32_t j = k - 1;
    const float level = (p.peak_critere + 1.0f) * background;
    keep[static_cast<std::size_t>(i)] =
        Y(j - 2) > level && Y(j - 1) > level && Y(j) > level && Y(j + 1) > level && Y(j + 2) > level;
  }
  compact(keep, npeak);
}

void search_doublets(int32_t& npeak) {
  Tavimore_params& p = tavimore_params();
  const float r = ka2_ratio(p.peak_search_jobtyp);
  const float half_angle = 0.00872664625997165f;  // pi / 360: positions as 2theta in degrees
  std::vector<bool> keep(static_cast<std::size_t>(npeak) + 1, true);
  // Each peak is compared with the one before it as the list stood on entry.
  for (int32_t i = 2; i <= npeak; ++i) {
    const float ratio = std::sin(p.position_pic(i) * half_angle) / std::sin(p.position_pic(i - 1) * half_angle);
    const float net = (p.intensite_pic(i) - p.background_pic(i)) / (p.intensite_pic(i - 1) - p.background_pic(i - 1));
    if (std::abs(ratio - r) < 0.005f && std::abs(net - 0.5f) < 0.2f) keep[static_cast<std::size_t>(i)] = false;
  }
  compact(keep, npeak);
}

void save_peak_search_results() {
  Tavimore_params& p = tavimore_params();
  const bool prn = p.save_as_PRN;
  std::string path;
  if (!it::choose_save_file(path, prn ? "Save results of peak search (*.PRN)" : "Save results of peak search (*.APS)",
                            p.data_directory.trim(), {{prn ? "*.PRN" : "*.APS", prn ? "*.PRN" : "*.APS"}}))
    return;
  fio::PathText name{path};  // the chosen path whole, however long its folder
  test_extension(name, prn ? ".prn" : ".aps");
  if (output_refused(name.trim())) return;
  get_name_directory(name.view(), p.fichier_reduit, p.data_directory);
  // As many lines as the peak list holds, whatever curve was added after the search.
  const int32_t last = p.Npat + (p.sup ? 1 : 0);
  int32_t count = last >= 1 ? p.nombre_de_points(last) : 0;
  count = std::min(count, p.position_pic.allocated() ? p.position_pic.ubound(1) : 0);
  count = std::min(count, p.background_pic.allocated() ? p.background_pic.ubound(1) : 0);
  std::vector<std::string> lines, logged;
  if (!prn) {
    const int32_t k = p.num_file_on_screen;
    lines = {"! data file: " + p.data_file(k).title.trim(),
             "! Results of the automatic peaks search:  position   intensity    background",
             "!----------------------------------------------------------------------------"};
    logged = {"          ! " + p.fichier_reduit.trim(),
              "          ! Results of the automatic peaks search:    position   intensity   background",
              "          !" + std::string(77, '-')};
  }
  for (int32_t i = 1; i <= count; ++i) {
    const std::string l = fio::line("(10x,3(2x,f12.5))", p.position_pic(i), p.intensite_pic(i), p.background_pic(i));
    lines.push_back(l);
    logged.push_back(l);
  }
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  if (const fio::Status st = fio::write_file_atomic(name.trim(), text); !st.ok()) {
    p.info_box = it::message_box("! The file " + name.trim() + " cannot be written ! (" + fio::failure_reason(st) + ")",
                                 "Tavimore message: ");
    return;
  }
  if (p.log_file)
    for (const std::string& l : logged) write_log_file(fio::trim(l));
}

}  // namespace tvm
