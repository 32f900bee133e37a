// gpilvore: the job record and dialog 102, the job file, the run of pilvore and the viewer,
// and the main window's event loop.
#include "front_ends/gpilvore.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "front_ends/front_end_loop.h"
#include "front_ends/front_end_text.h"
#include "kit/core/os.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "kit/front_res/window_messages.h"
#include "kit/qt/backend.h"  // file_flags
#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_messages.h"
#include "murvlib/murv_string_utilities.h"
#include "runtime/clock.h"
#include "runtime/files.h"
#include "runtime/line_reader.h"
#include "runtime/run_outputs.h"
#include "runtime/suite_paths.h"

namespace gpilvore {
namespace {

namespace res = kit::res;
namespace flags = kit::qt::file_flags;

constexpr const char* red_filter = "Pilvore Input Files (*.red) |*.red|";
constexpr const char* hkl_filter = "Reflection Files (*.hkl) |*.hkl|*.int|";
// pilvore reads the reflection file and the output code of a job file from columns 7 to 262.
constexpr std::size_t red_name_width = 256;

using front_end::cut;
using front_end::ltrim;
using front_end::rtrim;
using front_end::trim;
// Columns from.. (1-based) of a line, blank when the line is shorter.
std::string from_column(const std::string& line, std::size_t from) {
  // Column 6 is index 5, so from_column("CELL 5.43", 6) gives "5.43". The size test keeps substr
  // from throwing on a short line.
  return line.size() < from ? std::string() : line.substr(from - 1);
}

using front_end::count_numbers;
using front_end::read_reals;
const auto f_edit = front_end::fixed;
// Fortran's Ew.d: 0.dddd and a two-digit exponent, right-justified.
std::string e_edit(double v, int w, int d) {
  std::string body;
  // Zero has its own branch because the exponent shift below would turn its printed e+00 into
  // E+01.
  if (v == 0) {
    body = "0." + std::string(std::size_t(d), '0') + "E+00";
  } else {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", d - 1, std::abs(v));  // d.ddd e+XX
    const std::string s(buf);
    const std::size_t e = s.find('e');
    // Dropping the point turns d.ddd into 0.dddd, and the exponent rises by one to match. With d =
    // 4, 0.5 prints as "5.000e-01", giving the digits "5000" and exponent 0, so "0.5000E+00". This
    // needs d of at least 2, since printf writes no point otherwise.
    std::string digits = s.substr(0, 1) + s.substr(2, e - 2);
    const int exponent = std::atoi(s.c_str() + e + 1) + 1;
    char ex[16];
    std::snprintf(ex, sizeof ex, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    body = std::string(v < 0 ? "-" : "") + "0." + digits + ex;
  }
  return int(body.size()) > w ? std::string(std::size_t(w), '*')
                              : std::string(std::size_t(w) - body.size(), ' ') + body;
}
template <std::size_t N>
std::string f_list(const std::array<float, N>& v, int w, int d) {
  // No separator is added between the fields. The blanks between numbers come from the padding
  // inside each width, so w must be wider than the numbers expected.
  std::string s;
  for (float x : v) s += f_edit(x, w, d);
  return s;
}
std::string i4(int32_t v) { return front_end::integer(v, 4); }

// Only the first word counts and it must be a whole decimal integer: "4 text" gives 4, while "4.0"
// is refused. `out` is left alone on failure, so the caller's value stands.
bool read_integer(const std::string& text, int32_t& out) {
  std::istringstream words(text);
  std::string word;
  if (!(words >> word)) return false;
  char* end = nullptr;
  const long v = std::strtol(word.c_str(), &end, 10);
  if (end == word.c_str() || *end != '\0') return false;
  out = int32_t(v);
  return true;
}

// The matrix is written only when exactly nine numbers were found, so a refused text leaves its
// old values in place.
bool nine(const std::string& text, Matrix& m) {
  std::vector<float> v;
  if (count_numbers(text, v) != 9) return false;
  std::copy(v.begin(), v.end(), m.begin());
  return true;
}

std::string after_separator(const std::string& path) { return front_end::after_separator(path, front().dir_sep); }
// The job code of a file name: the name up to its last ".", so that abc.d1.red is abc.d1.
std::string code_of(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return cut(dot == std::string::npos ? name : name.substr(0, dot), 40);
}

// Picks the twin controls out of a range of ids that also holds other controls. twin_controls
// walks 1026 to 1043, so a control added here with an id outside that range would not be switched
// until the loop is widened too.
bool is_twin_control(int32_t f) {
  static constexpr int32_t twin[] = {1026, 1029, 1031, 1033, 1035, 1040, 1041, ctl::twin_name, ctl::twin_type,
                                     ctl::twin_spg, ctl::twin_mac, ctl::domain_count, ctl::domain_grid, ctl::ub,
                                     ctl::twin_trf};
  return std::find(std::begin(twin), std::end(twin), f) != std::end(twin);
}
void twin_controls(bool on) {
  for (int32_t f = 1026; f <= 1043; ++f)
    if (is_twin_control(f)) res::put_state(f, on ? kit::FieldState::Enabled : kit::FieldState::Disabled);
}
// A row that is switched off loses its label but keeps its cell text, so a caller that wants the
// matrix gone must blank the cell itself.
void domain_row(int32_t row, bool on) {
  res::grid_row_label(ctl::domain_grid, row, on ? "Domain " + std::to_string(row) : std::string());
  res::put_cell_state(ctl::domain_grid, 1, row, on ? kit::FieldState::Enabled : kit::FieldState::Disabled);
}
// Rows 1..count labelled and enabled, rows count+1..3 blank and disabled.
void label_domain_rows(int32_t count) {
  const int32_t rows = res::grid_row_count(ctl::domain_grid);
  for (int32_t n = 1; n <= rows; ++n) domain_row(n, n <= count);
}

// Save, print and run go on and off together here. Red_Domains_Grid and the browse button enable
// save and run on their own, leaving print until a job file has been opened or saved.
void set_job_actions(bool on) {
  for (int32_t c : {cmd::save, cmd::print, cmd::run}) res::menu_enable(c, on);
}

// Parts 2 and 4 hold the values beside the captions that Data_Reduction_Gui_Main writes into parts
// 1 and 3. Call this after take_path has changed either value, or the bar shows the former job.
void show_status() {
  res::status_bar_text(2, front().work_dir);
  res::status_bar_text(4, job().job_code);
}

// A name made absolute from the working directory, kept whole (as it is when that fails).
std::string absolute_name(const std::string& name) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(name, ec);
  return ec ? name : p.string();
}

// Splits a chosen path: its directory (with the separator) becomes the working directory.
void take_path(const std::string& path) {
  Front_End_State& f = front();
  // For "/data/run/abc.red" the working directory becomes "/data/run/", the job file "abc.red" and
  // the job code "abc". The job file keeps no folder, so later opens by that name resolve against
  // the process's current directory.
  const std::string name = after_separator(path);
  if (name.size() != path.size()) f.work_dir = path.substr(0, path.size() - name.size());
  else f.work_dir = kit::os::current_directory();
  f.job_file = trim(name);
  job().job_code = code_of(f.job_file);
}

}  // namespace

// The record is built on first use and then lives until the program ends. Other code holds
// references to it, so it is changed by assignment in place and those references stay valid.
Data_Reduction_Gui_Job& job() {
  static Data_Reduction_Gui_Job j;
  return j;
}
Front_End_State& front() {
  static Front_End_State f;
  return f;
}
std::function<void(const kit::Message&)>& loop_probe() {
  static std::function<void(const kit::Message&)> probe;
  return probe;
}

// ==== The job record and dialog 102 ==========================================================

void Reset_Red_Job() {
  // Assigning a fresh record restores every default, including the given flags and the lines kept
  // from the last file. The working directory is left alone, so a new job starts in the same
  // folder.
  job() = Data_Reduction_Gui_Job{};
  front().job_file.clear();
}

void Put_Red_Job() {
  const Data_Reduction_Gui_Job& j = job();
  // The put calls below name a field but no dialog, so the job dialog must be the selected one
  // first.
  res::select_dialog(ctl::dialog);
  res::put_text(ctl::code, j.job_code);
  res::put_text(ctl::title, j.title);
  res::put_check(ctl::powder, j.powder);
  res::put_text(ctl::cell, j.cell_given ? f_list(std::array<float, 3>{j.cell[0], j.cell[1], j.cell[2]}, 12, 6) + "  " +
                                              f_list(std::array<float, 3>{j.cell[3], j.cell[4], j.cell[5]}, 12, 4)
                                        : std::string());
  res::put_text(ctl::space_group, j.space_group);
  // The 1.0 shown for a missing wavelength is display only and the record is not changed here.
  // Check_Red_Job later reads the field itself, not wave_given, so a shown default can become a
  // given value. The scale below works the same way.
  res::put_real(ctl::wave, j.wave_given ? double(j.wave) : 1.0, "f12.5");
  res::put_text(ctl::input_file, j.input_file);
  // Codes count from 0 and list items from 1, so code 0 selects item 1 and code 8 selects item 9.
  // Another code leaves the list as it stands, which Check_Red_Job allows for.
  if (j.format_code >= 0 && j.format_code <= 8) res::put_option(ctl::format, j.format_code + 1);
  res::put_text(ctl::trans, j.trans_given ? f_list(j.trans, 12, 4) : std::string());
  res::put_check(ctl::friedel, j.friedel);
  res::put_real(ctl::scale, j.scale_given ? double(j.scale) : 1.0, "g12.4");
  res::put_text(ctl::kvec, j.kvec_given ? f_list(j.kvec, 10, 4) : std::string());
  if (!j.domains_average) res::put_check(ctl::domains_average, false);
  else if (j.kvec_given) res::put_check(ctl::domains_average, true);
  // The grid keeps at least three rows, even for a job with fewer domains. The unused ones are
  // blanked and disabled by label_domain_rows.
  res::grid_rows(ctl::domain_grid, std::max(j.domain_count, 3));
  if (!j.twin_given) {
    res::put_check(ctl::twin, false);
    twin_controls(false);
    return;
  }
  res::put_check(ctl::twin, true);
  // This enables the whole twin group, the grid included, so the grid's own state has to be set
  // after it, from the domain count.
  twin_controls(true);
  res::put_text(ctl::twin_name, j.twin_name);
  res::put_text(ctl::twin_mac, j.twin_mac);
  if (j.twin_type >= 1 && j.twin_type <= 3) res::put_option(ctl::twin_type, j.twin_type);
  if (j.twin_spg_given) res::put_text(ctl::twin_spg, j.twin_spg);
  if (j.ub_given) res::put_text(ctl::ub, f_list(j.ub, 10, 4));
  if (j.twin_trf_given) res::put_text(ctl::twin_trf, f_list(j.twin_trf, 10, 4));
  res::put_integer(ctl::domain_count, j.domain_count);
  if (j.domain_count == 0) {
    res::put_state(ctl::domain_grid, kit::FieldState::Disabled);
    return;
  }
  res::put_state(ctl::domain_grid, kit::FieldState::Enabled);
  label_domain_rows(j.domain_count);
  for (int32_t n = 1; n <= j.domain_count; ++n)
    res::put_cell_text(ctl::domain_grid, 1, n, f_list(j.domains[std::size_t(n - 1)], 10, 4));
}

// Copies the dialog into the job record field by field and stops at the first refused one. Fields
// read before that point are already in the record, and those after it keep their former values.
// The outcome is left in the front end's status, which the save command tests.
void Check_Red_Job() {
  Data_Reduction_Gui_Job& j = job();
  Front_End_State& f = front();
  res::select_dialog(ctl::dialog);
  // Status 1 stops the save, and Dispatch_Data_Reduction_Event sets it back to 0 once the command
  // is over. The dialog is selected again after the box so that later field calls reach it.
  const auto refuse = [&](const char* text) {
    murv::Show_Error_Box(text);
    f.status = 1;
    res::select_dialog(ctl::dialog);
  };
  // A scratch list shared by the cell and the propagation vector. count_numbers replaces its
  // contents, so the cell must be copied out before the next use.
  std::vector<float> v;
  j.job_code = rtrim(res::get_text(ctl::code));
  j.title = cut(res::get_text(ctl::title), 80);
  j.powder = res::get_check(ctl::powder);
  // Six numbers whose volume or metric single precision cannot hold (an edge of 1e38) are no
  // cell either: pilvore would refuse the job saved with them.
  murv::Crystal_Cell cell;
  const bool six = count_numbers(res::get_text(ctl::cell), v) == 6;
  // The count is tested first because v may hold fewer than six numbers. crys_error is then
  // consulted only when the metric has really been computed from this text.
  if (six) murv::set_crystal_cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, cell);
  if (!six || murv::crys_error.failed) {
    j.cell_given = false;
    return refuse("Bad Cell Parameters were introduced!");
  }
  std::copy(v.begin(), v.end(), j.cell.begin());
  j.cell_given = true;
  j.space_group = cut(res::get_text(ctl::space_group), 60);
  const double wave = res::get_real(ctl::wave);
  // The error state belongs to the get_real just above, so it has to be read before any other call
  // on the dialog.
  j.wave_given = res::last_error() == res::no_error;
  if (j.wave_given) j.wave = float(wave);
  j.input_file = rtrim(res::get_text(ctl::input_file));
  // pilvore reads the reflection file and the output code from a field of red_name_width
  // characters: a longer name is refused, not cut into the name of another file.
  for (const std::string* name : {&j.input_file, &j.job_code})
    if (trim(*name).size() > red_name_width) {
      // Unlike the other faults this one does not return: the remaining fields are still read, and
      // the status of 1 is enough to stop the save.
      murv::Show_Error_Box("The name " + trim(*name) + " is longer than the " + std::to_string(red_name_width) +
                           " characters a Pilvore job file holds");
      f.status = 1;
      res::select_dialog(ctl::dialog);
    }
  // A data kind the list cannot show stays until another item is picked.
  const int32_t item = res::get_option(ctl::format);
  // With a code the list can show, the item is taken as it is: item 3 gives code 2. With a code
  // such as 12, item 1 counts as no choice and keeps 12, while any other item replaces it.
  if (j.format_code >= 0 && j.format_code <= 8) j.format_code = item - 1;
  else if (item != 1) j.format_code = item - 1;
  const std::string trans = res::get_text(ctl::trans);
  // The flag is cleared before the text is parsed, so both a blank field and a refused one leave
  // the matrix not given. The propagation vector, the UB matrix and the twin transformation follow
  // the same pattern.
  j.trans_given = false;
  if (!trim(trans).empty()) {
    if (!nine(trans, j.trans)) return refuse("Incorrect Transformation Matrix!");
    j.trans_given = true;
  }
  j.friedel = res::get_check(ctl::friedel);
  const double scale = res::get_real(ctl::scale);
  j.scale_given = res::last_error() == res::no_error;
  if (j.scale_given) j.scale = float(scale);
  const std::string kvec = res::get_text(ctl::kvec);
  j.kvec_given = false;
  if (!trim(kvec).empty()) {
    if (count_numbers(kvec, v) != 3) return refuse("Incorrect Propagation Vector!");
    std::copy(v.begin(), v.end(), j.kvec.begin());
    j.kvec_given = true;
    j.domains_average = res::get_check(ctl::domains_average);
  }
  if (!res::get_check(ctl::twin)) {
    // The other twin values stay in the record, but red_file_lines writes none of them while this
    // flag is false.
    j.twin_given = false;
    return;
  }
  j.twin_name = cut(res::get_text(ctl::twin_name), 80);
  j.twin_mac = cut(res::get_text(ctl::twin_mac), 20);
  const std::string spg = res::get_text(ctl::twin_spg);
  j.twin_spg_given = !trim(spg).empty();
  j.twin_spg = j.twin_spg_given ? cut(spg, 40) : std::string();
  j.twin_type = res::get_option(ctl::twin_type);
  // The record has room for 24 domains, and the count is used below to index them, so a larger or
  // negative entry is brought into range first.
  j.domain_count = std::clamp(res::get_integer(ctl::domain_count), 0, 24);
  const int32_t rows = res::grid_row_count(ctl::domain_grid);
  for (int32_t n = 1; n <= j.domain_count; ++n) {
    // The count can exceed the rows the grid has at the moment. Such a domain is read as blank and
    // so becomes a zero matrix, without asking the grid for a row that is not there.
    const std::string text = n <= rows ? res::get_cell_text(ctl::domain_grid, 1, n) : std::string();
    Matrix& m = j.domains[std::size_t(n - 1)];
    if (trim(text).empty()) m = Matrix{};
    else if (!nine(text, m)) return refuse("Bad TWIN Matrix parameters!");
  }
  const std::string ub = res::get_text(ctl::ub);
  j.ub_given = false;
  // The old matrix is wiped as well as its flag, so a cleared field leaves no earlier values
  // behind in the record.
  j.ub = Matrix{};
  if (!trim(ub).empty()) {
    if (!nine(ub, j.ub)) return refuse("Bad UB Matrix parameters!");
    j.ub_given = true;
  }
  const std::string trf = res::get_text(ctl::twin_trf);
  j.twin_trf_given = false;
  j.twin_trf = Matrix{};
  if (!trim(trf).empty()) {
    if (!nine(trf, j.twin_trf)) return refuse("Bad UB-Tranf Vector parameters!");
    j.twin_trf_given = true;
  }
  // Set last, once each twin field has passed. A refusal on the way leaves the flag as it was.
  j.twin_given = true;
}

void Red_Domains_Grid(const kit::Message& m) {
  Data_Reduction_Gui_Job& j = job();
  res::select_dialog(ctl::dialog);
  if (m.value1 == ctl::kvec) {
    std::vector<float> v;
    // The flag is refreshed from the field at once, because the domain-averaging box below may be
    // ticked only while a three-number vector is given. The vector itself is copied later, by
    // Check_Red_Job.
    j.kvec_given = count_numbers(res::get_text(ctl::kvec), v) == 3;
  }
  res::menu_enable(cmd::save, true);
  res::menu_enable(cmd::run, true);
  // Messages whose two values differ go no further. They have enabled save and run, and refreshed
  // the vector flag if they came from that field, but must not trigger the actions below.
  if (m.value1 != m.value2) return;
  switch (m.value1) {
    case ctl::domains_average:
      // Averaging over domains needs a propagation vector, so a tick without one is taken back.
      if (res::get_check(ctl::domains_average) && !j.kvec_given) res::put_check(ctl::domains_average, false);
      break;
    case ctl::twin:
      if (!res::get_check(ctl::twin)) {
        twin_controls(false);
      } else {
        twin_controls(true);
        // twin_controls has just enabled the grid as a whole, so the rows beyond the domain count
        // must be blanked and disabled again.
        label_domain_rows(j.domain_count);
      }
      break;
    case ctl::domain_count: {
      const int32_t mcount = std::clamp(res::get_integer(ctl::domain_count), 0, 24);
      // Compares the new count with the one in the record. Going from 3 to 4 gives the grid a
      // fourth row, then labels and enables it. An unchanged count other than zero goes through
      // the same steps and leaves the same result.
      if (mcount > j.domain_count || (mcount == j.domain_count && mcount != 0)) {
        if (mcount > 3) res::grid_rows(ctl::domain_grid, mcount);
        res::put_state(ctl::domain_grid, kit::FieldState::Enabled);
        domain_row(mcount, true);
      } else if (mcount < j.domain_count) {
        const int32_t last = j.domain_count;
        // The grid does not shrink below three rows. From 4 to 3 the fourth row is removed,
        // whereas from 3 to 2 the third row stays, with its text cleared, its label blank and its
        // cell disabled.
        if (mcount >= 3) {
          res::grid_rows(ctl::domain_grid, mcount);
        } else {
          res::put_cell_text(ctl::domain_grid, 1, last, "");
          domain_row(last, false);
        }
      }
      // Stored after the grid has been adjusted, since both branches above compare against the
      // former count.
      j.domain_count = mcount;
      break;
    }
    default:
      break;
  }
}

// ==== The job file ==========================================================================

std::string read_red_lines(const std::vector<std::string>& lines, Data_Reduction_Gui_Job& j) {
  // Takes what follows the first blank, whatever the length of the keyword: "INPFIL data.hkl"
  // gives "data.hkl". A line without a blank gives an empty value.
  const auto value_after_blank = [](const std::string& line) {
    const std::size_t blank = line.find(' ');
    return blank == std::string::npos ? std::string() : rtrim(ltrim(line.substr(blank + 1)));
  };
  // A number that reads but is not finite (NaN, Inf, or beyond the single precision the job
  // keeps, as 1e40 is) would be shown and run as such: the first such line is the fault.
  std::string not_finite;
  // Declared outside the loop because three places share it: the main loop, the inner loop that
  // consumes a TWIN block, and `reals`, which uses it to name the current line.
  std::size_t i = 0;
  const auto reals = [&](const std::string& text, std::size_t n, float* out) {
    // False means the text could not be read. A value that reads but is not finite still returns
    // true and is noted in not_finite, which the main loop reports before it takes the next line.
    if (!read_reals(text, n, out)) return false;
    if (not_finite.empty() && !std::all_of(out, out + n, [](float x) { return std::isfinite(x); }))
      not_finite = "line " + std::to_string(i + 1) + ": " + trim(lines[i]);
    return true;
  };
  for (; i < lines.size(); ++i) {
    if (!not_finite.empty()) return not_finite;
    // Keywords and numbers are taken from the first 132 characters, while file names use the uncut
    // line so that a long path survives.
    std::string line = ltrim(cut(lines[i], 132));
    const std::string whole = ltrim(lines[i]);  // a file name is read whole
    if (trim(line).empty() || line[0] == '!') continue;
    std::string padded = line;
    // Padding makes the five-character key well defined for short lines: a bare "CELL" becomes
    // "CELL ". Longer keywords match by their first five letters, so "TRANSF" is seen as "TRANS",
    // in either case.
    padded.resize(132, ' ');
    const std::string key = murv::u_case(padded.substr(0, 5));
    float v[9];
    if (key == "TITLE") j.title = cut(trim(from_column(line, 6)), 80);
    else if (key == "INPFI") j.input_file = value_after_blank(whole);
    else if (key == "OUTFI") j.output_code = value_after_blank(whole);
    else if (key == "KVEC ") {
      // A bad propagation vector ends the reading with a fault. An unreadable transformation,
      // scale, cell or wavelength is passed over instead, leaving that value and its flag as they
      // were.
      if (!reals(from_column(line, 6), 3, v)) return "Error reading the propagation vector!";
      std::copy(v, v + 3, j.kvec.begin());
      j.kvec_given = true;
    } else if (key == "TRANS") {
      if (reals(value_after_blank(line), 9, v)) {
        std::copy(v, v + 9, j.trans.begin());
        j.trans_given = true;
      }
    } else if (key == "SCALE") {
      // The comma joins both assignments into the one statement the `if` governs, so the flag is
      // not set when the number cannot be read.
      if (reals(from_column(line, 7), 1, v)) j.scale = v[0], j.scale_given = true;
    } else if (key == "SPGR ") j.space_group = cut(trim(from_column(line, 6)), 60);
    else if (key == "EPSIL") {
      if (reals(from_column(line, 7), 1, v)) j.epsil = v[0], j.epsil_given = true;
    } else if (key == "NFRDL") j.friedel = false;
    else if (key == "CELL ") {
      if (reals(from_column(line, 6), 6, v)) {
        std::copy(v, v + 6, j.cell.begin());
        j.cell_given = true;
      }
    } else if (key == "WAVE ") {
      if (reals(from_column(line, 6), 1, v)) j.wave = v[0], j.wave_given = true;
    } else if (key == "HKL_T") {
      int32_t k = 0;
      // Any integer is accepted, even one outside the 0 to 8 that the list can show. Put_Red_Job
      // and Check_Red_Job keep such a code through display and saving.
      if (read_integer(from_column(line, 6), k)) j.format_code = k;
    } else if (key == "POWDE") j.powder = true;
    else if (key == "DOMAI") j.domains_average = true;
    else if (key == "TWIN ") {
      // Restarting the count means that a second TWIN block replaces the matrices of the first
      // instead of adding to them.
      j.domain_count = 0;
      // Advances the same index as the outer loop, so lines of the block are not seen again as
      // keywords. The block ends at TWIN_end or at the end of the file.
      for (++i; i < lines.size(); ++i) {
        const std::string t = ltrim(cut(lines[i], 132));
        if (trim(t).empty() || t[0] == '!' || t[0] == '#') continue;
        // Items are matched on their first eight characters in exact case, unlike the upper-cased
        // keywords outside the block.
        const std::string word = t.substr(0, std::min<std::size_t>(8, t.size()));
        if (word == "TWIN_end") break;
        const std::size_t bang = t.find('!');
        // A trailing remark is cut off before the value is taken: "TWIN_typ 2 ! note" gives " 2".
        // The twin name below is read from the whole line instead, so it may contain an
        // exclamation mark.
        const std::string value = rtrim(from_column(bang == std::string::npos ? t : t.substr(0, bang), 9));
        const std::string item = "Error reading the TWIN law file, item: " + word;
        if (word == "TWIN_nam") j.twin_name = cut(trim(from_column(t, 9)), 80);
        else if (word == "TWIN_typ") {
          if (!read_integer(value, j.twin_type)) return item;
          if (j.twin_type < 1 || j.twin_type > 3) return "Illegal TWIN_typ: It should be 1,2 or 3!";
        } else if (word == "TWIN_trf") {
          // The flag may be set before the numbers are read because a failure returns a fault, and
          // Read_Red_File then drops the whole copy.
          j.twin_trf_given = true;
          if (!reals(value, 9, j.twin_trf.data())) return item;
        } else if (word == "TWIN_mat") {
          if (j.domain_count >= 24) continue;  // the record holds 24 domains
          // The count is both the index of the free slot and, after the increment, the number of
          // domains held. The test above keeps the index within 0 to 23.
          if (!reals(value, 9, j.domains[std::size_t(j.domain_count++)].data())) return item;
        } else if (word == "TWIN_ubm") {
          j.ub_given = true;
          if (!reals(value, 9, j.ub.data())) return item;
        } else if (word == "TWIN_mac") j.twin_mac = cut(ltrim(value), 20);
        else if (word == "TWIN_spg") {
          j.twin_spg_given = true;
          j.twin_spg = cut(ltrim(value), 40);
        }
      }
      j.twin_given = true;
    } else {
      // Lines with an unknown keyword are kept in order and uncut, so that red_file_lines can
      // write them back and a save does not lose them.
      j.other_lines.push_back(rtrim(lines[i]));
    }
  }
  // Covers a number that is not finite on the last line read, after which the loop test does not
  // run again. Empty means the lines were accepted.
  return not_finite;
}

// Writes the keywords that read_red_lines understands, so a change to a keyword or a column must
// be made in both. Values without their given flag are left out, and reading the file back leaves
// them not given.
std::vector<std::string> red_file_lines(const Data_Reduction_Gui_Job& j) {
  std::vector<std::string> out;
  // Nine fields of 12 make 108 characters, and the nine of "TWIN_mat " bring the line to 117,
  // within the 132 that read_red_lines looks at. Wider fields could lose the last numbers on
  // reading.
  const auto nine_text = [](const Matrix& m) { return rtrim(f_list(m, 12, 4)); };
  out.push_back("TITLE " + rtrim(j.title));
  out.push_back("INPFIL " + rtrim(j.input_file));
  // The output code written is the job code, not the record's output_code. Write_Red_File brings
  // output_code into line once the file is safely written.
  out.push_back("OUTFIL " + rtrim(j.job_code));
  if (j.cell_given)
    out.push_back("CELL " + rtrim(f_list(std::array<float, 3>{j.cell[0], j.cell[1], j.cell[2]}, 12, 6) +
                                  f_list(std::array<float, 3>{j.cell[3], j.cell[4], j.cell[5]}, 12, 4)));
  if (!trim(j.space_group).empty()) out.push_back("SPGR " + rtrim(j.space_group));
  if (j.wave_given) out.push_back("WAVE " + rtrim(f_edit(j.wave, 12, 5)));
  out.push_back("HKL_T " + i4(j.format_code));
  if (j.trans_given) out.push_back("TRANSF " + nine_text(j.trans));
  if (!j.friedel) out.push_back("NFRDL ");
  // A scale of 1 becomes "  0.1000E+01", two blanks and ten characters. The exponent form keeps
  // four digits for very small and very large scales, where a fixed field would lose them.
  if (j.scale_given) out.push_back("SCALE " + e_edit(j.scale, 12, 4));
  if (j.powder) out.push_back("POWDER ");
  if (j.epsil_given) out.push_back("EPSIL " + f_edit(j.epsil, 12, 4));
  if (j.kvec_given) out.push_back("KVEC " + f_list(j.kvec, 12, 4));
  if (j.domains_average) out.push_back("DOMAIN ");
  if (j.twin_given) {
    out.push_back("TWIN ");
    out.push_back("TWIN_nam " + rtrim(j.twin_name));
    out.push_back("TWIN_typ " + i4(j.twin_type));
    if (j.twin_trf_given) out.push_back("TWIN_trf " + nine_text(j.twin_trf));
    for (int32_t n = 0; n < j.domain_count && n < 24; ++n) out.push_back("TWIN_mat " + nine_text(j.domains[std::size_t(n)]));
    if (j.ub_given) out.push_back("TWIN_ubm " + nine_text(j.ub));
    out.push_back("TWIN_mac " + rtrim(j.twin_mac));
    if (j.twin_spg_given) out.push_back("TWIN_spg " + rtrim(j.twin_spg));
    out.push_back("TWIN_end ");
  }
  // The kept lines go after TWIN_end. Placed inside the block they would be read as twin items and
  // dropped.
  for (const std::string& o : j.other_lines) out.push_back(o);
  return out;
}

bool Read_Red_File() {
  Front_End_State& f = front();
  // The name carries no folder, so the current directory must already be that of the job when this
  // is called.
  const std::string name = rtrim(f.job_file);
  // One open, whose own failure says why: "not found" only when nothing stands under the name;
  // a folder, a loop of links or a file that cannot be read gets the open's reason. The shared
  // line reader: CR before LF and an editor's byte-order mark are no part of a line.
  fio::LineReader in;
  if (!in.open(name)) {
    if (in.failure_cause().empty()) murv::Show_Error_Box("Cannot Found the Input Pilvore File!");
    else murv::Show_Error_Box("Open procedure was impossible for the Input Pilvore File! (" + in.failure() + ")");
    return false;
  }
  std::vector<std::string> lines;
  for (std::string l; in.next(l);) lines.push_back(std::move(l));
  // Read into a copy, so that a damaged file leaves the job shown as it was.
  Data_Reduction_Gui_Job j = job();
  // read_red_lines appends to this list, so lines from an earlier job would otherwise be written
  // into this one. Other values that the file does not mention keep what the record held, which is
  // why callers reset the job first.
  j.other_lines.clear();
  const std::string fault = read_red_lines(lines, j);
  if (!fault.empty()) {
    // A line named by its number is one that holds a number that is not finite.
    murv::Show_Error_Box(fault.compare(0, 5, "line ") == 0 ? "The file " + name + " cannot be read at " + fault : fault);
    return false;
  }
  // The record is replaced only here, after the whole file has been accepted.
  job() = std::move(j);
  return true;
}

bool Write_Red_File() {
  // The box names the file and the system's reason, as the other front ends' saves do.
  const std::string name = rtrim(front().job_file);
  if (const fio::Status st = front_end::write_lines(name, red_file_lines(job())); !st.ok()) {
    murv::Show_Error_Box("Save procedure was impossible for the Input Pilvore File! The file " + name +
                         " cannot be written: " + fio::failure_reason(st));
    return false;
  }
  // pilvore names its result files by the OUTFIL just written: the job code.
  job().output_code = rtrim(job().job_code);
  return true;
}

// ==== pilvore and the viewer =================================================================

void View_Data_Reduction_File(const std::string& extension, const std::string& file_name) {
  // An empty file_name falls back to the job code with the extension, so "abc" and "out" give
  // "abc.out". Otherwise the given name is used and the extension plays no part.
  const std::string name = file_name.empty() ? rtrim(job().job_code) + "." + extension : file_name;
  if (!kit::os::file_exists(name)) {
    murv::Show_Info_Box("The file " + rtrim(name) + " does not exist!");
    return;
  }
  front_end::show_text_file(name, "Pilvore Text Editor", ctl::dialog);
}

namespace {

void show_manual() {
  const Front_End_State& f = front();
  // The suite directory comes from the environment at start-up. When it is blank, help_file
  // returns an empty name and the request does nothing.
  const std::string file = front_end::help_file(f.suite_dir, f.os_code, f.dir_sep, "pilvore.chm", "pilvore.html");
  if (!file.empty()) res::show_help(file);
}

void run_pilvore() {
  // Nothing is saved here: pilvore is handed the job code alone, so changes made in the dialog
  // since the last save do not reach it.
  const std::string code = rtrim(job().job_code);
  if (trim(code).empty()) {
    murv::Show_Info_Box("The input file passed to Pilvore program was empty!");
    return;
  }
  // Looked up before the cursor turns busy, so that this early return leaves the normal cursor in
  // place.
  const kit::os::Terminal terminal = kit::os::find_terminal();
  if (!terminal.found()) {
    murv::Show_Error_Box(kit::os::terminal_missing_message(terminal, "pilvore"));
    return;
  }
  res::set_cursor(0, res::CursorShape::Busy);
  kit::os::CommandFlags cf;
  cf.wait = true;
  cf.in_terminal = true;  // pilvore's console is shown
  cf.empty_input = true;   // its closing request for Enter returns at once
  cf.directory = kit::os::current_directory();
  // Its window within the screen.
  std::tie(cf.screen_width, cf.screen_height) = res::screen_size();
  res::run_command({"pilvore", trim(code)}, cf);
  // Has to be read before set_cursor and select_dialog, whose own outcome could replace the error
  // of run_command.
  const bool failed = res::last_error() == res::command_failed;
  res::set_cursor(0, res::CursorShape::Arrow);
  res::select_dialog(ctl::dialog);
  if (failed) {
    murv::Show_Error_Box("The program pilvore cannot be started");
    return;
  }
  // The listing is named by the output code of the job file last read or saved, which may differ
  // from the job code: abc.red with OUTFIL xyz shows xyz.out.
  View_Data_Reduction_File("out", rtrim(job().output_code) + ".out");
}

}  // namespace

void Data_Reduction_Gui_Command(int32_t command) {
  Front_End_State& f = front();
  Data_Reduction_Gui_Job& j = job();
  // Taken before the command runs. The view commands use it for pilvore's result files, while the
  // job file itself is viewed under the job code.
  const std::string out = rtrim(j.output_code);
  switch (command) {
    case cmd::new_job:
      Reset_Red_Job();
      // Disabled before the blank job is shown. The first field change turns save and run on
      // again.
      set_job_actions(false);
      Put_Red_Job();
      break;
    case cmd::open: {
      std::string name;
      res::select_file(flags::must_exist | flags::change_directory, red_filter, "Open Pilvore Files", name);
      // A cancelled selector leaves the current job untouched, since nothing has been reset yet.
      if (res::exit_button() != 1 || trim(name).empty()) break;
      // A file that cannot be read leaves the job, its code and its directory as they were.
      const Front_End_State before = f;
      const Data_Reduction_Gui_Job old = j;
      // The order matters: the reset clears the job file and code, take_path then sets both, and
      // Read_Red_File opens the job file so named.
      Reset_Red_Job();
      take_path(name);
      if (!Read_Red_File()) {
        // f and j refer to the shared records, so these assignments put back the former job for
        // the whole program. The dialog still shows it, as it has not been refilled yet.
        f = before;
        j = old;
        break;
      }
      show_status();
      Put_Red_Job();
      set_job_actions(true);
      break;
    }
    case cmd::save: {
      Check_Red_Job();
      // A refused check has already shown its box, so the save ends here without asking for a
      // name.
      if (f.status != 0) break;
      std::string name = trim(j.job_code).empty() ? std::string() : rtrim(j.job_code) + ".red";
      // The reflection file the job reads, from the folder before the selector moves: the job
      // file never lands on it, nor on the file of that name in the folder saved into.
      const std::string data_here = trim(j.input_file).empty() ? std::string() : absolute_name(rtrim(j.input_file));
      res::select_file(flags::save | flags::prompt_on_overwrite | flags::change_directory, red_filter,
                       "Save Pilvore Files", name);
      if (res::exit_button() != 1 || trim(name).empty()) break;
      if (const fio::Status st = fio::check_renamed_outputs({rtrim(j.input_file), data_here}, {name}); !st.ok()) {
        murv::Show_Error_Box(st.message);
        break;
      }
      // Only the front-end state and the job code are kept, because these are what take_path
      // changes. The values just read from the dialog stay in the record when the write fails.
      const Front_End_State before = f;
      const std::string code = j.job_code;
      // Comes before the write because the job code goes into the OUTFIL line: saving as new.red
      // makes pilvore's results new.out and so on.
      take_path(name);
      if (!Write_Red_File()) {
        f = before;
        j.job_code = code;
        break;
      }
      show_status();
      // Shows the job again so that the code field follows the name chosen in the selector.
      Put_Red_Job();
      set_job_actions(true);
      break;
    }
    case cmd::print:
      // Prints the file on disk, not the dialog, so unsaved changes do not appear. With no job
      // file the command does nothing.
      if (!trim(f.job_file).empty() && !res::print_text_file(rtrim(f.job_file)))
        murv::Show_Error_Box(res::print_problem("The file " + rtrim(f.job_file)));
      break;
    case cmd::exit:
      // The value -1 is what makes the step in Data_Reduction_Gui_Main return false and so ends
      // the event loop.
      f.status = -1;
      break;
    case cmd::run:
      run_pilvore();
      break;
    case cmd::manual:
      show_manual();
      break;
    case cmd::about:
      res::load_dialog(ctl::about);
      res::put_text(ctl::version, "Version: July - 2010");
      res::show_dialog(res::Show::Modal);
      // The about box runs its own message loop until OK is pressed or its own window is closed.
      // Other messages that arrive meanwhile are dropped.
      for (;;) {
        const kit::Message m = res::wait_message();
        if ((m.kind == kit::MsgKind::PushButton && m.value1 == kit::id_ok) ||
            (m.kind == kit::MsgKind::CloseRequest && m.win == ctl::about))
          break;
      }
      res::unload_dialog();
      // Unloading the box leaves the job dialog to be selected again, or later field calls would
      // not be aimed at it.
      res::select_dialog(ctl::dialog);
      break;
    case cmd::view_out:
      View_Data_Reduction_File("out", out + ".out");
      break;
    case cmd::view_red:
      View_Data_Reduction_File("red", rtrim(j.job_code) + ".red");
      break;
    case cmd::view_rej:
      View_Data_Reduction_File("rej", out + ".rej");
      break;
    case cmd::view_int:
      View_Data_Reduction_File("int", out + ".int");
      break;
    default:
      break;
  }
}

void Dispatch_Data_Reduction_Event(const kit::Message& m) {
  Front_End_State& f = front();
  res::select_dialog(ctl::dialog);
  switch (m.kind) {
    case kit::MsgKind::MenuSelect:
      Data_Reduction_Gui_Command(m.value1);
      // Clears the 1 left by a refused check so that the next save is not stopped by it. The -1 of
      // the exit command must survive until the event loop tests it.
      if (f.status != -1) f.status = 0;
      break;
    case kit::MsgKind::FieldChanged:
      Red_Domains_Grid(m);
      break;
    case kit::MsgKind::PushButton:
      if (m.value1 == kit::id_help) {
        show_manual();
      } else if (m.value1 == ctl::browse) {
        std::string name;
        // Without the change_directory flag that open and save pass, choosing a reflection file
        // does not ask to move away from the job's folder. The name goes into the field as the
        // selector gives it.
        res::select_file(flags::must_exist, hkl_filter, "Select Reflections Files", name);
        if (res::exit_button() == 1 && !trim(name).empty()) {
          res::select_dialog(ctl::dialog);
          res::put_text(ctl::input_file, name);
          // Enabled directly here, so the two commands do not depend on a field-change message
          // following the put_text above.
          res::menu_enable(cmd::save, true);
          res::menu_enable(cmd::run, true);
        }
      }
      break;
    default:
      break;
  }
}

int Data_Reduction_Gui_Main(const std::vector<std::string>& args) {
  Front_End_State& f = front();
  // The job file and the reflection file it reads are the program's loaded files.
  murv::name_loaded_files([] { return std::vector<std::string>{rtrim(front().job_file), rtrim(job().input_file)}; });
  // Only the distinction between Windows and the rest matters for the manual, so one code serves
  // the other systems.
  f.os_code = kit::os::system_kind() == kit::os::SystemKind::Windows ? "WIND" : "UNIX";
  f.dir_sep = kit::os::separator();
  // Must come before the argument is handled, because it clears the job file name and the job code
  // set there.
  Reset_Red_Job();
  f.work_dir = kit::os::current_directory();
  if (!args.empty() && !trim(args[0]).empty()) {
    const std::string path = args[0];
    const std::string name = after_separator(path);
    if (name.size() != path.size()) {
      f.work_dir = path.substr(0, path.size() - name.size());
      // The job file is kept without its folder, so the process has to move there for
      // Read_Red_File to find it. For "/data/abc.red" it moves to "/data/" and opens "abc.red".
      kit::os::change_directory(f.work_dir);
    }
    f.job_file = trim(name);
    job().job_code = code_of(f.job_file);
  }
  res::bind_window_messages();
  res::open_main_window("GUI Pilvore Program", ctl::menu, 0, 0, ctl::dialog);
  res::put_toolbar(0, 1, ctl::toolbar);
  // The six widths add up to 10000, the last part taking the remaining 1030. If one is changed,
  // the last expression must be changed with it.
  res::status_bar_parts({1000, 5500, 650, 1400, 420, 10000 - 1000 - 5500 - 650 - 1400 - 420});
  res::status_bar_text(1, "Work Directory:");
  res::status_bar_text(3, "Code File:");
  res::status_bar_text(5, "Date:");
  show_status();
  const fio::DateTime t = fio::local_date_time();
  char date[16];
  std::snprintf(date, sizeof date, "%02d/%02d/%04d", int(t.day), int(t.month), int(t.year));
  res::status_bar_text(6, date);
  f.suite_dir = kit::os::environment("KORVALIN");
  res::enable_messages(kit::MsgKind::FieldChanged, true);
  f.status = 0;
  // With no job loaded there is nothing to save, print or run. A successful read below switches
  // all three on.
  set_job_actions(false);
  if (!trim(f.job_file).empty()) {
    // A job file named on the command line that cannot be read ends the program after its box.
    if (!Read_Red_File()) {
      // Both ways out of the program after the window is open switch the field-change messages off
      // and close the main window.
      res::enable_messages(kit::MsgKind::FieldChanged, false);
      res::close_main_window();
      return 1;
    }
    Put_Red_Job();
    set_job_actions(true);
  }
  // With no job file named, this is the call that fills the dialog, from the record as reset
  // above.
  Put_Red_Job();
  // The loop ends in two ways: on a close request, which event_loop handles itself, or when the
  // step finds status -1 after the exit command.
  front_end::event_loop(
      ctl::dialog,
      [&f](const kit::Message& m) {
        Dispatch_Data_Reduction_Event(m);
        return f.status != -1;
      },
      loop_probe());
  res::enable_messages(kit::MsgKind::FieldChanged, false);
  res::close_main_window();
  return 0;
}

}  // namespace gpilvore

// Made by the resource compiler from resources/gpilvore.kres.
const kit::ResourceSet& gpilvore_resources_set();

const kit::ResourceSet& gpilvore::gpilvore_resources() { return gpilvore_resources_set(); }
