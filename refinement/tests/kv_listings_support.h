// Shared set-up of the results-listing tests: small refinement arrays, the run's listing
// units opened in a scratch directory, a one-phase one-pattern model and recording
// stand-ins for the routines of other modules that the listing calls.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "refinement/listings/kv_listing_state.h"
#include "refinement/listings/kv_results.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/tests/kv_cycle_support.h"
#include "refinement/tests/kv_test_support.h"
#include "runtime/format.h"

namespace kv_test {

class ListingTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    allocate_small_arrays(200, 50, 40, 10);
    kv::front().File_Code(0) = "job";
    calls.clear();
    kv::ListingLinks& l = kv::listing_links();
    l = kv::ListingLinks{};
    // The stand-ins say where they were called, on the units their switches open.
    l.Rfactor_Stats_Pattern = [this](int32_t p) { calls.push_back("stats " + std::to_string(p)); };
    l.Write_Reliability_Factors = [this](int32_t p, bool o, bool f, int32_t c, std::string_view m) {
      calls.push_back("reliability " + std::to_string(p) + " " + std::string(m) + " " + std::to_string(c));
      if (o) put(kv::Unit_Listing, "[reliability " + std::to_string(p) + "]");
      if (f) put(kv::Unit_Summary, "[reliability " + std::to_string(p) + "]");
      if (f) put(2, "RFAC");
    };
    l.Calc_Rfactors_Phase = [this](int32_t o, int32_t c) {
      calls.push_back("rfactors " + std::to_string(o) + " " + std::to_string(c));
    };
    l.Fourier_Filter_Background = [this](int32_t p, int32_t n) {
      calls.push_back("fourier " + std::to_string(p) + " " + std::to_string(n));
    };
    l.Write_Magnetic_Results = [this](int32_t nat, int32_t phase, int32_t offset, int32_t&, bool spherical, bool o,
                                      bool f, fio::Array<kv::Logical1, 1>&) {
      calls.push_back("magnetic " + std::to_string(nat) + " " + std::to_string(phase) + " " + std::to_string(offset) +
                      " " + std::to_string(spherical) + std::to_string(o) + std::to_string(f));
      if (o) put(kv::Unit_Listing, "[magnetic]");
    };
    l.Write_Profile_Params = [this](int32_t p, int32_t phase, int32_t&, bool o, bool f,
                                    fio::Array<kv::Logical1, 1>&) {
      calls.push_back("profile " + std::to_string(p) + " " + std::to_string(phase));
      if (o) put(kv::Unit_Listing, "[profile]");
      if (f) put(kv::Unit_Summary, "[profile]");
      if (f) put(2, "PROF");
    };
    base_model();
  }
  void TearDown() override {
    kv::close_run_units();
    kv::listing_links() = kv::ListingLinks{};
    EngineTest::TearDown();
  }
  static void put(int32_t unit, const std::string& line) {
    if (fio::Unit* u = kv::run_unit(unit)) u->out() << line << '\n';
  }

  // One refined constant-wavelength pattern and one nuclear phase of one atom "Fe1".
  static void base_model() {
    kv::Run_Controls& rc = kv::runc();
    rc.Nph = 1, rc.NCY = 5, rc.Sho = 0, rc.Rpa = 1;
    rc.R_at = rc.R_an = rc.R_pr = rc.R_gl = 1.0f;
    kv::Pattern_Controls& c = kv::pat(1);
    c.Pattern_Refine_Flag = 1;
    c.Bkg_Sign = 1;
    c.Lambda_Pair(1) = c.Lambda_Pair(2) = 1.5406f;
    kv::Phase_Controls& f = kv::ph(1);
    f.Nat = 1;
    f.Phase_Name = "Test phase";
    f.Spg_Symbol = "P m -3 m";
    kv::php(1, 1).Contrib = 1;
    kv::NREF(1, 1) = 42;
    kv::Atom_Record& a = kv::atom(1);
    a.Atom_Label = "Fe1";
    a.Spc = 1;
    a.Mult = 1;
    kv::Param_State& pr = kv::params();
    pr.Atom_Values(1, 1) = 0.125f, pr.Atom_Values(1, 2) = 0.25f, pr.Atom_Values(1, 3) = 0.375f;
    pr.Atom_Values(1, 4) = 0.5f, pr.Atom_Values(1, 5) = 1.0f;
    pr.Global_Values(14, 1) = 100.0f;
    // x (1), B (2), the zero point (3) and the first background coefficient (4), with
    // shifts and variances of exact binary fractions.
    refine_atom(1, 1, 1, 1.0f, 0.0078125f, 1.0f / 16777216.0f);
    refine_atom(1, 4, 2, 1.0f, 0.0390625f, 1.0f / 1024.0f);
    refine_global(1, 1, 3, 1.0f, -0.001953125f, 1.0f / 1048576.0f);
    refine_global(1, 14, 4, 1.0f, 1.5f, 0.25f);
    kv::codes().Refined_Count = 4;
    kv::cycle().Chi2_Global = 1.25f;
  }
  static void set_param(int32_t p, float vx, float var) {
    kv::arrays().VX(p) = vx;
    kv::arrays().RJAC(p, p) = var;
  }
  static void refine_atom(int32_t i, int32_t k, int32_t p, float m, float vx, float var) {
    kv::params().Atom_Numbers(i, k) = p;
    kv::params().Atom_Codes(i, k) = m;
    set_param(p, vx, var);
  }
  static void refine_global(int32_t pt, int32_t k, int32_t p, float m, float vx, float var) {
    kv::params().Global_Numbers(k, pt) = p;
    kv::params().Global_Codes(k, pt) = m;
    set_param(p, vx, var);
  }

  // The listing units of the run: .out and .sum, and .rpa.
  static void open_units() {
    kv::Open_Run_File(2, 1, 0);
    kv::Open_Run_File(4, 1, 0);
  }
  // The files after the units are closed.
  static std::vector<std::string> file(const std::string& ext) {
    kv::close_run_units();
    return split_lines(read_text("job." + ext));
  }
  struct Files {
    std::vector<std::string> out, sum, rpa;
  };
  // One call of the listing with fresh units.
  static Files run_cycle(int32_t cycle, int32_t status = 0) {
    open_units();
    kv::Write_Refinement_Results(cycle, status);
    Files f;
    f.out = file("out");
    f.sum = split_lines(read_text("job.sum"));
    f.rpa = split_lines(read_text("job.rpa"));
    std::filesystem::remove("job.out");
    std::filesystem::remove("job.sum");
    std::filesystem::remove("job.rpa");
    return f;
  }

  Temp_Dir dir_;
  std::vector<std::string> calls;
};

// n copies of c.
inline std::string rep(char c, std::size_t n) { return std::string(n, c); }
// A text padded with blanks to w columns.
inline std::string pad(const std::string& s,
                       std::size_t w) { return s + std::string(w > s.size() ? w - s.size() : 0, ' '); }

}  // namespace kv_test
