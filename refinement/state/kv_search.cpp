// The single instance of the search state, reset with every run. The table of the routines
// the searches reach in other modules lives with the searches (refinement/search/).
#include "refinement/state/kv_search.h"

#include "runtime/registered_record.h"

namespace kv {

const fio::Registered_Record<SearchState> search_record{"kv::search", fio::State_Scope::Run};

SearchState& search() { return search_record(); }

namespace {

}  // namespace

}  // namespace kv
