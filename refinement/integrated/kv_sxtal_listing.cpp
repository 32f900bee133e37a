// The listing call of the integrated-data statistics: the reflection-by-reflection comparison
// in the listing, the badly fitted reflections (job_bad_refl.hkl, one file for the run), the
// observations sorted by sin theta/lambda (.prf), the flipping-ratio reflection file (.hkl),
// the lines of the Fourier file (unit 9, five layouts by Fou) and, after the walk, the merges of
// equivalent reflections; and the file of calculated intensities of the simulation mode.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "murvlib/murv_math_general.h"  // sort_r
#include "refinement/integrated/kv_integrated_output.h"
#include "refinement/integrated/kv_laue.h"
#include "refinement/integrated/kv_sxtal.h"
#include "refinement/integrated/kv_sxtal_detail.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_integrated.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"
#include "runtime/registered_record.h"
#include "runtime/units.h"

namespace kv {

namespace {

// Turns the walk over one phase's integrated reflections into listing, profile, bad-reflection,
// flipping-ratio and Fourier output. A start call resets the shared call record and collects the
// streams, row calls print and buffer, and a finish call writes what needs the complete phase: the
// sorted profile and the bad reflections above a threshold. Rows marked as members wait in the
// record until the row carrying their observation closes the group. A second, run-wide record
// remembers which files already exist, because they outlive a single call. The file of calculated
// intensities is written separately, straight from the reflection arrays.
constexpr int32_t Unit_Profile = 17, Unit_Bad = 77, Unit_Flip_Hkl = 10, Unit_Calc_Int = 15;
constexpr float Rad_To_Deg = 57.29578f;
// Flipping-ratio rows have no sigma of a modulus to convert, so their Fourier entries carry this
// constant instead.
constexpr float Flip_Sigma = 1.0e-6f;

// What lives from one listing call to the next within a run: the bad-reflection list is
// replaced by the first call and appended to by the later ones; the flipping-ratio file is
// opened once and closed after the last phase.
struct ListingRunState {
  // Set only once an opening has succeeded, so a failed first attempt is followed by another one
  // in replace mode.
  bool Bad_List_Started = false;
  bool Flip_Hkl_Open = false;
};
const fio::Registered_Record<ListingRunState> listing_run_record{"kv::sxtal_listing_run", fio::State_Scope::Run};

ListingRunState& listing_run() { return listing_run_record(); }

struct ProfileRecord {
  std::array<int32_t, 3> hkl{};
  int32_t nu = 0;
  // G is the calculated value set against Fo: the group's sum for intensities, FF of the row for
  // flipping ratios.
  float s = 0, Fo = 0, G = 0, sigma = 0, Dw = 0;
  std::string info;
};
// D is the absolute weighted difference used for the selection, while text already holds the
// finished line with the signed value. The lines wait here because the threshold depends on a
// maximum known after the walk.
struct BadLine {
  float D = 0;
  std::string text;
};

// The work of one listing call (phase iph of pattern ipatt).
struct ListingCall {
  int32_t ipatt = 0, iph = 0;
  bool active = false;
  std::vector<SxtalWalkRow> members;  // the open group, in visiting order
  std::vector<ProfileRecord> profile;
  std::vector<BadLine> bad;
  float walk_max = 0;                   // the largest |D| of this call
  // A null stream means that the output is not wanted or its unit is not connected; the writers
  // test for it before printing.
  std::ostream* out7 = nullptr;
  std::ostream* out9 = nullptr;
  std::ostream* out10 = nullptr;
  std::ostream* out17 = nullptr;
  bool bad_open = false;
};
// There is a single record, so calls cannot be nested: a start for another phase discards whatever
// the current one has buffered.
const fio::Registered_Record<ListingCall> call_record{"kv::sxtal_listing_call", fio::State_Scope::Run};

ListingCall& call() { return call_record(); }

std::ostream* unit_out(int32_t n) {
  fio::Unit* u = run_unit(n);
  return u ? &u->out() : nullptr;
}

// Two blanks and the reflection's additional text, trailing blanks removed (nothing when empty).
std::string info_of(int32_t row, int32_t p) {
  const std::string_view t = arrays().extraSXinfo(row, p).trimmed();
  return t.empty() ? std::string() : "  " + std::string(t);
}

bool flipping(int32_t ipatt, int32_t iph) { return php(iph, ipatt).Itypdata == 2; }

const char* const Flip_Columns_1 = "      Mag(A)      Mag(B)   Extinction(y)     Sinthet/lamb    q2=sin^2(alpha)";

// The columns named here must stay in step with the formats in Reflection_Line, which chooses its
// layout from the same iPow and flipping-ratio tests.
void listing_header(std::ostream& o, int32_t ipatt, int32_t iph) {
  const int32_t ipow = php(iph, ipatt).iPow;
  if (ipow == 2)
    fio::write(o, "(a,/,a,a)", " => Ical= scale*j*LP*Corr*F2  (C.W.)",
               "   h   k   l ivk   Mult       Iobs         Ical       Ical(mag)",
               "      Dif/sig        F2cal(Nuc+Mag)        jLP     Sinthet/lamb");
  else if (ipow == -2)
    fio::write(o, "(a,/,a,a)", " => Ical=  j*F2  (T.O.F.)", "   h   k   l ivk   Mult       Iobs         Ical       Ical(mag)",
               "      Dif/sig        F2cal(Nuc+Mag)        j      Sinthet/lamb");
  else if (flipping(ipatt, iph))
    fio::write(o, "(a,/,a,a)", " => Flipping Ratios (I+/I-):",
               "   h   k   l ivk   cod  (I+/I-)obs  (I+/I-)cal    Dif/sig      Nucl(A)     Nucl(B)", Flip_Columns_1);
  else
    fio::write(o, "(a,/,a,a)", " => F2cal= scale*Corr*F2", "   h   k   l ivk   cod      F2obs         F2cal      F2cal(mag)",
               "     Dif/sig   Extinction(y)      Sinthet/lamb  Lambda/2-Contr");
}

void start_listing(int32_t ipatt, int32_t iph) {
  ListingCall& c = call();
  // Assigning a fresh record empties the buffers, the running maximum and the stream pointers, so
  // nothing of the previous phase leaks into this one.
  c = ListingCall{};
  c.ipatt = ipatt, c.iph = iph, c.active = true;
  const Pattern_Controls& pc = pat(ipatt);
  fio::UnitTable& units = front().Units;
  if (pc.Prf != 0) {
    Open_Run_File(11, ipatt, -iph);
    if (Run_Failed()) Stop_Warning_Box(Run_Message(), 1);
    c.out17 = unit_out(Unit_Profile);
    std::string_view title = runc().Pcr_Title.trimmed();
    // A title that begins with the keyword COMM is printed without these four characters.
    if (title.substr(0, 4) == "COMM") title = title.substr(4);
    if (c.out17) {
      fio::write(*c.out17, "(a)", title);
      fio::write(*c.out17, "(a,a)", " Sinthet/lamb       Gobs        Gcal      Sigma     DIF/Sigma  h   k   l   iv",
                 "        Additional information            ");
    }
  }
  // The Fourier unit is not opened here; it is used if it is already connected. Layouts 1 and 2
  // get a phase heading, the others consist of reflection lines alone.
  c.out9 = unit_out(Unit_Fourier);
  if (c.out9 && std::abs(pc.Fou) >= 1 && std::abs(pc.Fou) <= 2)
    fio::write(*c.out9, "(a,i3,1x,a30)", " Phase no.: ", iph, std::string(ph(iph).Phase_Name.view().substr(0, 30)));
  c.out7 = unit_out(Unit_Listing);
  if (c.out7) listing_header(*c.out7, ipatt, iph);
  if (flipping(ipatt, iph) && pc.Hkl == 2) {
    ListingRunState& r = listing_run();
    // The flag alone is not enough: if the unit has been disconnected meanwhile, the file is
    // opened again. The column heading is written only on opening, so later phases continue below
    // the same heading.
    if (!r.Flip_Hkl_Open || !run_unit(Unit_Flip_Hkl)) {
      Open_Run_File(8, ipatt, 0);
      if (Run_Failed()) Stop_Warning_Box(Run_Message(), 1);
      r.Flip_Hkl_Open = true;
      if (std::ostream* o = unit_out(Unit_Flip_Hkl))
        fio::write(*o, "(a,/,a,a)", " => Flipping Ratios (I+/I-):",
                   "   h   k   l   cod  (I+/I-)obs  (I+/I-)cal    Dif/sig      Nucl(A)     Nucl(B)", Flip_Columns_1);
    }
    c.out10 = unit_out(Unit_Flip_Hkl);
  }
  if (runc().Cry != 4) {
    ListingRunState& r = listing_run();
    const std::string name = std::string(front().Job_Code()) + "_bad_refl.hkl";
    // The file is closed at the end of every listing call, so later calls must append or they
    // would erase the reflections of earlier ones.
    const fio::OpenMode mode = r.Bad_List_Started ? fio::OpenMode::Append : fio::OpenMode::Replace;
    if (units.open(Unit_Bad, name, mode).ok()) {
      c.bad_open = true;
      if (!r.Bad_List_Started) {
        std::ostream& o = units.find(Unit_Bad)->out();
        fio::write(o, "(a,/,a)", "  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)",
                   "  ------------------------------------------------------------");
        fio::write(o, "(a,a)", "  => PCR-file:", std::string(front().Job_Code()) + ".pcr");
        fio::write(o, "(a,/,a)", "  => F2cal= scale*Corr*F2", "   h   k   l ivk   cod      F2obs         F2cal       Dif/sig   ");
      }
      r.Bad_List_Started = true;
    } else {
      // A failed opening costs just this list: bad_open stays false, no lines are collected, and
      // the rest of the listing goes on.
      Write_Message_Line(" => Error opening the file " + name);
    }
  }
}

// The lines of the Fourier file for observation d (the last of `rows`).
void fourier_lines(const ListingCall& c, const std::vector<SxtalWalkRow>& rows, const SxtalWalkRow& obs) {
  const int32_t p = c.ipatt;
  // The sign of Fou does not affect the layout, so -3 writes the same columns as 3.
  const int32_t kind = std::abs(pat(p).Fou);
  if (kind < 1 || kind > 5) return;
  const Refinement_Arrays& a = arrays();
  struct Entry {
    std::array<int32_t, 3> hkl;
    float A, B, Fc, Fo, phi, sigma, x;
  };
  std::vector<Entry> e;
  const int32_t d = obs.row;
  // A flipping ratio gives no observed modulus, so the calculated sqrt(A^2 + B^2) fills both the
  // Fc and Fo columns, and the other rows of the group are not used.
  if (flipping(p, c.iph)) {
    const float A = a.ASFA(d, p), B = a.BSFA(d, p);
    const float F = std::sqrt(A * A + B * B);
    e.push_back({irefs_hkl(a.IREFS(d, p)), A, B, F, F, a.FHASEN(d, p) * Rad_To_Deg, Flip_Sigma, a.REFS(d, 4, p)});
  } else {
    const float Fo = a.FOBS(d, p), sig = a.SIGM(d, p), C = obs.group_calc;
    // Observed moduli on the scale of the calculated ones: F_o' = F_c sqrt(F_o / C), with the
    // sigma of F_o carried through the square root. An observation at or below zero gives
    // F_o' = 0 with the sigma of a modulus whose square is sigma.
    const float u = C > 0.0f ? (Fo > 0.0f ? std::sqrt(Fo / C) : 0.0f) : 1.0f;
    // An observation of several overlapping rows is shared out by one common factor u, so the
    // ratios between the calculated moduli are kept. With Fo = 400 and C = 100, u is 2, and
    // members with Fc = 3 and 4 get observed moduli 6 and 8.
    for (const SxtalWalkRow& m : rows) {
      const int32_t J = m.row;
      // Rows with code 0 get no Fourier line, although they may belong to the group.
      if (a.ICOD(J, p) == 0) continue;
      const float Fc = std::sqrt(std::max(a.FF(J, p), 0.0f));
      const float Fop = u * Fc;
      float s = 0.0f;
      if (Fo > 0.0f) {
        // The derivative of a square root gives sigma(F) = F sigma(Fo) / (2 Fo). For F' = 6, Fo =
        // 400 and sigma 20 this is 0.15. It also serves C <= 0 with a positive Fo, where u = 1
        // makes F' equal to Fc.
        s = Fop * sig / (2.0f * Fo);
      } else if (C > 0.0f) {
        // With Fo at or below zero the derivative above is unusable, so sigma takes the place of
        // Fo in the scaling: Fc = 3, sigma = 4 and C = 100 give 0.6.
        s = Fc * std::sqrt(std::max(sig, 0.0f) / C);
      } else {
        // Neither Fo nor C is positive, so sigma is brought to the scale of F^2 by the row's own
        // scale and correction; if their product is not positive either, 1 is used.
        const float sc = m.scale * a.CORR(J, p);
        s = sc > 0.0f ? std::sqrt(std::max(sig, 0.0f) / sc) : 1.0f;
      }
      // The written sigma is at least a thousandth of the modulus, so F' = 50 never gets less than
      // 0.05. Scaling by CORR or sigma does not touch A, B and the phase, which stay the
      // calculated ones.
      e.push_back({irefs_hkl(a.IREFS(J, p)), a.ASFA(J, p), a.BSFA(J, p), Fc, Fop, a.FHASEN(J, p) * Rad_To_Deg,
                   std::max(0.001f * Fop, s), a.REFS(J, 4, p)});
    }
  }
  std::ostream& o = *c.out9;
  for (const Entry& x : e) {
    const int32_t h = x.hkl[0], k = x.hkl[1], l = x.hkl[2];
    // Kinds outside 1 to 5 have already returned, so the default branch is layout 5.
    switch (kind) {
      case 1: fio::write(o, "(3i5,4f10.4)", h, k, l, x.Fc, x.phi, x.Fo, x.sigma); break;
      case 2: fio::write(o, "(3i4,2f8.2)", h, k, l, x.Fo, x.sigma); break;
      case 3: fio::write(o, "(3i4,3f10.4,f8.5)", h, k, l, x.A, x.B, x.Fo, x.x); break;
      case 4: fio::write(o, "(3i4,3f12.4)", h, k, l, x.Fo, x.Fc, x.phi); break;
      default: fio::write(o, "(3i4,5f14.6)", h, k, l, x.Fc, x.phi, x.Fo, x.sigma, x.x); break;
    }
  }
}

// Rows must arrive group by group, the members first and the row with the observation last. A row
// that comes outside a start and finish pair is ignored.
void Reflection_Line(const SxtalWalkRow& row) {
  ListingCall& c = call();
  if (!c.active) return;
  const int32_t p = row.ipatt, d = row.row;
  const Refinement_Arrays& a = arrays();
  const std::array<int32_t, 3> hkl = irefs_hkl(a.IREFS(d, p));
  const int32_t h = hkl[0], k = hkl[1], l = hkl[2], nu = a.IHKL(d, p), code = a.ICOD(d, p);
  const Phase_Pattern_Controls& pp = php(row.iph, p);
  const float corr = a.CORR(d, p), s = a.REFS(d, 4, p);
  if (row.member) {
    if (c.out7) {
      if (std::abs(pp.iPow) == 2)
        fio::write(*c.out7, "(4i4,i6,13x,f13.4,f14.4,20x,2f14.4,f14.5,a)", h, k, l, nu, a.MLT(d, p), row.calc,
                   row.magnetic, a.FF(d, p), corr, s, info_of(d, p));
      else
        fio::write(*c.out7, "(4i4,i6,13x,f13.4,f14.4,14x,f12.5,a,2f14.5,a)", h, k, l, nu, code, row.calc, row.magnetic,
                   corr, row.mark, s, row.half_term, info_of(d, p));
    }
    // A member has no observation of its own, so it is printed with its calculated part and kept
    // for the Fourier lines, but enters neither the profile nor the bad list.
    c.members.push_back(row);
    return;
  }
  const bool flip = flipping(p, row.iph);
  const float Fo = a.FOBS(d, p), sig = a.SIGM(d, p);
  // A zero sigma gives a difference of 0 instead of a division by zero. For other data Df stays 0
  // and the walk's delta_w is used.
  const float Df = flip ? (sig != 0.0f ? (Fo - a.FF(d, p)) / sig : 0.0f) : 0.0f;
  // A mark of exactly five blanks denotes an ordinary observation; any other mark keeps the row
  // out of the profile file, though it is still listed.
  const bool counted = std::string_view(row.mark) == "     ";
  if (c.out17 && counted) {
    std::string info(a.extraSXinfo(d, p).view());
    c.profile.push_back({hkl, nu, s, Fo, flip ? a.FF(d, p) : row.group_calc, sig, row.delta_w, info.substr(0, 60)});
  }
  if (c.out7) {
    std::ostream& o = *c.out7;
    // For iPow 1 and +-2 the closing row takes two lines: its own calculated contribution first,
    // then the observation beside the calculated sum of the whole group.
    if (pp.iPow == 1) {
      fio::write(o, "(4i4,i6,13x,f13.4,f14.4,14x,f12.5,a,2f14.5)", h, k, l, nu, code, row.calc, row.magnetic, corr,
                 row.mark, s, row.half_term);
      fio::write(o, "(22x,2f13.4,14x,f14.4)", Fo, row.group_calc, row.delta_w);
    } else if (std::abs(pp.iPow) == 2) {
      fio::write(o, "(4i4,i6,13x,f13.4,f14.4,20x,2f14.4,f14.5)", h, k, l, nu, a.MLT(d, p), row.calc, row.magnetic,
                 a.FF(d, p), corr, s);
      fio::write(o, "(22x,2f13.4,14x,f14.4,a)", Fo, row.group_calc, row.delta_w, row.mark);
    } else if (flip) {
      fio::write(o, "(4i4,i6,8f12.4,a,2f14.5)", h, k, l, nu, code, Fo, a.FF(d, p), Df, a.GGI(d, p), a.CCI(d, p),
                 a.ASFA(d, p), a.BSFA(d, p), corr, row.mark, s, a.GAM(d, p));
    } else {
      fio::write(o, "(4i4,i6,2f13.4,2f14.4,f12.5,a,2f14.5)", h, k, l, nu, code, Fo, row.calc, row.magnetic,
                 row.delta_w, corr, row.mark, s, row.half_term);
    }
  }
  if (flip && c.out10)
    fio::write(*c.out10, "(3i4,i6,8f12.4,a,2f14.5)", h, k, l, code, Fo, a.FF(d, p), Df, a.GGI(d, p), a.CCI(d, p),
               a.ASFA(d, p), a.BSFA(d, p), corr, row.mark, s, a.GAM(d, p));
  if (c.bad_open) {
    const float D = flip ? Df : row.delta_w;
    // The maximum is taken over absolute values, so strong negative differences count as much as
    // positive ones.
    c.walk_max = std::max(c.walk_max, std::fabs(D));
    c.bad.push_back({std::fabs(D), fio::line("(4i4,i6,2f13.4,f14.4)", h, k, l, nu, code, Fo, row.calc, D)});
  }
  if (c.out9 && pat(p).Fou != 0 && runc().Cry != 0) {
    // The closing row is a contributor too, and fourier_lines expects it at the end of the list
    // behind the members.
    c.members.push_back(row);
    fourier_lines(c, c.members, row);
  }
  // Clearing here closes the group whether or not Fourier lines were written; otherwise its
  // members would be counted with the next observation.
  c.members.clear();
}

void finish_listing(int32_t ipatt, int32_t iph) {
  ListingCall& c = call();
  if (!c.active) return;
  fio::UnitTable& units = front().Units;
  const bool flip = flipping(ipatt, iph);
  if (c.out17 && !c.profile.empty()) {
    std::vector<float> s(c.profile.size());
    for (std::size_t j = 0; j < s.size(); ++j) s[j] = c.profile[j].s;
    std::vector<int32_t> order(s.size());
    // The records stay in place and sort_r returns an order of one-based indices, hence the o - 1
    // below.
    murv::sort_r(s, int32_t(s.size()), order);
    // Flipping ratios are printed with six decimals, where intensities get two.
    const char* fmt = flip ? "(f12.5,4f12.6,3i4,i5,a)" : "(f12.5,4f12.2,3i4,i5,a)";
    for (int32_t o : order) {
      const ProfileRecord& r = c.profile[std::size_t(o - 1)];
      std::string info = r.info;
      // For a text of blanks alone the search returns npos, and npos + 1 wraps to 0, so the whole
      // string is erased.
      info.erase(info.find_last_not_of(' ') + 1);
      fio::write(*c.out17, fmt, r.s, r.Fo, r.G, r.sigma, r.Dw, r.hkl[0], r.hkl[1], r.hkl[2], r.nu, info);
    }
  }
  const Pattern_Controls& pc = pat(ipatt);
  const bool last_phase = iph == runc().Nph;
  // The merge waits for the last phase, because the phases share the Fourier unit and it is closed
  // afterwards. Only +5 triggers it; -5 writes the same layout without a merge.
  if (pc.Fou == 5 && runc().Cry != 0 && last_phase && run_unit(Unit_Fourier)) {
    // Lines still in the stream buffer must reach the file before the merge works on the unit.
    run_unit(Unit_Fourier)->out().flush();
    Merge_Equivalents(Unit_Fourier, 1);
    units.close(Unit_Fourier);
  }
  if (c.bad_open) {
    // The reference is the phase's largest weighted difference of the last report call, or this
    // call's own when no report call came before.
    float M = integrated().Max_Delta_Sigma_Phase(iph, ipatt);
    // Written as a negated comparison, so that a NaN also falls back to the maximum of this call.
    if (!(M > 0.0f)) M = c.walk_max;
    std::ostream& o = units.find(Unit_Bad)->out();
    // With M = 5 the limit is 3: a difference of -3.2 is written, one of 2.9 is not, and one
    // exactly at the limit is left out.
    for (const BadLine& b : c.bad)
      if (b.D > 0.6f * M) o << b.text << '\n';
    units.close(Unit_Bad);
  }
  if (pc.Prf != 0 && c.out17) units.close(Unit_Profile);
  if (last_phase && listing_run().Flip_Hkl_Open) {
    units.close(Unit_Flip_Hkl);
    // Resetting the flag lets the next listing of the run open the file anew.
    listing_run().Flip_Hkl_Open = false;
  }
  const int32_t jbt = std::abs(ph(iph).Jbt);
  if ((jbt == 1 || jbt == 5) && ph(iph).MAG_MERGE) {
    float rf = 0.0f;
    Merge_Equivalents_Int(ipatt, iph, rf);
  }
  // From here on rows and a repeated finish are ignored until the next start.
  c.active = false;
}

}  // namespace

void sxtal_listing_start(int32_t ipatt, int32_t iph) { start_listing(ipatt, iph); }
void sxtal_listing_row(const SxtalWalkRow& row) { Reflection_Line(row); }
void sxtal_listing_finish(int32_t ipatt, int32_t iph) { finish_listing(ipatt, iph); }

// The Gcalc column is taken from FOBS, so the calculated intensities must have been stored there
// before this call.
void Write_Calculated_Int_File(int32_t iph, int32_t p) {
  const Refinement_Arrays& a = arrays();
  const Phase_Pattern_Controls& pp = php(iph, p);
  const int32_t nvk = std::clamp(ph(iph).Nvk, 0, N_EQ);
  fio::UnitTable& units = front().Units;
  units.close(Unit_Calc_Int);
  // Phase 1 writes the job code with .int, phase 2 the job code with _ph2.int, so the phases do
  // not overwrite each other.
  const std::string name =
      std::string(front().Job_Code()) + (iph <= 1 ? std::string() : "_ph" + std::to_string(iph)) + ".int";
  if (!units.open(Unit_Calc_Int, name, fio::OpenMode::Replace).ok()) {
    Write_Message_Line(" => Error opening the file " + name);
    return;
  }
  std::ostream& o = units.find(Unit_Calc_Int)->out();
  fio::write(o, "(a)", runc().Pcr_Title.trimmed());
  // The second line of the file states the format of its reflection lines; with propagation
  // vectors there is a fourth integer for the vector number.
  fio::write(o, "(a)", nvk != 0 ? "(4i4,2f13.4,i3,4f8.4)" : "(3i4,2f13.4,i3,4f8.4)");
  // A phase without a positive wavelength of its own takes the one of the run.
  const float lambda = pp.Lambda > 0.0f ? pp.Lambda : runc().Lambda;
  const Integrated_State& st = integrated();
  // Polarisations held in the integrated state take precedence over the run's values.
  const float polarp = st.Polar_Held ? st.polarp : runc().Polarp;
  const float polarm = st.Polar_Held ? st.polarm : runc().Polarm;
  if (pp.UB_Given) {
    fio::write(o, "(a)", "!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat ");
    // The closing 1 fills the UB_mat column, and the three rows of the matrix follow directly.
    fio::write(o, "(f8.4,2i8,2f10.5,i5)", lambda, pp.Itypdata, pp.iPow, polarp, polarm, 1);
    for (int32_t i = 1; i <= 3; ++i) fio::write(o, "(3f9.4)", pp.UB_Matrix(i, 1), pp.UB_Matrix(i, 2), pp.UB_Matrix(i, 3));
  } else {
    fio::write(o, "(a)", "!  Lambda  Itypdata  iPow ");
    fio::write(o, "(f8.4,2i8)", lambda, pp.Itypdata, pp.iPow);
  }
  if (nvk != 0) {
    fio::write(o, "(i5)", nvk);
    for (int32_t n = 1; n <= nvk; ++n)
      fio::write(o, "(i5,3f10.5)", n, params().Kvec_Values(iph, n, 1), params().Kvec_Values(iph, n, 2),
                 params().Kvec_Values(iph, n, 3));
    fio::write(o, "(a)", "!  h   k   l nvk      Gcalc   pseudo-sig  Cod Extinction(y) q(=sin^2(gam)");
  } else {
    fio::write(o, "(a)", "!  h   k   l      Gcalc   pseudo-sig  Cod Extinction(y) q(=sin^2(gam)");
  }
  // The phase's own block, from its highest row down; the lines follow the file's format line.
  const sxtal_detail::Block b = sxtal_detail::PhaseBlock(p, iph);
  // The pseudo-sigma 0.1 and the code 1 are the same constants on every line written.
  for (int32_t r = b.last; r >= b.first; --r) {
    const std::array<int32_t, 3> hkl = irefs_hkl(a.IREFS(r, p));
    const float q = a.GAM(r, p);
    if (nvk != 0)
      fio::write(o, "(4i4,2f13.4,i3,2f8.4)", hkl[0], hkl[1], hkl[2], a.IHKL(r, p), a.FOBS(r, p), 0.1f, 1, a.CORR(r, p),
                 q);
    else if (q > 0.0f && q < 1.0f)
      fio::write(o, "(3i4,2f13.4,i3,2f8.4)", hkl[0], hkl[1], hkl[2], a.FOBS(r, p), 0.1f, 1, a.CORR(r, p), q);
  }
  // Closed at once, so the file is complete on disk whatever the run does next.
  units.close(Unit_Calc_Int);
}

}  // namespace kv
