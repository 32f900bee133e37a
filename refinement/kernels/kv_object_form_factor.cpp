// Form factors of atoms that stand for objects: particles of known shape (concentric
// ellipsoids of revolution, a hollow cylinder, a pair of boxes) oriented by three angles,
// spheres of two radial models, a spherical shell and an atom with refinable anomalous terms,
// with the derivatives of fo with respect to the model's slots. A particle is set up once per
// cycle: its slots are frozen for the rest of the cycle and its description is listed.
#include <algorithm>
#include <cmath>
#include <string>

#include "murvlib/murv_math_general.h"
#include "refinement/kernels/kv_kernels.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "runtime/errors.h"
#include "runtime/format.h"

namespace kv {

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr float four_pi = 12.566371f;
using Mat3 = std::array<std::array<double, 3>, 3>;

// Phi(x) = 3 (sin x - x cos x) / x^3 of the uniform sphere and its derivative; the series near
// 0, where the closed form cancels.
void sphere_phi(double x, double& f, double& d) {
  // At x = 0.01 the difference sin x - x cos x is about 3e-7, left over from two terms near 0.01,
  // so digits are lost. The series tends to 1 at x = 0, where the closed form would divide by
  // zero.
  if (std::abs(x) < 1e-2) {
    const double x2 = x * x;
    f = 1.0 - x2 / 10.0 + x2 * x2 / 280.0;
    d = -x / 5.0 + x * x2 / 70.0;
    return;
  }
  const double s = std::sin(x), c = std::cos(x);
  f = 3.0 * (s - x * c) / (x * x * x);
  d = 3.0 / x * (s / x - f);
}

// G(x) = 60 (x cos x - 3 sin x + 2x) / x^5 of the second radial model and its derivative.
void sphere_g(double x, double& f, double& d) {
  // The terms in x and x^3 of the numerator cancel and leave x^5/60, which the factor 60 brings to
  // 1. This cancellation is stronger than that of the uniform sphere, hence the wider range for
  // the series.
  if (std::abs(x) < 2e-2) {
    const double x2 = x * x;
    f = 1.0 - x2 / 21.0 + x2 * x2 / 1008.0;
    d = -2.0 * x / 21.0 + x * x2 / 252.0;
    return;
  }
  const double s = std::sin(x), c = std::cos(x);
  const double x5 = x * x * x * x * x;
  f = 60.0 * (x * c - 3.0 * s + 2.0 * x) / x5;
  // Quotient rule: 2 - 2 cos x - x sin x is the derivative of the numerator, and -5 f / x comes
  // from the x^5 below it.
  d = 60.0 * (2.0 - 2.0 * c - x * s) / x5 - 5.0 * f / x;
}

// sin x / x and (cos x - sin x / x) / x, the shell's value and the radius derivative's factor.
void shell_terms(double x, double& sinc, double& dsinc) {
  if (std::abs(x) < 1e-2) {
    const double x2 = x * x;
    sinc = 1.0 - x2 / 6.0 + x2 * x2 / 120.0;
    dsinc = -x / 3.0 + x * x2 / 30.0;
    return;
  }
  sinc = std::sin(x) / x;
  dsinc = (std::cos(x) - sinc) / x;
}

// Rotation by a about z. The angle is in radians, as are the particle slots 26 to 28 that reach it
// without conversion.
Mat3 rz(double a) {
  const double c = std::cos(a), s = std::sin(a);
  return {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
}
Mat3 ry(double b) {
  const double c = std::cos(b), s = std::sin(b);
  return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
}
// Their derivatives with respect to the angle.
Mat3 drz(double a) {
  const double c = std::cos(a), s = std::sin(a);
  return {{{-s, -c, 0}, {c, -s, 0}, {0, 0, 0}}};
}
Mat3 dry(double b) {
  const double c = std::cos(b), s = std::sin(b);
  return {{{-s, 0, c}, {0, 0, 0}, {-c, 0, -s}}};
}
Mat3 mul(const Mat3& a, const Mat3& b) {
  Mat3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
  return r;
}
// R^T v.
std::array<double, 3> mul_t(const Mat3& r, const std::array<double, 3>& v) {
  // The transpose of a rotation is its inverse, so this takes a vector from the crystal's
  // Cartesian frame into the particle frame.
  std::array<double, 3> w{};
  for (int j = 0; j < 3; ++j) w[j] = r[0][j] * v[0] + r[1][j] * v[1] + r[2][j] * v[2];
  return w;
}

// The particle's rotation Rz(Phi) Ry(Th.) Rz(Chi) from slots 26, 27, 28.
Mat3 particle_rotation(double phi, double th, double chi) { return mul(mul(rz(phi), ry(th)), rz(chi)); }

// d theta_q and d phi_q of w for a change dw of w.
void angle_changes(const std::array<double, 3>& w, const std::array<double, 3>& dw, double& dth, double& dph) {
  // Turns a small change of the vector into changes of its polar and azimuth angles, for the chain
  // rule in Object_Shape_Factor. Example: w = (1, 0, 0) with dw = (0, 0.1, -0.1) gives dth = 0.1
  // and dph = 0.1.
  const double n2 = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
  const double r2 = w[0] * w[0] + w[1] * w[1];
  dth = dph = 0.0;
  if (n2 <= 0.0) return;
  const double n = std::sqrt(n2), sin_t = std::sqrt(r2) / n;
  // On the polar axis the divisions by sin theta and by r2 have no finite value, so the two
  // changes stay 0 there.
  if (sin_t > 1e-8) {
    const double dcos = dw[2] / n - w[2] * (w[0] * dw[0] + w[1] * dw[1] + w[2] * dw[2]) / (n2 * n);
    dth = -dcos / sin_t;
  }
  if (r2 > 1e-16 * n2) dph = (w[0] * dw[1] - w[1] * dw[0]) / r2;
}

// ---- the three shapes -------------------------------------------------------------------------

struct Shape {
  // The shape functions fill F, the two angle derivatives and the slot derivatives. Entries 6 to 8
  // stay empty because the orientation angles act through theta_q and phi_q, which the caller
  // resolves.
  double F = 1.0;
  double dth = 0.0, dph = 0.0;  // d F / d theta_q, d F / d phi_q
  double d[12] = {};           // slots 19-24, (26-28 filled later), 29-31
};

// Sums three ellipsoids with semi-axes R, R and e R. Each scatters like a sphere of radius R
// sqrt(sin^2 + e^2 cos^2): with R = 10 and e = 2 that is 20 along the particle axis and 10 across
// it. A weight multiplies a whole ellipsoid, not a layer, so weights add where ellipsoids overlap.
void ellipsoids(const std::array<float, 13>& s, double Q, double th, bool derivs, Shape& r) {
  const double e = s[3];
  const double st = std::sin(th), ct = std::cos(th);
  const double S = st * st + e * e * ct * ct;
  const double rs = std::sqrt(S);
  const double c = 4.0 * pi / 3.0;
  double F = 0.0, de = 0.0, dth = 0.0;
  for (int j = 0; j < 3; ++j) {
    const double R = s[std::size_t(j)], D = s[std::size_t(10 + j)];
    const double x = Q * R * rs;
    double phi = 1.0, dphi = 0.0;
    if (std::abs(x) > 1e-8) sphere_phi(x, phi, dphi);
    const double r3 = R * R * R;
    F += D * r3 * phi;
    if (!derivs) continue;
    r.d[j] = c * e * D * (3.0 * R * R * phi + r3 * Q * rs * dphi);
    r.d[9 + j] = c * e * r3 * phi;
    // rs is 0 when e is 0 and the vector lies on the axis; the guard keeps the two divisions out
    // of that case.
    if (rs > 0.0) {
      de += D * r3 * dphi * Q * R * e * ct * ct / rs;
      dth += D * r3 * dphi * Q * R * st * ct * (1.0 - e * e) / rs;
    }
  }
  r.F = c * e * F;
  if (!derivs) return;
  // The axis ratio enters twice, as the volume factor in front of the sum and inside the effective
  // radius, hence the two terms.
  r.d[3] = c * F + c * e * de;
  r.dth = c * e * dth;
}

// F is the product of K (Q alone), T (the height term) and P (the radial term). With d1 = -d2 the
// inner cylinder is subtracted from the outer one, which leaves a tube.
void cylinder(const std::array<float, 13>& s, double Q, double th, bool derivs, Shape& r) {
  const double rin = s[0], rex = s[1], H = s[2], d1 = s[10], d2 = s[11];
  const double st = std::sin(th), ct = std::cos(th), s2 = std::sin(2.0 * th);
  const bool q_ok = std::abs(Q) > 1e-8, s_ok = std::abs(s2) > 1e-8;
  const double K = q_ok ? 4.0 * pi / (Q * Q) : 0.0;
  const double arg = Q * H * ct;
  const double T = s_ok ? std::sin(arg) / s2 : 0.0;
  const double a1 = Q * rin * st, a2 = Q * rex * st;
  const double j1a = double(murv::bessj1(float(a1))), j1b = double(murv::bessj1(float(a2)));
  const double P = d1 * rin * j1a + d2 * rex * j1b;
  r.F = K * T * P;
  if (!derivs || !q_ok || !s_ok || std::abs(a1) <= 1e-8 || std::abs(a2) <= 1e-8) return;
  // Derivative of the Bessel function from J1'(x) = J0(x) - J1(x)/x; the test above keeps x away
  // from 0 here.
  const double dj1a = double(murv::bessj0(float(a1))) - j1a / a1;
  const double dj1b = double(murv::bessj0(float(a2))) - j1b / a2;
  r.d[0] = K * T * d1 * (j1a + a1 * dj1a);
  r.d[1] = K * T * d2 * (j1b + a2 * dj1b);
  r.d[2] = K * P * Q * ct * std::cos(arg) / s2;
  r.d[9] = K * T * rin * j1a;
  r.d[10] = K * T * rex * j1b;
  // T and P both depend on theta: dT is the quotient rule on sin(arg) / sin(2 theta), dP the chain
  // rule through sin theta in the Bessel arguments. K does not depend on it.
  const double dT = (-Q * H * st * std::cos(arg) * s2 - std::sin(arg) * 2.0 * std::cos(2.0 * th)) / (s2 * s2);
  const double dP = (d1 * rin * dj1a * rin + d2 * rex * dj1b * rex) * Q * ct;
  r.dth = K * (dT * P + T * dP);
}

// Sums two boxes with faces along the particle axes, sides from slots 19-21 and 22-24, weights
// from slots 29 and 30. Nothing here is symmetric about z, so the azimuth matters and dph is
// filled too.
void boxes(const std::array<float, 13>& s, double Q, double th, double ph, bool derivs, Shape& r) {
  const double st = std::sin(th), ct = std::cos(th), sp = std::sin(ph), cp = std::cos(ph);
  const double q[3] = {Q * st * cp, Q * st * sp, Q * ct};
  const double dq_th[3] = {Q * ct * cp, Q * ct * sp, -Q * st};
  const double dq_ph[3] = {-Q * st * sp, Q * st * cp, 0.0};
  // den equals 2 qx qy qz, because sin(2 phi) is 2 sin(phi) cos(phi). With the factor 16, B
  // becomes the product of 2 sin(L q) / q over the three axes, so each L is a half-edge.
  const double den = Q * Q * Q * st * st * ct * std::sin(2.0 * ph);
  const double dden_th = Q * Q * Q * std::sin(2.0 * ph) * (2.0 * st * ct * ct - st * st * st);
  const double dden_ph = Q * Q * Q * st * st * ct * 2.0 * std::cos(2.0 * ph);
  r.F = 0.0;
  for (int b = 0; b < 2; ++b) {
    const double D = s[std::size_t(10 + b)];
    const double L[3] = {s[std::size_t(3 * b)], s[std::size_t(3 * b + 1)], s[std::size_t(3 * b + 2)]};
    if (std::abs(L[0]) < 1e-8 || std::abs(L[1]) < 1e-8 || std::abs(L[2]) < 1e-8 || std::abs(den) < 1e-8) {
      r.F += D;
      if (derivs) r.d[9 + b] = 1.0;
      continue;
    }
    double sn[3], cs[3];
    for (int k = 0; k < 3; ++k) sn[k] = std::sin(L[k] * q[k]), cs[k] = std::cos(L[k] * q[k]);
    const double B = 16.0 * sn[0] * sn[1] * sn[2] / den;
    r.F += D * B;
    if (!derivs) continue;
    r.d[9 + b] = B;
    double g_th = 0.0, g_ph = 0.0;
    for (int k = 0; k < 3; ++k) {
      // The product of the other two sines is formed directly rather than by dividing by sn[k],
      // which may be 0.
      const double other = sn[(k + 1) % 3] * sn[(k + 2) % 3];
      r.d[3 * b + k] = D * 16.0 * q[k] * cs[k] * other / den;
      g_th += L[k] * cs[k] * dq_th[k] * other;
      g_ph += L[k] * cs[k] * dq_ph[k] * other;
    }
    // Quotient rule: the change of the numerator, less B times the relative change of den.
    r.dth += D * (16.0 * g_th / den - B * dden_th / den);
    r.dph += D * (16.0 * g_ph / den - B * dden_ph / den);
  }
}

// ---- the listing block -----------------------------------------------------------------------

void list_header() {
  if (fio::Unit* u = run_unit(Unit_Listing))
    fio::write(u->out(), "(/,33X,A,/,/,15X,A,/,15X,A,/)", "Form factor option",
               "Object form factors of particles: ellipsoids, cylinders, boxes (version 1.0)", std::string(52, '='));
}

void list_particle(int32_t i, std::string_view key, const std::array<float, 13>& s) {
  list_header();
  fio::Unit* u = run_unit(Unit_Listing);
  if (!u) return;
  std::ostream& o = u->out();
  const Atom_Record& a = atom(i);
  // The position is read from the current parameters, while the shape values come from the copy
  // frozen for the cycle.
  const auto& v = params().Atom_Values;
  const float x = v(i, 1), y = v(i, 2), z = v(i, 3);
  const float th = s[8], phi = s[7], chi = s[9];  // slots 27, 26, 28
  if (key == "ELLI") {
    fio::write(o,
               "(/,' ==> ',A,'    ',3F8.5,/,'       R1=',F6.3,'   R2=',F6.3,'   R3=',F6.3,'   Exc.=',F7.3,/,"
               "'       Th.=',F6.3,'   Phi=',F6.3,'   Chi=',F6.3,/,'       D.sh1.=',F8.3,'   D.sh2=',F8.3,"
               "'   D.sh3=',F8.3)",
               a.Atom_Label.view(), x, y, z, s[0], s[1], s[2], s[3], th, phi, chi, s[10], s[11], s[12]);
  } else if (key == "CYLI") {
    fio::write(o,
               "(/,' ==> ',A,'    ',3F8.5,/,'         Rint.=',F7.3,'   Rext.=',F7.3,'   Height=',F7.3,/,"
               "'         Th.=',F6.3,'   Phi=',F6.3,'   Chi=',F6.3,/,'         D.Sh1=',F8.3,'   D.sh2=',F8.3)",
               a.Atom_Label.view(), x, y, z, s[0], s[1], s[2], th, phi, chi, s[10], s[11]);
  } else if (key == "PARA") {
    fio::write(o,
               "(/,' ==> ',A,'    ',3F8.5,/,'         XL1=',F6.3,'   YL1=',F6.3,'   ZL1=',F6.3,/,"
               "'         XL2=',F6.3,'   YL2=',F6.3,'   ZL2=',F6.3,/,'         Th.=',F6.3,'   Phi=',F6.3,"
               "'   Chi=',F6.3,/,'         D.Sh1=',F8.3,'   D.sh2=',F8.3)",
               a.Atom_Label.view(), x, y, z, s[0], s[1], s[2], s[3], s[4], s[5], th, phi, chi, s[10], s[11]);
  }
}

[[noreturn]] void too_many_particles() {
  Write_Message_Line(fio::line("(A,I3)", " => Number of objects greater than the maximum:", N_PARTICLES));
  Stop_Warning_Box(" Too many form factors ", 1);
  throw fio::ProgramStop("", 1);  // not reached: the box stops the program
}

bool is_multipolar(std::string_view k) {
  return k == "MPOL" || k == "DIPO" || k == "QUAD" || k == "HXAP" || k == "OCTU" || k == "DISP" || k == "MULT";
}

}  // namespace

// theta and phi must belong to v turned into the particle frame, while v itself is passed
// unturned: the angle derivatives rotate it again from slots 26 to 28.
void Object_Shape_Factor(std::string_view key, const std::array<float, 13>& slots, float Q, float theta, float phi,
                         bool derivs, const std::array<float, 3>& v, float& F, std::array<float, 12>& der) {
  der.fill(0.0f);
  Shape r;
  const double q = Q, th = theta, ph = phi;
  if (key == "ELLI") {
    ellipsoids(slots, q, th, derivs, r);
  } else if (key == "CYLI") {
    cylinder(slots, q, th, derivs, r);
  } else if (key == "PARA") {
    boxes(slots, q, th, ph, derivs, r);
  } else {
    return;  // F keeps its value
  }
  F = float(r.F);
  if (!derivs) return;
  for (int k = 0; k < 6; ++k) der[std::size_t(k)] = float(r.d[k]);
  for (int k = 9; k < 12; ++k) der[std::size_t(k)] = float(r.d[k]);
  // The angles: w = R^T v with R = Rz(Phi) Ry(Th.) Rz(Chi); Chi turns the azimuth alone.
  const double a_phi = slots[7], a_th = slots[8], a_chi = slots[9];
  const std::array<double, 3> vd{v[0], v[1], v[2]};
  const Mat3 R = particle_rotation(a_phi, a_th, a_chi);
  const std::array<double, 3> w = mul_t(R, vd);
  // Differentiating one factor of the rotation and applying the result to v gives the change of w
  // per unit of that angle; the shape's dth and dph then complete the chain rule.
  const Mat3 dR_phi = mul(mul(drz(a_phi), ry(a_th)), rz(a_chi));
  const Mat3 dR_th = mul(mul(rz(a_phi), dry(a_th)), rz(a_chi));
  double dth = 0, dph = 0;
  angle_changes(w, mul_t(dR_phi, vd), dth, dph);
  der[6] = float(r.dth * dth + r.dph * dph);
  angle_changes(w, mul_t(dR_th, vd), dth, dph);
  der[7] = float(r.dth * dth + r.dph * dph);
  // Increasing Chi lowers the azimuth of the scattering vector in the particle frame by the same
  // amount and leaves theta alone. For ellipsoids and cylinders dph is 0, so Chi has no effect on
  // F.
  der[8] = float(-r.dph);
}

// Starts from fo = 1 with cleared derivatives, then branches on the keyword. The sphere and
// anomalous models read their slots afresh at each call; particles use a copy made once per cycle.
// Derivatives need both arrays.
void Object_Form_Factor(int32_t Ipat, int32_t Iph, int32_t n, int32_t i, float Stl2, const std::array<float, 3>& h,
                        float& fo_re, float& fo_im, float* dfo_re, float* dfo_im) {
  fo_re = 1.0f;
  fo_im = 0.0f;
  if (dfo_re) std::fill(dfo_re, dfo_re + NAT_P, 0.0f);
  if (dfo_im) std::fill(dfo_im, dfo_im + NAT_P, 0.0f);
  const bool derivs = dfo_re && dfo_im && codes().Refined_Count != 0 && std::abs(runc().Cry) < 2 &&
                      !codes().No_Atom_Refinement(Iph);
  const int32_t sp = n < 0 ? -n : n;
  const std::string_view key = atom(i).Typ.view();
  const auto& v = params().Atom_Values;
  const auto& num = params().Atom_Numbers;
  auto refined = [&](int32_t slot) { return derivs && num(i, slot) != 0; };
  // Q is 4 pi sin(theta) / lambda. Example: Stl2 = 0.25 gives 4 pi * 0.5 = 6.283.
  const float Q = four_pi * std::sqrt(Stl2);

  if (key == "SPHS") {
    float f = 1.0f, fpp = 0.0f;
    species_scattering_factor(Ipat, Iph, sp, Stl2, f, fpp);
    const double R = v(i, 19), A = v(i, 20);
    double sinc = 1.0, dsinc = 0.0;
    shell_terms(double(Q) * R, sinc, dsinc);
    fo_re = float(double(f) * A * sinc);
    fo_im = fpp;
    // d/dR of f A sin(QR)/(QR) = f A Q (cos x - sin x / x) / x.
    if (refined(19)) dfo_re[18] = float(double(f) * A * double(Q) * dsinc);
    if (refined(20)) dfo_re[19] = float(double(f) * sinc);
    return;
  }
  if (key == "ANOM") {
    const SpeciesTable& s = model().Species;
    // Reads nine consecutive coefficients through one pointer, which relies on the first index of
    // Sp_Coef running fastest in memory. They form four exponentials and a constant, to which slot
    // 19 is added.
    const float* c = &s.Sp_Coef(1, sp, Ipat);
    fo_re = c[0] * std::exp(-c[1] * Stl2) + c[2] * std::exp(-c[3] * Stl2) + c[4] * std::exp(-c[5] * Stl2) +
            c[6] * std::exp(-c[7] * Stl2) + c[8] + v(i, 19);
    fo_im = v(i, 20);
    if (refined(19)) dfo_re[18] = 1.0f;
    if (refined(20)) dfo_im[19] = 1.0f;
    return;
  }
  if (is_multipolar(key)) return;
  if (key == "SPHE") {
    const double R = v(i, 19), A = v(i, 20);
    // The model number is stored as a real parameter and truncated; a value other than 1 or 2
    // leaves fo at 1.
    const int32_t model_number = int32_t(v(i, 21));
    if (model_number != 1 && model_number != 2) return;
    double f = 1.0, d = 0.0;
    if (model_number == 1) sphere_phi(double(Q) * R, f, d);
    else sphere_g(double(Q) * R, f, d);
    fo_re = float(A * f);
    if (refined(19)) dfo_re[18] = float(A * double(Q) * d);
    if (refined(20)) dfo_re[19] = float(f);
    return;
  }

  // A particle: set up at its first evaluation in the cycle.
  SfacState& st = sfac();
  // A new cycle number invalidates all particle records, so slots changed by the refinement take
  // effect at the first evaluation of the next cycle.
  if (st.Particle_Cycle != cycle().Icyc) {
    for (ParticleRecord& p : st.Particles) p.Ready = false;
    st.Particle_Cycle = cycle().Icyc;
  }
  // Records are indexed by the global atom number, so the limit applies to the atom's position in
  // the list, not to how many particles there are.
  if (i < 1 || i > N_PARTICLES) {
    list_header();
    too_many_particles();
  }
  ParticleRecord& p = st.Particles(i);
  if (!p.Ready) {
    p.Ready = true;
    // Slots 19 to 31 land in elements 0 to 12. Rotation and listing are made from this copy, so
    // the three agree for the whole cycle.
    for (int32_t k = 19; k <= 31; ++k) p.Slots[std::size_t(k - 19)] = v(i, k);
    const Mat3 R = particle_rotation(p.Slots[7], p.Slots[8], p.Slots[9]);
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) p.Rotation[std::size_t(a)][std::size_t(b)] = float(R[std::size_t(a)][std::size_t(b)]);
    list_particle(i, key, p.Slots);
  }
  // The scattering vector in the crystal's Cartesian frame, v = M^T h' with M the phase's
  // orthonormal-to-crystal matrix (the reciprocal vector), and in the particle frame.
  const fio::Mat3f& m = ph(Iph).Phase_Cell.Orth_Cr_cel;
  std::array<float, 3> vc{};
  for (int c = 1; c <= 3; ++c) vc[std::size_t(c - 1)] = m(1, c) * h[0] + m(2, c) * h[1] + m(3, c) * h[2];
  std::array<float, 3> w{};
  for (int c = 0; c < 3; ++c)
    w[std::size_t(c)] = p.Rotation[0][std::size_t(c)] * vc[0] + p.Rotation[1][std::size_t(c)] * vc[1] +
                        p.Rotation[2][std::size_t(c)] * vc[2];
  const float wn = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
  float theta = 0.0f;
  // Rounding can push the ratio slightly past 1 in size, where acos returns NaN, hence the clamp.
  // A vanishing scattering vector takes theta = 0.
  if (Q > 1e-8f && wn > 0.0f) theta = std::acos(std::min(1.0f, std::max(-1.0f, w[2] / wn)));
  float phi;
  if (std::abs(w[0]) > 1e-8f) {
    // atan covers just the half plane of positive w[0]; adding pi reaches the other one. Example:
    // w = (-1, 1) gives -0.785 + 3.142 = 2.356, which is 135 degrees.
    phi = std::atan(w[1] / w[0]);
    if (w[0] < 0.0f) phi += float(pi);
  } else {
    phi = w[1] > 0.0f ? float(pi / 2) : -float(pi / 2);
  }
  std::array<float, 12> der{};
  Object_Shape_Factor(key, p.Slots, Q, theta, phi, derivs, vc, fo_re, der);
  if (!derivs) return;
  for (int k = 0; k < 6; ++k) dfo_re[18 + k] = der[std::size_t(k)];
  // The offset grows by one because slot 25 is not used by the shapes: der[5] goes to slot 24 and
  // der[6] to slot 26, and the element of slot 25 stays 0.
  for (int k = 6; k < 12; ++k) dfo_re[19 + k] = der[std::size_t(k)];
}

}  // namespace kv
