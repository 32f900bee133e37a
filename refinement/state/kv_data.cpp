// The data-input state of a run and the binding of the resolution-file reader.
#include "refinement/state/kv_data.h"

#include "refinement/state/kv_run.h"
#include "runtime/state_registry.h"

namespace kv {

Data_State& data() {
  static Data_State d;
  return d;
}

namespace {
const fio::Registered_State data_registration{"kv::data", fio::State_Scope::Run, [] { data().reset(); }};
const fio::Registered_State reader_registration{"kv::pattern_irf_reader", fio::State_Scope::Program,
                                                [] { pattern_irf_reader() = nullptr; }};
}  // namespace

std::function<void(int32_t n)>& pattern_irf_reader() {
  static std::function<void(int32_t)> f;
  return f;
}

void Run_Pattern_Irf_Reader(int32_t n) {
  if (std::function<void(int32_t)>& f = pattern_irf_reader()) {
    f(n);
    return;
  }
  run().Run_Error.set(" => This build of the program cannot read resolution files: " +
                      std::string(run().Irf_File_Name(n).trimmed()));
}

}  // namespace kv
