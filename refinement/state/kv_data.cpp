// The data-input state of a run and the binding of the resolution-file reader.
#include "refinement/kv_data.h"

#include "refinement/kv_run.h"

namespace kv {

Data_State& data() {
  static Data_State* d = new Data_State();
  return *d;
}

std::function<void(int32_t n)>& pattern_irf_reader() {
  static std::function<void(int32_t)> f;
  return f;
}

void Read_Pattern_Irf(int32_t n) {
  if (std::function<void(int32_t)>& f = pattern_irf_reader()) {
    f(n);
    return;
  }
  run().Run_Error.set(" => This build of the program cannot read resolution files: " +
                      std::string(run().Irf_File_Name(n).trimmed()));
}

}  // namespace kv
