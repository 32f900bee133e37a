// The data-input state of a run and the binding of the resolution-file reader.
#include "refinement/state/kv_data.h"

#include "refinement/state/kv_run_state.h"
#include "runtime/registered_record.h"

namespace kv {

const fio::Registered_Record<Data_State> data_record{"kv::data", fio::State_Scope::Run};

Data_State& data() { return data_record(); }

namespace {
// Program scope, unlike the Run scope of the data record: the binding is not part of the state
// reset for each run.
const fio::Registered_State reader_registration{"kv::pattern_irf_reader", fio::State_Scope::Program,
                                                [] { pattern_irf_reader() = nullptr; }};
}  // namespace

std::function<void(int32_t n)>& pattern_irf_reader() {
  // Built on the first call, so other files can bind a reader during static initialisation in
  // whatever order they start.
  static std::function<void(int32_t)> f;
  return f;
}

void run_pattern_irf_reader(int32_t n) {
  if (std::function<void(int32_t)>& f = pattern_irf_reader()) {
    f(n);
    return;
  }
  // An unbound reader is reported through Run_Error and a normal return, so callers must test that
  // error before using the pattern's resolution values.
  run().Run_Error.set(" => This build of the program cannot read resolution files: " +
                      std::string(run().Irf_File_Name(n).trimmed()));
}

}  // namespace kv
