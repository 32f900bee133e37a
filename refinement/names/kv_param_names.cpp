// The naming walk: every refinable quantity of the run, in the fixed order, names the
// parameter number its code points to, unless an earlier quantity named it.
#include "refinement/names/kv_param_names.h"

#include <vector>

#include "refinement/codes/kv_codewords.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_state.h"
#include "runtime/registered_record.h"

namespace kv {

const fio::Registered_Record<NameListState> name_list_record{"kv::name_list", fio::State_Scope::Run};

NameListState& name_list() { return name_list_record(); }

namespace {

// The parameter number of a quantity: its number array while the codes are decoded, else
// trunc(|codeword| / 10) in single precision.
int32_t number_of(float code, int32_t number) {
  if (program().Codes_Decoded) return number;
  const Split_Code s = split_code(code);
  return s.fits ? s.number : 0;
}

// The walk's state: the parameters 0 .. n, each named once.
class NameWalk {
 public:
  explicit NameWalk(int32_t n) : n_(n), named_(std::size_t(n > 0 ? n + 1 : 1), false) {}
  // The NAMPAR entry of number k when k is in 1 .. n and not yet named (it is then marked).
  ParamName* take(int32_t k) {
    auto& nampar = arrays().NAMPAR;
    if (k < 1 || k > n_ || named_[std::size_t(k)]) return nullptr;
    if (nampar.size() == 0 || k > nampar.ubound(1)) return nullptr;
    named_[std::size_t(k)] = true;
    return &nampar(k);
  }

 private:
  int32_t n_;
  std::vector<bool> named_;
};

void name_phase_quantities(NameWalk& walk, int32_t phase, int32_t first_atom) {
  Param_State& p = params();
  const Phase_Controls& f = ph(phase);
  for (int32_t i = 1; i <= f.Nat; ++i)
    for (int32_t s = 1; s <= NAT_P; ++s)
      if (ParamName* name = walk.take(number_of(p.Atom_Codes(first_atom + i, s), p.Atom_Numbers(first_atom + i, s))))
        Names_Atom_Params(first_atom + i, s, phase, *name);
  for (int32_t v = 1; v <= f.Nvk && v <= N_EQ; ++v)
    for (int32_t c = 1; c <= 3; ++c)
      if (ParamName* name = walk.take(number_of(p.Kvec_Codes(phase, v, c), p.Kvec_Numbers(phase, v, c))))
        Names_Profile_Vk(phase, v, c, *name);
  if (f.Mag_Dom_Set < 1 || f.Mag_Dom_Set > N_DOMAIN_SETS) return;
  Magnetic_Domain_Set& d = model().Domain_Sets(f.Mag_Dom_Set);
  for (int32_t m = 1; m <= d.Num_Dom && m <= N_DOMAINS; ++m)
    for (int32_t j = 1; j <= 2; ++j)
      if (ParamName* name = walk.take(number_of(d.Dom_Code(j, m), d.Dom_Par(j, m))))
        Names_Magdom_Params(phase, j, m, *name);
}

void name_pattern_quantities(NameWalk& walk, int32_t pattern) {
  Param_State& p = params();
  for (int32_t k = 1; k <= runc().Nph; ++k)
    for (int32_t s = 1; s <= MPAR; ++s)
      if (ParamName* name = walk.take(number_of(p.Phase_Codes(k, s, pattern), p.Phase_Numbers(k, s, pattern))))
        Names_Phase_Params(k, s, pattern, *name);
  for (int32_t s = 1; s <= NGL; ++s)
    if (ParamName* name = walk.take(number_of(p.Global_Codes(s, pattern), p.Global_Numbers(s, pattern))))
      Names_Global_Params(s, pattern, *name);
}

}  // namespace

void Set_Parameter_Names(int32_t n) {
  NameWalk walk(n);
  int32_t first_atom = 0;
  for (int32_t k = 1; k <= runc().Nph; ++k) {
    name_phase_quantities(walk, k, first_atom);
    first_atom += ph(k).Nat;
  }
  for (int32_t t = 1; t <= dims().npatt; ++t) name_pattern_quantities(walk, t);
}

}  // namespace kv
