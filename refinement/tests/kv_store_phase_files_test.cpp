// The phase store against the control-file reader with the phase readers: deleting a phase of a
// hand-made four-phase file gives the model of the file without that phase's block, and a copied
// phase that of the file with the block repeated as a fifth phase, and the phase writer writes
// it as it writes that file's reading; special reflections (their
// parameters behind the earlier phases' ones), restraints with their atom numbers, integrated
// phases with domains, vectors and chiral fractions included.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kv_pcr_model_support.h"
#include "refinement/control_file/kv_pcr_output.h"
#include "refinement/control_file/kv_phase_reader.h"
#include "refinement/control_file/kv_phase_writer.h"
#include "refinement/store/kv_store.h"

namespace {

using kv::ph;
using kv::php;

using kv_test::expect_same_phases;
using kv_test::WholeModel;

// The file cut into its head, its phase blocks and its tail.
struct Pieces {
  std::string head;
  std::vector<std::string> phases;
  std::string tail;
};

Pieces cut(const std::string& text, int32_t nph) {
  const std::string mark =
      "!-------------------------------------------------------------------------------\n!  Data for PHASE";
  Pieces p;
  std::size_t at = text.find(mark);
  p.head = text.substr(0, at);
  for (int32_t k = 1; k <= nph; ++k) {
    const std::size_t next = k < nph ? text.find(mark, at + 1) : text.size();  // the last runs to the end
    p.phases.push_back(text.substr(at, next - at));
    at = next;
  }
  return p;
}

// The file with the given phase blocks, its phase count set (the first column of the multi
// layout's count line, the third of the single layout's job line).
std::string join(const Pieces& p, const std::vector<std::string>& phases) {
  std::string head = p.head;
  const std::string count_line = "!Nph Dum Ias Nre Cry Opt Aut\n";
  const std::size_t multi = head.find(count_line);
  const std::size_t at = multi != std::string::npos ? multi +
      count_line.size() : head.find('\n', head.find("!Job Npr Nph")) + 9;
  char nph[8];
  std::snprintf(nph, sizeof nph, "%4d", int(phases.size()));
  head.replace(at, 4, nph);
  std::string s = head;
  for (const std::string& b : phases) s += b;
  return s + p.tail;
}

// Every phase block as the writer writes it.
std::vector<std::string> written_blocks() {
  std::vector<std::string> v;
  for (int32_t k = 1; k <= kv::runc().Nph; ++k) {
    kv::PcrOutput out;
    kv::write_phase_block(out, k);
    EXPECT_FALSE(out.failed()) << "phase " << k;
    v.push_back(out.text());
  }
  return v;
}

class StorePhaseFiles : public kv_test::PcrTest {
 protected:
  void SetUp() override {
    PcrTest::SetUp();
    kv::bind_phase_readers(kv::pcr_phase_readers());
    make_files({"p1.dat", "p2.dat"});
    text_ = kv_test::fixture("phase_models.pcr");
    pieces_ = cut(text_, 4);
  }
  WholeModel read_model(const std::string& text) {
    EXPECT_TRUE(read(text)) << (kv_test::error_lines().empty() ? std::string("?") : kv_test::error_lines().front());
    return WholeModel::take();
  }
  // The model after the store's change, nph phases counted: as the expected file's reading
  // gives it, and written as that reading writes it.
  void expect_model_of(int32_t nph, const WholeModel& expected, const std::vector<std::string>& written) {
    const bool deleted = nph < kv::runc().Nph;
    kv::runc().Nph = nph;
    expect_same_phases(WholeModel::take(), deleted ? kv_test::with_freed_phase_slot(expected, nph + 1) : expected);
    const std::vector<std::string> blocks = written_blocks();
    EXPECT_EQ(blocks, written);
  }
  std::string text_;
  Pieces pieces_;
};

TEST_F(StorePhaseFiles, TheFileCutsIntoItsPhases) {
  EXPECT_EQ(join(pieces_, pieces_.phases), text_);
  ASSERT_TRUE(read(text_));
  EXPECT_EQ(kv::runc().Nph, 4);
  EXPECT_EQ(php(1, 1).Nsp_Ref, 3);
  EXPECT_EQ(php(2, 1).Nsp_Ref, 2);
  EXPECT_EQ(ph(2).Dis, 1);
}

TEST_F(StorePhaseFiles, DeletingAPhaseGivesTheFileWithoutIt) {
  for (int32_t ip = 1; ip <= 4; ++ip) {
    SCOPED_TRACE("delete phase " + std::to_string(ip));
    std::vector<std::string> rest = pieces_.phases;
    rest.erase(rest.begin() + (ip - 1));
    const std::string file = join(pieces_, rest);
    const WholeModel expected = read_model(file);
    const std::vector<std::string> written = written_blocks();
    read_model(text_);
    ASSERT_TRUE(kv::Delete_Phase(ip));
    expect_model_of(3, expected, written);
  }
}

// Magnetic phases: the domain sets of phases 1, 3 and 4 are numbered again behind a deleted
// owner, the basis functions of phase 5 follow the representations of the phases before it (the
// phase blocks written as the reading of the file without the deleted phase writes them),
// the run-wide values are those of the phases left (the CONTENT table of phase 1 included;
// Ias and Dum, which the profile-matching phase 2 sets on reading, stay as they were); with
// three sets owned an owner's copy is refused.
TEST_F(StorePhaseFiles, MagneticPhasesKeepTheirDomainSetsAndBasisFunctions) {
  kv_test::write_text("a.hkl", "reflections of phase 7\n CELL: 9.5 6.0 7.0 90.0 100.0 90.0\n");
  kv_test::write_text("b.hkl", "reflections of phase 8\n Group: P 2/m ; more\n");
  const std::string text = kv_test::fixture("phase_magnetic.pcr");
  const Pieces pieces = cut(text, 8);
  ASSERT_EQ(join(pieces, pieces.phases), text);
  for (int32_t ip = 1; ip <= 8; ++ip) {
    SCOPED_TRACE("phase " + std::to_string(ip));
    std::vector<std::string> rest = pieces.phases, more = pieces.phases;
    rest.erase(rest.begin() + (ip - 1));
    more.push_back(pieces.phases[std::size_t(ip - 1)]);
    const WholeModel without = read_model(join(pieces, rest));
    const std::vector<std::string> written = written_blocks();
    kv::Run_Controls run_without = kv::runc();
    read_model(text);
    run_without.Ias = kv::runc().Ias, run_without.Dum = kv::runc().Dum;
    ASSERT_TRUE(kv::Delete_Phase(ip));
    kv::runc().Nph = 7;
    expect_same_phases(WholeModel::take(), kv_test::with_freed_phase_slot(without, 8));
    EXPECT_EQ(written_blocks(), written);
    kv_test::expect_same_run(kv::runc(), run_without);
    const bool owner = ip == 1 || ip == 3 || ip == 4;
    const WholeModel repeated = owner ? WholeModel{} : read_model(join(pieces, more));
    kv::Run_Controls run_repeated = kv::runc();
    read_model(text);
    const WholeModel before = WholeModel::take();
    const kv::Run_Controls run_before = kv::runc();
    EXPECT_EQ(kv::Copy_Phase(ip), !owner);
    kv::runc().Nph = owner ? 8 : 9;
    expect_same_phases(WholeModel::take(), owner ? before : repeated);
    run_repeated.Nph = kv::runc().Nph;
    kv_test::expect_same_run(kv::runc(), owner ? run_before : run_repeated);
  }
}

TEST_F(StorePhaseFiles, ACopiedPhaseIsTheFileWithItsBlockRepeated) {
  for (int32_t ip = 1; ip <= 4; ++ip) {
    SCOPED_TRACE("copy phase " + std::to_string(ip));
    std::vector<std::string> more = pieces_.phases;
    more.push_back(pieces_.phases[std::size_t(ip - 1)]);
    const std::string file = join(pieces_, more);
    const WholeModel expected = read_model(file);
    const std::vector<std::string> written = written_blocks();
    read_model(text_);
    ASSERT_TRUE(kv::Copy_Phase(ip));
    expect_model_of(5, expected, written);
  }
}

}  // namespace
