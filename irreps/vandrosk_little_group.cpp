// The little group G_k: the coset representatives that leave k invariant modulo the
// reciprocal lattice of the centred cell, a chain of generators (proper rotations by class,
// then the inversion or another improper element), the element list in chain order and its
// irreps, stored in the program's records.
#include <cmath>

#include "irreps/vandrosk.h"
#include "murvlib/murv_math_3d.h"
#include "murvlib/murv_string_utilities.h"

namespace vdk {

namespace {

// Flags 1 to 4 double as the class numbers that choose_generators passes through in turn; flag 4
// also marks an element the chain has not yet reached. Slot 0 is unused.
struct Candidate {
  Seitz_Matrix op;
  std::array<bool, 6> flag{};  // 1 diagonal, 2 trace 0, 3 two-fold, 4 available, 5 proper
};

// H is a reciprocal-lattice vector of the centred cell: its product with every centring
// translation is integral. For the usual lattices this is the parity rule of the letter
// (A: H2+H3 even, ..., obverse hR: H2+H3-H1 divisible by 3); the translations also cover
// the unusual centred settings (a triclinic R cell) that the letter alone misses.
bool centred_reciprocal(const std::array<int32_t, 3>& h, const murv::Space_Group& group) {
  // Entry 0 is skipped, so with a single lattice point the loop does not run and any integral H
  // passes.
  for (int32_t i = 1; i < group.lattice_points; ++i) {
    const murv::Vec3f& t = group.lattice_translations[std::size_t(i)];
    const double x = h[0] * double(t[0]) + h[1] * double(t[1]) + h[2] * double(t[2]);
    // For the translation (1/2,1/2,1/2), H = (1,0,0) gives 0.5 and fails, while (1,1,0) gives 1
    // and passes.
    if (std::abs(x - std::round(x)) > 0.0001) return false;
  }
  return true;
}

Candidate make_candidate(const Seitz_Matrix& op) {
  Candidate cd;
  cd.op = op;
  const fio::Mat3i r = op.rotation();
  const int32_t trace = r(1, 1) + r(2, 2) + r(3, 3), det = murv::determ_a_i(r);
  bool diagonal = true;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      if (i != j && r(i, j) != 0) diagonal = false;
  cd.flag[1] = diagonal;
  cd.flag[2] = trace == 0;
  // Trace -1 with determinant 1 is a two-fold rotation, as diag(-1,-1,1); a diagonal one also
  // carries flag 1 and is then taken in the first pass.
  cd.flag[3] = trace == -1 && det == 1;
  cd.flag[4] = true;
  cd.flag[5] = det >= 1;
  return cd;
}

}  // namespace

// k·R − k is a vector of the reciprocal lattice of the centred cell.
bool in_little_group(const murv::Vec3f& k, const fio::Mat3i& r, const murv::Space_Group& group) {
  std::array<int32_t, 3> h{};
  for (int c = 1; c <= 3; ++c) {
    // k multiplies R as a row vector, hence the sum down column c. With k = (1/2,0,0) and R =
    // diag(-1,-1,1), the first component is -0.5 - 0.5 = -1, so H = (-1,0,0): accepted in a
    // primitive cell, refused in a body-centred one.
    const double kc = double(k[0]) * r(1, c) + double(k[1]) * r(2, c) + double(k[2]) * r(3, c) - double(k[std::size_t(c - 1)]);
    h[std::size_t(c - 1)] = int32_t(std::lround(kc));
    // The tolerance makes the digits of k matter: 1/3 given as 0.333 can produce -0.999, which is
    // 0.001 from an integer and drops the element.
    if (std::abs(kc - h[std::size_t(c - 1)]) >= 0.0001) return false;
  }
  return centred_reciprocal(h, group);
}

namespace {

// Records in gen the slot of E where the new elements begin, extends the chain, then withdraws
// each candidate whose rotation the chain now contains, so no later pass picks a redundant
// generator.
void add_generator(std::vector<Candidate>& cand, std::size_t i, std::vector<Seitz_Matrix>& E, int32_t& next,
                   std::vector<int32_t>& gen) {
  const int32_t start = next;
  gen.push_back(start);
  Extend_Group_By_Generator(cand[i].op, E, next, start);
  for (Candidate& c : cand)
    for (int32_t j = 1; j < next; ++j)
      if (Same_Rotation(3, c.op, E[std::size_t(j)])) c.flag[4] = false;
}

// Proper generators by class 1 to 4, then one improper element, the inversion when present.
void choose_generators(std::vector<Candidate>& cand, int32_t inversion, std::vector<Seitz_Matrix>& E,
                       int32_t& next, std::vector<int32_t>& gen) {
  // The scans start at 1 because candidate 0 is the identity. In a group of three perpendicular
  // two-folds, the first two fill E to four elements and the third is withdrawn unused.
  const std::size_t n = cand.size();
  for (int c = 1; c <= 4; ++c)
    for (std::size_t i = 1; i < n; ++i)
      if (cand[i].flag[std::size_t(c)] && cand[i].flag[4] && cand[i].flag[5]) add_generator(cand, i, E, next, gen);
  // next is the first free slot of E, so next - 1 elements exist; if that covers the candidates,
  // the group is purely proper.
  if (next - 1 >= int32_t(n)) return;
  // One improper element is enough, since the proper rotations form a subgroup of index 2. Zero
  // means no inversion, as index 0 belongs to the identity.
  if (inversion > 0) {
    add_generator(cand, std::size_t(inversion), E, next, gen);
    return;
  }
  // Flag 5 needs no test here: pass 4 above has already absorbed every proper rotation, so
  // whatever is still available is improper.
  for (int c = 1; c <= 4; ++c)
    for (std::size_t i = 1; i < n; ++i)
      if (cand[i].flag[std::size_t(c)] && cand[i].flag[4]) {
        add_generator(cand, i, E, next, gen);
        return;
      }
}

fio::FStr<40> xyz_text(const Seitz_Matrix& s) {
  fio::FStr<40> t;
  murv::get_symsymbi(s.rotation(), s.translation(), t);
  return t;
}

// Copies the result into the state's records, moving from E's numbering from 1 to slots from 0;
// the order of the elements is kept, so label i names E[i].
void store_results(Vandrosk_State& vs, const murv::Vec3f& k, const std::vector<Seitz_Matrix>& E, const Zak_Result& zr) {
  Little_Group_Record& gk = vs.gk;
  Irreps_Record& ir = vs.irreps;
  const Irrep_Buffer& b = zr.buffers[std::size_t(zr.buffer)];
  ir.n_irreps = b.count;
  for (int32_t r = 0; r < b.count; ++r) ir.irrep_dim[std::size_t(r)] = b.dim[std::size_t(r)];
  gk.gk_order = zr.order;
  for (int32_t i = 1; i <= zr.order; ++i) {
    const std::size_t e = std::size_t(i - 1);
    // Phases arrive as multiples of 1/24 and are stored as fractions: 6 becomes 0.25. The
    // characters and matrix elements below are scaled alike.
    gk.gk_phase[e] = float(Translation_Phase(k, E[std::size_t(i)], E[1]) / 24.0);
    gk.gk_rotation[e] = E[std::size_t(i)].rotation();
    gk.gk_translation[e] = E[std::size_t(i)].translation();
    gk.gk_label[e] = fio::line("(a,i2,a)", "SYMM_K(", i, ")");
    for (int32_t r = 0; r < b.count; ++r) {
      ir.char_modulus[std::size_t(r)][e] = float(b.char_mod[std::size_t(r)][e]);
      ir.char_phase[std::size_t(r)][e] = float(b.char_ph[std::size_t(r)][e] / 24.0);
      // The full max_irrep_dim square is copied whatever the irrep's size; irrep_dim tells how
      // much of it is meaningful.
      for (int32_t p = 1; p <= max_irrep_dim; ++p)
        for (int32_t q = 1; q <= max_irrep_dim; ++q) {
          ir.irrep_modulus(i, r + 1, p, q) = float(b.mod[std::size_t(r)][e][std::size_t(p - 1)][std::size_t(q - 1)]);
          ir.irrep_phase(i, r + 1, p, q) = float(b.ph[std::size_t(r)][e][std::size_t(p - 1)][std::size_t(q - 1)] / 24.0);
        }
    }
  }
}

}  // namespace

void Little_Group_Irreps(Vandrosk_State& vs, std::ostream& out, const murv::Vec3f& k, std::string_view label,
                         std::string_view group_text, bool generators_given, const std::string* standard_symbol) {
  std::vector<Seitz_Matrix> cosets;
  int32_t n = 0;
  fio::write_list(out, " ");
  fio::write(out, "(a)", "  ");
  // A reference into the job, so the group handed to Coset_Representatives is the same one whose
  // centring translations the membership test reads.
  murv::Space_Group& group = vs.job.group;
  Coset_Representatives(vs, out, group_text, generators_given, standard_symbol, group, cosets, n);
  fio::write_list(out);
  fio::write(out, "(2a)", " => The lattice symbol is ", group.lattice_symbol);
  fio::write_list(out);
  fio::write_list(out);
  fio::write_list(out, " The conventional k-vector is");
  fio::write(out, "(3(a,f9.5))", "   ", k[0], "   ", k[1], "   ", k[2]);
  fio::write_list(out);
  const std::string lab2 = fio::cut_pad(label, 2);
  fio::write(out, "(2a,/)", " THE GENERATORS OF THE LITTLE GROUP OF BRILLOUIN ZONE POINT ", lab2);

  // The identity is entered by hand with flag 4 left false, so it is never chosen as a generator;
  // the loop over the cosets therefore starts at 2.
  std::vector<Candidate> cand(1);
  cand[0].op = Seitz_Matrix::identity();
  cand[0].flag[1] = cand[0].flag[5] = true;
  int32_t inversion = 0;
  for (int32_t j = 2; j <= n; ++j) {
    if (!in_little_group(k, cosets[std::size_t(j)].rotation(), group)) continue;
    cand.push_back(make_candidate(cosets[std::size_t(j)]));
    const fio::Mat3i r = cosets[std::size_t(j)].rotation();
    // Only the inversion has trace -3. The index kept is its place in cand, not in cosets, because
    // rejected cosets leave no entry.
    if (r(1, 1) + r(2, 2) + r(3, 3) == -3 && murv::determ_a_i(r) == -1) inversion = int32_t(cand.size()) - 1;
  }
  const int32_t order = int32_t(cand.size());
  // E is numbered from 1 with the identity first, and slot 0 stays unused.
  std::vector<Seitz_Matrix> E(std::size_t(max_gk + 2));
  E[1] = Seitz_Matrix::identity();
  int32_t next = 2;
  // gen[0] stands for the identity, so the real generators are gen[1] to gen[n_gen].
  std::vector<int32_t> gen{1};
  choose_generators(cand, inversion, E, next, gen);
  const int32_t n_gen = int32_t(gen.size()) - 1;
  // The count differs when the accepted rotations do not close into a group. The stop is caught in
  // analysis_run, which writes the message and commits the partial listing.
  if (next - 1 != order) throw fio::ProgramStop(" => The generators do not give the whole little group!");

  if (n_gen > 1) {
    fio::write(out, "(2a,i1,a,/)", " The little group can ", "be generated from the following ", n_gen, " elements:-");
  } else {
    fio::write(out, "(2a,/)", " The little group can be ", "generated from the following elements: ");
  }
  // When k is left invariant by the identity alone there is no generator, and the identity is
  // listed in its place.
  if (n_gen == 0) {
    fio::write(out, "(a,i1,a,a)", "  => GENk(", 1, "): ", xyz_text(E[1]).trimmed());
  } else {
    for (int32_t m = 1; m <= n_gen; ++m)
      fio::write(out, "(a,i1,a,a)", "  => GENk(", m, "): ", xyz_text(E[std::size_t(gen[std::size_t(m)])]).trimmed());
  }
  Zak_Result zr;
  // Works on E in chain order, with gen marking where each extension starts, so neither may be
  // reordered between choose_generators and this call.
  Irreps_By_Composition_Series(k, gen, n_gen, order, E, zr);
  if (zr.order > 0) {
    fio::write(out, "(/,2a,/)", " REPRESENTATIVE ELEMENTS OF THE LITTLE GROUP OF BRILLOUIN ZONE POINT ", lab2);
    for (int32_t i = 1; i <= zr.order; ++i)
      fio::write(out, "(a,i2,a,a)", "  Operator of Gk Number(", i, "): ", xyz_text(E[std::size_t(i)]).trimmed());
  }
  store_results(vs, k, E, zr);
}

}  // namespace vdk
