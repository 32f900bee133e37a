// One registry of module states: each state struct that a reset must put back registers its
// reset where the state is defined, and the resets walk the registry. A module added later
// is reset without any list to extend, and a test can enumerate what is registered.
#pragma once

#include <string>
#include <vector>

namespace fio {

// How long a state lives: library module states (reset by murv::reset_all()), the refinement
// engine's run-scoped records (reset before every run) and its program-scoped records (kept
// across runs, reset only when the program starts).
enum class State_Scope { Library, Run, Program };

struct State_Entry {
  const char* name;
  State_Scope scope;
  void (*reset)();
};

// Every registered state in registration order (within one source file, declaration order;
// across files, the order in which the files' static objects are made).
const std::vector<State_Entry>& registered_states();

// Calls the reset of every state of the scope, in registration order.
void reset_states(State_Scope scope);

// A static object of this type registers a state: `inline const fio::Registered_State
// reg{"name", fio::State_Scope::Library, [] { state.reset(); }};`. The registry outlives every
// registration (it is made on first use).
struct Registered_State {
  Registered_State(const char* name, State_Scope scope, void (*reset)());
};

}  // namespace fio
