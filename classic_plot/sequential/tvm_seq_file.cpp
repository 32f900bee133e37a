// The parameter file of a sequential refinement (job code + ".seq"): one block per refined
// data file, turned into one curve per quantity (chi2, per phase the two R factors, the cell
// volume and the weight fraction, then every refined parameter) with one point per block;
// and the file dialog through which the user opens any of the four kinds of joined file.
//
// The refinement program writes its numbered lines as (I6,A,2G18.8): the number in columns
// 1-6 runs into the name that follows ("     1Bck_0 ..."), so a numbered line is read as the
// number of columns 1-6, then the words of the rest: name, value, deviation.
#include <algorithm>
#include <string>
#include <vector>

#include "classic_plot/records/menu_module.h"
#include "classic_plot/sequential/seq_detail.h"
#include "classic_plot/sequential/sequential.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/utilities/start_values.h"
#include "classic_plot/records/redraw_hook.h"
#include "classic_plot/records/menu_state.h"
#include "classic_plot/utilities/settings_file.h"
#include "kit/front_items/front_items.h"
#include "runtime/format.h"
#include "runtime/list.h"

namespace tvm {

namespace it = kit::items;
using namespace seq;

namespace {

// Used for both dimensions of the rebuilt store, so a parameter file loaded into an empty plot can
// give at most 1000 curves of 1000 refinements.
constexpr int32_t seq_curve_limit = 1000;
constexpr int32_t error_bars_item = 213;
// When the X values of the new curves spread over less than this, the external parameter cannot
// separate the points and file order is proposed instead.
constexpr float equal_limit = 1.0e-4f;

// One line split into its parts. Normally a is the value and b its deviation, but on the first
// line of a phase a and b are two R factors.
struct Numbered_line {
  int32_t number = 0;
  std::string name;
  float a = 0, b = 0;
};

// "     1Bck_0  12.5  0.3" gives number 1, name Bck_0, a = 12.5 and b = 0.3. Words after the third
// are ignored. On false, r may already be partly filled, so callers must not use it.
bool numbered_line(const std::string& line, Numbered_line& r) {
  const std::string head = columns(line, 1, 6);
  // The blank test has to come first because fixed_integer reads a blank field as 0, which would
  // let unnumbered lines through.
  if (fio::trim(head).empty() || !fixed_integer(head, r.number)) return false;
  const std::vector<std::string> w = words(line.size() > 6 ? line.substr(6) : "");
  if (w.size() < 3) return false;
  r.name = w[0].substr(0, 64);
  return fio::read_list(w[1], r.a).ok() && fio::read_list(w[2], r.b).ok();
}

std::string phase_digits(int32_t p) { return std::to_string(p); }

// The counting pass over the first block: parameters, phases, background parameters.
void count_first_block(Seq_lines& in, int32_t& npar, int32_t& nphase, int32_t& nbck) {
  // All three start at zero, so a file without the keywords reaches the caller's checks with
  // counts that it can refuse.
  npar = nphase = nbck = 0;
  int32_t blocks = 0;
  std::string line;
  while (in.next(line)) {
    const std::vector<std::string> w = words(line);
    // A line of fewer than two words, a blank one included, ends the count.
    if (w.size() < 2) break;
    const std::string rest = line.size() > 6 ? line.substr(6) : "";
    // NUMPAR and NPHASE are six letters long, so their numbers start in column 7, where `rest`
    // begins. The block counter moves only on a NEW_REFINEMENT line, and the second one ends the
    // pass so that background parameters are not counted once per block.
    if (w[0] == "NUMPAR") (void)fio::read_list(rest, npar);
    else if (w[0] == "NPHASE") (void)fio::read_list(rest, nphase);
    else if (w[0] == "NEW_REFINEMENT" && ++blocks == 2) break;
    Numbered_line r;
    if (numbered_line(line, r) && begins_with(r.name, "Bck_")) ++nbck;
  }
}

// The curve store for 1000 curves of 1000 points when nothing is loaded, keeping the file.
void rebuild_for_parameter_file() {
  Tavimore_params& p = tavimore_params();
  // These values are copied before the store is freed, because the settings and defaults loaded
  // below may overwrite them. A further setting that must survive the rebuild needs both a copy
  // here and a restoring line after init_param.
  const int32_t format = p.Num_file_format;
  const fio::PathText file = p.scroll_name.KVSEQ_seq, pcr = p.file_name.PCR, directory = p.data_directory;
  const Text legend = p.legend_X.text;
  const bool skip = p.SEQ_skip_background, by_command_line = p.run_Tavimore_by_command_line;
  deallocate_arrays();
  // The limits are set between freeing and allocating, so that the new arrays get the new size.
  p.MaxCourbes = p.MaxPoints = seq_curve_limit;
  allocate_arrays();
  allocate_tmp_arrays();
  read_tavimore_set(0);
  definition_couleurs();
  init_param();
  p.Num_file_format = format;
  p.scroll_name.KVSEQ_seq = file;
  p.file_name.PCR = pcr;
  p.data_directory = directory;
  p.legend_X.text = legend;
  p.SEQ_skip_background = skip;
  p.run_Tavimore_by_command_line = by_command_line;
  p.file_type.KVSEQ_SEQ = true;
  p.current_file_name = file;
  p.scroll_name.selected = file;
}

// State of one load. Curve k of the file is column base + k of the store. numfile and ext grow
// together, one entry per block, so their length is also the row of the current block.
struct Reading {
  int32_t base = 0;         // curves already loaded
  int32_t count = 0;        // new curves
  int32_t nphase = 0, npar = 0;
  std::vector<int32_t> numfile;  // per block, from its PARVAL line
  std::vector<float> ext;        // per block, its external parameter
};

// Writes into the row of the current block, so a block must be open. With base 3 and two blocks
// begun, curve 5 goes to X(2, 8). X is the external parameter known at that moment, hence PARVAL
// has to precede the block's values.
void set_point(Reading& r, int32_t curve, float y, float sig) {
  Tavimore_params& p = tavimore_params();
  // Curves past the clipped count are dropped here, so the readers can walk through the whole
  // block without checking the store's limit.
  if (curve > r.count) return;
  const int32_t c = r.base + curve;
  const int32_t i = static_cast<int32_t>(r.ext.size());
  p.X(i, c) = r.ext.back();
  p.Y(i, c) = y;
  p.sigY(i, c) = sig;
}

// Called for every block, so a curve ends up with the name found in the last block that holds it.
void set_label(const Reading& r, int32_t curve, const std::string& label) {
  if (curve <= r.count) tavimore_params().data_file(r.base + curve).title = label;
}

// Returns false so that a reader can report an error and leave in one statement.
bool fail(const std::string& text) {
  Tavimore_params& p = tavimore_params();
  message(text);
  p.Lecture_ok = false;
  return false;
}

// The lines after GLOBAL_CHI_2: three per phase, then the parameters of the first block.
bool read_block_values(Seq_lines& in, Reading& r, bool skip_background) {
  Tavimore_params& p = tavimore_params();
  std::string line;
  // Curve 1 is chi2 and phase ph takes curves 4*ph - 2 to 4*ph + 1: phase 1 has 2 to 5, phase 2
  // has 6 to 9. Changing this layout means changing the count in lecture_seq_file too.
  for (int32_t ph = 1; ph <= r.nphase; ++ph) {
    Numbered_line v[3];
    for (Numbered_line& x : v)
      if (!in.next(line) || !numbered_line(line, x))
        return fail("Invalid phase line " + std::to_string(in.number()) + " in file " + in.name() + " !");
    const bool one_phase = p.NPHASE == 1 || ph >= 100;
    set_point(r, 4 * ph - 2, v[0].a, 0.0f);
    set_point(r, 4 * ph - 1, v[0].b, 0.0f);
    set_label(r, 4 * ph - 2, one_phase ? v[0].name : "RB_" + phase_digits(ph) + " (%)");
    set_label(r, 4 * ph - 1, one_phase ? "RF (%):" : "RF_" + phase_digits(ph) + " (%)");
    for (int32_t j = 1; j <= 2; ++j) {
      std::string word = v[j].name;
      // The colon goes before the phase number is added: "Vol:" in phase 2 becomes "Vol_2".
      if (!word.empty() && word.back() == ':') word.pop_back();
      set_point(r, 4 * ph - 1 + j, v[j].a, v[j].b);
      set_label(r, 4 * ph - 1 + j, word + "_" + phase_digits(ph));
    }
  }
  // Numbers the stored parameters without gaps. With one phase and two background parameters
  // skipped, the third parameter has kept = 1 and becomes curve 6.
  int32_t kept = 0;
  for (int32_t i = 1; i <= r.npar; ++i) {
    if (!in.next(line)) break;
    Numbered_line v;
    if (!numbered_line(line, v)) {  // a short block: the line belongs to what follows
      // The line may be the next NEW_REFINEMENT, which read_blocks must still see or it would miss
      // a block. The parameters not reached keep the zeros set before the pass.
      in.put_back(line);
      break;
    }
    if (skip_background && begins_with(v.name, "Bck_")) continue;
    ++kept;
    set_point(r, 4 * r.nphase + 1 + kept, v.a, v.b);
    set_label(r, 4 * r.nphase + 1 + kept, v.name);
  }
  return true;
}

// The reading pass: one point per NEW_REFINEMENT block.
bool read_blocks(Seq_lines& in, Reading& r) {
  Tavimore_params& p = tavimore_params();
  std::string line;
  while (in.next(line)) {
    if (begins_with(line, "NEW_REFINEMENT")) {
      // Checked before the block is opened, since each block needs one more row in the store.
      if (static_cast<int32_t>(r.ext.size()) >= p.MaxPoints) {
        message("The file " + in.name() + " holds more than " + std::to_string(p.MaxPoints) +
                " refinements: only the first " + std::to_string(p.MaxPoints) + " are read");
        break;
      }
      // The keyword fills columns 1-14 and the name follows. The upper bound of at least 15 keeps
      // the column range in order when the line holds the keyword alone.
      const std::string name = fio::trim(left_adjusted(columns(line, 15, std::max<std::size_t>(line.size(), 15))));
      (r.ext.empty() ? p.SEQ_first_datafile : p.SEQ_last_datafile) = name;
      // Until a PARVAL line replaces them, the block has its own position as file number and 0 as
      // external parameter.
      r.numfile.push_back(static_cast<int32_t>(r.ext.size()) + 1);
      r.ext.push_back(0.0f);
    } else if (begins_with(line, "PARVAL")) {
      int32_t n = 0;
      float x = 0;
      if (!fio::read_list(line.substr(6), n, x).ok()) return fail("Invalid PARVAL line !");
      // A PARVAL line ahead of the first block has no entry to fill; its numbers are dropped,
      // though they must still be readable.
      if (!r.ext.empty()) {
        r.numfile.back() = n;
        r.ext.back() = x;
      }
    } else if (begins_with(line, "GLOBAL_CHI_2")) {
      float chi2 = 0;
      if (!fio::read_list(line.substr(12), chi2).ok()) return fail("Invalid GLOBAL_CHI_2 line !");
      if (r.ext.empty()) continue;  // values outside a block
      set_point(r, 1, chi2, 0.0f);
      set_label(r, 1, "GLOBAL_CHI_2");
      if (!read_block_values(in, r, p.SEQ_skip_background)) return false;
    }
  }
  return true;
}

// The X-axis legend after the curves were chosen: a standard X legend becomes "PARVAL".
void parameter_x_legend() {
  Tavimore_params& p = tavimore_params();
  const std::string t = p.legend_X.text.trim();
  // An empty legend counts as standard, and so does a text that is only the beginning of one of
  // the standard legends.
  bool standard = t.empty();
  for (const Text* l : {&p.legend_2theta, &p.legend_tof, &p.legend_energy, &p.legend_stl, &p.legend_F2obs,
                        &p.legend_ref_numor})
    if (!t.empty() && begins_with(l->trim(), t)) standard = true;
  if (standard) p.legend_X.text = "PARVAL";
}

}  // namespace

void select_kvseq_file(const std::string& kind) {
  Tavimore_params& p = tavimore_params();
  const std::string k = kind.substr(0, 3);
  struct Kind {
    const char* name;
    const char* description;
    const char* pattern;
    fio::PathText* file;
    bool* flag;
  };
  // Each row ties a kind to its file name and its loaded flag in the store, so the steps below
  // serve all four kinds alike. A kind not listed here returns without any dialog.
  const Kind kinds[] = {
      {"seq", "SEQ files (Sequential Korvalin output)", "*.SEQ;*.seq", &p.scroll_name.KVSEQ_seq, &p.file_type.KVSEQ_SEQ},
      {"hkl", "Sequential Korvalin HKL files", "*_kvseq.hkl", &p.scroll_name.KVSEQ_hkl, &p.file_type.KVSEQ_hkl},
      {"dis", "Sequential Korvalin .dis files", "*_seq.dis", &p.scroll_name.KVSEQ_dist, &p.file_type.KVSEQ_dist},
      {"mic", "Sequential Korvalin .mic files", "*_seq.mic", &p.scroll_name.KVSEQ_mic, &p.file_type.KVSEQ_mic}};
  const Kind* chosen = nullptr;
  for (const Kind& x : kinds)
    if (k == x.name) chosen = &x;
  if (!chosen) return;
  std::string path;
  if (!it::get_open_file_name(path, "Select sequential " + fio::trim(kind) + " file", p.data_directory.trim(),
                              {{chosen->description, chosen->pattern}}, it::file_must_exist))
    return;
  *chosen->file = path;
  *chosen->flag = true;
  fio::PathText directory;
  get_name_directory(path, p.fichier_reduit, directory);
  p.data_directory = directory;
  if (k == "seq") {
    p.Num_file_format = p.file_format.SEQ;
    lecture_seq_file();
  } else if (k == "hkl") {
    lecture_kvseq_hkl_list("?");
  } else if (k == "dis") {
    lecture_seq_dist("?");
  } else {
    lecture_seq_mic("?");
  }
  // Done a second time because loading into an empty plot resets the store, and
  // rebuild_for_parameter_file puts back the directory but not fichier_reduit.
  get_name_directory(path, p.fichier_reduit, directory);
  p.data_directory = directory;
  // The flag was raised before the loader ran and is taken back when the reading failed.
  if (!p.Lecture_ok) *chosen->flag = false;
}

// Reads the file twice: the first pass gives the number of curves, which the user's background
// choice and the store's limit may reduce, and the second fills the columns. Npat is raised only
// near the end, so every earlier return leaves the new columns outside the loaded curves.
void lecture_seq_file() {
  Tavimore_params& p = tavimore_params();
  const std::optional<std::string> found = existing_case_blind(in_data_directory(p.scroll_name.KVSEQ_seq.trim()));
  const std::string file = found ? *found : in_data_directory(p.scroll_name.KVSEQ_seq.trim());
  Reading r;
  {
    Seq_lines in(file);
    if (!in.is_open()) {
      fail("The file " + file + " cannot be opened (" + in.failure() + ")");
      return;
    }
    count_first_block(in, r.npar, r.nphase, r.count);
  }
  // The counting pass returned the background parameters in r.count, which now takes its real
  // meaning. With 12 parameters and 2 phases it becomes 12 + 8 + 1 = 21.
  const int32_t nbck = r.count;
  r.count = r.npar + 4 * r.nphase + 1;
  if (r.count < 1 || r.npar < 0) {
    fail("Unknown number of refined parameters !!");
    return;
  }
  if (r.nphase <= 0) {
    fail("Number of phase not defined !!");
    return;
  }
  if (nbck > 0) {
    skip_background_box();
    // Must agree with the skipping in read_block_values: 21 curves with 3 background parameters
    // leave 18.
    if (p.SEQ_skip_background) r.count -= nbck;
  }
  p.file_type.KVSEQ_SEQ = true;
  if (p.Npat == 0) rebuild_for_parameter_file();
  ensure_sigma_arrays();
  // Taken after the possible rebuild, so that base belongs to the store actually being filled.
  r.base = p.Npat;
  if (r.base + r.count > p.MaxCourbes) {
    message("The file " + file + " gives " + std::to_string(r.count) + " curves: only the first " +
            std::to_string(p.MaxCourbes - r.base) + " are read");
    // With 990 curves loaded and room for 1000, a file of 21 curves keeps its first 10.
    r.count = p.MaxCourbes - r.base;
  }
  // The columns may hold values of an earlier load, and a short block does not write all its
  // points, so everything is cleared first.
  for (int32_t c = r.base + 1; c <= r.base + r.count; ++c) {
    p.data_file(c).title = "";
    for (int32_t i = 1; i <= p.MaxPoints; ++i) p.X(i, c) = p.Y(i, c) = p.sigY(i, c) = 0.0f;
  }
  {
    Seq_lines in(file);
    if (!read_blocks(in, r)) return;
  }
  p.Lecture_ok = true;
  const int32_t npts = static_cast<int32_t>(r.ext.size());
  if (npts == 0 || r.count <= 0) {
    fail("No refinement block in file " + file + " !");
    return;
  }
  float xmin = p.X(1, r.base + 1), xmax = xmin;
  for (int32_t c = r.base + 1; c <= r.base + r.count; ++c)
    for (int32_t i = 1; i <= npts; ++i) {
      xmin = std::min(xmin, p.X(i, c));
      xmax = std::max(xmax, p.X(i, c));
    }
  p.SEQ_file_order = xmax - xmin < equal_limit;
  for (int32_t k = 1; k <= r.count; ++k) {
    const int32_t c = r.base + k;
    p.nombre_de_points(c) = npts;
    p.trace_pattern(c) = false;
    p.sigma(c) = !(k == 2 || k == 3);
    p.pattern(c).style = 0;
  }
  p.X_space = 0;
  p.modif_pattern_style = true;
  p.trace_sigma = true;
  set_menu_item_state(error_bars_item, it::menu_flag::checked);
  // The six extra items are the two axis buttons, the legend's caption and field, OK and Cancel.
  p.nb_item = r.count + 6;
  dialog_box_select_files_seq(r.count);
  // X is replaced only after the dialog, where the user may have changed the axis proposed from
  // the spread of X.
  if (p.SEQ_file_order)
    for (int32_t c = r.base + 1; c <= r.base + r.count; ++c)
      for (int32_t i = 1; i <= npts; ++i) p.X(i, c) = static_cast<float>(r.numfile[std::size_t(i - 1)]);
  if (!p.select_files) return;
  modification_menus();
  if (p.nb_pattern_to_plot <= 0) return;
  p.legend_main.text = "";
  parameter_x_legend();
  p.legend_Y.text = p.nb_pattern_to_plot == 1 && p.num_file_on_screen >= 1 ? p.data_file(p.num_file_on_screen).title
                                                                           : Text();
  p.change_legende = true;
  // Comes after the dialog and the X replacement, since the dialog finds the new curves from Npat
  // + 1 on.
  p.Npat += r.count;
  redraw_plot();
  modification_menus();
}

void dialog_box_select_files_seq(int32_t count) {
  Tavimore_params& p = tavimore_params();
  constexpr int32_t per_column = 20;
  it::DialogItems items;
  int32_t x = 10, y = 0;
  for (int32_t k = 1; k <= count; ++k) {
    // Twenty boxes fill a column: curve 21 starts column 1 at row 1, so x = 110 and y = 11.
    const int32_t column = (k - 1) / per_column, row = (k - 1) % per_column + 1;
    x = 10 + 100 * column;
    y = 11 * row;
    it::DialogItem box = it::item(it::item_kind::check, fio::line("(i3,a,a)", k, "- ", p.data_file(p.Npat + k).title.trim()),
                                  x, y, 100);
    box.number = p.trace_pattern(p.Npat + k) ? 1 : 0;
    items.push_back(box);
  }
  // Continues from the last box, which puts the remaining controls under the last column. Their
  // order matters, because the answers are read back by position.
  y += 20;
  it::DialogItem order = it::item(it::item_kind::radio, " File order", x, y, 100);
  order.number = p.SEQ_file_order ? 1 : 0;
  items.push_back(order);
  y += 10;
  it::DialogItem external = it::item(it::item_kind::radio, " External parameter", x, y, 100);
  external.number = p.SEQ_file_order ? 0 : 1;
  items.push_back(external);
  y += 15;
  items.push_back(it::item(it::item_kind::text, "X legend: ", x, y, 35));
  it::DialogItem legend = it::item(it::item_kind::edit, "", x + 35, y, 80);
  legend.text = p.legend_X.text.trim();
  items.push_back(legend);
  y += 20;
  items.push_back(it::item(it::item_kind::ok, "OK", x, y));
  items.push_back(it::item(it::item_kind::cancel, "Cancel", x + 50, y));
  it::DialogPlacement at;
  // One hundred units per column plus a margin: 45 curves need 3 columns and a width of 350.
  at.width = 100 * ((std::max(count, 1) - 1) / per_column + 1) + 50;
  p.select_files = false;
  const int32_t r = it::dialog_box(items, "SEQ file: " + p.fichier_reduit.trim(), at, false, p.dialog_box_font);
  if (r != it::item_kind::ok) return;  // the curves loaded before stay as they were
  p.select_files = true;
  for (int32_t k = 1; k <= count; ++k) {
    const int32_t c = p.Npat + k;
    const bool ticked = items[std::size_t(k - 1)].number != 0;
    p.trace_pattern(c) = ticked;
    if (!ticked) continue;
    ++p.nb_pattern_to_plot;
    // The first curve counted gives the Y legend and the curve on screen; a further one blanks the
    // legend, as no single name fits them all.
    if (p.nb_pattern_to_plot == 1) {
      p.num_file_on_screen = c;
      p.legend_Y.text = p.data_file(c).title;
    } else {
      p.legend_Y.text = "";
    }
  }
  // After the `count` boxes come the file-order button at index count and the legend field at
  // count + 3.
  p.SEQ_file_order = items[std::size_t(count)].number != 0;
  const std::string typed = fio::trim(items[std::size_t(count) + 3].text);
  // A typed legend wins; an empty field takes the standard legend of the axis chosen.
  p.legend_X.text = !typed.empty() ? typed : p.SEQ_file_order ? p.legend_file_order.trim() : p.legend_ext_parameter.trim();
}

}  // namespace tvm
