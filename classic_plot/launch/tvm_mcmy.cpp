// The McMaille input builder for its black-box mode: the title, the wavelength of the curve
// on screen and McMaille's own zero shift, then the _mcmy.dat file with the 2theta positions
// and their intensities.
#include "classic_plot/launch/tvm_mcmy.h"

#include <string>
#include <vector>

#include "classic_plot/launch/indexing_inputs.h"
#include "classic_plot/records/launch_state.h"
#include "classic_plot/records/tavimore_params.h"
#include "runtime/format.h"

namespace tvm {

namespace it = kit::items;

namespace {

std::vector<std::string> mcmaille_lines(const std::string& title, float zero_shift) {
  const Tavimore_params& p = tavimore_params();
  std::vector<std::string> out{fio::trim(title.empty() ? std::string(" McMaille input parameters: ") : title),
                               "! Wavelength, zeropoint and NGRID (NGRID=3: black box mode)"};
  if (screen_wavelength() < 0.001f) screen_wavelength() = p.wave_cu_Ka.Ka1;
  out.push_back(fio::line("(f10.6,2x,f6.3,2x,a)", screen_wavelength(), zero_shift, "3"));
  out.push_back("! List of 2theta positions, intensity (min.=20)");
  const Index_points points = index_points();
  for (const auto& r : points.rows) {
    if (points.source == 0) out.push_back(fio::line("(f10.5,2x,a)", r[0], " 100.0"));
    else out.push_back(fio::line("(2(2x,f12.5))", r[0], r[1]));
  }
  return out;
}

}  // namespace

void dialog_box_mcmaille() {
  Tavimore_params& p = tavimore_params();
  std::string title;
  float& zero = launch_state().mcmaille_zero_shift;
  if (!small_index_dialog(Index_box::mcmaille, "Input parameters for McMaille", zero, title)) return;
  p.file_name.MCMY = index_file_name("_mcmy.dat");
  if (!write_index_file(p.file_name.MCMY.trim(), mcmaille_lines(title, zero))) return;
  p.info_box = it::message_box(p.file_name.MCMY.trim() + " file has been created", "Tavimore message:");
}

}  // namespace tvm
