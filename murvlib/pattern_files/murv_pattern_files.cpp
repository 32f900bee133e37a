// The pattern record's storage, the module's error state, and the dispatcher that opens a
// pattern file, runs the reader of its mode word and labels the record.
#include <cmath>
#include <filesystem>
#include <string>

#include "murvlib/murv_pattern_files.h"
#include "murvlib/murv_string_utilities.h"  // u_case, get_logunit
#include "murvlib/pattern_files/murv_pattern_files_detail.h"
#include "runtime/files.h"

namespace murv {

using namespace pattern_detail;

namespace pattern_detail {

// Only records the message; control returns to the caller, which must itself return to stop the
// work. Callers learn of the failure through pattern_error.failed.
[[gnu::noinline]] void fail(std::string_view message) { pattern_error.set(message); }

// Both limits start from point 1, so they are always values that occur in the data. A record
// without points keeps its previous ymin and ymax.
void set_extrema(Diffraction_Pattern& pat) {
  if (pat.npts < 1) return;
  pat.ymin = pat.y(1);
  pat.ymax = pat.y(1);
  for (int32_t i = 2; i <= pat.npts; ++i) {
    pat.ymin = std::min(pat.ymin, pat.y(i));
    pat.ymax = std::max(pat.ymax, pat.y(i));
  }
}

// Closing check for a reader once x, y and sigma are filled. The extrema are computed first, even
// for a record that is then refused. An error already recorded ends the check there, so the
// reader's more specific message is not replaced by a general one.
void finish_points(Diffraction_Pattern& pat) {
  set_extrema(pat);
  if (pattern_error.failed) return;
  if (pat.npts < 1) return fail(msg_points);
  for (int32_t i = 1; i <= pat.npts; ++i) {
    // This has to come before the sign test: a NaN variance compares false with 0 and would pass
    // it.
    if (!std::isfinite(pat.x(i)) || !std::isfinite(pat.y(i)) || !std::isfinite(pat.sigma(i)))
      return fail(" Error in Intensity file, point " + std::to_string(i) + " is not a finite number");
    // Here sigma holds the variance, not the standard deviation. Zero is accepted.
    if (pat.sigma(i) < 0.0f)
      return fail(" Error in Intensity file, point " + std::to_string(i) + " has a negative variance");
  }
}

// Each x is computed from xmin instead of by adding the step repeatedly, so rounding does not
// build up along the pattern. With xmin 10 and step 0.05, point 3 lies at 10.1. Needs npts, xmin,
// step and the x storage to be set beforehand.
void set_constant_x(Diffraction_Pattern& pat) {
  for (int32_t i = 1; i <= pat.npts; ++i) pat.x(i) = pat.xmin + float(i - 1) * pat.step;
}

// For counting statistics the variance of a count is the count itself: y = 400 gives 400. Counts
// of 1e-5 or less get 1, so that no point ends with a zero or negative variance; y itself is
// unchanged.
void counts_as_variances(Diffraction_Pattern& pat) {
  for (int32_t i = 1; i <= pat.npts; ++i) pat.sigma(i) = pat.y(i) > 1.0e-5f ? pat.y(i) : 1.0f;
}

}  // namespace pattern_detail

// ---- record ------------------------------------------------------------------------------

void Clear_Pattern_Error() {
  pattern_error.clear();
  pattern_files_state.note.clear();
}

// Gives the record arrays of one common length, using npts when passed and the record's own count
// otherwise. Any earlier contents are lost. A count of zero or less is an error and leaves the
// arrays as they were, though a passed npts is already stored by then.
void Allocate_Diffraction_Pattern(Diffraction_Pattern& pat, std::optional<int32_t> npts) {
  if (npts) pat.npts = *npts;
  const int32_t n = pat.npts;
  if (n <= 0) {
    fail(" Attempt to allocate Diffraction_Pattern with 0-dimension ");
    return;
  }
  auto fresh = [n](auto& a, auto value) {
    a.deallocate();
    a.allocate_extents({n});
    for (auto& v : a.flat()) v = value;
  };
  fresh(pat.y, 0.0f);
  pat.y_given = pat.y_allocated = true;
  fresh(pat.ycalc, 0.0f);
  pat.ycalc_given = pat.ycalc_allocated = true;
  fresh(pat.background, 0.0f);
  pat.background_given = pat.background_allocated = true;
  fresh(pat.x, 0.0f);
  pat.x_allocated = true;
  fresh(pat.sigma, 0.0f);
  pat.sigma_given = pat.sigma_allocated = true;
  // Every point starts with status 1, unlike the other arrays, which start at 0.
  fresh(pat.point_status, int32_t{1});
  pat.status_allocated = true;
  fresh(pat.contributions, int32_t{0});
}

// Drops the arrays a given use does not need: DATA gives up ycalc, background, sigma and status;
// DATAS does the same but keeps sigma; RIETV gives up status only; GRAPH gives up ycalc and
// background. x and y are kept in every case, and any other word releases nothing.
void Release_Pattern_Arrays(Diffraction_Pattern& pat, std::string_view mode) {
  // Each helper tests and lowers the allocation flag along with the storage, so releasing twice
  // does nothing the second time.
  auto release_ycalc = [&] {
    if (!pat.ycalc_allocated) return;
    pat.ycalc.deallocate();
    pat.ycalc_given = pat.ycalc_allocated = false;
  };
  auto release_background = [&] {
    if (!pat.background_allocated) return;
    pat.background.deallocate();
    pat.background_given = pat.background_allocated = false;
  };
  auto release_sigma = [&] {
    if (!pat.sigma_allocated) return;
    pat.sigma.deallocate();
    pat.sigma_given = pat.sigma_allocated = false;
  };
  auto release_status = [&] {
    if (!pat.status_allocated) return;
    pat.point_status.deallocate();
    pat.status_allocated = false;
  };
  const std::string word = u_case(mode);
  if (fio::feq(word, "DATA")) {
    release_ycalc();
    release_background();
    release_sigma();
    release_status();
  } else if (fio::feq(word, "DATAS")) {
    release_ycalc();
    release_background();
    release_status();
  } else if (fio::feq(word, "RIETV")) {
    release_status();
  } else if (fio::feq(word, "GRAPH")) {
    release_ycalc();
    release_background();
  }
}

// ---- dispatcher --------------------------------------------------------------------------

namespace {

struct ModeRow {
  const char* kind;
  const char* variable;
  const char* code;
};

// The instrument text joins the row's code to the mode as the caller spelled it, not in upper
// case: "gsas" gives " 12  - gsas".
void set_labels(Diffraction_Pattern& pat, const ModeRow& row, std::string_view mode_given) {
  pat.data_kind = row.kind;
  pat.scattering_variable = row.variable;
  pat.instrument = std::string(row.code) + std::string(mode_given);
}

// Judges by the last point, taken as the largest x: a value above 180 cannot be a 2theta angle in
// degrees, so 15000 means TOF while 120 or exactly 180 means 2theta. The size tests come first so
// that x is not read outside its storage.
void variable_by_range(Diffraction_Pattern& pat) {
  const bool tof = pat.npts >= 1 && pat.x.allocated() && std::size_t(pat.npts) <= pat.x.size() && pat.x(pat.npts) > 180.0f;
  pat.scattering_variable = tof ? "TOF" : "2theta";
}

// The mode word (upper case, 12 characters) and the time-of-flight word of the GSASTOF forms.
void decode_mode(std::optional<std::string_view> mode) {
  auto& st = pattern_files_state;
  if (!mode) {
    // This word matches no branch in dispatch, so a call without a mode ends in the free-format
    // reader.
    st.mode_word = "DEFAULT";
    return;
  }
  st.mode_word = u_case(*mode);
  if (starts(st.mode_word.view(), "GSASTOF")) {
    if (st.mode_word.len_trim() > 7) {
      // The bank number follows the seven letters: "GSASTOF3" gives "TOF3", from which
      // Read_Pattern_GSAS takes bank 3. The tail must be copied before the next line overwrites
      // the mode word.
      st.tof_word = std::string("TOF") + st.mode_word(8);
      st.mode_word = "GSASTOF";
    } else {
      // With nothing after the three letters, Read_Pattern_GSAS stays on its default, bank 1.
      st.tof_word = "TOF ";
    }
  }
}

bool is_one_of(std::string_view word, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (fio::feq(word, w)) return true;
  return false;
}

// The reader of the extension, for the PANALYTICAL word.
void read_by_extension(fio::LineReader& in, Diffraction_Pattern& pat, std::string_view filename) {
  auto& st = pattern_files_state;
  const std::string name = fio::trim(filename);
  const std::size_t dot = name.rfind('.');
  st.extension = dot == std::string::npos ? std::string() : u_case(name.substr(dot));
  if (dot == std::string::npos) return;
  if (fio::feq(st.extension.view(), ".CSV")) Read_Pattern_CSV(in, pat);
  else if (fio::feq(st.extension.view(), ".UDF")) Read_Pattern_UDF(in, pat);
  else if (fio::feq(st.extension.view(), ".JCP")) Read_Pattern_JCP(in, pat);
  else if (fio::feq(st.extension.view(), ".XRDML")) Read_Pattern_XRDML(in, pat);
}

// Runs the reader of the mode word and labels the record as its row of the mode table says.
void dispatch(fio::LineReader& in, Diffraction_Pattern& pat, std::string_view mode_given, std::string_view filename) {
  const std::string_view w = pattern_files_state.mode_word.view();
  // Labels are written after the reader has run, so they replace whatever it put in those fields.
  // A false step_flag leaves constant_step as the reader set it.
  auto after = [&](void (*reader)(fio::LineReader&, Diffraction_Pattern&), const ModeRow& row, bool step_flag) {
    reader(in, pat);
    set_labels(pat, row, mode_given);
    if (step_flag) pat.constant_step = true;
  };
  if (is_one_of(w, {"D1B", "D20"})) after(Read_Pattern_D1B_D20, {"neutrons_cw", "2theta", "  3  - "}, true);
  else if (is_one_of(w, {"NLS"})) after(Read_Pattern_NLS, {"xrays_cw", "2theta", "  4  - "}, true);
  else if (is_one_of(w, {"G41"})) after(Read_Pattern_G41, {"neutrons_cw", "2theta", "  5  - "}, true);
  else if (is_one_of(w, {"D1A", "D2B", "3T2", "G42"})) after(Read_Pattern_D1A_D2B, {"neutrons_cw", "2theta", "  6  - "}, true);
  else if (is_one_of(w, {"D1AOLD", "D2BOLD", "OLDD1A", "OLDD2B"}))
    after(Read_Pattern_D1A_Old, {"neutrons_cw", "2theta", "  1  - "}, true);
  else if (is_one_of(w, {"DMC", "HRPT"})) after(Read_Pattern_DMC, {"neutrons_cw", "2theta", "  8  - "}, true);
  else if (is_one_of(w, {"SOCABIM"})) after(Read_Pattern_Socabim, {"xrays_cw", "2theta", "  9  - "}, true);
  else if (is_one_of(w, {"XYSIGMA"})) {
    Read_Pattern_XYSigma(in, pat);
    if (pattern_error.failed) return;
    pat.data_kind = "unknown";
    pat.instrument = std::string(" 10  - ") + std::string(mode_given);
    // A variable already named in the record is kept; the range of x decides only when it is
    // blank.
    if (pat.scattering_variable.blank()) variable_by_range(pat);
  } else if (is_one_of(w, {"GSAS"})) {
    Read_Pattern_GSAS(in, pat);
    // constant_step is left to the reader, because it depends on the bank: ALT records with RALF
    // bins have no constant step.
    set_labels(pat, {"constant_wavelength", "2theta", " 12  - "}, mode_given);
  } else if (is_one_of(w, {"GSASTOF"})) {
    Read_Pattern_GSAS(in, pat, pattern_files_state.tof_word.view());
    set_labels(pat, {"neutrons_tof", "TOF", " 12  - "}, mode_given);
  } else if (is_one_of(w, {"PANALYTICAL"})) {
    // Labelled before reading, unlike the other modes, so anything the extension's reader assigns
    // to these fields stands.
    set_labels(pat, {"xrays_cw", "2theta", " 13  - "}, mode_given);
    read_by_extension(in, pat, filename);
  } else if (is_one_of(w, {"TIMEVARIABLE"})) {
    after(Read_Pattern_Time_Variable, {"xrays_cw", "2theta", " 11  - "}, false);
  } else {
    // Unrecognised words land here too, so a misspelled mode is read as free format and not
    // reported as such.
    Read_Pattern_Free(in, pat);
    if (pattern_error.failed) return;
    pat.data_kind = "unknown";
    variable_by_range(pat);
    pat.instrument = "  0  - Free format  ";
    pat.constant_step = true;
  }
}

}  // namespace

// Opens an existing file read-only on the lowest free unit of the table; false with the
// module's error when it is missing or cannot be opened.
static bool open_pattern_file(std::string_view filename, fio::UnitTable& units, int32_t& lun,
                              std::string_view open_message) {
  const std::string name = fio::trim(filename);
  std::error_code ec;
  // With the error code argument a file system failure does not throw; it is reported as a missing
  // file.
  if (name.empty() || !std::filesystem::exists(name, ec)) {
    fail(" The file " + name + " doesn't exist");
    return false;
  }
  get_logunit(lun, units);
  const fio::Status st = lun < 0 ? fio::Status::error(1, "no free unit") : units.open(lun, name, fio::OpenMode::Old);
  // Some platforms let a folder be opened for reading, so a successful open is not enough. The
  // unit is then closed again to return it to the table.
  if (!st.ok() || std::filesystem::is_directory(name, ec)) {
    if (lun >= 0) units.close(lun);
    fail(std::string(open_message) + name + " (" + (st.ok() ? "is a folder" : fio::failure_reason(st)) + ")");
    return false;
  }
  return true;
}

// Reads one pattern from start to end: clear the error, open, decode the mode, dispatch, close. A
// table passed by the caller is used for the unit; otherwise a local one serves for this call.
// Failures are reported through pattern_error, so callers should test it before using pat.
void Read_Pattern(std::string_view filename, Diffraction_Pattern& pat, std::optional<std::string_view> mode,
                  fio::UnitTable* units) {
  Clear_Pattern_Error();
  fio::UnitTable own;
  fio::UnitTable& table = units ? *units : own;
  int32_t lun = -1;
  if (!open_pattern_file(filename, table, lun, " Error opening the file: ")) return;
  const std::string name = fio::trim(filename);
  pat.file_name = name;
  // Must precede dispatch, which takes the mode word and the time-of-flight word from the module
  // state.
  decode_mode(mode);
  dispatch(table.find(lun)->in(), pat, mode.value_or(std::string_view{}), name);
  // Reached after a failed read as well, so the unit does not stay occupied in a caller's table.
  if (!table.close(lun).ok()) fail(" Problems closing the data file: " + name);
}

// For ISIS files n_patterns goes in as the number of records available, limited by the span's
// size, and comes back as the number of banks found. A file with more banks than that is refused.
void Read_Patterns_Multi(std::string_view filename, std::span<Diffraction_Pattern> patterns, int32_t& n_patterns,
                         std::optional<std::string_view> mode, fio::UnitTable* units) {
  Clear_Pattern_Error();
  fio::UnitTable own;
  fio::UnitTable& table = units ? *units : own;
  int32_t lun = -1;
  if (!open_pattern_file(filename, table, lun, " Error opening the file ")) return;
  const std::string name = fio::trim(filename);
  for (auto& p : patterns) p.file_name = name;
  if (mode) {
    const std::string word = u_case(*mode);
    if (fio::feq(word, "ISIS")) {
      Read_Pattern_ISIS(table.find(lun)->in(), patterns, n_patterns);
      // Labels the whole span, including records beyond the last bank found.
      for (auto& p : patterns) {
        p.data_kind = "neutrons_tof";
        p.scattering_variable = "TOF";
        p.instrument = std::string(" 14  - ") + std::string(*mode);
      }
    } else if (!fio::feq(word, "XYSIGMA") && !fio::feq(word, "GSAS")) {
      fail("Invalid Mode");
    }
  }
  if (!table.close(lun).ok()) fail(" Problems closing data file");
}

}  // namespace murv
