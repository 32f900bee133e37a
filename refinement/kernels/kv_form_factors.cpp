// The scattering factor of a species at a reflection's sin(theta)/lambda: the user's table by
// linear interpolation, or the coefficient formula (f' added, f'' apart), turned into the
// electron factor by the Mott-Bethe formula on electron patterns.
#include <cmath>

#include "refinement/kernels/kv_kernels.h"
#include "refinement/state/kv_model.h"
#include "runtime/state_registry.h"

namespace kv {

namespace {

FormFactorServices built_in_form_factors() {
  FormFactorServices s;
  s.Object_Form_Factor = &Object_Form_Factor;
  return s;
}

FormFactorServices& the_form_factor_services() {
  static FormFactorServices s = built_in_form_factors();
  return s;
}

const fio::Registered_State registrations[] = {
    {"kv::form_factor_services", fio::State_Scope::Program,
     [] { the_form_factor_services() = built_in_form_factors(); }},
};

}  // namespace

FormFactorServices& form_factor_services() { return the_form_factor_services(); }

void Interpol_Form_Factor(int32_t Ipat, float x, int32_t n, float& f) {
  const SpeciesTable& s = model().Species;
  const int32_t npts = s.Sp_TabN(n, Ipat);
  if (npts < 1) return;
  const float* xs = &s.Sp_TabX(1, n, Ipat);
  const float* fs = &s.Sp_Coef(1, n, Ipat);
  if (x <= xs[0]) {
    f = fs[0];
    return;
  }
  if (x >= xs[npts - 1]) {
    f = fs[npts - 1];
    return;
  }
  for (int32_t i = 0; i + 1 < npts; ++i) {
    if (xs[i] <= x && x < xs[i + 1]) {
      f = fs[i] + (x - xs[i]) * (fs[i + 1] - fs[i]) / (xs[i + 1] - xs[i]);
      return;
    }
  }
}

void species_scattering_factor(int32_t Ipat, int32_t Iph, int32_t n, float Stl2, float& f, float& fpp) {
  if (n < 1) {
    f = 1.0f;
    fpp = 0.0f;
    return;
  }
  const SpeciesTable& s = model().Species;
  const int32_t nsc = pat(Ipat).Nsc;
  fpp = s.Sp_Dfpp(n, Ipat);
  if (nsc < 0 && n <= -nsc && s.Sp_TabN(n, Ipat) > 0) {
    f = 1.0f;
    Interpol_Form_Factor(Ipat, 2000.0f * std::sqrt(Stl2), n, f);
    f += s.Sp_Dfp(n, Ipat);
    return;
  }
  const float* c = &s.Sp_Coef(1, n, Ipat);
  f = c[0] * std::exp(-c[1] * Stl2) + c[2] * std::exp(-c[3] * Stl2) + c[4] * std::exp(-c[5] * Stl2) +
      c[6] * std::exp(-c[7] * Stl2) + c[8] + s.Sp_Dfp(n, Ipat);
  const int32_t jtyp = php(Iph, Ipat).Jtyp;
  if (jtyp == 4 || jtyp == -4) {
    // Mott-Bethe; the origin (never a reflection) gives 0 instead of a division by zero.
    f = Stl2 > 0.0f ? 0.023934f * (c[10] - f) / Stl2 : 0.0f;
  }
}

}  // namespace kv
