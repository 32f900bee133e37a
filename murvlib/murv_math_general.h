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

// ==== Degree trigonometry, Bessel functions and scalar tests ===========================

// ==== Vector and matrix tests, norms and ordered searches ==============================

// ==== LU decomposition, determinants and matrix inversion ==============================

// ==== Eigenvalues of symmetric and Hermitian matrices ==================================

// ==== Singular value decomposition, rank and linear dependence =========================

// ==== Sorting, splines, smoothing, swaps and traces ====================================

}  // namespace murv
