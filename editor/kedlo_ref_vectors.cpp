// "Propagation vectors" (dialog 170): the vectors of a phase with their refinement codes and
// whether the opposite vectors are added. With -k the model holds the count doubled (the
// opposites follow the vectors given), so at most 24 vectors can be given with it.
#include <algorithm>

#include "editor/kedlo_dialogs.h"
#include "editor/kedlo_refine.h"
#include "editor/kedlo_state.h"
#include "kit/front_res/front_res.h"
#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"

namespace kedlo {

namespace res = kit::res;

namespace {

// Shows the vectors of one phase in a grid, lets the user edit values and refine boxes in a
// message loop, and writes them to the model at OK. Grid columns go in pairs, so component c of a
// vector has its value in column 2c - 1 and its box in column 2c. The count field sets the number
// of rows and whether the grid and the -k box are enabled. The loop ends at Cancel, or at OK once
// store accepts the page.
constexpr int32_t Dialog = 170, Count = 1347, Minus_K = 1348, Grid = 1349;
constexpr const char* Format = "(f12.5)";
// The doubled count has to fit in N_EQ as well, hence half of it here.
constexpr int32_t Max_With_Minus_K = kv::N_EQ / 2;

std::string vector_label(int32_t i) { return "Vec #" + std::to_string(i); }

void show_rows(int32_t n) {
  res::grid_rows(Grid, n);
  for (int32_t r = 1; r <= n; ++r) res::grid_row_label(Grid, r, vector_label(r));
}

void count_changed() {
  const int32_t n = std::clamp(res::get_integer(Count), 0, kv::N_EQ);
  const bool on = n != 0;
  dlg::enable(Grid, on);
  dlg::enable(Minus_K, on);
  if (on) show_rows(n);
}

// OK: false while the page stays open.
bool store(int32_t f) {
  kv::Phase_Controls& ph = kv::ph(f);
  const int32_t n = std::clamp(res::get_integer(Count), 0, kv::N_EQ);
  const bool minus_k = res::get_check(Minus_K);
  if (minus_k && n > Max_With_Minus_K) {
    refpage::error("At most 24 vectors with -k");
    return false;
  }
  mark_edited();
  kv::Param_State& ps = kv::params();
  bool ok = true;
  // The call stands left of && so that the remaining cells are still read and stored after one has
  // failed.
  for (int32_t r = 1; r <= std::min(n, res::grid_row_count(Grid)); ++r)
    for (int32_t c = 1; c <= 3; ++c)
      ok = refpage::get_pair(Grid, 2 * c - 1, r, ps.Kvec_Values(f, r, c), ps.Kvec_Codes(f, r, c), Format) && ok;
  // A count above the grid's rows means some vectors have no cells to read, so the page is
  // refused.
  if (n > res::grid_row_count(Grid)) ok = false;
  ph.Minus_K_Added = minus_k ? "Y" : "N";
  // Five vectors with the box ticked give Nvk = 10; without it Nvk = 5.
  ph.Nvk = minus_k ? 2 * n : n;
  if (!ok) refpage::error("Some fields are undefined");
  return ok;
}

}  // namespace

void Dialog_RefPhaPropVec(int32_t f) {
  refpage::open(Dialog, "Propagation vectors: " + refpage::phase_word(f));
  res::put_colours(Count, -1, 0x00FFFF);
  res::put_range(Count, 0, kv::N_EQ);
  refpage::codes().build();
  const kv::Phase_Controls& ph = kv::ph(f);
  const int32_t count = std::clamp(ph.Nvk, 0, kv::N_EQ);
  if (count != 0) {
    const bool minus_k = ph.Minus_K_Added.trimmed() == "Y";
    // Undoes the doubling of store: Nvk = 10 with "Y" shows five rows.
    const int32_t n = minus_k ? count / 2 : count;
    if (minus_k) res::put_check(Minus_K, true);
    res::put_integer(Count, n);
    show_rows(n);
    const kv::Param_State& ps = kv::params();
    for (int32_t r = 1; r <= n; ++r)
      for (int32_t c = 1; c <= 3; ++c)
        refpage::put_pair(Grid, 2 * c - 1, r, ps.Kvec_Values(f, r, c), ps.Kvec_Codes(f, r, c), Format);
  } else {
    dlg::enable(Grid, false);
    dlg::enable(Minus_K, false);
  }
  refpage::show(Dialog);
  const auto code_of = [f](int32_t col, int32_t row) {
    // Box columns 2, 4 and 6 map to components 1, 2 and 3; outside the table the code is 0, which
    // click takes as no parameter.
    return row >= 1 && row <= kv::N_EQ && col >= 2 && col <= 6 ? kv::params().Kvec_Codes(f, row, col / 2) : 0.0f;
  };
  refpage::PageMessages messages(Dialog);
  while (true) {
    const kit::Message& m = messages.next();
    res::select_dialog(Dialog);
    if (m.kind == kit::MsgKind::FieldChanged) {
      if (m.value1 == Grid && m.value2 == Grid) refpage::click(m, Grid, 2, Format, code_of);
      else if (m.value2 == Count || m.value1 == Count) count_changed();
      continue;
    }
    if (m.kind != kit::MsgKind::PushButton || m.win != Dialog) continue;
    if (m.value1 == kit::id_help) refpage::help("dialog_refphapropvec.htm");
    else if (m.value1 == kit::id_cancel) break;
    else if (m.value1 == kit::id_ok) {
      if (store(f)) break;
    } else if (m.value1 == refpage::Refine_All || m.value1 == refpage::Fix_All) {
      const int32_t n = res::get_integer(Count);
      // A row count of 0 would make set_all take all rows of the grid, so an empty page is
      // skipped.
      if (n > 0) refpage::set_all(Grid, m.value1 == refpage::Refine_All, Format, n, 2, false);
    }
  }
  refpage::close(Dialog);
}

}  // namespace kedlo
