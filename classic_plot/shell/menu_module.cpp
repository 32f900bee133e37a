// The one instance of the menu, toolbar and status-bar records.
#include "classic_plot/shell/menu_module.h"

namespace tvm {

Menu_module& menu_module() {
  static Menu_module m;
  return m;
}

void reset_menu_module() { menu_module() = Menu_module{}; }

}  // namespace tvm
