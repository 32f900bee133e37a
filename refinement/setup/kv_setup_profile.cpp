// The profile-parameter block of a phase in one pattern: the header, the cell volume, the
// cylinder-absorption coefficients of a time-of-flight bank, the parameter values of constant
// wavelength, time of flight or integrated data (scale factors, domain fractions, extinction),
// the second-wavelength widths, the lines of the particular profile functions, the multi-axial
// preferred orientation; then the codewords, the size, strain and shift models and the cell
// constraints. A phase that gives one parameter slot two meanings is refused first.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "murvlib/murv_math_general.h"  // cosd_sp
#include "refinement/setup/kv_profile_setup.h"
#include "refinement/setup/kv_setup_detail.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"

namespace kv {

using namespace setup_detail;

namespace {

// Run-wide job value that puts a phase on the integrated-data branch whatever its own Irf says;
// integrated() and the choice of heading in write_profile_block both test it.
constexpr int32_t Cry_Integrated = 4;

// The index order is phase, slot, pattern. The result is a reference into the parameter table, so
// the assignments made through it below change the stored parameter and not a copy.
float& value(int32_t ph, int32_t s, int32_t p) { return params().Phase_Values(ph, s, p); }
float& code(int32_t ph, int32_t s, int32_t p) { return params().Phase_Codes(ph, s, p); }

bool integrated(int32_t ph, int32_t p) { return std::abs(php(ph, p).Irf) == 4 || runc().Cry == Cry_Integrated; }

// slots points at the first of n slot numbers, so a caller prints a later group by passing an
// offset into the same table, as scale_factor_values does with s + 6.
void write_values(std::string_view fmt, std::string_view text, int32_t ph, int32_t p, const int32_t* slots, int32_t n) {
  write_slot_line(fmt, text, params().Phase_Values, ph, p, slots, n);
}

const Vec<float, 6>& cell(int32_t ph, int32_t p) { return php(ph, p).Cell_Patt; }

void fixed_scale(int32_t ph, int32_t p) {
  float& c = code(ph, 1, p);
  // A code this close to zero is already fixed, so the message appears only when a nonzero code is
  // really cleared.
  if (std::fabs(c) < 1.0e-7f) return;
  Write_Message_Value(" Scale factor fixed for phase:", ph, 0.0f, 1);
  c = 0.0f;
}

// Without domains the slots of Scale_Slots hold scale factors and go out in groups of six; with
// domains only slot 1 is printed as the scale and the fractions are left to list_domain_fractions.
// Extinction, cell and the Lambda/2 parameter follow in both cases.
void scale_factor_values(int32_t ph, int32_t p) {
  const int32_t nd = kv::ph(ph).N_Domains;
  const int32_t* s = Scale_Slots.data();
  if (nd == 0) {
    const int32_t nsf = php(ph, p).Num_ScaleFact;
    write_values("(/a,6g14.6)", " => Scale factors ( 1: 6) : ", ph, p, s, 6);
    if (nsf >= 7) write_values("(/a,6g14.6)", " => Scale factors ( 7:12) :", ph, p, s + 6, 6);
    if (nsf >= 13) write_values("(/a,6g14.6)", " => Scale factors (13:18) :", ph, p, s + 12, 6);
    if (nsf >= 19) write_values("(/a,6g14.6)", " => Scale factors (19:24) :", ph, p, s + 18, 6);
  } else {
    out7("(/a)", " ==> Scale and Domain Fractions:");
    out7("(/a,f8.3)", " => Scale factor : ", value(ph, 1, p));
    list_domain_fractions(ph, p, params().Phase_Values);
  }
  const Vec<float, 6>& c = cell(ph, p);
  out7("(/a,7f14.4/a,6f14.4/a,f14.4/)", " => Extinction  parameters: ", value(ph, 13, p), value(ph, 14, p),
       value(ph, 15, p), value(ph, 16, p), value(ph, 17, p), value(ph, 18, p), value(ph, 19, p),
       " => Direct cell parameters: ", c(1), c(2), c(3), c(4), c(5), c(6), " => Lambda/2    parameters: ",
       value(ph, 35, p));
}

// A refined first preferred-orientation parameter that starts at 1 starts at 0.999 instead.
void preferred_orientation_start(int32_t ph, int32_t p) {
  float& v = value(ph, 12, p);
  // A code of at least 0.2 in magnitude counts as refined. A refined value of 1.0 becomes 0.999,
  // while a refined 0.8 or an unrefined 1.0 stays as it is.
  if (std::fabs(code(ph, 12, p)) >= 0.2f && std::fabs(v - 1.0f) < 1.0e-5f) v = 0.999f;
}

void time_of_flight_values(int32_t ph, int32_t p) {
  // Slots change meaning with the radiation type: 17 is extinction here but eta or m in
  // constant_wavelength_values, and 14, 35, 36 and 37 are peak-shape terms here but asymmetry
  // there. Check both listings before giving a slot a new use.
  const auto v = [&](int32_t s) { return value(ph, s, p); };
  const Vec<float, 6>& c = cell(ph, p);
  out7("(/' => Overall scale factor: ',g14.6/' => T.O.F. Extinction parameter: ',f8.4/"
       "' => Overall temperature factor: ',f12.5/' => T.O.F. Gaussian variances Sig-2, Sig-1, Sig-0: ',3f12.5/"
       "' => T.O.F. <Unused> Xt,Yt parameters: ',2f12.4/"
       "' => T.O.F. Gaussian and <unused> Size parameters Z1,Z0  : ',2f12.5/"
       "' => T.O.F. Lorentzian FWHM Gam-2, Gam-1, Gam-0: ',3f12.5/"
       "' => T.O.F. Lorentzian strain and size parameters (LStr,LSiz): ',2f12.5/"
       "' => Direct cell parameters: ',6f9.4/' => Preferred orientation parameters: ',2f8.4/"
       "' => T.O.F. Peak shape parameter alpha0,beta0,alpha1,beta1/kappa: ',4f12.5/"
       "' => Strain parameters s2,s1,s0: ',3f12.5/)",
       v(1), v(17), v(2), v(3), v(4), v(5), v(15), v(16), v(34), v(51), v(46), v(47), v(48), v(49), v(50), c(1), c(2),
       c(3), c(4), c(5), c(6), v(12), v(13), v(14), v(35), v(36), v(37), v(18), v(19), v(20));
  // Profile 10 needs four more terms, which lie apart from the others in slots 60 to 63.
  if (php(ph, p).Npr == 10)
    out7("(a,4f10.4)", " => Thermal alpha0t,beta0t,alpha1t,beta1t (thermal-neutron peak shape): ", v(60), v(61),
         v(62), v(63));
}

// Takes the patterns that are neither integrated nor of Uni 1. The arguments must keep the order
// of the format's fields, since nothing but position ties a value to its label.
void constant_wavelength_values(int32_t ph, int32_t p) {
  const auto v = [&](int32_t s) { return value(ph, s, p); };
  const Vec<float, 6>& c = cell(ph, p);
  out7("(/' => Overall scale factor: ',g14.6/' => ETA (p-Voigt) OR M (Pearson VII): ',f8.4/"
       "' => Overall temperature factor: ',f12.5/' => Halfwidth U,V,W: ',3f12.5/' => X and Y parameters: ',2f12.4/"
       "' => Direct cell parameters: ',6f9.4/' => Preferred orientation parameters: ',2f8.4/"
       "' => Asymmetry parameters     : ',4f12.5/' => Strain parameters        : ',3f12.5/"
       "' => Size   parameters        : ',2f12.5)",
       v(1), v(17), v(2), v(3), v(4), v(5), v(15), v(16), c(1), c(2), c(3), c(4), c(5), c(6), v(12), v(13), v(14),
       v(35), v(36), v(37), v(18), v(19), v(20), v(34), v(51));
}

void source_and_detector_widths(int32_t ph, int32_t p) {
  out7("(a,2f10.5)", " => Further shape parameters (S_L and D_L):", value(ph, 41, p), value(ph, 42, p));
  out7("(a/a)", "    S_L is source width/detector distance", "    D_L is detector width/detector distance");
}

void profile_function_lines(int32_t ph, int32_t p) {
  const auto v = [&](int32_t s) { return value(ph, s, p); };
  // These lines come after the main parameter listing and add the slots whose meaning depends on
  // the profile function. Slots 41 and 42, for instance, are Par for profile 11 but S_L and D_L
  // for profile 12.
  switch (php(ph, p).Npr) {
    case 11:
      out7("(a,3f10.5)", " => Split pV right halfwidth parameters Ur,Vr,Wr: ", v(46), v(47), v(48));
      out7("(a,2f10.5)", " => Split pV right EtaR0 and Xr parameters: ", v(49), v(50));
      out7("(a,2f10.5)", " => Left and right Par (FWHM ~ Par/tanT):", v(41), v(42));
      break;
    case 4: out7("(a,2f10.5)", " => Further shape parameters :", v(41), v(42)); break;
    case 12: source_and_detector_widths(ph, p); break;
    case 7: {
      if (pat(p).Uni == 0) source_and_detector_widths(ph, p);
      // x and y are references, so the correction below is stored. The main listing has already
      // been printed with the values as entered, and working_values picks up the corrected ones
      // only if it runs after this.
      float& x = value(ph, 15, p);
      float& y = value(ph, 16, p);
      if (x < 0.0f || y < 0.0f) {
        Write_Message_Line(" Input X and/or Y parameters negative!");
        Write_Message_Line("                (value fixed at 0.001)");
        // Each parameter is tested by itself and zero is accepted: X = -0.2 with Y = 0.05 gives
        // 0.001 and 0.05.
        if (x < 0.0f) x = 0.001f;
        if (y < 0.0f) y = 0.001f;
      }
      break;
    }
    default: break;
  }
}

void multi_axial_orientation(int32_t ph, int32_t p) {
  const Phase_Pattern_Controls& c = php(ph, p);
  out7("(a)", " =>  March-Dollase multi-axial model for preferred orientation (naxes, NOrstp)");
  out7("(i6,i6)", c.naxes, c.N_Int_steps);
  out7("(a)", "!    Pref-hkl           MD-r   Code(MD-r)    Fraction  Code(Fract.)");
  // Axis f keeps its March-Dollase coefficient in slot 83 + 2f and its fraction in the next one,
  // so axis 1 uses 85 and 86 and axis 5 uses 93 and 94. At most five axes are printed.
  for (int32_t f = 1; f <= std::min(c.naxes, 5); ++f)
    out7("(3f6.2,2(f12.4,f9.3))", c.PO_Axes(1, f), c.PO_Axes(2, f), c.PO_Axes(3, f), value(ph, 83 + 2 * f, p),
         code(ph, 83 + 2 * f, p), value(ph, 84 + 2 * f, p), code(ph, 84 + 2 * f, p));
}

// The first pattern the phase contributes to (the cell and frames are printed there only).
bool first_listed_pattern(int32_t ph, int32_t p) {
  // Looks at earlier patterns only and takes for granted that the phase contributes to p itself.
  // With contributions 0, 1, 1 the answer is true for pattern 2 and false for pattern 3; pattern 1
  // has no predecessor and gives true.
  for (int32_t q = 1; q < p; ++q)
    if (php(ph, q).Contrib != 0) return false;
  return true;
}

// Ends the run through stop and does not return, so a caller needs no error path. The slot
// reported is the first of the range in conflict.
[[noreturn]] void refuse_slot(int32_t ph, int32_t slot) {
  stop(fio::line("(a,i3,a,i4,a)", " => Phase", ph, ": parameter slot", slot, " holds two different parameters"));
}

}  // namespace

// Volume from the lengths and the angles in degrees: abc times the root of q. With right angles q
// is 1, so edges 4, 5 and 6 give 120; a single angle of 120 degrees makes q 0.75.
float cell_volume_of(const std::array<float, 6>& c) {
  const float ca = murv::cosd_sp(c[3]), cb = murv::cosd_sp(c[4]), cg = murv::cosd_sp(c[5]);
  const float q = 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg;
  // Angles that cannot close a cell make q negative: three of 150 degrees give about -2.55. The
  // floor at zero then yields a volume of 0 instead of a NaN.
  return c[0] * c[1] * c[2] * std::sqrt(std::max(q, 0.0f));
}

void check_slot_meanings(int32_t ph, int32_t p) {
  const Phase_Controls& f = kv::ph(ph);
  const Phase_Pattern_Controls& c = php(ph, p);
  // Scale factors 22-24 and domain fractions 21-23 lie in slots 36-38, which the x-Lambda/2
  // line of integrated intensities also fills.
  if (std::abs(c.Irf) == 4 && (c.Num_ScaleFact > 21 || f.N_Domains > 21)) refuse_slot(ph, 36);
  // Shift2 of the shift line and the chiral fraction share slot 39.
  if (f.Sol == 1 && f.CHIRAL_FLAG) refuse_slot(ph, 39);
  // The quadratic form of Str -1 and 3 and that of size model 30 both fill slots 51-56.
  if ((f.Str == -1 || f.Str == 3) && f.Size_Model == 30) refuse_slot(ph, 51);
}

// Checks the slots, stores the cell volume, lists the parameter values, then hands over to the
// codeword, size-strain, shift and constraint writers. Besides printing it can change stored data:
// the scale code, the orientation start and negative X or Y.
void write_profile_block(int32_t ph, int32_t p) {
  Phase_Pattern_Controls& c = php(ph, p);
  if (c.Contrib == 0) return;
  // Done before anything is printed or changed, so a refused phase leaves no half-written block.
  check_slot_meanings(ph, p);
  const Phase_Controls& f = kv::ph(ph);
  const Pattern_Controls& pc = pat(p);
  const bool cry4 = runc().Cry == Cry_Integrated;
  if (c.Irf == 4 || cry4) out7("(/a,i3)", " =>-------> SCALE FACTORS, EXTINCTION AND CELL PARAMETERS FOR PATTERN:", p);
  else out7("(/a,i3)", " =>-------> PROFILE PARAMETERS FOR PATTERN:", p);
  c.Cell_Volume(1) = cell_volume_of({c.Cell_Patt(1), c.Cell_Patt(2), c.Cell_Patt(3), c.Cell_Patt(4), c.Cell_Patt(5),
                                     c.Cell_Patt(6)});
  // The bank's sin theta: half the stored 2 sin theta of the time-of-flight wavelength slot.
  if ((c.Npr == 4 || c.Npr > 7) && pc.Uni == 1 && (pc.Iabscor == 2 || pc.Iabscor == 4))
    if (const auto& cyl = profile_setup_services().Cyl_Absorption_Coeffs)
      cyl(0.5f * params().Global_Values(GS_Lambda, p));
  // Cleared ahead of Write_Profile_Codewords, so the code is already zero when that step runs.
  if (std::abs(f.Jbt) == 2) fixed_scale(ph, p);
  if (integrated(ph, p)) {
    scale_factor_values(ph, p);
  } else {
    // Must come before the value listing, so that the listing shows the starting value really
    // used.
    if (pc.Nor == 1) preferred_orientation_start(ph, p);
    if (pc.Uni == 1) time_of_flight_values(ph, p);
    else constant_wavelength_values(ph, p);
  }
  // The same flag makes working_values take the second wavelength's widths from slots 43 to 45.
  if (pc.Ratio_Negative_Flag != 0)
    out7("(a,3f10.5)", " => U2,V2,W2 for lambda(2) :", value(ph, 43, p), value(ph, 44, p), value(ph, 45, p));
  profile_function_lines(ph, p);
  if (pc.Nor == 2 || pc.Nor == 3) multi_axial_orientation(ph, p);
  Write_Profile_Codewords(ph, p);
  if (f.Str <= 1) write_size_strain_models(ph, p);
  if (f.ModS != 0) write_shift_listing(ph, p);
  write_cell_constraints(ph, p, first_listed_pattern(ph, p));
}

}  // namespace kv
