// Start values, the style copy, the reset and the launchers' two helpers.
#include <filesystem>
#include <string>
#include <vector>

#include "classic_plot/utilities/start_values.h"
#include "classic_plot/records/menu_module.h"
#include "classic_plot/tests/tavimore_test_support.h"
#include "murvlib/tests/scratch_support.h"

namespace tvm_test {
namespace {

using murv_test::ScratchDir;

// The store sized as at start, without a settings file.
void sized_store() {
  // The dimensions are read first because the arrays are sized from them. A test that leaves
  // TAVIMORE unset must queue an answer before calling this, since the missing variable raises a
  // message box.
  tvm::read_dimensions();
  tvm::allocate_arrays();
}

TEST_F(Tavimore, StartValuesOfSettingsFlagsTitlesAndSlots) {
  it::play_script("answer 1\n");  // the box of the missing TAVIMORE
  sized_store();
  tvm::Tavimore_params& p = tvm::tavimore_params();
  // Values a previous run left behind are restored.
  p.Npat = 4;
  p.zoom = true;
  p.scale_Y.LOG = true;
  p.Xmin(3) = 2.0f;
  p.KV_format(3) = 1;
  p.H_ref(2).h = 3;
  p.ALOW(100) = 7.0f;
  p.scroll_name.TPL = "x.tpl";
  p.file_name.PCR = "a.pcr";
  // Unlike the PCR name set just above, this one has to survive init_param.
  p.file_name.NEW = "kept.pcr";
  // The arrays must already be allocated here, because the start values also cover the per-curve
  // slots that the loops below read.
  tvm::init_param();
  // The fixture has cleared TAVIMORE, so the log name carries no folder;
  // LogFileNameFollowsTavimore covers the other case.
  EXPECT_EQ(p.log_file_name.trim(), "tavimore.log");
  EXPECT_EQ(p.Npat, 0);
  EXPECT_EQ(p.Num_file_format, 1);
  EXPECT_EQ(p.X_space, 1);
  EXPECT_EQ(p.nb_iter, 1);
  EXPECT_EQ(p.nb_det_moy, 1.0f);
  EXPECT_EQ(p.eps, 1.0e-6f);
  EXPECT_EQ(p.delta_x, 1.0e-6f);
  EXPECT_EQ(p.X_range, -1.0f);  // the redraw takes its first ranges while negative
  EXPECT_EQ(p.Y_range, -1.0f);
  EXPECT_EQ(p.common_pen_width, 1);
  EXPECT_EQ(p.tics_space.shift, 20.0f);
  EXPECT_EQ(p.tics_space.interval, 1.0f);
  EXPECT_EQ(p.peak_search_jobtyp, 1);
  EXPECT_EQ(p.unit_cell.param[3], 90.0f);
  EXPECT_EQ(p.unit_cell.volume, 1000.0f);
  EXPECT_EQ(p.SEQ_first_numor, -1);
  EXPECT_EQ(p.SEQ_last_numor, -1);
  EXPECT_EQ(p.file_format.D6T2, 57);
  EXPECT_EQ(p.file_format.SEQ, -10);
  EXPECT_EQ(p.file_format.MIC_end, 204);
  EXPECT_EQ(p.MIC_format.IPC, 204);
  EXPECT_EQ(p.wave_cu_Ka.Ka2, 1.544390f);
  EXPECT_EQ(p.wave_fe_Ka.Ka1, 1.936080f);
  EXPECT_TRUE(p.scale_Y.linear && !p.scale_Y.LOG);
  EXPECT_TRUE(p.legend_filename.write && p.grad_X.write && p.grad_Y.write && !p.indices_hkl.write);
  EXPECT_TRUE(p.data_2theta && p.hidden_part && p.auto_Ymax && p.SEQ_run_KV);
  EXPECT_FALSE(p.zoom || p.Lecture_ok || p.stop_HKLrama || p.data_tof);
  EXPECT_TRUE(p.scroll_name.TPL.blank() && p.file_name.PCR.blank());
  EXPECT_EQ(p.file_name.NEW.trim(), "kept.pcr");
  // Axis titles in the Windows Western code page, kept to the byte.
  EXPECT_EQ(p.legend_d.trim(), "d (\xC5)");
  // A hex escape runs on through every hex digit that follows, so it is the closing bracket that
  // ends \xB0 after one byte. A letter from a to f in that place would be absorbed into the
  // escape.
  EXPECT_EQ(p.legend_fwhm.trim(), "FWHM (\xB0)");
  // Both percent signs belong to the stored title: a plain literal does not fold %% into one as a
  // printf format would.
  EXPECT_EQ(p.legend_strain.trim(), "strain (%% x10000)");
  // The view shows the blank padding that trim() hides: 13 characters of title and then two blanks
  // make the 15 compared here.
  EXPECT_EQ(std::string(p.ASS_Y_legende.view().substr(0, 15)), "(beta* / d*)2  ");
  EXPECT_EQ(p.ASS_Y_legende.len_trim(), 13u);
  // Slots count from 1 up to and including MaxCourbes. The limits start inverted, the minimum at
  // 1.0e9 and the maximum at -1.0e9, so an ordinary data value compared with either one replaces
  // it.
  for (int32_t i = 1; i <= p.MaxCourbes; ++i) {
    EXPECT_EQ(p.Xmin(i), 1.0e9f);
    EXPECT_EQ(p.Ymax(i), -1.0e9f);
    EXPECT_EQ(p.KV_format(i), -99);
    EXPECT_TRUE(p.trace_pattern(i));
  }
  EXPECT_EQ(p.H_ref(2).h, 0);
  EXPECT_EQ(p.ALOW(100), 0.0f);
  for (int32_t i = 1; i <= 7; ++i) EXPECT_TRUE(p.trace_section(i));
}

TEST_F(Tavimore, LogFileNameFollowsTavimore) {
  // The fixture's saved environment puts TAVIMORE back when the test ends, so the folder set below
  // does not reach later tests. With the variable present, no box answer is scripted.
  ScratchDir dir("tvm_sv_env");
  ::setenv("TAVIMORE", dir.dir().string().c_str(), 1);
  sized_store();
  tvm::init_param();
  EXPECT_EQ(tvm::tavimore_params().log_file_name.trim(), dir.path("tavimore.log"));
  EXPECT_TRUE(tvm::tavimore_params().tavimore_getenv);
}

TEST_F(Tavimore, StyleCopyFillsEverySlotAndTheFixedProfileSlots) {
  it::play_script("answer 1\n");
  sized_store();
  tvm::Tavimore_params& p = tvm::tavimore_params();
  // Each table gets its own hundred and each slot its own remainder, so a copied colour shows its
  // source: 304 is profile slot 4 and 405 is PLV slot 5.
  for (int32_t i = 1; i <= p.MaxCourbes; ++i) {
    p.set_pattern(i).color = 100 + i;
    p.set_MIC_pattern(i).color = 200 + i;
    p.set_PRF_pattern(i).color = 300 + i;
    p.set_PLV_pattern(i).color = 400 + i;
  }
  tvm::definition_couleurs();
  EXPECT_EQ(p.pattern(1).color, 101);
  EXPECT_EQ(p.pattern(p.MaxCourbes).color, 100 + p.MaxCourbes);
  EXPECT_EQ(p.MIC_pattern(p.MaxCourbes).color, 200 + p.MaxCourbes);
  EXPECT_EQ(p.PRF_pattern(4).color, 304);
  EXPECT_EQ(p.PRF_pattern(5).color, 0);  // profile plots use slots 1-4 only
  EXPECT_EQ(p.PLV_pattern(5).color, 405);
  // The PLV copy goes one slot further than the profile copy: slot 5 is filled, while slot 6 still
  // reads 0.
  EXPECT_EQ(p.PLV_pattern(6).color, 0);
}

TEST_F(Tavimore, ProgramKindGivesTheArgumentCount) {
  it::play_script("answer 1\n");
  sized_store();
  tvm::Tavimore_params& p = tvm::tavimore_params();
  struct Case {
    const char* kind;
    int32_t before, after;
  };
  // A kind whose very first character is w or W keeps its count. Otherwise the number in brackets
  // becomes the count, or 0 when there is none. The leading blank in " w(2)" means it does not
  // start with w, so it gives 2.
  const Case cases[] = {
      {"DOS (7)", 9, 3}, {"dos (0)", 9, 0}, {"(2)", 9, 2}, {"wxx", 9, 9},  {"Windows (2)", 9, 9},
      {"(x)", 9, 0},     {"dos", 9, 0},     {"", 9, 0},    {" w(2)", 9, 2}, {"DOS (2) ", 9, 2},
  };
  for (const Case& c : cases) {
    p.version(5) = c.kind;
    // Every row starts from 9, a number that none of the kinds contains, so an untouched count
    // cannot be confused with one that was read or with the previous row's result.
    p.nb_dos_arg(5) = c.before;
    tvm::windows_or_dos_version(5);
    // The quotes make leading and trailing blanks visible in a failure message.
    EXPECT_EQ(p.nb_dos_arg(5), c.after) << '"' << c.kind << '"';
  }
}

TEST_F(Tavimore, ToolbarLastDirectory) {
  ScratchDir dir("tvm_sv_tkv");
  tvm::Tavimore_params& p = tvm::tavimore_params();
  p.korvalin_path_name = dir.dir().string();
  p.data_directory = "c:\\old\\";
  tvm::get_tkv_working_directory();  // no tkv.set: unchanged
  EXPECT_EQ(p.data_directory.trim(), "c:\\old\\");
  // The key is found although it is indented and follows another key, and the first of two
  // LastDirectory lines wins.
  dir.file("tkv.set", "[Settings]\n  Other = 1\n  LastDirectory = D:\\data\n  LastDirectory = E:\\no\n");
  tvm::get_tkv_working_directory();
  EXPECT_EQ(p.data_directory.trim(), "D:\\data");
  // A file without the key acts like a missing file: the directory found before stays.
  dir.file("tkv.set", "no key here\n");
  tvm::get_tkv_working_directory();
  EXPECT_EQ(p.data_directory.trim(), "D:\\data");
  // A folder of 340 characters, whole.
  std::string deep = "/jobs";
  while (deep.size() < 340) deep += "/a_folder_of_the_job";
  // The loop stops at the first length of at least 340: 5 characters plus 17 additions of 20 give
  // 345.
  dir.file("tkv.set", "[Settings]\n  LastDirectory = " + deep + "\n");
  tvm::get_tkv_working_directory();
  EXPECT_EQ(p.data_directory.trim(), deep);
}

// The reset's own effects, then the rebuild: the start values, the pattern styles, the
// status bar and the toolbar groups.
TEST_F(Tavimore, ResetClosesWindowsSavesTheDirectoryFileAndRebuilds) {
  ScratchDir dir("tvm_sv_reset");
  ::setenv("TAVIMORE", dir.dir().string().c_str(), 1);
  sized_store();
  tvm::Tavimore_params& p = tvm::tavimore_params();
  p.pelvora_window = it::open_text_window("Pelvora", 0.1, 0.1, 0.3, 0.3);
  p.tmp_window_2 = it::open_text_window("Scratch", 0.1, 0.1, 0.3, 0.3);
  // The handle is also held in a local, so the check after the reset does not depend on what
  // p.log_file_window contains by then.
  const int32_t log_window = it::open_text_window("Log", 0.1, 0.1, 0.3, 0.3);
  p.log_file_window = log_window;
  p.Npat = 3;
  p.vs.pv[808] = 2.5f;
  p.vs.code[0] = 1;
  p.data_directory = "D:\\data\\";
  p.scroll_name.selected = "D:\\data\\a.dat";
  p.Num_file_format = 12;
  p.pattern(2).color = 0x123456;
  p.nb_status_in_status_bar = 3;
  p.hkl_buttons = true;
  // The settings are read again: their window place replaces the start values'.
  p.tavimore_file_setup = dir.file("tavimore.set", "MAIN WINDOW POSITION AND SIZE\n 0.2 0.3 0.5 0.4\n");

  tvm::reinitialisation();
  EXPECT_FALSE(it::window_exists(p.pelvora_window));
  EXPECT_FALSE(it::window_exists(p.tmp_window_2));
  EXPECT_TRUE(it::window_exists(log_window));
  // The directory, file and format are written as they stood before the start values replace them;
  // afterwards the format would be 1, not 12. The number is right-aligned in four columns.
  EXPECT_EQ(dir.read("tavimore.dir"), "D:\\data\\\nD:\\data\\a.dat\n  12\n");
  EXPECT_EQ(p.vs.pv[808], 0.0f);
  EXPECT_EQ(p.vs.code[0], 0);
  EXPECT_EQ(p.Npat, 0);
  EXPECT_EQ(p.X_range, -1.0f);
  EXPECT_TRUE(p.X.allocated());
  // The rebuild copies the set styles over the working ones, so the 0x123456 given above is gone.
  EXPECT_EQ(p.pattern(2).color, p.set_pattern(2).color);
  EXPECT_EQ(p.nb_status_in_status_bar, 6);
  EXPECT_EQ(tvm::menu_module().status_bar[0].kind, it::status_kind::date);
  EXPECT_FALSE(p.hkl_buttons || p.PRF_buttons || p.dist_buttons);
  // The settings line gives x, y, width and height in that order, so 0.2 and 0.5 are its first and
  // third numbers.
  EXPECT_EQ(std::make_pair(p.tvm_window.x, p.tvm_window.width), std::make_pair(0.2f, 0.5f));

  // Without a selected file: one line. A folder in the file's place: nothing written, the
  // reset goes on.
  p.data_directory = "D:\\data\\";
  tvm::reinitialisation();
  // The format number is left out together with the file name, leaving the directory alone.
  EXPECT_EQ(dir.read("tavimore.dir"), "D:\\data\\\n");
  // The file must go first, because a directory cannot be created under a name that a regular file
  // holds.
  std::filesystem::remove(dir.path("tavimore.dir"));
  std::filesystem::create_directory(dir.path("tavimore.dir"));
  p.data_directory = "D:\\data\\";
  // A count other than 0 lets the last check show that the reset went past the failed write to the
  // start values.
  p.Npat = 2;
  tvm::reinitialisation();
  EXPECT_EQ(p.Npat, 0);
}

}  // namespace
}  // namespace tvm_test
