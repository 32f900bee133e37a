// Microstructure files, headless: the .mic reader (stopping at its line of zeros, in both
// plot kinds, and the conversion back), WHP files with indices and the refused three-value
// line, IPC files with and without indices, the point limit, and the WHP save against a
// gfortran-written golden and read back. The fixtures are written by gfortran in the
// writers' layouts (tools/gen_tavimore_microstructure_fixtures.py).
#include <cmath>
#include <fstream>

#include "classic_plot/pattern_io/microstructure_files.h"
#include "classic_plot/utilities/settings_file.h"
#include "classic_plot/utilities/start_values.h"
#include "classic_plot/tests/tavimore_test_support.h"
#include "classic_plot/drawing/drawing.h"
#include "murvlib/tests/fixture_support.h"

namespace {

using tvm_test::slurp;

using tvm_test::Tavimore;
namespace it = kit::items;

std::string committed(const std::string& name) { return KV_TEST_DATA + "/microstructure/" + name; }


const float s_values[3] = {0.2512f, 0.3561f, 0.4398f}, beta_values[3] = {1.2345f, 1.5012f, 1.8876f};
const char* const labels[3] = {"(  1  1  0)", "(  2  0  0)", "(  2  1  1)"};

class Microstructure : public Tavimore {
 protected:
  void SetUp() override {
    Tavimore::SetUp();
    tvm::set_redraw_hook(tvm::dessin);
    p.MaxCourbes = 6, p.MaxPoints = 40, p.MaxRefl = 30;
    tvm::allocate_arrays();
    tvm::allocate_tmp_arrays();
    tvm::init_param();
    p.tavimore_file_setup = "";
    tvm::read_tavimore_set(0);
    tvm_test::clear_recorded_calls();
    it::play_script("");
  }
  // Loads a fixture of the given format; Lecture_ok.
  bool load(const std::string& name, int32_t format) {
    p.current_file_name = murv_test::fixture_in(dir, committed(name));
    p.Num_file_format = format;
    tvm::lecture_mic_file();
    return p.Lecture_ok;
  }
  static void script(const std::string& s) { it::play_script(s); }
  static void done() { EXPECT_TRUE(it::script_finished()); }

  tvm::Tavimore_params& p = tvm::tavimore_params();
  murv_test::ScratchDir dir{"tvm_mic", true};
};

// The .mic stops at its line of zeros; read in an ASS plot it gives X = beta/s^2 and
// Y = (beta/s)^2, which the conversion turns back into s and beta.
TEST_F(Microstructure, MicFileInBothPlotKinds) {
  ASSERT_TRUE(load("sample.mic", p.MIC_format.KVMIC));
  ASSERT_EQ(p.Npat, 1);
  ASSERT_EQ(p.nombre_de_points(1), 3);
  for (int32_t i = 1; i <= 3; ++i) {
    EXPECT_EQ(p.X(i, 1), s_values[i - 1]);
    EXPECT_EQ(p.Y(i, 1), beta_values[i - 1]);
    EXPECT_EQ(p.H_ref(i).hkl.trim(), labels[i - 1]);
  }
  EXPECT_TRUE(p.hkl_indices);
  EXPECT_EQ(p.data_file(1).title.trim(), "sample.mic");
  EXPECT_EQ(p.X_space, 0);

  p.ASS_plot = true;
  ASSERT_TRUE(load("sample.mic", p.MIC_format.KVMIC));
  const float s = s_values[1], b = beta_values[1];
  EXPECT_FLOAT_EQ(p.X(2, 2), b / (s * s));
  EXPECT_FLOAT_EQ(p.Y(2, 2), (b / s) * (b / s));
  EXPECT_EQ(p.legend_X.text.trim(), p.ASS_X_legende.trim());
  p.Npat = 2;
  tvm::change_from_ass_to_whp();
  for (int32_t i = 1; i <= 3; ++i) {
    EXPECT_NEAR(p.X(i, 2), s_values[i - 1], 1e-6f);
    EXPECT_NEAR(p.Y(i, 2), beta_values[i - 1], 1e-5f);
  }
  EXPECT_EQ(p.legend_Y.text.trim(), p.WHP_Y_legende.trim());
  tvm::change_from_whp_to_ass();
  EXPECT_NEAR(p.X(1, 2), beta_values[0] / (s_values[0] * s_values[0]), 1e-3f);
}

// Five values a line give indices; three are refused with the message and the pattern
// taken back.
TEST_F(Microstructure, WhpFilesByTheirFirstLine) {
  ASSERT_TRUE(load("sample5.WHP", p.MIC_format.WHP));
  ASSERT_EQ(p.nombre_de_points(1), 3);
  EXPECT_EQ(p.X(1, 1), s_values[2]);
  EXPECT_EQ(p.H_ref(1).hkl.trim(), labels[2]);
  EXPECT_EQ(p.H_ref(3).hkl.trim(), labels[0]);
  EXPECT_EQ(p.legend_X.text.trim(), p.WHP_X_legende.trim());
  script("answer 1\n");
  EXPECT_FALSE(load("sample3.WHP", p.MIC_format.WHP));
  done();
  EXPECT_EQ(boxes().back(), "Tavimore message: | !! Erroneous format !! | style 0");
  EXPECT_EQ(p.Npat, 1);
}

TEST_F(Microstructure, IpcFilesWithAndWithoutIndices) {
  p.H_ref.allocate_extents({40});
  for (const char* name : {"sample22_PF.IPC", "sample19_PF.IPC"}) {
    SCOPED_TRACE(name);
    const bool indices = std::string(name).find("22") != std::string::npos;
    p.Npat = 0, p.nb_pattern_to_plot = 0;
    ASSERT_TRUE(load(name, p.MIC_format.IPC));
    ASSERT_EQ(p.nombre_de_points(1), 3);
    EXPECT_EQ(p.X(3, 1), s_values[2]);
    EXPECT_EQ(p.Y(3, 1), beta_values[2]);
    EXPECT_EQ(p.hkl_indices, indices);
    if (indices) {
      EXPECT_EQ(p.H_ref(2).hkl.trim(), labels[1]);
    }
  }
}

// A file of exactly MaxPoints points loads; one point more is refused by the limit report.
TEST_F(Microstructure, PointLimit) {
  for (int32_t limit : {3, 2}) {
    SCOPED_TRACE(limit);
    p.MaxPoints = limit;
    p.Npat = 0, p.nb_pattern_to_plot = 0;
    script(limit == 3 ? "" : "answer 1\n");
    EXPECT_EQ(load("sample5.WHP", p.MIC_format.WHP), limit == 3);
    done();
  }
  EXPECT_EQ(p.Npat, 0);
}

// The save writes the last point first, then reads back in reverse order with its indices;
// without a plot kind it is refused.
TEST_F(Microstructure, SaveWritesWhpInReverseOrder) {
  p.Npat = 1, p.num_file_on_screen = 1, p.nombre_de_points(1) = 2;
  p.X(1, 1) = 0.1f, p.Y(1, 1) = 2.0f, p.X(2, 1) = 0.2f, p.Y(2, 1) = 3.0f;
  p.data_file(1).title = "quartz.mic";
  p.H_ref(1).hkl = "(  1  1  0)", p.H_ref(2).hkl = "(  2  0  0)";
  p.hkl_indices = true;
  script("answer 1\n");
  tvm::save_as_mic_file();
  done();
  EXPECT_NE(boxes().back().find("Williamson-Hall"), std::string::npos);
  p.WHP_plot = true;
  script("answer 1 " + dir.path("saved.WHP") + "\n");
  tvm::save_as_mic_file();
  done();
  EXPECT_EQ(slurp(dir.path("saved.WHP")), slurp(committed("saved.WHP.golden")));
  p.current_file_name = dir.path("saved.WHP");
  p.Num_file_format = p.MIC_format.WHP;
  tvm::lecture_mic_file();
  ASSERT_TRUE(p.Lecture_ok);
  EXPECT_EQ(p.X(1, 2), 0.2f);
  EXPECT_EQ(p.H_ref(2).hkl.trim(), "(  1  1  0)");
}

}  // namespace
