// What the three hard copies share: the choice of the output file (save dialog or the data
// file's name with another extension), the atomic output file and its messages, the style
// of a pattern on paper, the exclusion test of a point, numbers in fixed columns that widen
// when a value does not fit, and the labels of the graduations and reflections.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "classic_plot/records/tavimore_params.h"
#include "runtime/fstr.h"
#include "runtime/status.h"

namespace tvm::hard_copy {

// One kind of export: the dialog's filter and title, the extension a name without "."
// gets, and the name of a command-file export of data without extension.
struct Export_kind {
  const char* filter_name;
  const char* filter;
  const char* caption;
  const char* extension;     // ".EPS"
  const char* default_name;  // "tavimore_eps.EPS"
  fio::PathText Scroll_names::*last;  // the last file chosen for this kind
};

// The path to write and the bare file name the messages show; nullopt when the dialog
// was cancelled or its path is blank. The menu's export (command false) records the choice
// in the store as the program's current file and data directory.
struct Export_target {
  std::string path, name;
};
std::optional<Export_target> choose_target(const Export_kind& kind, bool command);

// "! Error opening the NAME file !" in a box titled "Tavimore message: ", then the file and the
// system's reason from the failure's status on a line of their own.
void opening_error(const std::string& name, const fio::Status& failure);
// A message box and its answer in info_box.
void message(const std::string& text, const std::string& title);

// Fw.d, or the columns the value needs when it does not fit (never asterisks).
std::string fitted_f(float v, int32_t w, int32_t d);

// The drawing attributes of pattern k on paper into current_color ... current_pen_width.
void select_style(int32_t k);
// Whether point i of pattern k is left out of the curves and error bars.
bool excluded_point(int32_t i, int32_t k);
// The walk over the patterns from first_file to last_file by step_file.
template <class F>
void for_each_pattern(const Tavimore_params& p, F f) {
  if (p.step_file == 0) return;
  for (int32_t k = p.first_file; p.step_file > 0 ? k <= p.last_file : k >= p.last_file; k += p.step_file) f(k);
}

// The most decimals the graduations j div + lower (j = 0..nb) need, at most limit.
int32_t label_decimals(int32_t nb, float div, float lower, int32_t limit);
// A graduation label, left-adjusted and trimmed: INT(v) for an integer format.
std::string graduation_label(float v, int32_t decimals);

// One reflection label of the hard copies: its abscissa and the height of the curves at it
// (data units), and its text with its trailing blanks dropped (leading blanks kept).
struct Reflection_label {
  float x = 0, h = 0;
  std::string text;
};
// The labels of the reflections, in order, of those whose page abscissa page_x(x) lies in
// [left, right].
std::vector<Reflection_label> reflection_labels(const std::function<float(float)>& page_x, float left, float right);

}  // namespace tvm::hard_copy
