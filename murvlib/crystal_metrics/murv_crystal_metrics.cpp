// The cell record: reciprocal cell, metric tensors, orthogonalisation and Busing-Levy
// matrices, volumes with standard deviations, the Cartesian vectors and displacement-parameter
// conversions built on it, and its printout. All arithmetic is in single precision except
// where a comment says otherwise.
#include "murvlib/murv_crystal_metrics.h"

#include <cmath>

#include "murvlib/crystal_metrics/murv_crystal_metrics_detail.h"
#include "murvlib/murv_math_general.h"
#include "runtime/format.h"

namespace murv {

// ==== Cell record and its construction ================================================

void init_err_crys() { crys_error.clear(); }

namespace {
constexpr double deg_to_rad = 0.017453292519943295;

// 1 - ca^2 - cb^2 - cg^2 + 2 ca cb cg: the square of the volume of the unit-edge cell.
float volume_factor(float ca, float cb, float cg) {
  // Three right angles give 1; three of 120 degrees give 1 - 0.75 - 0.25 = 0, a flat cell; angles
  // that cannot meet in a corner, such as 30, 30 and 90, give a negative value.
  return 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg;
}
}  // namespace

// Reciprocal lengths carry no factor 2 pi. The fabs yields a volume even when the angles close no
// cell, so callers must refuse such angles first, as set_crystal_cell does.
void recip(const Vec3f& lengths, const Vec3f& angles, Vec3f& rec_lengths, Vec3f& rec_angles, float& volume,
           float& rec_volume) {
  const float a = lengths[0], b = lengths[1], c = lengths[2];
  const float ca = cosd_sp(angles[0]), cb = cosd_sp(angles[1]), cg = cosd_sp(angles[2]);
  const float sa = sind_sp(angles[0]), sb = sind_sp(angles[1]), sg = sind_sp(angles[2]);
  volume = a * b * c * std::sqrt(std::fabs(volume_factor(ca, cb, cg)));
  rec_volume = 1.0f / volume;
  rec_lengths[0] = sa * b * c / volume;
  rec_lengths[1] = sb * c * a / volume;
  rec_lengths[2] = sg * a * b / volume;
  // A cell with alpha = beta = 90 and gamma = 120 gives cosines 0, 0 and 0.5, so reciprocal angles
  // of 90, 90 and 60.
  rec_angles[0] = acosd_sp((cb * cg - ca) / (sb * sg));
  rec_angles[1] = acosd_sp((ca * cg - cb) / (sa * sg));
  rec_angles[2] = acosd_sp((ca * cb - cg) / (sa * sb));
}

// Element ij is the scalar product of edges i and j, so the same function serves the direct and
// the reciprocal cell. Each off-diagonal value is computed once and copied, which makes the tensor
// exactly symmetric; edges 4 and 4 at 120 degrees give -8.
fio::Mat3f metrics(const Vec3f& l, const Vec3f& ang) {
  fio::Mat3f g;
  g(1, 1) = l[0] * l[0];
  g(2, 2) = l[1] * l[1];
  g(3, 3) = l[2] * l[2];
  g(1, 2) = l[0] * l[1] * cosd_sp(ang[2]);
  g(2, 1) = g(1, 2);
  g(1, 3) = l[0] * l[2] * cosd_sp(ang[1]);
  g(3, 1) = g(1, 3);
  g(2, 3) = l[1] * l[2] * cosd_sp(ang[0]);
  g(3, 2) = g(2, 3);
  return g;
}

// The columns of m are the cell edges in Cartesian coordinates, so m times fractional coordinates
// gives Cartesian ones.
void get_cryst_orthog_matrix(const Vec3f& lengths, const Vec3f& angles, fio::Mat3f& m, std::string_view frame) {
  const float a = lengths[0], b = lengths[1], c = lengths[2];
  const float ca = cosd_sp(angles[0]), cb = cosd_sp(angles[1]), cg = cosd_sp(angles[2]);
  const float sa = sind_sp(angles[0]), sb = sind_sp(angles[1]), sg = sind_sp(angles[2]);
  m = fio::Mat3f{};
  if (detail_cell::frame_is_a(frame)) {
    // cas is the cosine of the reciprocal angle alpha*. Edge a lies on x and b in the xy plane, so
    // the matrix is upper triangular; the positive root for sas puts c on the positive z side.
    const float cas = (cg * cb - ca) / (sg * sb);
    const float sas = std::sqrt(1.0f - cas * cas);
    m(1, 1) = a;
    m(1, 2) = b * cg;
    m(1, 3) = c * cb;
    m(2, 2) = b * sg;
    m(2, 3) = -c * sb * cas;
    m(3, 3) = c * sb * sas;
  } else {
    // cgs is the cosine of gamma*. Here c lies on z and b in the yz plane, so the matrix is lower
    // triangular and only a has an x component.
    const float cgs = (ca * cb - cg) / (sa * sb);
    const float sgs = std::sqrt(1.0f - cgs * cgs);
    m(1, 1) = a * sb * sgs;
    m(2, 1) = -a * sb * cgs;
    m(2, 2) = b * sa;
    m(3, 1) = a * cb;
    m(3, 2) = b * ca;
    m(3, 3) = c;
  }
}

namespace {

bool finite3(const Vec3f& v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

bool finite9(const fio::Mat3f& m) {
  for (const float x : m.a)
    if (!std::isfinite(x)) return false;
  return true;
}

bool positive_diagonal(const fio::Mat3f& m) { return m(1, 1) > 0.0f && m(2, 2) > 0.0f && m(3, 3) > 0.0f; }

// The Busing-Levy matrix of a frame other than C, from the record's reciprocal parameters.
void set_busing_levy_matrices(Crystal_Cell& cell) {
  const Vec3f& rl = cell.rec_len;
  const Vec3f& ra = cell.rec_ang;
  fio::Mat3f bl{};
  bl(1, 1) = rl[0];
  bl(1, 2) = rl[1] * cosd_sp(ra[2]);
  bl(1, 3) = rl[2] * cosd_sp(ra[1]);
  bl(2, 2) = rl[1] * sind_sp(ra[2]);
  bl(2, 3) = -rl[2] * sind_sp(ra[1]) * cosd_sp(cell.cell_ang[0]);
  bl(3, 3) = 1.0f / cell.cell_len[2];
  cell.BL_M = bl;
  int32_t ifail = 0;
  matrix_inverse(cell.BL_M, cell.BL_Minv, ifail);
  if (ifail != 0) crys_error.set(" Bad cell parameters ");
}
}  // namespace

// Tests the derived quantities as well as the parameters, since finite input can overflow or
// underflow on the way. The diagonal test also catches squares lost to zero: an edge of 1e-25
// would need 1e-50, below single precision. The cell deviations are not tested.
bool crystal_cell_is_sound(const Crystal_Cell& c) {
  if (!finite3(c.cell_len) || !finite3(c.cell_ang) || !finite3(c.rec_len) || !finite3(c.rec_ang)) return false;
  if (!(std::isfinite(c.Vol_cel) && c.Vol_cel > 0.0f && std::isfinite(c.RVol_cel) && c.RVol_cel > 0.0f)) return false;
  for (const fio::Mat3f* m : {&c.GD, &c.GR, &c.Cr_Orth_cel, &c.Orth_Cr_cel, &c.BL_M, &c.BL_Minv})
    if (!finite9(*m)) return false;
  return positive_diagonal(c.GD) && positive_diagonal(c.GR);
}

// Fills the record in dependency order: parameters, reciprocal cell, orthogonalisation matrix and
// its inverse, metric tensors, Busing-Levy matrices, final check. On failure it returns with
// crys_error set and the record partly filled, so callers must test crys_error before using the
// cell.
void set_crystal_cell(const Vec3f& lengths, const Vec3f& angles, Crystal_Cell& cell, std::string_view frame,
                      const std::optional<Vec3f>& lengths_std, const std::optional<Vec3f>& angles_std) {
  crys_error.clear();
  // Deviations are taken only as a pair; if one set is absent, both are stored as zero.
  if (lengths_std && angles_std) {
    cell.cell_len_std = *lengths_std;
    cell.cell_ang_std = *angles_std;
  } else {
    cell.cell_len_std = Vec3f{};
    cell.cell_ang_std = Vec3f{};
  }
  cell.cell_len = lengths;
  cell.cell_ang = angles;
  // An angle of zero or less is treated as not given and becomes 90. A NaN compares false and
  // passes on to the finite test below.
  for (float& x : cell.cell_ang)
    if (x < 1.0e-5f) x = 90.0f;

  // Parameters that are not numbers, or angles that cannot close a cell, would give a
  // meaningless (or not-a-number) volume and matrices: refuse them before anything is derived.
  if (!finite3(cell.cell_len) || !finite3(cell.cell_ang)) {
    crys_error.set(" Bad cell parameters ");
    return;
  }
  {
    const float q = volume_factor(cosd_sp(cell.cell_ang[0]), cosd_sp(cell.cell_ang[1]), cosd_sp(cell.cell_ang[2]));
    // Written as a negated comparison so that a NaN is refused too.
    if (!(q > 0.0f)) {
      crys_error.set(" The provided angles cannot set a unit cell!");
      return;
    }
  }

  recip(cell.cell_len, cell.cell_ang, cell.rec_len, cell.rec_ang, cell.Vol_cel, cell.RVol_cel);
  get_cryst_orthog_matrix(cell.cell_len, cell.cell_ang, cell.Cr_Orth_cel, frame);
  cell.Cart_Frame = frame.empty() ? 'C' : frame[0];

  int32_t ifail = 0;
  matrix_inverse(cell.Cr_Orth_cel, cell.Orth_Cr_cel, ifail);
  if (ifail != 0) {
    crys_error.set(" Bad cell parameters ");
    return;
  }
  cell.GD = metrics(cell.cell_len, cell.cell_ang);
  cell.GR = metrics(cell.rec_len, cell.rec_ang);

  if (cell.Cart_Frame == 'C') {
    // Frame C is the Busing-Levy frame.
    cell.BL_M = fio::transposed(cell.Orth_Cr_cel);
    // With BL_M the transposed inverse of Cr_Orth_cel, its own inverse is the plain transpose, so
    // no second inversion is needed.
    cell.BL_Minv = fio::transposed(cell.Cr_Orth_cel);
  } else {
    set_busing_levy_matrices(cell);
    if (crys_error.failed) return;
  }
  // Finite parameters can still give a metric that single precision cannot hold: an edge of
  // 1e38 gives an infinite volume, one of 1e20 an infinite square in the metric tensor. Such
  // a record would turn every quantity derived from it into a number that is not one.
  if (!crystal_cell_is_sound(cell)) crys_error.set(" Bad cell parameters ");
}

// Propagates the deviations of edges and angles into the volume, taking the six as independent. A
// cube of edge 10 with 0.01 on each edge has three terms of 1 and gives sqrt(3) = 1.73. Both
// outputs stay 0 when the angles are refused.
void volume_sigma_from_cell(const Vec3f& lengths, const Vec3f& angles, const Vec3f& ls, const Vec3f& as,
                            float& volume, float& volume_std) {
  volume = 0.0f;
  volume_std = 0.0f;
  const float a = lengths[0], b = lengths[1], c = lengths[2];
  const float ca = cosd_sp(angles[0]), cb = cosd_sp(angles[1]), cg = cosd_sp(angles[2]);
  const float q = volume_factor(ca, cb, cg);
  if (!(q > 0.0f)) {
    // The angles cannot close a cell: no volume rather than a number that is not one.
    crys_error.set(" The provided angles cannot set a unit cell!");
    return;
  }
  const float aa = std::sqrt(q);
  volume = a * b * c * aa;
  if (std::fabs(ls[0]) + std::fabs(ls[1]) + std::fabs(ls[2]) < 1.0e-5f &&
      std::fabs(as[0]) + std::fabs(as[1]) + std::fabs(as[2]) < 1.0e-5f)
    return;
  const float sa = sind_sp(angles[0]), sb = sind_sp(angles[1]), sg = sind_sp(angles[2]);
  const float ta = ls[0] * b * c * aa;
  const float tb = ls[1] * a * c * aa;
  const float tc = ls[2] * a * b * aa;
  // Angle terms: formed in single precision up to the factor pi/180, then in double.
  const double tal = double((ca - cb * cg) * as[0] * a * b * c * (sa / aa)) * deg_to_rad;
  const double tbe = double((cb - ca * cg) * as[1] * a * b * c * (sb / aa)) * deg_to_rad;
  const double tga = double((cg - ca * cb) * as[2] * a * b * c * (sg / aa)) * deg_to_rad;
  const double sum = double(ta * ta + tb * tb + tc * tc) + tal * tal + tbe * tbe + tga * tga;
  volume_std = std::sqrt(float(sum));
}

// ==== Frames, vectors and displacement-parameter conversions ============================

namespace {
enum class CartMode { Direct, Reciprocal, BusingLevy, BusingLevyDirect, Unknown };

// Only the all-upper and all-lower spellings match, after trimming blanks; "Bl" comes out as
// Unknown.
CartMode cart_mode(std::string_view mode) {
  const std::string_view m = fio::trim_view(mode);
  if (m == "D" || m == "d") return CartMode::Direct;
  if (m == "R" || m == "r") return CartMode::Reciprocal;
  if (m == "BL" || m == "bl") return CartMode::BusingLevy;
  if (m == "BLD" || m == "bld") return CartMode::BusingLevyDirect;
  return CartMode::Unknown;
}

// The decoded mode picks the product, and the original text serves only the error message. An
// unknown mode returns a zero vector and sets crys_error; success does not clear an earlier error.
Vec3f cart_vector_of(CartMode m, std::string_view mode, const Vec3f& v, const Crystal_Cell& cell) {
  switch (m) {
    case CartMode::Direct: return cell.Cr_Orth_cel * v;
    // GR first turns reciprocal components into direct ones, which the direct matrix then takes to
    // the Cartesian frame.
    case CartMode::Reciprocal: return cell.Cr_Orth_cel * (cell.GR * v);
    case CartMode::BusingLevy: return cell.BL_M * v;
    // GD does the opposite step, taking direct components to reciprocal ones, because BL_M acts on
    // those.
    case CartMode::BusingLevyDirect: return cell.BL_M * (cell.GD * v);
    case CartMode::Unknown: break;
  }
  std::string msg = " Unknown mode for a Cartesian vector: \"";
  msg.append(fio::trim_view(mode));
  msg.push_back('"');
  crys_error.set(msg);
  return Vec3f{};
}
}  // namespace

Vec3f cart_vector(std::string_view mode, const Vec3f& v, const Crystal_Cell& cell) {
  return cart_vector_of(cart_mode(mode), mode, v, cell);
}

Vec3f cart_u_vector(std::string_view mode, const Vec3f& v, const Crystal_Cell& cell) {
  Vec3f r = cart_vector_of(cart_mode(mode), mode, v, cell);
  const float len = std::sqrt(dot(r, r));
  // A zero vector, also the one returned for an unknown mode, is passed back unscaled instead of
  // being divided by zero.
  if (len > 0.0f)
    for (float& x : r) x = x / len;
  return r;
}

// Rotation by an angle in degrees, by the Rodrigues formula. With a cell the axis is given in
// direct-cell components; with a null pointer it is already Cartesian. Axis 0 0 1 and 90 degrees
// give rows (0 -1 0), (1 0 0), (0 0 1), which takes x to y.
fio::Mat3f rot_matrix(const Vec3f& axis, float angle, const Crystal_Cell* cell) {
  Vec3f u = cell ? cell->Cr_Orth_cel * axis : axis;
  const float len = std::sqrt(dot(u, u));
  // The limit is the smallest normal single; a shorter axis has no usable direction and is
  // replaced by z.
  if (len < 1.1754944e-38f) {
    u = Vec3f{0.0f, 0.0f, 1.0f};
  } else {
    for (float& x : u) x = x / len;
  }
  const float c = cosd_sp(angle), s = sind_sp(angle), o = 1.0f - c;
  const float ux = u[0], uy = u[1], uz = u[2];
  return fio::Mat3f::from_rows({{{ux * ux * o + c, ux * uy * o - s * uz, ux * uz * o + s * uy},
                                 {ux * uy * o + s * uz, uy * uy * o + c, uy * uz * o - s * ux},
                                 {ux * uz * o - s * uy, uy * uz * o + s * ux, uz * uz * o + c}}});
}

namespace {
constexpr float eight_pi2 = 78.95683f;  // 8 pi^2 as a single
constexpr float two_pi2 = 19.739208f;   // 2 pi^2 as a single

// a*_i a*_j for the components 11, 22, 33 (diagonal of GR) and 12, 13, 23 (from rec_len).
std::array<float, 6> rec_products(const Crystal_Cell& cell) {
  const Vec3f& r = cell.rec_len;
  return {cell.GR(1, 1), cell.GR(2, 2), cell.GR(3, 3), r[0] * r[1], r[0] * r[2], r[1] * r[2]};
}
}  // namespace

Adp6 convert_u_b(const Adp6& u) {
  Adp6 b;
  for (int i = 0; i < 6; ++i) b[i] = u[i] * eight_pi2;
  return b;
}

Adp6 convert_b_u(const Adp6& b) {
  Adp6 u;
  for (int i = 0; i < 6; ++i) u[i] = b[i] / eight_pi2;
  return u;
}

// beta_ij = 2 pi^2 U_ij a*_i a*_j. The mixed terms carry no factor 2, so code that expands the
// exponent has to supply it.
Adp6 convert_u_betas(const Adp6& u, const Crystal_Cell& cell) {
  const auto p = rec_products(cell);
  Adp6 beta;
  for (int i = 0; i < 6; ++i) beta[i] = u[i] * two_pi2 * p[i];
  return beta;
}

Adp6 convert_betas_u(const Adp6& betas, const Crystal_Cell& cell) {
  const auto p = rec_products(cell);
  Adp6 u;
  for (int i = 0; i < 6; ++i) u[i] = betas[i] / (p[i] * two_pi2);
  return u;
}

Adp6 convert_b_betas(const Adp6& b, const Crystal_Cell& cell) {
  const auto p = rec_products(cell);
  Adp6 beta;
  // 0.25 is 2 pi^2 over 8 pi^2, so going from B straight to beta agrees with going through U.
  for (int i = 0; i < 6; ++i) beta[i] = b[i] * 0.25f * p[i];
  return beta;
}

Adp6 convert_betas_b(const Adp6& betas, const Crystal_Cell& cell) {
  const auto p = rec_products(cell);
  Adp6 b;
  for (int i = 0; i < 6; ++i) b[i] = 4.0f * betas[i] / p[i];
  return b;
}

// One third of the sum of U_ij a*_i a*_j (a_i . a_j), with mixed terms counted twice. With right
// angles each product of an edge and its reciprocal is 1, and 0.01, 0.02, 0.03 on the diagonal
// give 0.02.
float u_equiv(const Crystal_Cell& cell, const Adp6& u) {
  const float a = cell.cell_len[0], b = cell.cell_len[1], c = cell.cell_len[2];
  const float as = cell.rec_len[0], bs = cell.rec_len[1], cs = cell.rec_len[2];
  const float ca = cosd_sp(cell.cell_ang[0]), cb = cosd_sp(cell.cell_ang[1]), cg = cosd_sp(cell.cell_ang[2]);
  const float s = (u[0] * a * as + 2.0f * u[3] * b * bs * cg + 2.0f * u[4] * c * cs * cb) * as * a +
                  (u[1] * b * bs + 2.0f * u[5] * c * cs * ca) * bs * b + u[2] * (c * c) * (cs * cs);
  return s * 0.33333334f;
}

// Sums squared relative deviations and scales the root by the stored Vol_cel, following the same
// propagation as volume_sigma_from_cell. The cell must be one that set_crystal_cell has accepted,
// since edges and q are divisors.
float cell_volume_sigma(const Crystal_Cell& cell) {
  const Vec3f& l = cell.cell_len;
  const Vec3f& sl = cell.cell_len_std;
  const Vec3f& st = cell.cell_ang_std;
  const float s_len = std::fabs(sl[0]) + std::fabs(sl[1]) + std::fabs(sl[2]);
  const float s_ang = std::fabs(st[0]) + std::fabs(st[1]) + std::fabs(st[2]);
  if (s_len < 1.0e-5f && s_ang < 1.0e-5f) return 0.0f;
  float s = (sl[0] / l[0]) * (sl[0] / l[0]) + (sl[1] / l[1]) * (sl[1] / l[1]) + (sl[2] / l[2]) * (sl[2] / l[2]);
  if (s_ang > 1.0e-5f) {
    const Vec3f& ang = cell.cell_ang;
    const float cs[3] = {cosd_sp(ang[0]), cosd_sp(ang[1]), cosd_sp(ang[2])};
    const float q = volume_factor(cs[0], cs[1], cs[2]);
    for (int k = 0; k < 3; ++k) {
      const int k1 = (k + 1) % 3, k2 = (k + 2) % 3;
      const double sr = double(st[k]) * deg_to_rad;
      // q enters squared because one root of it comes from the derivative of the volume and
      // another from dividing by the volume, and the term is then squared.
      const float f = float(sr * sr / (double(q) * double(q)));
      const float sn = sind_sp(ang[k]);
      const float d = cs[k] - cs[k1] * cs[k2];
      s = s + f * sn * sn * d * d;
    }
  }
  return cell.Vol_cel * std::sqrt(s);
}

// Derivatives of the matrix from get_cryst_orthog_matrix: de[0] to de[2] by the edges a, b, c and
// de[3] to de[5] by alpha, beta, gamma, per radian, so deviations in degrees must be converted
// first. The frame must be the one the cell was built with.
void get_deriv_orth_cell(const Crystal_Cell& cell, Deriv_Orth& de, std::string_view frame) {
  for (auto& m : de) m = fio::Mat3f{};
  const float a = cell.cell_len[0], b = cell.cell_len[1], c = cell.cell_len[2];
  const Vec3f& ang = cell.cell_ang;
  const float ca = cosd_sp(ang[0]), cb = cosd_sp(ang[1]), cg = cosd_sp(ang[2]);
  const float sa = sind_sp(ang[0]), sb = sind_sp(ang[1]), sg = sind_sp(ang[2]);
  if (detail_cell::frame_is_a(frame)) {
    // g and t are the y and z components of c at unit length. Since t^2 = sin(beta)^2 - g^2, the
    // angle derivatives of t follow from those of g, with t as divisor.
    const float g = (ca - cb * cg) / sg;
    const float t = std::sqrt(sb * sb - g * g);
    de[0](1, 1) = 1.0f;
    de[1](1, 2) = cg;
    de[1](2, 2) = sg;
    de[2](1, 3) = cb;
    de[2](2, 3) = g;
    de[2](3, 3) = t;
    de[3](2, 3) = -c * sa / sg;
    de[3](3, 3) = c * g * sa / (sg * t);
    const float v = sb * cg / sg;
    de[4](1, 3) = -c * sb;
    de[4](2, 3) = c * v;
    de[4](3, 3) = c * (sb * cb - g * v) / t;
    const float w = (cb - ca * cg) / (sg * sg);
    de[5](1, 2) = -b * sg;
    de[5](2, 2) = b * cg;
    de[5](2, 3) = c * w;
    de[5](3, 3) = -c * g * w / t;
  } else {
    // The same scheme for edge a: h and t are its y and x components at unit length, p and q the
    // derivatives of h by alpha and beta.
    const float h = (cg - ca * cb) / sa;
    const float t = std::sqrt(sb * sb - h * h);
    de[0](1, 1) = t;
    de[0](2, 1) = h;
    de[0](3, 1) = cb;
    de[1](2, 2) = sa;
    de[1](3, 2) = ca;
    de[2](3, 3) = 1.0f;
    const float p = (cb - ca * cg) / (sa * sa);
    de[3](1, 1) = -a * h * p / t;
    de[3](2, 1) = a * p;
    de[3](2, 2) = b * ca;
    de[3](3, 2) = -b * sa;
    const float q = ca * sb / sa;
    de[4](1, 1) = a * (sb * cb - h * q) / t;
    de[4](2, 1) = a * q;
    de[4](3, 1) = -a * sb;
    de[5](1, 1) = a * h * sg / (sa * t);
    de[5](2, 1) = -a * sg / sa;
  }
}

// ==== Cell printout =====================================================================

void write_crystal_cell(const Crystal_Cell& cell, std::ostream& out) {
  auto blank = [&out] { fio::write(out, "(a)", ""); };
  auto rows = [&out](std::string_view fmt, const fio::Mat3f& m1, const fio::Mat3f& m2) {
    for (int i = 1; i <= 3; ++i) fio::write(out, fmt, m1(i, 1), m1(i, 2), m1(i, 3), "      ", m2(i, 1), m2(i, 2), m2(i, 3));
  };
  const Vec3f& l = cell.cell_len;
  const Vec3f& ang = cell.cell_ang;
  const Vec3f& rl = cell.rec_len;
  const Vec3f& ra = cell.rec_ang;
  blank();
  fio::write(out, "(a)", "        Metric information:");
  fio::write(out, "(a)", "        -------------------");
  blank();
  fio::write(out, "(a)", " => Direct cell parameters:");
  blank();
  fio::write(out, "(a,f12.4,a,f12.4,a,f12.4)", "         a = ", l[0], "      b = ", l[1], "      c = ", l[2]);
  fio::write(out, "(a,f12.3,a,f12.3,a,f12.3)", "     alpha = ", ang[0], "   beta = ", ang[1], "  gamma = ", ang[2]);
  fio::write(out, "(a,f12.4)", "                        Direct Cell Volume = ", cell.Vol_cel);
  blank();
  fio::write(out, "(a)", " => Reciprocal cell parameters:");
  blank();
  fio::write(out, "(a,f12.6,a,f12.6,a,f12.6)", "         a*= ", rl[0], "      b*= ", rl[1], "      c*= ", rl[2]);
  fio::write(out, "(a,f12.3,a,f12.3,a,f12.3)", "     alpha*= ", ra[0], "   beta*= ", ra[1], "  gamma*= ", ra[2]);
  fio::write(out, "(a,f12.8)", "                    Reciprocal Cell Volume = ", cell.RVol_cel);
  blank();
  fio::write(out, "(a)", " => Direct and Reciprocal Metric Tensors:");
  blank();
  fio::write(out, "(a)", "                   GD                                       GR");
  rows("(3f12.4,a,3f12.6)", cell.GD, cell.GR);
  blank();
  if (cell.Cart_Frame == 'A' || cell.Cart_Frame == 'a')
    fio::write(out, "(a)", " =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y   ");
  else
    fio::write(out, "(a)", " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   ");
  blank();
  fio::write(out, "(a)", "     Crystal_to_Orthonormal_Matrix              Orthonormal_to_Crystal Matrix");
  fio::write(out, "(a)", "              Cr_Orth_cel                               Orth_Cr_cel  ");
  rows("(3f12.4,a,3f12.6)", cell.Cr_Orth_cel, cell.Orth_Cr_cel);
  blank();
  fio::write(out, "(a)", "     Busing-Levy B-matrix: Hc=B.H            Inverse of the Busing-Levy B-matrix");
  fio::write(out, "(a)", "                BL_M                                      BL_Minv  ");
  // The formats swap here: BL_M holds reciprocal lengths and gets six decimals, its inverse direct
  // lengths and four.
  rows("(3f12.6,a,3f12.4)", cell.BL_M, cell.BL_Minv);
}

}  // namespace murv
