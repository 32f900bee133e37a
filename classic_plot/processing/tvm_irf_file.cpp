// The resolution-file reader: an instrumental resolution file (.irf) read by IRESO into the
// program's resolution state (keyword lines of constant-wavelength or time-of-flight files,
// or the table of kinds 4 and 8), and the window that shows what was read.
#include <algorithm>
#include <cmath>
#include <tuple>
#include <string>
#include <string_view>

#include "classic_plot/utilities/dialog_order.h"
#include "classic_plot/processing/cw_diffraction_pv.h"
#include "classic_plot/processing/irf_state.h"
#include "classic_plot/processing/tvm_gen_hkl.h"
#include "classic_plot/processing/tvm_irf_file.h"
#include "classic_plot/processing/tvm_irf.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/utilities/os_services.h"
#include "kit/front_items/drawing.h"
#include "runtime/fstr.h"
#include "runtime/line_reader.h"
#include "runtime/list.h"

namespace tvm {

using namespace dlg;

namespace {

// Reads an instrumental resolution file into the shared parameters and shows the result in a text
// window. From the menu, select_irf_file asks for the file, then for IRESO, and calls
// read_irf_file, which picks the table, time-of-flight or constant-wavelength reader; IRESO and
// the data kind must therefore be set before reading. The readers report problems as a Failure,
// turned into a message in one place, and Lecture_ok tells callers whether to go on. For some
// kinds the path ends in irf_calculation, which draws the curves from what was read.
constexpr const char* title = "Tavimore message:";

// The reasons a read stops, with their messages.
enum class Failure { none, bank, reading, points, values, table_size };

std::string failure_text(Failure f, const std::string& file) {
  const Tavimore_params& p = store();
  switch (f) {
    case Failure::bank:
      return "! NO IRF defined for the BANK #" + fio::edit_i(p.selected_BANK, 1) + " in the " + file + " IRF file !";
    case Failure::reading: return "Problem reading " + file + " file ";
    case Failure::points: return "Problem reading number of points in " + file + " file ";
    case Failure::values: return "Problem reading values of HG,HL in " + file + " file ";
    case Failure::table_size:
      return "! The resolution table of " + file + " has more than " + std::to_string(max_irf_table) +
             " points: not read !";
    case Failure::none: break;
  }
  return "";
}

// A line shorter than the key compares as different, so no length test is needed. The comparison
// is case-sensitive.
bool starts(std::string_view line, std::string_view key) { return line.substr(0, key.size()) == key; }
// The text from column `col` (1-based) of a left-adjusted line.
std::string from_column(std::string_view line, std::size_t col) {
  // Column 5 of "WAVE 1.5" is the blank after the keyword, so the result is " 1.5"; a line that
  // ends before the column gives an empty text.
  return line.size() >= col ? std::string(line.substr(col - 1)) : std::string();
}
bool skipped(std::string_view line) { return line.empty() || line[0] == '!' || line[0] == '#'; }

// Numbers of a keyword line: all assigned when they all read.
template <class... F>
bool read_numbers(const std::string& text, F&... values) {
  // The values are read into a copy and handed over together, so a line that fails halfway leaves
  // all the targets as they were.
  std::tuple<F...> copy{values...};
  const bool ok = std::apply([&](auto&... v) { return fio::read_list(text, v...).ok(); }, copy);
  if (ok) std::tie(values...) = copy;
  return ok;
}

// The next record, left-adjusted with trailing blanks removed; false at the end.
bool next_line(fio::LineReader& in, std::string& line) {
  if (!in.next(line)) return false;
  // Blanks in front are dropped so that an indented keyword is still found at the first column,
  // which starts and from_column count on.
  line = fio::trim(fio::adjustl(line));
  return true;
}

Failure read_tof_keywords(fio::LineReader& in) {
  Tavimore_params& p = store();
  Tof_fit_params& tof = tof_fit_params();
  // Counts SIGMA lines, which serve to number the banks of a file that holds several of them.
  int32_t sigma_blocks = 0;
  for (std::string line; true;) {
    // The end of the file is a failure only for an INSTRM14 file with fewer SIGMA lines than the
    // wanted bank number: bank 3 of a file with two SIGMA lines gives Failure::bank.
    if (!next_line(in, line))
      return p.file_type.INSTRM14 && p.selected_BANK > sigma_blocks ? Failure::bank : Failure::none;
    if (starts(line, "END")) {
      // Without INSTRM14 the first END stops the read. With it, reading goes on through the banks,
      // each overwriting the values before it, until the wanted one is complete: for bank 2 the
      // first END is passed over and the second one stops the loop.
      if (!p.file_type.INSTRM14 || sigma_blocks == p.selected_BANK) return Failure::none;
      continue;
    }
    if (skipped(line)) continue;
    if (starts(line, "JOBT")) {
      p.JOBT_string = from_column(line, 5), p.JOBT_logical = true;
    } else if (starts(line, "TOFRG")) {
      p.TOFRG_string = from_column(line, 6), p.TOFRG_logical = true;
    } else if (starts(line, "TWOTH")) {
      p.TWOTH_string = from_column(line, 6), p.TWOTH_logical = true;
    } else if (starts(line, "D2TOF")) {
      // Text and flag are set only if the number reads, so the window does not show a D2TOF line
      // whose value was not taken.
      if (read_numbers(from_column(line, 6), tof.tof_dtt1)) p.D2TOT_string = from_column(line, 6), p.D2TOT_logical = true;
    } else if (starts(line, "SIGMA")) {
      // The file gives the squared term first, then the linear and the constant one; the fit
      // parameters 2 to 4 keep this order.
      read_numbers(from_column(line, 6), p.sig2, p.sig1, p.sig0);
      tof.tof_param[2] = p.sig2, tof.tof_param[3] = p.sig1, tof.tof_param[4] = p.sig0;
      ++sigma_blocks;
    } else if (starts(line, "GAMMA")) {
      read_numbers(from_column(line, 6), p.gamma2, p.gamma1, p.gamma0);
    } else if (starts(line, "ALFBE")) {
      // The numbers alternate alfa and beta: alfa0, beta0, alfa1, beta1. ALFBT below has the same
      // layout and differs in the key's last letter.
      read_numbers(from_column(line, 6), p.alfa0, p.beta0, p.alfa1, p.beta1);
    } else if (starts(line, "ALFBT")) {
      read_numbers(from_column(line, 6), p.alfa0t, p.beta0t, p.alfa1t, p.beta1t);
    }
  }
}

// The six parameters of a constant-wavelength file and what the peak fit takes from them.
bool take_parameter_line(const std::string& line) {
  Tavimore_params& p = store();
  // All six numbers are required; if one is missing or unreadable, no parameter changes and the
  // caller reports a reading failure.
  if (!read_numbers(line, p.my_U, p.my_V, p.my_W, p.my_X, p.my_Y, p.my_Z)) return false;
  auto& pv = p.vs.pv;
  // caglioti_formula takes its terms from these entries, so the curve follows the file just read.
  pv[3] = p.my_U, pv[4] = p.my_V, pv[5] = p.my_W;
  const int32_t n_ba = cw_diffraction_pv().n_ba;
  for (int32_t k = 1; k <= p.npeak; ++k) {
    // entry counts from 1 and moves on by 4 for each peak: with n_ba = 6, peak 1 gives 18 and peak
    // 2 gives 22, which are elements 17 and 21 of pv.
    const int32_t entry = n_ba + 8 + 4 * k;
    // n_ba and npeak are set elsewhere, so the position is checked against the vector before
    // writing.
    if (entry >= 1 && entry <= static_cast<int32_t>(pv.size())) pv[static_cast<std::size_t>(entry - 1)] = 0.0f;
  }
  // Only for IRESO = -1 are X and Y terms of eta; for the other kinds entries 7 and 8 are left
  // alone.
  if (p.IRESO == -1) pv[7] = p.my_X, pv[8] = p.my_Y;
  p.IRF_known = true;
  return true;
}

// false: the read ends here (a WAVE line that does not read); failure: a message.
bool read_cw_keywords(fio::LineReader& in, Failure& failure) {
  Tavimore_params& p = store();
  // Each keyword is tied to its text and flag members, so a new keyword that only keeps its text
  // needs just one more row here.
  static const std::pair<const char*, std::pair<Text Options_params::*, bool Options_params::*>> texts[] = {
      {"JOBT", {&Options_params::JOBT_string, &Options_params::JOBT_logical}},
      {"THRG", {&Options_params::THRG_string, &Options_params::THRG_logical}},
      {"CTHM", {&Options_params::CTHM_string, &Options_params::CTHM_logical}},
      {"GEOM", {&Options_params::GEOM_string, &Options_params::GEOM_logical}},
      {"PROF", {&Options_params::PROF_string, &Options_params::PROF_logical}},
      {"RKK", {&Options_params::RKK_string, &Options_params::RKK_logical}},
  };
  for (std::string line; next_line(in, line);) {
    bool keyword = false;
    for (const auto& [key, fields] : texts) {
      if (!starts(line, key)) continue;
      // Column 5 suits the three-letter key too: "RKK 0.5" gives "0.5", while a four-letter key
      // leaves a leading blank in the text.
      p.*fields.first = from_column(line, 5);
      p.*fields.second = true;
      keyword = true;
      break;
    }
    if (keyword) continue;
    if (starts(line, "ASYM")) {
      read_numbers(from_column(line, 6), p.asym_1, p.asym_2);
      p.ASYM_logical = true;
      // The asymmetry terms also go to the fit vector, as U, V and W do in take_parameter_line.
      p.vs.pv[1] = p.asym_1, p.vs.pv[2] = p.asym_2;
    } else if (!line.empty() && (line[0] == '!' || line[0] == '#')) {
      continue;
    } else if (starts(line, "WAVE")) {
      read_wave(from_column(line, 5));
      // read_wave has left Lecture_ok false, and read_irf_file returns at once on this false
      // without a message of its own.
      if (!p.Lecture_ok) return false;
    } else {
      // Any line that is no keyword, comment or WAVE line is taken as the six parameters and ends
      // the read, so keywords have to stand above it.
      if (!take_parameter_line(line)) failure = Failure::reading;
      break;
    }
  }
  return true;
}

// The table of IRESO 4 and 8: the point count (after an optional WAVE line), then one
// "2theta HG HL" entry per record.
Failure read_table(fio::LineReader& in) {
  Tavimore_params& p = store();
  // The arrays are allocated once at the largest size and reused by later files; npts_IRF says how
  // many entries count.
  if (!p.X_IRESO_4.allocated()) {
    for (auto* a : {&p.X_IRESO_4, &p.HG_IRESO_4, &p.HL_IRESO_4}) a->allocate({{{1, max_irf_table}}});
  }
  std::string line;
  do {
    if (!next_line(in, line)) return Failure::reading;
  } while (!line.empty() && (line[0] == '!' || line[0] == '#'));
  int32_t n = 0;
  // After a WAVE line the count is read from the file that follows; otherwise the line in hand
  // already holds it.
  if (starts(line, "WAVE")) {
    read_wave(from_column(line, 5));
    if (!fio::read_list(in, n).ok()) return Failure::points;
  } else if (!fio::read_list(line, n).ok()) {
    return Failure::points;
  }
  // This test must come before the loop, which writes into arrays of max_irf_table entries.
  if (n > max_irf_table) return Failure::table_size;
  for (int32_t i = 1; i <= n; ++i) {
    float x = 0, hg = 0, hl = 0;
    if (!fio::read_list(in, x, hg, hl).ok()) return Failure::values;
    p.X_IRESO_4(i) = x, p.HG_IRESO_4(i) = hg, p.HL_IRESO_4(i) = hl;
  }
  // Set only after every entry has been read. A zero or negative count runs no loop and leaves an
  // empty table, which irf_calculation turns down.
  p.npts_IRF = std::max(n, 0);
  return Failure::none;
}

void clear_keyword_flags() {
  Tavimore_params& p = store();
  // Without this, a keyword absent from the new file would still be shown with the text of the
  // file read before. The texts themselves stay, as the window prints them only when their flag is
  // set.
  for (bool* f : {&p.JOBT_logical, &p.THRG_logical, &p.CTHM_logical, &p.RKK_logical, &p.GEOM_logical, &p.PROF_logical,
                  &p.ASYM_logical, &p.TOFRG_logical, &p.D2TOT_logical, &p.TWOTH_logical, &p.WAVE_logical})
    *f = false;
}

}  // namespace

void read_wave(std::string_view text) {
  Tavimore_params& p = store();
  // Starts as a failure: only nombre_de_colonnes can turn it true before the test below, so a text
  // whose columns cannot be counted ends as an error.
  p.Lecture_ok = false;
  int32_t n = 0;
  nombre_de_colonnes(text, n);
  if (n < 1 || !p.Lecture_ok) return;
  const std::string t(text);
  // Work is done on copies, so that a line that fails to read leaves the wavelengths and the ratio
  // unchanged.
  float a1 = p.alpha1, a2 = p.alpha2, r = p.ratio_I;
  bool ok = true;
  if (n == 1) {
    ok = fio::read_list(t, a1).ok();
    // A single wavelength is stored as two equal ones with ratio 1.
    a2 = a1, r = 1.0f;
  } else if (n == 2) {
    ok = fio::read_list(t, a1, a2).ok();
    // Two wavelengths closer than eps count as one, with ratio 1; otherwise the second gets half
    // the intensity. A third number on the line gives the ratio itself.
    if (std::fabs(a2 - a1) < p.eps) a2 = a1, r = 1.0f;
    else r = 0.5f;
  } else if (n == 3) {
    ok = fio::read_list(t, a1, a2, r).ok();
  } else {
    // With more than three columns nothing is taken from the line, and Lecture_ok stays as the
    // column count left it.
    return;
  }
  if (!ok) {
    p.Lecture_ok = false;
    return;
  }
  p.alpha1 = a1, p.alpha2 = a2, p.ratio_I = r;
  p.WAVE_logical = true;
}

void read_irf_file(bool show) {
  Tavimore_params& p = store();
  Resolution_state& st = resolution_state();
  const std::string file = p.scroll_name.irf.trim();
  fio::LineReader in;
  // A file that does not open leaves the keyword flags and parameters of the previous read in
  // place.
  if (!in.open(file)) {
    p.info_box = it::message_box("! The IRF file " + file + " cannot be opened ! (" + in.failure() + ")", title);
    p.Lecture_ok = false;
    return;
  }
  st.show_info = show;
  p.Lecture_ok = true;
  clear_keyword_flags();
  // The first record is read and dropped, so a keyword, parameter line or point count placed there
  // has no effect.
  std::string first;
  (void)in.next(first);
  Failure failure = Failure::none;
  // IRESO decides first and the data kind second: 4 and 8 read a table whatever the data kind, and
  // 0 calls no reader.
  if (p.IRESO == 4 || p.IRESO == 8) {
    failure = read_table(in);
  } else if (p.IRESO != 0) {
    if (p.data_tof) failure = read_tof_keywords(in);
    else if (p.data_2theta && !read_cw_keywords(in, failure)) return;
    // The fixed pv entries filled by the readers (1 to 5, 7 and 8) lie within these nine
    // positions; the table kinds leave the codes alone.
    if (failure == Failure::none)
      for (int32_t k = 0; k < 9; ++k) p.vs.code[static_cast<std::size_t>(k)] = 0;
  }
  if (failure != Failure::none) {
    p.info_text = failure_text(failure, file);
    p.info_box = it::message_box(p.info_text.trim(), title);
    p.Lecture_ok = false;
    return;
  }
  // With IRESO 0 the file has only been opened, so the resolution is not marked as known and no
  // window appears.
  if (p.IRESO == 0) return;
  p.IRF_known = true;
  if (st.show_info) write_irf_info();
}

void select_ireso_value() {
  Tavimore_params& p = store();
  static const std::pair<const char*, int32_t> choices[] = {
      {"IRESO = -1", -1}, {"IRESO =  1", 1}, {"IRESO =  2", 2}, {"IRESO =  3", 3}, {"IRESO =  4", 4},
      {"IRESO =  5 (TOF data)", 5}, {"IRESO =  8 (idem IRESO=4 with S_L, D_L)", 8}};
  DialogItems items;
  int32_t y = 10;
  for (const auto& [text, value] : choices) {
    // The button offered first follows the current data kind: 5 for time of flight, otherwise 4.
    items.push_back(radio(text, value == (p.data_tof ? 5 : 4), 20, y, 210));
    y += 11;
  }
  items.push_back(button(kind::ok, 50, y + 6, 40));
  items.push_back(button(kind::cancel, 150, y + 6, 40));
  Dialog d{items, [](DialogItems&) {}, "Select IRESO value:", 250};
  const int32_t closed = open_dialog(d);
  // Reset before the answer is examined, so Cancel leaves IRESO at 0 and the earlier choice is
  // lost.
  p.IRESO = 0;
  p.click_on_ok = false;
  if (closed != kind::ok) return;
  const int32_t selected = radio_code(items, 0, std::size(choices));
  // A negative code means no button was selected; it must not reach the array index below.
  if (selected < 0) return;
  p.IRESO = choices[selected].second;
  // The choice also sets the data kind, and read_irf_file picks its reader from it: 5 switches to
  // time of flight, every other choice to 2theta.
  p.data_tof = p.IRESO == 5;
  p.data_2theta = !p.data_tof;
  p.click_on_ok = true;
}

void select_irf_file(const std::string& mode) {
  Tavimore_params& p = store();
  p.click_on_ok = false;
  std::string path = p.scroll_name.irf.trim();
  if (!it::get_open_file_name(path, "Select an IRF file:", p.data_directory.trim(), {{"IRF files", "*.IRF"}},
                              it::file_must_exist))
    return;
  // Stored before the second dialog, so the new name remains even if the IRESO choice is
  // cancelled.
  p.scroll_name.irf = path;
  select_ireso_value();
  if (!p.click_on_ok) return;
  read_irf_file(true);
  if (!p.Lecture_ok) return;
  const int32_t k = p.IRESO;
  // These are the kinds irf_calculation accepts; for 2, 3 and 5 the command ends with the
  // information window.
  if ((k == 1 || k == -1 || k == 4 || k == 8) && mode == "calc") irf_calculation();
}

namespace {

// Only the end of the text is trimmed, because the leading blanks line up the columns.
void info_line(int32_t w, const std::string& text) { it::append_line(w, fio::trim(text)); }

void write_tof_terms(int32_t w) {
  const Tavimore_params& p = store();
  // Each number takes 14 columns, so the headings above the rows are spaced to match.
  const auto f14 = [](float v) { return fio::edit_f(v, 14, 5); };
  info_line(w, "");
  info_line(w, "        Dtt1_i" + f14(tof_fit_params().tof_dtt1));
  info_line(w, "");
  info_line(w, "        Sig2          Sig1          Sig0");
  info_line(w, f14(p.sig2) + f14(p.sig1) + f14(p.sig0));
  info_line(w, "");
  info_line(w, "      Gamma2        Gamma1        Gamma0");
  info_line(w, f14(p.gamma2) + f14(p.gamma1) + f14(p.gamma0));
  info_line(w, "");
  info_line(w, "      Alpha0         Beta0         Alpha1        Beta1");
  info_line(w, f14(p.alfa0) + f14(p.beta0) + f14(p.alfa1) + f14(p.beta1));
  info_line(w, "");
}

void write_cw_terms(int32_t w) {
  const Tavimore_params& p = store();
  static const char* const formulas[][2] = {
      {"   H**2 = (UINS tan(q)+VINS)*tan(q)+WINS   ", "   ETA  = XINS +YINS *q +ZINS *q*q"},
      {"   HG**2 = UINS tan2(q) + VINS*tan(q) + WINS   ", "   HL    = XINS*tan(q)  + YINS/cos(q) + ZINS"},
      {"   HG**2 = (UINS tan(q)+VINS)*tan(q)+WINS   ", "   HL    = (XINS*2q+YINS)*2q+ZINS"},
      {"   HG**2 = (UINS*2q+VINS)*2q+WINS   ", "   HL    = (XINS*2q+YINS)*2q+ZINS"},
  };
  // IRESO -1 uses row 0 and 1 to 3 use the row of the same number; any other value gives -1 and
  // prints no formula.
  const int32_t row = p.IRESO == -1 ? 0 : (p.IRESO >= 1 && p.IRESO <= 3 ? p.IRESO : -1);
  if (row >= 0) {
    info_line(w, formulas[row][0]);
    info_line(w, formulas[row][1]);
    // For this kind the file holds H and eta, and calcul_hg_hl derives both widths angle by angle.
    if (row == 0) info_line(w, "   (HG and HL are calculated for each reflection)");
  }
  info_line(w, "");
  info_line(w, "   U-inst    V-inst     W-inst     X-inst     Y-inst     Z-inst");
  info_line(w, "");
  info_line(w, fio::line("(6f11.5)", p.my_U, p.my_V, p.my_W, p.my_X, p.my_Y, p.my_Z));
}

}  // namespace

void write_irf_info() {
  Tavimore_params& p = store();
  Resolution_state& st = resolution_state();
  // One information window at a time: the one from the previous read is closed before its handle
  // is replaced.
  if (it::window_exists(st.info_window)) it::destroy_window(st.info_window);
  const int32_t w = it::open_text_window(" Instrumental Resolution Function:  ", 0.2, 0.05, 0.6, 0.35,
                                         it::text_window_style, it::select_font("courier new", 8),
                                         it::load_icon("tavimore_icon"));
  st.info_window = p.IRF_IRESO_window = w;
  register_drag_proc(w);
  info_line(w, " => Instrumental Resolution read from file: " + p.scroll_name.irf.trim());
  info_line(w, "");
  if (p.WAVE_logical) info_line(w, fio::line("(a,3f10.5)", " WAVE ", p.alpha1, p.alpha2, p.ratio_I));
  const std::pair<const char*, std::pair<bool, const Text*>> keywords[] = {
      {"JOBT", {p.JOBT_logical, &p.JOBT_string}}, {"THRG", {p.THRG_logical, &p.THRG_string}},
      {"CTHM", {p.CTHM_logical, &p.CTHM_string}}, {"RKK", {p.RKK_logical, &p.RKK_string}},
      {"GEOM", {p.GEOM_logical, &p.GEOM_string}}, {"PROF", {p.PROF_logical, &p.PROF_string}}};
  for (const auto& [key, kw] : keywords) {
    std::string head = std::string(" ") + key;
    // Padding to six characters starts the text in the same column for " RKK" as for the longer
    // keys.
    head.resize(6, ' ');
    if (kw.first) info_line(w, head + kw.second->trim());
  }
  if (p.ASYM_logical) info_line(w, fio::line("(a,2(2x,f8.4))", " ASYM ", p.asym_1, p.asym_2));
  if (p.TOFRG_logical) info_line(w, " TOFRG " + p.TOFRG_string.trim());
  if (p.D2TOT_logical) info_line(w, " D2TOT " + p.D2TOT_string.trim());
  if (p.TWOTH_logical) info_line(w, " TWOTH " + p.TWOTH_string.trim());
  info_line(w, "");
  info_line(w, fio::line("(a,i4)", " => The resolution function is IRESOL:", p.IRESO));
  info_line(w, "    Input resolution parameters:");
  // Tested before the data kind, as in read_irf_file, since a table has no U to Z terms to show.
  if (p.IRESO == 4 || p.IRESO == 8) {
    info_line(w, "");
    info_line(w, "    2-Theta    Gaussian-HW   Lorentzian-HW");
    info_line(w, "");
    // The allocation test keeps the loop from touching the arrays when no table was ever read.
    for (int32_t i = 1; i <= p.npts_IRF && p.X_IRESO_4.allocated(); ++i)
      info_line(w, fio::line("(f12.4,2x,f12.6,3x,f12.6)", p.X_IRESO_4(i), p.HG_IRESO_4(i), p.HL_IRESO_4(i)));
    info_line(w, "");
  } else if (p.data_tof) {
    if (p.IRESO == 5) write_tof_terms(w);
  } else if (p.data_2theta) {
    write_cw_terms(w);
  }
}

}  // namespace tvm
