// The menu tree and the two toolbars as data: one table per menu array and per toolbar, row
// by row in screen order (menu_tables.cpp, toolbar_tables.cpp). `menu_definition` and the
// toolbar definitions fill the kit's records from them; the rows whose texts come from the
// settings file are filled there.
#pragma once

#include <cstdint>
#include <vector>

#include "classic_plot/records/menu_module.h"

namespace tvm {

// A position of a menu array.
struct Menu_row {
  enum Kind : int32_t { item, opens, separator, built };
  Kind kind = item;
  const char* label = "";  // the exact bytes, mnemonic marks included
  const char* help = "";   // nullptr: built from the settings
  int32_t command = 0;
  int32_t options = 0;     // the start state: 0 enabled, 1 greyed
  Menu_module::Menu Menu_module::*child = nullptr;  // the drop-down an opener opens
};

struct Menu_table {
  const char* name;
  Menu_module::Menu Menu_module::*menu;
  std::vector<Menu_row> rows;
};
// The 35 tables, in the order of `menu_arrays`.
const std::vector<Menu_table>& menu_tables();

// A position of a toolbar.
struct Tool_row {
  int32_t style = 0;                                  // 0 push button, 1 separator
  Menu_module::Images Menu_module::*images = nullptr;  // the picture's bitmap set
  const char* resource = nullptr;  // the program's own picture; nullptr: the standard set
  int32_t image = 1;               // the standard set's picture, counted from 1
  int32_t command = 0;
  int32_t state = 4;               // 4 shown, 8 hidden
  const char* tip = nullptr;       // nullptr: built from the settings
};

struct Toolbar_table {
  const char* name;
  kit::items::Toolbar Menu_module::*toolbar;
  std::vector<Tool_row> rows;
};
const Toolbar_table& powder_toolbar_table();
const Toolbar_table& single_crystal_toolbar_table();

}  // namespace tvm
