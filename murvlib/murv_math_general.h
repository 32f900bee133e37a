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
#include "runtime/state_registry.h"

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
inline const fio::Registered_State math_general_state_registration{"math_general_state", fio::State_Scope::Library, [] { math_general_state.reset(); }};

// The names the module's routines use for its state.
inline float& epsg = math_general_state.epsg;
inline fio::ModuleError& err_mathgen = math_general_state.err_mathgen;

void set_epsg(float eps);   // epsg = eps
void set_epsg_default();    // epsg = 1e-5
void init_err_mathgen();    // flag false, message blank

// ==== Degree trigonometry, Bessel functions and scalar tests ===========================

// Trigonometry in degrees. The forward functions take an angle in degrees; the single-
// precision members evaluate in double and round the result. The inverse functions return
// degrees; an argument beyond +-1 gives the boundary angle (0 or 180, 90 or -90).
double acosd_dp(double x);
float acosd_sp(float x);
double asind_dp(double x);
float asind_sp(float x);
double atand_dp(double x);
float atand_sp(float x);
double atan2d_dp(double y, double x);  // direction of the point (x, y), -180 to 180
float atan2d_sp(float y, float x);
double cosd_dp(double x);
float cosd_sp(float x);
double sind_dp(double x);
float sind_sp(float x);
double tand_dp(double x);
float tand_sp(float x);

// Bessel functions of the first kind J0, J1 and Jn (n >= 0; a negative order gives
// (-1)^n J|n|).
float bessj0(float x);
float bessj1(float x);
float bessj(int32_t n, float x);

int32_t factorial(int32_t n);       // |n|!, exact up to |n| = 12 (wraps modulo 2^32 beyond)
// The k-th positive root x (k = 1 the largest) of the Legendre polynomial P_n, by Newton's
// method, with its Gauss-Legendre weight w.
void legendre_root(int32_t n, int32_t k, double& x, double& w);
int32_t pgcd(int32_t a, int32_t b);  // greatest common divisor (of the magnitudes)
int32_t ppcm(int32_t a, int32_t b);  // least common multiple; the larger one when the smaller <= 1

// |x| <= epsg, and the modulus of z (formed in double) <= epsg.
bool negligibler(float x);
bool negligiblec(std::complex<float> z);

// Angle of the point (x, y) in radians; the overloads with the degree flag (its value is
// not read) give degrees. Both coordinates below 1e-5 in magnitude give 0.
void rtan_dp(double y, double x, double& angle);
void rtan_dp(double y, double x, double& angle, std::string_view deg);
void rtan_sp(float y, float x, float& angle);
void rtan_sp(float y, float x, float& angle, std::string_view deg);

// ==== Vector and matrix tests, norms and ordered searches ==============================

// Proportionality of a and b over their first n components (components within epsg count
// as zero). n <= 0 gives true; n beyond either vector's length gives false.
bool co_linear_c(std::span<const std::complex<float>> a, std::span<const std::complex<float>> b, int32_t n);
bool co_linear_i(std::span<const int32_t> a, std::span<const int32_t> b, int32_t n);
bool co_linear_r(std::span<const float> a, std::span<const float> b, int32_t n);

// True when no prime of the built-in table (the first 1000, up to 7919) divides every
// component; bound limits the primes tried to those up to the first prime >= bound.
bool co_prime(std::span<const int32_t> v);
bool co_prime(std::span<const int32_t> v, int32_t bound);
// cop = v with every common table prime divided out; f (when given) = product of the
// primes removed. cop must have v's length (only the common leading part is used otherwise).
void co_prime_vector(std::span<const int32_t> v, std::span<int32_t> cop, int32_t* f = nullptr);

// Equality of the first n components or the leading n x n blocks: exact for integers,
// within epsg for reals. n <= 0 gives true; n beyond an operand's extent gives false.
bool equal_matrix_i(fio::MatrixView<const int32_t> a, fio::MatrixView<const int32_t> b, int32_t n);
bool equal_matrix_i(const fio::Mat3i& a, const fio::Mat3i& b, int32_t n);
bool equal_matrix_r(fio::MatrixView<const float> a, fio::MatrixView<const float> b, int32_t n);
bool equal_matrix_r(const fio::Mat3f& a, const fio::Mat3f& b, int32_t n);
bool equal_vector_i(std::span<const int32_t> a, std::span<const int32_t> b, int32_t n);
bool equal_vector_r(std::span<const float> a, std::span<const float> b, int32_t n);

// sqrt(sum of x(i)^2) over the first n components (at most x's length), without overflow
// or underflow.
float euclidean_norm(int32_t n, std::span<const float> x);

// 1-based position of the first largest / smallest element; 1 for an empty array. NaNs never win.
int32_t imaxloc_i(std::span<const int32_t> a);
int32_t imaxloc_r(std::span<const float> a);
int32_t iminloc_i(std::span<const int32_t> a);
int32_t iminloc_r(std::span<const float> a);

// Position j in 1..n of an ascending array with xx(j) < x <= xx(j+1); 1 for x <= xx(1) (and for
// a NaN x), n for x >= xx(n). n is cut to the array's length; an empty array gives 0.
int32_t locate_i(std::span<const int32_t> xx, int32_t n, int32_t x);
int32_t locate_r(std::span<const float> xx, int32_t n, float x);
int32_t locate_ib(std::span<const int32_t> xx, int32_t x);
int32_t locate_rb(std::span<const float> xx, float x);

// Each component u(i) + 10 (in single precision) minus its integer part: [0, 1) above -10.
void modulo_lat(std::span<const float> u, std::span<float> out);
std::array<float, 3> modulo_lat(const std::array<float, 3>& u);

// sqrt(x' G x) and x' G y through a metric matrix G (n x n, n the length of x); a shape
// mismatch gives the smallest normal float, 1.1754944e-38.
float norm_i(std::span<const int32_t> x, fio::MatrixView<const float> g);
float norm_i(std::span<const int32_t> x, const fio::Mat3f& g);
float norm_r(std::span<const float> x, fio::MatrixView<const float> g);
float norm_r(std::span<const float> x, const fio::Mat3f& g);
float scalar_i(std::span<const int32_t> x, std::span<const int32_t> y, fio::MatrixView<const float> g);
float scalar_i(std::span<const int32_t> x, std::span<const int32_t> y, const fio::Mat3f& g);
float scalar_r(std::span<const float> x, std::span<const float> y, fio::MatrixView<const float> g);
float scalar_r(std::span<const float> x, std::span<const float> y, const fio::Mat3f& g);

// Whole numbers within epsg (through the nearest 32-bit integer); empty arrays give true.
bool zbelongn(float x);
bool zbelongv(std::span<const float> v);
bool zbelongm(fio::MatrixView<const float> m);
bool zbelongm(const fio::Mat3f& m);

// ==== LU decomposition, determinants and matrix inversion ==============================

// None of these touches err_mathgen: a singular matrix is reported through `singular`.
// Matrices are column-major views; n is the number of rows of a unless given.

// Replaces a (n x n, n = rows) by its LU factors with scaled partial pivoting: multipliers of
// the unit lower triangle below the diagonal, U on and above it. d = +1/-1 by the parity of the
// row exchanges; indx(j) = the row exchanged with row j at step j. A row of magnitude <= 1e-20
// leaves a unchanged; a pivot <= 1e-20 is set to 1e-20 and the elimination stops there. A view
// with fewer columns than rows, or an indx shorter than n, is reported singular untouched.
void lu_decomp(fio::MatrixView<float> a, float& d, bool& singular, std::span<int32_t> indx);
void lu_decomp(fio::MatrixView<float> a, float& d, bool& singular);
// Solves A x = b with the factors and exchange record of lu_decomp; b receives x. A b or indx
// shorter than n, or an exchange entry outside 1..n, leaves b unchanged.
void lu_backsub(fio::MatrixView<const float> a, std::span<const int32_t> indx, std::span<float> b);
// Determinant of the leading n x n block of a, as d * signs * exp(sum of ln|u(i,i)|) in single
// precision (0 when singular, +-infinity or 0 beyond the float range). An n beyond the array
// gives 0.
void determinant_r(fio::MatrixView<const float> a, int32_t n, float& determ);
// |det|^2 of the leading n x n block of a complex matrix, from the real matrix of order 2n.
void determinant_c(fio::MatrixView<const std::complex<float>> a, int32_t n, float& determ);
// b = inverse of the leading n x n block of a (n = rows of a); a may be the same storage as b.
// singular = true when the decomposition fails or |det| <= 1e-30: b then holds the factors.
// perm receives the exchange record. A b smaller than n x n or a view with fewer columns than
// rows is reported singular with b untouched.
void invert_matrix(fio::MatrixView<const float> a, fio::MatrixView<float> b, bool& singular,
                   std::span<int32_t> perm);
void invert_matrix(fio::MatrixView<const float> a, fio::MatrixView<float> b, bool& singular);
// In-place Gauss-Jordan inversion of the leading n x n block with complete pivoting; no test
// for singularity (a zero pivot gives infinities or NaNs). An n beyond the array does nothing.
void matinv(fio::MatrixView<float> a, int32_t n);

// ==== Eigenvalues of symmetric and Hermitian matrices ==================================

// Householder tridiagonalisation and the QL algorithm with implicit shifts, in single
// precision; zero tests use the absolute threshold 1e-12 and at most 40 QL iterations are spent
// on one eigenvalue. Only the leading n x n block of a matrix is used.

// Eigenvalues of the symmetric leading n x n block of a, in descending order (the whole
// eigenvalue vector is zeroed first); column j of eigenvectors (rows 1..n) is the unit
// eigenvector of eigenvalue j. A matrix, eigenvalue vector or eigenvector matrix smaller than
// n sets err_mathgen with the dimension message and leaves the outputs at zero / untouched.
// A non-converged eigenvalue sets " Too many iterations in TQLI1" (or TQLI2) in err_mathgen.
void Diagonalize_SYMM(fio::MatrixView<const float> a, int32_t n, std::span<float> eigenvalues,
                      fio::MatrixView<float> eigenvectors);
void Diagonalize_SYMM(fio::MatrixView<const float> a, int32_t n, std::span<float> eigenvalues);
// The same for a Hermitian matrix, through the real symmetric embedding of order 2n; the
// eigenvectors of a repeated eigenvalue are made orthonormal over the complex numbers.
void Diagonalize_HERM(fio::MatrixView<const std::complex<float>> a, int32_t n,
                      std::span<float> eigenvalues, fio::MatrixView<std::complex<float>> eigenvectors);
void Diagonalize_HERM(fio::MatrixView<const std::complex<float>> a, int32_t n,
                      std::span<float> eigenvalues);

// Tridiagonal form of the symmetric a: diagonal d(1..n), sub-diagonal e(2..n), e(1) = 0. tred1
// destroys a; tred2 replaces it by the orthogonal matrix of the reduction. Arrays smaller than
// n leave everything unchanged.
void tred1(fio::MatrixView<float> a, int32_t n, std::span<float> d, std::span<float> e);
void tred2(fio::MatrixView<float> a, int32_t n, std::span<float> d, std::span<float> e);
// Eigenvalues (unsorted, in d) of the tridiagonal matrix (d, e) as tred1/tred2 leave it; e is
// destroyed. TQLI2 turns z (the matrix of tred2, or the identity) into the eigenvector columns.
// Both clear err_mathgen first.
void TQLI1(std::span<float> d, std::span<float> e, int32_t n);
void TQLI2(std::span<float> d, std::span<float> e, int32_t n, fio::MatrixView<float> z);
// Descending selection sort of d(1..n); with io = 1 the columns of v (rows 1..n) move along.
void eigsrt(std::span<float> d, fio::MatrixView<float> v, int32_t n, int32_t io);

// ==== Singular value decomposition, rank and linear dependence =========================

// a (m x n) = U diag(w) V': a is replaced by U, w (n values, >= 0, unordered) and v (n x n, V
// itself). Golub-Reinsch; zero tests against the smallest normal number, at most 499 sweeps per
// value. Clears err_mathgen; a v that is not n x n or a w without n elements sets the dimension
// message (nothing touched), no convergence the convergence message (outputs as far as got).
void SVDcmp_sp(fio::MatrixView<float> a, std::span<float> w, fio::MatrixView<float> v);
void SVDcmp_dp(fio::MatrixView<double> a, std::span<double> w, fio::MatrixView<double> v);
// r = number of singular values of a strictly greater than tol (0 after a failed decomposition).
void rank_sp(fio::MatrixView<const float> a, float tol, int32_t& r);
void rank_dp(fio::MatrixView<const double> a, double tol, int32_t& r);
// sqrt(p^2 + q^2) without overflow.
float pythag_sp(float p, float q);
double pythag_dp(double p, double q);
// The matrix x(i) * y(j), size(x) rows by size(y) columns.
fio::Array<float, 2> outerprod_sp(std::span<const float> x, std::span<const float> y);
fio::Array<double, 2> outerprod_dp(std::span<const double> x, std::span<const double> y);
// info = true when a(1:na) is a linear combination of the rows (na = mb) or else of the columns
// (na = nb) of b(1:nb, 1:mb), decided by the rank (tolerance 1e-6) of a double-precision work
// matrix; also true, with err_mathgen set, when the counts are negative, exceed the arrays or
// fit neither case.
void Linear_DependentI(std::span<const int32_t> a, int32_t na, fio::MatrixView<const int32_t> b,
                       int32_t nb, int32_t mb, bool& info);
void Linear_DependentR(std::span<const float> a, int32_t na, fio::MatrixView<const float> b,
                       int32_t nb, int32_t mb, bool& info);
void Linear_DependentC(std::span<const std::complex<float>> a, int32_t na,
                       fio::MatrixView<const std::complex<float>> b, int32_t nb, int32_t mb, bool& info);

// ==== Sorting, splines, smoothing, swaps and traces ====================================

// Index sorts: arr(indx(1)) <= arr(indx(2)) <= ... over arr(1..n); arr is not changed.
// Quicksort with median-of-three partitions and straight insertion for runs of up to 7 entries
// (equal values keep their order within such a run; the sort is not stable otherwise). Both
// clear err_mathgen; a partition-stack overflow sets " NSTACK too small in SORT", an n beyond
// arr or indx sets a dimension message and leaves indx untouched.
void sort_i(std::span<const int32_t> arr, int32_t n, std::span<int32_t> indx);
void sort_r(std::span<const float> arr, int32_t n, std::span<int32_t> indx);
// q(1..n) = p(1..n) ordered by ascending id(p(i)), stable (a counting sort over the value range
// of the whole id). Entries of p outside id, or an n beyond p or q, set err_mathgen and leave q
// untouched.
void in_sort(std::span<const int32_t> id, int32_t n, std::span<const int32_t> p, std::span<int32_t> q);

// Quicksort of fixed-width texts in ascending character-code order (blank-padded comparison),
// with the first element of each part as pivot. partition makes one step of it: afterwards
// a(1..marker-1) <= a(marker..) element by element.
template <std::size_t N>
void partition(std::span<fio::FStr<N>> a, int32_t& marker);
template <std::size_t N>
void sort_strings(std::span<fio::FStr<N>> a);
// The same on texts of one declared length held as std::string (shorter ones compare as if
// padded with blanks).
void partition(std::span<std::string> a, int32_t& marker);
void sort_strings(std::span<std::string> a);

// Second derivatives y2(1..n) of the cubic spline through (x, y), x strictly ascending: yp1 and
// ypn are the end slopes, a value above 1e30 asking for a natural end (zero second derivative).
// second_derivative takes the end chords' slopes. Fewer than 2 knots give y2 = 0; arrays
// shorter than n set err_mathgen and are not written.
void spline(std::span<const float> x, std::span<const float> y, int32_t n, float yp1, float ypn,
            std::span<float> y2);
void second_derivative(std::span<const float> x, std::span<const float> y, int32_t n, std::span<float> y2);
// Value at x of the spline (xa, ya, y2a); outside the table the end intervals' cubics are used.
// One knot gives its ordinate, none 0.
void splint(std::span<const float> xa, std::span<const float> ya, std::span<const float> y2a,
            int32_t n, float x, float& y);
// First derivatives of the spline at the knots, by central differences over half steps.
void first_derivative(std::span<const float> x, std::span<const float> y, int32_t n,
                      std::span<const float> y2, std::span<float> d1y);

// niter passes of the fixed-weight smoothing filter (weights 10, 5, 1 at distances 1, 2, 3; the
// point itself excluded) over y(1..n), n >= 6. Without ys the passes replace y; with ys, y is
// left unchanged and ys receives the result of the niter passes. Fewer than 6 points (or n
// beyond the arrays) change nothing.
void smoothingvec(std::span<float> y, int32_t n, int32_t niter);
void smoothingvec(std::span<const float> y, int32_t n, int32_t niter, std::span<float> ys);

// N equally spaced points from x1 to xn into the columns of xp (2 x N): all xp is zeroed first,
// and stays zero for N <= 1 or a segment shorter than 1e-4. An xp with fewer than 2 rows or N
// columns is only zeroed.
void points_in_line2d(const std::array<float, 2>& x1, const std::array<float, 2>& xn, int32_t n,
                      fio::MatrixView<float> xp);

// Sum of a(i,i) over i = 1..min(rows, columns).
int32_t trace_i(fio::MatrixView<const int32_t> a);
int32_t trace_i(const fio::Mat3i& a);
float trace_r(fio::MatrixView<const float> a);
float trace_r(const fio::Mat3f& a);
std::complex<float> trace_c(fio::MatrixView<const std::complex<float>> a);

// Exchanges. The array forms exchange the elements the two arguments have in common (they are
// meant to have one shape); the masked forms only where the mask is true.
void swap_c(std::complex<float>& a, std::complex<float>& b);
void swap_cv(std::span<std::complex<float>> a, std::span<std::complex<float>> b);
void swap_cm(fio::MatrixView<std::complex<float>> a, fio::MatrixView<std::complex<float>> b);
void swap_i(int32_t& a, int32_t& b);
void swap_iv(std::span<int32_t> a, std::span<int32_t> b);
void swap_im(fio::MatrixView<int32_t> a, fio::MatrixView<int32_t> b);
void swap_r(float& a, float& b);
void swap_rv(std::span<float> a, std::span<float> b);
void swap_rm(fio::MatrixView<float> a, fio::MatrixView<float> b);
void masked_swap_r(float& a, float& b, bool mask);
void masked_swap_rv(std::span<float> a, std::span<float> b, std::span<const bool> mask);
void masked_swap_rm(fio::MatrixView<float> a, fio::MatrixView<float> b, fio::MatrixView<const bool> mask);

// ---- string quicksort (templates) ----
namespace detail_sort {
// a <= b as blank-padded texts, by unsigned character codes.
inline int compare_padded(std::string_view a, std::string_view b) {
  std::size_t n = a.size() > b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char ca = i < a.size() ? static_cast<unsigned char>(a[i]) : ' ';
    unsigned char cb = i < b.size() ? static_cast<unsigned char>(b[i]) : ' ';
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}
template <class S>
std::string_view text_of(const S& s) {
  if constexpr (requires { s.view(); }) return s.view();
  else return std::string_view(s);
}
// One partition step with the first element as pivot; 1-based marker.
template <class S>
void partition_texts(std::span<S> a, int32_t& marker) {
  const S x = a[0];
  std::ptrdiff_t i = 0, j = std::ptrdiff_t(a.size()) + 1;
  for (;;) {
    --j;
    while (compare_padded(text_of(a[std::size_t(j - 1)]), text_of(x)) > 0) --j;
    ++i;
    while (compare_padded(text_of(a[std::size_t(i - 1)]), text_of(x)) < 0) ++i;
    if (i < j) {
      std::swap(a[std::size_t(i - 1)], a[std::size_t(j - 1)]);
    } else {
      marker = int32_t(i == j ? i + 1 : i);
      return;
    }
  }
}
// Recurses into the smaller part and loops on the larger one, so that the depth stays
// logarithmic also for already ordered input; the parts are disjoint, so the order in which
// they are finished does not change the result.
template <class S>
void sort_texts(std::span<S> a) {
  while (a.size() > 1) {
    int32_t marker = 0;
    partition_texts(a, marker);
    auto left = a.first(std::size_t(marker - 1));
    auto right = a.subspan(std::size_t(marker - 1));
    if (left.size() < right.size()) {
      sort_texts(left);
      a = right;
    } else {
      sort_texts(right);
      a = left;
    }
  }
}
}  // namespace detail_sort

template <std::size_t N>
void partition(std::span<fio::FStr<N>> a, int32_t& marker) {
  if (a.empty()) {
    marker = 1;
    return;
  }
  detail_sort::partition_texts(a, marker);
}
template <std::size_t N>
void sort_strings(std::span<fio::FStr<N>> a) {
  detail_sort::sort_texts(a);
}
template <std::size_t N>
void partition(std::vector<fio::FStr<N>>& a, int32_t& marker) {
  partition(std::span<fio::FStr<N>>(a), marker);
}
template <std::size_t N>
void sort_strings(std::vector<fio::FStr<N>>& a) {
  sort_strings(std::span<fio::FStr<N>>(a));
}

}  // namespace murv
