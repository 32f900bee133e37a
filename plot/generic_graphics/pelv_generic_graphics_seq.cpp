// The sequential-results file (.seq) as curves: its blocks (one per refinement run, each
// starting at its NEW_REFINEMENT line), the variables of block 1 (temperature, global
// chi-square, the three quantities of phase 1, the refined parameters), and dialog 175, in
// which the user ticks one X variable and up to 40 curves. Every block gives one point.
#include <algorithm>
#include <array>
#include <numeric>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "murvlib/murv_messages.h"
#include "murvlib/murv_string_utilities.h"
#include "plot/generic_graphics/pelv_generic_graphics.h"
#include "plot/generic_graphics/pelv_generic_graphics_detail.h"
#include "plot/state/pelv_generic_graphics_state.h"

namespace pelv {
namespace {

namespace res = kit::res;

constexpr int32_t Max_Numbers = 20;
constexpr int32_t First_Parameter = 6;  // variables 1..5: temperature, chi-square, phase 1

Generic_Graphics_State& gg() { return generic_graphics; }

murv::Const_Text_List buffer() { return murv::Const_Text_List(gg().text_lines); }

std::string line_at(int32_t i) {
  const Generic_Graphics_State& s = gg();
  return i >= 1 && i <= int32_t(s.text_lines.size()) ? s.text_lines[std::size_t(i - 1)].str() : std::string();
}

using Words = std::array<fio::FStr<50>, 4>;

// The first four words of a line and how many it has (five for more than four).
int32_t words_of(const std::string& line, Words& w) {
  w.fill(fio::FStr<50>());
  int32_t n = 0;
  murv::getword(line, murv::Text_List(w), n);
  return n;
}

// A parameter line. The refinement program writes the parameter's number in six columns
// directly followed by its name ("     3X_Pb_ph1   0.18754113   0.10146462E-03"), so a
// leading number joined to a name is taken as two words.
int32_t parameter_words(const std::string& line, Words& w) {
  const int32_t n = words_of(line, w);
  if (n != 3) return n;
  const std::string first(w[0].trimmed());
  const std::size_t digits = first.find_first_not_of("0123456789");
  if (digits == 0 || digits == std::string::npos) return n;
  w = {fio::FStr<50>(first.substr(0, digits)), fio::FStr<50>(first.substr(digits)), w[1], w[2]};
  return 4;
}

bool fail(const std::string& message) {
  murv::Show_Error_Box(message);
  return true;
}

int32_t variable_count() { return int32_t(gg().seq_var_names.size()); }

// The value of variable k (1-based) in block b and, with `error`, its error.
float variable_value(int32_t k, int32_t b, float* error = nullptr) {
  const Generic_Graphics_State& s = gg();
  const int32_t start = s.seq_blocks[std::size_t(b - 1)][0];
  Words w;
  int32_t value_word = 3, error_word = 4;
  if (k == variable_count()) {
    // The run counter: the second word of the PARVAL line.
    words_of(line_at(start + 4), w);
    value_word = 2;
    if (error) *error = 0.0f;
    bool ok = false;
    return detail::word_real(w[1].view(), ok);
  }
  if (k == 1) {
    words_of(line_at(start + 4), w);
  } else if (k == 2) {
    words_of(line_at(start + 5), w);
    value_word = 2;
  } else if (k < First_Parameter) {
    words_of(line_at(start + k + 3), w);
  } else {
    parameter_words(line_at(start + 3 * s.seq_nphase + k), w);
  }
  bool ok = false;
  if (error) *error = k <= 2 ? 0.0f : detail::word_real(w[std::size_t(error_word - 1)].view(), ok);
  return detail::word_real(w[std::size_t(value_word - 1)].view(), ok);
}

// Steps of a fresh reading after the lines are loaded: blocks, title, sizes and variables.
bool build_lists() {
  Generic_Graphics_State& s = gg();
  s.seq_blocks.clear();
  for (int32_t i = 1; i <= s.line_count; ++i)
    if (fio::lower(fio::adjustl(line_at(i))).substr(0, 7) == "new_ref") s.seq_blocks.push_back({i, 0});
  if (s.seq_blocks.empty()) return !fail("No Sequential Blocks was found!");
  for (std::size_t b = 0; b < s.seq_blocks.size(); ++b)
    s.seq_blocks[b][1] = b + 1 < s.seq_blocks.size() ? s.seq_blocks[b + 1][0] - 1 : s.line_count;
  const int32_t first = s.seq_blocks[0][0], last = s.seq_blocks[0][1];
  if (s.title.blank()) {
    int32_t from = first;
    murv::read_key_str(buffer(), from, last, "NEW_REFINEMENT", s.title.span());
  }
  std::array<float, Max_Numbers> vet{};
  std::array<int32_t, Max_Numbers> ivet{};
  int32_t values[3] = {0, 0, 0};
  static constexpr const char* keys[3] = {"NUMPAR", "N_PATT", "NPHASE"};
  static constexpr const char* errors[3] = {"Error reading the number of Parameters!",
                                            "Error reading the number of Patterns!",
                                            "Error reading the number of Phases!"};
  for (int32_t i = 0; i < 3; ++i) {
    int32_t n = 0, from = first;
    murv::read_key_value(buffer(), from, last, keys[i], vet, ivet, n);
    if (n != 1) return !fail(errors[i]);
    values[i] = ivet[0];
  }
  const int32_t numpar = values[0];
  s.seq_nphase = values[2];
  s.seq_var_names = {fio::FStr<50>("Temperature"), fio::FStr<50>("Global Chi**2")};
  int32_t chi2 = first;
  fio::FStr<132> unused;
  murv::read_key_str(buffer(), chi2, last, "GLOBAL_CHI_2", unused.span());
  Words w;
  for (int32_t i = chi2 + 1; i <= chi2 + 3; ++i) {
    if (words_of(line_at(i), w) != 4) return !fail("Error reading the Phase Parameters!");
    const std::string name(w[1].trimmed());
    s.seq_var_names.emplace_back(name.substr(0, name.find(':')));
  }
  const int32_t base = chi2 + 3 * s.seq_nphase;
  for (int32_t i = base + 1; i <= base + numpar; ++i) {
    if (parameter_words(line_at(i), w) != 4) return !fail("Error reading the Plot Parameters!");
    s.seq_var_names.push_back(w[1]);
  }
  // Last, the run counter of the series (the data file's number), the X of a series without
  // temperatures.
  s.seq_var_names.emplace_back("Run number");
  const std::size_t nv = s.seq_var_names.size();
  for (auto* l : {&s.seq_x_choice, &s.seq_y_choice, &s.seq_err_choice, &s.seq_mark_choice, &s.seq_legend_choice})
    l->assign(nv, 0);
  // X: the temperature, unless every block has the same one (none given: all 0).
  bool temperatures_differ = false;
  for (int32_t b = 2; b <= int32_t(s.seq_blocks.size()); ++b)
    if (variable_value(1, b) != variable_value(1, 1)) temperatures_differ = true;
  s.seq_x_choice[temperatures_differ ? 0 : nv - 1] = 1;
  s.seq_lists_ready = true;
  return true;
}

// ---- Dialog 175 ----------------------------------------------------------------------------

void put_column(int32_t grid, int32_t col, const std::vector<int32_t>& choice) {
  for (int32_t r = 1; r <= int32_t(choice.size()); ++r) res::put_cell_check(grid, col, r, choice[std::size_t(r - 1)] != 0);
}

void get_column(int32_t grid, int32_t col, std::vector<int32_t>& choice) {
  for (int32_t r = 1; r <= int32_t(choice.size()); ++r) choice[std::size_t(r - 1)] = res::get_cell_check(grid, col, r) ? 1 : 0;
}

void show_error_marker_columns(bool on) {
  res::put_column_hidden(Seq_Y_Grid, 3, !on);
  res::put_column_hidden(Seq_Y_Grid, 4, !on);
}

void fill_dialog() {
  const Generic_Graphics_State& s = gg();
  const int32_t nv = variable_count(), rows = std::max(nv, 4);
  res::put_text(Seq_Title, std::string(s.title.trimmed()));
  if (!s.legend_x.blank()) res::put_text(Seq_Legend_X, std::string(s.legend_x.trimmed()));
  if (!s.legend_y.blank()) res::put_text(Seq_Legend_Y, std::string(s.legend_y.trimmed()));
  res::grid_rows(Seq_X_Grid, rows);
  res::grid_rows(Seq_Y_Grid, rows);
  for (int32_t r = 1; r <= nv; ++r) {
    const std::string name(s.seq_var_names[std::size_t(r - 1)].trimmed());
    res::put_cell_text(Seq_X_Grid, 2, r, name);
    res::put_cell_text(Seq_Y_Grid, 2, r, name);
  }
  for (int32_t r = nv + 1; r <= rows; ++r) {
    for (int32_t c = 1; c <= 2; ++c) res::put_cell_hidden(Seq_X_Grid, c, r, true);
    for (int32_t c = 1; c <= 5; ++c) res::put_cell_hidden(Seq_Y_Grid, c, r, true);
  }
  const bool polyline = s.plot_type == "polyl";
  if (!polyline) show_error_marker_columns(false);
  put_column(Seq_X_Grid, 1, s.seq_x_choice);
  put_column(Seq_Y_Grid, 1, s.seq_y_choice);
  put_column(Seq_Y_Grid, 5, s.seq_legend_choice);
  if (polyline) {
    put_column(Seq_Y_Grid, 4, s.seq_mark_choice);
    put_column(Seq_Y_Grid, 3, s.seq_err_choice);
  }
}

bool same_cell(const kit::Message& m, int32_t grid) {
  return m.value1 == grid && m.value2 == grid && m.col_left == m.col_entered && m.row_left == m.row_entered &&
         m.row_entered >= 1 && m.row_entered <= variable_count();
}

// A click in the X column: the clicked cell keeps its new state, every other one is cleared.
void x_clicked(int32_t row) {
  Generic_Graphics_State& s = gg();
  const bool on = res::get_cell_check(Seq_X_Grid, 1, row);
  std::fill(s.seq_x_choice.begin(), s.seq_x_choice.end(), 0);
  put_column(Seq_X_Grid, 1, s.seq_x_choice);
  res::put_cell_check(Seq_X_Grid, 1, row, on);
}

// A click in the curve column: a 41st curve is refused.
void y_clicked(int32_t row) {
  Generic_Graphics_State& s = gg();
  get_column(Seq_Y_Grid, 1, s.seq_y_choice);
  if (std::accumulate(s.seq_y_choice.begin(), s.seq_y_choice.end(), 0) > Generic_Max_Curves) {
    murv::Show_Info_Box("Maximum number of curves attained!");
    s.seq_y_choice[std::size_t(row - 1)] = 0;
  }
  put_column(Seq_Y_Grid, 1, s.seq_y_choice);
}

// Runs the dialog until OK (true) or Cancel (false).
bool run_dialog() {
  res::show_dialog(res::Show::Modal);
  res::enable_messages(kit::MsgKind::FieldChanged, true);
  for (;;) {
    const kit::Message m = res::wait_message();
    if (m.win != Seq_Dialog) continue;
    res::select_dialog(Seq_Dialog);
    if (m.kind == kit::MsgKind::PushButton && m.value1 == 1) return true;
    if ((m.kind == kit::MsgKind::PushButton && m.value1 == 2) || m.kind == kit::MsgKind::CloseRequest) return false;
    if (m.kind != kit::MsgKind::FieldChanged) continue;
    if (same_cell(m, Seq_X_Grid) && m.col_entered == 1) x_clicked(m.row_entered);
    else if (same_cell(m, Seq_Y_Grid) && m.col_entered == 1) y_clicked(m.row_entered);
    else if (m.value2 == Seq_Polyline) show_error_marker_columns(true);
    else if (m.value2 == Seq_Histogram || m.value2 == Seq_Polar) show_error_marker_columns(false);
  }
}

// The choices made at OK; the X variable (0 for none).
int32_t read_choices() {
  Generic_Graphics_State& s = gg();
  const int32_t radio = res::get_radio(Seq_Polyline);
  s.plot_type = radio == Seq_Histogram ? "histo" : radio == Seq_Polar ? "polar" : "polyl";
  s.title = res::get_text(Seq_Title);
  s.legend_x = res::get_text(Seq_Legend_X);
  s.legend_y = res::get_text(Seq_Legend_Y);
  get_column(Seq_X_Grid, 1, s.seq_x_choice);
  get_column(Seq_Y_Grid, 5, s.seq_legend_choice);
  if (s.plot_type == "polyl") {
    get_column(Seq_Y_Grid, 3, s.seq_err_choice);
    get_column(Seq_Y_Grid, 4, s.seq_mark_choice);
  }
  get_column(Seq_Y_Grid, 1, s.seq_y_choice);
  const auto x = std::find(s.seq_x_choice.begin(), s.seq_x_choice.end(), 1);
  return x == s.seq_x_choice.end() ? 0 : int32_t(x - s.seq_x_choice.begin()) + 1;
}

void close_dialog() {
  res::enable_messages(kit::MsgKind::FieldChanged, false);
  res::select_dialog(Seq_Dialog);
  res::unload_dialog();
}

// One point per block for every ticked curve; X the chosen variable, or the block number.
void build_curves(int32_t x_variable) {
  Generic_Graphics_State& s = gg();
  const int32_t nb = int32_t(s.seq_blocks.size());
  for (auto* a : {&s.x_values, &s.y_values, &s.e_values}) {
    a->allocate_extents({nb, s.nplots});
    a->fill(0.0f);
  }
  for (int32_t b = 1; b <= nb; ++b) {
    const float x = x_variable > 0 ? variable_value(x_variable, b) : float(b);
    for (int32_t j = 1; j <= s.nplots; ++j) s.x_values(b, j) = x;
  }
  s.show_legend.fill(0);
  s.show_errbar.fill(0);
  s.show_marker.fill(0);
  int32_t j = 0;
  for (int32_t k = 1; k <= variable_count() && j < s.nplots; ++k) {
    const std::size_t v = std::size_t(k - 1);
    if (s.seq_y_choice[v] != 1) continue;
    ++j;
    if (s.seq_legend_choice[v] == 1) s.show_legend(j) = -1;
    if (s.seq_err_choice[v] == 1) s.show_errbar(j) = -1;
    if (s.seq_mark_choice[v] == 1) s.show_marker(j) = -1;
    s.curve_legend(j) = s.seq_var_names[v].trimmed();
    for (int32_t b = 1; b <= nb; ++b) s.y_values(b, j) = variable_value(k, b, &s.e_values(b, j));
  }
}

}  // namespace

bool Read_Sequential_Results(const std::string& file_name, bool fresh) {
  Generic_Graphics_State& s = gg();
  int32_t n = 0;
  murv::number_lines(file_name, n);
  if (n < 1) return fail("No lines could be read");
  // Without the lists of a complete reading there is nothing to choose from: read afresh.
  if (fresh || !s.seq_lists_ready) {
    s.seq_lists_ready = false;
    s.text_lines.assign(std::size_t(n), fio::FStr<132>());
    s.line_count = n;
    murv::reading_lines(file_name, n, murv::Text_List(s.text_lines));
    if (!build_lists()) return true;
  }
  res::load_dialog(Seq_Dialog);
  fill_dialog();
  if (!run_dialog()) {
    close_dialog();
    return true;
  }
  const int32_t x_variable = read_choices();
  const int32_t ticked = int32_t(std::count(s.seq_y_choice.begin(), s.seq_y_choice.end(), 1));
  close_dialog();
  if (ticked == 0) {
    // OK without a curve: nothing to draw, as after Cancel, and the title screen shows.
    s.nplots = 0;
    Draw_Generic_Title();
    return true;
  }
  s.nplots = std::min(ticked, Generic_Max_Curves);
  s.npoints.fill(int32_t(s.seq_blocks.size()));
  build_curves(x_variable);
  return false;
}

}  // namespace pelv
