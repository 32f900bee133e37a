// The single instance of the search state, reset with every run, and the table of the
// routines the searches reach in other modules, restored with the program state.
#include "refinement/state/kv_search.h"

#include "runtime/state_registry.h"

namespace kv {

Search_State& search() {
  static Search_State s;
  return s;
}

namespace {

Search_Services& the_search_services() {
  static Search_Services s;
  return s;
}

const fio::Registered_State search_registration{"kv::search", fio::State_Scope::Run, [] { search().reset(); }};
const fio::Registered_State search_services_registration{"kv::search_services", fio::State_Scope::Program,
                                                         [] { the_search_services() = Search_Services{}; }};

}  // namespace

Search_Services& search_services() { return the_search_services(); }

}  // namespace kv
