// The viewer's continuous reading while nothing happens: two seconds of the event loop on
// the rock-salt scene with the toggle on (offscreen, so the redraws go to the GL recorder),
// and the processor time they cost. No pass waits for an event: each reads the file again
// and redraws at once, so the loop takes the whole of a processor core (about 2 s of it).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "kit/front_res/front_res.h"
#include "kit/gl/gl_api.h"
#include "viewer3d/kv_studio.h"

namespace {

namespace res = kit::res;

void BM_ContinuousIdleTwoSeconds(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  res::start(kvs::kv_studio_resources());
  kvs::Viewer_Start_Up({std::string(KV_SOURCE_DIR) + "/viewer3d/tests/window/data/nacl.kvs"});
  res::select_dialog(kvs::ctl::strip);
  res::put_check(kvs::ctl::continuous_toggle, true);
  kvs::Viewer_Field_Changed(kvs::ctl::strip, kvs::ctl::continuous_toggle, false);
  double cpu = 0;
  for (auto _ : state) {
    kit::gl::gl_recorder().clear();
    const std::clock_t c0 = std::clock();
    kvs::Viewer_Event_Loop(2.0);
    cpu = double(std::clock() - c0) / CLOCKS_PER_SEC;
  }
  state.counters["cpu_seconds"] = cpu;
  res::close_main_window();
  res::finish();
}
BENCHMARK(BM_ContinuousIdleTwoSeconds)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
