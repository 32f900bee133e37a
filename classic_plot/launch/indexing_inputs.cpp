// What the input builders share.
#include "classic_plot/launch/indexing_inputs.h"

#include <algorithm>
#include <sstream>

#include "classic_plot/utilities/dialog_order.h"
#include "classic_plot/launch/lomerine_module.h"
#include "classic_plot/launch/tvm_cell.h"
#include "classic_plot/launch/tvm_dv06.h"
#include "classic_plot/launch/tvm_ito.h"
#include "classic_plot/launch/tvm_mcmy.h"
#include "classic_plot/launch/tvm_treo.h"
#include "classic_plot/records/dialog_state.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/utilities/output_files.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/fstr.h"

namespace tvm {

namespace it = kit::items;

// Gathers the points, wavelength, title and file name that the input builders need, shows their
// small dialog and writes the finished lines to disk. Almost everything is read from the one
// record behind tavimore_params(), so results follow its current curve and search settings at the
// moment of the call. index_points picks the source and peak_rows turns its rows into text, while
// index_file_name supplies a name for write_index_file. Dialog items live in dialog_state(), one
// list for each Index_box, and the job returned by lomerine_module() is a single static object
// built on first use.
Lomerine_module& lomerine_module() {
  static Lomerine_module m;
  return m;
}

// kvt_1 must stay the last enumerator: its value 6 plus one gives the 7 boxes index_box_items may
// index. An enumerator added after it would escape this check.
static_assert(std::tuple_size_v<decltype(Dialog_state::index_boxes)> == std::size_t(Index_box::kvt_1) + 1,
              "one input box for each Index_box");

it::DialogItems& index_box_items(Index_box box) {
  return dialog_state().index_boxes[static_cast<std::size_t>(box)];
}

namespace {

// Entries 1..n of a list that holds them; a list shorter than its count gives what it has.
template <class V>
int32_t held(const V& v, int32_t n) {
  if (!v.allocated()) return 0;
  return std::clamp(n, 0, v.ubound(1));
}

// Curves count from 1, so a number outside the list gives 0 points and the callers then build no
// rows.
int32_t points_of(int32_t curve) {
  const Tavimore_params& p = tavimore_params();
  if (!p.nombre_de_points.allocated() || curve < 1 || curve > p.nombre_de_points.ubound(1)) return 0;
  return p.nombre_de_points(curve);
}

}  // namespace

Index_points index_points() {
  const Tavimore_params& p = tavimore_params();
  Index_points out;
  if (p.peak_search && p.auto_peak_search) {
    out.source = 2;
    int32_t n = points_of(p.Npat);
    // Each list is bounded on its own and the shortest decides: with 20 points counted but 15
    // backgrounds held, 15 rows come out, so no index passes an upper bound.
    n = std::min({held(p.position_pic, n), held(p.intensite_pic, n), held(p.background_pic, n)});
    for (int32_t i = 1; i <= n; ++i) out.rows.push_back({p.position_pic(i), p.intensite_pic(i), p.background_pic(i)});
  } else if (p.peak_search) {
    out.source = 1;
    int32_t n = points_of(p.Npat);
    n = std::min(held(p.select_point_X, n), held(p.select_point_Y, n));
    for (int32_t i = 1; i <= n; ++i) out.rows.push_back({p.select_point_X(i), p.select_point_Y(i), 0.0f});
  } else {
    out.source = 0;
    // The slot lies one past the counted curves: with Npat = 3, column 4 of X is read and its
    // length comes from entry 4 of nombre_de_points.
    const int32_t slot = p.Npat + 1;
    int32_t n = points_of(slot);
    if (!p.X.allocated() || slot > p.X.ubound(2)) n = 0;
    else n = std::clamp(n, 0, p.X.ubound(1));
    for (int32_t i = 1; i <= n; ++i) out.rows.push_back({p.X(i, slot), 0.0f, 0.0f});
  }
  return out;
}

std::vector<std::string> peak_rows(const Index_points& points) {
  // A value takes 14 characters, so 12.5 is written as 6 blanks and 12.50000. The format must
  // match the number of values passed with it below.
  const char* formats[] = {"(2x,f12.5)", "(2(2x,f12.5))", "(3(2x,f12.5))"};
  std::vector<std::string> out;
  for (const auto& r : points.rows) {
    if (points.source == 2) out.push_back(fio::line(formats[2], r[0], r[1], r[2]));
    else if (points.source == 1) out.push_back(fio::line(formats[1], r[0], r[1]));
    else out.push_back(fio::line(formats[0], r[0]));
  }
  return out;
}

// Returns a reference, so assigning to the result changes the stored wavelength of the curve, or
// the spare one when num_file_on_screen names no entry.
float& screen_wavelength() {
  Tavimore_params& p = tavimore_params();
  const int32_t k = p.num_file_on_screen;
  if (p.longueur_d_onde.allocated() && k >= 1 && k <= p.longueur_d_onde.ubound(1)) return p.longueur_d_onde(k);
  return p.spare_wavelength;
}

std::string screen_title() {
  const Tavimore_params& p = tavimore_params();
  const int32_t k = p.num_file_on_screen;
  if (!p.data_file.allocated() || k < 1 || k > p.data_file.ubound(1)) return "";
  return p.data_file(k).title.trim();
}

int32_t screen_format() {
  const Tavimore_params& p = tavimore_params();
  const int32_t k = p.num_file_on_screen;
  if (!p.KV_format.allocated() || k < 1 || k > p.KV_format.ubound(1)) return 0;
  return p.KV_format(k);
}

std::string index_file_name(const std::string& ending) {
  std::string title = screen_title();
  // The cut is at the first point, not the last: "LaB6 1.5 A" gives "LaB6 1" before the ending. An
  // empty title leaves the ending alone as the name.
  const std::size_t dot = title.find('.');
  if (dot != std::string::npos) title = fio::trim(title.substr(0, dot));
  return title + ending;  // whole, however long the title that names it
}

std::string legend_title() { return fio::trim(tavimore_params().legend_main.text.view().substr(0, 64)); }

std::string title_from_field(const std::string& text, std::size_t length) {
  // The second trim is needed because the cut can end on a blank: "ab c d" at length 5 becomes "ab
  // c " and then "ab c".
  return fio::trim(fio::trim(text).substr(0, length));
}

std::string wave_comment(float wave) {
  const Tavimore_params& p = tavimore_params();
  const Anode_lines* lines[] = {&p.wave_cu_Ka, &p.wave_mo_Ka, &p.wave_co_Ka, &p.wave_fe_Ka};
  const int32_t job = p.peak_search_jobtyp;
  if (job == 1) return fio::line("(a,2(1x,f8.5),a)", "! WAVE: ", wave, wave, "  1.0");
  if (job >= 2 && job <= 5) {
    // Job types 2 to 5 map to entries 0 to 3, so 3 takes wave_mo_Ka; the order of the array above
    // must follow the job numbers.
    const Anode_lines& l = *lines[job - 2];
    return fio::line("(a,2(1x,f8.5),a)", "! WAVE: ", l.Ka1, l.Ka2, "   0.5");
  }
  return "";
}

bool write_index_file(const std::string& name, const std::vector<std::string>& lines) {
  Tavimore_params& p = tavimore_params();
  std::string content;
  for (const std::string& l : lines) content += l + '\n';
  // A refused name returns before any write, and this function then shows no message of its own.
  if (output_refused(name)) return false;
  const fio::Status s = fio::write_file_atomic(name, content, true);
  if (s.ok()) return true;
  // info_text keeps the sentence without the cause; the failure reason is added only to the text
  // of the box.
  p.info_text = "! " + name + " cannot be written: nothing is created and nothing is run !";
  p.info_box = it::message_box(p.info_text.trim() + " (" + fio::failure_reason(s) + ")", "Tavimore message:",
                               it::box_style::exclamation);
  return false;
}

it::DialogItem static_text(const std::string& text, int32_t x, int32_t y, int32_t width, bool heading) {
  return dlg::label(text, x, y, width, heading);
}

// The field holds only the text from dlg::value_text, so field_real later reads that text back and
// not the float itself.
it::DialogItem number_field(float value, int32_t x, int32_t y, int32_t width) {
  it::DialogItem i = dlg::field(dlg::value_text(value), x, y, width);
  i.height = 10;
  return i;
}

it::DialogItem text_edit(const std::string& text, int32_t x, int32_t y, int32_t width) {
  it::DialogItem i = dlg::field(text, x, y, width);
  i.height = 10;
  return i;
}

bool field_real(const it::DialogItem& item, float& value) { return dlg::read_real(item, value); }
bool field_integer(const it::DialogItem& item, int32_t& value) { return dlg::read_integer(item, value); }

bool small_index_dialog(Index_box box, const std::string& caption, float& zero_shift, std::string& title) {
  const Tavimore_params& p = tavimore_params();
  it::DialogItems& items = index_box_items(box);
  // The list is rebuilt from the current values on each call, so text left from an earlier showing
  // is not reused. The reads below use positions 1, 4 and 6, which must be changed if an item is
  // inserted before them.
  items = {static_text("* TITLE:", 10, 10, 0, true),
           text_edit(legend_title(), 50, 10, 150),
           static_text("* EXPERIMENTAL PARAMETERS:", 10, 25, 200, true),
           static_text("Wavelength (\xC5):", 20, 35, 55),
           number_field(screen_wavelength(), 75, 35),
           static_text("zero_shift:", 120, 35, 40),
           number_field(zero_shift, 160, 35),
           dlg::button(it::item_kind::ok, 50, 60),
           dlg::button(it::item_kind::cancel, 150, 60)};
  it::DialogPlacement at;
  at.width = 250, at.height = 80;
  // Any answer but OK leaves before title, wavelength and zero_shift are touched.
  if (it::dialog_box(items, caption, at, false, p.dialog_box_font) != it::item_kind::ok) return false;
  title = title_from_field(items[1].text);
  // The number is read into a copy, so the stored wavelength changes only after a successful read.
  // By then title has already been replaced, even if false is returned.
  float wavelength = screen_wavelength();
  if (!field_real(items[4], wavelength)) return false;
  screen_wavelength() = wavelength;
  return field_real(items[6], zero_shift);
}

bool index_question(const std::string& text) {
  Tavimore_params& p = tavimore_params();
  p.info_box = it::message_box(text, "", it::box_style::yes_no | it::box_style::question);
  // The answer also stays in info_box, and anything other than Yes counts as a refusal.
  return p.info_box == it::box_answer::yes;
}

}  // namespace tvm
