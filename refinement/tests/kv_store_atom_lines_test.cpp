// The phase store against the atom-line reader and writer: after deleting phase 2 of three the
// atom lines written for the remaining phases are those of the file with phases 1 and 3, and
// after a copy those of the file with the source's block repeated (a deletion also read back
// and written again); symmetry modes and SASH atoms included (a SASH atom keeps its record
// wherever it moves, the records numbered in atom order as the reader numbers them).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kv_atom_blocks_support.h"
#include "kv_test_support.h"
#include "murvlib/murv_string_utilities.h"
#include "refinement/control_file/kv_atom_lines.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/control_file/kv_pcr_lines.h"
#include "refinement/control_file/kv_pcr_output.h"
#include "refinement/state/kv_state.h"
#include "refinement/store/kv_store.h"
#include "runtime/line_reader.h"

namespace {

struct PhaseBlock {
  int32_t Jbt, nat;
  std::string text;
};

// Phase 1 has the symmetry modes (their table is sized by phase 1).
const PhaseBlock Modes{6, 1, R"(Ti1  TI   0.0 0.0 0.0 0.5 1.0 0 0 0 0
  0.0 0.0 0.0 0.0 0.0
V_MODES 2
   1 Ti1    GM4-        0.1 0.0 0.0 1.0
   2 Ti1    X5+         0.0 0.25 -0.25 0.5
A_MODES 2
  A1_GM4-  0.01 11.0
  A2_X5+   0.0 0.0
)"};
const PhaseBlock Sash_Pair{0, 3, R"(O1   O    0.1 0.25 -0.5 0.5 1.0 0 0 0 0 # apical
  11.0 21.0 0.0 0.0 0.0
)" + std::string(kv_test::Sash_Atoms)};
const PhaseBlock Sash_One{0, 2, R"(Fe1  FE   0.0 0.0 0.0 0.3 0.5 1 4 2 1
  0.0 0.0 0.0 0.0 0.0
  0.001 0.002 0.003 0.0 -0.0005 0.0001
  31.0 41.0 51.0 0.0 0.0 0.0
S3   SASH 0.3 0.3 0.3 0.5 1.0 0 0 4 0
  0.0 0.0 0.0 0.0 0.0
  0.0 0.0 0.0 0.0 0.0 0.0 0.0
  0.0 0.0 0.0 0.0 0.0 0.0 0.0
  0.0 0.0 0.0 0.0 0.0 0.0 0.0
  0.0 0.0 0.0 0.0 0.0 0.0 0.0
ylmp 2 1.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 1.0
  1 1 0 2 0 2
  0.5 0.25
  0.0 0.0
)"};

class StoreAtomLines : public kv_test::EngineTextTest {
 protected:
  // A fresh state holding the phases, read one after another by the atom-line reader.
  void read_phases(const std::vector<PhaseBlock>& blocks) {
    kv::reset_run_state();
    murv::string_utilities_state.reset();
    kv::runc().Nph = int32_t(blocks.size());
    for (int32_t k = 1; k <= int32_t(blocks.size()); ++k) {
      const PhaseBlock& b = blocks[std::size_t(k - 1)];
      kv::ph(k).Jbt = b.Jbt, kv::ph(k).Nat = b.nat;
      kv::php(k, 1).Cell_Patt(1) = kv::php(k, 1).Cell_Patt(2) = kv::php(k, 1).Cell_Patt(3) = 5.0f;
      kv::params().Last_Slot(k) = kv::PS_Further;
      fio::LineReader in = fio::LineReader::from_text(b.text);
      kv::PcrBinding bind(&in);
      int32_t phase = k, nat = b.nat;
      kv::Read_Atom_Lines(phase, nat);
      ASSERT_TRUE(kv::pcr_ok()) << murv::findfmt_messages.txt[0].view();
    }
  }
  static std::string written(int32_t k) {
    kv::PcrOutput out;
    kv::write_atom_lines(out, k);
    EXPECT_FALSE(out.failed()) << murv::findfmt_messages.txt[0].view();
    return out.text();
  }
  // The phases written, then read back from what was written (the reader numbers the SASH
  // records afresh in atom order) and written again.
  std::vector<std::string> written_and_read_back() {
    const std::vector<std::string> texts = written_all();
    std::vector<PhaseBlock> blocks;
    for (int32_t k = 1; k <= kv::runc().Nph; ++k)
      blocks.push_back({kv::ph(k).Jbt, kv::ph(k).Nat, texts[std::size_t(k - 1)].c_str()});
    read_phases(blocks);
    return written_all();
  }
  static std::vector<std::string> written_all() {
    std::vector<std::string> v;
    for (int32_t k = 1; k <= kv::runc().Nph; ++k) v.push_back(written(k));
    return v;
  }
};

TEST_F(StoreAtomLines, DeletedPhaseLeavesTheFileOfTheOthers) {
  read_phases({Modes, Sash_One});
  const std::vector<std::string> expected = written_all();
  read_phases({Modes, Sash_Pair, Sash_One});
  ASSERT_TRUE(kv::Delete_Phase(2));
  kv::runc().Nph = 2;
  // The former third phase's SASH atom names its record, now the first; the two records of the
  // deleted phase are gone.
  EXPECT_EQ(kv::atom(3).Spc, 1);
  EXPECT_EQ(kv::model().Harm_Sets[0].N, 2);
  EXPECT_EQ(kv::model().FF_Object_Count, 1);
  EXPECT_EQ(kv::model().Harm_Sets[1].N, 0);
  EXPECT_EQ(written_all(), expected);
  EXPECT_EQ(written_and_read_back(), expected);

  // Deleting the modes phase moves its successors' atoms to the start of the pool.
  read_phases({Sash_Pair, Sash_One});
  const std::vector<std::string> tail = written_all();
  read_phases({Modes, Sash_Pair, Sash_One});
  ASSERT_TRUE(kv::Delete_Phase(1));
  kv::runc().Nph = 2;
  EXPECT_EQ(written_and_read_back(), tail);
}

TEST_F(StoreAtomLines, CopiedPhaseWritesTheLinesOfItsRepeatedBlock) {
  const std::vector<PhaseBlock> blocks = {Modes, Sash_Pair, Sash_One};
  for (int32_t ip : {1, 2, 3}) {
    SCOPED_TRACE("copy phase " + std::to_string(ip));
    std::vector<PhaseBlock> repeated = blocks;
    repeated.push_back(blocks[std::size_t(ip - 1)]);
    read_phases(repeated);
    const std::vector<std::string> expected = written_all();
    read_phases(blocks);
    ASSERT_TRUE(kv::Copy_Phase(ip));
    kv::runc().Nph = 4;
    // The copy's SASH atoms have records of their own, copies of their source's.
    EXPECT_EQ(written_all(), expected);
    EXPECT_EQ(kv::model().FF_Object_Count, ip == 2 ? 5 : ip == 3 ? 4 : 3);
  }
}

}  // namespace
