// The further blocks of the profile listing: integrated-intensity phases (scale factors,
// domain fractions, extinction), propagation vectors, hkl-dependent peak shifts, strain and
// size models and the special reflections.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "refinement/listings/kv_listing_detail.h"
#include "refinement/listings/kv_profile_detail.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_setup.h"

namespace kv::profile_detail {

using namespace listing_detail;

namespace {

// The 23 stored domain fractions (also the scale factors 2-24 of a phase without domains).
constexpr int32_t Fraction_Slots[23] = {2, 3, 4, 5, 12, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
// Slot 1 followed by the slots of Fraction_Slots. The gaps belong to other parameters, such as 13
// to 19 for extinction and 35 for lambda/2. The order fixes the numbering in the group titles, so
// scale factor 7 is slot 20.
constexpr int32_t Scale_Slots[24] = {1,  2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25,
                                     26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
constexpr std::string_view Five_Blanks = "     ";

// A group of rows "     " + triplet (or pair) under a title.
void group(int32_t unit, std::string_view title, const ProfRef& r, const int32_t* slots, int32_t n, bool triplets) {
  fio::Items it;
  it << title;
  for (int32_t i = 0; i < n; ++i) {
    it << Five_Blanks;
    if (triplets)
      add_triplet(it, r, slots[i]);
    else
      add_pair(it, r, slots[i]);
  }
  // The repeat count is built from n so that the format consumes exactly the rows gathered above;
  // n = 6 with triplets gives "(/,a,/,6(a,3f16.6,/))".
  const std::string fmt = "(/,a,/," + std::to_string(n) + (triplets ? "(a,3f16.6,/))" : "(a,2f16.6,/))");
  put(unit, fmt, it);
}

// Fills the shared listing state, from which the writers below print. N must lie between 1 and 24:
// there are 23 stored fractions, and the one numbered N is derived, replacing a stored value under
// that number.
void complete_fractions(const ProfRef& r, int32_t N) {
  ProfileListingState& w = profile_listing();
  for (int32_t i = 1; i <= 23; ++i) {
    w.Dom_Frac(i) = r.v(Fraction_Slots[i - 1]);
    w.Dom_Frac_Sigma(i) = r.sd(Fraction_Slots[i - 1]);
  }
  float S = 0, T = 0;
  for (int32_t i = 1; i < N; ++i) {
    S += w.Dom_Frac(i);
    T += w.Dom_Frac_Sigma(i) * w.Dom_Frac_Sigma(i);
  }
  // The fractions sum to 1 and the sigma adds the others in quadrature, without their
  // correlations. With N = 3, fractions 0.5 and 0.3 and sigmas 0.03 and 0.04, the third is 0.2
  // with sigma 0.05. For N = 1 the result is 1 with sigma 0.
  w.Dom_Frac(N) = 1.0f - S;
  w.Dom_Frac_Sigma(N) = std::sqrt(T);
}

constexpr int32_t Extinction_Slots[7] = {13, 14, 15, 16, 17, 18, 19};

// Factors are written in whole groups of six, the first one unconditionally. With nsf = 8 the
// second group is printed in full, up to factor 12.
void scale_groups(int32_t unit, const ProfRef& r, int32_t nsf, bool triplets) {
  group(unit, " => Scale factors ( 1: 6): ", r, Scale_Slots, 6, triplets);
  if (nsf > 6) group(unit, " => Scale factors ( 7:12): ", r, Scale_Slots + 6, 6, triplets);
  if (nsf > 12) group(unit, " => Scale factors (13:18): ", r, Scale_Slots + 12, 6, triplets);
  if (nsf > 18) group(unit, " => Scale factors (19:24): ", r, Scale_Slots + 18, 6, triplets);
}

}  // namespace

void write_integrated_main(const ProfRef& r, int32_t ph, int32_t p) {
  // The upper limit of 24 is the 23 stored fractions plus the derived one. Zero selects the
  // scale-factor form of the block.
  const int32_t N = std::clamp(kv::ph(ph).N_Domains, 0, 24);
  ProfileListingState& w = profile_listing();
  if (N != 0) {
    complete_fractions(r, N);
    out("(/,a,3f16.6,/)", " => Scale factor : ", r.v(1), r.s(1), r.sd(1));
    group(Unit_Listing, " => Domain Fractions ( 1: 5): ", r, Fraction_Slots, 5, true);
    // The tests use N > 6 rather than N > 5 because only N - 1 fractions are stored. With N = 6
    // the first group holds the five stored ones and the sixth appears on the closing line; N = 7
    // opens the second group.
    if (N > 6) group(Unit_Listing, " => Domain Fractions ( 6:11): ", r, Fraction_Slots + 5, 6, true);
    if (N > 12) group(Unit_Listing, " => Domain Fractions (12:17): ", r, Fraction_Slots + 11, 6, true);
    if (N > 18) group(Unit_Listing, " => Domain Fractions (18:23): ", r, Fraction_Slots + 17, 6, true);
    out("(a,i2,a,2f16.6,/)", " => Domain Fraction  ( ", N, "): ", w.Dom_Frac(N), w.Dom_Frac_Sigma(N));
  } else {
    scale_groups(Unit_Listing, r, php(ph, p).Num_ScaleFact, true);
  }
  group(Unit_Listing, " => Extinction Parameters: ", r, Extinction_Slots, 7, true);
  if (pat(p).Uni != 10) {
    out("(/,a)", " => Lambda/2 param: ");
    out("(a,3f16.6)", "      ", r.v(35), r.s(35), r.sd(35));
  }
}

void write_integrated_summary(const ProfRef& r, int32_t ph, int32_t p, bool) {
  const int32_t N = std::clamp(kv::ph(ph).N_Domains, 0, 24);
  ProfileListingState& w = profile_listing();
  sum("(/,a,/,/)", " ==> OVERALL PARAMETERS:");
  if (N != 0) {
    // The completed fractions also when the main listing was not written.
    complete_fractions(r, N);
    sum("(/,a,2f16.6,/)", " => Scale factor           : ", r.v(1), r.sd(1));
    // Here the derived fraction takes its place as the last line of the loop, so exactly N lines
    // are written instead of whole groups.
    for (int32_t M = 1; M <= N; ++M)
      sum("(a,i2,a,2f16.6)", " => Domain fraction ( ", M, "):  ", w.Dom_Frac(M), w.Dom_Frac_Sigma(M));
  } else {
    scale_groups(Unit_Summary, r, php(ph, p).Num_ScaleFact, false);
  }
  group(Unit_Summary, " => Extinction parameters: ", r, Extinction_Slots, 7, false);
}

// ---- propagation vectors ---------------------------------------------------------------------------

void write_vectors_main(int32_t ph, bool o) {
  const Phase_Controls& c = kv::ph(ph);
  // The limit of 24 bounds the loop over vectors, while the half-way test below still uses the
  // full Nvk.
  const int32_t nvk = std::min(c.Nvk, 24);
  if (!o || nvk <= 0) return;
  ProfileListingState& w = profile_listing();
  const auto& kv = params().Kvec_Values;
  bool first = true;
  for (int32_t i = 1; i <= nvk; ++i) {
    const int32_t eq = setup().K_Equiv_Minus_K(ph, i);
    // Vectors in the first half are always listed; one in the second half is skipped when its flag
    // is 1. With Nvk = 4, vectors 3 and 4 appear only if their flag differs from 1.
    if (!(i <= c.Nvk / 2 || eq != 1)) continue;
    w.Note_Text = std::abs(c.Jbt) == 5 ? " " : eq != 0 ? " -> K equivalent to -K " : " -> K non-equivalent to -K (1/2 * Fourier_C)";
    // The column heading waits for the first vector that is really listed, so no heading appears
    // when the test above skips them all.
    if (first) out("(/,35x,a)", "Kx     dKx     sKx       Ky     dKy     sKy       Kz     dKz     sKz");
    first = false;
    fio::Items it;
    it << " => Propagation Vector" << i << " [K]=";
    for (int32_t k = 1; k <= 3; ++k) it << kv(ph, i, k) << w.Kvec_Shift(i, k) << w.Kvec_Sigma(i, k);
    it << w.Note_Text;
    out("(a,i3,a,3(3f8.4,1x),a)", it);
  }
}

void write_vectors_summary(int32_t ph, bool rp) {
  const Phase_Controls& c = kv::ph(ph);
  // Without vectors even the title is suppressed. Unlike the main listing, the loop below has no
  // equivalence test and writes each vector up to the limit of 24.
  if (c.Nvk == 0) return;
  ProfileListingState& w = profile_listing();
  const auto& kv = params().Kvec_Values;
  sum("(/,a,/)", " => Propagation vectors [K]:");
  const int32_t nvk = std::min(c.Nvk, 24);
  for (int32_t J = 1; J <= nvk; ++J) {
    const int32_t eq = setup().K_Equiv_Minus_K(ph, J);
    w.Note_Text = std::abs(c.Jbt) == 5 ? " " : eq != 0 ? " K equivalent to -K " : "K non-equivalent to -K (1/2 * Fourier_C)";
    // Values and sigmas go on separate lines, so the three components come first and their sigmas
    // follow the note text, in the order of the format.
    sum("(i5,3f10.5,' ->',a,/,5x,3f10.5)", J, kv(ph, J, 1), kv(ph, J, 2), kv(ph, J, 3), w.Note_Text, w.Kvec_Sigma(J, 1),
        w.Kvec_Sigma(J, 2), w.Kvec_Sigma(J, 3));
    if (rp)
      rpa("(a,i2,3f10.5,/,a,3f10.5)", "VECK", J, kv(ph, J, 1), kv(ph, J, 2), kv(ph, J, 3), "SIGM ", w.Kvec_Sigma(J, 1),
          w.Kvec_Sigma(J, 2), w.Kvec_Sigma(J, 3));
  }
  sum("(a)", " ");
}

// ---- hkl-dependent shifts --------------------------------------------------------------------------

namespace {

// One printed line of coefficients: its heading and the run of consecutive slots, starting at
// first, whose triplets go below it.
struct Row {
  std::string_view head;
  int32_t first, count;
};

// Maps the shift model to its rows. The D2 terms start at slot 64 and the D4 terms at slot 70 in
// each model, so a model with fewer D2 terms leaves slots unused in between. Headings must name as
// many coefficients as count. An unlisted model returns no rows, and the caller then writes none.
std::vector<Row> shift_rows(int32_t mods) {
  constexpr std::string_view q5 =
      " =>        D4_400                   D4_040                   D4_004                   D4_220                     "
      "D4_202 ";
  switch (mods) {
    case 101:
      return {{" =>        D2_200              D2_020              D2_002              D2_011              D2_101        "
               "      D2_110",
               64, 6},
              {q5, 70, 5},
              {" =>        D4_022                   D4_211                   D4_121                   D4_112          "
               "           D4_310",
               75, 5},
              {" =>        D4_301                   D4_130                   D4_103                   D4_013          "
               "           D4_031",
               80, 5}};
    case 102:
      return {{" =>        D2_200              D2_020              D2_002              D2_101", 64, 4},
              {q5, 70, 5},
              {" =>        D4_022                   D4_121                   D4_301                   D4_103", 75, 4}};
    case -102:
      return {{" =>        D2_200              D2_020              D2_002              D2_110", 64, 4},
              {q5, 70, 5},
              {" =>        D4_022                   D4_112                   D4_310                   D4_130", 75, 4}};
    case 103:
      return {{" =>        D2_200              D2_020              D2_002", 64, 3},
              {q5, 70, 5},
              {" =>        D4_022                 ", 75, 1}};
    case 104:
    case 105:
      return {{" =>        D2_200              D2_002", 64, 2},
              {" =>        D4_400                   D4_004                   D4_220                     D4_202 ", 70, 4}};
    case 106:
    case 107:
      return {{" =>        D2_200              D2_002", 64, 2},
              {" =>        D4_400                   D4_004                   D4_112                    D4_211 ", 70, 4}};
    case 108:
    case 109:
    case 110:
    case 111:
    case 112:
      return {{" =>        D2_200              D2_002", 64, 2},
              {" =>        D4_400                   D4_004                   D4_112", 70, 3}};
    case 113:
    case 114:
      return {{" =>        D2_200", 64, 1}, {" =>        D4_400                   D4_220", 70, 2}};
    default:
      return {};
  }
}

// (1X,n(3Fw.d,1X)) with the triplets of count slots from first.
void triplet_row(const ProfRef& r, int32_t first, int32_t count, std::string_view f) {
  fio::Items it;
  for (int32_t k = first; k < first + count; ++k) add_triplet(it, r, k);
  // A repeat count of 1 is left out, so a single triplet in f8.4 gives "((1x,(3f8.4,1x)))" and
  // five give "((1x,5(3f8.4,1x)))".
  const std::string n = count == 1 ? "" : std::to_string(count);
  out("((1x," + n + "(3" + std::string(f) + ",1x)))", it);
}

void condition_lines(int32_t unit, const Mat<int32_t, 5, N_SIZE_CONDITIONS>& cond, int32_t n, int32_t base,
                     std::string_view label, const ProfRef& r, bool triplets) {
  // Each text follows the integer it belongs to, so a condition of 1, 1, 0, 2, 0 reads as 1H + 1K
  // + 0L = 2n +/- 0. The fifth text is empty because the caller's label takes its place.
  static constexpr std::string_view texts[5] = {"H + ", "K + ", "L = ", "n +/- ", ""};
  // Condition j goes with the parameter in slot base + j, so base is one less than the first slot:
  // 63 for shifts starts at 64 and 50 for sizes starts at 51. The count is capped at the capacity
  // of the condition table.
  for (int32_t j = 1; j <= std::min(n, int32_t(N_SIZE_CONDITIONS)); ++j) {
    fio::Items it;
    for (int32_t f = 1; f <= 5; ++f) {
      it << cond(f, j);
      it << (f < 5 ? texts[f - 1] : label);
    }
    if (triplets)
      add_triplet(it, r, base + j);
    else
      add_pair(it, r, base + j);
    put(unit, triplets ? "((3x,5(i3,a),3f12.5))" : "((3x,5(i3,a),2f12.5))", it);
  }
}

}  // namespace

void write_hkl_shifts(const ProfRef& r, int32_t ph, int32_t, bool o, bool f, bool) {
  const Phase_Controls& c = kv::ph(ph);
  const int32_t mods = c.ModS;
  // Models from -10 to -2 carry user conditions, and the absolute value is their number: -3 writes
  // three lines with slots 64 to 66.
  const bool conditions = mods <= -2 && mods >= -10;
  if (o) {
    out("(/,/,a,/)", " => Additional Shift Parameters");
    if (mods == 1 || mods == 2) {
      out("(a,a)", "    Shift1   delta   Sigma   Shift2   delta   Sigma   Shift3   delta   Sigma ", "");
      triplet_row(r, 38, 3, "f8.4");
    } else if (conditions) {
      condition_lines(Unit_Listing, c.Shift_Cond, -mods, 63, "   Shift-param:", r, true);
    } else {
      for (const Row& row : shift_rows(mods)) {
        out("(a)", row.head);
        // Six triplets use the narrower f7.3 to limit the line length: 1 + 6 * 22 = 133 columns,
        // where f8.4 would need 1 + 6 * 25 = 151.
        triplet_row(r, row.first, row.count, row.count == 6 ? "f7.3" : "f8.4");
      }
    }
    out("(/,/)");
  }
  if (f) {
    sum("(/,a,/)", " => Additional Shift Parameters");
    if (mods == 1 || mods == 2) {
      sum("(22x,a)", " Shift1    Shift2    Shift3");
      sum("(22x,3f10.5,/,22x,3f10.5)", r.v(38), r.v(39), r.v(40), r.sd(38), r.sd(39), r.sd(40));
    } else if (conditions) {
      condition_lines(Unit_Summary, c.Shift_Cond, -mods, 63, "   Shift-param:", r, false);
    }
  }
}

// ---- strain, size and special reflections ------------------------------------------------------------

namespace {

// Like Row, but with separate headings, because the main listing prints three numbers per
// coefficient and the summary one per column.
struct StrainRow {
  std::string_view out_head, sum_head;
  int32_t first, count;
};

// Maps the strain model to its rows. Slots are taken consecutively from 18, so the same slot can
// mean different coefficients in different models: slot 19 is S_040 in model 1 but S_004 in model
// 4. The fullest model ends at slot 32, just below the mixing parameter in 33. Unlisted models
// give no rows.
std::vector<StrainRow> strain_rows(int32_t model) {
  constexpr std::string_view o5 =
      " =>         S_400                    S_040                    S_004                    S_220                    "
      "  S_202 ";
  constexpr std::string_view s5 = " =>  S_400     S_040     S_004     S_220     S_202 ";
  switch (model) {
    case 1:
      return {{o5, s5, 18, 5},
              {" =>         S_022                    S_211                    S_121                    S_112         "
               "             S_310",
               " =>  S_022     S_211     S_121     S_112     S_310", 23, 5},
              {" =>         S_301                    S_130                    S_103                    S_013         "
               "             S_031",
               " =>  S_301     S_130     S_103     S_013     S_031", 28, 5}};
    case 2:
      return {{o5, s5, 18, 5},
              {" =>         S_022                    S_121                    S_301                    S_103",
               " =>  S_022     S_121     S_301     S_103", 23, 4}};
    case -2:
      return {{o5, s5, 18, 5},
              {" =>         S_022                    S_112                    S_310                    S_130",
               " =>  S_022     S_112     S_310     S_130", 23, 4}};
    case 3:
      return {{" =>         S_400                    S_040                    S_004                    S_220          "
               "            S_202                   S_022",
               " =>  S_400     S_040     S_004     S_220     S_202     S_022", 18, 6}};
    case 4:
    case 5:
      return {{" =>         S_400                    S_004                    S_220                    S_202",
               " =>  S_400     S_004     S_220     S_202", 18, 4}};
    case 6:
    case 7:
      return {{" =>         S_400                    S_004                    S_112                    S_211",
               " =>  S_400     S_004     S_112     S_211", 18, 4}};
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
      return {{" =>         S_400                    S_004                    S_112", " =>  S_400     S_004     S_112",
               18, 3}};
    case 13:
    case 14:
      return {{" =>         S_400                    S_220", " =>  S_400     S_220", 18, 2}};
    default:
      return {};
  }
}

// Values of count slots on one line and their sigmas on the next: (nFw.d,/,nFw.d).
void value_sigma_row(int32_t unit, const ProfRef& r, int32_t first, int32_t count, std::string_view lead,
                     std::string_view f = "f10.5") {
  fio::Items it;
  const std::string n = std::to_string(count);
  std::string fmt = "(";
  if (!lead.empty()) {
    it << lead;
    fmt += "a,";
  }
  // The format grows together with the items, so the lead texts and their "a" fields have to be
  // added or omitted in pairs. With count = 3 and a lead the format is "(a,3f10.5,/,a,3f10.5)";
  // without one it is "(3f10.5,/,3f10.5)".
  fmt += n + std::string(f) + ",/,";
  for (int32_t k = first; k < first + count; ++k) it << r.v(k);
  if (!lead.empty()) {
    it << std::string_view("SIGM ");
    fmt += "a,";
  }
  fmt += n + std::string(f) + ")";
  for (int32_t k = first; k < first + count; ++k) it << r.sd(k);
  put(unit, fmt, it);
}

// Writes the ten coefficients of slots 18 to 27 as two rows of five, for models whose coefficients
// have no individual headings. records tells whether the rp output applies; the
// spherical-harmonics call passes false.
void two_strain_rows(const ProfRef& r, bool o, bool f, bool rp, std::string_view out_title, std::string_view sum_title,
                     bool records) {
  if (o) {
    out("(/,/,a,/,/)", out_title);
    triplet_row(r, 18, 5, "f8.2");
    out("(/,/)");
    triplet_row(r, 23, 5, "f8.2");
  }
  if (f) {
    sum("(/,a,/)", sum_title);
    value_sigma_row(Unit_Summary, r, 18, 5, "");
    value_sigma_row(Unit_Summary, r, 23, 5, "");
    sum("(a)", " ");
  }
  if (rp && records) {
    value_sigma_row(Unit_Rpa, r, 18, 5, "GSTR ");
    value_sigma_row(Unit_Rpa, r, 23, 5, "GSTR ");
  }
}

}  // namespace

// The blocks are tested one after another and are not exclusive: Str = 3, for instance, writes
// both the generalized strain and the generalized size parameters. What a slot holds depends on
// Str, Strain_Model and Size_Model together.
void write_strain_size(const ProfRef& r, int32_t ph, int32_t p, bool o, bool f, bool rp) {
  const Phase_Controls& c = kv::ph(ph);
  const int32_t str = c.Str, sm = c.Strain_Model, M = c.Size_Model;
  if (sm > 8 && str == 0) {
    if (o) {
      out("(/,/,a,/,/)", " => Additional strain parameters:");
      triplet_row(r, 21, 5, "f8.2");
      out("(/,/)");
    }
    if (f) {
      sum("(/,a,/)", " => Additional strain parameters ==>");
      value_sigma_row(Unit_Summary, r, 21, 5, "");
    }
  }
  // A size model from -9 to -2 gives the number of user conditions as its absolute value, so M =
  // -4 uses slots 51 to 54. The same slots hold the coefficients of the models in the next branch.
  if (M >= -9 && M <= -2) {
    if (o) {
      out("(/,a)", " => Size-broadening parameters + hkl-conditions:");
      condition_lines(Unit_Listing, c.Size_Cond, -M, 50, "   Size-param:", r, true);
    }
    if (f) {
      sum("(/,a)", " => Size-broadening parameters + hkl-conditions:");
      condition_lines(Unit_Summary, c.Size_Cond, -M, 50, "   Size-param:", r, false);
    }
  } else if (M == 30 || M > 14) {
    const std::string_view title = M == 30 ? " => Quadratic form coefficients (size): h2  k2  l2  2hk  2hl  2kl"
                                           : " => Spherical Harmonics coeff.(size):";
    fio::Items t, s;
    // The nine slots are collected once in two forms, triplets for the main listing and value with
    // sigma for the summary, and each format arranges them as three lines of three.
    for (int32_t k = 51; k <= 59; ++k) {
      add_triplet(t, r, k);
      add_pair(s, r, k);
    }
    if (o) {
      out("(/,a)", title);
      out("(3(/,3(1x,3f14.6)))", t);
    }
    if (f) {
      sum("(/,a)", title);
      sum("(3(/,3(1x,2f11.5)))", s);
    }
  }
  if ((str == 1 || str == 3) && sm != 0) {
    if (o) out("(/,a,/)", " => Generalized S_HKL strain parameters:");
    if (f) sum("(/,a,/)", " => Generalized S_HKL strain parameters ==>");
    // Title and rows are separate steps, so a strain model without an entry in strain_rows gets
    // its title but no coefficients.
    for (const StrainRow& row : strain_rows(sm)) {
      if (o) {
        out("(a)", row.out_head);
        triplet_row(r, row.first, row.count, "f8.4");
      }
      if (f) {
        sum("(a)", row.sum_head);
        value_sigma_row(Unit_Summary, r, row.first, row.count, "");
      }
      if (rp) value_sigma_row(Unit_Rpa, r, row.first, row.count, "GSTR ");
    }
  } else if ((str == 1 || str == 3) && sm == 0) {
    // Str of 1 or 3 without a strain model falls back to the plain two-row form, here with records
    // on.
    two_strain_rows(r, o, f, rp, " => Generalized strain parameters:", " => Generalized strain parameters ==>", true);
  } else if (str == 4) {
    two_strain_rows(r, o, f, rp, " => Spherical harmonics strain parameters:",
                    " => Spherical harmonics strain parameters ==>", false);
  }
  // Slot 33 is listed only with a strain model set and a profile number above 6.
  if (sm != 0 && php(ph, p).Npr > 6) {
    const char* title = " =>   Lorentzian-Anisotropic-Strain Mixing Parameter";
    if (o) {
      out("(/,a)", title);
      out("(5x,3f8.4)", r.v(33), r.s(33), r.sd(33));
    }
    if (f) {
      sum("(/,a)", title);
      sum("(5x,2f8.4)", r.v(33), r.sd(33));
    }
  }
  if (str == 2 || str == 3) {
    if (o) {
      fio::Items it;
      // Six triplets make 18 numbers, which the format below places on two lines of nine.
      for (int32_t k = 51; k <= 56; ++k) add_triplet(it, r, k);
      out("(/,/,a,/,/)", " => Generalized size parameters ==>");
      out("(2x,9f12.4,/,2x,9f12.4)", it);
    }
    if (f) {
      sum("(/,a,/)", " => Generalized size parameters ==>");
      value_sigma_row(Unit_Summary, r, 51, 6, "", "f10.4");
      sum("(a)", " ");
    }
    // With an empty lead neither line of this record gets an identifying word, unlike the strain
    // records, which start with GSTR and SIGM.
    if (rp) value_sigma_row(Unit_Rpa, r, 51, 6, "", "f10.4");
  }
  const int32_t N = php(ph, p).Nsp_Ref;
  const auto& t = model().Spec_Ref_Hkl;
  // The index table is tested for allocation before its extent or elements are used below.
  if (N > 0 && o && t.allocated()) {
    out("(/,/,a,/,a)", " => Parameters of special reflections selected by the user:",
        "   h   k   l  nvk      D-HG^2      Sigma       D-HL       Sigma       Shift       Sigma");
    // Special reflections of the phases share one run of slots per pattern, so those of the
    // earlier phases in pattern p are counted first. A negative count is taken as none.
    int32_t m0 = 0;
    for (int32_t q = 1; q < ph; ++q) m0 += std::max(php(q, p).Nsp_Ref, 0);
    // Each reflection owns three consecutive slots after the phase's last regular one. With
    // Last_Slot = 100 and two reflections in earlier phases, b is 106, so the first reflection
    // here uses slots 107, 108 and 109.
    const int32_t b = params().Last_Slot(ph) + 3 * m0;
    // Both formats take four integers and six reals; for Uni = 1 the first value and sigma get
    // three decimals instead of five.
    const std::string_view fmt = pat(p).Uni == 1 ? "(3i4,i5,2f12.3,4f12.5)" : "(3i4,i5,6f12.5)";
    // The count is limited by the table's second dimension, so a larger Nsp_Ref does not read past
    // it.
    for (int32_t J = 1; J <= std::min(N, t.extent(2)); ++J) {
      const int32_t s = b + 3 * J;
      // s is the last slot of the triple, so this test stops the list before a reflection whose
      // slots would run beyond 800.
      if (s > 800) break;
      out(fmt, t(1, J, ph, p), t(2, J, ph, p), t(3, J, ph, p), t(4, J, ph, p), r.v(s - 2), r.sd(s - 2), r.v(s - 1),
          r.sd(s - 1), r.v(s), r.sd(s));
    }
  }
}

}  // namespace kv::profile_detail
