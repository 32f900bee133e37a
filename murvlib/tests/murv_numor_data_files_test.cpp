// Numor lists, directories and the search of a numor's file in a temporary data tree:
// candidate order, cycle directory names, the walk's stop at year 72, the instrument level,
// and the decompression of a ".Z" numor made with compress (through gzip, without a shell).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "murvlib/murv_numor_data.h"
#include "murvlib/tests/fixture_support.h"
#include "murvlib/tests/scratch_support.h"
#include "runtime/clock.h"
#include "murvlib/tests/test_support.h"

using namespace murv;
namespace fs = std::filesystem;

namespace {

std::string data(const std::string& name) { return murv_test::data_path("numor_data/") + name; }

// Each test gets a data tree of its own. SetUp works on the global module state, so a test sees
// only the directories set here and the files it adds with put.
class NumorTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset has to come first, since the directories set below are kept in this same state.
    numor_data_state.reset();
    scratch_.emplace("numor_tree");
    root = scratch_->dir();
    fs::create_directories(root / "data" / "tmp");
    Set_Data_Directory((root / "data").string());
    // A fatal failure in SetUp makes gtest skip the test body, so no search runs against a
    // half-made tree.
    ASSERT_FALSE(numor_error.failed);
    // The temporary directory is stored directly, without a setter, so the closing separator and
    // the exists flag are supplied by hand.
    numor_data_state.Temp_Dir = (root / "data" / "tmp").string() + "/";
    numor_data_state.Temp_Dir_Exists = true;
  }
  void TearDown() override { scratch_.reset(); }
  // Creates data/<middle>/<rest> as a small file.
  std::string put(const std::string& middle, const std::string& rest, const std::string& content = "x\n") {
    const fs::path p = root / "data" / middle / rest;
    fs::create_directories(p.parent_path());
    // The unnamed stream is closed at the end of the statement, so the file is complete on disk
    // before its path is returned.
    std::ofstream(p) << content;
    return p.string();
  }
  // Held as an optional so that the folder is made in SetUp and removed at a fixed point, the
  // reset in TearDown.
  std::optional<murv_test::ScratchDir> scratch_;
  fs::path root;
};

TEST(NumorLists, AllocationAndInitialisers) {
  std::vector<Powder_Numor> list;
  // The 25 becomes the first extent of counts; 2 and 4 become the two extents of frame_values.
  Allocate_Powder_Numors(3, 25, 2, 4, list);  // n_pixels before n_angles
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[2].counts.extent(1), 25);
  EXPECT_EQ(list[2].frame_values.extent(1), 2);
  EXPECT_EQ(list[2].frame_values.extent(2), 4);
  // A count of zero empties a list that held three numors, and the extents may then be left out.
  Allocate_Powder_Numors(0, std::nullopt, std::nullopt, std::nullopt, list);
  EXPECT_TRUE(list.empty());
  std::vector<SXTAL_Numor> sx;
  Allocate_SXTAL_Numors(5, 0, 0, 0, sx);
  ASSERT_EQ(sx.size(), 5u);
  EXPECT_FALSE(sx[4].counts.allocated());
  Powder_Numor n;
  // Here the pixel count is the second of the three sizes, while Allocate_Powder_Numors takes it
  // as the first. Swapping them still compiles.
  Init_Powder_Numor(n, std::nullopt, 10, std::nullopt);  // no frames: nothing allocated
  EXPECT_EQ(n.n_pixels, 10);
  EXPECT_FALSE(n.counts.allocated());
  Init_Powder_Numor(n, 3, 10, 2);
  // A marked cell shows that a second call with the same sizes clears the counts, not merely keeps
  // the array.
  n.counts(1, 1) = 5.0f;
  Init_Powder_Numor(n, 3, 10, 2);
  EXPECT_EQ(n.counts(1, 1), 0.0f);
  numor_error.set("x");
  Init_Err_Numor();
  EXPECT_FALSE(numor_error.failed);
  // A cleared message is a field of 150 blanks, not an empty string.
  EXPECT_EQ(numor_error.message.view(), std::string(150, ' '));
}

TEST(NumorDirectories, SettersAndEnvironment) {
  numor_data_state.reset();
  const fs::path tmp = fs::temp_directory_path();
  Set_Data_Directory(tmp.string());
  EXPECT_EQ(numor_data_state.Data_Dir.trim(), tmp.string() + "/");
  EXPECT_TRUE(numor_data_state.Data_Dir_Exists);
  Set_Data_Directory("/no/such/dir");
  EXPECT_EQ(numor_error.text(), "The KVR directory: '/no/such/dir/' doesn't exist");
  // A blank name is accepted: the directory stays blank and still counts as existing, whereas the
  // missing folder above set an error.
  Set_Data_Directory("  ");
  EXPECT_TRUE(numor_data_state.Data_Dir_Exists);
  EXPECT_TRUE(numor_data_state.Data_Dir.blank());
  Set_Instrm_Directory();
  EXPECT_EQ(numor_error.text(), "A working directory or an instrument name must be at least provided.");
  Set_Instrm_Directory(std::string_view(""));
  EXPECT_EQ(numor_error.text(), "Provided working directory string is empty");
  // Data_Dir is blank from the call above, so the path tried starts at the cycle name: year 2011
  // and cycle 3 give "113/d20/".
  Set_Instrm_Directory(std::nullopt, std::string_view("d20"), 2011, 3);
  EXPECT_EQ(numor_error.text(), "The INSTRM directory: '113/d20/' doesn't exist");
  EXPECT_TRUE(numor_data_state.Instrm_Dir.blank());
  Set_Geometry_Directory(std::string_view("/no/geometry"));
  EXPECT_EQ(numor_error.text(), "The INSTRM Geometry directory doesn't exist, current directory assumed");
  EXPECT_FALSE(Directory_Exists("   "));
  EXPECT_TRUE(Directory_Exists(tmp.string()));

  ::setenv("KVRDATA", tmp.string().c_str(), 1);
  ::setenv("TEMP", "   ", 1);
  ::setenv("TMP", tmp.string().c_str(), 1);
  // TEMP holds only blanks here, so the temporary directory has to come from TMP.
  Init_Data_Directories();
  EXPECT_EQ(numor_data_state.Data_Dir.trim(), tmp.string() + "/");
  EXPECT_TRUE(numor_data_state.Data_Dir_Exists);
  EXPECT_EQ(numor_data_state.Temp_Dir.trim(), tmp.string() + "/");
  ::unsetenv("KVRDATA");
  ::unsetenv("TEMP");
  ::unsetenv("TMP");
  ::unsetenv("USERPROFILE");
  // With the variables gone the blank Data_Dir is marked as not existing, unlike the blank name
  // given to Set_Data_Directory above.
  Init_Data_Directories();  // no site share on this platform
  EXPECT_TRUE(numor_data_state.Data_Dir.blank());
  EXPECT_FALSE(numor_data_state.Data_Dir_Exists);
  EXPECT_FALSE(numor_data_state.Temp_Dir_Exists);
}

// Folders far deeper than a fixed field of 512 characters are kept whole and found.
TEST(NumorDirectories, DeepFoldersAreKeptWhole) {
  numor_data_state.reset();
  murv_test::ScratchDir scratch("numor_deep");
  const fs::path deep = murv_test::deep_folder(scratch, 700);
  const std::string with_sep = deep.string() + "/";
  EXPECT_TRUE(Directory_Exists(deep.string()));
  Set_Data_Directory(deep.string());
  EXPECT_EQ(numor_data_state.Data_Dir.trim(), with_sep);
  EXPECT_TRUE(numor_data_state.Data_Dir_Exists);
  Set_Instrm_Directory(std::string_view(deep.string()));
  EXPECT_EQ(numor_data_state.Instrm_Dir.trim(), with_sep);
  EXPECT_TRUE(numor_data_state.Instrm_Dir_Exists);
  Set_Geometry_Directory(std::string_view(deep.string()));
  EXPECT_EQ(numor_data_state.Geometry_Dir.trim(), with_sep);
  EXPECT_TRUE(numor_data_state.Geometry_Dir_Exists);
  numor_data_state.reset();
}

TEST(NumorDirectories, CycleNamesAndWalk) {
  // The name is the last two digits of the year followed by the cycle, so 2011 and 11 give the
  // same "113". Year 72 gives an empty name, which ends a walk.
  EXPECT_EQ(Cycle_Dir_Name(2011, 3), "113");
  EXPECT_EQ(Cycle_Dir_Name(11, 3), "113");
  EXPECT_EQ(Cycle_Dir_Name(72, 5), "");
  std::string name;
  // One step back from year 0, cycle 1 wraps to year 99, cycle 7, hence "997". Passing false then
  // repeats that name without a step to "996", and passing true restarts at cycle 7 of the current
  // year.
  numor_data_state.Search_Year = 0;
  numor_data_state.Search_Cycle = 1;
  Next_Cycle_Dir(name);
  EXPECT_EQ(name, "997");
  Next_Cycle_Dir(name, false);
  EXPECT_EQ(name, "997");
  Next_Cycle_Dir(name, true);
  const int32_t yy = fio::local_date_time().year % 100;
  EXPECT_EQ(name, Cycle_Dir_Name(yy, 7));
  // The step back from cycle 1 of year 73 lands in year 72, where the name comes back empty.
  numor_data_state.Search_Year = 73;
  numor_data_state.Search_Cycle = 1;
  Next_Cycle_Dir(name);
  EXPECT_EQ(name, "");
}

// The files are added from the least to the most preferred place, so each new one has to win over
// those already there. Adding them the other way round would prove nothing about the order.
TEST_F(NumorTree, CandidateOrderAndInstrumentLevel) {
  std::string file, found;
  // numor 1234 of D20: the d20_0 level, cycle 113 before data, data before data-1
  const std::string in_data1 = put("data-1", "d20/d20_0/001234");
  Get_Numor_Filename(1234, "D20", file, 2011, 3, &found);
  EXPECT_EQ(file, in_data1);
  const std::string in_data = put("data", "d20/d20_0/001234");
  Get_Numor_Filename(1234, "D20", file, 2011, 3, &found);
  EXPECT_EQ(file, in_data);
  const std::string in_cycle = put("113", "d20/d20_0/001234");
  Get_Numor_Filename(1234, "D20", file, 2011, 3, &found);
  EXPECT_EQ(file, in_cycle);
  EXPECT_EQ(found, in_cycle);
  // D2B has no instrument level; the walk reaches cycle 997
  const std::string walked = put("997", "d2b/054321");
  // Without a year and a cycle the search goes back cycle by cycle and leaves Search_Year and
  // Search_Cycle at the place of the hit.
  Get_Numor_Filename(54321, "D2B", file, std::nullopt, std::nullopt, &found);
  EXPECT_EQ(file, walked);
  EXPECT_EQ(numor_data_state.Search_Year, 99);
  EXPECT_EQ(numor_data_state.Search_Cycle, 7);
  std::string next;
  Next_Cycle_Dir(next);  // the walk and Next_Cycle_Dir share their state
  EXPECT_EQ(next, "996");
  // a numor below year 72 only is never reached
  put("721", "d2b/000001");
  // The file in 721 does exist, so the empty results come from the stop on reaching year 72 and
  // not from a missing numor.
  Get_Numor_Filename(1, "d2b", file, std::nullopt, std::nullopt, &found);
  EXPECT_EQ(file, "");
  EXPECT_EQ(found, "");
  EXPECT_EQ(numor_data_state.Search_Year, 72);
}

TEST_F(NumorTree, CompressedNumorIsDecompressedAndRead) {
  const fs::path z = root / "data" / "113" / "d1b" / "d1b_0" / "102577.Z";
  fs::create_directories(z.parent_path());
  fs::copy_file(data("compressed/102577.Z"), z);
  std::string file, found;
  Get_Numor_Filename(102577, "D1B", file, 11, 3, &found);
  ASSERT_FALSE(numor_error.failed) << numor_error.text();
  // The two outputs differ for a compressed numor: found names the ".Z" file in the tree, file the
  // unpacked copy in the temporary directory.
  EXPECT_EQ(found, z.string());
  EXPECT_EQ(file, (root / "data" / "tmp" / "102577").string());
  Powder_Numor n;
  Read_Powder_Numor(file, "D1B", n);
  ASSERT_FALSE(numor_error.failed) << numor_error.text();
  EXPECT_EQ(n.numor, 102577);
  EXPECT_EQ(n.n_pixels, 400);

  // a failing command leaves no partial file and reports its exit status
  fs::remove(file);
  // The command "false" ignores its arguments and exits with status 1, the number expected in the
  // message.
  Set_Uncompress_Command("false");
  Get_Numor_Filename(102577, "D1B", file, 11, 3, &found);
  EXPECT_EQ(file, "");
  EXPECT_EQ(found, "");
  EXPECT_TRUE(numor_error.failed);
  EXPECT_EQ(numor_error.text(), murv_test::module_message(
      " Decompression of " + z.string() + " failed with exit status 1"));
  EXPECT_FALSE(fs::exists(root / "data" / "tmp" / "102577"));
  EXPECT_FALSE(fs::exists(root / "data" / "tmp" / "102577.part"));

  // a file of the output's name that the run did not make is neither replaced nor removed
  const fs::path users = root / "data" / "tmp" / "102577.part";
  std::ofstream(users) << "the user's file\n";
  // The working command is put back, so the existing ".part" file is the only reason left for a
  // failure.
  Set_Uncompress_Command("gzip -dc");
  Get_Numor_Filename(102577, "D1B", file, 11, 3, &found);
  EXPECT_EQ(file, "");
  EXPECT_TRUE(numor_error.failed);
  EXPECT_EQ(numor_error.text(), murv_test::module_message(
      " The decompressed numor cannot be written: Cannot make the file '" +
                                                          users.string() + "': File exists"));
  EXPECT_EQ(murv_test::slurp(users.string()), "the user's file\n");
}

TEST_F(NumorTree, DecompressionPassesAnArgumentVector) {
  const fs::path z = root / "data" / "113" / "d2b" / "000042.Z";
  fs::create_directories(z.parent_path());
  // The content need not be valid compressed data, because only the recorded call is examined.
  std::ofstream(z) << "x";
  // The two blanks must not yield an empty argument between the command and "-q".
  Set_Uncompress_Command("my-unpack  -q");
  fio::ProcessRecorder rec;
  std::string file;
  Get_Numor_Filename(42, "D2B", file, 2011, 3);
  ASSERT_EQ(rec.calls().size(), 1u);
  EXPECT_EQ(rec.calls()[0].argv, (std::vector<std::string>{"my-unpack", "-q", z.string()}));
  // The output goes to the ".part" name through stdout_path, so no shell redirection appears among
  // the arguments.
  EXPECT_EQ(rec.calls()[0].options.stdout_path, (root / "data" / "tmp" / "000042.part").string());
}

}  // namespace
