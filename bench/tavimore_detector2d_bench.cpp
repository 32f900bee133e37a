// The detector viewer's reciprocal-space grid of a 128 x 128 pixel omega scan of 100 frames
// (1.6 million pixels, each turned into h, k, l by the library's geometry), against its peer:
// the same 1.6 million hkl computations alone, summed, which any grid of the numor needs.
#include <benchmark/benchmark.h>

#include <sstream>

#include "murvlib/murv_diffractometer_geometry.h"
#include "murvlib/murv_numor_data.h"
#include "plot/detector2d/pelv_detector2d.h"
#include "plot/state/pelv_detector2d_state.h"
#include "runtime/state_registry.h"

namespace {

constexpr int32_t Pixels = 128, Frames = 100;

// Both benchmarks call this before their timed loop, so they work on the same scan; the state is
// global, and resetting both scopes first keeps values from an earlier benchmark out of it.
void load_scan() {
  fio::reset_states(fio::State_Scope::Program);
  fio::reset_states(fio::State_Scope::Library);
  const fio::Mat3f ub =
      fio::Mat3f::from_rows({{{0.1904f, 0.0330f, -0.0166f}, {-0.0405f, 0.1553f, 0.0035f}, {0.0239f, 0.0f, 0.1379f}}});
  murv::Set_UB_Matrix(0.84f, ub);
  murv::Set_Frame_Codes(488.0f, 1.0f, 1.0f, Pixels, Pixels, 2);
  pelv::Detector_Viewer_State& v = pelv::detector_viewer;
  v.sxtal_numors.resize(1);
  murv::SXTAL_Numor& n = v.sxtal_numors[0];
  murv::Init_SXTAL_Numor(n, 4, Pixels * Pixels, Frames);
  n.scan_type = "omega";
  n.angles = {30.0f, 40.0f, 0.0f, 35.0f, 0.0f};
  n.hkl_min = {1, 2, 3}, n.hkl_max = {1, 2, 3};
  for (int32_t f = 1; f <= Frames; ++f) {
    // The fourth value of a frame steps by 0.05 from 10.05 at frame 1 to 15.0 at frame 100. The
    // counts are a fixed pattern within 0..96, the same on every run: pixel 1 of frame 1 gets (7 +
    // 13) % 97 = 20.
    n.frame_values(4, f) = 10.0f + 0.05f * float(f);
    for (int32_t p = 1; p <= Pixels * Pixels; ++p) n.counts(p, f) = float((p * 7 + f * 13) % 97);
  }
  v.current_numor = 1;
}

void BM_Build_Reciprocal_Grid_128x128x100(benchmark::State& state) {
  load_scan();
  std::ostringstream out;
  for (auto _ : state) {
    pelv::Build_Reciprocal_Grid(out);
    benchmark::DoNotOptimize(pelv::detector_viewer.hkl_grid.data());
    // Emptied on each pass, or the text written to the stream would pile up over the iterations.
    out.str("");
  }
  fio::reset_states(fio::State_Scope::Program);
}
BENCHMARK(BM_Build_Reciprocal_Grid_128x128x100)->Unit(benchmark::kMillisecond);

void BM_Peer_Hkl_Of_Every_Pixel(benchmark::State& state) {
  load_scan();
  const murv::SXTAL_Numor& n = pelv::detector_viewer.sxtal_numors[0];
  for (auto _ : state) {
    float sum = 0;
    for (int32_t f = 1; f <= Frames; ++f)
      for (int32_t b = 1; b <= Pixels; ++b)
        for (int32_t a = 1; a <= Pixels; ++a) {
          murv::Vec3f z{};
          murv::Calc_Scan_Hkl(a, b, f, n, z);
          // The inverse UB matrix takes the scattering vector z back to h, k, l, since z = UB *
          // hkl.
          const murv::Vec3f hkl = murv::Current_UB_Inv * z;
          sum += hkl[0] + hkl[1] + hkl[2];
        }
    // The sum has no meaning of its own; using it keeps the compiler from dropping the loops.
    benchmark::DoNotOptimize(sum);
  }
  fio::reset_states(fio::State_Scope::Program);
}
BENCHMARK(BM_Peer_Hkl_Of_Every_Pixel)->Unit(benchmark::kMillisecond);

}  // namespace
