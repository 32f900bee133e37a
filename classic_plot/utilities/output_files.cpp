// The outputs set against the loaded files (see output_files.h).
#include "classic_plot/utilities/output_files.h"

#include <algorithm>
#include <filesystem>

#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/utilities/log_window.h"
#include "kit/front_items/front_items.h"
#include "runtime/run_outputs.h"

namespace tvm {

namespace {

namespace fs = std::filesystem;

// The name made absolute and normal, with every symbolic link that stands followed.
fs::path resolved(const std::string& name) {
  std::error_code ec;
  const fs::path whole = fs::absolute(name, ec);
  if (ec) return fs::path(name).lexically_normal();
  const fs::path p = fs::weakly_canonical(whole, ec);
  return ec ? whole.lexically_normal() : p;
}

// The files this run has written: one of them loaded afterwards (the resolution curve, a fit's
// curves) is the program's own output, which the next calculation writes anew.
std::vector<fs::path>& written_by_the_run() {
  static std::vector<fs::path> written;
  return written;
}

}  // namespace

std::vector<std::string> loaded_files() {
  Tavimore_params& p = tavimore_params();
  std::vector<std::string> files;
  if (!p.data_file.allocated()) return files;
  const int32_t last = std::min<int32_t>(p.Npat, p.data_file.ubound(1));
  for (int32_t i = std::max<int32_t>(1, p.data_file.lbound(1)); i <= last; ++i)
    if (!p.data_file(i).name.trimmed().empty()) files.emplace_back(p.data_file(i).name.trimmed());
  return files;
}

fio::Status check_output_file(const std::string& output, const std::vector<std::string>& inputs, bool in_place) {
  std::vector<std::string> all = loaded_files();
  all.insert(all.end(), inputs.begin(), inputs.end());
  const fs::path target = resolved(output);
  const std::vector<fs::path>& written = written_by_the_run();
  if (std::find(written.begin(), written.end(), target) != written.end()) return {};
  // A hard link of an input is another name: a new file written there leaves it as it was,
  // a write into the file that stands does not.
  fio::Status st = in_place ? fio::check_run_files(all, {output}) : fio::check_renamed_outputs(all, {output});
  if (st.ok()) written_by_the_run().push_back(target);
  return st;
}

bool output_refused(const std::string& output, const std::vector<std::string>& inputs, bool in_place) {
  const fio::Status st = check_output_file(output, inputs, in_place);
  if (st.ok()) return false;
  Tavimore_params& p = tavimore_params();
  p.info_box = kit::items::message_box(st.message, "Tavimore message:", kit::items::box_style::exclamation);
  if (p.log_file) write_log_file(" => " + st.message);
  return true;
}

}  // namespace tvm
