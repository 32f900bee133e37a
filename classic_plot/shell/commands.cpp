// The command dispatcher: the case of the command number from the tables of the menu
// ranges, or the default path.
#include "classic_plot/shell/commands.h"

#include <algorithm>
#include <vector>

#include "classic_plot/shell/command_steps.h"
#include "kit/front_items/front_items.h"

namespace tvm {

namespace it = kit::items;

namespace {

// Every case, sorted by number once.
const std::vector<Command_case>& all_cases() {
  // Built at the first command and kept for the whole run, so the pointers that find_case hands
  // out stay valid.
  static const std::vector<Command_case> cases = [] {
    std::vector<Command_case> out;
    for (auto table : {file_commands(), plot_commands(), options_commands(), points_commands(), x_space_commands(),
                       calculations_commands(), profile_plot_commands(), text_commands(), tools_commands(),
                       toolbar_commands(), launch_commands(), help_commands()})
      out.insert(out.end(), table.begin(), table.end());
    // find_case searches by halving and needs this order; the tables themselves may list their
    // cases in any order. A number must occur once over all tables, since for equal numbers the
    // sort does not fix which one comes first.
    std::sort(out.begin(), out.end(), [](const Command_case& a, const Command_case& b) { return a.number < b.number; });
    return out;
  }();
  return cases;
}

const Command_case* find_case(int32_t command) {
  const auto& cases = all_cases();
  auto at = std::lower_bound(cases.begin(), cases.end(), command,
                             [](const Command_case& c, int32_t n) { return c.number < n; });
  // lower_bound stops at the first number not below the command, so equality must still be tested:
  // 104 has no case and would otherwise run 105.
  return at != cases.end() && at->number == command ? &*at : nullptr;
}

}  // namespace

bool has_command_case(int32_t command) { return find_case(command) != nullptr; }

// Looks for a case first, so a number with a case here is never handed back to the kit. An unknown
// number that is not the kit's gets a message and still counts as handled.
int32_t rw_control(int32_t command, int32_t /*window*/, int32_t /*value1*/, int32_t /*value2*/) {
  if (const Command_case* c = find_case(command)) {
    c->run();
    return 1;
  }
  if (it::kit_knows_command(command)) return 0;
  Tavimore_params& p = cmd::store();
  p.info_box = it::message_box("Command not yet implemented", cmd::message_title);
  cmd::log("=> WARNING: Command not yet implemented !");
  cmd::log(" ");
  return 1;
}

}  // namespace tvm
