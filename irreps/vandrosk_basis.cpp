// The basis functions of a site by projection operators: for each irrep contained in GAMMA,
// the trial vectors on the first atom are projected with the conjugated irrep matrices and the
// returning-vector phases, the non-null independent results kept, scaled to small numbers and
// listed atom by atom; the expressions and the paste block of the irrep follow.
#include <cmath>
#include <numbers>

#include "irreps/vandrosk.h"
#include "murvlib/murv_math_general.h"

namespace vdk {

namespace {

using zd = std::complex<double>;
using zf = std::complex<float>;

// Compared with sums of magnitudes over a whole vector, not with single components; it decides
// both whether a projection counts as null and whether a kept vector counts as complex.
constexpr float null_limit = 0.002f;

void write_site_start(std::ostream& o, int32_t site) {
  fio::write(o, "(/,a)", std::string(80, '-'));
  fio::write(o, "(/,a)", " => Atomic components of the BASIS FUNCTIONS using PROJECTION OPERATORS: ");
  fio::write(o, "(a,i2)", "                    Calculation for SITE number: ", site);
  fio::write(o, "(a,/)", "                (Only non-null functions are written) ");
}

// psi = Σ_g conj(D_λμ(g))·exp(-2πi k·a_g1)·V_g e_α, placed on the image of atom 1.
void project(Vandrosk_State& vs, int32_t nu, int32_t lambda, int32_t mu, int32_t alpha, std::vector<zd>& psi) {
  // Each operator g carries the trial vector e_α of atom 1 to its image atom l, so only column 0
  // of the image and phase tables is read. The sum is not divided by the group order; scale_vector
  // settles the size later.
  const Site_Representation_Record& rec = vs.site;
  const Irreps_Record& ir = vs.irreps;
  // The caller reuses one buffer for all its trial vectors, so the sums must start from zero here.
  std::fill(psi.begin(), psi.end(), zd(0.0, 0.0));
  for (int32_t g = 1; g <= vs.gk.gk_order; ++g) {
    const std::size_t e = std::size_t(g - 1);
    const int32_t l = rec.image_atom[e][0];
    const double a = double(ir.irrep_modulus(g, nu, lambda, mu));
    // Both phases are in turns, so they add before the single factor 2π, and the minus sign
    // supplies the complex conjugate. With k·a = 0.25 and an irrep phase of 0.25, theta is -π and
    // the entry contributes with factor -a.
    const double theta = -2.0 * std::numbers::pi * (double(rec.phase_turns[e][0]) + double(ir.irrep_phase(g, nu, lambda, mu)));
    const zd f = a * zd(std::cos(theta), std::sin(theta));
    // Atom l owns the 0-based components 3(l-1) to 3(l-1)+2, so l = 2 fills 3, 4 and 5. The sum
    // accumulates because several operators can send atom 1 to the same image.
    for (int32_t c = 1; c <= 3; ++c) psi[std::size_t(3 * (l - 1) + c - 1)] += double(rec.vec_rep[e](c, alpha)) * f;
  }
}

// Keeps a non-null projection that is independent of the vectors already stored.
void accept(Vandrosk_State& vs, const std::vector<zd>& psi, int32_t ndim, Basis_Work& w) {
  // s1 measures the whole vector and s2 its imaginary parts alone; s2 is needed again at the end
  // for the complex flag.
  double s1 = 0.0, s2 = 0.0;
  for (int32_t c = 0; c < ndim; ++c) {
    s1 += std::abs(psi[std::size_t(c)]);
    s2 += std::abs(psi[std::size_t(c)].imag());
  }
  if (!(s1 > double(null_limit) || s2 > double(null_limit))) return;
  std::vector<zf> v(static_cast<std::size_t>(ndim));
  for (int32_t c = 0; c < ndim; ++c) v[std::size_t(c)] = zf(float(psi[std::size_t(c)].real()), float(psi[std::size_t(c)].imag()));
  if (w.count > 0) {
    // Starts as true, so a test that fails without setting it drops the vector rather than storing
    // an unproved one. The view reads the stored vectors in place, which is why its column stride
    // is max_components and not ndim.
    bool dependent = true;
    const fio::MatrixView<const zf> b(w.store.data(), ndim, w.count, max_components);
    murv::Linear_DependentC(v, ndim, b, ndim, w.count, dependent);
    // A failed test is reported on the console and the error state reset, so the run goes on with
    // the next projection.
    if (murv::err_mathgen.failed) {
      *vs.con << murv::err_mathgen.message.view() << '\n';
      murv::init_err_mathgen();
    }
    if (dependent) return;
  }
  // Checked after the dependence test, so basis_full means that a truly independent vector was
  // lost, not merely that trials continued after the 36th.
  if (w.count >= max_basis) {
    w.basis_full = true;
    return;
  }
  ++w.count;
  for (int32_t c = 1; c <= ndim; ++c) w.bsv(w.count, c) = v[std::size_t(c - 1)];
  // Judged on the unscaled projection; write_components prints the imaginary row of a vector only
  // when this flag is set.
  w.complex_flag[std::size_t(w.count - 1)] = s2 > double(null_limit);
}

bool all_integral(const std::vector<float>& xs) { return murv::zbelongv(xs); }

void add_constant(float x, Basis_Work& w) {
  // The table holds magnitudes only, so 0.866 and -0.866 share one entry, as do values within
  // 0.001 of each other. An already known value returns before the capacity test and cannot set
  // constants_full.
  const float m = std::abs(x);
  for (float c : w.constants)
    if (std::abs(c - m) <= 0.001f) return;
  if (int32_t(w.constants.size()) >= max_real_constants) {
    w.constants_full = true;
    return;
  }
  w.constants.push_back(m);
}

// Case A (every 6x integral): divided by the smallest part above 0.02. Case B: divided by
// the largest integral part when it exceeds 1; the non-integral magnitudes enter the table.
void scale_vector(int32_t n, int32_t ndim, Basis_Work& w) {
  // Both cases divide by a positive real number, which leaves the relative phases of the
  // components and the independence of the vectors unchanged.
  std::vector<float> six;
  for (int32_t c = 1; c <= ndim; ++c) six.push_back(6.0f * w.bsv(n, c).real());
  for (int32_t c = 1; c <= ndim; ++c) six.push_back(6.0f * w.bsv(n, c).imag());
  float divisor = 0.0f;
  // Parts 0.5, -1 and 1.5 give 3, -6 and 9, so the vector is divided by 0.5 and becomes 1, -2, 3.
  // Parts of 0.02 or less are passed over, since a rounding residue taken as divisor would inflate
  // the whole vector. This case adds nothing to the constants table.
  if (all_integral(six)) {
    for (int32_t c = 1; c <= ndim; ++c)
      for (float x : {w.bsv(n, c).real(), w.bsv(n, c).imag()})
        if (std::abs(x) > 0.02f && (divisor == 0.0f || std::abs(x) < divisor)) divisor = std::abs(x);
    if (divisor > 0.0f)
      for (int32_t c = 1; c <= ndim; ++c) w.bsv(n, c) /= divisor;
    return;
  }
  // Starting at 1 means that a vector without a larger integral part keeps its scale. Parts 2 and
  // 1.732 give m = 2 and become 1 and 0.866, and 0.866 then enters the table.
  float m = 1.0f;
  for (int32_t c = 1; c <= ndim; ++c)
    for (float x : {w.bsv(n, c).real(), w.bsv(n, c).imag()})
      if (murv::zbelongn(x)) m = std::max(m, std::abs(x));
  if (m > 1.0f)
    for (int32_t c = 1; c <= ndim; ++c) w.bsv(n, c) /= m;
  // Runs after the division so that the table holds the values as they are listed. Real parts go
  // in before imaginary ones, and the order of first appearance fixes the place of each constant.
  for (int32_t c = 1; c <= ndim; ++c)
    if (!murv::zbelongn(w.bsv(n, c).real())) add_constant(w.bsv(n, c).real(), w);
  for (int32_t c = 1; c <= ndim; ++c)
    if (!murv::zbelongn(w.bsv(n, c).imag())) add_constant(w.bsv(n, c).imag(), w);
}

std::string irrep_line(Vandrosk_State& vs, int32_t nu) {
  const Irreps_Record& ir = vs.irreps;
  return fio::line("(a,i2,a,i2,a,i2,a)", " => Basis functions of Representation IRrep(", nu, ") of dimension ",
                   ir.irrep_dim[std::size_t(nu - 1)], " contained", vs.site.n_mag[std::size_t(nu - 1)], " times in GAMMA");
}

void write_kv_atoms(Vandrosk_State& vs, std::ostream& kv, int32_t site) {
  const Site& s = vs.job.sites[std::size_t(site - 1)];
  fio::write(kv, "(a,i2)", "                 X       Y       Z           for site: ", site);
  for (int32_t a = 0; a < s.atom_count; ++a)
    fio::write(kv, "(a,a8,a,3f8.4,2a)", " -> ", s.name[std::size_t(a)], ": ", s.pos[std::size_t(a)], "  : ", s.op_text[std::size_t(a)]);
}

void write_irrep_heads(Vandrosk_State& vs, int32_t site, int32_t nu, const Basis_Work& w) {
  std::ostream& o = *vs.bsr;
  std::ostream& kv = *vs.kv;
  const std::string plus = "   " + std::string(87, '+');
  fio::write(o, "(/,a)", plus);
  o << irrep_line(vs, nu) << '\n';
  fio::write(o, "(a,/)", plus);
  fio::write(kv, "(/,a)", irrep_line(vs, nu));
  fio::write(kv, "(a,i2,a,i2)", "    Representation number    : ", nu, " for Site: ", site);
  fio::write(kv, "(a,i2)", "    Number of basis functions: ", w.count);
}

void warn_all(Vandrosk_State& vs, std::string_view m) {
  *vs.con << m << '\n';
  fio::write(*vs.bsr, "(/,a)", m);
  *vs.kv << m << '\n';
}

void check_count(Vandrosk_State& vs, int32_t nu, const Basis_Work& w) {
  // Every occurrence of the irrep in GAMMA accounts for as many vectors as its dimension: an irrep
  // of dimension 2 contained 2 times should give 4. A mismatch either way only warns, and the
  // vectors found are still written.
  const int32_t expected = vs.site.n_mag[std::size_t(nu - 1)] * vs.irreps.irrep_dim[std::size_t(nu - 1)];
  if (w.count > expected) {
    warn_all(vs, " => Warning! more basis functions than allowed! Look for linear dependencies ...");
  } else if (w.count < expected) {
    const std::string_view m = " => Warning! less basis functions than expected ... continue ...";
    *vs.con << m << '\n';
    fio::write(*vs.bsr, "(/,a)", m);
    *vs.kv << " => Warning! less basis functions than allowed! " << '\n';
  }
  if (w.basis_full) warn_all(vs, " => Warning! 36 basis functions stored: further independent functions of this irrep are left out!");
  if (w.constants_full) warn_all(vs, " => Warning! 50 real constants stored: further values are written without a name!");
}

// One row of parts of vector n for the atoms of a block: integers when every part of the
// vector is integral, else reals with two decimals.
std::string component_row(const Basis_Work& w, int32_t n, int32_t ndim, int32_t first, int32_t last, bool imag) {
  std::vector<float> parts;
  for (int32_t c = 1; c <= ndim; ++c) parts.push_back(imag ? w.bsv(n, c).imag() : w.bsv(n, c).real());
  // Decided over all atoms of the vector, not just this block, so the blocks of one row share a
  // format. Real and imaginary rows are judged separately.
  const bool ints = all_integral(parts);
  std::string row;
  for (int32_t j = first; j <= last; ++j) {
    row += "(";
    for (int32_t c = 3 * j - 2; c <= 3 * j; ++c) {
      const float x = parts[std::size_t(c - 1)];
      // Rounding matters because an integral part may be stored as 0.9999, which truncation would
      // print as 0. Both formats are five characters wide, so the columns hold either way.
      row += ints ? fio::line("(i5)", int32_t(std::lround(x))) : fio::line("(f5.2)", x);
    }
    row += ") ";
  }
  return row;
}

void write_components(Vandrosk_State& vs, int32_t site, const Basis_Work& w) {
  std::ostream& o = *vs.bsr;
  const Site& s = vs.job.sites[std::size_t(site - 1)];
  const int32_t n = s.atom_count, ndim = 3 * n;
  // Four atoms go in a block: six atoms give 1 to 4 and then 5 to 6. The max keeps one pass, with
  // headings only, for a site without atoms.
  for (int32_t first = 1; first <= std::max(n, 1); first += 4) {
    const int32_t last = std::min(n, first + 3);
    std::string symm = "              SYMM  ", atoms = "              Atoms:    ";
    for (int32_t j = first; j <= last; ++j) {
      symm += s.op_xyz[std::size_t(j - 1)].trim() + "   ";
      // The name cell is 2 + 8 + 8 = 18 characters, the width of one "(...) " group from
      // component_row; changing one means changing the other.
      atoms += "  " + fio::cut_pad(s.name[std::size_t(j - 1)].view(), 8) + std::string(8, ' ');
    }
    o << symm << '\n' << atoms << '\n';
    for (int32_t b = 1; b <= w.count; ++b) {
      o << fio::line("(a,i2,a,i2,a,i2,a)", " BsV(", b, ",", first, ":", last, "):Re ") << component_row(w, b, ndim, first, last, false)
        << '\n';
      if (w.complex_flag[std::size_t(b - 1)])
        o << "               Im " << component_row(w, b, ndim, first, last, true) << '\n';
    }
    o << " \n";
  }
}

// The basis functions of irrep nu: projection, scaling, listing, paste block.
void irrep_basis(Vandrosk_State& vs, int32_t site, int32_t nu, bool& atoms_listed) {
  // The work record is shared through vs and cleared for each irrep, so afterwards it holds only
  // the last irrep handled.
  Basis_Work& w = vs.basis;
  const int32_t d = vs.irreps.irrep_dim[std::size_t(nu - 1)];
  const int32_t ndim = 3 * vs.job.sites[std::size_t(site - 1)].atom_count;
  // Clears any failure left from earlier work, which accept would otherwise report as its own.
  murv::init_err_mathgen();
  w.clear();
  std::vector<zd> psi(static_cast<std::size_t>(max_components));
  // All d·d matrix entries are tried with the three axes, 12 projections for d = 2, and accept
  // filters out the null and repeated ones.
  for (int32_t lambda = 1; lambda <= d; ++lambda)
    for (int32_t mu = 1; mu <= d; ++mu)
      for (int32_t alpha = 1; alpha <= 3; ++alpha) {
        project(vs, nu, lambda, mu, alpha, psi);
        accept(vs, psi, ndim, w);
      }
  // Scaling waits until all vectors are accepted. It also fills the constants table, so it must
  // precede check_count, which reads constants_full, and the paste block.
  for (int32_t n = 1; n <= w.count; ++n) scale_vector(n, ndim, w);
  if (!atoms_listed) write_kv_atoms(vs, *vs.kv, site);
  atoms_listed = true;
  write_irrep_heads(vs, site, nu, w);
  check_count(vs, nu, w);
  write_components(vs, site, w);
  Write_Paste_Block(vs, site, w);
}

}  // namespace

// vs.site must already hold the site representation and the multiplicities n_mag of this same
// site, since they are overwritten from site to site.
void Projection_Basis_Functions(Vandrosk_State& vs, int32_t site) {
  std::ostream& o = *vs.bsr;
  write_site_start(o, site);
  murv::set_epsg(0.002f);
  // Lives for one site, so the atom table enters the paste file once, ahead of the first contained
  // irrep, and not at all when no irrep is contained.
  bool atoms_listed = false;
  for (int32_t nu = 1; nu <= vs.irreps.n_irreps; ++nu)
    if (vs.site.n_mag[std::size_t(nu - 1)] != 0) irrep_basis(vs, site, nu, atoms_listed);
  o << std::string(80, '-') << '\n';
}

}  // namespace vdk
