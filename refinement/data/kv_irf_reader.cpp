// The instrument resolution file: opening it (or continuing where the previous pattern's
// block ended), the table block of Res 4 and 8, the keyword block of angle and energy
// patterns, and whether the file stays open for the next pattern. The time-of-flight block is
// in kv_irf_tof.cpp.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "refinement/data/kv_irf_detail.h"
#include "refinement/data/kv_resolution.h"
#include "refinement/data/kv_unit_guard.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"

namespace kv {

namespace irf {

bool next_line(fio::LineReader& in, std::string& line) {
  if (!in.next(line)) return false;
  if (line.size() > Line_Width) line.resize(Line_Width);
  const std::size_t k = line.find_first_not_of(" \t");
  line.erase(0, k == std::string::npos ? line.size() : k);
  return true;
}

bool starts(std::string_view line, std::string_view key) { return line.substr(0, key.size()) == key; }
bool is_comment(std::string_view line) { return starts(line, "!") || starts(line, "#"); }

std::string_view from_column(std::string_view line, std::size_t col) {
  return line.size() < col ? std::string_view() : line.substr(col - 1);
}

std::string_view first_word(std::string_view text) {
  const std::size_t b = text.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  const std::size_t e = text.find_first_of(" \t", b);
  return text.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b);
}

Reading& reading() {
  static Reading r;
  return r;
}

bool all_finite(std::initializer_list<double> values) {
  for (const double v : values)
    if (!std::isfinite(v)) {
      Reading& r = reading();
      if (r.not_finite_line == 0 && r.in) r.not_finite_line = r.in->line_number();
      return false;
    }
  return true;
}

void note_unusable(const std::string& what, std::size_t line) {
  Reading& r = reading();
  if (r.unusable_line != 0) return;
  r.unusable_line = line > 0 ? line : r.in ? r.in->line_number() : 0;
  r.unusable = what;
}

bool read_error_at(int32_t p, std::size_t line, std::string_view item) {
  const std::string at = line > 0 ? ", line " + std::to_string(line) : std::string();
  run().Run_Error.set("Error reading Instrumental Resolution File: " + std::string(run().Irf_File_Name(p).trimmed()) +
                      " (pattern" + fio::line("(i3)", p) + ")" + at + ": " + std::string(item));
  return false;
}

bool read_error(int32_t p, std::string_view item) {
  return read_error_at(p, reading().in ? reading().in->line_number() : 0, item);
}

bool check_row_count(int32_t p, int32_t n) {
  if (n > N_IRF_ROWS) return read_error(p, "row count " + std::to_string(n) + " above 400");
  if (n < 0) return read_error(p, "row count " + std::to_string(n) + " below 0");
  return true;
}

}  // namespace irf

namespace {

constexpr int32_t Kind_Resolution_File = 13;
constexpr int32_t Unit_Irf = 13;
// The largest size of an instrumental width parameter of an angle or energy pattern: 1e4
// (deg^2 or keV^2 for U, V, W) already makes widths of a hundred degrees or keV.
constexpr float Largest_Width_Parameter = 1.0e4f;

std::string shown(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", double(v));
  return buf;
}

using irf::starts;
using irf::values_at;

// "WAVE": Lambda1, Lambda2 and Ratio; the first wavelength weighs 1.0.
void wave_line(std::string_view line, int32_t p) {
  float l1 = 0, l2 = 0, ratio = 0;
  if (!values_at(line, 5, l1, l2, ratio)) return;
  Pattern_Controls& c = pat(p);
  if (c.Uni == 0 && !(l1 > 0 && l2 >= 0))
    irf::note_unusable("the wavelengths " + shown(l1) + " and " + shown(l2) +
                       " of the WAVE line: a wavelength must be positive (Lambda2 0 for one wavelength)");
  c.Lambda_Pair(1) = l1;
  c.Lambda_Pair(2) = l2;
  c.Lambda_Weight(1) = 1.0f;
  c.Lambda_Weight(2) = ratio;
  data().Irf_Wave(p) = true;
}

// "S2ENRG": StE1, StE2 (in Dtt1_i, Dtt2_i) and the zero.
void s2enrg_line(std::string_view line, int32_t p) {
  Data_State& d = data();
  float s1 = 0, s2 = 0, z = 0;
  if (!values_at(line, 7, s1, s2, z)) return;
  d.Dtt1_i(p) = s1;
  d.Dtt2_i(p) = s2;
  d.Zero_i(p) = z;
}

// The rows of a width table: no width below 0, and positions that do not go down (the widths
// of a reflection are interpolated between the rows around its position).
bool table_rows_usable(int32_t p, int32_t n, std::size_t first_row) {
  const Data_State& d = data();
  const auto row = [&](int32_t i) { return "row " + std::to_string(i) + " of the table (rows from this line on)"; };
  for (int32_t i = 1; i <= n; ++i) {
    if (d.Irf_Sig(i, p) < 0 || d.Irf_Gam(i, p) < 0)
      return irf::read_error_at(p, first_row,
                                row(i) + " gives the widths " + shown(d.Irf_Sig(i, p)) + " and " +
                                    shown(d.Irf_Gam(i, p)) + ": a width cannot be negative");
    if (i > 1 && d.Irf_Pos(i, p) < d.Irf_Pos(i - 1, p))
      return irf::read_error_at(p, first_row,
                                row(i) + " has the position " + shown(d.Irf_Pos(i, p)) + ", below that of row " +
                                    std::to_string(i - 1) + ": the positions must rise");
  }
  return true;
}

// Table block (Res 4 and 8): comments, WAVE and (Res 4) S2ENRG lines, the row count, then the
// rows read as one list: position, Gaussian and Lorentzian widths, and for Res 8 S_L and D_L.
bool read_table_block(fio::LineReader& in, int32_t p) {
  const int32_t res = pat(p).Res;
  std::string line;
  for (;;) {
    if (!irf::next_line(in, line)) return irf::read_error(p, "no row count of the table");
    if (irf::is_comment(line)) continue;
    if (starts(line, "WAVE")) wave_line(line, p);
    else if (res == 4 && starts(line, "S2ENRG")) s2enrg_line(line, p);
    else break;
  }
  int32_t n = 0;
  if (!fio::read_list(line, n).ok()) return irf::read_error(p, "unreadable row count of the table");
  if (!irf::check_row_count(p, n)) return false;
  Data_State& d = data();
  d.Irf_Npts(p) = n;
  if (n == 0) {
    in.next(line);  // the line after the count line is consumed all the same
    return true;
  }
  // Comment lines before the first row are passed over: the editor writes a column heading
  // there ("!     2-Theta ...").
  while (in.next(line)) {
    if (irf::is_comment(fio::adjustl(line))) continue;
    in.backspace();
    break;
  }
  fio::InTargets t;
  for (int32_t i = 1; i <= n; ++i) {
    t << d.Irf_Pos(i, p) << d.Irf_Sig(i, p) << d.Irf_Gam(i, p);
    if (res == 8) t << d.Irf_SL(i, p) << d.Irf_DL(i, p);
  }
  const std::size_t first_row = in.line_number() + 1;
  if (!fio::read_list(in, t).ok())
    return irf::read_error(p, std::to_string(n) + " rows of " + (res == 8 ? "5" : "3") + " values not readable");
  for (int32_t i = 1; i <= n; ++i) {
    const float r8[] = {d.Irf_SL(i, p), d.Irf_DL(i, p)};
    if (!std::isfinite(d.Irf_Pos(i, p)) || !std::isfinite(d.Irf_Sig(i, p)) || !std::isfinite(d.Irf_Gam(i, p)) ||
        (res == 8 && (!std::isfinite(r8[0]) || !std::isfinite(r8[1]))))
      return irf::read_error_at(p, first_row,
                                "row " + std::to_string(i) +
                                    " of the table (rows from this line on) holds a value that is not a finite number");
  }
  return table_rows_usable(p, n, first_row);
}

// "JOBT": the radiation from the word; a later rule overrides an earlier one, any other word
// leaves Job.
void jobt_word(std::string_view word, int32_t& job) {
  const std::string_view w4 = word.substr(0, 4), w3 = word.substr(0, 3), w2 = word.substr(0, 2);
  if (w4 == "neuc" || w4 == "NEUC") job = 3;
  if (w4 == "neut") job = 1;
  if (w4 == "NEUT" && job != 3) job = 1;
  if (w2 == "xr") job = 0;
  if (w2 == "XR" && job != 2) job = 0;
  if (w3 == "crx" || w3 == "CRX") job = 2;
}

// The number after the first occurrence of the lower-case spelling of a GEOM word in the line
// (of the upper-case one when there is none); false when it cannot be read.
bool value_after(std::string_view line, std::string_view lower, std::string_view upper, float& v) {
  std::size_t k = line.find(lower);
  std::size_t len = lower.size();
  if (k == std::string_view::npos) {
    k = line.find(upper);
    len = upper.size();
  }
  if (k == std::string_view::npos) return false;
  return fio::read_list(line.substr(k + len), v).ok() && irf::all_finite({v});
}

// "GEOM": the geometry code from the word, and for some words a value after it.
void geom_line(std::string_view line, int32_t p) {
  Pattern_Controls& c = pat(p);
  Data_State& d = data();
  const std::string_view word = irf::first_word(irf::from_column(line, 5));
  d.Irf_Geom(p) = true;
  const std::string_view w4 = word.substr(0, 4), w3 = word.substr(0, 3);
  float v = 0;
  if (w4 == "brag" || w4 == "BRAG") {
    c.Ilo = 0;
  } else if (w4 == "deby" || w4 == "DEBY") {
    c.Ilo = -2;
  } else if (w4 == "sync" || w4 == "SYNC") {
    c.Ilo = 3;
    if (value_after(line, "sync", "SYNC", v)) {
      c.Rpolarz = v;
      d.Irf_Rpolarz(p) = true;
    }
  } else if (w3 == "psd" || w3 == "PSD") {
    c.Ilo = 1;
    if (value_after(line, "psd", "PSD", v)) c.PSD = v;
  } else if (w4 == "trmb" || w4 == "TRMB") {
    c.Ilo = 2;
  } else if (w4 == "trmf" || w4 == "TRMF") {
    c.Ilo = 4;
    if (value_after(line, "trmf", "TRMF", v)) c.PSD = v;
  }
}

// "PROF": the profile function and, unless it is 7, Shape1, X and Y of every phase.
void prof_line(std::string_view line, int32_t p) {
  int32_t npr = 0;
  float shape = 0, x = 0, y = 0;
  if (!values_at(line, 5, npr, shape, x, y)) return;
  pat(p).Npr = npr;
  if (npr == 7) return;
  for (int32_t k = 1; k <= runc().Nph; ++k) {
    params().Phase_Values(k, PS_Shape1, p) = shape;
    params().Phase_Values(k, PS_X, p) = x;
    params().Phase_Values(k, PS_Y, p) = y;
  }
}

// The keyword lines of the angle and energy block; false for a line that is none of them.
bool keyword_line(std::string_view line, int32_t p) {
  Pattern_Controls& c = pat(p);
  Data_State& d = data();
  float a = 0, b = 0, e = 0;
  if (starts(line, "JOBT")) {
    jobt_word(irf::first_word(irf::from_column(line, 5)), c.Job);
  } else if (starts(line, "WAVE")) {
    wave_line(line, p);
  } else if (starts(line, "THRG") || starts(line, "ENRG")) {
    if (values_at(line, 5, a, b, e)) c.Thmin = a, c.Step = b, c.Thmax = e, d.Irf_Range(p) = true;
  } else if (starts(line, "S2ENRG")) {
    s2enrg_line(line, p);
  } else if (starts(line, "TWOTH")) {
    if (values_at(line, 6, a)) d.Irf_Two_Theta(p) = a;
  } else if (starts(line, "CTHM")) {
    if (values_at(line, 5, a)) c.Cthm = a, d.Irf_Cthm(p) = true;
  } else if (starts(line, "RKK")) {
    if (values_at(line, 4, a)) c.Rpolarz = a, d.Irf_Rpolarz(p) = true;
  } else if (starts(line, "GEOM")) {
    geom_line(line, p);
  } else if (starts(line, "PROF")) {
    prof_line(line, p);
  } else if (starts(line, "ASYM")) {
    if (values_at(line, 5, a, b)) d.Irf_SL(1, p) = a, d.Irf_DL(1, p) = b, d.Irf_Npts(p) = 1, d.Irf_Asym(p) = true;
  } else if (!irf::is_comment(line)) {
    return false;
  }
  return true;
}

// U, V, W, X, Y, Z of wavelength k from a line; false when it does not hold six numbers.
bool parameter_line(std::string_view line, int32_t p, int32_t k) {
  float v[6] = {};
  if (!fio::read_list(line, v[0], v[1], v[2], v[3], v[4], v[5]).ok()) return false;
  if (!irf::all_finite({v[0], v[1], v[2], v[3], v[4], v[5]})) return true;  // refused after the block
  static constexpr const char* Names[6] = {"U", "V", "W", "X", "Y", "Z"};
  for (int i = 0; i < 6; ++i)
    if (std::fabs(v[i]) > Largest_Width_Parameter)
      irf::note_unusable(std::string(Names[i]) + " is " + shown(v[i]) + ": an instrumental width parameter of more than " +
                         shown(Largest_Width_Parameter) + " in size gives no usable peak");
  Data_State& d = data();
  d.U_inst(k, p) = v[0];
  d.V_inst(k, p) = v[1];
  d.W_inst(k, p) = v[2];
  d.X_inst(k, p) = v[3];
  d.Y_inst(k, p) = v[4];
  d.Z_inst(k, p) = v[5];
  return true;
}

// Angle and energy block: keyword lines, then the parameters of wavelength 1 and, on the next
// line, of wavelength 2 (those of wavelength 1 again when that line does not hold six numbers).
bool read_angle_block(fio::LineReader& in, int32_t p) {
  std::string line;
  for (;;) {
    if (!irf::next_line(in, line)) return true;  // the parameters keep their values
    if (!keyword_line(line, p)) break;
  }
  if (!parameter_line(line, p, 1)) return irf::read_error(p, "no line of six parameters U, V, W, X, Y, Z");
  if (!irf::next_line(in, line) || !parameter_line(line, p, 2)) {
    Data_State& d = data();
    for (auto* v : {&d.U_inst, &d.V_inst, &d.W_inst, &d.X_inst, &d.Y_inst, &d.Z_inst}) (*v)(2, p) = (*v)(1, p);
  }
  return true;
}

void clear_flags(int32_t p) {
  Data_State& d = data();
  for (auto* f : {&d.Irf_Wave, &d.Irf_Range, &d.Irf_Cthm, &d.Irf_Rpolarz, &d.Irf_Geom, &d.Irf_Asym,
                  &d.Irf_List_SigGam, &d.Irf_List_AlfBet, &d.Irf_List_Shift})
    (*f)(p) = false;
}

// The file opened and its title read, or the block continued from pattern p - 1.
bool open_resolution_file(int32_t p) {
  Data_State& d = data();
  if (d.Irf_Keep_Open && run_unit(Unit_Irf) != nullptr) {
    d.Irf_Title(p) = d.Irf_Title(p > 1 ? p - 1 : p);
    return true;
  }
  d.Irf_Keep_Open = false;
  Open_Run_File(Kind_Resolution_File, p, 0);
  fio::Unit* u = run_unit(Unit_Irf);
  if (u == nullptr) return false;
  std::string title;
  if (!u->in().next(title)) return irf::read_error(p, "empty file, no title line");
  d.Irf_Title(p) = title;
  return true;
}

// The file stays open only for a next pattern that names the same file.
void keep_or_close(int32_t p) {
  const int32_t npatt = dims().npatt;
  const Run_State& r = run();
  if (npatt == 1 || p >= npatt || r.Irf_File_Name(p + 1).trimmed() != r.Irf_File_Name(p).trimmed()) {
    UnitCloseGuard::close(Unit_Irf, data().Irf_Keep_Open);
    return;
  }
  data().Irf_Keep_Open = true;
}

}  // namespace

void Read_Pattern_Irf(int32_t p) {
  if (p > NPATT) {
    run().Run_Error.set("The external instrumental function can be given only for " + fio::line("(i3)", NPATT) +
                        " patterns!");
    return;
  }
  UnitCloseGuard guard(Unit_Irf, data().Irf_Keep_Open);
  irf::reading() = {};
  if (!open_resolution_file(p)) return;
  clear_flags(p);
  fio::LineReader& in = run_unit(Unit_Irf)->in();
  irf::reading().in = &in;
  const Pattern_Controls& c = pat(p);
  bool ok = true;
  if (c.Res == 4 || c.Res == 8) ok = read_table_block(in, p);
  else if (c.Uni == 1) ok = irf::read_tof_block(in, p);
  else ok = read_angle_block(in, p);
  const std::size_t not_finite = irf::reading().not_finite_line, unusable_line = irf::reading().unusable_line;
  const std::string unusable = irf::reading().unusable;
  irf::reading() = {};
  if (ok && not_finite > 0) ok = irf::read_error_at(p, not_finite, "a value that is not a finite number");
  if (ok && unusable_line > 0) ok = irf::read_error_at(p, unusable_line, unusable);
  if (!ok) return;
  guard.release();
  keep_or_close(p);
  if (std::abs(c.Job) == 1 || std::abs(c.Job) == 3) pat(p).Cthm = 0.0f;
}

}  // namespace kv
