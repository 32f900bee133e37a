// The instrumental resolution file (.irf) as the peak-fit dialogs read it: a title line that
// may name the resolution kind after "ireso", keyword lines whose values are read in free
// format, comments after "!" or "#", and bare lines of one or six numbers.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "murvlib/murv_messages.h"
#include "murvlib/murv_string_utilities.h"
#include "plot/peak_fit/pelv_peak_fit.h"
#include "plot/state/pelv_peak_fit_state.h"
#include "runtime/input_file.h"
#include "runtime/list.h"

namespace pelv {

namespace {

// Body lines are cut to this many characters before they are parsed, so a value beyond column 150
// is not seen. The title line is not cut by it.
constexpr std::size_t Irf_Line_Length = 150;

// The numbers of a text read word by word; -1 when a word is no number.
int32_t count_numbers(std::string_view text, std::vector<float>& values) {
  // GETNUM gets buffers of 40 entries and reports how many it filled; the vector is then shrunk to
  // that count. Failure comes back through shared state, so it has to be tested right after the
  // call.
  values.assign(40, 0.0f);
  std::vector<int32_t> ints(40, 0);
  int32_t n = 0;
  murv::GETNUM(text, values, ints, n);
  if (murv::string_utilities_state.string_error.failed) return -1;
  values.resize(std::size_t(n));
  return n;
}

// Only blanks separate words here, so a tab counts as part of a word. A rest without a word gives
// an empty string.
std::string first_word_upper(std::string_view rest) {
  const std::size_t b = rest.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  const std::size_t e = rest.find(' ', b);
  return murv::u_case(rest.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b));
}

std::string_view after_first_word(std::string_view rest) {
  const std::size_t b = rest.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  const std::size_t e = rest.find(' ', b);
  return e == std::string_view::npos ? std::string_view{} : rest.substr(e);
}

// Reads into a copy, so a line that fails halfway leaves v as it was. With count below N the
// remaining elements keep their values. Any count other than 1, 2 or 3 reads four values, so the
// array must then hold at least four.
template <std::size_t N>
bool read_reals(std::string_view rest, std::array<float, N>& v, std::size_t count = N) {
  std::array<float, N> got = v;
  fio::Status st;
  switch (count) {
    case 1: st = fio::read_list(rest, got[0]); break;
    case 2: st = fio::read_list(rest, got[0], got[1]); break;
    case 3: st = fio::read_list(rest, got[0], got[1], got[2]); break;
    default: st = fio::read_list(rest, got[0], got[1], got[2], got[3]); break;
  }
  if (!st.ok()) return false;
  v = got;
  return true;
}

bool read_one(std::string_view rest, float& v) {
  float got = v;
  if (!fio::read_list(rest, got).ok()) return false;
  v = got;
  return true;
}

// The word has to match as a whole once upper-cased: "xrc" gives type 2, not the 1 of "XR".
void job_type_line(Fit_IRF_Record& r, std::string_view rest) {
  const std::string w = first_word_upper(rest);
  if (w == "XR") r.job_type = 1;
  else if (w == "XRC") r.job_type = 2;
  const bool neutron_or_tof = w == "NEUT" || w == "NEUC" || w == "TOF" || w == "TOFC";
  if (w == "NEUT") r.job_type = 3;
  else if (w == "NEUC") r.job_type = 4;
  else if (w == "TOF") r.job_type = 5;
  else if (w == "TOFC") r.job_type = 6;
  if (neutron_or_tof || r.job_type != 0) r.jobt_given = 1;
}

void geometry_line(Fit_IRF_Record& r, std::string_view rest) {
  const std::string w = first_word_upper(rest);
  if (w.empty()) return;
  bool with_value = false;
  if (w == "BRAG") r.geometry = 1;
  else if (w == "DEBY") r.geometry = 2;
  else if (w == "SYNC") r.geometry = 3, with_value = true;
  else if (w.substr(0, 3) == "DSP") r.geometry = 4, with_value = true;
  else if (w == "TRMB") r.geometry = 5, with_value = true;
  else if (w == "TRMF") r.geometry = 6;
  r.geom_given = 1;
  // Only SYNC, DSP and TRMB lines carry a number after the word: "SYNC 0.95" gives geometry 3 and
  // value 0.95. If the number does not read, the kind still counts as given and geometry_value
  // keeps its value.
  if (with_value) read_one(after_first_word(rest), r.geometry_value);
}

// A keyword line; false when the keyword is none of the reader's.
bool keyword_line(Fit_IRF_Record& r, const std::string& key, std::string_view rest) {
  // Sets a flag but never clears it: when a keyword is repeated and the second line does not read,
  // the values and the flag of the first one stand.
  auto flag_if = [](int32_t& flag, bool ok) {
    if (ok) flag = 1;
  };
  if (key == "JOBT") job_type_line(r, rest);
  else if (key == "PROF") {
    int32_t number = 0;
    std::array<float, 3> v = r.prof_values;
    // All four items must read before any is stored, so the profile number and its values come
    // from the same line.
    if (fio::read_list(rest, number, v[0], v[1], v[2]).ok()) r.prof_number = number, r.prof_values = v, r.prof_given = 1;
  } else if (key == "THRG") flag_if(r.thrg_given, read_reals(rest, r.x_range));
  else if (key == "TOFRG") flag_if(r.tofrg_given, read_reals(rest, r.x_range));
  else if (key == "WAVE") flag_if(r.wave_given, read_reals(rest, r.wave));
  else if (key == "GEOM") geometry_line(r, rest);
  else if (key == "CTHM") flag_if(r.cthm_given, read_one(rest, r.cthm));
  else if (key == "RKK") flag_if(r.rkk_given, read_one(rest, r.rkk));
  else if (key == "ASYM") flag_if(r.asym_given, read_reals(rest, r.asym));
  else if (key == "D2TOF") flag_if(r.d2tof_given, read_reals(rest, r.d2tof, r.ireso == 6 ? 2 : 1));
  else if (key == "TWOTH") flag_if(r.twoth_given, read_one(rest, r.twoth));
  else if (key == "D2TOT") flag_if(r.d2tot_given, read_reals(rest, r.d2tot));
  else if (key == "SIGMA") flag_if(r.sigma_given, read_reals(rest, r.sigma));
  else if (key == "GAMMA") flag_if(r.gamma_given, read_reals(rest, r.gamma));
  else if (key == "ALFBE") flag_if(r.alfbe_given, read_reals(rest, r.alfbe));
  else if (key == "ALFBT") flag_if(r.alfbt_given, read_reals(rest, r.alfbt));
  else return false;
  // A known keyword counts as handled even when its values did not read, so body_line does not try
  // the line again as bare numbers.
  return true;
}

void number_line(Fit_IRF_Record& r, std::string_view line) {
  std::vector<float> v;
  const int32_t n = count_numbers(line, v);
  // A lone number is cut to an integer. Of the six-number lines the first two are kept in file
  // order and further ones ignored; the constant-wavelength dialog takes row 0. Other counts, and
  // the -1 of unreadable text, change nothing.
  if (n == 1) {
    r.single_value = int32_t(v[0]);
  } else if (n == 6 && r.row_count < 2) {
    for (std::size_t k = 0; k < 6; ++k) r.rows[std::size_t(r.row_count)][k] = v[k];
    ++r.row_count;
    r.rows_given = 1;
  }
}

void body_line(Fit_IRF_Record& r, std::string line) {
  if (line.size() > Irf_Line_Length) line.resize(Irf_Line_Length);
  if (fio::trim(line).empty() || line[0] == '!' || line[0] == '#') return;
  // The key is what stands before the first blank in the first five characters: "wave 1.54" gives
  // "WAVE" and the rest " 1.54". An indented line has an empty key and goes straight to
  // number_line.
  std::string key = line.substr(0, 5);
  key = murv::u_case(key.substr(0, key.find(' ')));
  if (!key.empty() && keyword_line(r, key, std::string_view(line).substr(key.size()))) return;
  number_line(r, line);
}

}  // namespace

void Load_IRF_File(const std::string& name, int32_t& error) {
  Fit_IRF_Record& r = fit_irf;
  // Resetting before the file is opened keeps values of an earlier file from being taken for this
  // one's.
  r.reset();
  error = 0;
  const std::string file = std::string(fio::trim(name)) + ".irf";
  // Cleared so that the message shows the reason of this open and not a stale one; EIO stands in
  // when the failure set no errno.
  errno = 0;
  fio::InputFile in(file);
  if (!in) {
    murv::Show_Error_Box("Error when openning the IRF File: " + file + " (" + std::strerror(errno ? errno : EIO) + ")");
    error = 1;
    return;
  }
  std::string line;
  if (!std::getline(in, line)) {
    murv::Show_Error_Box("Error reading IRF File: " + file);
    error = 1;
    return;
  }
  // Files with CRLF line ends leave a carriage return here, which would otherwise stick to the
  // last word.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  r.irf_title = line;
  const std::string title(r.irf_title.trimmed());
  // This must precede the body, because a D2TOF line reads two coefficients when ireso is 6 and
  // one otherwise. The search is case-sensitive, and ireso is set only if exactly one number
  // follows it.
  if (const std::size_t at = title.find("ireso"); at != std::string::npos) {
    std::vector<float> v;
    if (count_numbers(std::string_view(title).substr(at + 5), v) == 1) r.ireso = int32_t(v[0]);
  }
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    body_line(r, line);
  }
}

}  // namespace pelv
