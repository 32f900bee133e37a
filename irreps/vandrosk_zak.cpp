// The irreducible small representations of G_k along a chain of subgroups H_0 ⊂ H_1 ⊂ ...,
// each step a cyclic extension of index 2 or 3: a self-conjugate irrep of H extends to p
// irreps of H', an orbit of p conjugate irreps induces one irrep of dimension p·d. A lattice
// translation T is represented by exp(2πi k·T). Phases are held in 24ths of a turn.
#include <cmath>
#include <numbers>

#include "irreps/vandrosk.h"

namespace vdk {

namespace {

using cplx = std::complex<double>;
using CMat = std::array<std::array<cplx, max_irrep_dim>, max_irrep_dim>;

// Serves both as the size below which clean drops a real or imaginary part and as the smallest
// scaled pivot that reduce_rows accepts.
constexpr double tiny = 0.000001;

// The two parts are tested separately, so rounding noise in one does not disturb the phase derived
// from the other.
cplx clean(cplx z) {
  return {std::abs(z.real()) < tiny ? 0.0 : z.real(), std::abs(z.imag()) < tiny ? 0.0 : z.imag()};
}

// One 24th of a turn is π/12, so a phase of 6 gives i and 12 gives -1.
cplx phase_factor(double phase24) { return std::polar(1.0, phase24 * std::numbers::pi / 12.0); }

// The irrep index counts from 0 but the element from 1. Entries outside the d by d corner stay
// zero.
CMat matrix_of(const Irrep_Buffer& b, int32_t irrep, int32_t element, int32_t d) {
  CMat m{};
  const Irrep_Buffer::Matrix& mo = b.mod[std::size_t(irrep)][std::size_t(element - 1)];
  const Irrep_Buffer::Matrix& ph = b.ph[std::size_t(irrep)][std::size_t(element - 1)];
  for (int32_t i = 0; i < d; ++i)
    for (int32_t j = 0; j < d; ++j) m[std::size_t(i)][std::size_t(j)] = entry_complex(mo[std::size_t(i)][std::size_t(j)], ph[std::size_t(i)][std::size_t(j)]);
  return m;
}

CMat product(const CMat& a, const CMat& b, int32_t d) {
  CMat r{};
  for (int32_t i = 0; i < d; ++i)
    for (int32_t j = 0; j < d; ++j) {
      cplx s = 0.0;
      for (int32_t m = 0; m < d; ++m) s += a[std::size_t(i)][std::size_t(m)] * b[std::size_t(m)][std::size_t(j)];
      r[std::size_t(i)][std::size_t(j)] = s;
    }
  return r;
}

// Stores the matrix entry by entry and its trace as the character.
void store_matrix(Irrep_Buffer& b, int32_t irrep, int32_t element, int32_t d, const CMat& m) {
  Irrep_Buffer::Matrix& mo = b.mod[std::size_t(irrep)][std::size_t(element - 1)];
  Irrep_Buffer::Matrix& ph = b.ph[std::size_t(irrep)][std::size_t(element - 1)];
  cplx trace = 0.0;
  for (int32_t i = 0; i < max_irrep_dim; ++i)
    for (int32_t j = 0; j < max_irrep_dim; ++j) {
      // Entries beyond d are written as zeros, so nothing from an earlier, larger matrix in this
      // slot survives.
      double mm = 0.0, pp = 0.0;
      if (i < d && j < d) Complex_To_Modulus_Phase(clean(m[std::size_t(i)][std::size_t(j)]), mm, pp);
      mo[std::size_t(i)][std::size_t(j)] = mm;
      ph[std::size_t(i)][std::size_t(j)] = pp;
    }
  // The character is stored along with the matrix because conjugate_equivalent compares irreps by
  // characters alone; a matrix changed without this function would leave it stale.
  for (int32_t i = 0; i < d; ++i) trace += m[std::size_t(i)][std::size_t(i)];
  Complex_To_Modulus_Phase(clean(trace), b.char_mod[std::size_t(irrep)][std::size_t(element - 1)],
                           b.char_ph[std::size_t(irrep)][std::size_t(element - 1)]);
}

void copy_element(const Irrep_Buffer& from, int32_t r, Irrep_Buffer& to, int32_t t, int32_t element) {
  const std::size_t e = std::size_t(element - 1);
  to.mod[std::size_t(t)][e] = from.mod[std::size_t(r)][e];
  to.ph[std::size_t(t)][e] = from.ph[std::size_t(r)][e];
  to.char_mod[std::size_t(t)][e] = from.char_mod[std::size_t(r)][e];
  to.char_ph[std::size_t(t)][e] = from.char_ph[std::size_t(r)][e];
}

// The tables of one extension step by the generator g over H = E(1..h).
struct Step {
  // s is the number of the generator, h the order of H, p the index of H in the larger group, and
  // k0 the position in H of the element with the rotation of g to the power p.
  int32_t s = 0, h = 0, p = 0, k0 = 0;
  // conj[c][i] is the position in H of element i conjugated by g (c = 2) or by g squared (c = 3,
  // filled for p = 3 only). Rows 0 and 1 are not filled, and elements count from 1.
  std::array<std::array<int32_t, max_gk + 1>, 4> conj{};
  // Phases in 24ths of a turn for the lattice translation by which the conjugated element differs
  // from the listed one with the same rotation.
  std::array<std::array<double, max_gk + 1>, 4> ph{};
  // The same kind of phase for the p-th power of g against element k0.
  double phi_p = 0.0;
};

// E is used from index 1. Both conjugates of H and the p-th power of g must fall back into H, so a
// rotation that is not found means H is not normal or the step has the wrong index.
int32_t find_rotation(const Seitz_Matrix& x, const std::vector<Seitz_Matrix>& E, int32_t h) {
  for (int32_t j = 1; j <= h; ++j)
    if (Same_Rotation(3, x, E[std::size_t(j)])) return j;
  throw fio::ProgramStop(" => The generators of G_k do not form a chain of normal subgroups!");
}

void conjugation_tables(const murv::Vec3f& k, const Seitz_Matrix& g, const std::vector<Seitz_Matrix>& E, Step& st) {
  const Seitz_Matrix inv = Seitz_Inverse(g);
  for (int32_t i = 1; i <= st.h; ++i) {
    // This is g⁻¹·E(i)·g. Its rotation is in the list, but its translation may differ by a lattice
    // vector, and that difference is what the phase accounts for.
    const Seitz_Matrix c = Seitz_Product(inv, Seitz_Product(E[std::size_t(i)], g));
    const int32_t j = find_rotation(c, E, st.h);
    st.conj[2][std::size_t(i)] = j;
    st.ph[2][std::size_t(i)] = Translation_Phase(k, c, E[std::size_t(j)]);
  }
  if (st.p == 3) {
    const Seitz_Matrix inv2 = Seitz_Product(inv, inv), g2 = Seitz_Product(g, g);
    for (int32_t i = 1; i <= st.h; ++i) {
      const Seitz_Matrix c = Seitz_Product(Seitz_Product(inv2, E[std::size_t(i)]), g2);
      const int32_t j = find_rotation(c, E, st.h);
      st.conj[3][std::size_t(i)] = j;
      st.ph[3][std::size_t(i)] = Translation_Phase(k, c, E[std::size_t(j)]);
    }
  }
  // The power is formed by repeated products, so it keeps the translation that g accumulates, as
  // with a screw axis.
  Seitz_Matrix gp = Seitz_Product(g, g);
  if (st.p == 3) gp = Seitz_Product(g, gp);
  st.k0 = find_rotation(gp, E, st.h);
  st.phi_p = Translation_Phase(k, gp, E[std::size_t(st.k0)]);
}

bool same_phase(double a, double b) {
  // Phases are compared around the circle: 23.99995 and 0 differ by 23.99995 directly but by
  // 0.00005 the other way, and count as equal.
  double d = std::fmod(std::abs(a - b), 24.0);
  return std::min(d, 24.0 - d) <= 0.0001;
}

// Whether irrep d of H is equivalent to the c-th conjugate of irrep r, by their characters.
bool conjugate_equivalent(const Irrep_Buffer& cur, int32_t r, int32_t d, int32_t c, const Step& st,
                          const std::vector<int32_t>& gen) {
  std::vector<int32_t> tests;
  if (cur.dim[std::size_t(r)] == 1) {
    // In one dimension the character is the matrix itself and multiplies along with the elements,
    // so agreement on the generators settles it. Larger irreps need the comparison over the whole
    // of H. The loop starts at gen[0], which must therefore hold a valid position too.
    for (int32_t t = 0; t < st.s; ++t) tests.push_back(gen[std::size_t(t)]);
  } else {
    for (int32_t v = 1; v <= st.h; ++v) tests.push_back(v);
  }
  for (int32_t v : tests) {
    const std::size_t j = std::size_t(st.conj[std::size_t(c)][std::size_t(v)] - 1);
    const double mr = cur.char_mod[std::size_t(r)][j], md = cur.char_mod[std::size_t(d)][std::size_t(v - 1)];
    if (std::abs(md - mr) > 0.0001) return false;
    // A character of modulus near zero has no meaningful phase, so only the moduli are compared
    // then.
    if (mr >= 0.0001) {
      // The added 24 keeps the sum from going negative for moderate phases: -6 and 3 give 21. A
      // result just below 24 is then set to 0, the same point on the circle.
      double pc = std::fmod(st.ph[std::size_t(c)][std::size_t(v)] + 24.0 + cur.char_ph[std::size_t(r)][j], 24.0);
      if (24.0 - pc < 0.0001) pc = 0.0;
      if (!same_phase(pc, cur.char_ph[std::size_t(d)][std::size_t(v - 1)])) return false;
    }
  }
  return true;
}

// Gauss-Jordan elimination with scaled partial pivoting: the reduced row-echelon form, the
// pivot columns in order.
std::vector<int32_t> reduce_rows(std::vector<std::vector<cplx>>& m, int32_t nv) {
  const std::size_t nr = m.size();
  std::vector<double> scale(nr, 1.0);
  for (std::size_t r = 0; r < nr; ++r) {
    double big = 0.0;
    for (const cplx& z : m[r]) big = std::max(big, std::abs(z));
    // A row of zeros keeps the scale 1, which avoids a division by zero.
    if (big > 0.0) scale[r] = 1.0 / big;
  }
  std::vector<int32_t> pivots;
  std::size_t rank = 0;
  for (int32_t col = 0; col < nv && rank < nr; ++col) {
    std::size_t best = rank;
    double best_value = -1.0;
    for (std::size_t r = rank; r < nr; ++r) {
      const double v = std::abs(m[r][std::size_t(col)]) * scale[r];
      if (v > best_value) best_value = v, best = r;
    }
    // A column without a usable pivot is passed over and rank stays, so the same row is tried on
    // the next column. Such a column is missing from the returned list, which is how
    // Extension_Intertwiner finds its free unknown.
    if (best_value < tiny) continue;
    std::swap(m[rank], m[best]);
    // The scale factors belong to rows and must move with them.
    std::swap(scale[rank], scale[best]);
    const cplx pivot = m[rank][std::size_t(col)];
    for (cplx& z : m[rank]) z = clean(z / pivot);
    for (std::size_t r = rank + 1; r < nr; ++r) {
      const cplx f = m[r][std::size_t(col)];
      for (int32_t c = 0; c < nv; ++c) m[r][std::size_t(c)] = clean(m[r][std::size_t(c)] - f * m[rank][std::size_t(c)]);
    }
    pivots.push_back(col);
    ++rank;
  }
  // Clears the entries above the pivots, last pivot first, so that row q already has zeros at the
  // later pivots when it is subtracted from the rows above.
  for (std::size_t q = pivots.size(); q-- > 0;) {
    const std::size_t pc = std::size_t(pivots[q]);
    for (std::size_t r = 0; r < q; ++r) {
      const cplx f = m[r][pc];
      for (int32_t c = 0; c < nv; ++c) m[r][std::size_t(c)] = clean(m[r][std::size_t(c)] - f * m[q][std::size_t(c)]);
    }
  }
  return pivots;
}

// Holds U together with the place (a, b) of the first non-zero entry of U to the power p and the
// phase of that entry. The default values suit the one-dimensional case, where U is 1.
struct Intertwiner {
  CMat u{};
  int32_t a = 0, b = 0;
  double phi_u = 0.0;
};

// The matrix U with Γ_r(h)·U = U·Γ_r(g⁻¹hg) for the earlier generators h of H.
Intertwiner Extension_Intertwiner(const Irrep_Buffer& cur, int32_t r, int32_t d, const Step& st,
                                  const std::vector<int32_t>& gen) {
  const int32_t nv = d * d;
  std::vector<std::vector<cplx>> sys;
  for (int32_t t = 1; t < st.s; ++t) {
    const int32_t v = gen[std::size_t(t)];
    const CMat A = matrix_of(cur, r, v, d);
    CMat B = matrix_of(cur, r, st.conj[2][std::size_t(v)], d);
    const cplx f = phase_factor(st.ph[2][std::size_t(v)]);
    // The conjugated element differs from the listed one by a lattice translation, so its matrix
    // needs that translation's phase factor before the equations are set up.
    for (int32_t i = 0; i < d; ++i)
      for (int32_t j = 0; j < d; ++j) B[std::size_t(i)][std::size_t(j)] = clean(B[std::size_t(i)][std::size_t(j)] * f);
    for (int32_t i = 0; i < d; ++i)
      for (int32_t j = 0; j < d; ++j) {
        std::vector<cplx> row(std::size_t(nv), 0.0);
        for (int32_t m = 0; m < d; ++m) {
          // The unknowns are the entries of U column by column, U[m][j] being number j*d+m. Each
          // row states that entry (i, j) of A·U - U·B is zero; for d = 2 a generator gives 4
          // equations in 4 unknowns.
          row[std::size_t(j * d + m)] += A[std::size_t(i)][std::size_t(m)];
          row[std::size_t(m * d + i)] -= B[std::size_t(m)][std::size_t(j)];
        }
        sys.push_back(row);
      }
  }
  const std::vector<int32_t> pivots = reduce_rows(sys, nv);
  // For an irreducible representation Schur's lemma leaves U free up to one factor, so one unknown
  // can be chosen at will. Without a free unknown only U = 0 would solve the system, and the run
  // stops.
  int32_t free_var = -1;
  for (int32_t c = 0; c < nv && free_var < 0; ++c)
    if (std::find(pivots.begin(), pivots.end(), c) == pivots.end()) free_var = c;
  if (free_var < 0) throw fio::ProgramStop(" => No intertwining matrix for a self-conjugate irrep: the irreps cannot be built!");
  std::vector<cplx> x(std::size_t(nv), 0.0);
  // A reduced row reads x(pivot) + m·x(free) = 0, so with the free unknown at -1 the pivot unknown
  // is just the entry m of that row.
  x[std::size_t(free_var)] = -1.0;
  for (std::size_t q = 0; q < pivots.size(); ++q) x[std::size_t(pivots[q])] = sys[q][std::size_t(free_var)];
  Intertwiner it;
  double norm = 0.0;
  // The first d unknowns are the first column of U. Scaling it to length 1 fixes the modulus of
  // the free factor, while the phase remains for extend_self_conjugate to settle.
  for (int32_t i = 0; i < d; ++i) norm += std::norm(x[std::size_t(i)]);
  norm = std::sqrt(norm);
  if (norm < tiny) norm = 1.0;
  for (int32_t i = 0; i < d; ++i)
    for (int32_t j = 0; j < d; ++j) it.u[std::size_t(i)][std::size_t(j)] = x[std::size_t(j * d + i)] / norm;
  // The p-th power of U is proportional to the matrix of the p-th power of g. One non-zero entry
  // is enough to compare their phases.
  CMat up = it.u;
  for (int32_t q = 1; q < st.p; ++q) up = product(up, it.u, d);
  bool found = false;
  for (int32_t i = 0; i < d && !found; ++i)
    for (int32_t j = 0; j < d && !found; ++j)
      if (std::abs(clean(up[std::size_t(i)][std::size_t(j)])) > 0.0) {
        it.a = i, it.b = j, found = true;
        double m = 0.0;
        Complex_To_Modulus_Phase(clean(up[std::size_t(i)][std::size_t(j)]), m, it.phi_u);
      }
  return it;
}

int32_t append_irrep(Irrep_Buffer& b, int32_t dim) {
  // Checked before the slot is taken, since the buffers have fixed room for irreps and dimensions.
  if (b.count >= max_work_irreps || dim > max_irrep_dim)
    throw fio::ProgramStop(" => The irreps of G_k exceed 12 irreps or dimension 6!");
  const int32_t idx = b.count++;
  b.dim[std::size_t(idx)] = dim;
  return idx;
}

// Γ(g^c·h_i) = Γ(g)·Γ(g^(c-1)·h_i) for the cosets of the step.
void fill_cosets(Irrep_Buffer& nw, int32_t idx, int32_t dim, const CMat& gg, const Step& st, const std::vector<int32_t>& gen) {
  for (int32_t c = 1; c < st.p; ++c)
    for (int32_t i = 1; i <= st.h; ++i) {
      // With h = 4, gen[s] = 5 and p = 3, coset 1 fills positions 5 to 8 and coset 2 positions 9
      // to 12. Each matrix is made from the one h places earlier, so the matrices of H must be
      // stored first and c must ascend. The list E has to follow the same coset order.
      const int32_t pos = gen[std::size_t(st.s)] + (c - 1) * st.h + (i - 1);
      store_matrix(nw, idx, pos, dim, product(gg, matrix_of(nw, idx, pos - st.h, dim), dim));
    }
}

void extend_self_conjugate(const Irrep_Buffer& cur, int32_t r, Irrep_Buffer& nw, const Step& st, const std::vector<int32_t>& gen) {
  const int32_t d = cur.dim[std::size_t(r)];
  Intertwiner it;
  if (d == 1) {
    it.u[0][0] = 1.0;
  } else {
    it = Extension_Intertwiner(cur, r, d, st, gen);
  }
  Irrep_Buffer::Matrix umod{}, uph{};
  for (int32_t i = 0; i < d; ++i)
    for (int32_t j = 0; j < d; ++j) Complex_To_Modulus_Phase(clean(it.u[std::size_t(i)][std::size_t(j)]), umod[std::size_t(i)][std::size_t(j)], uph[std::size_t(i)][std::size_t(j)]);
  const double phi_rab = cur.ph[std::size_t(r)][std::size_t(st.k0 - 1)][std::size_t(it.a)][std::size_t(it.b)];
  for (int32_t j = 1; j <= st.p; ++j) {
    const int32_t idx = append_irrep(nw, d);
    for (int32_t i = 1; i <= st.h; ++i) copy_element(cur, r, nw, idx, i);
    // The matrix of g is U times a phase psi, and its p-th power must equal that of g to the power
    // p. At entry (a, b) this means p·psi + phi_u = phi_p + phi_rab up to whole turns, which has p
    // solutions. With p = 2, phi_p = 12 and the others 0, psi is 6 or 18: i or -i, both with
    // square -1.
    const double psi = (24.0 * (j - 1) - it.phi_u + st.phi_p + phi_rab) / st.p;
    CMat gg{};
    for (int32_t a = 0; a < d; ++a)
      for (int32_t b = 0; b < d; ++b) gg[std::size_t(a)][std::size_t(b)] = entry_complex(umod[std::size_t(a)][std::size_t(b)], uph[std::size_t(a)][std::size_t(b)] + psi);
    fill_cosets(nw, idx, d, gg, st, gen);
  }
}

void set_block(CMat& m, int32_t row0, int32_t col0, const CMat& block, int32_t d, cplx factor) {
  for (int32_t i = 0; i < d; ++i)
    for (int32_t j = 0; j < d; ++j) m[std::size_t(row0 + i)][std::size_t(col0 + j)] = block[std::size_t(i)][std::size_t(j)] * factor;
}

void induce_orbit(const Irrep_Buffer& cur, int32_t r, Irrep_Buffer& nw, const Step& st, const std::vector<int32_t>& gen) {
  const int32_t d = cur.dim[std::size_t(r)], dim = st.p * d;
  const int32_t idx = append_irrep(nw, dim);
  for (int32_t i = 1; i <= st.h; ++i) {
    CMat m{};
    set_block(m, 0, 0, matrix_of(cur, r, i, d), d, 1.0);
    // Block 1 is the irrep itself and is set above, as the conjugation tables have no entries for
    // c = 1. The further blocks carry the conjugates with their translation phases.
    for (int32_t b = 2; b <= st.p; ++b)
      set_block(m, (b - 1) * d, (b - 1) * d, matrix_of(cur, r, st.conj[std::size_t(b)][std::size_t(i)], d), d,
                phase_factor(st.ph[std::size_t(b)][std::size_t(i)]));
    store_matrix(nw, idx, i, dim, m);
  }
  CMat gg{}, one{};
  for (int32_t i = 0; i < d; ++i) one[std::size_t(i)][std::size_t(i)] = 1.0;
  // The matrix of g shifts each block to the next, and the last returns to the first through the
  // matrix of g to the power p. For p = 2 the lower left block is the unit matrix and the upper
  // right one belongs to g squared, so the square is block-diagonal as an element of H requires.
  for (int32_t b = 1; b < st.p; ++b) set_block(gg, b * d, (b - 1) * d, one, d, 1.0);
  set_block(gg, 0, (st.p - 1) * d, matrix_of(cur, r, st.k0, d), d, phase_factor(st.phi_p));
  fill_cosets(nw, idx, dim, gg, st, gen);
}

void extension_step(const murv::Vec3f& k, int32_t s, int32_t n, int32_t order, const std::vector<int32_t>& gen,
                    const std::vector<Seitz_Matrix>& E, const Irrep_Buffer& cur, Irrep_Buffer& nw) {
  Step st;
  st.s = s;
  // Generators are stored by position, and H is the run of elements before generator s. With
  // gen[s] = 5 and gen[s+1] = 9, H has 4 elements, the new group 8, and p is 2. The last step
  // takes the full order instead of a next generator.
  st.h = gen[std::size_t(s)] - 1;
  const int32_t hp = s == n ? order : gen[std::size_t(s + 1)] - 1;
  if (st.h < 1 || hp % st.h != 0 || hp / st.h < 2 || hp / st.h > 3)
    throw fio::ProgramStop(" => The generators of G_k do not form a chain of normal subgroups!");
  st.p = hp / st.h;
  conjugation_tables(k, E[std::size_t(gen[std::size_t(s)])], E, st);
  // The buffer still holds the irreps of two steps back, so its count and matrices are cleared
  // before use.
  nw.count = 0;
  for (auto& m : nw.mod) m.fill({});
  for (auto& m : nw.ph) m.fill({});
  std::vector<bool> processed(std::size_t(cur.count), false);
  for (int32_t r = 0; r < cur.count; ++r) {
    if (processed[std::size_t(r)]) continue;
    std::array<int32_t, 4> partner{-1, -1, -1, -1};
    for (int32_t c = 2; c <= st.p; ++c)
      for (int32_t d = r; d < cur.count; ++d)
        if (cur.dim[std::size_t(d)] == cur.dim[std::size_t(r)] && conjugate_equivalent(cur, r, d, c, st, gen)) {
          // Marking the partners keeps the outer loop from inducing the same larger irrep again
          // from another member of the orbit.
          processed[std::size_t(d)] = true;
          partner[std::size_t(c)] = d;
        }
    processed[std::size_t(r)] = true;
    // The index p is prime, so an irrep is either equivalent to its conjugate by g or belongs to
    // an orbit of p different ones. Testing the conjugate by g alone therefore decides the case.
    if (partner[2] == r) {
      extend_self_conjugate(cur, r, nw, st, gen);
    } else {
      induce_orbit(cur, r, nw, st, gen);
    }
  }
}

}  // namespace

// Starts from the group of the identity alone, with its single irrep, and enlarges it generator by
// generator. The two buffers swap roles at each step, one read and the other written, and
// result.buffer tells which holds the final irreps. gen[1] must be 2, as H starts with one
// element.
void Irreps_By_Composition_Series(const murv::Vec3f& k, const std::vector<int32_t>& gen, int32_t n,
                                  int32_t order, const std::vector<Seitz_Matrix>& E, Zak_Result& result) {
  Irrep_Buffer& first = result.buffers[0];
  // Only the moduli of the starting irrep are set here, so its phases must already be zero in the
  // result passed in.
  first.count = 1;
  first.dim[0] = 1;
  first.mod[0][0][0][0] = 1.0;
  first.char_mod[0][0] = 1.0;
  result.buffers[1].count = 0;
  result.buffer = 0;
  result.order = 1;
  for (int32_t s = 1; s <= n; ++s) {
    const int32_t cb = result.buffer;
    extension_step(k, s, n, order, gen, E, result.buffers[std::size_t(cb)], result.buffers[std::size_t(1 - cb)]);
    result.buffer = 1 - cb;
  }
  // Without generators no step runs, and the order stays 1 for the identity alone.
  if (n > 0) result.order = order;
}

}  // namespace vdk
