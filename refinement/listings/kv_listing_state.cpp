// The single instances of the listing state and of its table of links, and the reset.
#include "refinement/listings/kv_listing_state.h"

#include <algorithm>

#include "runtime/registered_record.h"

namespace kv {

namespace {
constexpr int32_t Listing_Slots = 800;  // slots of a phase's profile table
}  // namespace

const fio::Registered_Record<ListingState> listing_record{"kv::listing", fio::State_Scope::Run};

ListingState& listing() { return listing_record(); }

const fio::Registered_Record<ListingLinks> listing_links_record{"kv::listing_links", fio::State_Scope::Program};

ListingLinks& listing_links() { return listing_links_record(); }

void ListingState::size_for_run() {
  const int32_t n = std::max(dims().MaxPARAM, Listing_Slots);
  if (Par_Stored.extent(1) != n) {
    Par_Stored.allocate({fio::Bounds{1, n}});
    Cur_Shift.allocate({fio::Bounds{1, n}});
    Cur_Sigma.allocate({fio::Bounds{1, n}});
  }
}

void ListingState::reset() {
  Par_Stored.deallocate();
  Cur_Shift.deallocate();
  Cur_Sigma.deallocate();
  Limit_Count = 0;
  Method_Label = decltype(Method_Label){};
  Layer_Mult = decltype(Layer_Mult){};
  Beta_E4 = decltype(Beta_E4){};
  SBeta_E4 = decltype(SBeta_E4){};
  Aux_Text = fio::FStr<256>();
  Current_Phase = 0;
  Final = Out = false;
}

}  // namespace kv
