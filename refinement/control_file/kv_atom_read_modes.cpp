// The symmetry-mode block read: polarisation vectors into the table sized by phase 1, the
// A_MODES flags with their rules (the whole line, however many flags it holds), the optional
// maximum amplitude and the amplitudes into the phase's further slots of pattern 1.
#include <algorithm>
#include <string>
#include <vector>

#include "murvlib/murv_string_utilities.h"
#include "refinement/control_file/kv_atom_lines_detail.h"
#include "refinement/control_file/kv_pcr_lines.h"
#include "runtime/edit.h"
#include "runtime/list.h"

namespace kv::atom_lines {

namespace {

// Wide enough for 830 flags of five columns.
using FlagsLine = fio::FStr<8192>;

bool read_vector_count(int32_t phase) {
  Model& m = model();
  fio::FStr<7> word;
  int32_t n = 0;
  if (!pcr_typed_line("7i", word, n)) return false;
  if (n <= 0) {
    pcr_error({" Number of vector modes equal to ZERO ! "});
    return false;
  }
  if (phase == 1) {
    m.N_vector_modes(1) = n;
    m.Mode_Vectors.assign(std::size_t(n) * std::size_t(NPHT), Symmetry_Mode_Vector{});
  } else if (n > m.N_vector_modes(1)) {
    pcr_error({" Allocation problem: The first phase must have the highest number of modes! ",
               " Change the order of phases in order to have N_vector_modes(Phase-1) > N_vector_modes(Phase-n) "});
    return false;
  }
  m.N_vector_modes(phase) = n;
  return true;
}

bool read_vectors(int32_t phase) {
  for (int32_t i = 1; i <= model().N_vector_modes(phase); ++i) {
    Symmetry_Mode_Vector& v = mode_vector(i, phase);
    if (!pcr_typed_line("i6cffff", v.Nm, v.Atm, v.Irrep, v.Vx, v.Vy, v.Vz, v.Coeff)) {
      add_reader_line(" Is the number of given polarisation vectors correct? Reading pol.vec. # " + fio::edit_i(i, 6));
      return false;
    }
  }
  return true;
}

// The next data line, whole: lines beginning with "!" or "#" and blank lines are passed over.
bool next_data_text(FlagsLine& text) {
  do {
    if (!pcr_text_line(text, PcrSkip::Bang_Hash)) {
      pcr_end_of_file("A_MODES line");
      return false;
    }
  } while (text.len_trim() == 0);
  return true;
}

// The integers of a word as the format finder parts them: a sign after a digit starts the
// next one ("1-1-1" is three). Zero when the word holds anything else.
std::size_t integers_in_word(std::string_view w) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < w.size();) {
    if (w[i] == '-' || w[i] == '+') ++i;
    const std::size_t b = i;
    while (i < w.size() && w[i] >= '0' && w[i] <= '9') ++i;
    if (i == b) return 0;
    ++n;
  }
  return n;
}

// The number of flag values on the line: the integers that follow the word and the count.
std::size_t flag_value_count(std::string_view line) {
  std::size_t words = 0, values = 0;
  for (std::size_t i = 0; i < line.size();) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t b = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (b == i) break;
    const std::size_t n = ++words == 1 ? 1 : integers_in_word(line.substr(b, i - b));
    if (n == 0) break;
    if (words == 2) values += n - 1;
    else if (words > 2) values += n;
  }
  return values;
}

// The A_MODES line: a word, the count, and every flag value the line holds; the template and
// the buffers are sized from the line.
bool read_flags_line(int32_t& n, std::vector<int32_t>& values) {
  FlagsLine line;
  if (!next_data_text(line)) return false;
  values.assign(flag_value_count(line.view()), 0);
  fio::FStr<7> word;
  fio::InTargets t;
  fio::add_target(t, word);
  fio::add_target(t, n);
  for (int32_t& v : values) fio::add_target(t, v);
  --murv::findfmt_line_number;  // the finder counts the line again
  fio::FStr<8192> fmt;
  murv::FindFMT(nullptr, line.span(), "7i" + std::string(values.size(), 'i'), fmt.span());
  if (murv::findfmt_error_code != 0) {
    const murv::Format_Error_Text& m = murv::findfmt_messages;
    if (m.nlines == 0 || !m.txt[m.nlines - 1].view().starts_with(" => Please check"))
      add_reader_line(murv::check_input_line(murv::findfmt_line_number));
    return false;
  }
  if (!fio::read_items(line.view(), fmt.trimmed(), t).ok()) {
    pcr_error({" => Error reading the items of the line:", fio::trim_view(line.view()).substr(0, 132)});
    return false;
  }
  return true;
}

// The reading rules of the flags: all zero means -3; |t| <= 2 keeps the values; n all 1, -n
// all 0, -3 all -1; another positive t lists t amplitude numbers (k sets 1, -k sets 0).
bool apply_flag_rules(int32_t phase, int32_t n, const std::vector<int32_t>& values) {
  Phase_Controls& f = ph(phase);
  f.Amplitude_Flags.fill(0);
  for (std::size_t i = 0; i < values.size() && i < std::size_t(n); ++i) f.Amplitude_Flags(int32_t(i) + 1) = values[i];
  if (std::all_of(f.Amplitude_Flags.begin(), f.Amplitude_Flags.end(), [](int32_t x) { return x == 0; }))
    f.Amplitude_Flags(1) = -3;
  const int32_t t = f.Amplitude_Flags(1);
  if (std::abs(t) <= 2) return true;
  const int32_t fill = t == n ? 1 : t == -n ? 0 : -1;
  const std::vector<int32_t> list(values.size() > 1 ? values.begin() + 1 : values.end(), values.end());
  for (int32_t k = 1; k <= n; ++k) f.Amplitude_Flags(k) = fill;
  if (t == n || t == -n || t <= 0) return true;
  if (t > int32_t(list.size())) {
    pcr_limit_error("amplitude numbers in the A_MODES list", int32_t(list.size()));
    return false;
  }
  for (int32_t j = 0; j < t; ++j) {
    const int32_t k = list[std::size_t(j)];
    if (std::abs(k) > n) {
      pcr_limit_error("amplitude number in the A_MODES list", n);
      return false;
    }
    if (k != 0) f.Amplitude_Flags(std::abs(k)) = k > 0 ? 1 : 0;
  }
  return true;
}

// An optional "Max_Amplitude" line after the flags, in any letter case.
void read_max_amplitude(int32_t phase) {
  Phase_Controls& f = ph(phase);
  f.Max_Amplitude_Set = false;
  fio::FStr<80> text;
  do {
    if (!pcr_text_line(text, PcrSkip::Bang_Hash)) return;
  } while (text.len_trim() == 0);
  std::string low(text.view());
  murv::lcase(fio::CharSpan(low.data(), low.size()));
  const std::size_t at = low.find("max_amplitude");
  if (at == std::string::npos) return pcr_give_back();
  f.Max_Amplitude = 2.0f;
  if (!fio::read_list(std::string_view(low).substr(at + 13), f.Max_Amplitude).ok()) f.Max_Amplitude = 2.0f;
  if (!pcr_finite_list("The maximum amplitude of the modes (max_amplitude)", {f.Max_Amplitude})) return;
  pcr_note_number(f.Max_Amplitude, 0);
  f.Max_Amplitude_Set = true;
}

bool read_amplitudes(int32_t phase, int32_t n) {
  Param_State& p = params();
  for (int32_t j = 1; j <= n; ++j) {
    const int32_t s = PS_Further + j;
    if (!pcr_typed_line("eff", ph(phase).Furth_Name(j), p.Phase_Values(phase, s, 1), p.Phase_Codes(phase, s, 1))) {
      add_reader_line(" Is the number of given amplitudes correct? Reading amplitude # " + fio::edit_i(j, 6));
      return false;
    }
  }
  return true;
}

}  // namespace

bool read_symmetry_modes(int32_t phase) {
  runc().Has_Mode_Phase = true;
  if (!read_vector_count(phase) || !read_vectors(phase)) return false;
  int32_t n = 0;
  std::vector<int32_t> values;
  if (!read_flags_line(n, values)) return false;
  if (n <= 0) {
    pcr_limit_error("A_MODES count (at least 1)", N_MODE_AMPLITUDES);
    return false;
  }
  if (n > N_MODE_AMPLITUDES) {
    pcr_error({" Too many amplitudes ! Maximum number: " + fio::edit_i(N_MODE_AMPLITUDES, 6)});
    return false;
  }
  if (!apply_flag_rules(phase, n, values)) return false;
  ph(phase).Furth = n;
  params().Last_Slot(phase) = PS_Further + n;
  read_max_amplitude(phase);
  return pcr_ok() && read_amplitudes(phase, n);
}

}  // namespace kv::atom_lines
