// Reciprocal vectors of every pixel of a scan: Calc_Scan_Hkl over 100 frames of a 128 x 128
// flat detector (1,638,400 calls), as the detector viewer maps a numor into reciprocal space.
#include <benchmark/benchmark.h>

#include "murvlib/murv_diffractometer_geometry.h"
#include "murvlib/murv_library.h"

namespace {

void BM_CalcScanHkl_100_Frames_128x128(benchmark::State& state) {
  murv::reset_all();
  murv::Set_UB_Matrix(1.1f, fio::Mat3f::from_rows({{{0.12f, 0.01f, 0}, {0, 0.15f, 0.02f}, {0.01f, 0, 0.09f}}}));
  murv::Set_Frame_Codes(488.0f, 2.0f, 2.0f, 128, 128, murv::Detector_Flat);
  murv::SXTAL_Numor numor;
  numor.scan_type = "omega";
  numor.angles = {10.0f, 25.0f, 0.0f, 45.0f, 0.0f};
  numor.n_frames = 100;
  numor.frame_values.allocate_extents({4, 100});
  for (int32_t f = 1; f <= 100; ++f) numor.frame_values(4, f) = -5.0f + 0.1f * float(f);
  murv::Vec3f z1{};
  for (auto _ : state) {
    for (int32_t f = 1; f <= 100; ++f)
      for (int32_t iz = 0; iz < 128; ++iz)
        for (int32_t ix = 0; ix < 128; ++ix) {
          murv::Calc_Scan_Hkl(iz, ix, f, numor, z1);
          benchmark::DoNotOptimize(z1);
        }
  }
  state.SetItemsProcessed(state.iterations() * 100 * 128 * 128);
  murv::reset_all();
}
BENCHMARK(BM_CalcScanHkl_100_Frames_128x128)->Unit(benchmark::kMillisecond);

}  // namespace
