// Microstructure files: the refinement program's .mic, the Williamson-Hall (*.WHP) and
// average size-strain (*.ASS) plot files and the peak fit's _PF.IPC, read into a pattern of
// the plot; the conversion of loaded patterns between the two plot kinds; the pattern on
// screen saved as a WHP or ASS file. WHP plots beta* against d* = s; ASS plots (beta/s)^2
// against beta/s^2.
#include <cmath>
#include <string>

#include "classic_plot/pattern_io/loading.h"
#include "classic_plot/pattern_io/pattern_dialogs.h"
#include "classic_plot/pattern_io/microstructure_files.h"
#include "classic_plot/pattern_io/readers.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/utilities/output_files.h"
#include "kit/front_items/front_items.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/list.h"

namespace tvm {

namespace {

namespace it = kit::items;

Tavimore_params& P() { return tavimore_params(); }

std::string file_name() { return P().current_file_name.trim(); }

// Every reader calls this right before gestion_des_erreurs, so that ier describes the line just
// read.
void set_status(const fio::Status& s) {
  Tavimore_params& p = P();
  // Success gives 0 and end of file -1. Any other failure gives a positive number: its own code
  // when that is above zero, otherwise 1, so it can't pass for either of the first two.
  p.ier = s.ok() ? 0 : s.end_of_file() ? -1 : (s.code > 0 ? s.code : 1);
}

void whp_titles() {
  Tavimore_params& p = P();
  p.legend_X.text = p.WHP_X_legende;
  p.legend_Y.text = p.WHP_Y_legende;
}
void ass_titles() {
  Tavimore_params& p = P();
  p.legend_X.text = p.ASS_X_legende;
  p.legend_Y.text = p.ASS_Y_legende;
}

// "(  1  1  0)": the indices right-aligned in three characters each.
void store_label(int32_t i, int32_t h, int32_t k, int32_t l) {
  // Labels are indexed by point only, not by pattern, so a later file with indices overwrites the
  // labels of an earlier one from point 1 on.
  Reflection& r = P().H_ref(i);
  r.h = h, r.k = k, r.l = l;
  r.hkl = fio::line("(a,3i3,a)", "(", h, k, l, ")");
}

// Point i of pattern Npat from s and beta, converted for an ASS plot.
void store_point(int32_t i, float s, float beta) {
  // With s = 0.5 and beta = 0.01 an ASS plot stores X = 0.01 / 0.25 = 0.04 and Y = 0.02 squared =
  // 0.0004; otherwise the pair goes in unchanged. s must not be zero for the ASS form.
  Tavimore_params& p = P();
  if (p.ASS_plot) {
    p.X(i, p.Npat) = beta / (s * s);
    p.Y(i, p.Npat) = (beta / s) * (beta / s);
  } else {
    p.X(i, p.Npat) = s;
    p.Y(i, p.Npat) = beta;
  }
}

// A point beyond the store's limit: the report, and the file refused.
bool room_for(int32_t i) {
  Tavimore_params& p = P();
  // Point MaxPoints itself still fits. Readers pass the count already raised, so the check comes
  // before anything is written at that index.
  if (i <= p.MaxPoints) return true;
  increase_maxpoints(p.MaxPoints + 1);
  p.Lecture_ok = false;
  return false;
}

void allocate_labels() {
  Tavimore_params& p = P();
  // Sized to MaxPoints, so any index that room_for accepts also has a label entry.
  p.H_ref.allocate_extents({p.MaxPoints});
}

bool blank(const std::string& line) { return line.find_first_not_of(" \t\r") == std::string::npos; }

}  // namespace

void lecture_fichier_kvmic() {
  Tavimore_params& p = P();
  allocate_labels();
  int32_t n = 0;
  std::string line;
  while (unit1().next(line)) {
    float v[20] = {};
    int32_t h = 0, k = 0, l = 0;
    // Fixed columns, not a free list: v[0] is s in the first ten characters, v[7] is beta in
    // characters 71 to 80, and the indices take six characters each from 111.
    set_status(fio::read(line, "(9f10.4,f10.2,f10.4,3i6,2x,3f8.4,2f10.2,f10.4)", v[0], v[1], v[2], v[3], v[4], v[5],
                         v[6], v[7], v[8], v[9], v[10], h, k, l, v[11], v[12], v[13], v[14], v[15], v[16]));
    gestion_des_erreurs(file_name(), "!! Erroneous KVMIC format !!");
    if (!p.Lecture_ok) return;
    if (v[0] < p.eps) break;  // the line of zeros (or the blank line) after the reflections
    if (!room_for(++n)) return;
    store_point(n, v[0], v[7]);
    store_label(n, h, k, l);
  }
  // The count is set only once the whole file has been read; the early returns above leave it
  // untouched.
  p.nombre_de_points(p.Npat) = n;
  p.hkl_indices = true;
  p.Lecture_ok = true;
}

void lecture_fichier_whp_ass() {
  Tavimore_params& p = P();
  allocate_labels();
  std::string line;
  // A file with no line left is accepted as a pattern of zero points.
  if (!unit1().next(line)) {
    p.nombre_de_points(p.Npat) = 0;
    p.Lecture_ok = true;
    return;
  }
  // The cut affects only the column count; after the backspace the same line is read again in
  // full.
  if (line.size() > 132) line.resize(132);
  int32_t columns = 0;
  nombre_de_colonnes(line, columns);
  if (columns != 2 && columns != 5) {
    p.info_box = it::message_box("!! Erroneous format !!", "Tavimore message:");
    p.Lecture_ok = false;
    return;
  }
  // The first data line decides for the whole file: two columns mean x and y, five add h, k and l
  // to every row.
  p.hkl_indices = columns == 5;
  // Without this step the line used for counting would be lost as the first point.
  unit1().backspace();
  int32_t n = 0;
  while (unit1().next(line)) {
    // Blank lines are skipped here, whereas in the IPC reader the first one ends the data.
    if (blank(line)) continue;
    float x = 0, y = 0;
    int32_t h = 0, k = 0, l = 0;
    set_status(p.hkl_indices ? fio::read_list(line, x, y, h, k, l) : fio::read_list(line, x, y));
    gestion_des_erreurs(file_name());
    if (!p.Lecture_ok) return;
    if (!room_for(++n)) return;
    // Stored without store_point, since these files already hold plot coordinates, as
    // save_as_mic_file writes them.
    p.X(n, p.Npat) = x;
    p.Y(n, p.Npat) = y;
    if (p.hkl_indices) store_label(n, h, k, l);
  }
  p.nombre_de_points(p.Npat) = n;
  p.Lecture_ok = true;
}

void lecture_fichier_ipc() {
  Tavimore_params& p = P();
  std::string line;
  if (!unit1().next(line)) {
    p.nombre_de_points(p.Npat) = 0;
    p.Lecture_ok = true;
    return;
  }
  if (line.size() > 256) line.resize(256);
  int32_t columns = 0;
  nombre_de_colonnes(line, columns);
  // 22 columns are the 19 reals plus three indices; with any other count only the 19 reals are
  // read and no labels are stored.
  p.hkl_indices = columns == 22;
  if (p.hkl_indices) allocate_labels();
  unit1().backspace();
  int32_t n = 0;
  while (unit1().next(line)) {
    if (blank(line)) break;
    float v[19] = {};
    int32_t h = 0, k = 0, l = 0;
    // The targets are filled in column order, reals before indices, and are rebuilt for each line
    // because they refer to this pass's local variables.
    fio::InTargets targets;
    for (float& x : v) fio::add_target(targets, x);
    if (p.hkl_indices)
      for (int32_t* index : {&h, &k, &l}) fio::add_target(targets, *index);
    set_status(fio::read_list(line, targets));
    gestion_des_erreurs(file_name(), "!! Erroneous IPC format !!");
    if (!p.Lecture_ok) return;
    if (v[0] < p.eps) break;
    if (!room_for(++n)) return;
    // The peak fit writes the position first and d* second: the plot's X is d*.
    store_point(n, v[1], v[14]);
    if (p.hkl_indices) store_label(n, h, k, l);
  }
  p.nombre_de_points(p.Npat) = n;
  p.Lecture_ok = true;
}

void lecture_mic_file() {
  Tavimore_params& p = P();
  const std::string name = file_name();
  if (!open_unit1(name)) {
    p.info_text = with_unit1_failure("! ERROR OPENING THE " + name + " FILE !");
    p.info_box = it::message_box(p.info_text.trim(), "Tavimore message:");
    p.Lecture_ok = false;
    return;
  }
  if (!p.fichier_tampon) {
    // A new pattern needs a free slot of the store.
    if (p.Npat + 1 > p.MaxCourbes) {
      // Nothing has been counted yet, so closing the unit is the only thing to undo.
      close_unit1();
      p.info_box = it::message_box("! No free pattern slot for " + name + " !", "Tavimore message:");
      p.Lecture_ok = false;
      return;
    }
    ++p.Npat;
    ++p.nb_pattern_to_plot;
    if (p.nb_pattern_to_plot == 1) p.num_file_on_screen = 1;
    p.sup_file = p.Npat != p.MaxCourbes;
  }
  // The slot number is kept apart from Npat, which goes back down if the read fails.
  const int32_t k = p.Npat;
  p.data_file(k).format = p.Num_file_format;
  p.data_file(k).name = name;
  p.sup = false;
  if (!p.run_Tavimore_by_command_line) create_reading_data_box("read");
  // Leaves the unit on the first data line, which the WHP/ASS and IPC readers need for counting
  // columns.
  lecture_lignes_commentaires(1, name);
  if (p.Lecture_ok) {
    if (p.Num_file_format == p.MIC_format.KVMIC) lecture_fichier_kvmic();
    else if (p.Num_file_format == p.MIC_format.IPC) lecture_fichier_ipc();
    else lecture_fichier_whp_ass();
  }
  // The sigma array may be missing or shorter than the slot number, hence both tests.
  if (p.sigma.allocated() && k <= p.sigma.ubound(1)) p.sigma(k) = false;
  p.file_type.PELVORA = false;
  p.X_space = 0;
  close_unit1();
  if (!p.Lecture_ok) {
    // Gives the slot back, so the next load claims the same number again.
    --p.Npat;
    --p.nb_pattern_to_plot;
    return;
  }
  fio::PathText title;  // the file's own name, the pattern's title
  get_name_directory(name, title, p.data_directory);
  p.data_file(k).title = title.trimmed();
  // A WHP or ASS file sets the titles of its own kind; KVMIC and IPC data follow the plot in use,
  // and with neither plot on the titles stay as they are.
  if (!p.change_legende) {
    if (p.Num_file_format == p.MIC_format.WHP) whp_titles();
    else if (p.Num_file_format == p.MIC_format.ASS) ass_titles();
    else if (p.WHP_plot) whp_titles();
    else if (p.ASS_plot) ass_titles();
  }
  if (!p.run_Tavimore_by_command_line) create_reading_data_box("process");
}

void change_from_whp_to_ass() {
  Tavimore_params& p = P();
  for (int32_t n = 1; n <= p.Npat; ++n)
    for (int32_t i = 1; i <= p.nombre_de_points(n); ++i) {
      // Both values are copied first, because X is overwritten before Y is computed from it. The
      // point (0.5, 0.01) becomes (0.04, 0.0004). WHP_plot and ASS_plot are not changed here.
      const float x = p.X(i, n), y = p.Y(i, n);
      p.X(i, n) = y / (x * x);
      p.Y(i, n) = (y / x) * (y / x);
    }
  ass_titles();
}

void change_from_ass_to_whp() {
  Tavimore_params& p = P();
  for (int32_t n = 1; n <= p.Npat; ++n)
    for (int32_t i = 1; i <= p.nombre_de_points(n); ++i) {
      // The square root of Y is beta/s and X is beta/s^2, so their quotient is s, and Y / X is
      // beta. The point (0.04, 0.0004) gives 0.02 / 0.04 = 0.5 and 0.0004 / 0.04 = 0.01.
      const float x = p.X(i, n), y = p.Y(i, n);
      p.X(i, n) = std::sqrt(y) / x;
      p.Y(i, n) = y / x;
    }
  whp_titles();
}

void save_as_mic_file() {
  Tavimore_params& p = P();
  if (!p.WHP_plot && !p.ASS_plot) {
    p.info_box = it::message_box("! Plot the data as a Williamson-Hall or size-strain plot first !", "Tavimore message:");
    return;
  }
  const bool whp = p.WHP_plot;
  std::string path;
  if (!it::choose_save_file(path, "Save data as a file:", p.data_directory.trim(),
                            {{whp ? "Save data as a file for a Williamson Hall plot"
                                  : "Save data as a file for a Average Size-Strain plot",
                              whp ? "*.WHP" : "*.ASS"}}))
    return;
  if (output_refused(path)) return;
  get_name_directory(path, p.fichier_reduit, p.data_directory);
  const int32_t k = p.num_file_on_screen;
  // The three heading lines start with "!", so lecture_lignes_commentaires skips them when the
  // file is loaded again.
  std::string text = "! data file: " + p.data_file(k).title.trim() + "\n";
  text += std::string(whp ? "! beta_star (A-1) = f[d_star(A-1)]" : "! (beta_star / d_star)**2) = f[beta_star / (d_star**2)]") + "\n";
  text += "!" + std::string(64, '-') + "\n";
  for (int32_t i = p.nombre_de_points(k); i >= 1; --i) {
    text += fio::line("(2(2x,f12.5))", p.X(i, k), p.Y(i, k));
    if (p.hkl_indices && p.H_ref.allocated() && i <= p.H_ref.ubound(1)) {
      // Without its parentheses "(  1  1  0)" adds three plain numbers to the row, making the five
      // columns lecture_fichier_whp_ass recognises.
      std::string label = p.H_ref(i).hkl.trim();
      if (!label.empty() && label.front() == '(') label.erase(0, 1);
      if (!label.empty() && label.back() == ')') label.pop_back();
      text += "     " + label;
    }
    text += "\n";
  }
  // The text is complete before this single write, and a failure is only reported; the pattern in
  // memory is unaffected.
  if (const fio::Status st = fio::write_file_atomic(path, text); !st.ok())
    p.info_box = it::message_box("! The file " + path + " cannot be written ! (" + fio::failure_reason(st) + ")",
                                 "Tavimore message:");
}

}  // namespace tvm
