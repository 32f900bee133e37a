// The group list of the reflection generation, filled once from the generated table.
#include "classic_plot/processing/hkl_gen_module.h"
#include "classic_plot/processing/tvm_gen_hkl.h"
#include "classic_plot/processing/lsg_mod.h"

namespace tvm {

List_space_groups_module& list_space_groups_module() {
  static List_space_groups_module m;
  return m;
}

void definition_space_groups() {
  List_space_groups_module& m = list_space_groups_module();
  for (std::size_t k = 0; k < m.list_space_groups.size(); ++k) m.list_space_groups[k] = space_group_symbols[k];
}

}  // namespace tvm
