// The kernel of a phase described by displacive symmetry modes (job +-6): every atom at its
// parent position plus the sum of the mode amplitudes times their polarisation vectors, built
// once per phase and cycle into the mode cache, then the nuclear kernel on those positions.
// The refined quantities are the amplitudes: a coordinate that has no parameter number of its
// own passes its derivative on to every refined amplitude that moves it.
#include "refinement/kernels/kv_kernels.h"
#include "refinement/kernels/kv_sfac_detail.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"

namespace kv {

namespace {

// Rebuilds the cache of phase Iph: only its own atoms' entries are replaced.
void build_mode_positions(int32_t Iph, int32_t Nat, int32_t Iat0) {
  SfacState& st = sfac();
  const Model& m = model();
  const auto& v = params().Atom_Values;
  const int32_t n_vec = m.N_vector_modes(Iph);
  const int32_t n_amp = ph(Iph).Furth;
  for (int32_t j = 1; j <= Nat; ++j) {
    const int32_t i = Iat0 + j;
    std::vector<ModePosTerm>& terms = st.Mode_Pos_Deriv(i);
    terms.clear();
    float p[3] = {v(i, AS_X), v(i, AS_Y), v(i, AS_Z)};
    const std::string_view label = atom(i).Atom_Label.view();
    for (int32_t r = 1; r <= n_vec; ++r) {
      const Symmetry_Mode_Vector& mv = mode_vector(r, Iph);
      // Amplitude numbers outside 1..A_MODES are refused at set-up; such a record moves nothing.
      if (mv.Atm.view() != label || mv.Nm < 1 || mv.Nm > n_amp) continue;
      const float vec[3] = {mv.Vx, mv.Vy, mv.Vz};
      const float amp = Mode_Amp(Iph, mv.Nm);
      for (int c = 0; c < 3; ++c) p[c] += amp * vec[c] * mv.Coeff;
      if (Mode_ParNum(Iph, mv.Nm) == 0) continue;
      ModePosTerm* t = nullptr;
      for (ModePosTerm& e : terms)
        if (e.Amplitude == mv.Nm) t = &e;
      if (!t) t = &terms.emplace_back(ModePosTerm{mv.Nm, {}});
      for (int c = 0; c < 3; ++c) t->D[std::size_t(c)] += vec[c] * mv.Coeff;
    }
    for (int c = 1; c <= 3; ++c) st.Mode_Positions(i, c) = p[c - 1];
  }
  st.Mode_Pos_Ready(Iph) = 1;
}

}  // namespace

void Sfac_Job6(const KernelCall& call, float& F2, const SfacOptions&) {
  const int32_t Iph = call.phase, Nat = call.nat, Iat0 = call.atom_offset;
  SfacState& st = sfac();
  if (st.Mode_Pos_Ready(Iph) == 0) build_mode_positions(Iph, Nat, Iat0);
  detail::ModeView view;
  view.Iph = Iph;
  const int32_t first = Nat > 0 ? Iat0 + 1 : 1;
  view.x = &st.Mode_Positions(first, 1);
  view.y = &st.Mode_Positions(first, 2);
  view.z = &st.Mode_Positions(first, 3);
  detail::nuclear_structure_sum(call, F2, &view);
}

}  // namespace kv
