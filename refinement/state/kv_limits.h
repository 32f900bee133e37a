// Sizes of the refinement state: the fixed limits of the records and tables, the dynamic
// dimensions that the dimension file sets for each run, and the small fixed-size array type
// the records use for their bounded tables.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "runtime/array.h"  // fio::bounds_checked

namespace kv {

// Puts a record back to its default-constructed state: every record of the engine resets this
// way, so a field added later is reset without a list to extend. The blank record is made once
// (some records are large) and copied, never built on the stack.
template <class T>
void reset_record(T& r) {
  static const T blank{};
  r = blank;
}

// ---- fixed limits (the listings print the first twenty as "fixed array sizes") ------------

inline constexpr int32_t NPATT = 50;    // patterns
inline constexpr int32_t NPHT = 16;     // phases
inline constexpr int32_t NATS = 830;    // atoms of all phases in one list
inline constexpr int32_t MPAR = 800;    // phase slots per phase and pattern
inline constexpr int32_t NGL = 300;     // global slots per pattern
inline constexpr int32_t NAT_P = 64;    // slots per atom
inline constexpr int32_t N_EQ = 48;     // operators or propagation vectors per phase
inline constexpr int32_t NMAGM = 8;     // magnetic-matrix sets
inline constexpr int32_t NBASIS = 12;   // basis functions of an atom (9 in use)
inline constexpr int32_t NIREPS = 9;    // representations per run
inline constexpr int32_t NCONST = 500;  // soft restraints per kind and phase
inline constexpr int32_t N_LINC = 30;   // linear restraints
inline constexpr int32_t IEXCL = 30;    // excluded regions per pattern
inline constexpr int32_t IBACP = 277;   // background points; positions 0..IBACP
inline constexpr int32_t N_SPE = 16;    // species per pattern
inline constexpr int32_t N_FORM = 60;   // points of a form-factor table
inline constexpr int32_t NPR = 150;     // points of a numerical profile
inline constexpr int32_t INPR = 25;     // numerical shapes
inline constexpr int32_t NPRC = 150;    // terms of the correction table
inline constexpr int32_t NSOL = 10;     // stored solutions

// Other fixed sizes of the records.
inline constexpr int32_t N_COMMAND_LINES = 20;   // COMMANDS lines of 132 characters per phase
inline constexpr int32_t N_SYM_LINES = 960;      // symmetry lines of 256 characters per phase
inline constexpr int32_t N_OP_TEXTS = 48;        // operator texts of 80 characters
inline constexpr int32_t N_DOMAIN_SETS = 3;      // magnetic-domain sets per run
inline constexpr int32_t N_DOMAINS = 24;         // domains per set
inline constexpr int32_t N_FF_OBJECTS = 50;      // SASH records and multipolar local frames
inline constexpr int32_t N_MODE_AMPLITUDES = 703;  // mode amplitudes per phase (800 - 97)
inline constexpr int32_t N_DEP_WAVES = 6;        // dependent waves per atom
inline constexpr int32_t N_BKG_PROFILES = 10;    // extra background profiles
inline constexpr int32_t N_LR_TERMS = 10;        // terms of a linear restraint
inline constexpr int32_t N_BV_IONS = 16;         // bond-valence cations and anions
inline constexpr int32_t N_CONTENT = 16;         // CONTENT entries
inline constexpr int32_t N_SIZE_CONDITIONS = 10; // size and shift conditions per phase

// ---- dynamic dimensions ------------------------------------------------------------------

// Array sizes of one run, read from the dimension file when a control file is read, valid to
// the end of the run. The standard values stand when no file gives them.
struct Dimensions {
  static constexpr int32_t Standard_MaxPOINT = 70000;
  static constexpr int32_t Standard_MaxREFLX = 20000;
  static constexpr int32_t Standard_MaxPARAM = 500;
  static constexpr int32_t Standard_MaxOVERL = 2024;

  int32_t MaxPOINT = Standard_MaxPOINT;  // points per pattern
  int32_t MaxREFLX = Standard_MaxREFLX;  // reflections per pattern ("MaxREFLT" in the listing)
  int32_t MaxPARAM = Standard_MaxPARAM;  // refined parameters
  int32_t MaxOVERL = Standard_MaxOVERL;  // ring of overlapping reflections
  int32_t npatt = 1;                     // patterns of the run (1 without an NPATT line)

  void reset() { reset_record(*this); }
};
// The single instance, made on first use; inline, so the hot loops of the cycle reach it
// without a call.
inline Dimensions& dims() {
  static Dimensions d;
  return d;
}

// ---- fixed-size arrays inside records ---------------------------------------------------

// A table of fixed extents with a lower and an upper bound per dimension, given in pairs
// (Fixed<float, 0, 277> is (0:277); Fixed<int32_t, 1, 16, 0, 48> is (16, 0:48)), the first
// index fastest as the formulas of the records index them. Plain storage: records holding
// these copy and clear as one block. Bounds are checked when KV_BOUNDS_CHECK is set.
template <class T, int... LoHi>
class Fixed {
  static_assert(sizeof...(LoHi) % 2 == 0 && sizeof...(LoHi) >= 2, "bounds come in pairs");
  static constexpr std::size_t R = sizeof...(LoHi) / 2;
  static constexpr std::array<int, 2 * R> b_{LoHi...};
  static constexpr std::size_t count() {
    std::size_t n = 1;
    for (std::size_t d = 0; d < R; ++d) n *= std::size_t(b_[2 * d + 1] - b_[2 * d] + 1);
    return n;
  }

 public:
  static constexpr std::size_t size() { return count(); }
  static constexpr int lbound(int d) { return b_[std::size_t(2 * (d - 1))]; }
  static constexpr int ubound(int d) { return b_[std::size_t(2 * (d - 1) + 1)]; }

  template <class... I>
  constexpr T& operator()(I... i) {
    static_assert(sizeof...(I) == R, "wrong number of indices");
    return a_[offset({int(i)...})];
  }
  template <class... I>
  constexpr const T& operator()(I... i) const {
    static_assert(sizeof...(I) == R, "wrong number of indices");
    return a_[offset({int(i)...})];
  }
  constexpr void fill(const T& v) { a_.fill(v); }
  constexpr T* begin() { return a_.data(); }
  constexpr T* end() { return a_.data() + a_.size(); }
  constexpr const T* begin() const { return a_.data(); }
  constexpr const T* end() const { return a_.data() + a_.size(); }
  constexpr T* data() { return a_.data(); }
  friend constexpr bool operator==(const Fixed&, const Fixed&) = default;

 private:
  static constexpr std::size_t offset(std::array<int, R> idx) {
    std::size_t off = 0, stride = 1;
    for (std::size_t d = 0; d < R; ++d) {
      const int lo = b_[2 * d], hi = b_[2 * d + 1];
      if constexpr (fio::bounds_checked) {
        if (idx[d] < lo || idx[d] > hi) throw std::out_of_range("record index outside its bounds");
      }
      off += std::size_t(idx[d] - lo) * stride;
      stride *= std::size_t(hi - lo + 1);
    }
    return off;
  }
  std::array<T, count()> a_{};
};

// The 1-based forms.
template <class T, int N>
using Vec = Fixed<T, 1, N>;
template <class T, int N1, int N2>
using Mat = Fixed<T, 1, N1, 1, N2>;

}  // namespace kv
