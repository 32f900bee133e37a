// The global instrument parameters of each pattern with their codes: banner, zero point, a
// refined wavelength (which sets both wavelengths), microabsorption, the background block,
// and the peak-shift or time-of-flight and energy conversion coefficients.
#include "refinement/setup/kv_setup_detail.h"
#include "refinement/state/kv_model.h"

namespace kv {

using namespace setup_detail;

namespace {

constexpr int32_t Uni_Integrated = 10;

// Slots -11 and -10 change meaning with the pattern: conversion coefficients for Uni 1 and 2, peak
// displacements otherwise. The branch must therefore agree with the units for the labels to fit
// the numbers.
void write_conversion_lines(int32_t p) {
  const Pattern_Controls& c = pat(p);
  const auto cc = [p](int32_t j) { return coeff_code(j, p); };
  const auto cv = [p](int32_t j) { return coeff(j, p); };
  if (c.Uni == 1) {
    // The values come from the Total fields and not from the coefficient slots, while the codes
    // still come from slots -11 and -10.
    out7("(a,2f10.3/a,2f10.3/a,f10.3)", " => D-spacing to T.O.F. coefficient dtt1 and code: ", c.Dtt1_Total, cc(-11),
         " => D-spacing to T.O.F. coefficient dtt2 and code: ", c.Dtt2_Total, cc(-10),
         " => T.O.F. 2theta average detector angle      : ", c.Two_Theta_Bank);
    // Npr 10 alone adds the thermal set, kept in slots -9 to -5.
    if (c.Npr == 10)
      out7("(5(a,2f10.3/))", " => T.O.F. Zero for Thermal spectrum and code : ", cv(-9), cc(-9),
           " => D-spacing to T.O.F. coefficient 1 and code: ", c.Dtt1t_Total, cc(-8),
           " => D-spacing to T.O.F. coefficient 2 and code: ", c.Dtt2t_Total, cc(-7),
           " => Cross-over position in s=1/d      and code: ", cv(-6), cc(-6),
           " => Width of the cross-over region    and code: ", cv(-5), cc(-5));
  } else if (c.Uni == 2) {
    out7("(a,2f10.3/a,2f10.3/a,f10.3)", " =>    s=1/d to Energy(Kev) coefficient dtt1 and code: ", c.Dtt1_Total,
         cc(-11), " =>    s=1/d to Energy(Kev) coefficient dtt2 and code: ", c.Dtt2_Total, cc(-10),
         " => X-rays Energy Dispersive 2theta detector angle: ", c.Two_Theta_Bank);
  } else if (c.Cos2T_Flag) {
    out7("(a,2f8.2/a,2f8.2)", " => Perpendicular Displacement parameter and code: ", cv(-11), cc(-11),
         " => Parallel      Displacement parameter and code: ", cv(-10), cc(-10));
  } else {
    out7("(a,2f8.2/a,2f8.2)", " => Displacement peak-shift parameter and code: ", cv(-11), cc(-11),
         " => Transparency peak-shift parameter and code: ", cv(-10), cc(-10));
  }
}

}  // namespace

// Besides writing the listing this can change the pattern's wavelengths, so it is not a pure
// output step.
void write_instrument_parameters(int32_t p) {
  Pattern_Controls& c = pat(p);
  out7("(/a)", " =>--------------------------->");
  out7("(a,i3)", " =>------->  PATTERN number:", p);
  out7("(a)", " =>--------------------------->");
  // Integrated patterns get only the banner. Their slots from -12 upward hold detector-efficiency
  // coefficients (see write_efficiency()), so listing them as a zero point would mislabel them.
  if (c.Uni == Uni_Integrated) return;
  out7("(a/a,2f10.4)", " => Global parameters and codes ==>", " => Zero-point: ", coeff(-12, p), coeff_code(-12, p));
  // A code above 0.5 means slot -4 is refined. The value must also exceed 0.01, so an empty slot
  // cannot replace the wavelengths by zero.
  if (coeff_code(-4, p) > 0.5f && coeff(-4, p) > 0.01f && c.Uni == 0) {
    // Both members get the one refined value, so the pair acts as a single wavelength from here
    // on.
    c.Lambda_Pair(1) = c.Lambda_Pair(2) = coeff(-4, p);
    out8("(a)", " => Wavelength is refined");
    out7("(a,f9.6,f8.2)", " => Refined Wavelength: ", coeff(-4, p), coeff_code(-4, p));
  }
  // Only MORE 1 or 3 together with Ilo 0, 3 or -1 lists slots -3 to -1.
  if ((c.MORE == 1 || c.MORE == 3) && (c.Ilo == 0 || c.Ilo == 3 || c.Ilo == -1)) {
    out8("(a)", " => Microabsorption is refined");
    out7("(a,3(f8.4,f8.2))", " => Microabsorption parameters P0,Cp,Tau: ", coeff(-3, p), coeff_code(-3, p),
         coeff(-2, p), coeff_code(-2, p), coeff(-1, p), coeff_code(-1, p));
  }
  write_background_parameters(p);
  write_conversion_lines(p);
}

}  // namespace kv
