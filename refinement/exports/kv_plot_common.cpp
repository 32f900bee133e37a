// Helpers of the plot-program exports: file names, excluded regions, the title and the opening
// of their files.
#include <algorithm>
#include <cmath>
#include <string>

#include "refinement/exports/kv_plot_detail.h"
#include "refinement/exports/kv_plot_exports.h"
#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "runtime/fstr.h"

namespace kv {

// Builds export names, tests x against excluded regions and manages the units the exports write
// to. Writers get a unit from open_replace, must check it for null, and hand it back to close.
std::string pattern_export_name(int32_t pattern, std::string_view extension) {
  std::string name(front().Job_Code());
  if (dims().npatt > 1) name += "_" + std::to_string(pattern);
  return name + std::string(extension);
}

namespace plot_detail {

bool excluded(int32_t p, float x) {
  const Pattern_Controls& c = pat(p);
  // Nex is capped at IEXCL, so a larger count never indexes past that limit.
  for (int32_t e = 1; e <= std::min(c.Nex, IEXCL); ++e)
    if (x >= c.Excl_Low(e) && x <= c.Excl_High(e)) return true;
  return false;
}

int32_t trunc_int(double v) {
  // NaN would pass through std::clamp, and converting it or an out-of-range double to int32_t is
  // undefined, so both are dealt with before the cast.
  if (std::isnan(v)) return 0;
  return int32_t(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

std::string title_text() {
  std::string_view t = runc().Pcr_Title.view();
  if (t.substr(0, 4) == "COMM") t.remove_prefix(4);
  return fio::trim(t);
}

fio::Unit* open_replace(const std::string& name) {
  fio::UnitTable& units = front().Units;
  const int32_t u = units.free_unit();
  fio::Unit* unit = nullptr;
  if (u >= 0 && units.open(u, name, fio::OpenMode::Replace).ok()) unit = units.find(u);
  if (unit == nullptr) Write_Message_Line(" => Error opening file: " + name);
  return unit;
}

void close(fio::Unit* u) {
  // Null is accepted, so a caller can close a unit whose opening failed.
  if (u != nullptr) front().Units.close(u->number());
}

}  // namespace plot_detail

}  // namespace kv
