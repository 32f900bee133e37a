// The global parameters of a pattern in the per-cycle results listing: zero point,
// wavelength, microabsorption (with its guards), the Laue coefficients, the peak-position
// constants of the pattern's kind, and the background of every model, with the ZERO, LAMB,
// MICR, BACK, BACQ, BACD, BACT and SIGM records.
#include <algorithm>
#include <cmath>
#include <string>

#include "refinement/listings/kv_listing_detail.h"
#include "refinement/listings/kv_listing_state.h"
#include "refinement/listings/kv_results.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_param_values.h"
#include "refinement/state/kv_params.h"

namespace kv::listing_detail {

namespace {

// The slots of a Laue pattern and of the guards.
constexpr int32_t Laue_Absorption = 13, Laue_Spectrum = 41, Global_Slots = 300;

// A parameter number of 0 means the slot is not tied to a refined parameter. The two readers below
// take no pattern: Cur_Shift and Cur_Sigma hold one value per slot, that of the last quantity
// updated there, so write_global_block must step pattern p before anything here prints it.
bool refined(int32_t k, int32_t p) { return params().Global_Numbers(k, p) != 0; }
float shift(int32_t k) { return listing().Cur_Shift(k); }
float sig(int32_t k) { return listing().Cur_Sigma(k); }

// Three items per slot, k0 and k1 included; k1 below k0 gives an empty list. Slots 14 to 19 make
// 18 numbers, which a format ending in a group of three fields spreads over six lines.
fio::Items triples(int32_t p, int32_t k0, int32_t k1) {
  fio::Items it;
  for (int32_t k = k0; k <= k1; ++k) it << gv(k, p) << shift(k) << sig(k);
  return it;
}
fio::Items pairs(int32_t p, int32_t k0, int32_t k1) {
  fio::Items it;
  for (int32_t k = k0; k <= k1; ++k) it << gv(k, p) << sig(k);
  return it;
}
fio::Items values(int32_t p, int32_t k0, int32_t k1) {
  fio::Items it;
  for (int32_t k = k0; k <= k1; ++k) it << gv(k, p);
  return it;
}
fio::Items sigmas(int32_t k0, int32_t k1) {
  fio::Items it;
  for (int32_t k = k0; k <= k1; ++k) it << sig(k);
  return it;
}
// A record of six values and the SIGM record of their sigmas.
void value_records(std::string_view key, int32_t p, int32_t k0, int32_t k1, std::string_view fmt = "(a,6g12.4)") {
  // Both records read the same slots in the same format, so column n of SIGM belongs to column n
  // of the record before it. Fewer than six slots are fine: the BACT call passes four.
  rpa(fmt, key, values(p, k0, k1));
  rpa(fmt, "SIGM ", sigmas(k0, k1));
}
// The Values, Shifts and Sigmas lines of six slots (the first line opened by an empty one
// when `gap`).
void value_shift_sigma(int32_t p, int32_t k0, bool gap) {
  fio::Items v, d, s;
  // k0 = 17 covers slots 17 to 22, so a following block starts at 23.
  for (int32_t k = k0; k < k0 + 6; ++k) v << gv(k, p), d << shift(k), s << sig(k);
  out(gap ? "(/,a,6f12.5)" : "(a,6f12.5)", " Values: ", v);
  out("(a,6f12.5)", " Shifts: ", d);
  out("(a,6f12.5)", " Sigmas: ", s);
}

// Takes the place of the zero-point, wavelength, background and peak-position output for a pattern
// with Uni 10. When no incident spectrum, absorption or detector model is chosen, the one-line
// note is all that gets printed.
void laue_block(int32_t p, bool o, bool f) {
  const Pattern_Controls& c = pat(p);
  if (c.Inc_Spect == 0 && c.Abs_Model == 0 && c.Det_Eff == 0) {
    const char* t = " => Information about Monochromatic multiphasic single crystals: NO GLOBAL PARAMETERS";
    if (o) out("(a)", t);
    if (f) sum("(a)", t);
  } else {
    if (o) out("(a,/)", " => Global parameters of Laue pattern");
    if (f) sum("(a,/)", " => Global parameters of Laue pattern");
  }
  if (!o) return;
  if (c.Inc_Spect == 1) {
    const char* t = " => Chebychev coefficients for modelling the incident spectrum (up to 60 values) ";
    out("(a)", t);
    // Sixty coefficients fill slots 41 to 100. A listing line holds the value, shift and sigma of
    // one; the summary line leaves the shift out.
    out("((1x,3f12.5,/))", triples(p, Laue_Spectrum, Laue_Spectrum + 59));
    if (f) {
      sum("(a)", t);
      sum("((1x,2f12.5,/))", pairs(p, Laue_Spectrum, Laue_Spectrum + 59));
    }
  } else if (c.Inc_Spect != 2 && c.Inc_Spect != 0) {
    // In this branch Inc_Spect is itself the number of points. It is cut to 260 (300 - 41 + 1) so
    // that k cannot pass the last global slot.
    const int32_t n = std::min(c.Inc_Spect, Global_Slots - Laue_Spectrum + 1);
    const char* t = " =>  Histogram coefficients for interpolating the incident spectrum ";
    out("(a)", t);
    out("(a)", "    Wavelength       Flux          Shift          Sigma ");
    fio::Items s;
    for (int32_t j = 1; j <= n; ++j) {
      const int32_t k = Laue_Spectrum - 1 + j;
      // Bkg_Position is read only up to IBACP; a point beyond that is shown with wavelength 0.
      const float lambda = j <= IBACP ? c.Bkg_Position(j) : 0.0f;
      out("(4f15.5)", lambda, gv(k, p), shift(k), sig(k));
      s << lambda << gv(k, p) << sig(k);
    }
    if (f) {
      sum("(a)", t);
      sum("(3f15.5,/)", s);
    }
  }
  if (c.Abs_Model == 1) {
    out("(a)", " => Coefficients for modelling the absorption correction");
    out("(a)", " ->  A, B, C, D coefficients (exponential) ");
    // The absorption slots follow one another: 13 to 16 hold A to D, 17 to 28 the horizontal
    // coefficients and 29 to 40 the vertical ones, ending just before the spectrum at 41.
    out("(4f12.5)", values(p, Laue_Absorption, Laue_Absorption + 3));
    out("(a)", " -> Absorption Chebychev coefficients for horizontal variable ");
    value_shift_sigma(p, 17, true);
    value_shift_sigma(p, 23, true);
    out("(a)", " -> Absorption Chebychev coefficients for vertical variable ");
    value_shift_sigma(p, 29, true);
    value_shift_sigma(p, 35, true);
    out("(a)", " ");
  } else if (c.Abs_Model == 2) {
    out("(a)", " ");
    out("(a)", " -> Absorption Coefficients for pseudo-spherical correction ");
    // This model uses slots 13 to 18, which overlap the A to D and first horizontal slots of model
    // 1, so what a slot means depends on Abs_Model.
    value_shift_sigma(p, Laue_Absorption, false);
  }
  if (c.Det_Eff == 1) {
    out("(a)", " ");
    out("(a)", " -> Detector Efficiency correction coefficients ");
    if (c.Job == 0 || c.Job == 2) out("(a)", "    The First coefficient is the synchrotron polarisation: rho ");
    // In a Laue pattern slots 1 to 12 are detector coefficients, while peak_position reads 2 and 3
    // as position constants for the other kinds.
    value_shift_sigma(p, 1, true);
    value_shift_sigma(p, 7, true);
  }
}

// P0 above 1, then every negative one of P0, Cp and Tau: set back by its shift, its
// multiplier halved for the rest of the run. The warnings go to the main listing always.
void microabsorption_guards(int32_t p) {
  Param_State& pr = params();
  if (gv(GS_P0, p) > 1.0f) {
    // Takes back the step the update loop has just added: if no parameter limit cut it, a P0 of
    // 1.2 reached by a shift of 0.3 returns to 0.9. The recorded shift stays, so the listing still
    // shows 0.3.
    gv(GS_P0, p) -= shift(GS_P0);
    // update_quantity scales both the shift and the sigma by this multiplier, so later steps of
    // the slot shrink. Each new trigger halves it again: 1, 0.5, 0.25.
    pr.Global_Codes(GS_P0, p) *= 0.5f;
    Write_Message_Line(" Warning! Microabsorption parameter P0 > 1, fixed to previous value !");
    out("(/,a,/,a)", " ----> Warning! Microabsorption parameter P0 >1 !",
        "       Program is fixing P0 to previous value (s.d. unreliable)");
  }
  bool negative = false;
  for (int32_t k = GS_P0; k <= GS_Tau; ++k) {
    // Exactly zero passes. The flag gathers all the slots, so the warning is written once however
    // many were set back.
    if (gv(k, p) >= 0.0f) continue;
    gv(k, p) -= shift(k);
    pr.Global_Codes(k, p) *= 0.5f;
    negative = true;
  }
  if (negative) {
    Write_Message_Line(" Warning! Some microabsorption parameter < 0");
    Write_Message_Line(" Program is fixing such parameters to previous values! ");
    out("(/,a,/,a)", " ----> Warning! Some microabsorption parameter is negative!",
        "    Program is fixing such parameters to previous values (s.d. unreliables)");
  }
}

// Prints slots 2 and 3 under labels that depend on the pattern's kind. For time-of-flight and
// energy patterns it also refreshes the stored totals, even with o and f both false, so it must be
// called after the slots have been stepped.
void peak_position(int32_t p, bool o, bool f) {
  Pattern_Controls& c = pat(p);
  const Data_State& d = data();
  if (c.Uni == 1) {
    const char* t2 = " => T.O.F.- dtt1 (    TOFo=dtt1*dsp    ):";
    const char* t3 = " => T.O.F.- dtt2 (TOF=TOFo+dtt2*dsp*dsp):";
    if (o) {
      out("(/,a,3f10.2)", t2, triples(p, 2, 2));
      out("(a,3f10.2)", t3, triples(p, 3, 3));
    }
    if (f) {
      sum("(/,a,2f10.2)", t2, pairs(p, 2, 2));
      sum("(a,2f10.2)", t3, pairs(p, 3, 3));
    }
    // The refined slot is an offset from the constant kept in Data_State: an offset of 0.5 on 7000
    // gives a total of 7000.5.
    c.Dtt1_Total = gv(GS_Dtt1, p) + d.Dtt1_i(p);
    c.Dtt2_Total = gv(GS_Dtt2, p) + d.Dtt2_i(p);
    if (c.Npr == 10) {
      static constexpr const char* texts[5] = {
          " => T.O.F.- Zero-Thermal component      :", " => T.O.F.- dtt1t(    TOFo=dtt1t*dsp   ):",
          " => T.O.F.- dtt2t(TOF= TOFo - dtt2t/dsp):", " => T.O.F.- X-cross-over (in 1/dsp)     :",
          " => T.O.F.- Width of cross-over in  dsp :"};
      // k - 4 maps slots 4 to 8 onto texts 0 to 4.
      for (int32_t k = 4; k <= 8; ++k)
        if (o) out("(a,3f10.4)", texts[k - 4], triples(p, k, k));
      for (int32_t k = 4; k <= 8; ++k)
        if (f) sum("(a,2f10.4)", texts[k - 4], pairs(p, k, k));
      c.Dtt1t_Total = gv(GS_Dtt1t, p) + d.Dtt1t_i(p);
      c.Dtt2t_Total = gv(GS_Dtt2t, p) + d.Dtt2t_i(p);
    }
  } else if (c.Uni == 2) {
    const char* t2 = " => Energy-StE1 (       Eo=StE1*s       ):";
    const char* t3 = " => Energy-StE2 (E(Kev)=Eo(Kev)+StE2*s^2):";
    if (o) {
      out("(/,a,3f12.5)", t2, triples(p, 2, 2));
      out("(a,3f12.5)", t3, triples(p, 3, 3));
    }
    if (f) {
      sum("(/,a,2f12.5)", t2, pairs(p, 2, 2));
      sum("(a,2f12.5)", t3, pairs(p, 3, 3));
    }
    // Energy patterns store StE1 and StE2 in the same two totals that the time-of-flight branch
    // uses.
    c.Dtt1_Total = gv(2, p) + d.Dtt1_i(p);
    c.Dtt2_Total = gv(3, p) + d.Dtt2_i(p);
  } else {
    const char* t2 = c.Cos2T_Flag ? " => Cos(2theta)-shift parameter : " : " => Cos( theta)-shift parameter : ";
    const char* t3 = " => Sin(2theta)-shift parameter : ";
    if (o) {
      out("(/,a,3f8.4)", t2, triples(p, 2, 2));
      out("(a,3f8.4)", t3, triples(p, 3, 3));
    }
    if (f) {
      sum("(a,2f8.4)", t2, pairs(p, 2, 2));
      sum("(a,2f8.4)", t3, pairs(p, 3, 3));
    }
  }
}

}  // namespace

// Steps all global slots of pattern p, then prints them. The order matters: the wavelength copies
// and the microabsorption guards need the stepped values, and the printing helpers need the shifts
// and sigmas the loop leaves behind. A second call in the same cycle would apply the shifts again.
void write_global_block(int32_t p, bool o, bool f, int32_t rpa_flag) {
  Param_State& pr = params();
  Pattern_Controls& c = pat(p);
  const float R = runc().R_gl;
  // A slot with parameter number 0 keeps its value but gets shift and sigma 0, which clears what
  // another pattern left there.
  for (int32_t k = 1; k <= Global_Slots; ++k)
    update_quantity(pr.Global_Values(k, p), pr.Global_Numbers(k, p), pr.Global_Codes(k, p), R, k, false);
  if (o) out("(/,a,i3,/)", " ==> GLOBAL PARAMETERS FOR PATTERN#", p);
  if (f) sum("(/,a,i3,/)", " ==> GLOBAL PARAMETERS FOR PATTERN#", p);
  // Laue patterns give the slots other meanings, so they must leave before the code below reads
  // them as zero point, wavelength or background.
  if (c.Uni == 10) {
    laue_block(p, o, f);
    return;
  }
  // A refined wavelength replaces both members of the pair. A step to zero or below is not copied,
  // so the pair keeps its earlier values.
  if (refined(GS_Lambda, p) && gv(GS_Lambda, p) > 0.0f) c.Lambda_Pair(1) = c.Lambda_Pair(2) = gv(GS_Lambda, p);
  if (refined(GS_Ratio, p) && gv(GS_Ratio, p) > 0.0f) c.Lambda_Weight(2) = gv(GS_Ratio, p);
  if (o) {
    out("(/,' => Zero-point: ',3f10.4)", triples(p, GS_Zero, GS_Zero));
    if (refined(GS_Lambda, p)) out("(a,3f10.6)", " => Refined wavelength: ", triples(p, GS_Lambda, GS_Lambda));
    if (refined(GS_Ratio, p))
      out("(a,3f10.6)", " => Refined ratio(Lamba2/Lambda1): ", triples(p, GS_Ratio, GS_Ratio));
  }
  const bool micro = c.MORE == 1 || c.MORE == 3;
  if (micro) {
    // Runs even with o false, and before either print, so listing and summary both show the value
    // after it was set back.
    microabsorption_guards(p);
    if (o) out("(/,a,/,3(1x,3f12.5,/))", " => Microabsorption parameters ==> ", triples(p, GS_P0, GS_Tau));
  }
  if (f) {
    sum("(/,' => Zero-point: ',2f10.4)", pairs(p, GS_Zero, GS_Zero));
    if (refined(GS_Lambda, p)) sum("(a,2f10.6)", " => Refined wavelength: ", pairs(p, GS_Lambda, GS_Lambda));
    if (refined(GS_Ratio, p)) sum("(a,2f10.6)", " => Refined ratio(Lamba2/Lambda1): ", pairs(p, GS_Ratio, GS_Ratio));
    if (micro) sum("(/,a,/,3(29x,2f12.5,/))", " => Microabsorption parameters ==> ", pairs(p, GS_P0, GS_Tau));
    if (rpa_flag > 0) {
      rpa("(a,2f10.5)", "ZERO ", pairs(p, GS_Zero, GS_Zero));
      if (refined(GS_Lambda, p)) rpa("(a,2f10.5)", "LAMB ", pairs(p, GS_Lambda, GS_Lambda));
      if (micro) rpa("(a,6f10.5)", "MICR ", pairs(p, GS_P0, GS_Tau));
    }
  }
  write_background_block(p, o, f, rpa_flag);
  peak_position(p, o, f);
}

// The model number decides how shared slots are read: 14 to 19 are polynomial, Fourier or
// Chebychev coefficients, and 14 to 17 the transforming coefficients when it is 1. The
// interpolated and the user-profile blocks have their own switches and can print beside any of
// these.
void write_background_block(int32_t p, bool o, bool f, int32_t rpa_flag) {
  const Pattern_Controls& c = pat(p);
  // With Bkg_Sign -1 an Nba of 3 selects model -3. Nba itself is left unchanged, since the
  // interpolation block uses it as its number of points.
  const int32_t nba = c.Bkg_Sign == -1 ? -c.Nba : c.Nba;
  const bool records = f && rpa_flag > 0;
  const int32_t b = GS_Background;
  if (c.Bkg_Refined_Flag) {
    const char* t = " => Background Parameters (linear interpolation)  ==>";
    const int32_t last = std::min(b - 1 + c.Nba, Global_Slots);
    if (o) out("(a,/,(5x,3g15.6))", t, triples(p, b, last));
    if (f) sum("(a,/,(29x,2g15.6))", t, pairs(p, b, last));
  }
  // All three models start with slots 14 to 19: 0 stops there, -3 continues with 20 to 25, and -1
  // adds the Debye terms further down.
  if (nba == 0 || nba == -1 || nba == -3) {
    const char* t = " => Background Polynomial Parameters ==>";
    if (o) {
      out("(a,/,(5x,3g12.5))", t, triples(p, 14, 19));
      if (nba == -3) out("(5x,3g12.5)", triples(p, 20, 25));
    }
    if (f) {
      sum("(a,/,(29x,2g12.5))", t, pairs(p, 14, 19));
      if (nba == -3) sum("(29x,2g12.5)", pairs(p, 20, 25));
      sum("(a)", " ");
    }
    if (records) {
      value_records("BACK ", p, 14, 19);
      if (nba == -3) value_records("BACK ", p, 20, 25, "(a,12g12.4)");
    }
  }
  if (nba == -1) {
    if (o) {
      fio::Items it;
      // Term j joins slot 25 + j with slot 31 + j, so term 1 is slots 26 and 32 and term 6 is 31
      // and 37. The records keep the two groups apart instead.
      for (int32_t j = 1; j <= 6; ++j)
        it << gv(25 + j, p) << shift(25 + j) << sig(25 + j) << gv(31 + j, p) << shift(31 + j) << sig(31 + j);
      out("(/,a,/,/,a,/,/,(3f10.4,2x,3f10.4))", " => Background Debye-Parameters ==>",
          "     Bc       DBc       SBc           d       Dd        Sd", it);
    }
    if (f) {
      fio::Items it;
      for (int32_t j = 1; j <= 6; ++j) it << gv(25 + j, p) << sig(25 + j) << gv(31 + j, p) << sig(31 + j);
      sum("(/,a,/,/,a,/,/,(2f10.4,2x,2f10.4))", " => Background Debye-Parameters ==>",
          "      Bc        SBc            d       Sd", it);
      sum("(a)", " ");
    }
    if (records) {
      value_records("BACQ ", p, 26, 31);
      value_records("BACD ", p, 32, 37);
    }
  }
  if (nba == -4 || nba == -5) {
    const bool cosine = nba == -4;
    // Cosine coefficients end at slot 31 (18 of them), Chebychev ones at 37 (24). The loops start
    // at 20 because the title line already carries 14 to 19.
    const int32_t last = cosine ? 31 : 37;
    if (o) {
      out("(a,/,(5x,3g12.5))",
          cosine ? " =>  Cosine Fourier Background Parameters ==>" : " =>  Chebychev Polynomials Background Parameters ==>",
          triples(p, 14, 19));
      for (int32_t k = 20; k <= last; k += 6) out("(5x,3g12.5)", triples(p, k, k + 5));
    }
    if (f) {
      sum("(a,/,(29x,2g12.5))",
          cosine ? " => Cosine Fourier Background Parameters ==>" : " => Chebychev Polynomials Background Parameters ==>",
          pairs(p, 14, 19));
      for (int32_t k = 20; k <= last; k += 6) sum("(29x,2g12.5)", pairs(p, k, k + 5));
      sum("(a)", " ");
    }
    if (records) {
      value_records("BACK ", p, 14, 19);
      value_records("BACK ", p, 20, 25);
    }
  }
  if (c.MORE == 2 || c.MORE == 3) {
    const char* t = " => Additional background coefficients (linear combination of user-given profiles)";
    // A count of zero or less gives an empty range and only the title is printed; a large one
    // stops at slot 300.
    const int32_t n = std::clamp(c.Extra_Bkg_Count, 0, Global_Slots - GS_Extra_Background + 1);
    if (o) out("(a,/,(5x,3f15.6))", t, triples(p, GS_Extra_Background, GS_Extra_Background - 1 + n));
    if (f) sum("(a,/,(29x,2f15.6))", t, pairs(p, GS_Extra_Background, GS_Extra_Background - 1 + n));
  }
  if (nba == 1) {
    ListingState& ls = listing();
    // A refined slot 16 beyond 0.1 in size, or slot 17 beyond 3, restarts from zero with 0.9999 as
    // its sigma: 0.15 in slot 16 becomes 0. This comes before the prints so that they show the
    // reset value; unrefined slots are left alone.
    if (refined(16, p) && std::fabs(gv(16, p)) > 0.1f) gv(16, p) = 0.0f, ls.Cur_Sigma(16) = 0.9999f;
    if (refined(17, p) && std::fabs(gv(17, p)) > 3.0f) gv(17, p) = 0.0f, ls.Cur_Sigma(17) = 0.9999f;
    if (o) out("(/,a,/,(10x,3f16.6))", " => Background transforming coefficients ==>", triples(p, 14, 17));
    if (f) {
      // The format wants four values on one line and their four sigmas on the next, so the two
      // lists are passed one after the other and not interleaved by pairs.
      sum("(/,a,/,/,a,/,/,4(f14.5),/,4(f14.5))", " => Background transforming coefficients  ==>",
          "         a/Sa          b/Sb          c/Sc          d/Sd ", values(p, 14, 17), sigmas(14, 17));
      sum("(a)", " ");
    }
    if (records) value_records("BACT ", p, 14, 17);
  }
}

}  // namespace kv::listing_detail
