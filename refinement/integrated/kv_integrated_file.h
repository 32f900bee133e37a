// The integrated-intensity file (".int") of a phase in a pattern and its reader: single-crystal
// F^2 or F, flipping ratios of polarised neutrons and integrated intensities of powder peak
// clusters, stored from row MaxREFLX down with their correction factors and the observation
// statistics (state/kv_integrated.h); the angular functions of the Becker-Coppens extinction
// model and the Lorentz-polarisation-absorption factor of a powder cluster.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

// Becker-Coppens A(theta) and B(theta) of a Gaussian and of a Lorentzian mosaic distribution,
// as functions of x = cos 2theta.
float Becker_Coppens_Gauss_A(float x);
float Becker_Coppens_Gauss_B(float x);
float Becker_Coppens_Lorentz_A(float x);
float Becker_Coppens_Lorentz_B(float x);

// The factor of a powder cluster: cylinder absorption exp(-(1.7133 - 0.0368 q) muR +
// (0.0927 + 0.375 q) muR^2) over 2 q cos theta, times the polarisation term for Jtyp 0 and 2
// ((1 - K) + K cos^2 2theta when K > 0, else 1 + cos2m cos^2 2theta). q = sin^2 theta,
// cth = cos theta, cos2m = cos^2 2theta of the monochromator, K the polarisation constant.
void Powder_LPA_Factor(int32_t Jtyp, float cos2m, float K, float muR, float q, float cth, float& factor);

// Reads the integrated-intensity file of phase ph in pattern p (opened as kind 6 of the run-file
// opener) into the top rows of the pattern's reflection arrays, with the statistics, and writes
// its report to the listing. Every fault it finds stops the run through the stop box.
void Read_Integrated_Intensities(int32_t p, int32_t ph);

// ---- the format of the reflection lines ----------------------------------------------------

// The number of real fields of a format text: for every "f" or "F" after the first and before
// the last character, the repeat count between it and the last comma before it (1 when there
// is none or it does not read as an integer).
int32_t int_format_real_fields(std::string_view fmt);
// The format with `missing` further real fields: its final ")" replaced by "," + the count (one
// digit) + "f8.0)". Unchanged when missing is not positive.
std::string int_extended_format(std::string_view fmt, int32_t missing);

}  // namespace kv
