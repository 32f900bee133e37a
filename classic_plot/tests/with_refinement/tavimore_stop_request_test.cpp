// The status file as the two programs share it: the stop request the plot program's boxes
// write is the one the graphic refinement program's cycle check acts on, in KORVALIN's folder
// or, without it, in the current directory; the waiting status is no request.
#include <filesystem>

#include "classic_plot/records/launch_state.h"
#include "classic_plot/launch/tvm_box5.h"
#include "classic_plot/tests/tavimore_test_support.h"
#include "murvlib/tests/scratch_support.h"
#include "refinement/gui/wkv2k_state.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "runtime/errors.h"

namespace {

using tvm_test::Tavimore;
namespace it = kit::items;

TEST_F(Tavimore, StopRequestWrittenHereEndsTheRefinementRun) {
  tvm::Tavimore_params& p = tvm::tavimore_params();
  murv_test::ScratchDir dir{"tvm_stop_request"};
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.dir());
  std::filesystem::create_directories(dir.path("kv"));
  kv::front().Path_Sep = "/";
  kv::runc().NCY = 10;
  for (const bool with_korvalin : {true, false}) {
    SCOPED_TRACE(with_korvalin ? "KORVALIN set" : "KORVALIN unset");
    if (with_korvalin) ::setenv("KORVALIN", dir.path("kv").c_str(), 1);
    else ::unsetenv("KORVALIN");
    p.korvalin_getenv = with_korvalin;
    p.korvalin_path_name = with_korvalin ? dir.path("kv") : "";
    tvm::launch_state() = {};
    // The box beside a run writes the waiting status: the cycles go on.
    tvm::stop_dialog_box();
    int32_t cycle = 3;
    wkv2k::Check_Stop_Request(cycle);
    EXPECT_EQ(cycle, 3);
    // Its button writes the stop request: the run ends at its next cycle.
    tvm::stop_refinement();
    EXPECT_THROW(wkv2k::Check_Stop_Request(cycle), fio::ProgramStop);
    std::filesystem::remove(with_korvalin ? dir.path("kv/korvalin.tmp") : dir.path("korvalin.tmp"));
  }
  std::filesystem::current_path(previous);
}

}  // namespace
