// The command routine of the main window: every menu item, toolbar button and accelerator
// ends here with its command number. The cases sit in tables keyed by the number, one
// table per menu range (commands_*.cpp); a number without a case takes the default path.
#pragma once

#include <cstdint>
#include <span>

namespace tvm {

// 1 when the command was handled (also when a dialog was cancelled or a guard refused),
// 0 to hand one of the kit's own commands back to the kit.
int32_t rw_control(int32_t command, int32_t window, int32_t value1, int32_t value2);

// One case of the dispatcher.
struct Command_case {
  int32_t number;
  void (*run)();
};

// The tables, by menu range.
std::span<const Command_case> file_commands();          // 101-134, 2015-2017
std::span<const Command_case> plot_commands();          // 201-220
std::span<const Command_case> options_commands();       // 302-316
std::span<const Command_case> points_commands();        // 401-417
std::span<const Command_case> x_space_commands();       // 501-512
std::span<const Command_case> calculations_commands();  // 601-627
std::span<const Command_case> profile_plot_commands();  // 701-709
std::span<const Command_case> text_commands();          // 800-820
std::span<const Command_case> tools_commands();         // 1004-1008
std::span<const Command_case> toolbar_commands();       // 2001-2014, 2018-2019, 2031-2033
std::span<const Command_case> launch_commands();        // 901-949, 1001-1003, 2020-2022
std::span<const Command_case> help_commands();          // 1101-1138

// Whether a number has a case (the default path otherwise).
bool has_command_case(int32_t command);

}  // namespace tvm
