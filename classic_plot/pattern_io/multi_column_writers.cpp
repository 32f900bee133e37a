// The multi-column files: XYN (the ticked X and Y columns of every pattern side by side,
// 16-character cells, a zero filler where a pattern has no value) and XYY (one X column and a
// TAB-separated Y column per ticked pattern, the rows of each pattern in turn).
#include <algorithm>
#include <string>
#include <vector>

#include "classic_plot/pattern_io/writers.h"
#include "classic_plot/pattern_io/pattern_dialogs.h"
#include "classic_plot/utilities/log_window.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/records/tavimore_params.h"
#include "kit/front_items/front_items.h"
#include "runtime/format.h"

namespace tvm {

namespace it = kit::items;

namespace {

Tavimore_params& store() { return tavimore_params(); }

constexpr std::size_t max_row = 1024;  // XYN titles and rows are cut here
const std::string filler = " " + std::string(15, '0');
const std::string empty_xyy_cell = "\t" + std::string(15, ' ');

std::string trimmed(const std::string& s) { return fio::trim(s); }
std::string cut(const std::string& s) { return s.size() > max_row ? s.substr(0, max_row) : s; }

std::string cell(float v) { return fio::line("(1X,F15.5)", v); }

float sigma_of(int32_t j, int32_t k) {
  const Tavimore_params& p = store();
  const int32_t column = p.sigma_arrays ? k : 1;
  if (!p.sigY.allocated() || column > p.sigY.ubound(2) || j > p.sigY.ubound(1)) return 0.0f;
  return p.sigY(j, column);
}

// The pattern whose file names the proposal and the header: the one on screen, else the first.
int32_t named_pattern() {
  const Tavimore_params& p = store();
  return p.num_file_on_screen >= 1 && p.num_file_on_screen <= p.data_file.ubound(1) ? p.num_file_on_screen : 1;
}

// The file dialog of kind xyn (or xyy), with its proposal when the field is blank.
bool choose_multi_output(bool xyn) {
  Tavimore_params& p = store();
  fio::PathText& field = xyn ? p.scroll_name.XYN : p.scroll_name.XYY;
  if (field.blank()) {
    fio::PathText name;
    get_name_directory(p.data_file(named_pattern()).name.view(), name, p.data_directory);
    field = writers::name_with_suffix(name.view(), xyn ? ".xyn" : ".xyy");
  }
  std::string path = field.trim();
  const it::FileFilters filters = xyn ? it::FileFilters{{"Multicolumns files", "*.XYN"}}
                                      : it::FileFilters{{"XYY files", "*.XYY"}};
  if (!it::choose_save_file(path, "Select a file name to save the data:", p.data_directory.trim(), filters))
    return false;
  field = path;
  test_extension(field, xyn ? ".XYN" : ".XYY");
  get_name_directory(field.view(), p.fichier_reduit, p.data_directory);
  return true;
}

void header(std::string& out, bool xyn) {
  Tavimore_params& p = store();
  out += xyn ? "! XYN file created by Tavimore\n" : "! XYY file created by Tavimore\n";
  if (p.nb_pattern_to_plot != 1) return;
  auto put = [&out](std::string_view fmt, const auto&... a) { out += fio::line(fmt, a...) + '\n'; };
  if (!p.file_type.KVSEQ_SEQ && !p.file_type.KVSEQ_hkl && !p.file_type.KVSEQ_dist) {
    const int32_t f = named_pattern();
    put("(2A)", xyn ? "! Initial file:   " : "! initial file:   ", p.data_file(f).name.trim());
    put("(A,I3)", xyn ? "! Initial format: " : "! initial format: ", p.data_file(f).format);
    if (p.data_2theta) put("(A,F10.5)", "! WAVE : ", p.longueur_d_onde(f));
    put("(2A)", "! X_data : ", p.legend_X.text);
    put("(2A)", "! Y_data : ", p.legend_Y.text);
    out += "!" + std::string(80, '-') + '\n';
    return;
  }
  out += "! Results of sequential run of Korvalin:\n";
  auto text_line = [&](const char* label, const fio::PathText& t) {
    if (!t.blank()) put("(2A)", label, t.trim());
  };
  text_line("! Initial PCR file:     ", p.file_name.PCR);
  text_line("! Data code:            ", p.SEQ_dat_code);
  text_line("! First data file:      ", p.SEQ_first_datafile);
  text_line("! Last data file:       ", p.SEQ_last_datafile);
  if (p.SEQ_nb_datafile != 0) put("(A,I4)", "! Number of data files: ", p.SEQ_nb_datafile);
  text_line("! X legend:             ", p.legend_X.text);
}

// A column label: lead blanks and the first characters of text, `width` characters in all
// (the text is cut to width - 1).
std::string label_of(const std::string& text, std::size_t width) {
  const std::string t = trimmed(text);
  const std::size_t w = std::min(t.size(), width - 1);
  return std::string(width - w, ' ') + t.substr(0, w);
}
// The deviation label: blanks, "sig(", the first characters of text and ")", `width` in all.
std::string sigma_label_of(const std::string& text, std::size_t width) {
  const std::string t = trimmed(text);
  const std::size_t w = std::min(t.size(), width - 6);
  return std::string(width - 5 - w, ' ') + "sig(" + t.substr(0, w) + ")";
}

void report() {
  Tavimore_params& p = store();
  p.info_box = it::message_box(" The multicolumns " + p.fichier_reduit.trim() + " file has been created",
                               "Tavimore message:");
  if (p.log_file) {
    write_log_file("> Save data in " + p.fichier_reduit.trim());
    write_log_file(std::string(10, ' ') + p.sup_comment.trim());
  }
}

int32_t slots() {
  const Tavimore_params& p = store();
  return p.Npat + (p.sup ? 1 : 0);
}

bool ticked(const std::vector<int32_t>& sel, int32_t k) {
  return k >= 1 && static_cast<std::size_t>(k) <= sel.size() && sel[static_cast<std::size_t>(k - 1)] != 0;
}

std::string file_path(bool xyn) {
  const Tavimore_params& p = store();
  return (xyn ? p.scroll_name.XYN : p.scroll_name.XYY).trim();
}

}  // namespace

void save_as_multi_file() {
  Tavimore_params& p = store();
  const int32_t n = slots();
  p.nb_item = 3 * n + 3;
  std::vector<int32_t> sel_x, sel_y;
  save_colonnes_dialog_box(sel_x, sel_y);
  if (!p.click_on_ok) return;
  if (!choose_multi_output(true)) return;
  std::string out;
  header(out, true);
  std::string title = "!";
  for (int32_t k = 1; k <= n; ++k) {
    if (ticked(sel_x, k)) {
      const std::string label = k < 10 ? "  X_" + std::to_string(k) : k < 100 ? " X_" + std::to_string(k)
                                                                               : fio::line("(A,I3)", "X_", k);
      title = title == "!" ? title + std::string(10, ' ') + label : trimmed(title) + std::string(11, ' ') + label;
    }
    if (ticked(sel_y, k)) {
      const std::string name = p.data_file(k).title.trim();
      std::string label = label_of(name, 16);
      if (p.trace_sigma) label += sigma_label_of(name, 16);
      title = trimmed(title) + label;
    }
    title = cut(title);
  }
  out += trimmed(title) + '\n';
  int32_t longest = 0;
  for (int32_t k = 1; k <= n; ++k) longest = std::max(longest, p.nombre_de_points(k));
  for (int32_t j = 1; j <= longest; ++j) {
    std::string row;
    bool values = false;
    for (int32_t k = 1; k <= n; ++k) {
      const bool has = j <= p.nombre_de_points(k);
      if (ticked(sel_x, k)) {
        row = trimmed(row) + (has ? cell(p.X(j, k)) : filler);
        values = values || has;
      }
      if (ticked(sel_y, k)) {
        const bool inside = has && p.first_X < p.X(j, k) && p.X(j, k) < p.last_X;
        if (inside) row = trimmed(row) + cell(p.Y(j, k)) + (p.trace_sigma ? cell(sigma_of(j, k)) : "");
        else row = trimmed(row) + filler + (p.trace_sigma ? filler : "");
        values = values || inside;
      }
      row = cut(row);
    }
    if (values) out += trimmed(row) + '\n';
  }
  if (!writers::write_whole_file(file_path(true), out)) return;
  report();
}

void save_as_xyy_file() {
  Tavimore_params& p = store();
  p.nb_item = 2 * slots() + 3;
  std::vector<int32_t> sel_y;
  save_colonnes_yy_dialog_box(sel_y);
  if (!p.click_on_ok) return;
  if (!choose_multi_output(false)) return;
  std::string out;
  header(out, false);
  std::vector<int32_t> columns;
  std::string labels;
  for (int32_t k = 1; k <= p.Npat; ++k) {
    if (!ticked(sel_y, k)) continue;
    columns.push_back(k);
    const std::string name = p.data_file(k).title.trim();
    std::string label = "\t" + label_of(name, 15);
    if (p.trace_sigma) label += "\t" + sigma_label_of(name, 15);
    labels = trimmed(labels) + label;
  }
  const std::string legend = p.legend_X.text.trim();
  out += "!" + label_of(legend, 15) + trimmed(labels) + '\n';
  const std::string empty = p.trace_sigma ? empty_xyy_cell + empty_xyy_cell : empty_xyy_cell;
  for (const int32_t k : columns) {
    for (int32_t j = 1; j <= p.nombre_de_points(k); ++j) {
      const float x = p.X(j, k);
      if (x < p.first_X || x > p.last_X) continue;
      std::string row = cell(x);
      for (const int32_t other : columns) {
        if (other != k) {
          row += empty;
          continue;
        }
        row += "\t" + fio::line("(F15.5)", p.Y(j, k));
        if (p.trace_sigma) row += "\t" + fio::line("(F15.5)", sigma_of(j, k));
      }
      out += row + '\n';
    }
  }
  if (!writers::write_whole_file(file_path(false), out)) return;
  report();
}

}  // namespace tvm
