// The refinement arrays: the 53 arrays sized for each run by the dimension file and the number
// of patterns, in the order of their allocation, with the byte count the listings print, and
// their order of release. The dimension-file reader, the allocation, the annealing form of Y
// and the fatal report of a failed allocation are in run/kv_array_allocation.h.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "refinement/state/kv_limits.h"
#include "runtime/array.h"
#include "runtime/fstr.h"

namespace kv {

// A logical stored in one byte (0 false, 1 true): elements can be referenced, unlike those of
// an array of bool.
using Logical1 = uint8_t;

// The Laue phase code of a reflection (Code_ph), an int8_t stored less one: its default, 1, is
// the zero byte, so that fresh storage holds the default without being written (a million
// codes at the standard dimensions). It converts to and from int8_t as the code itself.
class PhaseCode {
 public:
  constexpr PhaseCode() = default;
  constexpr PhaseCode(int32_t code) : less_one_(int8_t(int8_t(code) - 1)) {}
  constexpr operator int8_t() const { return int8_t(less_one_ + 1); }

 private:
  int8_t less_one_ = 0;
};

// The text of an integrated reflection (extraSXinfo): 60 characters, cut or padded with
// blanks as they are stored. A text never written is all zero bytes and reads as blanks, so
// that fresh storage holds blank texts without being written (1.2 MB at the standard
// dimensions).
class ReflectionText {
 public:
  static constexpr std::size_t Width = 60;
  ReflectionText() = default;
  ReflectionText(std::string_view v) { *this = v; }
  ReflectionText(const char* v) { *this = std::string_view(v); }
  ReflectionText& operator=(std::string_view v) {
    fio::detail::copy_padded(c_.data(), Width, v);
    return *this;
  }
  ReflectionText& operator=(const std::string& v) { return *this = std::string_view(v); }
  ReflectionText& operator=(const char* v) { return *this = std::string_view(v); }
  std::string_view view() const;
  std::string_view trimmed() const { return fio::trim_view(view()); }
  friend bool operator==(const ReflectionText& a, std::string_view b) { return fio::feq(a.view(), b); }
  friend bool operator==(const ReflectionText& a, const char* b) { return fio::feq(a.view(), b); }
  friend bool operator==(const ReflectionText& a, const ReflectionText& b) { return a.view() == b.view(); }

 private:
  std::array<char, Width> c_{};
};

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
  fio::Array<ReflectionText, 2> extraSXinfo;  // text of an integrated reflection
  fio::Array<WeightingRecord, 1> WGHT; // (n) weighting scheme 3; never resized
  fio::Array<int32_t, 2> MLT;           // multiplicity
  fio::Array<int32_t, 2> ICOD;          // special-reflection slot or integrated group
  fio::Array<int32_t, 2> IHKL;          // vector number
  fio::Array<PhaseCode, 2> Code_ph;    // (R, 50) Laue phase code, default 1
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

// Releases every allocated array of a in the release order; the flag becomes false. failed,
// when given, hears the label of an array whose release failed.
void release_refinement_arrays(Refinement_Arrays& a, void (*failed)(std::string_view label) = nullptr);

}  // namespace kv

// Both read as their defaults from zero bytes: arrays of them come zeroed from the allocator.
template <>
struct fio::detail::zero_is_default<kv::PhaseCode> : std::true_type {};
template <>
struct fio::detail::zero_is_default<kv::ReflectionText> : std::true_type {};
