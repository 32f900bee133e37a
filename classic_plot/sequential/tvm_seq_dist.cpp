// The joined distance file of a sequential run: the list of the first data file's distances,
// the curve of one distance over the data files, and the previous/next-distance stepping.
//
// Each data file's section opens with the distance program's banner ("====== PROGRAM
// QUENDALE ======") and holds, per atom, a block headed "Distances less than ..." whose
// distance lines are the geometry listing's:
//   "(" in column 16, the first atom's name in 17-21, ")-(", the second atom's name in 25-29,
//   "):" at 30, the distance (F9.4, or a value with its deviation in parentheses) as the
//   first word of 32-46, the image's coordinates, and the translation "( t1, t2, t3)" in 70-85.
// A block ends at a line of ten hyphens, of ten equals signs, or a "#" line. The list and the
// curve both count the distance lines of a whole section, so an entry of the list names the
// same distance in every data file.
#include <algorithm>
#include <string>
#include <vector>

#include "classic_plot/sequential/seq_detail.h"
#include "classic_plot/sequential/sequential.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/records/menu_module.h"
#include "classic_plot/records/redraw_hook.h"
#include "classic_plot/records/menu_state.h"
#include "kit/front_items/front_items.h"
#include "runtime/format.h"

namespace tvm {

namespace it = kit::items;
using namespace seq;

namespace {

constexpr int32_t max_distances = 1000;

struct Distance_line {
  std::string label;  // "(Fe1  - O2_556)"
  std::string value;  // the distance, possibly with its deviation: "2.0123" or "2.0123(12)"
};

// The opening banner of a data file's section (not the closing "Normal End of" line).
bool opening_banner(const std::string& line) {
  return line.find("PROGRAM QUENDALE") != std::string::npos && line.find("End of") == std::string::npos &&
         line.find("finished") == std::string::npos;
}

bool block_end(const std::string& t) {
  return begins_with(t, "----------") || begins_with(t, "==========") || begins_with(t, "#");
}

// The translation digits: each component of "( t1, t2, t3)" plus 5, one digit each.
std::string translation_digits(const std::string& text) {
  std::string t = text;
  for (char& ch : t)
    if (ch == '(' || ch == ')') ch = ' ';
  int32_t v[3] = {0, 0, 0};
  std::size_t from = 0;
  for (int32_t i = 0; i < 3; ++i) {
    const std::size_t comma = t.find(',', from);
    const std::string field = t.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    if (!fixed_integer(field, v[i])) v[i] = 0;
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return fio::line("(3i1)", v[0] + 5, v[1] + 5, v[2] + 5);
}

bool distance_line(const std::string& line, Distance_line& d) {
  if (line.size() < 30 || line[15] != '(' || line[29] != ')') return false;
  const std::string a = fio::cut_pad(left_adjusted(columns(line, 17, 21)), 4);
  const std::string b = fio::cut_pad(left_adjusted(columns(line, 25, 29)), 4);
  d.label = fio::trim("(" + a + " - " + b) + "_" + translation_digits(columns(line, 70, 85)) + ")";
  const std::vector<std::string> w = words(columns(line, 32, 46));
  d.value = w.empty() ? "" : w.front();
  return true;
}

// The distance lines of the next data file's section; false when no section is left.
bool next_section(Seq_lines& in, std::vector<Distance_line>& out) {
  out.clear();
  std::string line;
  do {
    if (!in.next(line)) return false;
  } while (!opening_banner(line));
  bool in_block = false;
  while (in.next(line)) {
    if (opening_banner(line)) {
      in.put_back(line);
      break;
    }
    const std::string t = left_adjusted(line);
    if (!in_block) {
      if (begins_with(t, "Distances less than")) {
        in_block = true;
        if (!in.next(line)) break;  // the rule under the block's title
      }
      continue;
    }
    if (block_end(t)) {
      in_block = false;
      continue;
    }
    Distance_line d;
    if (distance_line(line, d)) out.push_back(d);
  }
  return true;
}

std::string title_for(const std::string& code) {
  if (code.empty() || code[0] == '?') return "Select calculated distance to plot:";
  return "Select calculated distance to plot for phase #" + std::string(1, code.size() > 1 ? code[1] : ' ') + ": ";
}

}  // namespace

void lecture_seq_dist(const std::string& code) {
  Tavimore_params& p = tavimore_params();
  if (!seq_first_curve_reset(p.scroll_name.KVSEQ_dist, p.file_type.KVSEQ_dist, p.SEQ_dis.selected_dist)) return;
  const std::string file = in_data_directory(p.scroll_name.KVSEQ_dist.trim());
  Seq_lines in(file);
  std::vector<Distance_line> list;
  p.SEQ_dis.nb_dist = 0;
  if (in.is_open() && next_section(in, list)) {
    if (static_cast<int32_t>(list.size()) > max_distances) {
      message("The first data file of " + file + " lists " + std::to_string(list.size()) +
              " distances: only the first " + std::to_string(max_distances) + " are read");
      list.resize(max_distances);
    }
    for (const Distance_line& d : list) p.SEQ_dis.dist[std::size_t(p.SEQ_dis.nb_dist++)] = d.label;
  }
  seq_dist_list_dialog_box(code);
  if (!p.click_on_ok || !p.Lecture_ok) {
    p.Npat -= 1;
    return;
  }
  redraw_plot();
  modification_menus();
  if (!p.dist_buttons) modif_toolbar("dist");
}

void seq_dist_list_dialog_box(const std::string& code) {
  Tavimore_params& p = tavimore_params();
  it::DialogItems items;
  it::DialogItem list = it::item(it::item_kind::list, "", 10, 10, 100, 80);
  for (int32_t i = 0; i < p.SEQ_dis.nb_dist; ++i) list.list.push_back(p.SEQ_dis.dist[std::size_t(i)].str());
  list.number = p.SEQ_dis.selected_dist == 0 ? 1 : p.SEQ_dis.selected_dist;
  list.font = it::select_font("Courier New", 9);
  items.push_back(list);
  items.push_back(it::item(it::item_kind::text, "X legend:", 10, 100, 150));
  it::DialogItem legend = it::item(it::item_kind::edit, "", 60, 100, 80, 10);
  legend.text = p.legend_X.text.trim();
  items.push_back(legend);
  items.push_back(it::item(it::item_kind::ok, "OK", 20, 125));
  items.push_back(it::item(it::item_kind::cancel, "Cancel", 70, 125));
  const int32_t r = it::dialog_box(items, title_for(code), {}, false, p.dialog_box_font);
  if (r != it::item_kind::ok || p.SEQ_dis.nb_dist == 0) {
    p.click_on_ok = false;
    return;
  }
  p.SEQ_dis.selected_dist = std::clamp(items[0].number, 1, p.SEQ_dis.nb_dist);
  p.legend_X.text = fio::trim(items[2].text);
  p.click_on_ok = true;
  read_seq_dis_file();
}

void read_seq_dis_file() {
  Tavimore_params& p = tavimore_params();
  const int32_t c = p.Npat;
  const std::string file = in_data_directory(p.scroll_name.KVSEQ_dist.trim());
  p.Lecture_ok = false;
  Seq_lines in(file);
  int32_t n = 0;
  if (!seq_curve_header(in, file, n)) return;
  const int32_t wanted = p.SEQ_dis.selected_dist;
  std::vector<int32_t> order;
  std::vector<Distance_line> section;
  for (int32_t i = 1; i <= n; ++i) {
    if (!next_section(in, section)) break;  // the later data files left no listing
    if (wanted < 1 || wanted > static_cast<int32_t>(section.size())) continue;  // a missing distance
    Text value(section[std::size_t(wanted - 1)].value);
    float v = 0, esd = 0;
    get_value_esd(value.span(), v, esd, file);
    if (p.ier != 0) continue;
    const int32_t k = static_cast<int32_t>(order.size()) + 1;
    order.push_back(i);
    p.X(k, c) = static_cast<float>(i);
    p.Y(k, c) = v;
    p.sigY(k, c) = esd;
  }
  const std::string label = wanted >= 1 && wanted <= p.SEQ_dis.nb_dist ? p.SEQ_dis.dist[std::size_t(wanted - 1)].trim() : "";
  if (order.empty()) {
    message("The distance " + label + " is found in no data file of " + file);
    return;
  }
  p.nombre_de_points(c) = static_cast<int32_t>(order.size());
  p.data_file(c).title = label;
  p.legend_main.text = c == 1 ? "dist_" + label : "";
  p.legend_Y.text = p.legend_distance;
  seq_finish_curve(c, order, true);
  p.file_type.KVSEQ_dist = true;
  p.X_space = 0;
  p.nb_pattern_to_plot = p.num_file_on_screen = c;
  p.Lecture_ok = true;
}

void plot_next_dist(int32_t step) {
  Tavimore_params& p = tavimore_params();
  p.SEQ_dis.selected_dist += step;
  if (p.SEQ_dis.selected_dist < 1) {
    p.SEQ_dis.selected_dist = 1;
    return;
  }
  if (p.SEQ_dis.selected_dist > p.SEQ_dis.nb_dist) {
    p.SEQ_dis.selected_dist = std::max(p.SEQ_dis.nb_dist, 1);
    return;
  }
  p.Npat = 1;
  read_seq_dis_file();
  redraw_plot();
}

}  // namespace tvm
