// The symbols kept by keep_given_space_group, one per phase slot, reset before every run.
#include "refinement/state/kv_given_groups.h"

#include <array>

#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_model.h"
#include "runtime/fstr.h"
#include "runtime/state_registry.h"

namespace kv {

namespace {

std::array<std::string, NPHT + 1> given;
const fio::Registered_State registration{"kv::given_groups", fio::State_Scope::Run, [] { given.fill({}); }};

}  // namespace

void keep_given_space_group(int32_t k, std::string_view symbol) {
  if (k >= 1 && k <= NPHT) given[std::size_t(k)] = fio::trim(symbol);
}

std::string given_space_group(int32_t k) {
  if (k >= 1 && k <= NPHT && !given[std::size_t(k)].empty()) return given[std::size_t(k)];
  return fio::trim(ph(k).Spg_Symbol.view());
}

}  // namespace kv
