// The element table of the molecular-weight calculator, filled from tables/element_weights.cpp.
#include "classic_plot/processing/tvm_gen_hkl.h"
#include "classic_plot/processing/w8_atom.h"
#include "classic_plot/processing/weight_module.h"

namespace tvm {

Weight_module& weight_module() {
  static Weight_module m;
  return m;
}

void definition_data() {
  Weight_module& m = weight_module();
  m.reset();
  for (const Element_row& row : element_rows) {
    const auto k = static_cast<std::size_t>(row.slot - 1);
    m.atomic_symbol[k] = fio::upper(row.symbol);
    m.atomic_weight[k] = row.weight;
  }
}

}  // namespace tvm
