// The scattering data supplied per pattern (neutron lengths, X-ray or electron coefficients,
// tables for linear interpolation) and the low-angle scale note of X-ray patterns.
#include <algorithm>
#include <cstdlib>

#include "murvlib/murv_string_utilities.h"  // lcase
#include "refinement/setup/kv_setup_detail.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_setup.h"

namespace kv {

using namespace setup_detail;

namespace {

// Lists the scattering data supplied with a pattern, after lower-casing names where needed and
// running an optional coefficient check on each species. write_supplied_scattering then takes one
// route: scattering lengths, interpolation tables or coefficients. Its helpers share the model's
// species table, indexed by species and then pattern, and the electron helper also changes it. The
// low-angle note is separate and depends only on the pattern controls and the X-ray flag.
constexpr int32_t N_Coefficients = 9;

// The electron lines; f' and f'' of the supplied species are cleared.
void write_electron_lines(int32_t p, int32_t n) {
  SpeciesTable& s = model().Species;
  out7("(a)", " => Electron diffraction, scattering factors calculated using the Mott formula fe=(Z-fx(s))/s^2");
  out7("(a)", "    The coefficients below correspond to the calculation of fx(s)= Sum{a(i)exp(-b(i)*s^2)}+c  ");
  for (int32_t k = 1; k <= n; ++k) s.Sp_Dfp(k, p) = s.Sp_Dfpp(k, p) = 0.0f;
}

void write_interpolation_tables(int32_t p, int32_t n) {
  const SpeciesTable& s = model().Species;
  out7("(/a/)", "     *(Tables for Linear Interpolation)*");
  for (int32_t k = 1; k <= n; ++k) {
    out7("(' => For ',a,' Dfp=',f10.6,' Dfpp=',f10.6/' =>  R*=1000/d       F(R*)   '/)", s.Sp_Name(k, p),
         s.Sp_Dfp(k, p), s.Sp_Dfpp(k, p));
    // The cap at N_FORM keeps the loop inside the table when a species gives a larger point count.
    for (int32_t i = 1; i <= std::min(s.Sp_TabN(k, p), N_FORM); ++i)
      out7("(2(4x,f10.5))", s.Sp_TabX(i, k, p), s.Sp_Coef(i, k, p));
    out7("(a)", " ");
  }
}

void write_coefficients(int32_t p, int32_t n) {
  const SpeciesTable& s = model().Species;
  fio::OutItems items;
  for (int32_t k = 1; k <= n; ++k) {
    fio::add_item(items, s.Sp_Name(k, p));
    fio::add_item(items, s.Sp_Dfp(k, p));
    fio::add_item(items, s.Sp_Dfpp(k, p));
    for (int32_t i = 1; i <= N_Coefficients; ++i) fio::add_item(items, s.Sp_Coef(i, k, p));
  }
  // Each species adds 12 items (name, Dfp, Dfpp, nine coefficients), matching the 12 fields of the
  // format, which therefore starts again for each species.
  fio::write_items(listing_out(), fio::format("(' -> For ',a,' Dfp=',f10.6,' Dfpp=',f10.6/'    Coefficients: ',9f10.6)"),
                   items);
}

}  // namespace

void write_supplied_scattering(int32_t p) {
  SpeciesTable& s = model().Species;
  const Pattern_Controls& c = pat(p);
  if (c.Nsc == 0) return;
  // The size of Nsc is the species count and its sign the form of the data: -3 means three species
  // given as tables.
  const int32_t n = std::min(std::abs(c.Nsc), N_SPE);
  const int32_t job = std::abs(c.Job);
  const bool neutrons = job == 1 || job == 3;
  int32_t kinds = 0;
  for (int32_t k = 1; k <= n; ++k) {
    const int32_t kind = s.Sp_Kind(k, p);
    // One species can decide for the whole pattern: kinds 0, 0 and 2 add up to 2, which rules out
    // the scattering-length listing.
    kinds += kind;
    if (!neutrons && kind == 0) murv::lcase(s.Sp_Name(k, p));
    if (kind == 2 && setup_stages().Check_Xray_Coefficients) setup_stages().Check_Xray_Coefficients(k, p);
  }
  if (c.Job != 0 && c.Job != 2 && kinds == 0 && job != 4) {
    out7("(a)", " => Scattering lengths (real & imaginary parts) ==>");
    for (int32_t k = 1; k <= n; ++k) out7("(a,a,1x,2f10.6)", "    For ", s.Sp_Name(k, p), s.Sp_Dfp(k, p), s.Sp_Dfpp(k, p));
    // The lengths stay in Sp_Dfp and Sp_Dfpp; the coefficients are zeroed so that no earlier
    // values remain beside them.
    for (int32_t k = 1; k <= n; ++k)
      for (int32_t i = 1; i <= N_Coefficients; ++i) s.Sp_Coef(i, k, p) = 0.0f;
    return;
  }
  out7("(a)", " => Scattering factors ==>");
  if (c.Nsc < 0) {
    write_interpolation_tables(p, n);
    return;
  }
  // The clearing must come first, so that the coefficient lines show Dfp and Dfpp as zero.
  if (job == 4) write_electron_lines(p, n);
  write_coefficients(p, n);
}

void write_low_angle_note(int32_t p) {
  const Pattern_Controls& c = pat(p);
  const bool low_angle_geometry = c.Ilo == 0 || c.Ilo == 3 || c.Ilo == -1;
  if (c.Sent0 > 0.0f && low_angle_geometry && setup().Xray_Flag(p) == 1)
    out7("(a,f8.2)", " => Low angle scale factor multiplied by sin(theta)/sin(t0), where t0=", c.Sent0);
}

}  // namespace kv
