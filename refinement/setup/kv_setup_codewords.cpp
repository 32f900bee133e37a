// The codewords of a phase's profile parameters in one pattern: scale factors, domain
// fractions and extinction of integrated data, or the profile codewords of constant-wavelength
// and time-of-flight patterns; then the additional strain parameters, the TLS parameters or the
// mode-amplitude limit (which clamps the amplitudes), the generalized strain (S_HKL by Laue
// class) and size parameters, and the Lorentzian strain coefficient.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "refinement/setup/kv_profile_setup.h"
#include "refinement/setup/kv_setup_detail.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"

namespace kv {

using namespace setup_detail;

namespace {

constexpr int32_t Cry_Integrated = 4;

// Returns a reference into the parameter table, which further_parameters relies on to change an
// amplitude in place.
float& value(int32_t ph, int32_t s, int32_t p) { return params().Phase_Values(ph, s, p); }
float code(int32_t ph, int32_t s, int32_t p) { return params().Phase_Codes(ph, s, p); }

// The Laue-class labels of the S_HKL strain blocks, by |Strain-Model|.
constexpr std::array<std::string_view, 15> Laue_Labels{"     ", " -1  ", " 2/m ", " mmm ", " 4/m ", "4/mmm",
                                                       " -3 R", "-3m R", " -3  ", " -3m1", " -31m", " 6/m ",
                                                       "6/mmm", " m3  ", " m3m "};

void write_codes(std::string_view fmt, std::string_view text, int32_t ph, int32_t p, const int32_t* slots, int32_t n) {
  write_slot_line(fmt, text, params().Phase_Codes, ph, p, slots, n);
}

// Without domains the scale-factor codewords are printed in whole lines of six, so 8 scale factors
// give two lines and show 12 slots. With domains there is one scale factor, and the entries of
// Scale_Slots after the first serve as domain fractions.
void scale_codewords(int32_t ph, int32_t p) {
  const int32_t* s = Scale_Slots.data();
  if (kv::ph(ph).N_Domains == 0) {
    const int32_t nsf = php(ph, p).Num_ScaleFact;
    out7("(/a,i2)", " ==> CODEWORDS FOR Scale and Extinction PARAMETERS for Pattern ", p);
    write_codes("(/a,6f8.3)", " => Scale factors ( 1: 6): ", ph, p, s, 6);
    if (nsf > 6) write_codes("(/a,6f8.3)", " => Scale factors ( 7:12): ", ph, p, s + 6, 6);
    if (nsf > 12) write_codes("(/a,6f8.3)", " => Scale factors (13:18): ", ph, p, s + 12, 6);
    if (nsf > 18) write_codes("(/a,6f8.3)", " => Scale factors (19:24): ", ph, p, s + 18, 6);
  } else {
    out7("(/a)", " ==> CODEWORDS FOR Scale, Domain Fractons and Extinction PARAMETERS:");
    out7("(/a,f8.3)", " => Scale factor : ", code(ph, 1, p));
    list_domain_fractions(ph, p, params().Phase_Codes);
  }
  static constexpr std::array<int32_t, 7> ext{13, 14, 15, 16, 17, 18, 19};
  write_codes("(/a,7f8.3/)", " => Extinction parameters: ", ph, p, ext.data(), 7);
}

// Prints the codewords in the order of the labels, not of the slot numbers: slot 17 comes second,
// and the fourteenth slot is followed by 35 to 37 for the asymmetry. A changed label or format
// count needs the argument list changed to match.
void constant_wavelength_codewords(int32_t ph, int32_t p) {
  const bool strain = kv::ph(ph).Str == 0;
  const auto c = [&](int32_t s) { return code(ph, s, p); };
  // A non-zero Str shows zeros for slots 18 to 20 here. For Str other than 0 and 2, strain_block
  // prints the real contents from slot 18 on under its own headings.
  const auto sc = [&](int32_t s) { return strain ? code(ph, s, p) : 0.0f; };
  out7("(/' => Overall scale factor: ',f8.3/' => ETA (p-Voigt) OR M (Pearson VII): ',f8.3/"
       "' => Overall temperature factor: ',f8.3/' => Halfwidth U,V,W: ',3f8.3/' => X and Y parameters: ',2f8.3/"
       "' => Direct cell parameters: ',6f8.3/' => Preferred orientation parameters: ',2f8.3/"
       "' => Asymmetry parameters     : ',4f8.3/' => Strain parameters        : ',3f8.3/"
       "' => Size   parameters        : ',2f8.3)",
       c(1), c(17), c(2), c(3), c(4), c(5), c(15), c(16), c(6), c(7), c(8), c(9), c(10), c(11), c(12), c(13), c(14),
       c(35), c(36), c(37), sc(18), sc(19), sc(20), c(34), c(51));
}

// Uses the same table of slots as the constant-wavelength listing, but some slots mean something
// else: 46 to 50 are Lorentzian widths, strain and size here, and right-hand split halfwidths and
// shape terms in profile_codewords when Npr is 11. The strain slots 18 to 20 are printed whatever
// Str is.
void time_of_flight_codewords(int32_t ph, int32_t p) {
  const auto c = [&](int32_t s) { return code(ph, s, p); };
  out7("(/' => Codeword - Overall scale factor: ',g13.6/' => Codeword  - T.O.F. Extinction parameter: ',f8.4/"
       "' => Codeword  - Overall temperature factor: ',f12.5/"
       "' => Codewords - T.O.F. Gaussian variances Sig-2, Sig-1, Sig-0: ',3f12.5/"
       "' => Codewords - T.O.F. <Unused> Xt,Yt parameters: ',2f12.4/"
       "' => Codewords - T.O.F. Gaussian and <unused> Size parameters Z1,Z0  : ',2f12.5/"
       "' => Codewords - T.O.F. Lorentzian FWHM Gam-2, Gam-1, Gam-0: ',3f12.5/"
       "' => Codewords - T.O.F. Lorentzian strain and size parameters (LStr,LSiz): ',2f12.5/"
       "' => Codewords - Direct cell parameters: ',6f9.4/' => Codewords - Preferred orientation parameters: ',2f8.4/"
       "' => Codewords - T.O.F. Peak shape parameter alpha0,beta0,alpha1,beta1/kappa: ',4f12.5/"
       "' => Codewords - Strain parameters s2,s1,s0: ',3f12.5/)",
       c(1), c(17), c(2), c(3), c(4), c(5), c(15), c(16), c(34), c(51), c(46), c(47), c(48), c(49), c(50), c(6), c(7),
       c(8), c(9), c(10), c(11), c(12), c(13), c(14), c(35), c(36), c(37), c(18), c(19), c(20));
  if (php(ph, p).Npr == 10)
    out7("(a,4f10.4)", " => Codewords - T.O.F. Thermal alpha0t,beta0t,alpha1t,beta1t: ", c(60), c(61), c(62), c(63));
}

void profile_codewords(int32_t ph, int32_t p) {
  const auto c = [&](int32_t s) { return code(ph, s, p); };
  out7("(/a,i3)", " ==> CODEWORDS FOR PROFILE PARAMETERS of PATTERN#", p);
  // Uni equal to 1 selects the time-of-flight layout, and each other value the constant-wavelength
  // one.
  if (pat(p).Uni == 1) time_of_flight_codewords(ph, p);
  else constant_wavelength_codewords(ph, p);
  if (pat(p).Ratio_Negative_Flag != 0) out7("(a,3f8.3)", " => CU2,CV2,CW2 for lambda(2) :", c(43), c(44), c(45));
  const int32_t npr = php(ph, p).Npr;
  // Slots 41 and 42 are printed under different labels for shapes 11 and 4, so their meaning
  // depends on Npr.
  if (npr == 11) {
    out7("(a,3f8.3)", " => Split pV right halfwidth parameters CUr,CVr,CWr: ", c(46), c(47), c(48));
    out7("(a,2f8.3)", " => Split pV right CEtaR0 and CXr parameters: ", c(49), c(50));
    out7("(a,2f8.3)", " => Left and right CPar (FWHM~Par/TanT):", c(41), c(42));
  } else if (npr == 4) {
    out7("(a,2f8.3)", " => Further shape parameters :", c(41), c(42));
  }
}

// Values of slots first .. first + n - 1 on one line and their codewords on the next.
void values_and_codes(std::string_view fmt, int32_t ph, int32_t p, int32_t first, int32_t n) {
  // Values come first and codewords after them in a single item list, so the format must provide n
  // fields for each; a call with first 18 and n 5 covers slots 18 to 22.
  fio::OutItems items;
  for (int32_t s = first; s < first + n; ++s) fio::add_item(items, value(ph, s, p));
  for (int32_t s = first; s < first + n; ++s) fio::add_item(items, code(ph, s, p));
  fio::write_items(listing_out(), fio::format(fmt), items);
}

// One printed row of strain terms. The number of names in header, n and the repeat counts in fmt
// must agree, or values appear under the wrong names.
struct ShklGroup {
  std::string_view header;
  int32_t n;
  std::string_view fmt;
};

// The groups of the S_HKL block of a strain model (an empty list for a model without one).
std::vector<ShklGroup> shkl_groups(int32_t m) {
  // The sign matters here: models 2 and -2 have the same first group but different terms in the
  // second. The order of names within a model fixes which slot each term occupies, so reordering
  // them would relabel the parameters.
  switch (m) {
    case 14: case 13: return {{"        S_400         S_220", 2, "(2f14.4/2f14.4)"}};
    case 12: case 11: case 10: case 9: case 8:
      return {{"        S_400         S_004         S_112", 3, "(3f14.4/3f14.4)"}};
    case 7: case 6: return {{"        S_400         S_004         S_112         S_211", 4, "(4f14.4/4f14.4)"}};
    case 5: case 4: return {{"        S_400         S_004         S_220         S_202", 4, "(4f14.4/4f14.4)"}};
    case 3:
      return {{"       S_400        S_040        S_004        S_220        S_202        S_022", 6, "(6f13.4/6f13.4)"}};
    case 2:
      return {{"    S_400         S_040         S_004         S_220         S_202", 5, "(5f14.5/5f14.5)"},
              {"        S_022         S_121         S_301         S_103", 4, "(4f14.5/4f14.5)"}};
    case -2:
      return {{"        S_400         S_040         S_004         S_220         S_202", 5, "(5f14.5/5f14.5)"},
              {"        S_022         S_112         S_310         S_130", 4, "(4f14.5/4f14.5)"}};
    // This is the longest case: 15 terms fill slots 18 to 32 and end just before slot 33, which
    // holds the Lorentzian strain coefficient.
    case 1:
      return {{"    S_400         S_040         S_004         S_220         S_202", 5, "(5f14.5/5f14.5)"},
              {"    S_022         S_211         S_121         S_112         S_310", 5, "(5f14.5/5f14.5)"},
              {"    S_301         S_130         S_103         S_013         S_031", 5, "(5f14.5/5f14.5)"}};
    // An empty list makes strain_block print its heading and no terms.
    default: return {};
  }
}

void strain_block(int32_t ph, int32_t p) {
  const int32_t m = kv::ph(ph).Strain_Model;
  // Model 0 has no symmetry table, so its ten parameters, slots 18 to 27, are printed without
  // names in two rows of five.
  if (m == 0) {
    out7("(//a//)", " => Generalized Strain parameters and codes");
    values_and_codes("(5g14.5/5f14.5)", ph, p, 18, 5);
    values_and_codes("(5g14.5/5f14.5)", ph, p, 23, 5);
    return;
  }
  // A model outside the table has no Laue class: its label is left blank.
  const int32_t am = std::abs(m);
  out7("(//a,a)", " => Generalized S_HKL Strain parameters and codes for Laue Class ",
       am <= 14 ? Laue_Labels[std::size_t(am)] : Laue_Labels[0]);
  int32_t slot = 18;
  for (const ShklGroup& g : shkl_groups(m)) {
    out7("(a)", g.header);
    values_and_codes(g.fmt, ph, p, slot, g.n);
    // Each group starts where the one before ended: model 2 prints slots 18 to 22 and then 23 to
    // 26.
    slot += g.n;
  }
}

// Furth counts the extra parameters, which lie in the slots after PS_Further. The sign of Jbt is
// ignored; kinds other than 4 and 6 print nothing.
void further_parameters(int32_t ph, int32_t p) {
  const Phase_Controls& f = kv::ph(ph);
  const int32_t jbt = std::abs(f.Jbt);
  if (jbt == 4) {
    out7("(//a//)", " => TLS parameters : ");
    for (int32_t i = 1; i <= f.Furth; ++i)
      out7("((2x,a,f12.4,f12.4))", f.Furth_Name(i).view(), value(ph, PS_Further + i, p), code(ph, PS_Further + i, p));
  } else if (jbt == 6) {
    const float L = f.Max_Amplitude;
    // Without a limit the amplitudes are left as they are, and Max_Amplitude is not used beyond
    // this point.
    if (!f.Max_Amplitude_Set) {
      out7("(a)", " => Amplitudes of symmetry modes not constrained ");
      return;
    }
    out7("(a,2f8.4,a)", " => Amplitudes of symmetry modes limited to interval: (", -L, L, " )");
    for (int32_t i = 1; i <= f.Furth; ++i) {
      // The reference writes the limited amplitude back into the parameter table, so this listing
      // step changes the model as well. With a limit of 0.5, an amplitude of 0.8 becomes 0.5, -0.7
      // becomes -0.5 and 0.3 stays.
      float& a = value(ph, PS_Further + i, p);
      a = std::max(-L, std::min(L, a));
    }
  }
}

}  // namespace

// Prints a text and then the entries of table t at the n listed slots, which need not be
// consecutive. The table is an argument so that values and codewords, which share the subscripts
// (phase, slot, pattern), can use the same layout.
void write_slot_line(std::string_view fmt, std::string_view text, const fio::Array<float, 3>& t, int32_t ph,
                     int32_t p, const int32_t* slots, int32_t n) {
  fio::OutItems items;
  fio::add_item(items, text);
  for (int32_t i = 0; i < n; ++i) fio::add_item(items, t(ph, slots[i], p));
  fio::write_items(listing_out(), fio::format(fmt), items);
}

// For nd domains, nd - 1 fractions are listed, starting at the second entry of Scale_Slots because
// the first is the scale factor. From 25 domains on, nothing is printed.
void list_domain_fractions(int32_t ph, int32_t p, const fio::Array<float, 3>& t) {
  const int32_t nd = kv::ph(ph).N_Domains;
  const int32_t* fr = Scale_Slots.data() + 1;  // fraction j is fr[j - 1]
  if (nd < 7) {
    write_slot_line("(/a,5f8.3)", " => Domain Fractions ( 1: 5): ", t, ph, p, fr, nd - 1);
  } else if (nd < 25) {
    write_slot_line("(/a,6f8.3)", " => Domain Fractions ( 1: 6): ", t, ph, p, fr, 6);
    static constexpr std::array<std::string_view, 3> more{"                     ( 7:12): ",
                                                          "                     (13:18): ",
                                                          "                     (19:24): "};
    // The last line holds only what remains: with 9 domains the first line shows 6 fractions, and
    // the line for g = 1 shows min(6, 9 - 1 - 6) = 2, which are fractions 7 and 8.
    for (int32_t g = 1; g <= 3 && 6 * g < nd; ++g)
      write_slot_line("(a,6f8.3)", more[std::size_t(g - 1)], t, ph, p, fr + 6 * g, std::min(6, nd - 1 - 6 * g));
  }
}

void Write_Profile_Codewords(int32_t ph, int32_t p) {
  // A phase that does not contribute to the pattern leaves at once, so its mode amplitudes are not
  // limited for this pattern either.
  if (php(ph, p).Contrib == 0) return;
  const Phase_Controls& f = kv::ph(ph);
  // Integrated data have no peak profile, so either sign of Irf 4, or the run-wide setting, leads
  // to the scale and extinction listing instead.
  if (std::abs(php(ph, p).Irf) == 4 || runc().Cry == Cry_Integrated) scale_codewords(ph, p);
  else profile_codewords(ph, p);
  // Tested apart from Str, so slots 21 to 25 are listed here even when no generalized strain block
  // follows.
  if (f.Strain_Model > 8) {
    fio::OutItems items;
    fio::add_item(items, " => Additional strain parameters and codes: ");
    for (int32_t s = 21; s <= 25; ++s) fio::add_item(items, value(ph, s, p));
    for (int32_t s = 21; s <= 25; ++s) fio::add_item(items, code(ph, s, p));
    fio::write_items(listing_out(), fio::format("(a/5g14.5/5g14.5)"), items);
  }
  if (f.Furth != 0) further_parameters(ph, p);
  // Str 1 prints the strain block, 2 the size block, and 3 or more both; a negative value prints
  // strain only.
  if (f.Str != 0) {
    if (f.Str != 2) strain_block(ph, p);
    if (f.Str >= 2) {
      out7("(//a//)", " => Generalized Size parameters and codes");
      // Six size slots, 51 to 56; slot 51 also appears as the second size codeword in the
      // constant-wavelength listing.
      values_and_codes("(6g12.4/6f12.4)", ph, p, 51, 6);
    }
  }
  // The coefficient is listed only when a strain model is chosen and the peak shape number is
  // above 6.
  if (f.Strain_Model != 0 && php(ph, p).Npr > 6) {
    out7("(a)", " =>  Lorentzian strain coeff.+ code ");
    out7("(2f14.5)", value(ph, 33, p), code(ph, 33, p));
  }
}

}  // namespace kv
