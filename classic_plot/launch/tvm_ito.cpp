// The ITO input builder: the title, the wavelength of the curve on screen and ITO's own zero
// shift, then the .ito file with ITO's control line and the positions.
#include "classic_plot/launch/tvm_ito.h"

#include <string>
#include <vector>

#include "classic_plot/launch/indexing_inputs.h"
#include "classic_plot/records/launch_state.h"
#include "classic_plot/records/tavimore_params.h"
#include "runtime/format.h"

namespace tvm {

namespace it = kit::items;

namespace {

std::vector<std::string> ito_lines(const std::string& title, float zero_shift) {
  const float wavelength = screen_wavelength();
  std::vector<std::string> out{"NAME= " + fio::trim(title.empty() ? std::string(" ITO input parameters: ") : title)};
  // Without a wavelength ITO is told the data are d spacings.
  if (wavelength < 0.001f) out.push_back("9");
  else
    out.push_back(fio::line("(i1,a1,a1,i1,3i2,2f5.2,f10.5,i2,2i1,5i2)", 0, "0", " ", 4, 0, 0, 0, 3.0f, 4.5f,
                            wavelength, 0, 0, 0, 3, 6, 6, 6, 0));
  out.push_back(fio::line("(4f10.5)", zero_shift, 4.0f, 14.0f, 0.0f));
  for (const auto& r : index_points().rows) out.push_back(fio::line("(f10.5)", r[0]));
  out.push_back("0.0 ");
  out.push_back("END");
  return out;
}

}  // namespace

void dialog_box_ito() {
  Tavimore_params& p = tavimore_params();
  std::string title;
  float& zero = launch_state().ito_zero_shift;
  if (!small_index_dialog(Index_box::ito, "Input parameters for ITO", zero, title)) return;
  p.file_name.ITO = index_file_name(".ito");
  if (!write_index_file(p.file_name.ITO.trim(), ito_lines(title, zero))) return;
  p.info_box = it::message_box(p.file_name.ITO.trim() + " file has been created", "Tavimore message:");
}

}  // namespace tvm
