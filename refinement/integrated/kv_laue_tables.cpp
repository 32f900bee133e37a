// The Laue tables of a run: the unique reflections each phase of the Laue patterns can show
// between the patterns' sin theta/lambda limits (sorted by sin theta/lambda), the link of every
// observed fundamental reflection to the generated reflection it is an equivalent of, the
// correction records, the count lines and the histogram of the observed wavelengths.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "murvlib/murv_math_general.h"           // locate_r
#include "murvlib/murv_reflections_utilities.h"  // get_maxnumref, hkl_uni_reflect, hkl_equivi
#include "refinement/integrated/kv_laue.h"
#include "refinement/integrated/kv_laue_detail.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_integrated.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"
#include "runtime/units.h"

namespace kv {

namespace {

constexpr int32_t Uni_Laue = 10;
constexpr int32_t Cry_Integrated = 4;
constexpr int32_t Grid_Points = 100;
constexpr const char* Histogram_File = "exp_wavelength_histogram.dat";

bool laue_pattern(int32_t p) { return pat(p).Uni == Uni_Laue; }

// The largest block of one phase in any Laue pattern of the run (at least 1): the room the
// correction records need.
int32_t largest_laue_block() {
  int32_t m = 1;
  for (int32_t p = 1; p <= dims().npatt; ++p) {
    if (!laue_pattern(p)) continue;
    for (int32_t ph = 1; ph <= NPHT; ++ph) m = std::max(m, NREF_Int(ph, p));
  }
  return m;
}

// The correction records, made once per run with room for the largest block.
void hold_correction_records() {
  Integrated_State& s = integrated();
  const int32_t m = largest_laue_block();
  if (s.COR_FLUX.allocated() && s.COR_FLUX.ubound(1) >= m) return;
  for (fio::Array<float, 1>* a : {&s.COR_LAMBDA, &s.COR_FLUX, &s.COR_ABS, &s.COR_EFF, &s.COR_EXT}) {
    a->allocate_extents({m});
    a->fill(0.0f);
  }
  s.COR_HKL.allocate_extents({3, m});
}

using laue_detail::block_base;

// An integer form q(h) = h M h' that every operator of the group keeps (M = sum of R R' over
// the operators, h R the image of h) and negation too: equivalent reflections share it, so a
// candidate of another q is passed over before the equivalence test, which decides alone.
class InvariantForm {
 public:
  explicit InvariantForm(const murv::Space_Group& G) {
    const int32_t n = std::clamp(G.multiplicity, 0, int32_t(G.ops.size()));
    for (int32_t o = 0; o < n; ++o) {
      const fio::Mat3i& R = G.ops[std::size_t(o)].rotation;
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
          for (int k = 1; k <= 3; ++k) M_[std::size_t(3 * (i - 1) + (j - 1))] += int64_t(R(i, k)) * R(j, k);
    }
  }
  int64_t operator()(int32_t h, int32_t k, int32_t l) const {
    const int64_t v[3] = {h, k, l};
    int64_t q = 0;
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) q += v[i] * M_[3 * i + j] * v[j];
    return q;
  }

 private:
  std::array<int64_t, 9> M_{};
};

// Links the observed fundamental reflections of phase ph in pattern p to column c of the
// tables; returns the number linked and adds each wavelength to the histogram.
struct LinkCounts {
  int32_t assigned = 0, unassigned = 0;
  int32_t measured = 0;  // distinct generated reflections linked
};
LinkCounts link_phase(int32_t ph, int32_t p, int32_t c) {
  Integrated_State& s = integrated();
  Refinement_Arrays& A = arrays();
  const int32_t nref = s.LAUE_NREF(ph);
  const std::span<const float> stl = s.LAUE_STL.column(c);
  const std::span<const float> grid(s.LAUE_GRID.begin(), std::size_t(Grid_Points));
  const murv::Space_Group& G = kv::ph(ph).Phase_SpaceGroup;
  const float delta = pat(p).Delta_SinT_Lamb;
  const int32_t b = block_base(ph, p);
  LinkCounts n;
  std::vector<uint8_t> seen(std::size_t(std::max(nref, 0)), 0);
  const InvariantForm q(G);
  std::vector<int64_t> q_gen(std::size_t(std::max(nref, 0)));
  for (int32_t a = 1; a <= nref; ++a) q_gen[std::size_t(a - 1)] = q(s.LAUE_HKL(1, a, c), s.LAUE_HKL(2, a, c), s.LAUE_HKL(3, a, c));
  for (int32_t r = b + NREF_Int(ph, p); r > b; --r) {
    if (A.IHKL(r, p) != 0) continue;                 // satellites keep their link
    if (A.Code_ph(r, p) != ph) continue;            // the reflection's own phase decides
    const std::array<int32_t, 3> hkl = irefs_hkl(A.IREFS(r, p));
    const murv::Vec3i h{hkl[0], hkl[1], hkl[2]};
    ++s.LAUE_HIST(murv::locate_r(grid, Grid_Points, A.REFS(r, 5, p)));
    const float sr = A.REFS(r, 4, p);
    const int32_t a1 = std::max(1, murv::locate_r(stl, nref, sr - delta));
    const int32_t a2 = std::min(nref, murv::locate_r(stl, nref, sr + delta));
    int32_t found = 0;
    const int64_t qh = q(h[0], h[1], h[2]);
    for (int32_t a = a1; a <= a2 && found == 0; ++a) {
      if (q_gen[std::size_t(a - 1)] != qh) continue;
      const murv::Vec3i g{s.LAUE_HKL(1, a, c), s.LAUE_HKL(2, a, c), s.LAUE_HKL(3, a, c)};
      if (murv::hkl_equivi(h, g, G, true)) found = a;
    }
    if (r <= A.KR.ubound(1)) A.KR(r, p) = found;  // MaxPOINT >= MaxREFLX is checked with the dimensions
    if (found != 0) {
      s.LAUE_USED(found, c) = 1;
      ++n.assigned;
      if (!seen[std::size_t(found - 1)]) {
        seen[std::size_t(found - 1)] = 1;
        ++n.measured;
      }
    } else {
      ++n.unassigned;
    }
  }
  return n;
}

void write_counts(int32_t nref, const LinkCounts& n) {
  std::ostream& out = fio::console();
  out << fio::line("(a,i5)", " => Unasigned    reflections: ", n.unassigned) << '\n';
  out << fio::line("(a,i5)", " => Asigned      reflections: ", n.assigned) << '\n';
  // Generated reflections that no observation is linked to (equivalent observations link one).
  const int32_t missing = nref - n.measured;
  out << fio::line("(a,i5)", " => Non measured reflections: ", missing) << '\n';
  out << fio::line("(a,f8.3)", " => Non measured reflections% ", 100.0f * float(missing) / float(nref)) << '\n';
}

void write_histogram_file(int32_t p, float step) {
  const Pattern_Controls& c = pat(p);
  const Integrated_State& s = integrated();
  fio::UnitTable& units = front().Units;
  const int u = units.free_unit();
  if (u < 0 || !units.open(u, Histogram_File, fio::OpenMode::Replace).ok()) {
    Write_Message_Line(std::string(" => Error opening file: ") + Histogram_File);
    return;
  }
  std::ostream& out = units.find(u)->out();
  out << fio::line("(3f12.5,a)", c.Lambda_min, step, c.Lambda_max, "  !  Histogram of observed wavelengths") << '\n';
  fio::OutItems counts;
  for (int32_t j = 1; j <= Grid_Points; ++j) counts << s.LAUE_HIST(j);
  out << fio::line_items(fio::format("(10i8)"), counts) << '\n';
  units.close(u);
}

}  // namespace

int32_t laue_column(int32_t ph) { return ph >= 1 && ph <= NPHT ? integrated().LAUE_COLUMN(ph) : 0; }

void Wavelength_Histogram() {
  Integrated_State& s = integrated();
  const int32_t nph = std::clamp(runc().Nph, 0, NPHT);
  const int32_t npatt = dims().npatt;
  s.LAUE_NREF.fill(0);
  s.LAUE_COLUMN.fill(0);
  float vol_max = 0.0f, smin = 50.0f, smax = 0.0f;
  int32_t mult_min = 0;
  for (int32_t ph = 1; ph <= nph; ++ph) {
    const Phase_Controls& f = kv::ph(ph);
    vol_max = std::max(vol_max, f.Phase_Cell.Vol_cel);
    const int32_t m = f.Phase_SpaceGroup.multiplicity;
    mult_min = ph == 1 ? m : std::min(mult_min, m);
  }
  std::vector<int32_t> used;
  for (int32_t ph = 1; ph <= nph; ++ph) {
    bool in_laue = false;
    for (int32_t j = 1; j <= npatt; ++j) {
      if (php(ph, j).Contrib == 0 || !laue_pattern(j)) continue;
      in_laue = true;
      smin = std::min(smin, pat(j).Thmin);
      smax = std::max(smax, pat(j).Thmax);
    }
    if (in_laue) used.push_back(ph);
  }
  s.LAUE_NPH = int32_t(used.size());
  const int32_t nmax = std::max(murv::get_maxnumref(smax, vol_max, smin, mult_min), 0);
  std::vector<murv::Hkl_Reflect> work(static_cast<std::size_t>(nmax));
  // Made per run (the state is run-scoped), for this set-up's sizes.
  s.LAUE_HKL.allocate_extents({3, nmax, s.LAUE_NPH});
  s.LAUE_IVK.allocate_extents({nmax, s.LAUE_NPH});
  s.LAUE_STL.allocate_extents({nmax, s.LAUE_NPH});
  s.LAUE_USED.allocate_extents({nmax, s.LAUE_NPH});
  int32_t amax = 0;
  for (std::size_t i = 0; i < used.size(); ++i) {
    const int32_t ph = used[i], lph = int32_t(i + 1);
    const Phase_Controls& f = kv::ph(ph);
    int32_t count = 0;
    murv::hkl_uni_reflect(f.Phase_Cell, f.Phase_SpaceGroup, true, smin, smax, "S", count, work);
    s.LAUE_NREF(ph) = count;
    s.LAUE_COLUMN(ph) = lph;
    for (int32_t a = 1; a <= count; ++a) {
      const murv::Hkl_Reflect& w = work[std::size_t(a - 1)];
      for (int32_t q = 1; q <= 3; ++q) s.LAUE_HKL(q, a, lph) = w.h[std::size_t(q - 1)];
      s.LAUE_STL(a, lph) = w.s;
    }
    amax = std::max(amax, count);
  }
  s.LAUE_F2.allocate_extents({amax, s.LAUE_NPH});
  s.LAUE_F2MAG.allocate_extents({amax, s.LAUE_NPH});
  hold_correction_records();
  for (int32_t p = 1; p <= npatt; ++p) Write_Wavelength_Histogram(p);
}

void Write_Wavelength_Histogram(int32_t p) {
  if (!laue_pattern(p)) return;
  Integrated_State& s = integrated();
  const Pattern_Controls& c = pat(p);
  s.LAUE_HIST.fill(0);
  const float step = (c.Lambda_max - c.Lambda_min) / float(Grid_Points - 1);
  for (int32_t j = 1; j < Grid_Points; ++j) s.LAUE_GRID(j) = c.Lambda_min + float(j - 1) * step;
  s.LAUE_GRID(Grid_Points) = c.Lambda_max;  // exactly: a wavelength at Lambda_max falls in the last bin
  s.LAUE_NCOR = NREF_Int(1, p);
  hold_correction_records();
  s.COR_FLUX.fill(1.0f);
  s.COR_ABS.fill(1.0f);
  s.COR_EFF.fill(1.0f);
  s.COR_EXT.fill(1.0f);
  s.COR_HKL.fill(0);
  const int32_t nph = std::clamp(runc().Nph, 0, NPHT);
  for (int32_t ph = 1; ph <= nph; ++ph) {
    const int32_t col = laue_column(ph);
    if (!(std::abs(php(ph, p).Irf) == 4 || runc().Cry == Cry_Integrated) || s.LAUE_NREF(ph) == 0 || col == 0)
      continue;
    const LinkCounts n = link_phase(ph, p, col);
    write_counts(s.LAUE_NREF(ph), n);
  }
  write_histogram_file(p, step);
}

int32_t Count_Words(std::string_view text, std::optional<char> separator) {
  const std::size_t last = text.find_last_not_of(' ');
  if (last == std::string_view::npos) return 0;
  const std::size_t n = last + 1;
  // The text shifted left over its leading blanks, blank-padded to one place past its length,
  // so that the last character has a successor (a word that fills the text counts too).
  const std::size_t lead = text.find_first_not_of(' ');
  std::string t(text.substr(lead));
  t.resize(text.size() + 1, ' ');
  const char sep = separator.value_or(' ');
  int32_t words = 1;
  for (std::size_t j = 0; j < n; ++j)
    if (t[j] == sep && t[j + 1] != sep) ++words;
  return words;
}

}  // namespace kv
