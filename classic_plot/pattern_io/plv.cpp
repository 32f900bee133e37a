// The peak-fitting profile file (.PLV, format 100): observed, calculated, difference and
// background on one abscissa into slots 1-4, and the fitted peaks (position and mark
// height) into slot 5 with their intensity, width and mixing in Profile_parameter.
#include <algorithm>
#include <string>

#include "classic_plot/records/fit_state.h"
#include "classic_plot/pattern_io/loading.h"
#include "classic_plot/pattern_io/readers.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/records/tavimore_params.h"
#include "kit/front_items/front_items.h"
#include "runtime/format.h"
#include "runtime/list.h"

namespace tvm {

namespace {

// A header line, judged by the reading error check with its message.
bool header_line(std::string& line, const char* what) {
  const bool got = reading::next_line(line, 256);
  reading::set_ier(got ? 0 : fio::iostat::end_of_file);
  if (!got) line.clear();
  gestion_des_erreurs(reading::file_name(), std::string_view(what));
  return tavimore_params().Lecture_ok && got;
}

// The count after the first ":" (the whole line without one), in free format; -1 when it
// does not read.
int32_t count_after_colon(const std::string& line) {
  const auto c = line.find(':');
  int32_t n = -1;
  if (!fio::read_list(c == std::string::npos ? line : line.substr(c + 1), n).ok()) return -1;
  return n;
}

void refuse(const std::string& text) {
  Tavimore_params& p = tavimore_params();
  p.info_box = kit::items::message_box(text, "Tavimore message:");
  p.Lecture_ok = false;
}

}  // namespace

void lecture_fichier_plv() {
  Tavimore_params& p = tavimore_params();
  std::string line;
  if (!header_line(line, "Error reading line 1")) return;
  p.legend_main.text = line;
  if (!header_line(line, "Error reading line 2: filename") || !header_line(line, "Error reading line 3: format") ||
      !header_line(line, "Error reading line 4: wavelength") ||
      !header_line(line, "Error reading line 5: number of points"))
    return;
  if (line.find(':') == std::string::npos) return refuse("! Erroneous format !");
  const int32_t npts = count_after_colon(line);
  if (!header_line(line, "Error reading line 6: number of peaks")) return;
  const int32_t peaks = count_after_colon(line);
  if (npts < 0 || peaks < 0) return refuse("! Erroneous format !");
  // The counts must fit the pattern arrays.
  if (npts > p.MaxPoints || peaks > p.MaxPoints || p.MaxCourbes < 5)
    return refuse(" ! Too many points in " + reading::file_name() + ": " + std::to_string(std::max(npts, peaks)) +
                  " (at most " + std::to_string(p.MaxPoints) + ") !");
  if (!header_line(line, "Error reading line 7")) return;
  auto& par = cwl_fit_state().Profile_parameter;
  par.assign(static_cast<std::size_t>(peaks), {});
  const int32_t long_lines = std::min(peaks, npts);
  int32_t read_peaks = 0, read_points = 0;
  for (int32_t i = 1; i <= npts; ++i) {
    if (!reading::next_line(line, 256)) break;
    float x = 0, y[4] = {}, pos = 0, height = 0;
    Profile_parameter_record r;
    if (i <= long_lines) {
      if (!fio::read(line, "(f10.4,4f10.2,f10.4,f10.2,1x,f10.2,2f8.4)", x, y[0], y[1], y[2], y[3], pos, height,
                     r.intensite, r.fwhm, r.eta)
               .ok())
        break;
      p.X(i, 5) = pos, p.Y(i, 5) = height;
      par[static_cast<std::size_t>(i - 1)] = r;
      read_peaks = i;
    } else if (!fio::read(line, "(f10.4,4f10.2)", x, y[0], y[1], y[2], y[3]).ok()) {
      break;
    }
    for (int32_t k = 1; k <= 4; ++k) p.X(i, k) = x, p.Y(i, k) = y[k - 1];
    read_points = i;
  }
  p.npts = read_points;
  for (int32_t k = 1; k <= 4; ++k) p.nombre_de_points(k) = read_points;
  // Slot 5 holds the peaks actually read.
  p.nombre_de_points(5) = read_peaks;
  par.resize(static_cast<std::size_t>(read_peaks));
  p.Lecture_ok = true;
}

}  // namespace tvm
