// Strain, size and hkl-dependent shift of one reflection, with their parameter derivatives.
// Every formula is closed; the harmonic models share one table of functions per Laue class,
// the quartic strain forms and the shift's quartic forms one table of terms.
#include "refinement/cycle/kv_microstructure.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "murvlib/murv_crystal_metrics.h"
#include "refinement/reflections/kv_reflection_lists.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_param_values.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_state.h"
#include "runtime/numeric.h"

namespace kv {

namespace {

constexpr float deg_rad = 0.017453292f;
constexpr int32_t Uni_Cw = 0, Uni_Tof = 1, Uni_Energy = 2;  // data kinds of a pattern
// The strain and size blocks start at the row named here, so their coefficient i is row first - 1
// + i. Row_Shift_Coeff is the row before its block: coefficient i of the shift is row 63 + i, with
// the quadratic terms in rows 64 to 69 and the quartic ones from row 70.
constexpr int32_t Row_Strain1 = 18, Row_Size1 = 51, Row_Shift1 = 38, Row_Shift_Coeff = 63;

// A null deriv means that the caller wants the value alone; clear and put then do nothing.
// Otherwise the array must hold Micro_Deriv_Count values.
void clear(float* deriv) {
  if (deriv) std::fill_n(deriv, Micro_Deriv_Count, 0.0f);
}
// Slots count from 1, like the coefficients, and i is not checked against Micro_Deriv_Count. The
// largest set is the triclinic shift, with 6 quadratic and 15 quartic terms, so slot 21 must
// exist.
void put(float* deriv, int32_t i, float v) {
  if (deriv) deriv[i - 1] = v;
}

// h.G*.t as the upper-triangle sum of Q(i,j) (h_i t_j + t_i h_j) / 2.
float form_product(const fio::Mat3f& Q, const float* h, const float* t) {
  // A diagonal pair gives Q(i,i) h_i t_i, an off-diagonal pair Q(i,j) times half of the two mixed
  // products. Q must therefore hold the doubled metric element above its diagonal, as in 1/d^2 =
  // sum of Q(i,j) h_i h_j for i <= j. The lower triangle is not read.
  float s = 0.0f;
  for (int32_t i = 1; i <= 3; ++i)
    for (int32_t j = i; j <= 3; ++j)
      s += Q(i, j) * (h[i - 1] * t[j - 1] + t[i - 1] * h[j - 1]) * 0.5f;
  return s;
}

// The first d-spacing coefficient of a time-of-flight pattern and the calibration line's one
// of an energy-dispersive pattern.
float tof_dtt1(int32_t p) { return pat(p).Dtt1_Total; }
float energy_dtt1(int32_t p) { return params().Global_Values(GS_Dtt1, p); }

// The quartic terms of Laue class laue (-2 for 2/m with c unique); their number, 0 outside.
int32_t quartic_terms(int32_t laue, float h, float k, float l, float* T) {
  const float h2 = h * h, k2 = k * k, l2 = l * l;
  // H is (h^2 + k^2 + h k)^2 multiplied out, the fourth-order form that a sixfold or threefold
  // axis keeps: for h = k = 1 it is 1 + 1 + 3 + 2 + 2 = 9 = 3^2.
  const float H = h2 * h2 + k2 * k2 + 3.0f * h2 * k2 + 2.0f * h2 * h * k + 2.0f * h * k2 * k;
  int32_t n = 0;
  // The place of a term in T is the number of its coefficient. The comma operator evaluates from
  // left to right, so the written order of the calls below fixes which parameter row belongs to
  // which term; reordering them would reassign refined values.
  auto t = [&](float v) { T[n++] = v; };
  switch (laue) {
    case 1:
      // The triclinic class has the longest list, 15 terms, which sets the size that a caller's T
      // needs.
      t(h2 * h2), t(k2 * k2), t(l2 * l2), t(h2 * k2), t(h2 * l2), t(k2 * l2), t(h2 * k * l), t(h * k2 * l),
          t(h * k * l2), t(h2 * h * k), t(h2 * h * l), t(h * k2 * k), t(h * l2 * l), t(k * l2 * l), t(k2 * k * l);
      break;
    case 2:
      t(h2 * h2), t(k2 * k2), t(l2 * l2), t(h2 * k2), t(h2 * l2), t(k2 * l2), t(h * k2 * l), t(h2 * h * l),
          t(h * l2 * l);
      break;
    case -2:
      t(h2 * h2), t(k2 * k2), t(l2 * l2), t(h2 * k2), t(h2 * l2), t(k2 * l2), t(h * k * l2), t(h2 * h * k),
          t(h * k2 * k);
      break;
    case 3: t(h2 * h2), t(k2 * k2), t(l2 * l2), t(h2 * k2), t(h2 * l2), t(k2 * l2); break;
    case 4: case 5: t(h2 * h2 + k2 * k2), t(l2 * l2), t(h2 * k2), t((h2 + k2) * l2); break;
    // The last term takes the same value on indices related by the threefold axis: (1,0,1) gives
    // 1/1.5 = 0.667, and its equivalent (0,-1,1) gives (0 + 1)/1.5, the same.
    case 6: case 7:
      // The trigonal term with (h^3 - k^3) l: h^3 l alone is not kept by the threefold axis.
      t(H), t(l2 * l2), t((h2 + k2 + h * k) * l2), t(h2 * k * l - h * k2 * l + (h2 * h - k2 * k) * l / 1.5f);
      break;
    case 8: case 9: case 10: case 11: case 12: t(H), t(l2 * l2), t((h2 + k2 + h * k) * l2); break;
    case 13: case 14: t(h2 * h2 + k2 * k2 + l2 * l2), t(h2 * k2 + h2 * l2 + k2 * l2); break;
    default: break;
  }
  return n;
}

// The quadratic terms of the shift's Laue-class forms (slots 1 ... n).
int32_t quadratic_terms(int32_t laue, float h, float k, float l, float* T) {
  const float h2 = h * h, k2 = k * k, l2 = l * l;
  int32_t n = 0;
  auto t = [&](float v) { T[n++] = v; };
  switch (laue) {
    case 1: t(h2), t(k2), t(l2), t(k * l), t(h * l), t(h * k); break;
    // Classes 2 and -2 differ in the mixed term, h l with b unique and h k with c unique; each has
    // 4 terms. T needs room for the 6 terms of class 1.
    case 2: t(h2), t(k2), t(l2), t(h * l); break;
    case -2: t(h2), t(k2), t(l2), t(h * k); break;
    case 3: t(h2), t(k2), t(l2); break;
    case 4: case 5: t(h2 + k2), t(l2); break;
    case 6: case 7: case 8: case 9: case 10: case 11: case 12: t(h2 + k2 + h * k), t(l2); break;
    case 13: case 14: t(h2 + k2 + l2); break;
    default: break;
  }
  return n;
}

bool laue_in_table(int32_t laue) { return laue == -2 || (laue >= 1 && laue <= 14); }

// Legendre polynomials of a direction cosine t, scaled to 1 at t = 1; for P6 that is (231 - 315 +
// 105 - 5) / 16 = 1.
float P2(float t) { return (3.0f * t * t - 1.0f) / 2.0f; }
float P4(float t) {
  const float t2 = t * t;
  return (35.0f * t2 * t2 - 30.0f * t2 + 3.0f) / 8.0f;
}
float P6(float t) {
  const float t2 = t * t;
  return (((231.0f * t2 - 315.0f) * t2 + 105.0f) * t2 - 5.0f) / 16.0f;
}

// The unit vector of the reflection in the cell's Cartesian frame.
void unit_vector(int32_t ph, float h, float k, float l, float M, float& x, float& y, float& z) {
  // Dividing by sqrt(M) makes the length 1 provided that M is the 1/d^2 of these indices in this
  // cell; the harmonic functions rely on that. M must be above 0.
  const murv::Vec3f c = murv::cart_vector("r", murv::Vec3f{h, k, l}, kv::ph(ph).Phase_Cell);
  const float r = std::sqrt(M);
  x = c[0] / r, y = c[1] / r, z = c[2] / r;
}

// The cell-parameter fluctuation model.
float cell_fluctuation(int32_t p, int32_t ph, float h, float k, float l, float M, float F, float* deriv) {
  // The spread of M = 1/d^2 caused by correlated fluctuations of the cell parameters: each D is
  // the derivative of M with respect to one parameter, e = s D its contribution, and the variance
  // is the quadratic form of the e with their correlations. The result is F / M^2 times that
  // variance.
  const Vec<float, 6>& cell = php(ph, p).Cell_Patt;
  const float a = cell(1), b = cell(2), c = cell(3), beta = cell(5);
  const int32_t laue = codes().Laue(ph);
  auto s = [&](int32_t i) { return pv(ph, Row_Strain1 - 1 + i, p); };
  const float M2 = M * M;
  // The branch follows the Laue class of the phase, not the strain model number. Hexagonal and
  // trigonal cells have two free lengths, so there are 3 parameters: the fluctuations of a and c
  // and their correlation angle.
  if (laue >= 6 && laue <= 12) {
    const float Da = -8.0f * (h * h + h * k + k * k) / (3.0f * a * a * a), Dc = -2.0f * l * l / (c * c * c);
    // A correlation is refined as an angle in degrees and used as its sine, which keeps it between
    // -1 and 1 whatever the least squares do: 30 degrees gives 0.5. Its derivative therefore
    // carries the cosine and the factor deg_rad.
    const float ea = s(1) * Da, ec = s(2) * Dc, rho = std::sin(s(3) * deg_rad);
    put(deriv, 1, 2.0f * F * (ea + rho * ec) * Da / M2);
    put(deriv, 2, 2.0f * F * (ec + rho * ea) * Dc / M2);
    put(deriv, 3, 2.0f * F * s(1) * s(2) * Da * Dc * std::cos(s(3) * deg_rad) * deg_rad / M2);
    return F / M2 * (ea * ea + ec * ec + 2.0f * rho * ea * ec);
  }
  // The remaining classes use the monoclinic expression of M with b unique, which reads a, b, c
  // and beta but not alpha or gamma. It has 10 parameters: 4 fluctuations and 6 correlation
  // angles.
  const float cb = std::cos(beta * deg_rad), sb = std::sin(beta * deg_rad), sb2 = sb * sb;
  float D[4];
  D[0] = (-2.0f * h * h / (a * a * a) + 2.0f * h * l * cb / (a * a * c)) / sb2;
  D[1] = -2.0f * k * k / (b * b * b);
  D[2] = (-2.0f * l * l / (c * c * c) + 2.0f * h * l * cb / (a * c * c)) / sb2;
  // The derivative with respect to beta is taken per degree, hence deg_rad; the fluctuation s(4)
  // is then in degrees too.
  D[3] = deg_rad * 2.0f * (cb / sb) * (k * k / (b * b) - M + h * l / (a * c * cb));
  float e[4];
  for (int32_t j = 0; j < 4; ++j) e[j] = s(j + 1) * D[j];
  // Correlation angles p5 ... p10 of the pairs ab, ac, a-beta, bc, b-beta, c-beta.
  constexpr int32_t pj[6] = {0, 0, 0, 1, 1, 2}, pk[6] = {1, 2, 3, 2, 3, 3};
  float rho[4][4] = {};
  float sum = 0.0f;
  for (int32_t j = 0; j < 4; ++j) sum += e[j] * e[j];
  // Each pair is visited once, so its product enters the sum doubled. rho is filled on both sides
  // of its diagonal because the next loop reads it in either order.
  for (int32_t q = 0; q < 6; ++q) {
    const float ang = s(5 + q) * deg_rad;
    const float r = std::sin(ang);
    rho[pj[q]][pk[q]] = rho[pk[q]][pj[q]] = r;
    sum += 2.0f * r * e[pj[q]] * e[pk[q]];
    put(deriv, 5 + q, 2.0f * F * s(pj[q] + 1) * s(pk[q] + 1) * D[pj[q]] * D[pk[q]] * std::cos(ang) * deg_rad / M2);
  }
  // The derivative of the form by s(j+1) is 2 D_j times e_j plus the correlated e of the other
  // parameters. This loop must come after the one that fills rho.
  for (int32_t j = 0; j < 4; ++j) {
    float t = e[j];
    for (int32_t q = 0; q < 4; ++q)
      if (q != j) t += rho[j][q] * e[q];
    put(deriv, j + 1, 2.0f * F * t * D[j] / M2);
  }
  return F / M2 * sum;
}

// The classic models of Str 0.
float classic_strain(int32_t p, int32_t ph, int32_t model, float h, float k, float l, float M, const fio::Mat3f& Q,
                     float F, float* deriv) {
  const Vec<float, 6>& cell = php(ph, p).Cell_Patt;
  const float a = cell(1), b = cell(2), c = cell(3), gam = cell(6);
  auto s = [&](int32_t i) { return pv(ph, Row_Strain1 - 1 + i, p); };
  const float M2 = M * M;
  // Shared by the models with one parameter, whose value is F (s(1) x)^2. As the parameter enters
  // squared, s(1) = 0 gives a derivative of 0 as well.
  auto one_parameter = [&](float x) {
    put(deriv, 1, 2.0f * F * s(1) * x * x);
    const float t = s(1) * x;
    return F * t * t;
  };
  switch (model) {
    case 1: return one_parameter(2.0f * std::fabs(h * h - k * k) / (a * a * M));
    case 2: return one_parameter(2.0f * h * h / (a * a * M));
    case 3: {
      const float u = std::fabs(h + k) / (a * std::cos(gam * 0.5f * deg_rad));
      return one_parameter(u * u / (2.0f * M));
    }
    case 4: {
      const float u = std::fabs(h + k) / (a * std::cos(gam * 0.5f * deg_rad));
      const float v = std::fabs(h - k) / (b * std::sin(gam * 0.5f * deg_rad));
      const float u4 = u * u * u * u, v4 = v * v * v * v;
      put(deriv, 1, F * 2.0f * s(1) * u4 / (16.0f * M2));
      put(deriv, 2, F * 2.0f * s(2) * v4 / (16.0f * M2));
      return F * (s(1) * s(1) * u4 + s(2) * s(2) * v4) / (16.0f * M2);
    }
    // Here s(3) is the correlation itself, not an angle. The form A^2 + 2 s(3) A B + B^2 is sure
    // to stay at or above 0 only while s(3) lies between -1 and 1: A = B = 1 with s(3) = -2 gives
    // -2.
    case 5: {
      const float pp = (h / a) * (h / a), qq = (k / b) * (k / b);
      const float A = s(1) * pp, B = s(2) * qq, f = 4.0f * F / M2;
      put(deriv, 1, f * (2.0f * A + 2.0f * s(3) * B) * pp);
      put(deriv, 2, f * (2.0f * s(3) * A + 2.0f * B) * qq);
      put(deriv, 3, f * 2.0f * A * B);
      return f * (A * A + 2.0f * s(3) * A * B + B * B);
    }
    // The correlations are fixed at -1 for A B, +1 for A C and 0 for B C. This is why the
    // derivative by s(2) has no C and the one by s(3) no B.
    case 6: {
      const float pp = (h / a) * (h / a), qq = (k / b) * (k / b), rr = (l / c) * (l / c);
      const float A = s(1) * pp, B = s(2) * qq, C = s(3) * rr, f = 4.0f * F / M2;
      put(deriv, 1, f * (2.0f * A - 2.0f * B + 2.0f * C) * pp);
      put(deriv, 2, f * (2.0f * B - 2.0f * A) * qq);
      put(deriv, 3, f * (2.0f * C + 2.0f * A) * rr);
      return f * (A * A + B * B + C * C - 2.0f * A * B + 2.0f * A * C);
    }
    case 7: {
      const Phase_Controls& f = kv::ph(ph);
      const float hv[3] = {h, k, l}, t[3] = {f.Strain_Axis(1), f.Strain_Axis(2), f.Strain_Axis(3)};
      // With element 4 of the axis as its squared length, g^2 / (M Strain_Axis(4)) is already the
      // squared cosine between reflection and axis. one_parameter squares it again, so the value
      // goes as the fourth power of the cosine.
      const float g = form_product(Q, hv, t);
      return one_parameter(g * g / (M * f.Strain_Axis(4)));
    }
    // The cell lengths are not divided out as in models 5 and 6, so the parameters s(1) and s(2)
    // absorb them; s(3) is the correlation.
    case 8: {
      const float sq = h * h + h * k + k * k, l2 = l * l;
      const float A = s(1) * sq, B = s(2) * l2, f = F / M2;
      put(deriv, 1, f * (2.0f * A + 2.0f * s(3) * B) * sq);
      put(deriv, 2, f * (2.0f * s(3) * A + 2.0f * B) * l2);
      put(deriv, 3, f * 2.0f * A * B);
      return f * (A * A + 2.0f * s(3) * A * B + B * B);
    }
    // This model is linear in its parameters and uses neither F nor M: the coefficients are
    // directly in the unit of the result. For (1,1,0) n is 4, so the value is s(1) + s(3)/4 +
    // s(4)/4. The indices must not all be 0.
    case 9: {
      const float h2 = h * h, k2 = k * k, l2 = l * l, n = (h2 + k2 + l2) * (h2 + k2 + l2);
      // Every product of indices over n, the k^2 l^2 + h^2 k^2 term included.
      const float t2 = l2 * l2 / n, w = (k2 * l2 + h2 * k2) / n, t4 = h2 * k2 / n;
      put(deriv, 1, 1.0f);
      put(deriv, 2, t2);
      put(deriv, 3, w);
      put(deriv, 4, t4);
      return s(1) + s(2) * t2 + s(3) * w + s(4) * t4;
    }
    // Three contributions with free correlations: s(4) joins A and B, s(5) A and C, s(6) B and C.
    case 10: {
      const float h2 = h * h, k2 = k * k, l2 = l * l;
      const float A = s(1) * h2, B = s(2) * k2, C = s(3) * l2, f = F / M2;
      put(deriv, 1, f * (2.0f * A + 2.0f * s(4) * B + 2.0f * s(5) * C) * h2);
      put(deriv, 2, f * (2.0f * B + 2.0f * s(4) * A + 2.0f * s(6) * C) * k2);
      put(deriv, 3, f * (2.0f * C + 2.0f * s(5) * A + 2.0f * s(6) * B) * l2);
      put(deriv, 4, f * 2.0f * A * B);
      put(deriv, 5, f * 2.0f * A * C);
      put(deriv, 6, f * 2.0f * B * C);
      return f * (A * A + B * B + C * C + 2.0f * s(4) * A * B + 2.0f * s(5) * A * C + 2.0f * s(6) * B * C);
    }
    // Model 10 with a fourth contribution in h k, which is correlated with C alone through s(8);
    // the correlations of A, B and C move up to s(5), s(6) and s(7).
    case 11: {
      const float h2 = h * h, k2 = k * k, l2 = l * l, hk = h * k;
      const float A = s(1) * h2, B = s(2) * k2, C = s(3) * l2, D = s(4) * hk, f = F / M2;
      put(deriv, 1, f * (2.0f * A + 2.0f * s(5) * B + 2.0f * s(6) * C) * h2);
      put(deriv, 2, f * (2.0f * B + 2.0f * s(5) * A + 2.0f * s(7) * C) * k2);
      put(deriv, 3, f * (2.0f * C + 2.0f * s(6) * A + 2.0f * s(7) * B + 2.0f * s(8) * D) * l2);
      put(deriv, 4, f * (2.0f * D + 2.0f * s(8) * C) * hk);
      put(deriv, 5, f * 2.0f * A * B);
      put(deriv, 6, f * 2.0f * A * C);
      put(deriv, 7, f * 2.0f * B * C);
      put(deriv, 8, f * 2.0f * C * D);
      return f * (A * A + B * B + C * C + D * D + 2.0f * s(5) * A * B + 2.0f * s(6) * A * C + 2.0f * s(7) * B * C +
                  2.0f * s(8) * C * D);
    }
    // An unknown model gives 0, and its derivatives keep the zeros that STRAIN stored before the
    // call.
    default: return 0.0f;
  }
}

// z1 + sum z_i Y_i of the harmonic models, with the functions in Y (Y[0] = 1).
float harmonic_sum(int32_t ph, int32_t p, int32_t first_row, int32_t laue, float x, float y, float z, float* Y,
                   int32_t& n) {
  // Coefficient 1 multiplies the constant 1, and coefficient i + 1 multiplies function i. n counts
  // the constant too, so a class without functions returns n = 1 and an isotropic sum. The longest
  // lists have 8 functions, and Y needs one place more.
  Y[0] = 1.0f;
  n = 1 + harmonic_functions(laue, x, y, z, Y + 1);
  float s = 0.0f;
  for (int32_t i = 0; i < n; ++i) s += pv(ph, first_row + i, p) * Y[i];
  return s;
}

}  // namespace

// Fills Y with the functions that the Laue class allows, in the order of their coefficients, and
// returns their number. The vector (x, y, z) must have length 1, since the products below stand
// for sines and cosines of its polar angles only then.
int32_t harmonic_functions(int32_t laue, float x, float y, float z, float* Y) {
  int32_t n = 0;
  auto f = [&](float v) { Y[n++] = v; };
  const float x2 = x * x, y2 = y * y, z2 = z * z;
  // With phi the azimuth about z, C4 and S4 are cos 4phi and sin 4phi times sin^4 theta, and C6
  // and S6 are cos 6phi and sin 6phi times sin^6 theta, written without calling trigonometric
  // functions.
  const float C4 = x2 * x2 - 6.0f * x2 * y2 + y2 * y2, S4 = 4.0f * x * y * (x2 - y2);
  const float C6 = (x2 - y2) * (x2 * x2 - 14.0f * x2 * y2 + y2 * y2);
  const float S6 = 2.0f * x * y * (3.0f * (x2 * x2 + y2 * y2) - 10.0f * x2 * y2);
  // Polar factors that raise a second-order function to order 4 (T) and a fourth-order one to
  // order 6 (U). The constants scale the maximum to 1: for T at z^2 = 4/7, sin^2 theta = 3/7 and 7
  // z^2 - 1 = 3, and 0.77778 * 9/7 = 1.
  const float T = 0.77778f * (7.0f * z2 - 1.0f), U = 0.81675f * (11.0f * z2 - 1.0f);
  switch (laue) {
    case 1: f(P2(z)), f(2.0f * x * z), f(2.0f * y * z), f(x2 - y2), f(2.0f * x * y); break;
    // With b unique the polar axis is y, and z and x take the places that x and y have in class
    // -2. a and b are the cosine and sine of twice the azimuth, a^2 - b^2 and 2 a b those of four
    // times.
    case 2: {
      const float Tp = 0.77778f * (7.0f * y2 - 1.0f), a = z2 - x2, b = 2.0f * x * z;
      f(P2(y)), f(a), f(b), f(P4(y)), f(a * Tp), f(b * Tp), f(a * a - b * b), f(2.0f * a * b);
      break;
    }
    case -2: {
      const float a = x2 - y2, b = 2.0f * x * y;
      f(P2(z)), f(a), f(b), f(P4(z)), f(a * T), f(b * T), f(a * a - b * b), f(2.0f * a * b);
      break;
    }
    case 3: {
      const float a = x2 - y2;
      f(P2(z)), f(a), f(P4(z)), f(a * T), f(a * a - 4.0f * x2 * y2);
      break;
    }
    case 4: f(P2(z)), f(P4(z)), f(C4), f(S4), f(P6(z)), f(C4 * U), f(S4 * U); break;
    case 5: f(P2(z)), f(P4(z)), f(C4), f(P6(z)), f(C4 * U); break;
    case 6: case 8:
      f(P2(z)), f(P4(z)), f(3.0792f * x * (x2 - 3.0f * y2) * z), f(3.0792f * y * (3.0f * x2 - y2) * z);
      break;
    case 7: case 9: case 10: {
      // The mirrors of -3m1 and -3m R keep cos 3phi in the cell's frame (x along a*), those of
      // -31m sin 3phi: the sin 3phi functions alone would not be symmetric under the first two.
      const float t = laue == 10 ? y * (3.0f * x2 - y2) : x * (x2 - 3.0f * y2);
      f(P2(z)), f(P4(z)), f(3.0792f * t * z), f(P6(z)), f(1.41685f * t * (11.0f * z2 - 3.0f) * z), f(C6);
      break;
    }
    case 11: f(P2(z)), f(P4(z)), f(P6(z)), f(C6), f(S6); break;
    case 12: f(P2(z)), f(P4(z)), f(P6(z)), f(C6); break;
    case 13: case 14: {
      const float x4 = x2 * x2, y4 = y2 * y2, z4 = z2 * z2;
      const float s4 = x4 + y4 + z4, s6 = x4 * x2 + y4 * y2 + z4 * z2, s8 = x4 * x4 + y4 * y4 + z4 * z4;
      // Along (1,0,0) s4 is 1 and this function 1; along (1,1,1) s4 is 1/3 and it is -0.667. The
      // next one is 0.5625 and 1 on the same two directions.
      f(2.5f * s4 - 1.5f);
      f(21.65625f * s6 + 8.4375f - 29.53125f * s4);
      // This function changes sign when x and y are exchanged, so the higher cubic class 14 cannot
      // have it. It also shifts the numbering: the last function takes coefficient 5 in class 13
      // and coefficient 4 in class 14.
      if (laue == 13) f(10.392304f * ((x4 - z4) * y2 + (z4 - y4) * x2 + (y4 - x4) * z2));
      f((97.5f * s8 - 17.5f - 182.0f * s6 + 105.0f * s4) / 3.0f);
      break;
    }
    default: break;
  }
  return n;
}

// ---- strain ----------------------------------------------------------------------------------

void STRAIN(int32_t pattern, int32_t reflection, float h, float k, float l, int32_t phase, float& value, float M,
            const fio::Mat3f& Q, float* deriv) {
  const int32_t p = pattern, ph = phase;
  float F = 0.0f;
  switch (pat(p).Uni) {
    case Uni_Cw: F = 1.8203743e-4f; break;
    case Uni_Tof: F = 2.5e-9f * tof_dtt1(p) * tof_dtt1(p); break;
    case Uni_Energy: F = 1.0e-8f * energy_dtt1(p); break;
    // An unknown data kind leaves F at 0, and with it the value and the derivatives of all models
    // but classic model 9, which does not use F.
    default: break;
  }
  if (reflection > dims().MaxREFLX) stop_run("  Too many reflections passed to STRAIN!");
  // The models write just the slots of their own parameters, and several paths return early, so
  // the derivatives and the value must be zeroed before the choice of a model.
  clear(deriv);
  value = 0.0f;
  const Phase_Controls& f = kv::ph(ph);
  const int32_t model = f.Strain_Model;
  const float M2 = M * M;
  if (f.Str == 0) {
    value = classic_strain(p, ph, model, h, k, l, M, Q, F, deriv);
    return;
  }
  // Str 1 with a model that is no Laue class of the tables does not stop here but goes on to the
  // cell fluctuations at the end, as do the values of Str other than 0, 1 and 4.
  if (f.Str == 1 && model != 0 && model != -1 && laue_in_table(model)) {
    float T[15];
    const int32_t n = quartic_terms(model, h, k, l, T);
    float s = 0.0f;
    // The value is linear in the coefficients, so the derivatives do not depend on them, and
    // nothing keeps the sum from being negative.
    for (int32_t i = 0; i < n; ++i) {
      s += pv(ph, Row_Strain1 + i, p) * T[i];
      put(deriv, i + 1, F / M2 * T[i]);
    }
    value = F / M2 * s;
    return;
  }
  if (f.Str == 4) {
    if (model == 0 || model == -1 || !laue_in_table(model)) return;
    float x, y, z, Y[16];
    unit_vector(ph, h, k, l, M, x, y, z);
    int32_t n = 0;
    // The harmonic sum is an amplitude that enters squared, hence the factor 2 S in the
    // derivatives. With all coefficients at 0 the derivatives vanish too, and this reflection
    // gives them no information.
    const float S = harmonic_sum(ph, p, Row_Strain1, model, x, y, z, Y, n);
    for (int32_t i = 0; i < n; ++i) put(deriv, i + 1, 2.0f * F * S * Y[i]);
    value = F * S * S;
    return;
  }
  value = cell_fluctuation(p, ph, h, k, l, M, F, deriv);
}

// ---- size ------------------------------------------------------------------------------------

namespace {

// Size models -2 .. -9: the first row of conditions the reflection meets broadens it by its own
// parameter (a row whose sum is 0 and whose two counts differ ends the search unmatched).
void conditional_size(int32_t ph, int32_t p, int32_t model, float h, float k, float l, float G, float& value,
                      float* deriv) {
  const Phase_Controls& f = kv::ph(ph);
  const int32_t H = fio::nint(h), K = fio::nint(k), L = fio::nint(l);
  // The rows that count are the first ones: model -5 with one free row tests rows 1 to 4.
  const int32_t rows = -model - f.N_Size_Free;
  const int32_t idx[3] = {H, K, L};
  for (int32_t i = 1; i <= rows; ++i) {
    const int32_t a1 = f.Cond_Par(1, i), a2 = f.Cond_Par(2, i), a3 = f.Cond_Par(3, i);
    // An optional filter on the single indices: a positive entry demands that value, a negative
    // one a multiple of it, and 0 leaves the index open. (0, -2, 3) thus admits any h, even k and
    // l = 3. Three zeros switch the filter off.
    if (a1 != 0 || a2 != 0 || a3 != 0) {
      bool ok = true;
      const int32_t a[3] = {a1, a2, a3};
      for (int32_t j = 0; j < 3 && ok; ++j) {
        if (a[j] > 0) ok = idx[j] == a[j];
        else if (a[j] < 0) ok = idx[j] % (-a[j]) == 0;
      }
      if (!ok) continue;
    }
    const int32_t n1 = f.Size_Cond(1, i), n2 = f.Size_Cond(2, i), n3 = f.Size_Cond(3, i);
    const int32_t n4 = f.Size_Cond(4, i), n5 = f.Size_Cond(5, i);
    // The row asks for n1 h + n2 k + n3 l = n4 n + n5 with n an integer. For the row (-1, 1, 1, 3,
    // 1) the reflection (0,0,4) has s = 4 and t = 3 and matches; (0,0,3) has t = 2 and goes on to
    // the next row.
    const int32_t s = fio::nint(float(n1) * h + float(n2) * k + float(n3) * l);
    bool match;
    if (s == 0) {
      if (n4 != n5) return;  // no row matches
      match = true;
    } else {
      const int32_t t = s - n5;
      // With a positive n5 the sums below it are refused: s = -2, n4 = 3, n5 = 1 gives t = -3, a
      // multiple of 3, but no match.
      if (n5 > 0 && t < 0) continue;
      match = n4 != 0 && t % n4 == 0;  // a multiple of 0: no match
    }
    if (match) {
      put(deriv, i, G);
      value = G * pv(ph, Row_Size1 - 1 + i, p);
      return;
    }
  }
}

// Size models 15 .. 22: spherical harmonics of the Laue class the model names.
void harmonic_size(int32_t ph, int32_t p, int32_t model, float h, float k, float l, float G, float& value, float M,
                   const fio::Mat3f& Q, float* deriv) {
  static constexpr int32_t laue_of[8] = {2, 7, 13, 3, 11, 6, 4, 1};
  const int32_t laue = laue_of[model - 15];
  float x, y, zz;
  // Models 19 to 21 build the unit vector from the diagonal of Q with x along a*. In 19 and 20 b*
  // stands at 60 degrees, giving h + k/2 and 0.866 k: for h = k = 1 the squares add to 2.25 + 0.75
  // = 3 = h^2 + h k + k^2. Model 21 takes orthogonal axes. Q(1,1) and Q(2,2) must be equal for a
  // length of 1.
  if (model >= 19 && model <= 21) {
    const float r = std::sqrt(M);
    x = std::sqrt(Q(1, 1)) * (model == 21 ? h : h + k / 2.0f) / r;
    y = std::sqrt(Q(2, 2)) * (model == 21 ? k : 0.8660254f * k) / r;
    zz = std::sqrt(Q(3, 3)) * l / r;
  } else {
    unit_vector(ph, h, k, l, M, x, y, zz);
  }
  float Y[16];
  int32_t n = 0;
  // Unlike the harmonic strain, the sum is used as it is and not squared, so the derivatives are G
  // times the functions and a negative sum gives a negative value.
  const float S = harmonic_sum(ph, p, Row_Size1, laue, x, y, zz, Y, n);
  for (int32_t i = 0; i < n; ++i) put(deriv, i + 1, G * Y[i]);
  value = G * S;
}

}  // namespace

void Aniso_Size_Broadening(int32_t pattern, int32_t reflection, int32_t wavelength, float h, float k, float l,
                           int32_t phase, float& value, float M, const fio::Mat3f& Q, float* deriv) {
  const int32_t p = pattern, ph = phase;
  float G = 0.0f;
  switch (pat(p).Uni) {
    case Uni_Cw: G = 0.036475625f * pat(p).Lambda_Pair(wavelength == 2 ? 2 : 1); break;
    case Uni_Tof: G = 6.3661975e-4f * tof_dtt1(p); break;
    case Uni_Energy: G = 6.3661975e-4f * energy_dtt1(p); break;
    default: break;
  }
  clear(deriv);
  value = 0.0f;
  const Phase_Controls& f = kv::ph(ph);
  const int32_t model = f.Size_Model;
  auto z = [&](int32_t i) { return pv(ph, Row_Size1 - 1 + i, p); };
  if (f.Str == 2 || f.Str == 3 || model == 30) {
    // z4 multiplies 2kl and z6 2hk (the order the control files use).
    const float t[6] = {h * h, k * k, l * l, 2.0f * k * l, 2.0f * h * l, 2.0f * h * k};
    // A quadratic form in the indices over M depends on the direction alone: (0,0,1) and (0,0,2)
    // get the same value, as l^2 and M both grow by 4.
    float s = 0.0f;
    for (int32_t i = 0; i < 6; ++i) {
      s += z(i + 1) * t[i];
      put(deriv, i + 1, G / M * t[i]);
    }
    value = G / M * s;
    return;
  }
  if (model == 0) return;
  // The tests on zero, parity and multiples need integers, while the indices arrive as floats.
  const int32_t H = fio::nint(h), K = fio::nint(k), L = fio::nint(l);
  bool broad = false;
  auto axis_cos = [&] {
    const float hv[3] = {h, k, l}, v[3] = {f.Size_Axis(1), f.Size_Axis(2), f.Size_Axis(3)};
    return form_product(Q, hv, v) / std::sqrt(M * f.Size_Axis(4));
  };
  switch (model) {
    case 1: {
      const float c = std::fabs(axis_cos());
      put(deriv, 1, G * c);
      value = G * z(1) * c;
      return;
    }
    case -1: {
      // Rounding can bring c^2 slightly above 1 for a reflection along the axis; the absolute
      // value keeps the root real.
      const float c = axis_cos(), s = std::sqrt(std::fabs(1.0f - c * c));
      put(deriv, 1, G * s);
      value = G * z(1) * s;
      return;
    }
    case 2: broad = H == 0 && K == 0 && L != 0; break;
    case 3: broad = H == 0 && K != 0 && L == 0; break;
    case 4: broad = H != 0 && K == 0 && L == 0; break;
    case 5: broad = H != 0 && K != 0 && L == 0; break;
    case 6: broad = H != 0 && K == 0 && L != 0; break;
    case 7: broad = H == 0 && K != 0 && L != 0; break;
    case 8: {
      // This model takes its choice from the flag stored for the reflection. An array that is not
      // allocated, or a reflection outside it, counts as not flagged.
      const auto& ihkl = arrays().IHKL;
      broad = ihkl.allocated() && reflection >= 1 && reflection <= ihkl.ubound(1) && p <= ihkl.ubound(2) &&
              ihkl(reflection, p) != 0;
      break;
    }
    // The remainder of a negative odd index is -1 in C++, so the parity tests compare with 0 and
    // never with 1.
    case 9: broad = (H % 2 != 0) && (K % 2 != 0); break;
    case 10: broad = ((H + L) % 2 == 0) && K == 0; break;
    case 11: broad = H != K; break;
    case 12: broad = H % 2 != 0; break;
    case 13: broad = (H % 2 == 0) && (K % 2 != 0); break;
    case 14: broad = (L % 2 != 0) && ((H % 2 != 0) || (K % 2 != 0)); break;
    // Broadens the reflections of mixed parity: (2,1,0) is affected, (2,2,0) and (1,1,1) are not.
    case -14: {
      const bool even = H % 2 == 0 && K % 2 == 0 && L % 2 == 0;
      const bool odd = H % 2 != 0 && K % 2 != 0 && L % 2 != 0;
      broad = !even && !odd;
      break;
    }
    default:
      if (model >= -9 && model <= -2) {
        conditional_size(ph, p, model, h, k, l, G, value, deriv);
        return;
      }
      if (model >= 15 && model <= 22) {
        harmonic_size(ph, p, model, h, k, l, G, value, M, Q, deriv);
        return;
      }
      broad = true;  // -10 ... -13 and every other value
      break;
  }
  // The selection models share one parameter: a chosen reflection gets G z(1), the others keep 0
  // with a zero derivative.
  if (broad) {
    put(deriv, 1, G);
    value = G * z(1);
  }
}

// ---- hkl-dependent shift -------------------------------------------------------------------

int32_t hkl_shift_row(int32_t mods, int32_t i) {
  // Gives the parameter row that derivative slot i of Hkl_Peak_Shift belongs to, or 0 when the
  // model has no such slot. It must change together with the slots that Hkl_Peak_Shift fills.
  if (i < 1 || i > Micro_Deriv_Count) return 0;
  if (mods == 1 || mods == -1 || mods == 2) return i == 1 ? Row_Shift1 : 0;
  if (mods <= -2 && mods >= -10) return i <= -mods ? Row_Shift_Coeff + i : 0;
  const int32_t laue = mods == -102 ? -2 : mods - 100;
  if (!(mods == -102 || (mods >= 101 && mods <= 114))) return 0;
  float T[15];
  // Only the numbers of terms matter, and they depend on the class and not on the indices, so ones
  // serve as indices and the contents of T are ignored.
  const int32_t nq = quadratic_terms(laue, 1.0f, 1.0f, 1.0f, T), n4 = quartic_terms(laue, 1.0f, 1.0f, 1.0f, T);
  if (i <= nq) return Row_Shift_Coeff + i;
  // The slots are consecutive but the quartic rows start at 70 in any class. Class 3 has 3
  // quadratic terms, so slot 4, its first quartic one, maps to row 63 + 6 + 1 = 70.
  if (i <= nq + n4) return Row_Shift_Coeff + 6 + (i - nq);
  return 0;
}

void Hkl_Peak_Shift(int32_t pattern, int32_t reflection, int32_t wavelength, float h, float k, float l,
                    int32_t phase, float X, float& value, float M, const fio::Mat3f& Q, float* deriv) {
  const int32_t p = pattern, ph = phase;
  value = 0.0f;
  clear(deriv);
  const Phase_Controls& f = kv::ph(ph);
  const int32_t mods = f.ModS;
  if (mods == 0) return;
  // S scales the conditional and the Laue-class models. Models 1, -1 and 2 do not use it, so their
  // parameter is in the unit of the returned shift itself.
  float S = 0.0f;
  switch (pat(p).Uni) {
    case Uni_Cw: S = 0.01f * 2.0f * X / M; break;
    case Uni_Tof: S = -0.01f * X * tof_dtt1(p) / M; break;
    case Uni_Energy: S = 0.01f * 0.5f * energy_dtt1(p) / X; break;
    default: break;
  }
  const float shift1 = pv(ph, Row_Shift1, p);
  auto axis_cos = [&] {
    const float hv[3] = {h, k, l}, w[3] = {f.Shift_Axis(1), f.Shift_Axis(2), f.Shift_Axis(3)};
    return form_product(Q, hv, w) / std::sqrt(M * f.Shift_Axis(4));
  };
  if (mods == 1) {
    const float c = std::fabs(axis_cos());
    put(deriv, 1, c);
    value = shift1 * c;
    return;
  }
  if (mods == -1) {
    const float c = axis_cos(), s = std::sqrt(std::fabs(1.0f - c * c));
    put(deriv, 1, s);
    value = shift1 * s;
    return;
  }
  if (mods == 2) {
    const float lam = pat(p).Lambda_Pair(wavelength == 2 ? 2 : 1);
    // By Bragg's law s = M lambda^2 / 4 is sin^2 theta and t is tan theta: M = 0.5 with lambda = 2
    // gives s = 0.5 and t = 1. The shift is the parameter times tan theta and the value stored for
    // the reflection, which counts as 0 when it is absent.
    const float s = M * lam * lam / 4.0f, t = std::sqrt(std::fabs(s / (1.0f - s)));
    const auto& fh = arrays().FHASEN;
    const float phase_f = fh.allocated() && reflection >= 1 && reflection <= fh.ubound(1) ? fh(reflection, p) : 0.0f;
    put(deriv, 1, t * phase_f);
    value = shift1 * t * phase_f;
    return;
  }
  if (mods <= -2 && mods >= -10) {
    // Rows without indices among the model's rows do not count.
    const int32_t given = std::min(-mods, int32_t(N_SIZE_CONDITIONS));
    int32_t free_rows = 0;
    for (int32_t i = 1; i <= given; ++i)
      if (f.Shift_Cond(1, i) == 0 && f.Shift_Cond(2, i) == 0 && f.Shift_Cond(3, i) == 0) ++free_rows;
    // The loop tests the first rows, so the rows without indices must stand last: model -5 with
    // two of them tests rows 1 to 3. The cap at N_SIZE_CONDITIONS keeps the row index inside the
    // table for the larger models.
    const int32_t rows = given - free_rows;
    for (int32_t i = 1; i <= rows; ++i) {
      const int32_t n1 = f.Shift_Cond(1, i), n2 = f.Shift_Cond(2, i), n3 = f.Shift_Cond(3, i);
      const int32_t n4 = f.Shift_Cond(4, i), n5 = f.Shift_Cond(5, i);
      const int32_t s = fio::nint(float(n1) * h + float(n2) * k + float(n3) * l);
      bool match;
      if (s == 0) {
        // As with the size rows, a sum of 0 decides at once: equal n4 and n5 match, and otherwise
        // the search ends with no shift, so the order of the rows matters.
        if (n4 != n5) return;
        match = true;
      } else {
        // Sums below n5 are tested here as well: s = -2 with n4 = 3 and n5 = 1 gives -3 and
        // matches.
        match = n4 != 0 && (s - n5) % n4 == 0;  // a multiple of 0: no match
      }
      if (match) {
        put(deriv, i, S);
        value = S * pv(ph, Row_Shift_Coeff + i, p);
        return;
      }
    }
    return;
  }
  if (mods == -102 || (mods >= 101 && mods <= 114)) {
    const int32_t laue = mods == -102 ? -2 : mods - 100;
    float T2[6], T4[15];
    const int32_t nq = quadratic_terms(laue, h, k, l, T2), n4 = quartic_terms(laue, h, k, l, T4);
    float sum = 0.0f;
    for (int32_t i = 0; i < nq; ++i) {
      sum += pv(ph, Row_Shift_Coeff + 1 + i, p) * T2[i];
      put(deriv, i + 1, S * T2[i]);
    }
    // The quartic coefficients are read from row 70 on whatever nq is, while their derivatives
    // follow directly after the quadratic ones; hkl_shift_row translates between the two
    // numberings.
    for (int32_t i = 0; i < n4; ++i) {
      sum += pv(ph, Row_Shift_Coeff + 7 + i, p) * T4[i];
      put(deriv, nq + i + 1, S * T4[i]);
    }
    value = S * sum;
  }
}

}  // namespace kv
