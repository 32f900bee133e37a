// The row rebuild of the atom pages' dependent grids, over the row records of
// kedlo_ref_atoms_more.h.
#pragma once

#include <algorithm>

#include "editor/kedlo_ref_atoms_more.h"
#include "editor/kedlo_refine.h"
#include "kit/front_res/front_res.h"

namespace kedlo::atompage {

// Gives the grid one row per new key (disabled without keys), keeps the cells of rows whose
// key it listed before, relabels every row by its atom and calls fill(row, key) for the rows
// of new keys. `old` becomes `keys`.
template <class Fill>
void rebuild_rows(int32_t grid, std::vector<RowKey>& old, const std::vector<RowKey>& keys, Fill&& fill) {
  namespace res = kit::res;
  std::vector<RowCopy> kept(keys.size());
  std::vector<bool> found(keys.size(), false);
  const int32_t have = res::grid_row_count(grid);
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const auto it = std::find(old.begin(), old.end(), keys[k]);
    const int32_t r = static_cast<int32_t>(it - old.begin()) + 1;
    if (it != old.end() && r <= have) {
      kept[k] = take_row(grid, r);
      found[k] = true;
    }
  }
  old = keys;
  if (keys.empty()) {
    res::put_state(grid, kit::FieldState::Disabled);
    return;
  }
  res::put_state(grid, kit::FieldState::Enabled);
  res::grid_rows(grid, static_cast<int32_t>(keys.size()));
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const int32_t r = static_cast<int32_t>(k) + 1;
    res::grid_row_label(grid, r, refpage::atom_row_label(keys[k].atom));
    if (found[k]) {
      put_row(grid, r, kept[k]);
    } else {
      clear_row(grid, r);
      fill(r, keys[k]);
    }
  }
}

}  // namespace kedlo::atompage
