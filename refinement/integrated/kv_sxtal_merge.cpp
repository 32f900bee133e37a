// The reduction of equivalent reflections: a list sorted by sin theta/lambda is grouped within
// windows of equal sin theta/lambda (compared with the group leader's), each group averaged with
// inverse-variance weights and given a standard deviation, and every group and the internal
// agreement reported in the .mrg file. Merge_Equivalents takes the Fourier file of the
// statistics and groups by the space group; Merge_Equivalents_Int takes the integrated
// reflections of a phase and groups by equal calculated intensity.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_math_general.h"  // sort_r
#include "murvlib/murv_reflections_utilities.h"  // hkl_equivi
#include "refinement/integrated/kv_integrated_output.h"
#include "refinement/integrated/kv_sxtal.h"
#include "refinement/integrated/kv_sxtal_detail.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_integrated.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"
#include "runtime/units.h"

namespace kv {

namespace {

// The window is an absolute difference from the group leader, so it never chains through
// neighbours. With a leader at 0.300000, an entry at 0.300008 is tested, while one at 0.300016 is
// outside even though it lies within a window of the second.
constexpr float Window = 1.0e-5f;     // equal sin theta/lambda
// Keeps the weight finite for a zero sigma: 1/(1e-8)^2 is 1e16 instead of a division by zero. Such
// an entry then practically fixes the average of its group.
constexpr float Sigma_Floor = 1.0e-8f;  // the smallest sigma a weight is built from

// One reflection as both merges see it. ivk stays 0 for the Fourier file, where no propagation
// vector is read, and Fc is on the same scale as F so that the two can be compared directly.
struct Entry {
  std::array<int32_t, 3> hkl{};
  int32_t ivk = 0;
  float F = 0, sigma = 0, s = 0, Fc = 0;
  float second = 0;  // the phase (Fourier file) or the code (integrated reflections)
};

// first is the leader, whose indices, Fc and second value stand for the whole group in the final
// lists. last is the highest sorted index that joined. Entries between first and last need not
// belong to the group; members holds the exact list.
struct Group {
  int32_t first = 0, last = 0, count = 0;  // sorted indices, 1-based
  float avg = 0, sig = 0;
  std::vector<int32_t> members;
};

// The caller fills and sorts e, then merge fills the rest. merge appends to groups and adds to
// Neq, so it needs a fresh result, and e must keep its order afterwards because the groups refer
// to it by index.
struct MergeResult {
  std::vector<Entry> e;     // sorted by s, e[i - 1] is sorted entry i
  std::vector<Group> groups;
  int32_t Neq = 0;
  float R_int = 0, R_w = 0, sigfob = 0;
};

// Sorts the entries by s with the library's index sort (its order among equal values stands).
void sort_entries(std::vector<Entry>& e) {
  const int32_t n = int32_t(e.size());
  if (n < 2) return;
  std::vector<float> s(e.size());
  for (std::size_t i = 0; i < e.size(); ++i) s[i] = e[i].s;
  std::vector<int32_t> order(e.size());
  murv::sort_r(s, n, order);
  std::vector<Entry> sorted;
  sorted.reserve(e.size());
  // The library's order holds 1-based positions in the unsorted list, hence the o - 1. Whole
  // entries are copied in that order so that each F, sigma and Fc stays with its indices.
  for (int32_t o : order) sorted.push_back(e[std::size_t(o - 1)]);
  e.swap(sorted);
}

using Equivalent = std::function<bool(const Entry& leader, const Entry& other)>;
using DetailWriter = std::function<void(int32_t index, const Entry&)>;
using GroupWriter = std::function<void(const Entry& leader, const Group&)>;

// Inverse-variance weight: a sigma of 2 gives 0.25, a sigma of 1 gives 1. A negative sigma is
// raised to the floor like a zero one.
float weight_of(float sigma) {
  const float s = std::max(sigma, Sigma_Floor);
  return 1.0f / (s * s);
}

// Groups, averages and the statistics. Every entry of a window is tested, also one already in
// an earlier group (groups may then share entries and interleave).
void merge(MergeResult& r, const Equivalent& equivalent, const DetailWriter& detail, const GroupWriter& group_line) {
  const int32_t N = int32_t(r.e.size());
  // Holds the leader of the latest group each entry joined, 0 for none. Only zero or nonzero is
  // tested, to decide whether an entry may still lead a group of its own.
  std::vector<int32_t> assigned(std::size_t(N) + 1, 0);
  float sum_sig = 0.0f;
  for (int32_t m = 1; m <= N; ++m) {
    if (assigned[std::size_t(m)] != 0) continue;
    const Entry& lead = r.e[std::size_t(m - 1)];
    Group g;
    g.first = g.last = m;
    g.members.push_back(m);
    assigned[std::size_t(m)] = m;
    // The detail line of each member is written as soon as it is found, and the group line only
    // after the average is known, so the report shows the members first and their mean below them.
    detail(m, lead);
    for (int32_t o = m + 1; o <= N; ++o) {
      const Entry& x = r.e[std::size_t(o - 1)];
      // The list is ordered by s, so once one entry falls outside the window all later ones do
      // too. On an unsorted list this break would lose equivalents.
      if (std::fabs(lead.s - x.s) > Window) break;
      // A failed test skips this entry only. Different reflections can share one sin theta/lambda,
      // so further equivalents may follow, and the skipped entry can lead its own group later.
      if (!equivalent(lead, x)) continue;
      assigned[std::size_t(o)] = m;
      g.last = o;
      g.members.push_back(o);
      detail(o, x);
    }
    g.count = int32_t(g.members.size());
    // S normalizes the weights. F = 100 with sigma 1 and F = 106 with sigma 2 weigh 1 and 0.25, so
    // S is 1.25 and the average is 0.8 * 100 + 0.2 * 106 = 101.2.
    float S = 0.0f, sig_sum = 0.0f;
    for (int32_t j : g.members) {
      S += weight_of(r.e[std::size_t(j - 1)].sigma);
      sig_sum += r.e[std::size_t(j - 1)].sigma;
    }
    float avg = 0.0f;
    for (int32_t j : g.members) avg += weight_of(r.e[std::size_t(j - 1)].sigma) / S * r.e[std::size_t(j - 1)].F;
    // D is the weighted variance about the mean. For 100 and 106 with weights 0.8 and 0.2 it is
    // 0.8 * 1.44 + 0.2 * 23.04 = 5.76. Its root 2.4 exceeds the mean sigma 1.5 and becomes the
    // group's sigma. A group of one has D = 0 and keeps its own sigma.
    float D = 0.0f;
    for (int32_t j : g.members) {
      const float d = avg - r.e[std::size_t(j - 1)].F;
      D += weight_of(r.e[std::size_t(j - 1)].sigma) / S * d * d;
    }
    g.avg = avg;
    // The spread of the members about their mean, but never less than their mean sigma.
    g.sig = std::max(std::sqrt(D), sig_sum / float(g.count));
    group_line(lead, g);
    sum_sig += g.sig;
    r.groups.push_back(std::move(g));
  }
  // The agreement needs at least two measurements, so single reflections are left out here. A1 and
  // A2 build the unweighted factor, W1 and W2 the weighted one, where V makes the weights of each
  // group sum to 1 and no group counts more merely for having small sigmas.
  float A1 = 0, A2 = 0, W1 = 0, W2 = 0;
  for (const Group& g : r.groups) {
    if (g.count < 2) continue;
    float S = 0.0f;
    for (int32_t j : g.members) S += weight_of(r.e[std::size_t(j - 1)].sigma);
    const float V = 1.0f / S;
    for (int32_t j : g.members) {
      const Entry& x = r.e[std::size_t(j - 1)];
      const float d = g.avg - x.F, w = weight_of(x.sigma);
      A1 += std::fabs(d);
      A2 += x.F;
      W1 += V * d * d * w;
      W2 += V * x.F * x.F * w;
      // Counts every member of such a group, the leader included: a pair adds 2, not 1.
      ++r.Neq;
    }
  }
  // For the pair 100 and 106 averaged to 101.2, A1 is 1.2 + 4.8 = 6 and A2 is 206, giving 2.91 %.
  // The floor of 1 yields 0 instead of a division by zero when no group has two members.
  r.R_int = 100.0f * A1 / std::max(1.0f, A2);
  r.R_w = 100.0f * std::sqrt(W1 / std::max(1.0f, W2));
  // Averaged over all groups, single reflections included, unlike the two R factors.
  r.sigfob = r.groups.empty() ? 0.0f : sum_sig / float(r.groups.size());
}

// The report on a free unit; null (with a message) when it cannot be opened.
struct Report {
  int32_t unit = -1;
  std::ostream* out = nullptr;
  // On failure out stays null and unit is -1. Callers test the pointer before each write, so the
  // merge and the output that follows it go on without a report.
  explicit Report(const std::string& name) {
    fio::UnitTable& units = front().Units;
    unit = units.free_unit();
    if (unit < 0 || !units.open(unit, name, fio::OpenMode::Replace).ok()) {
      Write_Message_Line(" => Error opening the file " + name);
      unit = -1;
      return;
    }
    out = &units.find(unit)->out();
  }
  ~Report() {
    if (unit >= 0) front().Units.close(unit);
  }
  // The destructor closes the unit, so a copy would close it a second time, by then perhaps in use
  // for another file.
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;
};

void report_head(std::ostream& o) { o << " DATA REDUCTION FILE \n\n"; }
void report_detail_title(std::ostream& o) {
  o << "\n    DETAILED TREATMENT OF REFLECTIONS\n    =================================\n\n";
}
void report_final_title(std::ostream& o) {
  o << "\n  FINAL LIST OF UNIQUE REFLECTIONS\n  ================================\n\n";
}
// Three reflections read as one pair and one single give 3 read, 2 independent and 2 equivalent,
// so the last two counts need not add up to the first.
void report_summary(std::ostream& o, const MergeResult& r) {
  o << '\n';
  fio::write(o, "(a,i6)", " => Number of reflections read               : ", int32_t(r.e.size()));
  fio::write(o, "(a,i6)", " => Number of valid independent   reflections: ", int32_t(r.groups.size()));
  fio::write(o, "(a,i6)", " => Number of equivalent          reflections: ", r.Neq);
  fio::write(o, "(a,f6.2)", " => R-internal for equivalent reflections (%): ", r.R_int);
  fio::write(o, "(a,f6.2)", " => R-weighted for equivalent reflections (%): ", r.R_w);
  fio::write(o, "(a,f6.2)", " => Average sigfob  equivalent reflections   : ", r.sigfob);
}

}  // namespace

void Merge_Equivalents(int32_t unit, int32_t phase) {
  fio::Unit* u = front().Units.find(unit);
  if (!u) {
    Write_Message_Value(" => Equivalent reflections not merged: no file open on unit", unit, 0.0f, 1);
    return;
  }
  MergeResult r;
  {
    u->rewind();
    fio::LineReader& in = u->in();
    std::string rec;
    while (in.next(rec)) {
      if (rec.find_first_not_of(' ') == std::string::npos) continue;
      Entry x;
      // Fc and the phase come before F, sigma and s in the record. One unreadable line ends the
      // merge before anything is written, so the file keeps its content.
      if (!fio::read(rec, "(3i4,5f14.6)", x.hkl[0], x.hkl[1], x.hkl[2], x.Fc, x.second, x.F, x.sigma, x.s).ok()) {
        const std::string msg = " => Equivalent reflections not merged: unreadable line " +
                                std::to_string(in.line_number()) + " of " + u->name();
        Write_Message_Line(msg);
        if (fio::Unit* l = run_unit(Unit_Listing)) l->out() << msg << '\n';
        return;
      }
      r.e.push_back(x);
    }
  }
  sort_entries(r.e);
  // Clamped because phase is used as an index into the phase table, where values outside 1 to NPHT
  // have no entry.
  const int32_t iph = std::clamp(phase, 1, NPHT);
  const murv::Space_Group& G = ph(iph).Phase_SpaceGroup;
  // The choice is taken from pattern 1 whatever the phase, and is handed to every equivalence test
  // below.
  const bool friedel = pat(1).Job != 0;
  Report rep(std::string(front().Job_Code()) + ".mrg");
  std::ostream* o = rep.out;
  if (o) {
    report_head(*o);
    murv::write_spacegroup(G, *o, true);
    murv::write_crystal_cell(ph(iph).Phase_Cell, *o);
    report_detail_title(*o);
    *o << "  No    h   k   l  NEqv   Ini   Fin     <Fobs2>       Sigma       Sin(theta)/lambda\n";
  }
  // The callbacks carry what differs between the two merges: the test of equivalence and the line
  // layouts. They capture by reference and are called only during this call.
  merge(
      r,
      [&](const Entry& a, const Entry& b) {
        return murv::hkl_equivi({a.hkl[0], a.hkl[1], a.hkl[2]}, {b.hkl[0], b.hkl[1], b.hkl[2]}, G, friedel);
      },
      [&](int32_t i, const Entry& x) {
        if (o) fio::write(*o, "(i5,3i4,18x,2f12.3,12x,f10.4)", i, x.hkl[0], x.hkl[1], x.hkl[2], x.F, x.sigma, x.s);
      },
      [&](const Entry& x, const Group& g) {
        if (o)
          fio::write(*o, "(a,3i4,3i6,2f12.3,/)", "   =>", x.hkl[0], x.hkl[1], x.hkl[2], g.count, g.first, g.last, g.avg,
                     g.sig);
      });
  if (o) {
    report_final_title(*o);
    *o << "   h   k   l       Fobs        SigmaFobs       Fcalc       Phase   Sin(Theta)/Lambda\n";
    for (const Group& g : r.groups) {
      const Entry& x = r.e[std::size_t(g.first - 1)];
      fio::write(*o, "(3i4,5f14.8)", x.hkl[0], x.hkl[1], x.hkl[2], g.avg, g.sig, x.Fc, x.second, x.s);
    }
    report_summary(*o, r);
  }
  // The unique reflections replace the file's content.
  u->rewind();
  std::ostream& out = u->out();
  for (const Group& g : r.groups) {
    const Entry& x = r.e[std::size_t(g.first - 1)];
    // The new lines are not in the layout read above: the averaged F comes first, then Fc and the
    // phase, and sigma and s are gone. The result is therefore no input for a second call.
    fio::write(out, "(3i4,2f14.8,f12.4)", x.hkl[0], x.hkl[1], x.hkl[2], g.avg, x.Fc, x.second);
  }
  out.flush();
}

// The unique reflections of r as an integrated-intensity file, base + "_merged.int"; the lines
// follow the format line written into it (with propagation vectors its four reals are Fc, s,
// h1 and h2; without, Fc and s and two zeros), so the file reads back with its own format.
void write_merged_int(int32_t p, int32_t ph_n, const std::string& base, const MergeResult& r) {
  const Phase_Pattern_Controls& pp = php(ph_n, p);
  const int32_t nvk = std::clamp(ph(ph_n).Nvk, 0, N_EQ);
  // Adds the propagation vector to the integer index: with h = 1 and a component of 0.5 it returns
  // 1.5. An ivk outside 1 to nvk leaves the index as it is, which also keeps the vector lookup in
  // range.
  auto h_of = [&](const Entry& x, int32_t j) {
    float v = float(x.hkl[std::size_t(j)]);
    if (x.ivk >= 1 && x.ivk <= nvk) v += params().Kvec_Values(ph_n, x.ivk, j + 1);
    return v;
  };
  fio::UnitTable& units = front().Units;
  const int32_t un = units.free_unit();
  const std::string name = base + "_merged.int";
  if (un < 0 || !units.open(un, name, fio::OpenMode::Replace).ok()) {
    Write_Message_Line(" => Error opening the file " + name);
    return;
  }
  std::ostream& out = units.find(un)->out();
  // The same string is written as the file's format line and used for each reflection below, so a
  // change here must be matched by the arguments of both writes.
  const std::string fmt = nvk != 0 ? "(4i4,2f13.4,i3,4f8.4)" : "(3i4,2f13.4,i3,4f8.4)";
  out << runc().Pcr_Title.trimmed() << '\n' << fmt << '\n';
  const Integrated_State& st = integrated();
  // With a UB matrix the control line also carries the two polarizations and a 1 under the UB_mat
  // heading, and three matrix rows follow. The heading and the values have to change together.
  if (pp.UB_Given) {
    out << "!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat \n";
    fio::write(out, "(f8.4,2i8,2f10.5,i5)", pp.Lambda, pp.Itypdata, pp.iPow, st.polarp, st.polarm, 1);
    for (int32_t i = 1; i <= 3; ++i)
      fio::write(out, "(3f9.4)", pp.UB_Matrix(i, 1), pp.UB_Matrix(i, 2), pp.UB_Matrix(i, 3));
  } else {
    out << "!  Lambda  Itypdata  iPow \n";
    fio::write(out, "(f8.4,2i8)", pp.Lambda, pp.Itypdata, pp.iPow);
  }
  if (nvk != 0) {
    fio::write(out, "(i5)", nvk);
    for (int32_t i = 1; i <= nvk; ++i)
      fio::write(out, "(i5,3f10.5)", i, params().Kvec_Values(ph_n, i, 1), params().Kvec_Values(ph_n, i, 2),
                 params().Kvec_Values(ph_n, i, 3));
  }
  for (const Group& g : r.groups) {
    const Entry& x = r.e[std::size_t(g.first - 1)];
    // Leaves out groups whose leader has practically no calculated intensity, such as rows of code
    // 0, whose FF the intensity walk sets to zero. The negated test also drops a NaN.
    if (!(x.Fc > 0.01f)) continue;
    const int32_t cod = int32_t(x.second);
    if (nvk != 0)
      fio::write(out, fmt, x.hkl[0], x.hkl[1], x.hkl[2], x.ivk, g.avg, g.sig, cod, x.Fc, x.s, h_of(x, 0), h_of(x, 1));
    else
      fio::write(out, fmt, x.hkl[0], x.hkl[1], x.hkl[2], g.avg, g.sig, cod, x.Fc, x.s, 0.0f, 0.0f);
  }
  units.close(un);}

// Reads FF and CORR as they stand, so the calculated intensities of the phase must be up to date
// before the call. It reports the groups, returns the agreement of averaged and calculated values
// in rf, and writes the merged file last.
void Merge_Equivalents_Int(int32_t p, int32_t ph_n, float& rf) {
  using namespace sxtal_detail;
  const Refinement_Arrays& a = arrays();
  const Phase_Controls& f = ph(ph_n);
  const int32_t nvk = std::clamp(f.Nvk, 0, N_EQ);
  const DomainFractions fr = domain_fractions_of(p, ph_n);
  // Follows PhaseScale::t, so Fc here is on the scale used in the refinement. With domains, a
  // Scale1 of 2.0 and a fraction of 0.3 for domain 2, code -2 gives 0.6, and code 0 gives 0.
  auto scale = [&](int32_t c) {
    const int32_t m = std::min(std::abs(c), 24);
    if (fr.N > 0) return params().Phase_Values(ph_n, PS_Scale, p) * (m >= 1 ? fr.f[std::size_t(m)].value : 0.0f);
    return params().Phase_Values(ph_n, SCALE_SLOT[std::size_t(m)], p);
  };
  MergeResult r;
  const Block b = PhaseBlock(p, ph_n);
  // Runs down from the highest row, the order in which the refinement walks the block.
  for (int32_t row = b.last; row >= b.first; --row) {
    Entry x;
    x.hkl = irefs_hkl(a.IREFS(row, p));
    x.ivk = a.IHKL(row, p);
    x.F = a.FOBS(row, p);
    x.sigma = a.SIGM(row, p);
    x.s = a.REFS(row, 4, p);
    // The code travels as a float in the field that holds the phase in the other merge, and is
    // cast back to an integer when written.
    x.second = float(a.ICOD(row, p));
    x.Fc = scale(a.ICOD(row, p)) * a.CORR(row, p) * a.FF(row, p);
    r.e.push_back(x);
  }
  sort_entries(r.e);
  const std::string base =
      std::string(front().Job_Code()) + "_" + std::to_string(ph_n) + "_" + std::to_string(p);
  auto h_of = [&](const Entry& x, int32_t j) {
    float v = float(x.hkl[std::size_t(j)]);
    if (x.ivk >= 1 && x.ivk <= nvk) v += params().Kvec_Values(ph_n, x.ivk, j + 1);
    return v;
  };
  {
    // The inner block closes the report at its end, before write_merged_int asks for a free unit.
    Report rep(base + ".mrg");
    std::ostream* o = rep.out;
    if (o) {
      report_head(*o);
      report_detail_title(*o);
      *o << (nvk != 0 ? "  No    h   k   l  ivk NEqv   Ini   Fin     <Fobs2>       Sigma       Sin(theta)/lambda\n"
                      : "  No    h   k   l   NEqv   Ini   Fin     <Fobs2>       Sigma       Sin(theta)/lambda\n");
    }
    // No symmetry is used: within a window, an entry joins when its Fc differs from the leader's
    // by less than 1e-4. 152.3000 and 152.3000 merge, 152.3000 and 152.3010 do not.
    merge(
        r, [](const Entry& m, const Entry& x) { return std::fabs(x.Fc - m.Fc) < 1.0e-4f; },
        [&](int32_t i, const Entry& x) {
          if (!o) return;
          if (nvk != 0)
            fio::write(*o, "(i5,3i4,i3,18x,2f12.3,12x,f10.4)", i, x.hkl[0], x.hkl[1], x.hkl[2], x.ivk, x.F, x.sigma, x.s);
          else
            fio::write(*o, "(i5,3i4,18x,2f12.3,12x,f10.4)", i, x.hkl[0], x.hkl[1], x.hkl[2], x.F, x.sigma, x.s);
        },
        [&](const Entry& x, const Group& g) {
          if (!o) return;
          if (nvk != 0)
            fio::write(*o, "(a,3i4,i3,3i6,2f12.3,/)", "   =>", x.hkl[0], x.hkl[1], x.hkl[2], x.ivk, g.count, g.first,
                       g.last, g.avg, g.sig);
          else
            fio::write(*o, "(a,3i4,3i6,2f12.3,/)", "   =>", x.hkl[0], x.hkl[1], x.hkl[2], g.count, g.first, g.last,
                       g.avg, g.sig);
        });
    // Each group counts once, with its average against the leader's Fc. Averages of 100 and 50
    // against 98 and 51 give 3 / 150, an rf of 2 %. It is computed even when no report could be
    // opened.
    float num = 0.0f, den = 0.0f;
    for (const Group& g : r.groups) {
      num += std::fabs(g.avg - r.e[std::size_t(g.first - 1)].Fc);
      den += g.avg;
    }
    rf = 100.0f * num / std::max(1.0e-4f, den);
    if (o) {
      report_final_title(*o);
      *o << (nvk != 0 ? "   h   k   l ivk        Fobs     SigmaFobs cod    Fcalc    SinT/L     h1      h2      h3\n"
                      : "   h   k   l     Fobs        SigmaFobs cod      Fcalc     Sin(Theta)/Lambda\n");
      for (const Group& g : r.groups) {
        const Entry& x = r.e[std::size_t(g.first - 1)];
        const int32_t cod = int32_t(x.second);
        if (nvk != 0)
          fio::write(*o, "(4i4,2f13.4,i3,2f10.4,3f8.2)", x.hkl[0], x.hkl[1], x.hkl[2], x.ivk, g.avg, g.sig, cod, x.Fc,
                     x.s, h_of(x, 0), h_of(x, 1), h_of(x, 2));
        else
          fio::write(*o, "(3i4,2f13.4,i3,2f8.4)", x.hkl[0], x.hkl[1], x.hkl[2], g.avg, g.sig, cod, x.Fc, x.s);
      }
      report_summary(*o, r);
      fio::write(*o, "(a,f6.2)", " => RF-factor (obs-calc) after averaging     : ", rf);
    }
  }
  write_merged_int(p, ph_n, base, r);
}

}  // namespace kv
