// Shared set-up of the end-of-run tests: a small job (patterns of 41 points with one peak per
// reflection, one phase) as the cycles leave it, the listings open, and recording stand-ins
// bound for every writer of other modules.
#pragma once

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "refinement/listings/kv_end_of_run.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "refinement/tests/kv_cycle_support.h"
#include "refinement/tests/kv_test_support.h"

namespace kv_test {

// Base of the end-of-run tests. A test calls make_job, then record_writers if it looks at the
// calls, then changes single settings, runs the output and compares calls, listing_text or the
// files in dir. Settings made before make_job may be overwritten by it, except points, which it
// reads.
class EndOfRunTest : public EngineTest {
 protected:
  static constexpr int32_t Npts = 41;

  // The links are global and the recorders hold a pointer to this fixture, so they are replaced
  // before the fixture goes away. The units are closed while dir still exists, as members are
  // destroyed only after TearDown.
  void TearDown() override {
    kv::close_run_units();
    kv::front().Units.close_all();
    kv::end_of_run_links() = kv::EndOfRunLinks{};
    EngineTest::TearDown();
  }

  // npatt refined patterns (2theta 10 to 14 by 0.1, background 100, one pseudo-Voigt peak of
  // area 50 per reflection), phase 1 with reflections at the positions given, the listings open.
  void make_job(int32_t npatt, const std::vector<float>& positions = {11.0f, 12.5f}, int32_t nref_max = 16) {
    kv::front().File_Code(0) = "job";
    // Entry 0 is the code of the job, the entries from 1 on are those of the patterns.
    for (int32_t p = 1; p <= npatt; ++p) kv::front().File_Code(p) = "data";
    // With the default of 56 points this gives 64 rows, the number the array dimension test
    // expects. The reflection rows grow with the list of positions, so a long list needs no larger
    // nref_max.
    allocate_small_arrays(points + 8, std::max(nref_max, int32_t(positions.size()) + 2), 8, 16, npatt);
    kv::Run_Controls& r = kv::runc();
    r.Nph = 1;
    r.Pcr = 1;
    // So large that the final Chi2 of 2 stays far below 1.2 times the initial one; a test that
    // does not change it gets the normal update of the control file.
    r.Current_Global_Chi2 = 1.0e8f;
    r.Pcr_Title = "COMM small job";
    kv::cycle().Chi2_Global = 2.0f;
    kv::ph(1).Phase_Name = "phase one";
    kv::ph(1).Spg_Symbol = "P m -3 m";
    kv::ph(1).ATZ = 100.0f;
    kv::Refinement_Arrays& a = kv::arrays();
    for (int32_t p = 1; p <= npatt; ++p) {
      make_pattern(p, 10.0f, 0.1f, Npts);
      // The axis goes on with the same step through the rows behind the pattern: row 42 is at
      // 14.1. A test that raises NPTS up to points thus finds valid positions there.
      for (int32_t i = Npts + 1; i <= points; ++i) a.TXV(i, p) = 10.0f + 0.1f * float(i - 1);
      kv::Pattern_Controls& c = kv::pat(p);
      c.Ioc = 1;
      c.Lambda_Pair(1) = 1.5406f;
      kv::data().YMAX(p) = 200.0f;
      kv::Phase_Pattern_Controls& pp = kv::php(1, p);
      pp.Contrib = 1;
      pp.Npr = 5;
      pp.Brind = 1.0f;
      pp.Cell_Volume(1) = 64.0f;
      // A cubic cell of 4 by 4 by 4 with right angles, in agreement with the volume of 64 above.
      for (int32_t i = 1; i <= 6; ++i) pp.Cell_Patt(i) = i <= 3 ? 4.0f : 90.0f;
      kv::params().Phase_Values(1, kv::PS_Scale, p) = 2.0f;
      kv::params().Phase_Values(1, kv::PS_Shape1, p) = 0.5f;
      kv::NREF(1, p) = int32_t(positions.size());
      for (int32_t k = 1; k <= int32_t(positions.size()); ++k) {
        // Phase 1, wave 1 and the indices k 0 0, so each reflection has a code of its own.
        a.IREFS(k, p) = kv::irefs_code(1, 1, k, 0, 0);
        a.REFS(k, 1, p) = 0.3f;
        a.REFS(k, 2, p) = positions[std::size_t(k - 1)];
        a.REFS(k, 3, p) = 1.0f;
        // Bragg's law, d = lambda / (2 sin theta): 0.7703 is half the wavelength 1.5406, and
        // dividing by 114.59155 (360/pi) turns 2theta in degrees into theta in radians. A position
        // of 11.0 gives d of about 8.04.
        a.REFS(k, 4, p) = 0.7703f / std::sin(positions[std::size_t(k - 1)] / 114.59155f);
        a.FF(k, p) = 25.0f;
        a.CORR(k, p) = 1.0f;
        a.MLT(k, p) = 6;
      }
      for (int32_t i = 1; i <= Npts; ++i) {
        const float x = a.TXV(i, p);
        float y = 0;
        // The width 0.3 is the one stored in REFS(k, 1, p), so the profile and the reflection list
        // agree.
        for (float t : positions) y += 50.0f * pv(x - t, 0.3f, 0.5f);
        a.YC(i, p) = y;  // without background, as the cycles leave it
        a.BK(i, p) = 100.0f;
        // The observed peaks are 10 % higher than the calculated ones, which keeps the difference
        // curve from being zero under the peaks.
        a.Y(i, p) = 100.0f + 1.1f * y;
        // Counting statistics: the variance of a count is the count itself.
        a.VAR(i, p) = a.Y(i, p);
        a.KR(i, p) = 1;
      }
    }
    kv::Open_Run_File(2, 1, 1);
  }

  // Pseudo-Voigt of unit area with full width H at half maximum and Lorentzian share eta. The
  // constants are 2 sqrt(ln 2 / pi) and 4 ln 2 for the Gaussian and 2/pi for the Lorentzian. At x
  // = H/2, t is 0.25 and both parts are at half their height, whatever eta is.
  static float pv(float x, float H, float eta) {
    const float t = x * x / (H * H);
    return ((1.0f - eta) * 0.9394373f * std::exp(-2.7725887f * t) + eta * 0.63661977f / (1.0f + 4.0f * t)) / H;
  }

  // Binds a recording stand-in for every writer; each call is kept as its name and arguments.
  void record_writers() {
    kv::EndOfRunLinks& l = kv::end_of_run_links();
    // rec keeps the pointer to the fixture. The recorders below capture by value, which copies rec
    // and n into them, because both are locals that end with this function.
    auto rec = [this](const std::string& s) { calls.push_back(s); };
    // Joins its arguments with commas through a fold over the comma operator: n(1, 2, 0) gives
    // "1,2,0".
    auto n = [](auto... v) {
      std::ostringstream o;
      bool first = true;
      ((o << (first ? "" : ",") << v, first = false), ...);
      return o.str();
    };
    l.Write_New_Pcr = [=](int32_t s, int32_t d) {
      // Pcr is read at the moment of the call, so the text shows whether the update rule had
      // already switched it to 2.
      rec("Write_New_Pcr(" + n(s, d) + ") Pcr " + std::to_string(kv::runc().Pcr));
      return true;
    };
    l.Write_Pgf_Sintl = [=](int32_t q, int32_t r, int32_t a,
                            int32_t b) { rec("Write_Pgf_Sintl(" + n(q, r, a, b) + ")"); };
    l.Write_Anomalous_Prf = [=](int32_t q, int32_t r, int32_t a) { rec("Write_Anomalous_Prf(" + n(q, r, a) + ")"); };
    l.Write_Mode_Structures = [=](int32_t k, int32_t nat) { rec("Write_Mode_Structures(" + n(k, nat) + ")"); };
    l.Write_Magdom_Studio_Files = [=](int32_t k) { rec("Write_Magdom_Studio_Files(" + n(k) + ")"); };
    l.Write_Spr_File = [=](int32_t p, int32_t m) { rec("Write_Spr_File(" + n(p, m) + ")"); };
    l.write_scene_files = [=] { rec("write_scene_files"); };
    l.close_scene_files = [=] { rec("close_scene_files"); };
    l.Write_Cfl_And_Distances = [=](int32_t k) { rec("Write_Cfl_And_Distances(" + n(k) + ")"); };
    l.Write_Shelx_Ins = [=](int32_t p) { rec("Write_Shelx_Ins(" + n(p) + ")"); };
    l.Write_Fourier_Template = [=](int32_t p) { rec("Write_Fourier_Template(" + n(p) + ")"); };
    l.Write_Superflip_Input = [=](int32_t p) { rec("Write_Superflip_Input(" + n(p) + ")"); };
    l.Write_Edma_Input = [=](int32_t p) { rec("Write_Edma_Input(" + n(p) + ")"); };
    l.Laue_Statistics = [=](int32_t p, int32_t k, int32_t m,
                            int32_t c) { rec("Laue_Statistics(" + n(p, k, m, c) + ")"); };
    l.Sxtal_Statistics = [=](int32_t p, int32_t k, int32_t m,
                             int32_t c) { rec("Sxtal_Statistics(" + n(p, k, m, c) + ")"); };
    // The two integer results are set to 1 for the caller; the four float references are left as
    // they came. Float arguments are not recorded here or in the other recorders, so the expected
    // texts need no float formatting.
    l.Write_Mic_File = [=](int32_t p, int32_t k, float, float, float&, float&, float&, float&, int32_t& a, int32_t& b) {
      rec("Write_Mic_File(" + n(p, k) + ")");
      a = b = 1;
    };
    l.Write_Size_File = [=](int32_t k, int32_t p) { rec("Write_Size_File(" + n(k, p) + ")"); };
    l.Write_Strain_File = [=](int32_t k, int32_t p) { rec("Write_Strain_File(" + n(k, p) + ")"); };
    l.Write_Extracted_Intensities = [=](int32_t m, int32_t k, int32_t p) {
      rec("Write_Extracted_Intensities(" + n(m, k, p) + ")");
    };
    l.Write_Density_Map = [=](int32_t k, int32_t o, int32_t m) { rec("Write_Density_Map(" + n(k, o, m) + ")"); };
    l.Write_Atom_Coordinates = [=](int32_t k, int32_t o) { rec("Write_Atom_Coordinates(" + n(k, o) + ")"); };
    l.Write_Calc_File = [=](int32_t p, float) { rec("Write_Calc_File(" + n(p) + ")"); };
    l.Write_Pl1_Pl2_A = [=](int32_t p, int32_t m, float, float) { rec("Write_Pl1_Pl2_A(" + n(p, m) + ")"); };
    l.Write_Pl1_Pl2_B = [=](int32_t p, int32_t m, float, float) { rec("Write_Pl1_Pl2_B(" + n(p, m) + ")"); };
    l.Write_Pl1_Pl2_C = [=](int32_t p, int32_t m, float, float) { rec("Write_Pl1_Pl2_C(" + n(p, m) + ")"); };
    l.Write_Grace_File = [=](int32_t p, int32_t m, float, int32_t q) { rec("Write_Grace_File(" + n(p, m, q) + ")"); };
    l.Write_Prf_Header = [=](int32_t p, int32_t v, int32_t m, float,
                             float) { rec("Write_Prf_Header(" + n(p, v, m) + ")"); };
    l.Write_Igor_File = [=](int32_t p, int32_t m, int32_t q,
                            int32_t r) { rec("Write_Igor_File(" + n(p, m, q, r) + ")"); };
    l.Write_Prf_File = [=](int32_t p, int32_t m, int32_t v, float,
                           float) { rec("Write_Prf_File(" + n(p, m, v) + ")"); };
    l.Write_Prf_Columns = [=](int32_t p) { rec("Write_Prf_Columns(" + n(p) + ")"); };
    // s and d are references the writer could change; here they are only recorded, so the text
    // shows the values handed in by the caller.
    l.Line_Printer_Plot = [=](int32_t p, int32_t& s, int32_t& d) { rec("Line_Printer_Plot(" + n(p, s, d) + ")"); };
    l.Write_Mstf_File = [=](int32_t p, int32_t m, int32_t k) { rec("Write_Mstf_File(" + n(p, m, k) + ")"); };
    l.Analysis_Of_Refinement = [=](int32_t p, int32_t k, int32_t m, std::span<const float>, std::span<const float>,
                                   std::span<const float>, std::span<const float>) {
      rec("Analysis_Of_Refinement(" + n(p, k, m) + ")");
    };
    l.Write_Structure_Cif = [=](std::string_view name, int32_t k, int32_t p) {
      rec("Write_Structure_Cif(" + std::string(name) + "," + n(k, p) + ")");
    };
    l.Write_Powder_Cif = [=](std::string_view name, int32_t p) {
      rec("Write_Powder_Cif(" + std::string(name) + "," + n(p) + ")");
    };
    l.Write_Phase_Contributions = [=](int32_t p, int32_t k) { rec("Write_Phase_Contributions(" + n(p, k) + ")"); };
  }

  std::string listing_text() {
    // Closing the unit brings buffered lines to the file before it is read. The listing is closed
    // afterwards, so this belongs behind the last call that writes to it.
    kv::front().Units.close(kv::Unit_Listing);
    return dir.read("job.out");
  }

  Temp_Dir dir;
  // Grows with every recorded call; a test that runs several cases clears it between them.
  std::vector<std::string> calls;
  // Read by make_job for the allocation and the axis, so a test that needs more rows sets it
  // before that call.
  int32_t points = 56;  // the rows of the point arrays (the pattern uses the first Npts)
};

}  // namespace kv_test
