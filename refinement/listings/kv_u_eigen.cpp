// Principal axes of an atom's displacement ellipsoid, from its six betas.
#include <array>
#include <cmath>

#include "murvlib/murv_math_3d.h"
#include "murvlib/murv_math_general.h"
#include "refinement/listings/kv_listing_detail.h"
#include "refinement/listings/kv_results.h"
#include "refinement/state/kv_model.h"

namespace kv {

using namespace listing_detail;

namespace {
constexpr float Two_Pi2 = 19.739208f;    // 2 pi^2
constexpr float Eight_Pi2 = 78.956835f;  // 8 pi^2
}  // namespace

// The six betas come in the order 11, 22, 33, 12, 13, 23. Axes and sizes are printed for any
// matrix, the R.M.S. table only when no eigenvalue is negative.
void Write_U_Eigen(int32_t phase, std::span<const float, 6> beta) {
  const murv::Crystal_Cell& cell = ph(phase).Phase_Cell;
  const fio::Mat3f& m = cell.Cr_Orth_cel;
  fio::Mat3f b;
  b(1, 1) = beta[0], b(2, 2) = beta[1], b(3, 3) = beta[2];
  b(1, 2) = b(2, 1) = beta[3];
  b(1, 3) = b(3, 1) = beta[4];
  b(2, 3) = b(3, 2) = beta[5];
  b = b / Two_Pi2;
  // Moves the tensor to orthogonal axes; the product stays symmetric, as the diagonalisation
  // needs.
  const fio::Mat3f u = m * b * fio::transposed(m);
  murv::Vec3f lambda{};
  fio::Mat3f e;
  murv::matrix_diageigen(u, lambda, e);
  // The betas are taken as multiplied by 10^4, and this brings the eigenvalues to square
  // angstroms.
  for (float& l : lambda) l *= 1.0e-4f;

  out("(/,a)", "    U-Eigen Value (A**2) ----      Eigen vector(Orth. syst.)");
  for (int k = 1; k <= 3; ++k)
    out("(1(5x,f10.5,a,3(1x,f10.5)))", lambda[std::size_t(k - 1)], "          ----", e(1, k), e(2, k), e(3, k));
  bool definite = true;
  for (float l : lambda)
    if (l < 0.0f) {
      out("(/,a)", "   -> Matrix U non-positive definite! ");
      definite = false;
    }
  const float uequiv = (lambda[0] + lambda[1] + lambda[2]) / 3.0f;
  out("(/,a,f8.4)", "    Isotropic temperature factor Uequiv(A**2): ", uequiv);
  out("(a,f8.4,/)", "    Isotropic temperature factor Bequiv(A**2): ", Eight_Pi2 * uequiv);
  // The square roots below need eigenvalues of zero or more.
  if (!definite) return;
  out("(a)", "     R.M.S. in ANGSTROMS ------       Angles with A, B, C");
  for (int k = 1; k <= 3; ++k) {
    std::array<float, 3> ang{};
    for (int j = 1; j <= 3; ++j) {
      const float len = cell.cell_len[std::size_t(j - 1)];
      float c = 0.0f;
      // Column j of m over the length of cell axis j is a unit vector, so the sum is the cosine
      // between that axis and eigenvector k.
      for (int i = 1; i <= 3; ++i) c += m(i, j) / len * e(i, k);
      // Rounding can give 1.0000001, which has no arc cosine.
      c = std::fmax(-1.0f, std::fmin(1.0f, c));
      ang[std::size_t(j - 1)] = murv::acosd_sp(c);
    }
    out("(1(5x,f10.5,a,3(1x,f10.3)))", std::sqrt(lambda[std::size_t(k - 1)]), "          ----", ang[0], ang[1],
        ang[2]);
  }
  out("(a)", " ");
}

}  // namespace kv
