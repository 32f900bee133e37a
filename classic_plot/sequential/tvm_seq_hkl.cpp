// The joined reflection file of a sequential run: the list of the first data file's
// reflections, the curve of one reflection's intensity, position or width over the data
// files, and the previous/next-reflection stepping; also the two steps every sequential
// loader shares and the background question of the parameter reader.
//
// Each data file's block is the refinement program's reflection listing: a "Pattern#" line,
// a line with the reflection count, the run number and the temperature, the optional
// propagation vectors, then one fixed-column line per reflection. The columns depend on
// whether the file declares propagation vectors:
//   with vectors:    h 1-4, k 5-8, l 9-12, ivk 13-16, mult 17-21, I 22-36, sigma 37-51,
//                    position 52-64, FWHM 65-77;
//   without vectors: h 1-4, k 5-8, l 9-12, mult 13-17, I 18-32, sigma 33-47,
//                    position 48-60, FWHM 61-73.
#include <algorithm>
#include <string>
#include <vector>

#include "classic_plot/sequential/sequential.h"
#include "classic_plot/sequential/seq_detail.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/utilities/start_values.h"
#include "classic_plot/records/redraw_hook.h"
#include "classic_plot/utilities/settings_file.h"
#include "kit/front_items/front_items.h"
#include "runtime/format.h"
#include "runtime/list.h"

namespace tvm {

namespace it = kit::items;
using namespace seq;

namespace {

constexpr int32_t seq_curve_limit = 1000;
constexpr int32_t max_vectors = 8;
constexpr float equal_limit = 1.0e-4f;

struct Hkl_line {
  int32_t h = 0, k = 0, l = 0, ivk = 0;
  float intensity = 0, sigma = 0, position = 0, fwhm = 0;
};

// A reflection line of a block; false for a line that is none (a block header, the next
// block, a comment), which ends the block's reflections.
bool reflection_line(const std::string& line, bool vectors, Hkl_line& r) {
  const std::string t = left_adjusted(line);
  if (t.empty() || t[0] == '#' || t[0] == '!' || line.find("Pattern#") != std::string::npos) return false;
  const std::size_t shift = vectors ? 0 : 4;
  if (!fixed_integer(columns(line, 1, 4), r.h) || !fixed_integer(columns(line, 5, 8), r.k) ||
      !fixed_integer(columns(line, 9, 12), r.l))
    return false;
  r.ivk = 0;
  if (vectors && !fixed_integer(columns(line, 13, 16), r.ivk)) return false;
  return fixed_real(columns(line, 22 - shift, 36 - shift), r.intensity) &&
         fixed_real(columns(line, 37 - shift, 51 - shift), r.sigma) &&
         fixed_real(columns(line, 52 - shift, 64 - shift), r.position) &&
         fixed_real(columns(line, 65 - shift, 77 - shift), r.fwhm);
}

// The label of a list entry: four indices only for a satellite of a file with vectors.
std::string entry_label(const Hkl_line& r, bool vectors) {
  if (vectors && r.ivk != 0) return hkl_label(r.h, r.k, r.l, r.ivk);
  return hkl_label(r.h, r.k, r.l);
}

}  // namespace

namespace seq {

Block_start next_hkl_block(Seq_lines& in, Hkl_block& b) {
  std::string line;
  do {
    if (!in.next(line)) return Block_start::end;
  } while (line.find("Pattern#") == std::string::npos);
  b.vectors = false;
  int32_t unused = 0;
  b.nref = 0;
  b.x = 0;
  if (!in.next(line)) return Block_start::end;
  if (!fio::read_list(line, b.nref, unused, b.x).ok()) return Block_start::bad;
  if (!in.next(line)) return Block_start::found;
  if (line.find("Number of propagation vectors:") == std::string::npos) {
    in.put_back(line);
    return Block_start::found;
  }
  int32_t n = 0;
  if (!fio::read_list(line.substr(line.find(':') + 1), n).ok() || n < 0) return Block_start::bad;
  if (n > max_vectors)
    message("More than " + std::to_string(max_vectors) + " propagation vectors (" + std::to_string(n) +
            ") in a block of file " + in.name());
  b.vectors = true;
  for (int32_t i = 0; i < n; ++i)
    if (!in.next(line)) return Block_start::end;
  return Block_start::found;
}

}  // namespace seq

// ---- the shared steps ------------------------------------------------------------------------

bool seq_first_curve_reset(fio::PathText& file, bool& flag, int32_t& selection) {
  Tavimore_params& p = tavimore_params();
  if (p.Npat >= 1 && p.Npat >= p.MaxCourbes) {
    message("No free curve left: at most " + std::to_string(p.MaxCourbes) + " curves can be loaded");
    return false;
  }
  p.Npat += 1;
  if (p.Npat == 1) {
    const fio::PathText kept_file = file, pcr = p.file_name.PCR, directory = p.data_directory;
    const Text legend = p.legend_X.text;
    const bool kept_flag = flag, by_command_line = p.run_Tavimore_by_command_line;
    const int32_t kept_selection = selection;
    deallocate_arrays();
    p.MaxCourbes = p.MaxPoints = seq_curve_limit;
    allocate_arrays();
    allocate_tmp_arrays();
    read_tavimore_set(0);
    definition_couleurs();
    init_param();
    file = kept_file;
    p.file_name.PCR = pcr;
    p.data_directory = directory;
    p.legend_X.text = legend;
    flag = kept_flag;
    selection = kept_selection;
    p.run_Tavimore_by_command_line = by_command_line;
    p.current_file_name = kept_file;
    p.Npat = 1;
  }
  ensure_sigma_arrays();
  return true;
}

void seq_finish_curve(int32_t c, const std::vector<int32_t>& order, bool with_sigma) {
  Tavimore_params& p = tavimore_params();
  const int32_t n = static_cast<int32_t>(order.size());
  float xmin = p.X(1, c), xmax = p.X(1, c);
  for (int32_t i = 1; i <= n; ++i) {
    xmin = std::min(xmin, p.X(i, c));
    xmax = std::max(xmax, p.X(i, c));
  }
  if (xmax - xmin < equal_limit) {
    for (int32_t i = 1; i <= n; ++i) p.X(i, c) = static_cast<float>(order[std::size_t(i - 1)]);
    p.SEQ_file_order = true;
    p.legend_X.text = p.legend_file_order;
  } else {
    p.SEQ_file_order = false;
  }
  if (!with_sigma) return;
  float smin = p.sigY(1, c), smax = p.sigY(1, c);
  for (int32_t i = 1; i <= n; ++i) {
    smin = std::min(smin, p.sigY(i, c));
    smax = std::max(smax, p.sigY(i, c));
  }
  const bool bars = !(smin < equal_limit && smax < equal_limit);
  p.trace_sigma = bars;
  p.sigma(c) = bars;
}

void skip_background_box() {
  Tavimore_params& p = tavimore_params();
  it::DialogItems items;
  // 220 units: at 180 the kit's dialog font cuts the question short.
  items.push_back(it::item(it::item_kind::text, "Do you want to skip refined background parameters  ?", 10, 10, 220));
  items.push_back(it::item(it::item_kind::yes, "Yes", 50, 25, 35));
  items.push_back(it::item(it::item_kind::no, "No", 100, 25, 35));
  const int32_t r = it::dialog_box(items, "Tavimore \\ Plot of SEQ file parameters: ", {}, false, p.dialog_box_font);
  p.SEQ_skip_background = r != it::item_kind::no;
}

// ---- reflections -------------------------------------------------------------------------------

void lecture_kvseq_hkl_list(const std::string& code) {
  Tavimore_params& p = tavimore_params();
  if (!seq_first_curve_reset(p.scroll_name.KVSEQ_hkl, p.file_type.KVSEQ_hkl, p.KVSEQ.selected_hkl)) return;
  const std::string file = in_data_directory(p.scroll_name.KVSEQ_hkl.trim());
  Seq_lines in(file);
  Hkl_block b;
  if (!in.is_open() || next_hkl_block(in, b) != Block_start::found) {
    p.Npat -= 1;
    return;
  }
  int32_t n = b.nref;
  const int32_t room = p.H_ref.allocated() ? p.H_ref.extent(1) : 0;
  if (n > room) {
    message("The file " + file + " lists " + std::to_string(n) + " reflections: only the first " +
            std::to_string(room) + " are read");
    n = room;
  }
  p.KVSEQ.nb_ref = 0;
  std::string line;
  Hkl_line r;
  for (int32_t i = 1; i <= n; ++i) {
    if (!in.next(line) || !reflection_line(line, b.vectors, r)) break;
    p.KVSEQ.nb_ref = i;
    p.H_ref(i).hkl = entry_label(r, b.vectors);
  }
  if (p.KVSEQ.nb_ref == 0) {
    message("No reflection found in the first block of file " + file);
    p.Npat -= 1;
    return;
  }
  hkl_list_dialog_box(code);
  finish_reflection_curve();
}

void hkl_list_dialog_box(const std::string& code) {
  reflection_list_dialog(code, {"Intensity", "Position", "FWHM(\xB0)"}, {"intensity", "position", "fwhm"});
  if (!tavimore_params().click_on_ok) return;
  read_kvseq_hkl_file();
}

void read_kvseq_hkl_file() {
  Tavimore_params& p = tavimore_params();
  const int32_t c = p.Npat;
  const std::string file = in_data_directory(p.scroll_name.KVSEQ_hkl.trim());
  p.Lecture_ok = false;
  Seq_lines in(file);
  int32_t n = 0;
  if (!seq_curve_header(in, file, n)) return;
  const int32_t wanted = p.KVSEQ.selected_hkl;
  const std::string mode = p.KVSEQ.mode.trim();
  std::vector<int32_t> order;
  int32_t ivk = 0;
  Hkl_block b;
  for (int32_t i = 1; i <= n; ++i) {
    const Block_start start = next_hkl_block(in, b);
    if (start == Block_start::end) break;  // the later data files left no list
    if (start == Block_start::bad) continue;
    // The chosen reflection's line; a block that ends before it gives no point.
    std::string line;
    Hkl_line r;
    bool found = false;
    for (int32_t j = 1; j <= wanted; ++j) {
      if (!in.next(line)) break;
      if (!reflection_line(line, b.vectors, r)) {
        in.put_back(line);
        break;
      }
      found = j == wanted;
    }
    if (!found) continue;
    const int32_t k = static_cast<int32_t>(order.size()) + 1;
    order.push_back(i);
    p.X(k, c) = b.x;
    p.Y(k, c) = mode == "position" ? r.position : mode == "fwhm" ? r.fwhm : r.intensity;
    p.sigY(k, c) = mode == "intensity" ? r.sigma : 0.0f;
    ivk = r.ivk;
  }
  const std::string label = wanted >= 1 && wanted <= p.KVSEQ.nb_ref ? p.H_ref(wanted).hkl.trim() : "";
  if (order.empty()) {
    message("Reflection " + label + " is found in no data file of " + file);
    return;
  }
  p.nombre_de_points(c) = static_cast<int32_t>(order.size());
  p.data_file(c).title = label;
  if (c == 1)
    p.legend_main.text = ivk != 0 && label.size() > 13 ? label.substr(0, 13) + "  \\ k#" + fio::trim(label.substr(13))
                                                        : label;
  else
    p.legend_main.text = "";
  p.legend_Y.text = mode == "position" ? p.legend_bragg_position : mode == "fwhm" ? p.legend_fwhm : p.legend_intensity;
  seq_finish_curve(c, order, true);
  p.file_type.KVSEQ_hkl = true;
  p.X_space = 0;
  p.nb_pattern_to_plot = p.num_file_on_screen = c;
  p.Lecture_ok = true;
}

void plot_following_hkl(int32_t step) {
  Tavimore_params& p = tavimore_params();
  p.KVSEQ.selected_hkl += step;
  if (p.KVSEQ.selected_hkl < 1) {
    p.KVSEQ.selected_hkl = 1;
    return;
  }
  if (p.KVSEQ.selected_hkl > p.KVSEQ.nb_ref) {
    p.KVSEQ.selected_hkl = std::max(p.KVSEQ.nb_ref, 1);
    return;
  }
  p.Npat = 1;
  if (p.file_type.KVSEQ_hkl) read_kvseq_hkl_file();
  else if (p.file_type.KVSEQ_mic) read_kvseq_mic_file();
  redraw_plot();
}

}  // namespace tvm
