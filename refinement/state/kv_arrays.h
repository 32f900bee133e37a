// The refinement arrays: the 53 arrays sized for each run by the dimension file and the number
// of patterns, in the order of their allocation, with the byte count the listings print, and
// their order of release. The dimension-file reader, the allocation, the annealing form of Y
// and the fatal report of a failed allocation are in run/kv_array_allocation.h.
#pragma once

#include <complex>
#include <cstdint>
#include <span>
#include <string_view>

#include "refinement/state/kv_limits.h"
#include "runtime/array.h"
#include "runtime/fstr.h"

namespace kv {

// A logical stored in one byte (0 false, 1 true): elements can be referenced, unlike those of
// an array of bool.
using Logical1 = uint8_t;

// The weighting scheme of a pattern: "refine" at the end of its WGHT line, coefficients a .. f.
struct WeightingRecord {
  bool Refine = false;
  float a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
};

// R = MaxREFLX, P = MaxPARAM, N = MaxPOINT, O = MaxOVERL, n = npatt. Each pattern's column of
// a per-pattern array is contiguous (the first index runs fastest).
struct Refinement_Arrays {
  // 1-14: parameters and their limits.
  fio::Array<fio::FStr<20>, 1> NAMPAR;  // (P) parameter names
  fio::Array<int32_t, 1> ILI;           // (P) limits row -> parameter
  fio::Array<int32_t, 1> NUMPAR;        // (P) 1 when a limits row names the parameter
  fio::Array<int32_t, 1> JPOUT;         // (P) boundary flag of a row; in the cycles the clamped
                                        //     parameters (negative: lower limit)
  fio::Array<int32_t, 1> IANA;          // (P) limit handled this cycle
  fio::Array<float, 1> SHF;             // (P) shift after the limits
  fio::Array<float, 1> VLIM1, VLIM2;    // (P) limits by parameter
  fio::Array<Logical1, 1> VL_Ch;        // (P) row converted to radians
  fio::Array<float, 1> DERIV;           // (P) derivatives
  fio::Array<float, 1> VX;              // (P) normal vector, then shifts; row: step given negative
  fio::Array<float, 1> DVX;             // (P) row step; in the cycles the applied shift
  fio::Array<float, 1> VALX, SVALX;     // (0:P) value and sigma by number; element 0 scratch
  // 15-20: normal matrix, overlap ring and solutions.
  fio::Array<float, 2> RJAC;            // (P, P) normal matrix (upper triangle), then covariance
  fio::Array<float, 1> TANN, TANN2, HSS;  // (O) per ring slot (k mod O) + 1
  fio::Array<float, 2> DERSTO;          // stored derivatives, parameter fastest: only via dersto()
  fio::Array<float, 2> SOLUC;           // (P, 10) search solutions
  // 21-45: reflections, (R, n) unless noted.
  fio::Array<Logical1, 2> SPEC_REF;     // special reflection
  fio::Array<int32_t, 2> IREFS;         // code word of a reflection
  fio::Array<fio::FStr<60>, 2> extraSXinfo;  // text of an integrated reflection
  fio::Array<WeightingRecord, 1> WGHT; // (n) weighting scheme 3; never resized
  fio::Array<int32_t, 2> MLT;           // multiplicity
  fio::Array<int32_t, 2> ICOD;          // special-reflection slot or integrated group
  fio::Array<int32_t, 2> IHKL;          // vector number
  fio::Array<int8_t, 2> Code_ph;        // (R, 50) Laue phase code, default 1
  fio::Array<float, 2> FF, FHASEN, HALFL, HALFG, GAM, GGI, CCI, ALFI, BETI, SL_I, DL_I, ASFA, BSFA, FOBS,
      SIGM, CORR;
  fio::Array<float, 3> REFS;            // (R, 6, n) six values per reflection
  fio::Array<std::complex<float>, 2> Mhv;  // (3, R) magnetic vector
  // 47-53: points, (N, n); Y and VAR (N, max(n, 2)); TXV (N + 1, n), its last row the
  // extrapolated abscissa of a full pattern.
  fio::Array<float, 2> TXV, Y, VAR, YC, BK;
  fio::Array<int32_t, 2> KR;            // first + R * last reflection of a point
  fio::Array<int32_t, 2> IWW;           // counters >= 1 (integrated: group codes)

  bool Refinement_Arrays_Allocated = false;
  // Approximate bytes of the arrays, the static part included (printed by the listing).
  int64_t Allocated_Memory = Static_Memory;
  static constexpr int64_t Static_Memory = 19038868;

  // The stored derivative of parameter j at ring slot `slot`.
  float& dersto(int32_t slot, int32_t j) { return DERSTO(j, slot); }

  // Every array released, the flag false, the counter at its static part.
  void reset();
};
// The single instance, made on first use; inline, so the hot loops of the cycle reach it
// without a call.
inline Refinement_Arrays& arrays() {
  static Refinement_Arrays a;
  return a;
}

// One array in the order of release, with the label of its message.
struct ArrayRelease {
  std::string_view label;
  bool (*allocated)(const Refinement_Arrays&);
  void (*release)(Refinement_Arrays&);
};
std::span<const ArrayRelease> release_order();

// The two arrays whose every element a run writes at its start (the texts of the integrated
// reflections, blank, and the Laue phase codes, 1: about 2 MB at the standard dimensions) keep
// their storage when they are released. The next allocation with the same bounds takes it
// back and writes the initial values into pages that are already mapped, where fresh storage
// would be mapped again page by page as the values are written.
fio::Array<fio::FStr<60>, 2>& spare_extra_info();
fio::Array<int8_t, 2>& spare_phase_codes();

// Releases every allocated array of a in the release order; the flag becomes false. failed,
// when given, hears the label of an array whose release failed.
void release_refinement_arrays(Refinement_Arrays& a, void (*failed)(std::string_view label) = nullptr);

}  // namespace kv
