// End-of-run files of magnetic phases: the phase's reflection file with the observed and
// calculated F2 of its merged reflections and RF2, the .mstf file of magnetic structure
// factors and magnetic interaction vectors, and the listing of the moments' Fourier
// coefficients in crystallographic components that the annealing writes.
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "murvlib/murv_math_general.h"
#include "murvlib/murv_string_utilities.h"
#include "refinement/kernels/kv_kernels.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"

namespace kv {

namespace {

// Number under which the reflection file is looked up after Open_Run_File has opened it and under
// which it is closed at the end; lookup and close have to agree on it.
constexpr int32_t Unit_Phase_Hkl = 16;

// The indices plus the propagation vector nu of phase ph (nu 0: none).
std::array<float, 3> scattering_indices(int32_t ph, const std::array<int32_t, 3>& hkl, int32_t nu) {
  std::array<float, 3> q{float(hkl[0]), float(hkl[1]), float(hkl[2])};
  // With nu 0, or a number beyond N_EQ, the plain indices come back. Example: (1, 0, 0) with the
  // vector (0.5, 0, 0) gives (1.5, 0, 0).
  if (nu >= 1 && nu <= N_EQ)
    for (int c = 0; c < 3; ++c) q[std::size_t(c)] += params().Kvec_Values(ph, nu, c + 1);
  return q;
}

// Lists the structure-factor vector of each reflection of the phase beside its part normal to the
// scattering vector. A failed open costs just this file: a message is written and the caller goes
// on to the reflection file.
void write_mstf(int32_t p, int32_t n, int32_t ph) {
  const std::string name = std::string(front().Job_Code()) + "_ph" + std::to_string(ph) + ".mstf";
  fio::UnitTable& units = front().Units;
  int32_t lun = 0;
  murv::get_logunit(lun, units);
  if (!units.open(lun, name, fio::OpenMode::Replace).ok()) {
    Write_Message_Line(" => Error opening the magnetic structure-factor file: " + name);
    return;
  }
  std::ostream& out = units.find(lun)->out();
  fio::write(out, "(a)", "   Magnetic structure factor and Magnetic Interaction vector from Korvalin  ");
  fio::write(out, "(a,/)", "   They are calculated per a volume corresponding to the conventional crystallographic cell");
  fio::write(out, "(a)",
             std::string("                                                  Real-Magnetic Structure Factor      "
                         "Imag-Magnetic Structure Factor       Real-Magnetic Interaction Vector    ") +
                 "Imag-Magnetic Interaction Vector");
  fio::write(out, "(a)",
             std::string("   h   k   l   n      Qx       Qy       Qz        MRx         MRy         MRz         MIx"
                         "         MIy         MIz           MpRx        MpRy        MpRz        MpIx        MpIy") +
                 "        MpIz        d-spacing");
  const Refinement_Arrays& ra = arrays();
  const murv::Crystal_Cell& cell = kv::ph(ph).Phase_Cell;
  const int32_t nvk = kv::ph(ph).Nvk;
  for (int32_t k = 1; k <= n; ++k) {
    const int32_t code = ra.IREFS(k, p);
    if (irefs_phase(code) != ph) continue;
    const std::array<int32_t, 3> hkl = irefs_hkl(code);
    const int32_t nu = nvk != 0 ? ra.IHKL(k, p) : 0;
    const std::array<float, 3> Q = scattering_indices(ph, hkl, nu);
    const float d = ra.REFS(k, 4, p);
    // The scattering vector has length 1/d, so d times its indices is the unit vector along it, in
    // components on the reciprocal axes.
    const float v[3] = {d * Q[0], d * Q[1], d * Q[2]};
    std::complex<float> m[3], s{0.0f, 0.0f};
    for (int i = 0; i < 3; ++i) {
      // Dividing by the cell lengths turns components along unit vectors into coefficients of a,
      // b, c. Their products with the reciprocal components v then add up to the scalar product s
      // without a metric.
      m[i] = ra.Mhv(i + 1, k) / cell.cell_len[std::size_t(i)];
      s += v[i] * m[i];
    }
    std::complex<float> mp[3];
    for (int i = 0; i < 3; ++i) {
      // GR takes the unit vector from the reciprocal to the direct axes, so that e * s, the part
      // of m along Q, can be subtracted. Example: cubic cell of 4, Q = (1, 0, 0): v[0] = 4 and e =
      // 4/16 = 0.25; Mhv = (2, 0, 0) gives m = 0.5, s = 2 and mp = 4 (0.5 - 0.25 * 2) = 0, while
      // Mhv = (0, 0, 2) is kept whole.
      const float e = cell.GR(i + 1, 1) * v[0] + cell.GR(i + 1, 2) * v[1] + cell.GR(i + 1, 3) * v[2];
      mp[i] = cell.cell_len[std::size_t(i)] * (m[i] - e * s);
    }
    fio::write(out, "(4i4,2x,3f9.4,6f12.5,2x,6f12.5,2x,f12.5)", hkl[0], hkl[1], hkl[2], nu, Q[0], Q[1], Q[2],
               ra.Mhv(1, k).real(), ra.Mhv(2, k).real(), ra.Mhv(3, k).real(), ra.Mhv(1, k).imag(),
               ra.Mhv(2, k).imag(), ra.Mhv(3, k).imag(), mp[0].real(), mp[1].real(), mp[2].real(), mp[0].imag(),
               mp[1].imag(), mp[2].imag(), d);
  }
  units.close(lun);
}

// The merged rows of the reflection file.
struct Row {
  int32_t rep;  // representative reflection
  // Sums over the merged reflections, not means: calc adds up FF and obs adds up BSFA.
  float calc, obs;
  int32_t mult;
  bool excluded;
};

// Works in two passes: reflections at nearly the same position are grouped and sorted by F2, which
// brings equal values next to each other, and then runs of neighbours equal in position and F2
// become one row. BSFA must hold the observed F2 by the time this runs.
std::vector<Row> merged_rows(int32_t p, int32_t n, int32_t ph) {
  const Refinement_Arrays& ra = arrays();
  auto pos = [&](int32_t k) { return ra.REFS(k, 2, p); };
  auto ff = [&](int32_t k) { return ra.FF(k, p); };
  std::vector<int32_t> list;
  std::vector<std::pair<std::size_t, std::size_t>> groups;  // first and last list index
  for (int32_t k = 1; k <= n; ++k) {
    // The negated comparison also drops a NaN. Keeping F2 at 0.001 or more means the relative
    // difference taken below never divides by zero.
    if (irefs_phase(ra.IREFS(k, p)) != ph || !(ff(k) >= 0.001f)) continue;
    list.push_back(k);
    // The distance is taken to the first member of the group, so a chain of close reflections
    // cannot stretch a group. Example: at 20.0000, 20.0006 and 20.0012 the third starts a new one.
    if (!groups.empty() && std::abs(pos(k) - pos(list[groups.back().first])) <= 0.001f) {
      groups.back().second = list.size() - 1;
    } else {
      groups.push_back({list.size() - 1, list.size() - 1});
    }
  }
  // Each group in order of decreasing F2, by exchanges.
  for (const auto& [f, l] : groups)
    for (std::size_t i = f; i < l; ++i)
      for (std::size_t j = i + 1; j <= l; ++j)
        if (ff(list[i]) < ff(list[j])) std::swap(list[i], list[j]);

  std::vector<Row> rows;
  int32_t c = 1;
  float sc = 0, so = 0;
  for (std::size_t j = 0; j < list.size(); ++j) {
    const int32_t cur = list[j];
    bool ends = j + 1 == list.size();
    if (!ends) {
      const int32_t next = list[j + 1];
      // The second test is the difference in percent of the mean F2. Example: 100 and 100.05 give
      // 0.05 and merge; 100 and 100.2 give 0.2 and end the row.
      ends = pos(next) - pos(cur) >= 0.001f || 200.0f * std::abs(ff(cur) - ff(next)) / (ff(cur) + ff(next)) >= 0.1f;
    }
    if (!ends) {
      ++c;
      sc += ff(cur);
      so += ra.BSFA(cur, p);
      continue;
    }
    // The last reflection of the run represents the row, and its multiplicity times the run length
    // is the row's: three merged reflections of multiplicity 2 give 6.
    rows.push_back({cur, sc + ff(cur), so + ra.BSFA(cur, p), c * ra.MLT(cur, p), false});
    c = 1;
    sc = so = 0;
  }
  const Pattern_Controls& pc = pat(p);
  const float zero = params().Global_Values(GS_Zero, p);
  for (Row& r : rows) {
    // The zero shift is added before the comparison with the pattern limits and excluded regions;
    // a position exactly on a limit counts as excluded.
    const float x = pos(r.rep) + zero;
    r.excluded = x >= pc.Thmax || x <= pc.Thmin;
    for (int32_t e = 1; e <= std::min(pc.Nex, IEXCL) && !r.excluded; ++e)
      r.excluded = pc.Excl_Low(e) <= x && x <= pc.Excl_High(e);
  }
  return rows;
}

void write_reflection_file(int32_t p, int32_t n, int32_t ph) {
  Open_Run_File(10, p, ph);
  if (Run_Failed()) Stop_Warning_Box(Run_Message(), 1);
  fio::Unit* u = run_unit(Unit_Phase_Hkl);
  if (!u) return;
  std::ostream& out = u->out();
  const Phase_Controls& f = kv::ph(ph);
  fio::write(out, "(a,i3,1x,a30)", "! Phase No: ", ph, std::string(f.Phase_Name.view()).substr(0, 30));
  const std::vector<Row> rows = merged_rows(p, n, ph);
  float fnum = 0, fden = 0;
  for (const Row& r : rows) {
    if (r.excluded) continue;
    fnum += std::abs(r.calc - r.obs);
    fden += r.obs;
  }
  // RF2 is in percent, and a vanishing observed sum is replaced by 1 to avoid a division by zero.
  // Example: observed 100 and 50 with calculated 90 and 55 give 100 * 15 / 150 = 10.
  const float rf2 = 100.0f * fnum / (fden < 1.0e-20f ? 1.0f : fden);
  // The row count includes the excluded rows, which are printed with a mark further down but do
  // not enter RF2.
  fio::write(out, "(2i8,f8.2,a,f6.2)", int32_t(rows.size()), data().Numor(p), data().Tsample(p),
             " RF2 = Sum{|F2obs-F2cal|}/Sum{F2obs} = ", rf2);
  const Refinement_Arrays& ra = arrays();
  const int32_t nvk = f.Nvk;
  if (nvk == 0) {
    fio::write(out, "(a)", "   h   k   k  Mult       F2(obs)      F2(calc)     d-spacing");
  } else {
    fio::write(out, "(a,i3,/,a)", " Number of propagation vectors:", nvk, "          Kx        Ky        Kz ");
    for (int32_t v = 1; v <= std::min(nvk, N_EQ); ++v)
      fio::write(out, "(i3,2x,3f10.5)", v, params().Kvec_Values(ph, v, 1), params().Kvec_Values(ph, v, 2),
                 params().Kvec_Values(ph, v, 3));
    fio::write(out, "(a)", "   h   k   l   n  Mult      F2(obs)       F2(calc)      Qx     Qy      Qz     d-spacing");
  }
  for (const Row& r : rows) {
    const std::array<int32_t, 3> hkl = irefs_hkl(ra.IREFS(r.rep, p));
    const float d = ra.REFS(r.rep, 4, p);
    const std::string mark = r.excluded ? "Excluded from RF2" : std::string(17, ' ');
    if (nvk == 0) {
      fio::write(out, "(3i4,i5,2f14.3,f12.5,3x,a)", hkl[0], hkl[1], hkl[2], r.mult, r.obs, r.calc, d, mark);
    } else {
      const int32_t nu = ra.IHKL(r.rep, p);
      const std::array<float, 3> Q = scattering_indices(ph, hkl, nu);
      fio::write(out, "(4i4,i5,2f14.3,2x,3f8.4,f12.5,3x,a)", hkl[0], hkl[1], hkl[2], nu, r.mult, r.obs, r.calc, Q[0],
                 Q[1], Q[2], d, mark);
    }
  }
  front().Units.close(Unit_Phase_Hkl);
}

}  // namespace

void Write_Mstf_File(int32_t p, int32_t n, int32_t ph) {
  // Mhv is indexed by component and reflection, without a pattern, so the vectors are written for
  // pattern 1 alone.
  if (kv::ph(ph).SAVE_MAG_STRF && p == 1) write_mstf(p, n, ph);
  write_reflection_file(p, n, ph);
}

// Lists the atoms Iat0 + 1 to Iat0 + Nat of the phase, magnetic or not; without an open listing it
// does nothing.
void Write_Moment_Fourier_Coeffs(int32_t Ipat, int32_t Iph, int32_t Iat0) {
  fio::Unit* u = run_unit(Unit_Listing);
  if (!u) return;
  std::ostream& out = u->out();
  fio::write(out, "(/,a,/)", " => Crystallographic components of Fourier Coefficients of Magnetic Moments");
  fio::write(out, "(a,/)", "    Atom        Rx        Ry        Rz        Ix        Iy        Iz    Phase(mod 2pi)");
  const Vec<float, 6>& cell = php(Iph, Ipat).Cell_Patt;
  const fio::Mat3f& U = ph(Iph).Phase_Cell.Orth_Cr_cel;
  const auto& val = params().Atom_Values;
  for (int32_t K = Iat0 + 1; K <= Iat0 + ph(Iph).Nat; ++K) {
    float comp[6];
    for (int part = 0; part < 2; ++part) {
      // Part 0 reads slots 6, 7, 8 (real modulus, phi, theta) and part 1 slots 9, 10, 11
      // (imaginary); the angles are in degrees.
      const int32_t s = 6 + 3 * part;
      const float M = val(K, s), fi = val(K, s + 1), th = val(K, s + 2);
      const float v[3] = {cell(1) * M * murv::cosd_sp(fi) * murv::sind_sp(th), cell(2) * M * murv::sind_sp(fi) * murv::sind_sp(th),
                          cell(3) * M * murv::cosd_sp(th)};
      for (int i = 0; i < 3; ++i) comp[3 * part + i] = U(i + 1, 1) * v[0] + U(i + 1, 2) * v[1] + U(i + 1, 3) * v[2];
    }
    fio::write(out, "(t6,a,7f10.4)", atom(K).Atom_Label, comp[0], comp[1], comp[2], comp[3], comp[4], comp[5],
               val(K, 12));
  }
}

}  // namespace kv
