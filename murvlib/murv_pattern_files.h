// Powder-pattern files: the pattern record every reader fills, the readers of the instrument
// and exchange layouts with the dispatcher that chooses one by its mode word, the multi-bank
// reader, peak width and merging, background curves and files, noisy points, and the three
// pattern writers. Failures go through the module's error state (pattern_error).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "runtime/path_text.h"
#include "runtime/runtime.h"
#include "runtime/state_registry.h"

namespace murv {

// ==== Pattern record ===================================================================

// One powder pattern. Reals are single precision; every array is indexed 1..npts (the arrays
// may be longer than npts after a reader that allocated for the largest count it could meet).
// `sigma` holds variances (squared standard deviations), never the deviations themselves.
struct Diffraction_Pattern {
  fio::FStr<180> title;
  fio::FStr<20> data_kind;            // "neutrons_cw", "xrays_cw", "neutrons_tof", "constant_wavelength", "unknown"
  fio::FStr<20> scattering_variable;  // "2theta", "TOF" or the text of an XYSIGMA file
  fio::FStr<20> instrument;           // format label such as "  3  - D1B", or an instrument name
  fio::PathText file_name;
  float xmin = 0.0f;
  float xmax = 0.0f;
  float ymin = 0.0f;
  float ymax = 0.0f;
  float spare_value = 0.0f;   // carried along, read by nothing
  float monitor = 0.0f;
  float norm_monitor = 0.0f;
  float count_time = 0.0f;    // seconds
  float step = 0.0f;          // the mean step where x is not equidistant
  float tsample = 0.0f;
  float tsetting = 0.0f;
  int32_t npts = 0;
  bool constant_step = false;
  bool y_given = false;
  bool ycalc_given = false;
  bool background_given = false;
  bool sigma_given = false;
  bool x_allocated = false;
  bool y_allocated = false;
  bool ycalc_allocated = false;
  bool background_allocated = false;
  bool sigma_allocated = false;
  bool status_allocated = false;
  float lambda1 = 0.0f;       // angstrom
  float lambda2 = 0.0f;
  float ratio = 0.0f;         // intensity of lambda2 over lambda1
  fio::Array<float, 1> x;
  fio::Array<float, 1> y;
  fio::Array<float, 1> sigma;
  fio::Array<int32_t, 1> point_status;
  fio::Array<float, 1> ycalc;
  fio::Array<float, 1> background;
  fio::Array<int32_t, 1> contributions;  // values averaged into each point
};

// ==== Module state =====================================================================

// Values of a GSAS BANK line, kept between calls.
struct Gsas_Bank_Values {
  int32_t bank = 0;
  int32_t channels = 0;
  int32_t records = 0;
  fio::FStr<8> bintyp;
  float c1 = 0.0f, c2 = 0.0f, c3 = 0.0f, c4 = 0.0f;
  fio::FStr<8> data_type{"STD"};
  void reset() { *this = Gsas_Bank_Values{}; }
};

// The module's state, which outlives calls: the error state, the last mode word with its
// time-of-flight word and file extension, the separator of the last UXD file and the last
// GSAS BANK line.
struct Pattern_Files_State {
  fio::ModuleError pattern_error;
  fio::FStr<12> mode_word;
  fio::FStr<4> tof_word;
  fio::FStr<6> extension;
  char socabim_separator = ' ';
  Gsas_Bank_Values gsas;
  // A remark of the last read for the caller's listing (an XYSIGMA file whose first line was
  // data, not a title); blank when none, cleared with the error.
  std::string note;
  void reset() {
    pattern_error.clear();
    note.clear();
    mode_word = "";
    tof_word = "";
    extension = "";
    socabim_separator = ' ';
    gsas.reset();
  }
};
inline Pattern_Files_State pattern_files_state;
inline const fio::Registered_State pattern_files_state_registration{"pattern_files_state", fio::State_Scope::Library, [] { pattern_files_state.reset(); }};
inline fio::ModuleError& pattern_error = pattern_files_state.pattern_error;

// Largest number of points a reader computes from a header before it refuses the file, so
// that one bad header line never asks for gigabytes.
inline constexpr int32_t max_pattern_points = 2'000'000;

// Gives the seven arrays npts elements (the count argument, when given, is stored first),
// zeroed, point_status 1. A count below 1 sets the error and leaves the arrays as they were.
void Allocate_Diffraction_Pattern(Diffraction_Pattern& pat, std::optional<int32_t> npts = std::nullopt);
// Releases the arrays the use does not need: "DATA", "DATAS", "RIETV" or "GRAPH" (any case);
// another word releases nothing.
void Release_Pattern_Arrays(Diffraction_Pattern& pat, std::string_view mode);
void Clear_Pattern_Error();

// ==== Reading ==========================================================================

// Opens the file, reads it with the reader its mode word chooses (free format without one),
// labels the record and closes the file on every path. With a unit table the file is opened
// on its lowest free unit; otherwise on a table of the call's own.
void Read_Pattern(std::string_view filename, Diffraction_Pattern& pat,
                  std::optional<std::string_view> mode = std::nullopt, fio::UnitTable* units = nullptr);

// Readers of one layout each, from the current position of an open file; none closes it.
void Read_Pattern_NLS(fio::LineReader& unit, Diffraction_Pattern& pat);
void Read_Pattern_D1A_D2B(fio::LineReader& unit, Diffraction_Pattern& pat);
void Read_Pattern_D1A_Old(fio::LineReader& unit, Diffraction_Pattern& pat);
void Read_Pattern_D1B_D20(fio::LineReader& unit, Diffraction_Pattern& pat);
void Read_Pattern_G41(fio::LineReader& unit, Diffraction_Pattern& pat);
void Read_Pattern_DMC(fio::LineReader& unit, Diffraction_Pattern& pat);
void Read_Pattern_Socabim(fio::LineReader& unit, Diffraction_Pattern& pat);
void Read_Pattern_XYSigma(fio::LineReader& unit, Diffraction_Pattern& pat);
// With a time-of-flight word ("TOF" and an optional bank digit) the file is time of flight;
// without one, constant wavelength, bank 1.
void Read_Pattern_GSAS(fio::LineReader& unit, Diffraction_Pattern& pat,
                       std::optional<std::string_view> tof = std::nullopt);
void Read_Pattern_CSV(fio::LineReader& unit, Diffraction_Pattern& pat);
void Read_Pattern_UDF(fio::LineReader& unit, Diffraction_Pattern& pat);
void Read_Pattern_JCP(fio::LineReader& unit, Diffraction_Pattern& pat);
void Read_Pattern_XRDML(fio::LineReader& unit, Diffraction_Pattern& pat);
void Read_Pattern_Time_Variable(fio::LineReader& unit, Diffraction_Pattern& pat);
void Read_Pattern_Free(fio::LineReader& unit, Diffraction_Pattern& pat);

// Multi-bank files: n_patterns is the capacity offered on entry (at most patterns.size())
// and the number of banks read on return. Only the mode "ISIS" reads anything.
void Read_Patterns_Multi(std::string_view filename, std::span<Diffraction_Pattern> patterns, int32_t& n_patterns,
                         std::optional<std::string_view> mode = std::nullopt, fio::UnitTable* units = nullptr);
void Read_Pattern_ISIS(fio::LineReader& unit, std::span<Diffraction_Pattern> patterns, int32_t& n_patterns);

// ==== Peak width and merging ===========================================================

// Full width at half height of the peak at x_peak (x units), walking each flank at most
// search_range (0.5 when absent) from the peak; -1 with the module's error on failure.
float Peak_Half_Width(const Diffraction_Pattern& pat, float x_peak, float y_peak, float y_back,
                      std::optional<float> search_range = std::nullopt);
// Merges the selected patterns onto the smallest step of the selection, each scaled to the
// height norm_value (the largest ymax when absent) and contributing inside its own x range.
void Rebin_Pattern(std::span<const Diffraction_Pattern> patterns, int32_t n_patterns, std::span<const bool> selected,
                   Diffraction_Pattern& merged, std::optional<float> norm_value = std::nullopt);

// ==== Backgrounds ======================================================================

// Background inside [x_low, x_high] (the pattern's range by default) by clipping and n_iter
// passes of neighbour averaging over 2 half_window neighbours; 0 outside the range.
void Auto_Background_Points(Diffraction_Pattern& pat, int32_t n_iter, int32_t half_window,
                            std::optional<float> x_low = std::nullopt, std::optional<float> x_high = std::nullopt);
// Straight segments through (bg_positions(k), bg_values(k)), k = 1..n_points, ascending;
// the arrays receive a point appended at xmax when they have room for it.
void Set_Background_Inter(Diffraction_Pattern& pat, std::span<float> bg_values, std::span<float> bg_positions,
                          int32_t n_points);
// background(i) = sum of coefficients(k) t^(k-1), t = x(i) / x_origin - 1.
void Set_Background_Poly(Diffraction_Pattern& pat, float x_origin, std::span<const float> coefficients,
                         int32_t n_coeff);
// A file of background points (mode "INT") or polynomial coefficients ("POL").
void Read_Background_File(std::string_view filename, std::string_view mode, Diffraction_Pattern& pat);

// ==== Noisy points =====================================================================

// Replaces isolated spikes of y by the mean of their neighbours; with report true, explains
// it in "NoisyPoints.inf" of the working directory (report_dir when given).
void Noisy_Points_Analysis(Diffraction_Pattern& pat, int32_t& noisy_count, std::optional<bool> report = std::nullopt,
                           std::string_view report_dir = {});

// ==== Writers ==========================================================================

// Each writes the whole file or leaves any file of that name as it was.
void Write_Pattern_Free(std::string_view filename, const Diffraction_Pattern& pat);
// Standard deviations are written when with_sigma is passed, whatever its value.
void Write_Pattern_Instrument(std::string_view filename, const Diffraction_Pattern& pat,
                              std::optional<bool> with_sigma = std::nullopt);
void Write_Pattern_XYSigma(std::string_view filename, const Diffraction_Pattern& pat);

}  // namespace murv
