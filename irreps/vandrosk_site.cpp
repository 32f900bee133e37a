// The site representations: how every operator of G_k permutes the atoms of a site, the
// returning lattice vectors with their phases exp(-2πi k·a), the characters of the
// permutation and vector representations and of their product GAMMA; then the decomposition
// of GAMMA and of the permutation representation into the irreps of G_k, with the exchange
// multiplets of axial vectors.
#include <cmath>
#include <numbers>

#include "irreps/vandrosk.h"
#include "murvlib/murv_math_3d.h"
#include "murvlib/murv_math_general.h"

namespace vdk {

namespace {

const std::string equals_rule(80, '=');
const std::string dash_rule(80, '-');

void write_site_heading(std::ostream& o, int32_t site) {
  fio::write(o, "(/,/,a,i2,/)", "     CALCULATIONS FOR SITE :", site);
  o << equals_rule << '\n'
    << "       Sym.Op.     Atoms Numbers, phases and returning Vectors\n"
    << "      Vector Rep.    Character(V)    Character(Perm)(r,i)  ChM \n"
    << equals_rule << '\n';
}

// The message goes to the console and the listing, and the run continues; place_atom records the
// failure in rec.closed.
void warn_no_return(Vandrosk_State& vs, const murv::Vec3f& x) {
  const std::string w = fio::line("(a,3f8.4)", " => Warning! no returning vector found for atom at: ", x[0], x[1], x[2]);
  *vs.con << w << '\n';
  *vs.bsr << w << '\n'
               << " subsequent calculations are wrong!!!\n"
               << " => Check the list of atoms in your input file!\n";
}

// The image of atom j under operator g: the first atom l whose position differs from the
// transformed one by a lattice translation (the last atom tried when none does).
void place_atom(Vandrosk_State& vs, int32_t g, int32_t j, const Site& s) {
  Site_Representation_Record& rec = vs.site;
  const Little_Group_Record& gk = vs.gk;
  const std::size_t e = std::size_t(g - 1), a = std::size_t(j - 1);
  // Take atoms at (0.1,0,0) and (0.9,0,0) and the inversion. Atom 1 goes to (-0.1,0,0); the
  // difference to atom 1 is (0.2,0,0), no translation, while that to atom 2 is (1,0,0). Atom 2 is
  // thus the image, and for k = (0.5,0,0) the stored phase is 0.5 turns.
  const murv::Vec3f xp = gk.gk_rotation[e] * s.pos[a] + gk.gk_translation[e];
  const std::string lat(1, vs.job.lattice);
  int32_t l = 0;
  murv::Vec3f d{};
  bool found = false;
  for (l = 1; l <= s.atom_count && !found; ++l) {
    d = s.pos[std::size_t(l - 1)] - xp;
    found = murv::lattice_trans(d, lat);
  }
  // The loop increments l once more before it sees that found is set, and this takes the step
  // back. A match at atom 2 leaves the loop with l = 3; no match among 4 atoms leaves it with 5,
  // so the last atom is recorded.
  --l;
  if (!found) {
    warn_no_return(vs, xp);
    rec.closed = false;
  }
  rec.image_atom[e][a] = l;
  rec.return_vector[e][a] = d;
  const murv::Vec3f& k = vs.job.k;
  // The product k·a is kept in turns, with its sign and whole turns; add_phase applies the factor
  // 2π.
  rec.phase_turns[e][a] = k[0] * d[0] + k[1] * d[1] + k[2] * d[2];
}

// Adds the phase factor of a fixed atom to the permutation character (the sign of the real
// factor when k is equivalent to -k, exp(-2πi k·a) otherwise).
void add_phase(Vandrosk_State& vs, int32_t g, int32_t j) {
  Site_Representation_Record& rec = vs.site;
  const std::size_t e = std::size_t(g - 1), a = std::size_t(j - 1);
  const double p = double(rec.phase_turns[e][a]);
  // Only an atom that the operator returns to its own place, up to a lattice translation, lies on
  // the diagonal of the permutation matrix and so adds to its character.
  const bool fixed = rec.image_atom[e][a] == j;
  if (vs.job.kgroup.minus_k_equivalent) {
    // The cosine is rounded to a whole number: 0.5 turns gives -1 and 1 turn gives +1. The sign is
    // noted for moved atoms too, since the listing prints it for them, but it enters the character
    // only for a fixed atom.
    const double c = double(std::lround(std::cos(2.0 * std::numbers::pi * p)));
    if (c > 0.0) rec.phase_sign[a] = '+';
    if (c < 0.0) rec.phase_sign[a] = '-';
    if (fixed) rec.chi_perm_re[e] = float(double(rec.chi_perm_re[e]) + c);
    return;
  }
  if (!fixed) return;
  // For p = 0.25 the angle is -π/2, so the real character gains 0 and the imaginary one -1.
  const double arg = -2.0 * std::numbers::pi * p;
  rec.chi_perm_re[e] = float(double(rec.chi_perm_re[e]) + std::cos(arg));
  rec.chi_perm_im[e] = float(double(rec.chi_perm_im[e]) + std::sin(arg));
}

// Atoms, phases and returning vectors of one block of up to four atoms.
void write_atom_block(Vandrosk_State& vs, std::ostream& o, int32_t g, int32_t first, int32_t last) {
  const Site_Representation_Record& rec = vs.site;
  const std::size_t e = std::size_t(g - 1);
  const bool real = vs.job.kgroup.minus_k_equivalent;
  std::string atoms = first == 1 ? "       Atoms:" : std::string(11, ' ');
  std::string phase = real ? "       Phase:          " : "       Phase:";
  std::string vec = "      Vector:";
  for (int32_t j = first; j <= last; ++j) {
    const std::size_t a = std::size_t(j - 1);
    const bool lead = j == first;
    // The widths line the three rows up on a pitch of 16 columns per atom. The first number ends
    // in column 24 in both kinds of block: 13 columns of label plus 11, or 11 blanks plus 13.
    atoms += fio::line(lead ? (first == 1 ? "(i11)" : "(i13)") : "(i16)", rec.image_atom[e][a]);
    if (real) phase += (lead ? "" : std::string(15, ' ')) + std::string(1, rec.phase_sign[a]);
    else phase += fio::line("(f13.4)", rec.phase_turns[e][a]) + "   ";
    vec += "    " + fio::line("(3f4.1)", rec.return_vector[e][a]);
  }
  o << atoms << '\n' << phase << '\n' << vec << '\n';
}

void write_operator(Vandrosk_State& vs, std::ostream& o, int32_t g, int32_t n) {
  const Little_Group_Record& gk = vs.gk;
  const Site_Representation_Record& rec = vs.site;
  const std::size_t e = std::size_t(g - 1);
  fio::FStr<30> kov;
  murv::get_symkov(gk.gk_rotation[e], kov);
  o << " " << gk.gk_label[e].view() << ": " << gk.gk_xyz[e].view() << " : " << kov.view() << '\n';
  write_atom_block(vs, o, g, 1, std::min(n, 4));
  // Gives the number of blocks after the first. The divisor just above 4 keeps full blocks from
  // adding an empty one: 4 atoms give 0, 5 and 8 give 1, and 9 give 2.
  const int32_t further = int32_t(float(n) / 4.0001f);
  for (int32_t b = 1; b <= further; ++b) write_atom_block(vs, o, g, 4 * b + 1, std::min(n, 4 * b + 4));
  fio::FStr<19> mag;
  murv::decodmatmag(rec.vec_rep[e], mag);
  o << "      Vector Representation: " << mag.view() << '\n';
  // The character of a product of representations is the product of their characters, hence cv *
  // re and cv * im. When k is equivalent to -k, add_phase leaves the imaginary part untouched, so
  // that form of the line omits it.
  const float cv = rec.chi_vec[e], re = rec.chi_perm_re[e], im = rec.chi_perm_im[e];
  if (vs.job.kgroup.minus_k_equivalent)
    fio::write(o, "(a,3(a,f4.1))", "     ", " Ch(V): ", cv, "  Chr(P): ", re, "  Chr(T): ", cv * re);
  else
    fio::write(o, "(a,5(a,f6.3))", "     ", " Ch(V): ", cv, " Chr(P): ", re, " Chi(P): ", im, " Chr(T): ", cv * re, " Chi(T): ", cv * im);
  o << dash_rule << '\n';
}

}  // namespace

// Fills vs.site for one site from the operators in vs.gk and the atoms of the job, operator by
// operator. The record holds a single site and is overwritten on the next call, so
// Decompose_Representation has to run before another site is treated.
void Site_Representation(Vandrosk_State& vs, int32_t site) {
  Site_Representation_Record& rec = vs.site;
  const Little_Group_Record& gk = vs.gk;
  const Site& s = vs.job.sites[std::size_t(site - 1)];
  const bool axial = vs.job.polar == 0;
  std::ostream& o = *vs.bsr;
  rec = Site_Representation_Record{};
  rec.phase_sign.fill(' ');
  write_site_heading(o, site);
  for (int32_t g = 1; g <= gk.gk_order; ++g) {
    const std::size_t e = std::size_t(g - 1);
    // An axial vector transforms with the determinant times the rotation, a polar one with the
    // rotation alone. The mirror diag(1,1,-1) has determinant -1, so its axial matrix is
    // diag(-1,-1,1) with character -1, against +1 for a polar vector.
    const int32_t f = axial ? gk.gk_det[e] : 1;
    fio::Mat3i& v = rec.vec_rep[e];
    v = gk.gk_rotation[e];
    for (int32_t& x : v.a) x *= f;
    rec.chi_vec[e] = float(v(1, 1) + v(2, 2) + v(3, 3));
    for (int32_t j = 1; j <= s.atom_count; ++j) {
      // place_atom must come first, because add_phase reads the image and the phase it stores.
      place_atom(vs, g, j, s);
      add_phase(vs, g, j);
    }
    // The operator is written before the next one starts, since phase_sign has one entry per atom
    // and not per operator, and the next operator overwrites it.
    write_operator(vs, o, g, s.atom_count);
  }
}

namespace {

using cplx = std::complex<double>;

// Both indices count from 1. The operator number must mean the same element here as in the site's
// characters, as the sums multiply the two term by term.
cplx irrep_character(Vandrosk_State& vs, int32_t nu, int32_t g) {
  const Irreps_Record& ir = vs.irreps;
  return {double(ir.char_real[std::size_t(nu - 1)][std::size_t(g - 1)]), double(ir.char_imag[std::size_t(nu - 1)][std::size_t(g - 1)])};
}

cplx perm_character(Vandrosk_State& vs, int32_t g) {
  const Site_Representation_Record& rec = vs.site;
  return {double(rec.chi_perm_re[std::size_t(g - 1)]), double(rec.chi_perm_im[std::size_t(g - 1)])};
}

// A multiplicity from the inner-product sum: warnings for a non-integral or complex value,
// then the value rounded half away from zero.
int32_t multiplicity(Vandrosk_State& vs, cplx sum, int32_t n_op, std::string_view what) {
  std::ostream& con = *vs.con;
  // Dividing by the number of operators completes the inner product: a sum of 12 over 4 operators
  // is a multiplicity of 3. The warnings do not stop the run, and the rounded real part is
  // returned in any case.
  const double re = sum.real() / n_op, im = sum.imag() / n_op;
  if (!murv::zbelongn(float(re))) fio::write(con, "(a,f8.5)", " => Warning! Non-integer N_nu" + std::string(what) + " ->", re);
  if (std::abs(im) > double(0.0002f))
    fio::write(con, "(a,f8.5)", " => Warning! Imaginary N_nu" + std::string(what) + " ->", im);
  return int32_t(std::lround(re));
}

// " +" c " Irep_k(" index ")" per non-zero count, joined, the first "+" blanked.
std::string term_list(const std::array<int32_t, max_irreps>& counts, int32_t n) {
  std::string t;
  for (int32_t nu = 1; nu <= n; ++nu) {
    const int32_t c = counts[std::size_t(nu - 1)];
    if (c == 0) continue;
    t = fio::trim(t) + fio::line("(a,i2,a,i2,a)", " +", c, " Irep_k(", nu, ")");
  }
  // The text begins with a blank and a plus, so index 1 is the leading plus. Counts 1, 0 and 2
  // list irreps 1 and 3 with one plus between them; counts that are all zero leave the text empty.
  if (t.size() >= 2) t[1] = ' ';
  return fio::trim(t);
}

void write_character_rows(std::ostream& o, std::string_view head, int32_t n_op, const std::vector<cplx>& chars) {
  std::string h(head), v(10, ' ');
  for (int32_t g = 1; g <= n_op; ++g) {
    // A label takes 9 columns, as does the blank with two numbers below it, so the rows align as
    // long as the head is 10 characters wide like the margin of v.
    h += fio::line("(a,i2,a)", "    G(", g, ")");
    v += " " + fio::line("(2f4.1)", float(chars[std::size_t(g - 1)].real()), float(chars[std::size_t(g - 1)].imag()));
  }
  o << h << '\n' << v << '\n';
}

void write_character_table(Vandrosk_State& vs, std::ostream& o, int32_t n_op, int32_t n_irr) {
  const Site_Representation_Record& rec = vs.site;
  fio::write(o, "(/,a,/)", " => Decomposition of the Magnetic/Mechanic representation:");
  fio::write(o, "(a,/)", " -> Characters of GAMMA and IRreps:");
  std::vector<cplx> chars(static_cast<std::size_t>(n_op));
  // GAMMA is the product of the vector and permutation representations, so its character is the
  // product of theirs. The buffer is reused for the irreps afterwards.
  for (int32_t g = 1; g <= n_op; ++g) chars[std::size_t(g - 1)] = double(rec.chi_vec[std::size_t(g - 1)]) * perm_character(vs, g);
  write_character_rows(o, "  GAMMA   ", n_op, chars);
  for (int32_t nu = 1; nu <= n_irr; ++nu) {
    for (int32_t g = 1; g <= n_op; ++g) chars[std::size_t(g - 1)] = irrep_character(vs, nu, g);
    o << '\n';
    write_character_rows(o, fio::line("(a,i2,a)", "Irep_k(", nu, ")"), n_op, chars);
  }
}

void write_exchange_multiplets(Vandrosk_State& vs, std::ostream& o, int32_t n_op, int32_t n_irr) {
  const Site_Representation_Record& rec = vs.site;
  fio::write(o, "(/,a)", " => Exchange multiplets: ");
  bool written = false;
  for (int32_t nu = 1; nu <= n_irr; ++nu) {
    // Only irreps that occur in the permutation representation are considered, so n_perm must
    // already be filled by Decompose_Representation.
    if (rec.n_perm[std::size_t(nu - 1)] == 0) continue;
    std::array<int32_t, max_irreps> m{};
    for (int32_t mu = 1; mu <= n_irr; ++mu) {
      // Reduces the product of irrep nu with the axial vector representation: the summand is the
      // character of nu times that of the vector, times the conjugate character of mu.
      cplx sum = 0.0;
      for (int32_t g = 1; g <= n_op; ++g)
        sum += irrep_character(vs, nu, g) * double(rec.chi_vec[std::size_t(g - 1)]) * std::conj(irrep_character(vs, mu, g));
      m[std::size_t(mu - 1)] = multiplicity(vs, sum, n_op, "! (In exchange Multiplets)");
    }
    const std::string terms = term_list(m, n_irr);
    if (terms.empty()) continue;
    fio::write(o, "(/,a,i2,a,a)", "    Representation Irep_k(", nu, ") x Axial:", terms);
    written = true;
  }
  if (!written) fio::write(o, "(/,a)", "    No mixing of representations allowed for isotropic exchange   ");
}

}  // namespace

// Applies the orthogonality of characters to what Site_Representation stored. For one atom fixed
// by the identity and the inversion, the permutation characters are 1, 1 and the axial ones 3, 3.
// The irrep (1,1) then occurs (3+3)/2 = 3 times in GAMMA and once in the permutation
// representation, the irrep (1,-1) not at all.
void Decompose_Representation(Vandrosk_State& vs) {
  Site_Representation_Record& rec = vs.site;
  const int32_t n_op = vs.gk.gk_order, n_irr = vs.irreps.n_irreps;
  const bool axial = vs.job.polar == 0;
  for (int32_t nu = 1; nu <= n_irr; ++nu) {
    cplx s_mag = 0.0, s_perm = 0.0;
    for (int32_t g = 1; g <= n_op; ++g) {
      const cplx p = perm_character(vs, g), c = std::conj(irrep_character(vs, nu, g));
      s_mag += double(rec.chi_vec[std::size_t(g - 1)]) * p * c;
      s_perm += p * c;
    }
    rec.n_mag[std::size_t(nu - 1)] = multiplicity(vs, s_mag, n_op, "!");
    rec.n_perm[std::size_t(nu - 1)] = multiplicity(vs, s_perm, n_op, "(Perm)!");
  }
  std::ostream& o = *vs.bsr;
  write_character_table(vs, o, n_op, n_irr);
  fio::write(o, "(/,a,a)", axial ? " -> GAMMA(Magnetic):" : " -> GAMMA(Mechanic):", term_list(rec.n_mag, n_irr));
  o << "  \n" << dash_rule << '\n';
  fio::write(o, "(/,a)", " => Decomposition of the Permutational Representation:");
  fio::write(o, "(/,a,a)", " -> GAMMA(Permutation):", term_list(rec.n_perm, n_irr));
  // Exchange multiplets are written for axial vectors only, and after the loop above, which
  // supplies n_perm.
  if (axial) write_exchange_multiplets(vs, o, n_op, n_irr);
  o << "  \n" << dash_rule << '\n';
}

}  // namespace vdk
