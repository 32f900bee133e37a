// Shared set-up of the phase-reader tests: the defaults of a reading, a control-file text bound
// as the input, the phase readers run in the phase loop's order, and the error record's lines.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "kv_test_support.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_string_utilities.h"
#include "refinement/control_file/kv_atom_lines.h"
#include "refinement/state/kv_defaults.h"
#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/control_file/kv_pcr_lines.h"
#include "refinement/control_file/kv_phase_reader.h"

namespace kv_test {

// The error record's last line when it names line n.
inline std::string at_line(int32_t n) { return fio::trim(kv::pcr_check_line(n)); }

class PhaseReaderTest : public EngineTextTest, public BoundText {
 protected:
  void SetUp() override {
    EngineTextTest::SetUp();
    murv::crystallographic_symmetry_state.reset();
    kv::Set_Default_Values();
    single_pattern();
  }
  void TearDown() override {
    binding_.reset();
    EngineTextTest::TearDown();
  }
  // One pattern in the single-pattern layout, profile refinement of a constant-wavelength
  // pattern with pseudo-Voigt peaks.
  static void single_pattern() {
    kv::dims().npatt = 1;
    kv::runc().Old_Format_Flag = true;
    kv::runc().Nph = 1;
    kv::pat(1).Job = 0;
    kv::pat(1).Npr = 5;
  }
  static void patterns(int32_t n) {
    kv::dims().npatt = n;
    kv::runc().Old_Format_Flag = false;
    for (int32_t i = 1; i <= n; ++i) kv::pat(i).Npr = 5;
  }
  // The phase loop's steps for phase p.
  static bool read_phase(int32_t p) {
    kv::Read_Phase_Commands(p);
    if (!kv::pcr_ok()) return false;
    const int32_t jbt = std::abs(kv::ph(p).Jbt);
    if (jbt != 3 && !(jbt == 2 && kv::ph(p).Nat == 0)) {
      int32_t phase = p, nat = kv::ph(p).Nat;
      kv::Read_Atom_Lines(phase, nat);
      if (!kv::pcr_ok()) return false;
    }
    kv::Read_Phase_Lines(p);
    if (!kv::pcr_ok()) return false;
    kv::Read_Phase_Restraints(p);
    return kv::pcr_ok();
  }
  static float value(int32_t slot, int32_t p = 1, int32_t n = 1) { return kv::params().Phase_Values(p, slot, n); }
  static float code(int32_t slot, int32_t p = 1, int32_t n = 1) { return kv::params().Phase_Codes(p, slot, n); }
  int32_t line_number() const { return murv::findfmt_line_number; }
};

// The profile lines of one pattern: scale, half widths, cell and orientation with their codes.
inline std::string profile_lines(const std::string& cell = "5.0 6.0 7.0 90.0 100.0 90.0",
                                 const std::string& scale = "1.0 0.5 0.0 0.0 0.0 0.0 0") {
  return "!  Scale Shape1 Bov Str1 Str2 Str3 Strain-Model\n" + scale + "\n 11.0 0.0 0.0 0.0 0.0 0.0\n" +
         "!  U V W X Y GauSiz LorSiz Size-Model\n 0.01 -0.02 0.03 0.0 0.0 0.0 0.0 0\n 0 0 0 0 0 0 0\n" +
         "!  a b c alpha beta gamma\n " + cell + "\n 21.0 31.0 41.0 0.0 51.0 0.0\n" +
         "!  Pref1 Pref2 Asy1 Asy2 Asy3 Asy4\n 0 0 0 0 0 0\n 0 0 0 0 0 0\n";
}

// A single-pattern phase: name, header (Jbt 0 unless given), symbol, profile lines.
inline std::string simple_phase(const std::string& header = "0 0 0 0.0 0.0 1.0 0 0 0 0 0 0.0 0 5 0",
                                const std::string& symbol = "P 21/c", const std::string& lines = profile_lines()) {
  return "Phase\n!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth ATZ Nvk Npr More\n " + header + "\n" + symbol +
         "\n" + lines;
}

}  // namespace kv_test
