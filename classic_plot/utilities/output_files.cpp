// The outputs set against the loaded files (see output_files.h).
#include "classic_plot/utilities/output_files.h"

#include <algorithm>

#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/utilities/log_window.h"
#include "kit/front_items/front_items.h"
#include "runtime/files.h"
#include "runtime/loaded_files.h"

namespace tvm {

// Keeps outputs from replacing files in use by setting each output name against the loaded
// patterns and the inputs of the action. The list of loaded files is built anew at every check, so
// it follows the current patterns. output_refused joins the check to the message, and the last
// routine registers the same list and message with the runtime's gate.
std::vector<std::string> loaded_files() {
  Tavimore_params& p = tavimore_params();
  std::vector<std::string> files;
  if (!p.data_file.allocated()) return files;
  // Stops at Npat, so the extra slot of selected points is not looked up.
  const int32_t last = std::min<int32_t>(p.Npat, p.data_file.ubound(1));
  for (int32_t i = std::max<int32_t>(1, p.data_file.lbound(1)); i <= last; ++i)
    if (!p.data_file(i).name.trimmed().empty()) files.emplace_back(p.data_file(i).name.trimmed());
  return files;
}

fio::Status check_output_file(const std::string& output, const std::vector<std::string>& inputs, bool in_place) {
  return fio::check_write_over(output, loaded_files(), inputs, in_place);
}

std::string save_failure(const std::string& file, const fio::Status& failure) {
  return "The file " + file + " could not be saved: " + fio::failure_reason(failure);
}

void show_refusal(const fio::Status& refusal) {
  Tavimore_params& p = tavimore_params();
  p.info_box = kit::items::message_box(refusal.message, "Tavimore message:", kit::items::box_style::exclamation);
  if (p.log_file) write_log_file(" => " + refusal.message);
}

// A true result means the user has already been told, so the caller only has to stop.
bool output_refused(const std::string& output, const std::vector<std::string>& inputs, bool in_place) {
  const fio::Status st = check_output_file(output, inputs, in_place);
  if (st.ok()) return false;
  show_refusal(st);
  return true;
}

void gate_writes_by_the_loaded_patterns() {
  // The function itself is registered, not a list taken at this moment.
  fio::loaded_files::set_source(loaded_files);
  fio::loaded_files::set_refusal_shown(show_refusal);
}

}  // namespace tvm
