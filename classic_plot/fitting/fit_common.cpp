#include "classic_plot/fitting/fit_common.h"

#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/utilities/log_window.h"
#include "kit/front_items/front_items.h"
#include "runtime/files.h"
#include "runtime/fstr.h"

namespace tvm {

bool read_fit_title(Fit_input_reader& in, std::string& title) {
  if (!in.next(title)) return false;
  if (title.size() > 132) title.resize(132);
  return true;
}

bool refuse_fit_job(const std::string& name, std::size_t line, const std::string& what) {
  Tavimore_params& p = tavimore_params();
  p.info_box = kit::items::message_box(
      " ! Wrong PIK file format: " + what + " (" + name + ", line " + std::to_string(line) + ") !", "Tavimore message: ");
  p.click_on_ok = false;
  return false;
}

std::string fit_job_title() {
  Tavimore_params& p = tavimore_params();
  if (p.fit_from_pik) return p.fichier_reduit.trim();
  const int32_t k = p.num_file_on_screen;
  if (k >= 1 && k <= static_cast<int32_t>(p.data_file.size())) return std::string(p.data_file(k).title.view());
  return std::string(256, ' ');
}

void fit_log(const std::string& text) {
  if (tavimore_params().log_file) write_log_file(fio::FStr<256>(text).trim());
}

void write_fit_file(const std::string& name, const std::string& text) {
  if (!fio::write_file_atomic(name, text).ok())
    tavimore_params().info_box = kit::items::message_box(" ! Unable to write the file: " + name, "Tavimore message: ");
}

std::string name_before_dot(const std::string& name) {
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(0, dot);
}

int32_t compact_fit_peaks(int32_t npeak, const std::function<bool(int32_t)>& keep,
                          const std::function<void(int32_t, int32_t)>& move) {
  int32_t kept = 0;
  for (int32_t k = 1; k <= npeak; ++k) {
    if (!keep(k)) continue;
    ++kept;
    if (kept != k) move(kept, k);
  }
  return kept;
}

}  // namespace tvm
