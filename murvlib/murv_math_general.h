// Mathematics of general use: degree trigonometry, special functions, tolerance tests on
// numbers, vectors and matrices, dense linear algebra (LU, inversion, symmetric and Hermitian
// eigenvalues, singular values), sorting, splines, smoothing and traces.
#pragma once

#include <complex>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "runtime/runtime.h"

namespace murv {

// ==== Module state: error state and tolerance ==========================================
// (owned by the scalar-functions section below)

// The module's tolerance `epsg` (1e-5 unless a caller widens it with set_epsg) and its error
// state `err_mathgen` (flag and 150-character message, blank when clear). Both outlive calls
// and are shared by every routine of the module; reset() restores the start-up state.
inline constexpr float epsg_default = 1.0e-5f;

struct Math_General_State {
  float epsg = epsg_default;
  fio::ModuleError err_mathgen;
  void reset() {
    epsg = epsg_default;
    err_mathgen.clear();
  }
};
inline Math_General_State math_general_state;

// The names the module's routines use for its state.
inline float& epsg = math_general_state.epsg;
inline fio::ModuleError& err_mathgen = math_general_state.err_mathgen;

void set_epsg(float eps);   // epsg = eps
void set_epsg_default();    // epsg = 1e-5
void init_err_mathgen();    // flag false, message blank

// ==== Degree trigonometry, Bessel functions and scalar tests ===========================

// ==== Vector and matrix tests, norms and ordered searches ==============================

// ==== LU decomposition, determinants and matrix inversion ==============================

// ==== Eigenvalues of symmetric and Hermitian matrices ==================================

// ==== Singular value decomposition, rank and linear dependence =========================

// ==== Sorting, splines, smoothing, swaps and traces ====================================

}  // namespace murv
