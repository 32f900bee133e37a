// The time-of-flight block of a resolution file: keyword lines up to "END" giving the
// d-spacing to time-of-flight conversion, the peak-shape coefficients, the range and the
// profile function, and lists of instrumental values against d-spacing (one-row-per-line
// LOOKUP tables, echoed to the control-file reader's debug listing, and free lists).
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "refinement/control_file/kv_pcr_lines.h"
#include "refinement/data/kv_irf_detail.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"

namespace kv::irf {

namespace {

// The columns a list gives besides d-spacing, in the order of its rows.
enum Column { Sig, Gam, Alf, Bet, Shift };

// A list read in full, before it is stored: its d-spacings and columns by row.
struct LookupList {
  std::vector<float> d;
  std::vector<std::vector<float>> col;  // by Column
};

// The lists already read in this block: all of them share one d-spacing column.
struct BlockLists {
  bool any = false;
  std::vector<float> d;
};

Mat<float, N_IRF_ROWS, NPATT>& column_of(Column c) {
  Data_State& d = data();
  switch (c) {
    case Sig: return d.Irf_Sig;
    case Gam: return d.Irf_Gam;
    case Alf: return d.Irf_Alf;
    case Bet: return d.Irf_Bet;
    case Shift: return d.Irf_Shift;
  }
  return d.Irf_Shift;
}

// The stop names the resolution file of pattern p and the line of the table at fault.
void lookup_stop(int32_t p, std::size_t line, std::string_view what) {
  const std::string text = std::string(what) + " (" + std::string(run().Irf_File_Name(p).trimmed()) + ", line " +
                           std::to_string(line) + ")";
  if (fio::Unit* u = run_unit(Unit_Listing); u && u->writable()) u->out() << text << '\n';
  Stop_Warning_Box(text, 1);
}

// Stores a list read in full (its rows from line first_line on), after checking that it shares
// the d-spacings of the lists read before it in the block.
void store_list(int32_t p, std::size_t first_line, BlockLists& seen, const LookupList& list,
                std::initializer_list<Column> cols) {
  if (seen.any && seen.d != list.d)
    lookup_stop(p, first_line, " => LOOKUP tables with different d-spacings in the resolution file");
  seen.any = true;
  seen.d = list.d;
  Data_State& d = data();
  const int32_t n = int32_t(list.d.size());
  d.Irf_Npts(p) = n;
  for (int32_t i = 1; i <= n; ++i) d.Irf_Pos(i, p) = list.d[std::size_t(i - 1)];
  for (Column c : cols)
    for (int32_t i = 1; i <= n; ++i) column_of(c)(i, p) = list.col[std::size_t(c)][std::size_t(i - 1)];
}

// LIST_SIG_GAM_ALF_BET (five columns) and LIST_SIG_GAM_ALF_BET_SHIFT (six): one row per line.
// A missing or unreadable row stops with the LOOKUP message.
bool line_table(fio::LineReader& in, std::string_view line, int32_t p, bool with_shift, BlockLists& seen) {
  int32_t n = 0;
  if (!values_at(line, with_shift ? 27 : 21, n)) return true;
  if (!check_row_count(p, n)) return false;
  fio::Unit* debug = pcr_io().debug;
  if (debug) debug->out() << fio::trim_view(line) << '\n';
  LookupList list;
  list.col.assign(5, {});
  const std::size_t first_line = in.line_number() + 1;
  std::string row;
  for (int32_t i = 1; i <= n; ++i) {
    float v[6] = {};
    const bool got = next_line(in, row);
    if (got && debug) debug->out() << fio::edit_i(i, 8) << "  " << fio::trim_view(row) << '\n';
    const bool read = got && (with_shift ? fio::read_list(row, v[0], v[1], v[2], v[3], v[4], v[5]).ok()
                                         : fio::read_list(row, v[0], v[1], v[2], v[3], v[4]).ok());
    if (read && !all_finite({v[0], v[1], v[2], v[3], v[4], v[5]})) return true;  // refused after the block
    if (!read)
      lookup_stop(p, got ? in.line_number() : in.line_number() + 1,
                  with_shift
                      ? " => Error reading the LOOKUP table with items: d-spacing, sigma^2, gamma, alpha, beta & Shift"
                      : " => Error reading the LOOKUP table with items: d-spacing, sigma^2, gamma, alpha & beta");
    list.d.push_back(v[0]);
    for (int c = 0; c < 5; ++c) list.col[std::size_t(c)].push_back(v[c + 1]);
  }
  store_list(p, first_line, seen, list, {Sig, Gam, Alf, Bet, Shift});
  Data_State& d = data();
  d.Irf_List_AlfBet(p) = d.Irf_List_SigGam(p) = true;
  if (with_shift) d.Irf_List_Shift(p) = true;
  return true;
}

// LISTSIGGAM, LISTALFBET, LIST_SHIFT: the rows as one free-format list over any lines. A list
// that does not read is not in force; the lines it consumed stay consumed.
bool free_list(fio::LineReader& in, std::string_view line, int32_t p, std::initializer_list<Column> cols,
               Vec<bool, NPATT>& flag, BlockLists& seen) {
  int32_t n = 0;
  if (!values_at(line, 11, n)) return true;
  if (!check_row_count(p, n)) return false;
  LookupList list;
  list.col.assign(5, {});
  list.d.assign(std::size_t(n), 0.0f);
  for (Column c : cols) list.col[std::size_t(c)].assign(std::size_t(n), 0.0f);
  const std::size_t first_line = in.line_number() + 1;
  if (n < 1) {
    std::string skipped;
    in.next(skipped);
  } else {
    fio::InTargets t;
    for (std::size_t i = 0; i < std::size_t(n); ++i) {
      t << list.d[i];
      for (Column c : cols) t << list.col[std::size_t(c)][i];
    }
    if (!fio::read_list(in, t).ok()) return true;
    // A value that is not finite: refused after the block, at the list's line.
    for (const fio::InTarget& x : t)
      if (!std::isfinite(*static_cast<const float*>(x.p))) {
        Reading& r = reading();
        if (r.not_finite_line == 0) r.not_finite_line = first_line;
        return true;
      }
  }
  store_list(p, first_line, seen, list, cols);
  flag(p) = true;
  return true;
}

// JOBT: "tof" time of flight, "TOF" too unless Job is already -3; then "tofc" / "TOFC" -3.
void tof_job(std::string_view word, int32_t& job) {
  const std::string_view w3 = word.substr(0, 3), w4 = word.substr(0, 4);
  if (w3 == "tof") job = -1;
  if (w3 == "TOF" && job != -3) job = -1;
  if (w4 == "tofc" || w4 == "TOFC") job = -3;
}

// The number of blank-separated words of a text.
int32_t word_count(std::string_view text) {
  int32_t n = 0;
  bool in_word = false;
  for (char ch : text) {
    const bool blank = ch == ' ' || ch == '\t';
    if (!blank && !in_word) ++n;
    in_word = !blank;
  }
  return n;
}

// D2TOF: Res 5 takes Dtt1, Dtt2 and, from three words, the zero; Res 6 sets Npr 10 and Dtt1.
void d2tof_line(std::string_view line, int32_t p) {
  Pattern_Controls& c = pat(p);
  Data_State& d = data();
  float a = 0, b = 0, z = 0;
  if (c.Res == 5) {
    if (word_count(from_column(line, 6)) == 3) {
      if (values_at(line, 6, a, b, z)) d.Dtt1_i(p) = a, d.Dtt2_i(p) = b, d.Zero_i(p) = z;
    } else if (values_at(line, 6, a, b)) {
      d.Dtt1_i(p) = a, d.Dtt2_i(p) = b;
    }
  } else if (c.Res == 6) {
    c.Npr = 10;
    if (values_at(line, 6, a)) d.Dtt1_i(p) = a;
  }
}

void zd2tof_line(std::string_view line, int32_t p) {
  Data_State& d = data();
  float z = 0, a = 0, b = 0;
  const int32_t res = pat(p).Res;
  if (res == 5 && values_at(line, 7, z, a, b)) d.Zero_i(p) = z, d.Dtt1_i(p) = a, d.Dtt2_i(p) = b;
  if (res == 6 && values_at(line, 7, z, a)) d.Zero_i(p) = z, d.Dtt1_i(p) = a, d.Dtt2_i(p) = 0.0f;
}

// Four or five values from a column into the given fields; unreadable lines change nothing.
template <std::size_t N>
void fields_at(std::string_view line, std::size_t col, const std::array<float*, N>& dest) {
  std::array<float, N> v{};
  fio::InTargets t;
  for (float& x : v) t << x;
  if (!fio::read_list(from_column(line, col), t).ok()) return;
  for (const float x : v)
    if (!all_finite({x})) return;  // refused after the block
  for (std::size_t i = 0; i < N; ++i) *dest[i] = v[i];
}

// One keyword line; false after a read error.
bool tof_keyword(fio::LineReader& in, std::string_view line, int32_t p, BlockLists& seen) {
  Pattern_Controls& c = pat(p);
  Data_State& d = data();
  float a = 0, b = 0, e = 0;
  int32_t npr = 0;
  if (starts(line, "JOBT")) tof_job(first_word(from_column(line, 5)), c.Job);
  else if (starts(line, "NPROF") || starts(line, "PROF")) {
    if (values_at(line, 6, npr)) c.Npr = npr;
  } else if (starts(line, "ZD2TOF")) zd2tof_line(line, p);
  else if (starts(line, "D2TOF")) d2tof_line(line, p);
  else if (starts(line, "TOFRG")) {
    if (values_at(line, 6, a, b, e)) {
      c.Thmin = a, c.Step = b, c.Thmax = e;
      d.Tof_Min(p) = a, d.Tof_Max(p) = e, d.Irf_Range(p) = true;
    }
  } else if (starts(line, "D2TOT")) fields_at<4>(line, 6, {&d.Dtt1t_i(p), &d.Dtt2t_i(p), &d.xcross_i(p), &d.wcross_i(p)});
  else if (starts(line, "ZD2TOT"))
    fields_at<5>(line, 7, {&d.Zerot_i(p), &d.Dtt1t_i(p), &d.Dtt2t_i(p), &d.xcross_i(p), &d.wcross_i(p)});
  else if (starts(line, "TWOTH")) {
    if (values_at(line, 6, a)) d.Irf_Two_Theta(p) = a;
  } else if (starts(line, "SIGMA")) fields_at<3>(line, 6, {&d.Sig2_i(p), &d.Sig1_i(p), &d.Sig0_i(p)});
  else if (starts(line, "GAMMA")) fields_at<3>(line, 6, {&d.Gamma2_i(p), &d.Gamma1_i(p), &d.Gamma0_i(p)});
  else if (starts(line, "ALFBE")) fields_at<4>(line, 6, {&d.Alpha0_i(p), &d.Beta0_i(p), &d.Alpha1_i(p), &d.Beta1_i(p)});
  else if (starts(line, "ALFBT"))
    fields_at<4>(line, 6, {&d.Alpha0t_i(p), &d.Beta0t_i(p), &d.Alpha1t_i(p), &d.Beta1t_i(p)});
  else if (starts(line, "LIST_SIG_GAM_ALF_BET_SHIFT")) return line_table(in, line, p, true, seen);
  else if (starts(line, "LIST_SIG_GAM_ALF_BET")) return line_table(in, line, p, false, seen);
  else if (starts(line, "LISTALFBET")) return free_list(in, line, p, {Alf, Bet}, d.Irf_List_AlfBet, seen);
  else if (starts(line, "LIST_SHIFT")) return free_list(in, line, p, {Shift}, d.Irf_List_Shift, seen);
  else if (starts(line, "LISTSIGGAM")) return free_list(in, line, p, {Sig, Gam}, d.Irf_List_SigGam, seen);
  return true;
}

}  // namespace

bool read_tof_block(fio::LineReader& in, int32_t p) {
  BlockLists seen;
  std::string line;
  while (next_line(in, line) && !starts(line, "END")) {
    if (line.empty() || is_comment(line)) continue;
    if (!tof_keyword(in, line, p, seen)) return false;
  }
  return true;
}

}  // namespace kv::irf
