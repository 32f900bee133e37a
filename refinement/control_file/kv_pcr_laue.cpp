// The set lines of a Laue or single-crystal pattern (Uni 10): the set line, the names of the
// reflection files, VARY and FIX, the incident spectrum, the absorption and detector
// efficiency coefficients, and the keywords that set their codes.
#include <algorithm>
#include <cstdint>
#include <string>

#include "refinement/state/kv_model.h"
#include "refinement/control_file/kv_pcr_lines.h"
#include "refinement/control_file/kv_pcr_reader.h"
#include "refinement/control_file/kv_pcr_reader_detail.h"
#include "refinement/state/kv_state.h"
#include "runtime/text.h"

namespace kv {

namespace {

constexpr int32_t Spectrum_Chebyshev = 1, Spectrum_File = 2, Max_Spectrum_Points = 260;
constexpr int32_t Abs_Exponential = 1, Abs_Spherical = 2;
constexpr int32_t First_Spectrum = 28, First_Efficiency = -12, First_Abs_H = 4, First_Abs_V = 16;
constexpr int32_t Efficiency_Refinable = 11, Abs_Terms = 12;

// Reads n lines of six values into the coefficients from index first on.
bool six_value_lines(int32_t p, int32_t first, int32_t lines) {
  for (int32_t l = 0; l < lines; ++l) {
    const int32_t j = first + 6 * l;
    if (!pcr_typed_line("ffffff", pcr::coeff(j, p), pcr::coeff(j + 1, p), pcr::coeff(j + 2, p),
                        pcr::coeff(j + 3, p), pcr::coeff(j + 4, p), pcr::coeff(j + 5, p)))
      return false;
  }
  return true;
}

// A values line and a codes line of n values (4 or 6) from index first on.
bool values_and_codes(int32_t p, int32_t first, int32_t n) {
  fio::InTargets v, c;
  for (int32_t j = first; j < first + n; ++j) {
    v << pcr::coeff(j, p);
    c << pcr::coeff_code(j, p);
  }
  const std::string tmpl(std::size_t(n), 'f');
  return pcr_typed_items(tmpl, v) && pcr_typed_items(tmpl, c);
}

// The name table of the run grows to hold set `set` (content kept).
void ensure_name_rows(int32_t set) {
  fio::Array<fio::PathText, 2>& t = program().Laue_File_Name;
  pcr::ReadingState& r = pcr::reading();
  if (!r.Laue_Table_Sized) {
    t.deallocate();
    r.Laue_Table_Sized = true;
  }
  const int32_t rows = t.allocated() ? t.ubound(1) : 0;
  if (set <= rows) return;
  fio::Array<fio::PathText, 2> grown;
  grown.allocate_extents({set, NPATT});
  for (int32_t i = 1; i <= rows; ++i)
    for (int32_t p = 1; p <= NPATT; ++p) grown(i, p) = t(i, p);
  t = std::move(grown);
}

// The names of the reflection files, each one existing.
bool read_reflection_file_names(int32_t p) {
  const int32_t sets = pat(p).Laue_Sets;
  if (pcr::reading().Laue_Table_Sized == false) ensure_name_rows(0);
  for (int32_t s = 1; s <= sets; ++s) {
    PcrLine line;
    if (!pcr_text_line(line, PcrSkip::Bang_Hash, true)) {
      pcr_missing_line_error({" Error reading the names of Laue reflections files of pattern " + pcr::i3(p)});
      return false;
    }
    const std::string name(line.trimmed());
    ensure_name_rows(s);
    program().Laue_File_Name(s, p) = name;
    if (const std::string fault = pcr::named_file_fault(name); !fault.empty()) {
      pcr_error({" The LAUE reflection file: " + fio::visible_name(name) + fault + " -> Pattern#" + pcr::i3(p)});
      return false;
    }
  }
  return true;
}

// Inc_Spect. 2: the first line holding W_HISTOGRAM names the histogram file.
bool read_histogram_file_name(int32_t p) {
  for (;;) {
    std::string line;
    if (!pcr_name_line(line, PcrSkip::Bang_Hash, true)) {
      pcr_missing_line_error({" Error reading the name of Flux vs. wavelength histogram file of pattern " + pcr::i3(p)});
      return false;
    }
    const std::size_t at = line.find("W_HISTOGRAM");
    if (at == std::string::npos) continue;
    Pattern_Controls& c = pat(p);
    const std::string given = fio::trim(fio::adjustl(std::string_view(line).substr(at + 11)));
    if (!pcr_name_fits(given, decltype(c.Histogram_File_Name)::width,
                       "The name of the histogram file of pattern" + pcr::i3(p)))
      return false;
    c.Histogram_File_Name = given;
    const std::string name(c.Histogram_File_Name.trimmed());
    const std::string fault = pcr::named_file_fault(name);
    if (fault.empty()) return true;
    pcr_error({" The F(L) histogram file: " + fio::visible_name(name) + fault + " -> Pattern#" + pcr::i3(p)});
    return false;
  }
}

// The incident spectrum's line: its wavelength range and its model's values.
bool read_spectrum(int32_t p) {
  Pattern_Controls& c = pat(p);
  c.Lambda_min = c.Lambda_max = 0;
  if (c.Inc_Spect == Spectrum_Chebyshev)
    return pcr_typed_line("fff", c.Lambda_min, c.Lambda_max, c.Lambda_norm) && six_value_lines(p, First_Spectrum, 10);
  if (c.Inc_Spect == Spectrum_File) return read_histogram_file_name(p);
  if (c.Inc_Spect == 0) return true;
  for (int32_t k = 1; k <= c.Inc_Spect; ++k)
    if (!pcr_typed_line("fff", c.Bkg_Position(k), pcr::coeff(27 + k, p), pcr::coeff_code(27 + k, p))) return false;
  c.Lambda_min = c.Bkg_Position(1);
  c.Lambda_max = c.Bkg_Position(c.Inc_Spect);
  return true;
}

// The absorption and detector-efficiency lines of the models the pattern uses.
bool read_absorption_and_efficiency(int32_t p) {
  const Pattern_Controls& c = pat(p);
  if (c.Abs_Model == Abs_Exponential && !(values_and_codes(p, 0, 4) && six_value_lines(p, First_Abs_H, 4)))
    return false;
  if (c.Abs_Model == Abs_Spherical && !values_and_codes(p, 0, 6)) return false;
  return c.Det_Eff != 1 || six_value_lines(p, First_Efficiency, 2);
}

// Eff_n, flux_n, abs_n and multiphase; n is clamped to its table.
void laue_keywords(int32_t p) {
  int32_t n = 0;
  if (pcr::keyword_count(p, true, "eff_", 0, Efficiency_Refinable, n))
    for (int32_t i = 1; i <= n; ++i) pcr::refine_where_zero(pcr::coeff_code(First_Efficiency - 1 + i, p));
  if (pcr::keyword_count(p, true, "flux_", 0, Max_Spectrum_Points, n))
    for (int32_t i = 1; i <= n; ++i) pcr::refine_where_zero(pcr::coeff_code(First_Spectrum - 1 + i, p));
  if (pcr::keyword_count(p, true, "abs_", 0, Abs_Terms, n))
    for (int32_t i = 1; i <= n; ++i)
      pcr::coeff_code(First_Abs_H - 1 + i, p) = pcr::coeff_code(First_Abs_V - 1 + i, p) = 1.0f;
  if (pcr::vary_has(p, "multiphase")) pat(p).Multiphase_Flag = true;
  if (pcr::keyword_count(p, false, "flux_", 1, Max_Spectrum_Points, n))
    for (int32_t i = n; i <= Max_Spectrum_Points; ++i) pcr::coeff_code(First_Spectrum - 1 + i, p) = 0.0f;
  if (pcr::keyword_count(p, false, "abs_", 1, Abs_Terms, n))
    for (int32_t i = n; i <= Abs_Terms; ++i)
      pcr::coeff_code(First_Abs_H - 1 + i, p) = pcr::coeff_code(First_Abs_V - 1 + i, p) = 0.0f;
}

}  // namespace

bool Read_Flags_Pattern(int32_t n) {
  Pattern_Controls& c = pat(n);
  if (!pcr_typed_line("iiiifff", c.Laue_Sets, c.Inc_Spect, c.Abs_Model, c.Det_Eff, c.Thmin, c.Thmax,
                      c.Delta_SinT_Lamb))
    return false;
  if (c.Delta_SinT_Lamb <= 1.0e-6f) c.Delta_SinT_Lamb = 0.01f;
  if (c.Inc_Spect < 0 || c.Inc_Spect > Max_Spectrum_Points) {
    pcr_limit_error("incident-spectrum points (Inc_Spect.) of pattern" + pcr::i3(n), Max_Spectrum_Points);
    return false;
  }
  if (c.Laue_Sets < 0) {
    pcr_error({" => The number of Laue sets of pattern" + pcr::i3(n) + " cannot be negative"});
    return false;
  }
  if (!read_reflection_file_names(n)) return false;
  Read_Vary_Fix_Lines(n);
  if (!read_spectrum(n) || !read_absorption_and_efficiency(n)) return false;
  laue_keywords(n);
  return true;
}

}  // namespace kv
