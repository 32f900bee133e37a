// The joined microstructure file of a sequential run: the list of the first data file's
// reflections and the curve of one reflection's apparent size or maximum strain over the data
// files (the previous/next-reflection stepping is the reflection files').
//
// Each data file's block is the refinement program's microstructure file: comment lines, the
// column header "!    s=1/d     HGo ... App-size Max-strain ...", one line per reflection up
// to a blank line. A reflection line holds nine F10.4 values, the size (F10.2) and the strain
// (F10.4), then h, k, l as 3I6 in columns 111-128 of the line as written; a reflection whose
// broadening is resolution limited is written shorter, 7F8.4 then h, k, l, ivk as 4I6 (columns
// 57-80) and "<- Resolution limited", and has no size or strain.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "classic_plot/sequential/seq_detail.h"
#include "classic_plot/sequential/sequential.h"
#include "classic_plot/records/tavimore_params.h"
#include "kit/front_items/front_items.h"
#include "runtime/list.h"

namespace tvm {

namespace it = kit::items;
using namespace seq;

namespace {

constexpr const char* column_header =
    "!    s=1/d     HGo       HGi       HLo       HLi       betaG     betaL      beta    betaVo  App-size Max-strain";

struct Mic_entry {
  int32_t h = 0, k = 0, l = 0;
  bool values = false;  // size and strain given (not resolution limited)
  float size = 0, strain = 0;
};

bool is_header(const std::string& line) { return begins_with(left_adjusted(line), column_header); }

// An index field: an integer, or (a satellite's indices) a real taken to its nearest integer.
int32_t index_field(const std::string& field) {
  int32_t v = 0;
  if (fixed_integer(field, v)) return v;
  float r = 0;
  return fixed_real(field, r) ? static_cast<int32_t>(std::lround(r)) : 0;
}

Mic_entry mic_entry(const std::string& line) {
  Mic_entry e;
  if (line.find("<- Resolution limited") != std::string::npos) {
    e.h = index_field(columns(line, 57, 62));
    e.k = index_field(columns(line, 63, 68));
    e.l = index_field(columns(line, 69, 74));
    return e;
  }
  e.h = index_field(columns(line, 111, 116));
  e.k = index_field(columns(line, 117, 122));
  e.l = index_field(columns(line, 123, 128));
  const std::vector<std::string> w = words(line);
  e.values = w.size() >= 14 && fio::read_list(w[9], e.size).ok() && fio::read_list(w[10], e.strain).ok();
  return e;
}

// The reflection lines of the next block; false when no column header is left.
bool next_block(Seq_lines& in, std::vector<Mic_entry>& out) {
  out.clear();
  std::string line;
  do {
    if (!in.next(line)) return false;
  } while (!is_header(line));
  while (in.next(line)) {
    if (fio::trim(line).empty()) break;
    if (is_header(line) || begins_with(left_adjusted(line), "#")) {  // a block without its blank line
      in.put_back(line);
      break;
    }
    out.push_back(mic_entry(line));
  }
  return true;
}

}  // namespace

void lecture_seq_mic(const std::string& code) {
  Tavimore_params& p = tavimore_params();
  if (!seq_first_curve_reset(p.scroll_name.KVSEQ_mic, p.file_type.KVSEQ_mic, p.KVSEQ.selected_hkl)) return;
  const std::string file = in_data_directory(p.scroll_name.KVSEQ_mic.trim());
  Seq_lines in(file);
  std::vector<Mic_entry> list;
  p.KVSEQ.nb_ref = 0;
  if (!in.is_open() || !next_block(in, list) || list.empty()) {
    p.Npat -= 1;
    return;
  }
  const int32_t room = p.H_ref.allocated() ? p.H_ref.extent(1) : 0;
  if (static_cast<int32_t>(list.size()) > room) {
    message("The first data file of " + file + " lists " + std::to_string(list.size()) +
            " reflections: only the first " + std::to_string(room) + " are read");
    list.resize(std::size_t(room));
  }
  for (const Mic_entry& e : list) {
    ++p.KVSEQ.nb_ref;
    p.H_ref(p.KVSEQ.nb_ref).hkl = hkl_label(e.h, e.k, e.l);
  }
  mic_hkl_list_dialog_box(code);
  finish_reflection_curve();
}

void mic_hkl_list_dialog_box(const std::string& code) {
  reflection_list_dialog(code, {"Size", "Max_strain"}, {"Size", "Max_strain"});
  if (!tavimore_params().click_on_ok) return;
  read_kvseq_mic_file();
}

void read_kvseq_mic_file() {
  Tavimore_params& p = tavimore_params();
  const int32_t c = p.Npat;
  const std::string file = in_data_directory(p.scroll_name.KVSEQ_mic.trim());
  p.Lecture_ok = false;
  Seq_lines in(file);
  int32_t n = 0;
  if (!seq_curve_header(in, file, n)) return;
  const int32_t wanted = p.KVSEQ.selected_hkl;
  const bool strain = p.KVSEQ.mode.trim() == "Max_strain";
  std::vector<int32_t> order;
  std::vector<Mic_entry> block;
  for (int32_t i = 1; i <= n; ++i) {
    if (!next_block(in, block)) break;  // the later data files left no file
    if (wanted < 1 || wanted > static_cast<int32_t>(block.size())) continue;  // a missing reflection
    const Mic_entry& e = block[std::size_t(wanted - 1)];
    if (!e.values) continue;
    const int32_t k = static_cast<int32_t>(order.size()) + 1;
    order.push_back(i);
    p.X(k, c) = static_cast<float>(i);
    p.Y(k, c) = strain ? e.strain : e.size;
    p.sigY(k, c) = 0.0f;
  }
  const std::string label = wanted >= 1 && wanted <= p.KVSEQ.nb_ref ? p.H_ref(wanted).hkl.trim() : "";
  if (order.empty()) {
    message("No " + std::string(strain ? "maximum strain" : "apparent size") + " of reflection " + label +
            " is found in " + file);
    return;
  }
  p.nombre_de_points(c) = static_cast<int32_t>(order.size());
  p.data_file(c).title = label;
  p.legend_main.text = c == 1 ? label : "";
  p.legend_Y.text = strain ? p.legend_strain : p.legend_size;
  seq_finish_curve(c, order, false);
  p.trace_sigma = false;
  p.sigma(c) = false;
  p.file_type.KVSEQ_mic = true;
  p.X_space = 0;
  p.nb_pattern_to_plot = p.num_file_on_screen = c;
  p.Lecture_ok = true;
}

}  // namespace tvm
