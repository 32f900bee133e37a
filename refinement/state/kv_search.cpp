// The single instance of the search state, reset with every run. The table of the routines
// the searches reach in other modules lives with the searches (refinement/search/).
#include "refinement/state/kv_search.h"

#include "runtime/state_registry.h"

namespace kv {

Search_State& search() {
  static Search_State s;
  return s;
}

namespace {

const fio::Registered_State search_registration{"kv::search", fio::State_Scope::Run, [] { search().reset(); }};

}  // namespace

}  // namespace kv
