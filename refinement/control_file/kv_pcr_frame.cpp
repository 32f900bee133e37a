// The frame of the control-file reader: the reading as a whole with its clean failure, the
// start values, the title and debug listing, the comment block with the Chi2 comment, the
// pattern header and its weights, the arrays and defaults, and the range lines at the end.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "murvlib/murv_string_utilities.h"
#include "refinement/codes/kv_codewords.h"
#include "refinement/run/kv_array_allocation.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_defaults.h"
#include "refinement/state/kv_model.h"
#include "refinement/control_file/kv_pcr_lines.h"
#include "refinement/control_file/kv_pcr_output.h"
#include "refinement/control_file/kv_pcr_reader.h"
#include "refinement/control_file/kv_pcr_reader_detail.h"
#include "refinement/control_file/kv_pcr_writer.h"
#include "refinement/control_file/kv_phase_reader.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_setup.h"
#include "refinement/control_file/kv_spr_file.h"
#include "refinement/state/kv_state.h"
#include "refinement/state/kv_used_slots.h"
#include "runtime/list.h"
#include "runtime/state_registry.h"

namespace kv {

namespace {

constexpr std::string_view Chi2_Comment = "! Current global Chi2 (Bragg contrib.) = ";
constexpr std::size_t Chi2_Column = 42;
constexpr std::size_t Npatt_First = 6, Npatt_Last = 15, Flags_First = 15, Flags_Last = 132;
constexpr std::size_t Weights_First = 6;
constexpr float No_Chi2 = 1.0e8f;
constexpr float Largest_Weight = 99.999f, Largest_Range = 99999999.999f;
constexpr int32_t Live_Plot = 4;

// Columns first..last (1-based) of a line, as far as it reaches.
std::string_view columns(std::string_view line, std::size_t first, std::size_t last) {
  if (line.size() < first) return {};
  return line.substr(first - 1, last - first + 1);
}

// What the reading starts from; what earlier readings stored in places the defaults
// do not reach is cleared too.
// The data-input record blank, as the reset of the run state leaves it: after that reset it is
// not cleared again (builds with bounds checks verify that nothing was stored in it since).
void clear_data_record() {
  if (!records_as_reset()) {
    data().reset();
  } else if constexpr (fio::bounds_checked) {
    static const Data_State blank{};
    if (std::memcmp(&data(), &blank, sizeof blank) != 0)
      throw std::logic_error("kv: the data-input record holds values stored after the reset of the run state");
  }
}

void start_values() {
  Run_Controls& r = runc();
  r.Opt = false;
  codes().Aut = false;
  r.Old_Format_Flag = true;
  dims().npatt = 1;
  for (Pattern_Controls& c : model().Patterns) {
    c.W_PAT = 1.0f;
    c.Pattern_Refine_Flag = 1;
  }
  r.Current_Global_Chi2 = No_Chi2;
  codes().Cell_Set.fill(false);
  program().Codes_Decoded = false;  // codewords are stored from here on
  run().Irf_File_Name.fill(fio::PathText());
  clear_data_record();
  spr().reset();
  pcr::reading().reset();
  pcr_clear_read_numbers();
  murv::init_findfmt(0);
  murv::findfmt_error_code = 0;
}

// The title, and the debug listing when it asks for one.
bool read_title() {
  fio::FStr<150> title;
  if (!pcr_text_line(title)) {
    murv::findfmt_error_code = Pcr_First_Line_Error;
    murv::findfmt_messages.clear();
    murv::findfmt_messages.nlines = 2;
    murv::findfmt_messages.txt[0] = "  Error reading the *.PCR at the first line";
    murv::findfmt_messages.txt[1] = pcr_check_line(1);
    return false;
  }
  runc().Pcr_Title = title;
  // The title keeps 150 characters; a longer one is said so, as its rewrite keeps that many.
  if (fio::LineReader* in = pcr_io().in; in != nullptr && in->line_number() >= 1) {
    const std::size_t length = fio::len_trim(in->record(in->line_number()));
    if (length > title.size())
      Write_Message_Line(" => The title (line 1 of the control file) has " + std::to_string(length) +
                         " characters: the first " + std::to_string(title.size()) +
                         " are kept, and a rewrite of the file keeps those only");
  }
  if (murv::l_case(title.view()).find("print_pcr") == std::string::npos) return true;
  fio::UnitTable& units = front().Units;
  if (!units.open(Unit_Pcr_Debug, Pcr_Debug_File, fio::OpenMode::Replace).ok()) return true;
  fio::Unit* debug = units.find(Unit_Pcr_Debug);
  debug->out() << title.trimmed() << '\n';
  pcr_io().debug = debug;
  return true;
}

// The comment block; line receives the first line that is not a comment.
bool read_comments(fio::FStr<132>& line) {
  for (;;) {
    if (!pcr_text_line(line, PcrSkip::None, true)) {
      pcr_end_of_file("line after the title and comments");
      return false;
    }
    if (line(1) != '!') return true;
    const std::size_t at = line.view().find(Chi2_Comment);
    if (at == std::string_view::npos) continue;
    float chi2 = 0;
    if (!fio::read_list(columns(line.view(), Chi2_Column, line.size()), chi2).ok()) continue;
    // The Chi2 of the last run decides where this run's model is saved: one that is not a
    // finite number cannot be compared with the new one.
    if (!std::isfinite(chi2)) {
      pcr_error({" => The Chi2 of the comment \"" + std::string(fio::trim_view(Chi2_Comment)) + "\" must be a finite number"});
      return false;
    }
    runc().Current_Global_Chi2 = chi2;
  }
}

// The words of a text parted by blanks or commas.
std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  for (std::size_t at = text.find_first_not_of(" ,"); at != std::string_view::npos;
       at = text.find_first_not_of(" ,", at)) {
    const std::size_t end = std::min(text.find_first_of(" ,", at), text.size());
    words.emplace_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

// Whether a word reads whole as a number ("NaN", "Infinity", 2.5, 1e40) but not as a 32-bit
// whole number: a value the list reader refuses for an integer item, not a text after it.
bool number_not_whole(const std::string& word) {
  const char* const last = word.c_str() + word.size();
  char* stop = nullptr;
  errno = 0;
  const long long whole = std::strtoll(word.c_str(), &stop, 10);
  if (stop == last && errno == 0 && whole >= INT32_MIN && whole <= INT32_MAX) return false;
  (void)std::strtod(word.c_str(), &stop);
  return stop == last && !word.empty();
}

// Whether one of the first count words, before any word of text, is a number but no whole
// one: a flag refused for its value, where text after the flags only ends them.
bool number_among_words(std::string_view text, std::size_t count) {
  const std::vector<std::string> words = words_of(text);
  for (std::size_t k = 0; k < std::min(count, words.size()); ++k) {
    if (number_not_whole(words[k])) return true;
    char* stop = nullptr;
    (void)std::strtoll(words[k].c_str(), &stop, 10);
    if (stop != words[k].c_str() + words[k].size()) return false;
  }
  return false;
}

// The pattern count and flags of the NPATT line.
bool read_npatt_line(std::string_view line) {
  int32_t n = 0;
  const bool read = fio::read_list(columns(line, Npatt_First, Npatt_Last), n).ok();
  if (read && n > NPATT) {
    pcr_limit_error("number of patterns", NPATT);
    return false;
  }
  if (!read || n < 1) {
    pcr_error({" => The NPATT line gives no number of patterns from 1 to 50"});
    return false;
  }
  dims().npatt = n;
  std::vector<int32_t> flags(std::size_t(n), 1);
  // Flags not given (or text after them) leave 1; a flag that is a number but no whole one
  // ("NaN", "Infinity", 2.5, 1e40, beyond 32 bits) is refused, not replaced by the default.
  const std::string_view flag_text = columns(line, Flags_First, Flags_Last);
  if (!fio::read_list(flag_text, flags).ok()) {
    if (number_among_words(flag_text, std::size_t(n))) {
      pcr_error({" => The flags of the patterns on the NPATT line must be whole numbers: 0 excludes, 1 refines"});
      return false;
    }
    flags.assign(std::size_t(n), 1);
  }
  // Flags written from the count's columns on (before column 15) are not read as flags, but
  // one of them that is a number and no whole one is refused all the same.
  const std::string_view from_count = columns(line, Npatt_First, Flags_Last);
  const std::size_t count_end = from_count.find_first_of(" ,", from_count.find_first_not_of(" ,"));
  if (count_end != std::string_view::npos && number_among_words(from_count.substr(count_end), std::size_t(n))) {
    pcr_error({" => The flags of the patterns on the NPATT line must be whole numbers: 0 excludes, 1 refines"});
    return false;
  }
  // The writer gives each flag two columns (i2).
  for (int32_t p = 1; p <= n; ++p)
    if (flags[std::size_t(p - 1)] < -9 || flags[std::size_t(p - 1)] > 99) {
      pcr_error({" => The flag of pattern" + pcr::i3(p) + " on the NPATT line does not fit its field (i2): 0 excludes, 1 refines"});
      return false;
    }
  for (int32_t p = 1; p <= n; ++p) pat(p).Pattern_Refine_Flag = flags[std::size_t(p - 1)];
  return true;
}

// The line after the NPATT line, whatever it holds, as the weights.
bool read_weights_line() {
  PcrLine line;
  if (!pcr_text_line(line)) {
    pcr_end_of_file("W_PAT line");
    return false;
  }
  const int32_t n = dims().npatt;
  std::vector<float> w(std::size_t(n), 1.0f);
  if (!fio::read_list(columns(line.view(), Weights_First, line.size()), w).ok()) w.assign(std::size_t(n), 1.0f);
  // The list reader takes "NaN" and "Infinity" as numbers; no pattern can be weighted by them.
  for (float x : w)
    if (!std::isfinite(x)) {
      pcr_error({" => The weights of the patterns (W_PAT line) must be finite numbers"});
      return false;
    }
  // The weights are relative (they are divided by their sum): each one from 0 to 99.999, what
  // the line's field holds, so that a weight of 1e38 does not swallow the others unseen.
  for (float x : w)
    if (x < 0.0f || x > Largest_Weight) {
      pcr_error({" => The weights of the patterns (W_PAT line) must lie between 0 and 99.999: " + fio::trim(fio::line("(g14.6)", x))});
      return false;
    }
  for (int32_t p = 1; p <= n; ++p) pat(p).W_PAT = w[std::size_t(p - 1)];
  return true;
}

// Single layout: the data file of the command line, or the job code when none was given
// (the windowed program's answer to the prompt is blank).
void single_layout_data_file() {
  Front_State& f = front();
  if (!f.File_Code(1).blank()) return;
  Write_Message_Line("==> Give the name of data file (yy for yy.dat)  ");
  Write_Message_Line("                           (yy.uxd, or yy.acq)  ");
  Write_Message_Line("                 (<cr> =" + std::string(f.Job_Code()) + "): ");
  fio::FStr<512> answer;
  Blank_String(answer.span());
  if (answer.blank()) {
    f.File_Code(1) = f.Job_Code();
    f.Data_File_Ext(1) = "";
    return;
  }
  const std::string_view a = answer.trimmed();
  const std::size_t dot = pcr::data_extension_dot(a);
  f.File_Code(1) = a.substr(0, dot);
  f.Data_File_Ext(1) = dot == std::string_view::npos ? std::string_view() : a.substr(dot);
}

bool read_pattern_header() {
  fio::FStr<132> line;
  if (!read_comments(line)) return false;
  const std::string_view key = columns(line.view(), 1, 5);
  if (key == "npatt" || key == "NPATT") {
    if (!read_npatt_line(line.view()) || !read_weights_line()) return false;
    runc().Old_Format_Flag = false;
    return true;
  }
  pcr_give_back();
  single_layout_data_file();
  return true;
}

// The dimension file read again and the refinement arrays made for it (those of the last
// reading kept when their bounds stay), then the defaults.
void arrays_and_defaults() {
  Read_Dimension_File();
  const bool fresh = renew_refinement_arrays();
  Set_Default_Values(fresh ? ArraysContent::Fresh : ArraysContent::Used);
  if (const std::function<void()>& editor_values = pcr_reading_defaults()) editor_values();
  for (Pattern_Controls& c : model().Patterns) c.Excl_Edge_Factor = 0;
  setup().Shift_Conv_Test = true;
  setup().Xray_Flag.fill(0);
}

// Every weight divided by the sum of the refined patterns' weights.
bool normalise_weights() {
  float s = 0;
  for (int32_t p = 1; p <= dims().npatt; ++p)
    if (pat(p).Pattern_Refine_Flag != 0) s += pat(p).W_PAT;
  if (s == 0.0f) {
    pcr_error({" => W_PAT: the weights of the refined patterns sum to 0"});
    return false;
  }
  for (int32_t p = 1; p <= dims().npatt; ++p) pat(p).W_PAT /= s;
  return true;
}

// The error record and the resolution reader's flag survive the reset of a failed reading.
void reset_keeping_error() {
  const int32_t code = murv::findfmt_error_code, line = murv::findfmt_line_number;
  const murv::Format_Error_Text text = murv::findfmt_messages;
  const fio::RunError irf = run().Run_Error;
  reset_run_state();
  data().reset();
  spr().reset();
  murv::findfmt_error_code = code;
  murv::findfmt_line_number = line;
  murv::findfmt_messages = text;
  run().Run_Error = irf;
}

// Every number read must go back into the field the writer writes it in: the model is written
// into memory, and a number the writer refuses (too wide for its field, as 99999999.9 in f9.4
// or 2147483647 in i4) fails the reading at the line of the file that gave it, so that no
// run saves a file its reader refuses. The writer's other refusals (a count beyond its table,
// coefficients with no term to read back) are left to the save, which reports them.
bool numbers_fit_their_fields() {
  PcrOutput out;
  write_pcr_text(out, 0, 0);
  const PcrRefusedNumber r = out.refused();
  murv::findfmt_error_code = 0;
  murv::findfmt_messages.clear();
  if (!out.failed() || !r.set) return true;
  const std::string field = r.field.empty() ? std::string() : ", field " + r.field;
  char value[32];
  std::snprintf(value, sizeof value, "%.9g", r.value);
  const PcrReadNumber* n = pcr_find_read_number(r.value);
  const std::string what = !r.finite ? " is not a finite number" : " does not fit its field (" + r.format + ")";
  if (!n) {
    murv::findfmt_line_number = 0;
    pcr_error({" => The value " + std::string(value) + what + field,
               "    at line " + std::to_string(r.line) + " of the control file as it would be written"});
    return false;
  }
  murv::findfmt_line_number = n->line;
  pcr_error({(n->item > 0 ? " => Number " + std::to_string(n->item) + " of the line, " : std::string(" => The value ")) +
             std::string(value) + what + field});
  return false;
}

bool read_whole_file(std::optional<int32_t> mode) {
  if (!read_pcr_header(mode) || !read_pattern_level_lines()) return false;
  Read_Pattern_Lines();
  if (!pcr_ok()) return false;
  Symmetry_Constraints_Codes(0);
  if (!pcr_ok()) return false;
  read_range_lines();
  if (!pcr_ok()) return false;
  set_integrated_data_flag(runc().Nph, dims().npatt);  // from the Irf values as read and turned
  return numbers_fit_their_fields();
}

}  // namespace

// ---- the reading --------------------------------------------------------------------------------

PcrReading::PcrReading() {
  fio::Unit* in = front().Units.find(Unit_Pcr);
  bind_pcr_input(in != nullptr ? &in->in() : nullptr);
}

PcrReading::~PcrReading() {
  if (pcr_io().debug) front().Units.close(Unit_Pcr_Debug);
  bind_pcr_input(nullptr);
}

std::function<void()>& pcr_reading_defaults() {
  static std::function<void()> f;
  return f;
}

namespace {
const fio::Registered_State reading_defaults_registration{"kv::pcr_reading_defaults", fio::State_Scope::Program,
                                                          [] { pcr_reading_defaults() = nullptr; }};
}  // namespace

void Read_Pcr_File(std::optional<int32_t> mode) {
  bool ok = false;
  {
    PcrReading reading;
    ok = read_whole_file(mode);
  }
  // The slots read are cleared by the next reading or reset, whatever the counts are then.
  note_used_slots();
  if (!ok) reset_keeping_error();
}

bool pcr::read_pcr_frame_top() {
  start_values();
  if (!read_title() || !read_pattern_header()) return false;
  arrays_and_defaults();
  if (!normalise_weights()) return false;
  murv::init_findfmt(murv::findfmt_line_number);
  return true;
}

// ---- the range lines ---------------------------------------------------------------------------

// The values of the plot range line of pattern j: the range and the pattern number it names.
// False, with the error naming the line, when one is not a finite number (or, for the pattern
// number, no whole one) or does not fit the line's field. A line that does not read leaves the
// values after the first that fails as they were.
bool range_line_values(int32_t j, std::string_view line, float& low, float& high, int32_t& which) {
  (void)fio::read_list(line, low, high, which);
  const std::vector<std::string> words = words_of(line);
  if (words.size() >= 3 && number_not_whole(words[2])) {
    pcr_error({" => The pattern number on the plot range line of pattern" + pcr::i3(j) + " must be a whole number"});
    return false;
  }
  if (!std::isfinite(low) || !std::isfinite(high)) {
    pcr_error({" => The plot range of pattern" + pcr::i3(j) + " must be finite numbers"});
    return false;
  }
  // A plot range beyond the line's field (f12.3) would not be written back: refused here.
  if (std::fabs(low) > Largest_Range || std::fabs(high) > Largest_Range) {
    pcr_error({" => The plot range of pattern" + pcr::i3(j) + " is beyond +/-99999999.999"});
    return false;
  }
  return true;
}

void read_range_lines() {
  Run_Controls& r = runc();
  const int32_t npatt = dims().npatt;
  for (int32_t j = 1; j <= npatt; ++j) {
    Pattern_Controls& c = pat(j);
    if (r.Rpa != 2 && std::abs(c.Ls2) != Live_Plot) continue;
    PcrLine line;
    if (!pcr_text_line(line, PcrSkip::Bang)) continue;
    float low = c.Range_Low, high = c.Range_High;
    int32_t which = r.Range_Pattern;
    if (!range_line_values(j, line.view(), low, high, which)) return;
    pcr_note_number(low, 1);
    pcr_note_number(high, 2);
    c.Range_Low = low;
    c.Range_High = high;
    r.Range_Pattern = which;
  }
  if (npatt == 1 && r.Cry == 0) {
    for (int32_t k = 1; k <= r.Nph; ++k)
      if (php(k, 1).Irf == 4) pat(1).Ls2 = 0;
  }
  if (r.Range_Pattern < 1 || r.Range_Pattern > npatt) r.Range_Pattern = 1;
  if (pat(r.Range_Pattern).Ls2 != 0) return;
  pat(r.Range_Pattern).Ls2 = Live_Plot;
  // The pattern plotted now has its range written back, though none was read for it: a range
  // line that stands in the file there (an earlier run wrote it, and Ls2 was set to 0 since) is
  // not taken, its place gets the range of this run; one that holds a value no range can have
  // is refused all the same, rather than replaced without a word. Only a line of the range
  // line's three values is such a line: whatever else follows the last block (lines the
  // reader does not take) is left as before.
  if (r.Rpa == 2) return;
  PcrLine line;
  if (!pcr_text_line(line, PcrSkip::Bang) || words_of(line.view()).size() != 3) return;
  float low = 0, high = 0;
  int32_t which = 0;
  (void)range_line_values(r.Range_Pattern, line.view(), low, high, which);
}

}  // namespace kv
