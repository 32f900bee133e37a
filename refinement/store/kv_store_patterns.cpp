// The pattern store: the per-pattern arrays resized by one column, and a pattern copied or
// deleted in every per-pattern table of the run state.
#include <new>
#include <stdexcept>
#include <string>

#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_setup.h"
#include "refinement/state/kv_state.h"
#include "refinement/store/kv_store.h"
#include "refinement/store/kv_store_detail.h"
#include "runtime/allocation.h"

namespace kv {

namespace {

using A = Refinement_Arrays;
using store::slots;

// The 30 arrays of the per-pattern data set in their order, with whether the array keeps at
// least two columns (Y and VAR).
template <class F>
void visit_data_set(F&& f) {
  f(&A::SPEC_REF, false), f(&A::IREFS, false), f(&A::extraSXinfo, false), f(&A::MLT, false);
  f(&A::ICOD, false), f(&A::IHKL, false), f(&A::FF, false), f(&A::FHASEN, false), f(&A::HALFL, false);
  f(&A::HALFG, false), f(&A::GAM, false), f(&A::GGI, false), f(&A::CCI, false), f(&A::ALFI, false);
  f(&A::BETI, false), f(&A::SL_I, false), f(&A::DL_I, false), f(&A::ASFA, false), f(&A::BSFA, false);
  f(&A::FOBS, false), f(&A::SIGM, false), f(&A::CORR, false), f(&A::REFS, false), f(&A::TXV, false);
  f(&A::Y, true), f(&A::VAR, true), f(&A::YC, false), f(&A::BK, false), f(&A::KR, false), f(&A::IWW, false);
}

template <class T, int R>
int32_t last_extent(const fio::Array<T, R>& a) {
  return a.extent(R);
}

int32_t columns_for(int32_t n, bool two) { return two && n < 2 ? 2 : (n > 0 ? n : 0); }

// `out` allocated like `a` with `cols` columns in its last dimension.
template <class T, int R>
void allocate_like(const fio::Array<T, R>& a, fio::Array<T, R>& out, int32_t cols) {
  std::array<fio::Bounds, R> b;
  for (int d = 1; d < R; ++d) b[std::size_t(d - 1)] = fio::Bounds{a.lbound(d), a.ubound(d)};
  b[std::size_t(R - 1)] = fio::Bounds{1, cols};
  out.allocate(b);
}

// Column `from` of `src` copied into column `to` of `dst` (same first extents).
template <class T, int R>
void copy_column(const fio::Array<T, R>& src, int32_t from, fio::Array<T, R>& dst, int32_t to) {
  const std::size_t block = src.extent(R) > 0 ? src.size() / std::size_t(src.extent(R)) : 0;
  std::copy_n(src.data() + std::size_t(from - 1) * block, block, dst.data() + std::size_t(to - 1) * block);
}

// Builds the set with `cols(two)` columns, column j taken from old column source(j) (0: left
// as allocated), then swaps it in. The old set is released only once the new one is complete.
template <class Cols, class Source>
bool rebuild_data_set(Cols cols, Source source) {
  A& a = arrays();
  A fresh;
  try {
    const fio::RecoverableAllocation recoverable;
    visit_data_set([&](auto m, bool two) { allocate_like(a.*m, fresh.*m, cols(two)); });
    allocate_like(a.WGHT, fresh.WGHT, cols(false));
  } catch (const std::bad_alloc&) {
    Write_Message_Line(" => Error Allocating the incremented Pattern Arrays");
    return false;
  } catch (const std::length_error&) {
    Write_Message_Line(" => Error Allocating the incremented Pattern Arrays");
    return false;
  }
  auto restore = [&](auto m, bool two) {
    auto& old = a.*m;
    for (int32_t j = 1; j <= cols(two); ++j) {
      const int32_t s = source(j, last_extent(old));
      if (s >= 1) copy_column(old, s, fresh.*m, j);
    }
    std::swap(old, fresh.*m);
  };
  visit_data_set(restore);
  restore(&A::WGHT, false);
  return true;
}

}  // namespace

bool Increase_Patterns() {
  const int32_t n = dims().npatt;
  if (n > NPATT - 1) {
    Write_Message_Line(" => Error increasing the number of Patterns. You have the maximum possible!");
    return false;
  }
  const bool ok = rebuild_data_set([n](bool two) { return columns_for(n + 1, two); },
                                   [](int32_t j, int32_t old_cols) { return j <= old_cols ? j : 0; });
  if (!ok) return false;
  const int64_t R = dims().MaxREFLX, N = dims().MaxPOINT;
  arrays().Allocated_Memory += 121 * R + 24 * N + (n >= 2 ? 4 * N : 0);
  return true;
}

bool Decrease_Patterns(int32_t k) {
  const int32_t n = dims().npatt;
  if (n <= 1) {
    Write_Message_Line(" => Error decreasing the number of Patterns. You have 0 Patterns to delete!");
    return false;
  }
  if (k < 1 || k > n) {
    Write_Message_Line(" => Error decreasing the number of Patterns. There is no Pattern " + std::to_string(k) + "!");
    return false;
  }
  // Column j receives old column j before k, j + 1 from k on; a kept extra column of Y and VAR
  // keeps its own old column.
  const bool ok = rebuild_data_set([n](bool two) { return columns_for(n - 1, two); },
                                   [k](int32_t j, int32_t old_cols) {
                                     const int32_t s = j < k ? j : j + 1;
                                     return s <= old_cols ? s : (j <= old_cols ? j : 0);
                                   });
  if (!ok) return false;
  const int64_t R = dims().MaxREFLX, N = dims().MaxPOINT;
  arrays().Allocated_Memory -= 121 * R + 24 * N + (n >= 3 ? 4 * N : 0);
  return true;
}

namespace {

// Every fixed per-pattern table of the run state, pattern as the moving index.
template <class F>
void visit_pattern_tables(F&& f) {
  Model& m = model();
  f(slots(m.Patterns));
  f(store::Slots<Phase_Pattern_Controls>{m.Phase_Patterns.data(), NPHT, NPATT, 1});
  Param_State& p = params();
  f(slots(p.Global_Values, 2)), f(slots(p.Global_Codes, 2)), f(slots(p.Global_Numbers, 2));
  f(slots(p.Phase_Values, 3)), f(slots(p.Phase_Codes, 3)), f(slots(p.Phase_Numbers, 3));
  SpeciesTable& s = m.Species;
  f(slots(s.Sp_Name, 2)), f(slots(s.Sp_Kind, 2)), f(slots(s.Sp_Dfp, 2)), f(slots(s.Sp_Dfpp, 2));
  f(slots(s.Sp_Coef, 3)), f(slots(s.Sp_TabX, 3)), f(slots(s.Sp_TabN, 2)), f(slots(s.Sp_Count, 1));
  f(slots(s.Scatt_Pair_S, 2)), f(slots(s.Scatt_Pair_F, 2));
  f(slots(m.Spec_Ref_Hkl, 4));
  f(store::Slots<fio::FStr<512>>{&front().File_Code(1), 1, NPATT, 1});
  f(slots(front().Data_File_Ext, 1)), f(slots(run().Irf_File_Name, 1));
  Data_State& d = data();
  f(slots(d.Irf_Wave, 1)), f(slots(d.Irf_Range, 1)), f(slots(d.Irf_Cthm, 1)), f(slots(d.Irf_Rpolarz, 1));
  f(slots(d.Zero_i, 1)), f(slots(d.Dtt1_i, 1)), f(slots(d.Dtt2_i, 1)), f(slots(d.Zerot_i, 1));
  f(slots(d.Dtt1t_i, 1)), f(slots(d.Dtt2t_i, 1)), f(slots(d.xcross_i, 1)), f(slots(d.wcross_i, 1));
  f(slots(d.Irf_Two_Theta, 1));
  Setup_State& u = setup();
  f(slots(u.Cal_Mode_Patt, 1)), f(slots(u.Anom_Col, 1)), f(slots(u.Xray_Flag, 1));
  f(slots(program().Laue_File_Name, 2));
  f(slots(arrays().Code_ph, 2));
}

}  // namespace

bool Copy_Pattern(int32_t k) {
  const int32_t n = dims().npatt;
  if (n > NPATT - 1) {
    Write_Message_Line(" => Error copying the Pattern. You already have the maximum number of patterns allowed!");
    return false;
  }
  if (k < 1 || k > n) {
    Write_Message_Line(" => Error copying the Pattern. There is no Pattern " + std::to_string(k) + "!");
    return false;
  }
  if (!Increase_Patterns()) return false;
  visit_pattern_tables([&](const auto& s) { s.copy(k, n + 1); });
  A& a = arrays();
  visit_data_set([&](auto m, bool) { copy_column(a.*m, k, a.*m, n + 1); });
  copy_column(a.WGHT, k, a.WGHT, n + 1);
  return true;
}

bool Delete_Pattern(int32_t n) {
  const int32_t np = dims().npatt;
  if (np >= 1 && (n < 1 || n > np)) {
    Write_Message_Line(" => Error deleting the Pattern. There is no Pattern " + std::to_string(n) + "!");
    return false;
  }
  if (!Decrease_Patterns(n)) return false;
  visit_pattern_tables([&](const auto& s) { s.remove(n, np); });
  set_phase_run_flags(runc().Nph, np - 1);
  return true;
}

}  // namespace kv
