// Pattern export: the first shown profile written as a free-format file (first x, step, last
// x and the intensities resampled to that constant step by a cubic spline) or as an XY file
// (six header lines and the points as they are). Both files replace the target whole.
#include <algorithm>
#include <string>
#include <vector>

#include "kit/core/os.h"
#include "kit/front_res/front_res.h"
#include "kit/qt/backend.h"
#include "murvlib/murv_math_general.h"
#include "murvlib/murv_messages.h"
#include "plot/io/pelv_io_files.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/numeric.h"

namespace pelv {

namespace {

namespace res = kit::res;
namespace box = kit::qt::box;

// The lowest shown slot, 0 when no loaded profile is shown.
int32_t first_shown_profile() {
  for (int32_t i = 1; i <= profile_slots.nperfiles; ++i)
    if (profile_slots.Profile_Shown(i)) return i;
  return 0;
}

// The save dialog with a blank proposal, the extension appended to a file name without ".",
// and the overwrite question; "" when the user gave up or the name is a loaded file (refused
// in the error box).
std::string ask_export_name(const std::string& filter, const std::string& extension, const std::string& question) {
  std::string name = " ";
  res::select_file(kit::qt::file_flags::save, filter, "Export Pattern File", name);
  if (res::exit_button() == 0) return {};
  name = fio::trim(name);
  if (name.empty()) return {};
  // The file's own name counts: a "." of a folder's name is no extension.
  if (name_dot(name) == std::string::npos) name += extension;
  if (output_refused(name)) return {};
  if (kit::os::file_exists(name) &&
      res::message_box(box::yes_no, box::icon_question, 2, "The file exist,\rDo you want overwrite it?", question) !=
          box::answer_yes)
    return {};
  return name;
}

// A write that failed, in the error box: the program's own message first, then the file and
// the system's reason ("No space left on device", "File too large").
void say_not_written(const std::string& message, const std::string& name, const fio::Status& st) {
  murv::Show_Error_Box(message + "\rThe file " + name + " could not be saved: " + fio::failure_reason(st));
}

}  // namespace

int32_t Free_Pattern_Decimals(float largest) {
  const int32_t m = fio::nint(largest);
  if (m < 0) return 1;
  if (m < 100) return 4;
  if (m < 1000) return 3;
  if (m < 10000) return 2;
  return 1;
}

std::vector<float> Resample_Constant_Step(const murv::Diffraction_Pattern& pat, float& step) {
  const int32_t n = pat.npts;
  step = (pat.xmax - pat.xmin) / float(n - 1);
  const std::span<const float> x(&pat.x(1), std::size_t(n)), y(&pat.y(1), std::size_t(n));
  const std::size_t count = static_cast<std::size_t>(n);
  std::vector<float> y2(count), values(count);
  murv::second_derivative(x, y, n, y2);
  for (int32_t i = 1; i <= n; ++i)
    murv::splint(x, y, y2, n, pat.xmin + float(i - 1) * step, values[std::size_t(i - 1)]);
  return values;
}

void Export_Free_Pattern() {
  // No profile is shown: there is nothing to write, and no slot may be read in its place.
  const int32_t c = first_shown_profile();
  if (c == 0) {
    murv::Show_Error_Box("No profile shown to save");
    return;
  }
  const std::string name =
      ask_export_name("Free Pattern File Format (Instrm=0) (*.dat)|*.dat|", ".dat", "Overwrite DAT file?");
  if (name.empty()) return;
  const murv::Diffraction_Pattern& pat = profile_slots.Profiles(c);
  if (pat.npts < 2) {
    murv::Show_Error_Box("Number of Points to Save was Wrong!");
    return;
  }
  float step = 0;
  const std::vector<float> values = Resample_Constant_Step(pat, step);
  const int32_t decimals = Free_Pattern_Decimals(*std::max_element(values.begin(), values.end()));

  fio::AtomicFile file(name);
  if (!file.is_open()) {
    say_not_written("Unable to write Free Format Pattern File!", name, file.status());
    return;
  }
  std::ostream& out = file.stream();
  fio::write(out, "(3(1x,f14.6),2x,a)", pat.xmin, step, pat.xmax, pat.title.trimmed());
  fio::write(out, "(10f8." + std::to_string(decimals) + ")", values);
  if (const fio::Status st = file.commit(); !st.ok())
    say_not_written("Unable to write Free Format Pattern File!", name, st);
}

void Export_XYS_Pattern() {
  const int32_t c = first_shown_profile();
  if (c == 0) {
    murv::Show_Error_Box("No profile shown to save");
    return;
  }
  const std::string name = ask_export_name("XY Pattern File Format (*.xys)|*.xys|", ".xys", "Overwrite XY file?");
  if (name.empty()) return;
  const murv::Diffraction_Pattern& pat = profile_slots.Profiles(c);
  fio::AtomicFile file(name);
  if (!file.is_open()) {
    say_not_written("Unable to write XY Pattern File!", name, file.status());
    return;
  }
  std::ostream& out = file.stream();
  const std::string variable(pat.scattering_variable.trimmed());
  out << "XYDATA\n"
      << "TITLE: " << pat.title.trimmed() << '\n'
      << "! File saved from Tavimore-2006\n"
      << "! File name: " << name << '\n'
      << "! Scattering variable: " << variable << '\n'
      << "! " << variable << "     Intensity\n";
  for (int32_t i = 1; i <= pat.npts; ++i) fio::write(out, "(f14.4,2x,f14.3)", pat.x(i), pat.y(i));
  if (const fio::Status st = file.commit(); !st.ok()) say_not_written("Unable to write XY Pattern File!", name, st);
}

}  // namespace pelv
