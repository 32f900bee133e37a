// Shared set-up of the control-file reader's tests: a temporary job directory, the control
// file as unit 1, stand-ins for the phase readers and the resolution-file reader, and the
// error record as lines.
//
// The phase stand-in reads what the phase readers will read in its place: a name line, a
// header "Nat Jbt Irf Isy" (Irf of pattern 1), Nat atom lines "label x y z" and one line
// "scale code" (phase slot 1 of pattern 1).
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kv_test_support.h"
#include "murvlib/murv_string_utilities.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/control_file/kv_pcr_lines.h"
#include "refinement/control_file/kv_pcr_reader.h"
#include "refinement/run/kv_run.h"
#include "murvlib/tests/test_support.h"

namespace kv_test {

inline std::string fixture(const std::string& name) { return read_text(murv_test::data_path("pcr/") + name); }

// Texts replaced in a control file: the first occurrence of each first text by its second.
using TextEdits = std::vector<std::pair<std::string, std::string>>;

// The text with the edits made in order; an edit whose text is not there fails the test.
inline std::string edited(std::string text, const TextEdits& edits) {
  for (const auto& [from, to] : edits) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos) {
      ADD_FAILURE() << "not in the text: " << from;
      continue;
    }
    text.replace(at, from.size(), to);
  }
  return text;
}

inline void bind_phase_stand_ins() {
  kv::PcrPhaseReaders& r = kv::pcr_phase_readers();
  r.Read_Phase_Commands = [](int32_t k) {
    kv::Phase_Controls& f = kv::ph(k);
    if (!kv::pcr_text_line(f.Phase_Name, kv::PcrSkip::Bang, true)) {
      kv::pcr_end_of_file("phase name");
      return;
    }
    int32_t nat = 0;
    if (!kv::pcr_typed_line("iiii", nat, f.Jbt, kv::php(k, 1).Irf, f.Isy)) return;
    if (nat < 0 || nat > 10) kv::pcr_limit_error("stand-in atoms", 10);
    else f.Nat = nat;
  };
  r.Read_Atom_Lines = [](int32_t k, int32_t& nat) {
    int32_t first = 0;
    for (int32_t q = 1; q < k; ++q) first += kv::ph(q).Nat;
    for (int32_t i = 1; i <= nat; ++i) {
      kv::Atom_Record& a = kv::atom(first + i);
      kv::Param_State& p = kv::params();
      if (!kv::pcr_typed_line("4fff", a.Atom_Label, p.Atom_Values(first + i, 1), p.Atom_Values(first + i, 2),
                              p.Atom_Values(first + i, 3)))
        return;
    }
  };
  r.Read_Phase_Lines = [](int32_t k) {
    kv::pcr_typed_line("ff", kv::params().Phase_Values(k, 1, 1), kv::params().Phase_Codes(k, 1, 1));
  };
  r.Read_Phase_Restraints = [](int32_t) {};
}

// What a resolution file of the tests gives, per pattern.
struct IrfStandIn {
  bool wave = false, cthm = false, rpolarz = false, range = false;
  float lambda1 = 0, lambda2 = 0, ratio = 0, cthm_value = 0, rpolarz_value = 0;
  float thmin = 0, step = 0, thmax = 0;
  float two_theta = 0, dtt1 = 0, dtt2 = 0, dtt1t = 0, dtt2t = 0;
  bool fail = false;
};

// A single-layout control file built from its parts, each a block of lines (empty parts are
// left out); the job and output lines by column name.
struct SingleFile {
  std::string title = "Test file";
  std::vector<int32_t> job = std::vector<int32_t>(19, 0);
  std::string weights;
  std::vector<int32_t> output = std::vector<int32_t>(17, 0);
  std::string after_output;
  std::string wavelength = " 1.540560 1.544390 0.5 40.0 8.0 0.91 0.0 60.0 0.0 0.0";
  std::string vary_fix;
  std::string cycle = "  5 0.1 1.0 1.0 1.0 1.0  10.0 0.05 120.0 0.0 0.0";
  std::string points;
  std::string refined = "  0";
  std::string instrument = " 0.0 0.0 0.0 0.0 0.0 0.0 1.5406 0.0 0";
  std::string background = " 1 2 3 4 5 6\n 0 0 0 0 0 0";
  std::string phase = "Phase\n 0 3 0 0\n 1.0 0.0";
  std::string trailing;
  std::string tail;

  SingleFile() { set("Nph", 1); }
  static int32_t job_column(const std::string& name) {
    static const char* names[] = {"Job", "Npr", "Nph", "Nba", "Nex", "Nsc", "Nor", "Dum", "Iwg", "Ilo",
                                  "Ias", "Res", "Ste", "Nre", "Cry", "Uni", "Cor", "Opt", "Aut"};
    for (int32_t i = 0; i < 19; ++i)
      if (name == names[i]) return i;
    return -1;
  }
  static int32_t output_column(const std::string& name) {
    static const char* names[] = {"Ipr", "Ppl", "Ioc", "Mat", "Pcr", "Ls1", "Ls2", "Ls3", "NLI",
                                  "Prf", "Ins", "Rpa", "Sym", "Hkl", "Fou", "Sho", "Ana"};
    for (int32_t i = 0; i < 17; ++i)
      if (name == names[i]) return i;
    return -1;
  }
  SingleFile& set(const std::string& column, int32_t v) {
    const int32_t j = job_column(column);
    if (j >= 0) job[std::size_t(j)] = v;
    else output[std::size_t(output_column(column))] = v;
    return *this;
  }
  static std::string ints(const std::vector<int32_t>& v) {
    std::string s;
    for (int32_t x : v) s += " " + std::to_string(x);
    return s;
  }
  std::string text() const {
    std::string s;
    for (const std::string& part : {title, ints(job), weights, ints(output), after_output, wavelength, vary_fix,
                                    cycle, points, refined, instrument, background, phase, trailing, tail})
      if (!part.empty()) s += part + "\n";
    return s;
  }
};

class PcrTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    saved_readers_ = kv::pcr_phase_readers();
    bind_phase_stand_ins();
    irf_.assign(kv::NPATT + 1, IrfStandIn{});
    kv::pattern_irf_reader() = [this](int32_t n) { apply_irf(n); };
    kv::front().File_Code(0) = "job";
  }
  void TearDown() override {
    kv::pcr_phase_readers() = saved_readers_;
    kv::pattern_irf_reader() = nullptr;
    EngineTest::TearDown();
  }

  void apply_irf(int32_t n) {
    const IrfStandIn& s = irf_[std::size_t(n)];
    if (s.fail) {
      kv::run().Run_Error.set(" => Error in the resolution file");
      return;
    }
    kv::Pattern_Controls& c = kv::pat(n);
    kv::Data_State& d = kv::data();
    d.Irf_Wave(n) = s.wave;
    d.Irf_Cthm(n) = s.cthm;
    d.Irf_Rpolarz(n) = s.rpolarz;
    d.Irf_Range(n) = s.range;
    if (s.wave) {
      c.Lambda_Pair(1) = s.lambda1;
      c.Lambda_Pair(2) = s.lambda2;
      c.Lambda_Weight(2) = s.ratio;
    }
    if (s.cthm) c.Cthm = s.cthm_value;
    if (s.rpolarz) c.Rpolarz = s.rpolarz_value;
    if (s.range) {
      c.Thmin = s.thmin;
      c.Step = s.step;
      c.Thmax = s.thmax;
    }
    d.Irf_Two_Theta(n) = s.two_theta;
    d.Dtt1_i(n) = s.dtt1;
    d.Dtt2_i(n) = s.dtt2;
    d.Dtt1t_i(n) = s.dtt1t;
    d.Dtt2t_i(n) = s.dtt2t;
  }

  // Files the control file names.
  void make_files(std::initializer_list<const char*> names) {
    for (const char* n : names) write_text(n, "x\n");
  }

  // Reads the text as job.pcr through Read_Pcr_File; true when it read without error.
  bool read(const std::string& text, std::optional<int32_t> mode = std::nullopt) {
    write_text("job.pcr", text);
    EXPECT_TRUE(kv::front().Units.open(kv::Unit_Pcr, "job.pcr", fio::OpenMode::Old).ok());
    kv::Read_Pcr_File(mode);
    kv::front().Units.close(kv::Unit_Pcr);
    return murv::findfmt_error_code == 0 && !kv::Run_Failed();
  }

  Temp_Dir dir_;
  EnvVar no_dimension_dir_{"KORVALIN", nullptr};
  std::vector<IrfStandIn> irf_;
  kv::PcrPhaseReaders saved_readers_;
};

}  // namespace kv_test
