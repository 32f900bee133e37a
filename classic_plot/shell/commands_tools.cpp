// The cases of the menu "&Tools" that reach the crystallographic tools: the space-group
// windows, the reflection list and the two calculators. Each writes its log line and calls
// its routine; nothing is redrawn and no menu item changes.
#include "classic_plot/shell/command_steps.h"
#include "classic_plot/shell/commands.h"
#include "classic_plot/processing/tvm_vol.h"
#include "classic_plot/processing/tvm_sg.h"
#include "classic_plot/processing/w8_mol.h"
#include "classic_plot/processing/tvm_gen_hkl.h"

namespace tvm {

using namespace cmd;

namespace {

void pcr_space_group() {
  log("> Get informations on space group present in edited PCR file");
  get_spg_info("PCR");
}

void space_groups() {
  log("> Get space group informations");
  get_spg_info("");
}

void hkl_list() {
  log(" > Hkl list generation:");
  hkl_generation();
}

void cell_volume() {
  log("> Unit cell volume calculation");
  uc_volume();
}

void weight() {
  log("> Molecular weight calculation");
  molecular_weight();
}

const Command_case cases[] = {
    {1004, pcr_space_group}, {1005, space_groups}, {1006, hkl_list}, {1007, cell_volume}, {1008, weight},
};

}  // namespace

std::span<const Command_case> tools_commands() { return cases; }

}  // namespace tvm
