#include "runtime/state_registry.h"

namespace fio {

namespace {

std::vector<State_Entry>& registry() {
  static std::vector<State_Entry> entries;
  return entries;
}

}  // namespace

const std::vector<State_Entry>& registered_states() { return registry(); }

void reset_states(State_Scope scope) {
  // By index: a reset that makes a state on first use may register it while the walk runs.
  for (std::size_t i = 0; i < registry().size(); ++i)
    if (registry()[i].scope == scope) registry()[i].reset();
}

Registered_State::Registered_State(const char* name, State_Scope scope, void (*reset)()) {
  registry().push_back(State_Entry{name, scope, reset});
}

}  // namespace fio
