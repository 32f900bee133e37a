// Readers of files organised in banks: the ISIS-style multi-bank text file and one bank of
// a GSAS raw data file (STD, ESD and ALT records).
#include <cmath>
#include <string>
#include <vector>

#include "murvlib/murv_pattern_files.h"
#include "murvlib/murv_string_utilities.h"  // getword
#include "murvlib/pattern_files/murv_pattern_files_detail.h"

namespace murv {

using namespace pattern_detail;

namespace {

// ---- ISIS --------------------------------------------------------------------------------

inline constexpr std::string_view msg_isis = " Error reading an ISIS profile DATA file";

// Line counts of the banks (lines after each BANK line, leading blanks removed); banks
// beyond the capacity are counted but their lines are not kept.
int32_t isis_count_banks(fio::LineReader& in, std::vector<int32_t>& counts, std::size_t capacity) {
  std::string line;
  int32_t banks = 0;
  while (next_line(in, line, 120)) {
    if (starts(left_adjusted(line), "BANK")) {
      ++banks;
      if (std::size_t(banks) <= capacity) counts.push_back(0);
    } else if (banks >= 1 && std::size_t(banks) <= capacity) {
      ++counts.back();
    }
  }
  in.rewind();
  return banks;
}

struct IsisHeader {
  float factor = 1000.0f;
  bool ralf = false;
};

// Lines up to the first BANK line: the title, the intensity factor and the RALF switch.
bool isis_header(fio::LineReader& in, Diffraction_Pattern& first, IsisHeader& h) {
  std::string line;
  bool first_line = true;
  while (next_line(in, line, 120)) {
    if (starts(line, "BANK")) {
      h.ralf = contains(line, "RALF");
      return true;
    }
    if (first_line) first.title = line;
    first_line = false;
    if (const std::size_t p = line.find("fac_y"); p != std::string::npos) {
      float f = h.factor;
      if (fio::read_list(std::string_view(line).substr(p + 5), f).ok()) h.factor = f;
    }
  }
  fail(msg_isis);
  return false;
}

// Running sums of one bank.
struct IsisBank {
  int32_t points = 0;
  int32_t steps = 0;
  float step_sum = 0.0f;
  float variance_sum = 0.0f;
};

// One data line as point j of the bank; false at the closing line of three small values.
bool isis_point(Diffraction_Pattern& pat, IsisBank& b, float x, float y, float s, float factor) {
  if (std::fabs(x) < 0.1f && y < 0.1f && s < 0.1f) return false;
  const int32_t j = ++b.points;
  pat.x(j) = x;
  y *= factor;
  const float v = (factor * s) * (factor * s);
  b.variance_sum += v;
  pat.sigma(j) = v >= 0.1f ? v : factor;
  if (y < 0.1f) {
    y = 0.1f;
    pat.sigma(j) = factor;
  }
  pat.y(j) = y;
  if (j >= 2) {
    ++b.steps;
    b.step_sum += pat.x(j) - pat.x(j - 1);
  }
  return true;
}

// Counts per bin width in RALF mode; the last point read only closes the last bin.
void isis_ralf_bins(Diffraction_Pattern& pat, IsisBank& b) {
  for (int32_t k = 1; k < b.points; ++k) {
    const float w = pat.x(k + 1) - pat.x(k);
    if (w == 0.0f) continue;
    pat.y(k) /= w;
    pat.sigma(k) /= w * w;
  }
  if (b.points >= 1) --b.points;
}

void isis_close_bank(Diffraction_Pattern& pat, IsisBank& b, bool ralf) {
  if (ralf) isis_ralf_bins(pat, b);
  pat.npts = b.points;
  if (pat.npts < 1) return finish_points(pat);  // a bank without points is refused
  pat.xmin = pat.x(1);
  pat.xmax = pat.x(pat.npts);
  if (ralf) pat.step = pat.npts >= 2 ? (pat.xmax - pat.xmin) / float(pat.npts - 1) : 0.0f;
  else pat.step = b.steps >= 1 ? b.step_sum / float(b.steps) : 0.0f;
  if (b.variance_sum < 0.1f)
    for (int32_t i = 1; i <= pat.npts; ++i) pat.sigma(i) = pat.y(i);
  finish_points(pat);
}

// The lines of one bank: at most its counted lines and the BANK line that closes it.
bool isis_bank(fio::LineReader& in, Diffraction_Pattern& pat, int32_t lines, const IsisHeader& h) {
  IsisBank b;
  bool ended = false;
  const int32_t room = pat.x.allocated() ? int32_t(pat.x.size()) : 0;
  std::string line;
  for (int32_t l = 1; l <= lines + 1 && next_line(in, line, 120); ++l) {
    if (starts(line, "BANK") || (h.ralf && blank(line))) break;
    const std::string text = left_adjusted(line);
    if (ended || text.empty() || starts(text, "!") || starts(text, "#")) continue;
    float x = 0.0f, y = 0.0f, s = 0.0f;
    if (!fio::read_list(text, x, y, s).ok() || b.points >= room) {
      fail(msg_isis);
      return false;
    }
    if (!isis_point(pat, b, x, y, s, h.factor)) ended = true;
  }
  isis_close_bank(pat, b, h.ralf);
  return true;
}

// ---- GSAS --------------------------------------------------------------------------------

struct GsasMode {
  bool tof = false;
  int32_t bank = 1;
  float divisor = 100.0f;
};

// Parses a BANK line into the module's bank values, all of them reset first; words is the
// number of words after "BANK". False when a number cannot be read.
bool gsas_parse_bank(std::string_view line, int32_t& words) {
  Gsas_Bank_Values& g = pattern_files_state.gsas;
  g.reset();
  std::array<fio::FStr<20>, 12> w;
  int32_t n = 0;
  getword(cols(line, 5, 80), w, n);
  words = n;
  auto number = [&](int32_t k, auto& v) { return k > n || fio::read_list(w[std::size_t(k - 1)].view(), v).ok(); };
  if (n >= 4) g.bintyp = w[3].view();
  if (n >= 9) g.data_type = w[8].view();
  return number(1, g.bank) && number(2, g.channels) && number(3, g.records) && number(5, g.c1) &&
         number(6, g.c2) && number(7, g.c3) && number(8, g.c4);
}

// The title and the BANK line of the requested bank.
bool gsas_find_bank(fio::LineReader& in, Diffraction_Pattern& pat, const GsasMode& mode) {
  std::string line;
  bool found = false;
  // The header runs to the first BANK line, however long it is (exports put their own
  // comment lines there).
  for (int32_t l = 1; next_line(in, line, 80); ++l) {
    if (l == 1) pat.title = line;
    if (starts(line, "BANK")) {
      found = true;
      break;
    }
  }
  if (!found) return fail(" => Error in the input GSAS-file: BANK not found!"), false;
  for (;;) {
    int32_t words = 0;
    if (!gsas_parse_bank(line, words)) return fail(msg_instr), false;
    // The requested bank needs its BINTYP and at least the first two coefficients.
    if (pattern_files_state.gsas.bank == mode.bank) return words >= 6 || (fail(msg_instr), false);
    do {
      if (!next_line(in, line, 80))
        return fail(" Error in Intensity file, BANK number: " + fio::line("(i2)", mode.bank) + " not found!"), false;
    } while (!starts(line, "BANK"));
  }
}

// One read statement over the data records; a failure (the next BANK line, the end of the
// file) gives that line back and leaves the remaining points 0.
void gsas_read(fio::LineReader& in, std::string_view fmt, const fio::Targets& t) {
  if (!fio::read(in, fmt, t).ok()) in.backspace();
}

void gsas_std(fio::LineReader& in, Diffraction_Pattern& pat, const GsasMode& mode) {
  const Gsas_Bank_Values& g = pattern_files_state.gsas;
  std::vector<int32_t> cells(std::size_t(pat.npts), 1);
  fio::Targets t;
  for (int32_t i = 1; i <= pat.npts; ++i) {
    if (!mode.tof) t << cells[std::size_t(i - 1)];
    t << pat.y(i);
  }
  pat.xmin = g.c1 / mode.divisor;
  pat.step = g.c2 / mode.divisor;
  pat.xmax = pat.xmin + pat.step * float(pat.npts - 1);
  gsas_read(in, mode.tof ? "(10F8.0)" : "(10(I2,F6.0))", t);
  for (int32_t i = 1; i <= pat.npts; ++i) {
    pat.x(i) = pat.xmin + float(i - 1) * pat.step;
    if (pat.y(i) <= 1.0e-5f) pat.y(i) = 1.0f;
    int32_t& c = cells[std::size_t(i - 1)];
    if (c < 1) c = 1;
    pat.sigma(i) = pat.y(i) / float(c);
  }
}

void gsas_esd(fio::LineReader& in, Diffraction_Pattern& pat, const GsasMode& mode) {
  const Gsas_Bank_Values& g = pattern_files_state.gsas;
  pat.xmin = g.c1 / mode.divisor;
  pat.step = g.c2 / mode.divisor;
  pat.xmax = pat.xmin + pat.step * float(pat.npts - 1);
  fio::Targets t;
  for (int32_t i = 1; i <= pat.npts; ++i) t << pat.y(i) << pat.sigma(i);
  gsas_read(in, "(10F8.0)", t);
  for (int32_t i = 1; i <= pat.npts; ++i) {
    pat.sigma(i) = pat.sigma(i) * pat.sigma(i);
    pat.x(i) = pat.xmin + float(i - 1) * pat.step;
  }
}

// ALT records: x (in 32nds of the file's unit), y, s. RALF bins become counts per 1000
// units of x; a bin of no positive width ends the bank there.
void gsas_alt(fio::LineReader& in, Diffraction_Pattern& pat, const GsasMode& mode, bool ralf) {
  const Gsas_Bank_Values& g = pattern_files_state.gsas;
  fio::Targets t;
  for (int32_t i = 1; i <= pat.npts; ++i) t << pat.x(i) << pat.y(i) << pat.sigma(i);
  gsas_read(in, "(4(F8.0,F7.4,F5.4))", t);
  const float unit = ralf ? 32.0f : 32.0f * mode.divisor;
  for (int32_t i = 1; i <= pat.npts; ++i) pat.x(i) /= unit;
  if (ralf) {
    int32_t kept = 0;
    for (int32_t i = 1; i < pat.npts; ++i) {
      const float d = pat.x(i + 1) - pat.x(i);
      if (!(d > 0.0f)) break;
      pat.y(i) = pat.y(i) * 1000.0f / d;
      const float s = pat.sigma(i) * 1000.0f / d;
      pat.sigma(i) = s * s;
      kept = i;
    }
    pat.npts = std::max(kept, 1);
    pat.xmin = g.c1 / 32.0f;
    pat.step = g.c2 / 32.0f;
  } else {
    for (int32_t i = 1; i <= pat.npts; ++i) pat.sigma(i) = pat.sigma(i) * pat.sigma(i);
    pat.xmin = g.c1 / mode.divisor;
    pat.step = g.c2 / mode.divisor;
  }
  pat.xmax = pat.x(pat.npts);
}

void gsas_data(fio::LineReader& in, Diffraction_Pattern& pat, const GsasMode& mode) {
  const Gsas_Bank_Values& g = pattern_files_state.gsas;
  const bool bin_const = fio::feq(g.bintyp.view(), "CONST");
  // A BANK line without a data type is STD, as GSAS takes it.
  const bool std_type = fio::feq(g.data_type.view(), "STD") || fio::len_trim(g.data_type.view()) == 0;
  if (std_type || fio::feq(g.data_type.view(), "ESD")) {
    if (!bin_const) return fail(" => Only BINTYP=CONST is allowed for ESD data");
    pat.constant_step = true;
    if (std_type) gsas_std(in, pat, mode);
    else gsas_esd(in, pat, mode);
  } else if (fio::feq(g.data_type.view(), "ALT")) {
    const bool ralf = fio::feq(g.bintyp.view(), "RALF");
    if (!ralf && !bin_const) return fail(" =>  Only BINTYP=RALF or CONST is allowed for ALT data");
    pat.constant_step = !ralf;
    gsas_alt(in, pat, mode, ralf);
  } else {
    fail(" => GSAS data type " + fio::trim(g.data_type.view()) + " is not read: STD, ESD or ALT only");
  }
}

}  // namespace

void Read_Pattern_ISIS(fio::LineReader& in, std::span<Diffraction_Pattern> patterns, int32_t& n_patterns) {
  Clear_Pattern_Error();
  const std::size_t capacity = std::size_t(std::clamp<int64_t>(n_patterns, 0, int64_t(patterns.size())));
  std::vector<int32_t> counts;
  const int32_t banks = isis_count_banks(in, counts, capacity);
  for (auto& p : patterns) {
    p.constant_step = false;
    zero_conditions(p);
  }
  if (n_patterns < 1 || std::size_t(banks) > capacity) {
    fail(" Error in Intensity file, wrong number of patterns !");
    return;
  }
  n_patterns = banks;
  if (banks < 1) {
    fail(msg_isis);
    return;
  }
  for (int32_t i = 1; i <= banks; ++i) allocate_points(patterns[std::size_t(i - 1)], counts[std::size_t(i - 1)]);
  IsisHeader h;
  if (!isis_header(in, patterns[0], h)) return;
  for (int32_t i = 1; i <= banks; ++i) {
    Diffraction_Pattern& pat = patterns[std::size_t(i - 1)];
    pat.title = patterns[0].title;
    if (!isis_bank(in, pat, counts[std::size_t(i - 1)], h) || pattern_error.failed) return;
  }
}

void Read_Pattern_GSAS(fio::LineReader& in, Diffraction_Pattern& pat, std::optional<std::string_view> tof) {
  Clear_Pattern_Error();
  zero_conditions(pat);
  GsasMode mode;
  if (tof) {
    mode.tof = true;
    mode.divisor = 1.0f;
    if (fio::len_trim(*tof) != 3 && tof->size() > 3) {
      int32_t b = 1;
      mode.bank = fio::read_list(tof->substr(3), b).ok() ? b : 1;
    }
  }
  if (!gsas_find_bank(in, pat, mode)) return;
  const int32_t n = pattern_files_state.gsas.channels;
  if (n < 1 || n > max_pattern_points) return fail(msg_instr);
  if (!allocate_points(pat, n)) return;
  gsas_data(in, pat, mode);
  finish_points(pat);
}

}  // namespace murv
