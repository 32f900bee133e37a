// The GSAS reader: one pattern per bank, in the STD, ESD, ALT, FXY and FXYE layouts, for
// constant-wavelength data (centidegrees in the file) and time of flight.
#include <cmath>

#include "classic_plot/pattern_io/loading.h"
#include "classic_plot/pattern_io/pattern_dialogs.h"
#include "classic_plot/pattern_io/readers.h"
#include "classic_plot/utilities/log_window.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/records/tavimore_params.h"
#include "kit/front_items/front_items.h"
#include "runtime/list.h"

namespace tvm {

namespace it = kit::items;
using namespace reading;

namespace {

const char* const gsas_title = "Tavimore message: GSAS data";

void gsas_refusal(const std::string& text, const char* title, const std::string& log_line) {
  Tavimore_params& p = tavimore_params();
  p.info_box = it::message_box(fio::trim(text), title);
  if (p.log_file) {
    write_log_file(log_line);
    write_log_file(" ");
  }
  p.Lecture_ok = false;
}

void bank_not_found() {
  gsas_refusal("=> Error in the input GSAS-file: BANK not found!", gsas_title,
               "=> Problem: Error in the input GSAS-file: BANK not found!");
}
void only_const_standard() {
  gsas_refusal(" => Only BINTYP=CONST is allowed for standard data", gsas_title,
               " => Problem: Only BINTYP=CONST is allowed for standard data");
}

// The words of a BANK line after "BANK".
struct Bank_line {
  int32_t bank = 0, channels = 0, records = 0;
  std::string bintyp;
  float coef[4] = {0, 0, 0, 0};
  std::string kind = "STD";
};

bool read_bank_line(const std::string& line, Bank_line& b) {
  std::vector<std::string> words;
  const std::string rest = line.size() > 4 ? line.substr(4) : std::string();
  for (std::size_t i = 0; i < rest.size();) {
    while (i < rest.size() && rest[i] == ' ') ++i;
    std::size_t j = i;
    while (j < rest.size() && rest[j] != ' ') ++j;
    if (j > i) words.push_back(rest.substr(i, j - i));
    i = j;
  }
  if (words.size() < 4) return false;
  if (!fio::read_list(words[0], b.bank).ok() || !fio::read_list(words[1], b.channels).ok() ||
      !fio::read_list(words[2], b.records).ok())
    return false;
  b.bintyp = words[3];
  for (std::size_t c = 0; c < 4 && 4 + c < words.size(); ++c)
    if (!read_number(words[4 + c], b.coef[c])) return false;
  if (words.size() >= 9) b.kind = words[8].substr(0, 5);
  return true;
}

// One value of a record's fixed fields, as the layouts give them.
void sigma_into(int32_t slot, int32_t i, float s) {
  Tavimore_params& p = tavimore_params();
  p.sigY(i, 1) = s;
  if (p.sigma_arrays && slot <= p.sigY.extent(2)) p.sigY(i, slot) = s;
}

void short_records(int32_t slot, int32_t got, int32_t n) {
  if (got >= n) return;
  short_file(slot, got, n);
  for (int32_t i = got + 1; i <= n; ++i) sigma_into(slot, i, 1.0f);
}

// The constant-wavelength or time-of-flight question, asked once a file; the divisor of the
// BANK line's coefficients (100: centidegrees), or 0 when the question was cancelled.
float gsas_divisor(bool& asked) {
  Tavimore_params& p = tavimore_params();
  if (!asked) {
    asked = true;
    dialog_box_2theta_tof();
    if (!p.Lecture_ok) return 0.0f;
    if (p.gsas_type == 0) p.gsas_type = p.data_tof ? -1 : 1;
  }
  p.file_type.PELVORA = p.gsas_type == 1;
  return p.gsas_type == 1 ? 100.0f : 1.0f;
}

// The range of a bank at a constant step, from its coefficients over the divisor; false when
// the question was cancelled.
bool constant_step(const Bank_line& b, int32_t n, bool& asked) {
  Tavimore_params& p = tavimore_params();
  const float d = gsas_divisor(asked);
  if (!p.Lecture_ok) return false;
  p.THmin = b.coef[0] / d;
  p.step = b.coef[1] / d;
  p.THmax = p.THmin + float(n - 1) * p.step;
  return true;
}

// The next BANK line, within seven lines, and for every bank after the first a slot of its
// own; false ends the reading (a file without any BANK line is refused).
bool next_bank(std::string& line, int32_t& banks) {
  Tavimore_params& p = tavimore_params();
  bool found = false;
  for (int32_t tries = 0; tries < 7; ++tries) {
    if (!next_line(line, 128)) break;
    if (line.compare(0, 4, "BANK") == 0) {
      found = true;
      break;
    }
  }
  if (!found) {
    // After the first bank the search only ends the reading.
    if (banks == 0) bank_not_found();
    return false;
  }
  ++banks;
  if (banks > 1) {
    if (p.Npat + 1 > p.MaxCourbes) {
      slots_kept(banks - 1, "banks of the file");
      return false;
    }
    ++p.Npat;
    ++p.nb_pattern_to_plot;
    p.data_file(p.Npat).name = p.current_file_name;
    p.data_file(p.Npat).format = p.Num_file_format;
  }
  return true;
}

// STD (counters, intensity) and ESD (intensity, deviation) records at a constant step into
// slot k; false ends the reading.
bool read_std_esd_bank(const Bank_line& b, int32_t k, int32_t n, bool& asked) {
  Tavimore_params& p = tavimore_params();
  const std::string& kind = b.kind;
  if (b.bintyp != "CONST") {
    if (kind == "STD") {
      only_const_standard();
      return false;
    }
    gsas_refusal("=> Only BINTYP=CONST is allowed for ESD data", "Tavimroe message: GSAS data",
                 "=> Problem: only BINTYP=CONST is allowed for ESD data");
    return false;
  }
  if (!constant_step(b, n, asked)) return false;
  std::vector<float> v(std::size_t(2 * n), 0.0f);
  const bool std_kind = kind == "STD";
  const int32_t got =
      (std_kind ? read_fixed_values("(10(F2.0,F6.0))", 20, v) : read_fixed_values("(10F8.0)", 10, v)) / 2;
  p.Lecture_ok = true;
  p.raw_sigma(k) = true;
  for (int32_t i = 1; i <= n; ++i) p.X(i, k) = p.THmin + float(i - 1) * p.step;
  for (int32_t i = 1; i <= got; ++i) {
    const float a = v[std::size_t(2 * (i - 1))], c = v[std::size_t(2 * (i - 1) + 1)];
    if (std_kind) {
      // (counters, intensity)
      const float y = c < 1.0e-5f ? 1.0f : c;
      const float counters = a < 1.0e-5f ? 1.0f : a;
      p.Y(i, k) = y;
      sigma_into(k, i, std::sqrt(std::fabs(y / counters)));
    } else {
      // (intensity, deviation)
      p.Y(i, k) = a;
      sigma_into(k, i, c <= 1.0e-5f ? 1.0f : c);
    }
  }
  short_records(k, got, n);
  return true;
}

// ALT records (abscissa times 32, intensity, deviation) into slot k, at a constant step or,
// with RALF, in counts per microsecond; false ends the reading.
bool read_alt_bank(const Bank_line& b, int32_t k, int32_t n) {
  Tavimore_params& p = tavimore_params();
  const bool constant = b.bintyp == "CONST";
  if (!constant && b.bintyp != "RALF") {
    gsas_refusal(" => Only BINTYP=RALF or CONST is allowed for ALT data", gsas_title,
                 " => Problem: only BINTYP=RALF or CONST is allowed for ALT data");
    return false;
  }
  std::vector<float> v(std::size_t(3 * n), 0.0f);
  const int32_t got = read_fixed_values("(4(F8.0,F7.4,F5.4))", 12, v) / 3;
  p.Lecture_ok = true;
  p.raw_sigma(k) = true;
  for (int32_t i = 1; i <= got; ++i) {
    const float e = v[std::size_t(3 * (i - 1) + 2)];
    p.X(i, k) = v[std::size_t(3 * (i - 1))] / 32.0f;
    p.Y(i, k) = v[std::size_t(3 * (i - 1) + 1)];
    sigma_into(k, i, e <= 1.0e-5f ? 1.0f : e);
  }
  if (got < n) {
    // The abscissae of the missing points follow the last interval read.
    const float dx = got > 1 ? p.X(got, k) - p.X(got - 1, k) : 0.0f;
    for (int32_t i = got + 1; i <= n; ++i) p.X(i, k) = got > 0 ? p.X(got, k) + float(i - got) * dx : 0.0f;
    short_records(k, got, n);
  }
  if (!constant) {
    // Counts per microsecond times 1000: each point by the width of its interval, the
    // last by the width of the interval before it.
    const int32_t col = p.sigma_arrays ? k : 1;
    for (int32_t i = 1; i <= n && n > 1; ++i) {
      const float width = i < n ? p.X(i + 1, k) - p.X(i, k) : p.X(n, k) - p.X(n - 1, k);
      if (width == 0.0f) continue;
      p.Y(i, k) *= 1000.0f / width;
      p.sigY(i, 1) *= 1000.0f / width;
      if (col != 1) p.sigY(i, col) = p.sigY(i, 1);
    }
    p.THmin = b.coef[0] / 32.0f;
    p.step = b.coef[1] / 32.0f;
  } else {
    p.THmin = b.coef[0];
    p.step = b.coef[1];
  }
  p.THmax = p.X(n, k);
  return true;
}

// FXYE (x, y, deviation) and FXY (x, y) records in free format into slot k; false ends the
// reading.
bool read_fxy_bank(const Bank_line& b, int32_t k, int32_t n, bool& asked) {
  Tavimore_params& p = tavimore_params();
  if (b.bintyp != "CONST") {
    only_const_standard();
    return false;
  }
  if (!constant_step(b, n, asked)) return false;
  const int32_t per = b.kind == "FXYE" ? 3 : 2;
  std::vector<float> v(std::size_t(per * n), 0.0f);
  const int32_t got = read_free_values(v) / per;
  p.Lecture_ok = true;
  p.raw_sigma(k) = true;
  for (int32_t i = 1; i <= got; ++i) {
    const float x = v[std::size_t(per * (i - 1))];
    const float y = v[std::size_t(per * (i - 1) + 1)];
    float s = per == 3 ? v[std::size_t(per * (i - 1) + 2)] : std::sqrt(std::fabs(y));
    if (s < 1.0e-5f) s = 1.0f;
    p.X(i, k) = x;
    p.Y(i, k) = y < 1.0e-5f ? 1.0f : y;
    sigma_into(k, i, s);
  }
  if (got < n) {
    const float dx = got > 1 ? p.X(got, k) - p.X(got - 1, k) : p.step;
    for (int32_t i = got + 1; i <= n; ++i) p.X(i, k) = got > 0 ? p.X(got, k) + float(i - got) * dx : p.THmin;
    short_records(k, got, n);
  }
  if (b.bank >= 0 && b.bank < 100) p.data_file(k).title = "BANK_" + std::to_string(b.bank);
  return true;
}

}  // namespace

void read_gsas() {
  Tavimore_params& p = tavimore_params();
  int32_t banks = 0;
  bool asked = false;  // the constant-wavelength or time-of-flight question, once a file
  std::string line;
  for (;;) {
    if (!next_bank(line, banks)) return;
    const int32_t k = p.Npat;
    p.data_file(k).title = "";
    p.KV_format(k) = 12;

    Bank_line b;
    if (!read_bank_line(line, b) || b.channels < 1) {
      set_ier(fio::iostat::bad_value);
      gestion_des_erreurs(file_name(), "Error reading the BANK line: " + fio::trim(line));
      return;
    }
    int32_t n = b.channels;
    p.npts = n;
    if (n > p.MaxPoints) {
      p.npts = p.MaxPoints;
      return too_many_points(p.MaxPoints);
    }

    const std::string& kind = b.kind;
    bool read = false;
    if (kind == "STD" || kind == "ESD") {
      read = read_std_esd_bank(b, k, n, asked);
    } else if (kind == "ALT") {
      read = read_alt_bank(b, k, n);
    } else if (kind == "FXYE" || kind == "FXY") {
      read = read_fxy_bank(b, k, n, asked);
    } else {
      p.info_text = " !! " + fio::trim(kind) + " keyword not recognized by Tavimore !!";
      return gsas_refusal(p.info_text.trim(), gsas_title, p.info_text.trim());
    }
    if (!read) return;

    if (p.THmin > 180.0f) {
      p.data_tof = true;
      p.data_2theta = p.data_energy = false;
    }
    p.nombre_de_points(k) = n;
  }
}

}  // namespace tvm
