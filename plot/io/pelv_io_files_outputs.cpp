// The outputs of the program set against the files it has loaded and the files the action
// reads: no export, picture or list is ever written over one of them.
#include <string>
#include <vector>

#include "murvlib/murv_messages.h"
#include "plot/io/pelv_io_files.h"
#include "plot/state/pelv_detector2d_state.h"
#include "plot/state/pelv_generic_graphics_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "runtime/loaded_files.h"

namespace pelv {

std::vector<std::string> loaded_files() {
  std::vector<std::string> files = profile_slots.loaded_files;
  for (const fio::PathText* t : {&generic_graphics.file_name, &detector_viewer.instrument_file})
    if (!t->trimmed().empty()) files.emplace_back(t->trimmed());
  return files;
}

fio::Status check_output_file(const std::string& output, const std::vector<std::string>& inputs, bool in_place) {
  std::vector<std::string> all = loaded_files();
  all.insert(all.end(), inputs.begin(), inputs.end());
  // Every loaded file counts as one of the action's inputs: none is exempt as the run's own
  // output, whatever wrote it.
  return fio::check_write_over(output, {}, all, in_place);
}

bool output_refused(const std::string& output, const std::vector<std::string>& inputs, bool in_place) {
  const fio::Status st = check_output_file(output, inputs, in_place);
  if (st.ok()) return false;
  murv::Show_Error_Box(st.message);
  return true;
}

void gate_writes_by_the_loaded_files() {
  murv::name_loaded_files(loaded_files);
}

}  // namespace pelv
