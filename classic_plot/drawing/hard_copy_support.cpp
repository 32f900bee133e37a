// The pieces the PostScript, HP-GL and bitmap exports share: the output file's choice and
// messages, the paper style of a pattern, the exclusion rule, widening number fields, and
// the graduation and reflection labels.
#include "classic_plot/drawing/hard_copy_support.h"
#include "classic_plot/utilities/mapping.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "classic_plot/drawing/drawing.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/utilities/output_files.h"
#include "kit/front_items/front_items.h"
#include "runtime/edit.h"
#include "runtime/format.h"

namespace tvm::hard_copy {

namespace {

namespace it = kit::items;

Tavimore_params& P() { return tavimore_params(); }

inline constexpr float pi = 3.14159265f;
// Compared with differences of X values, so it is in the units of the data, not of the page.
inline constexpr float same_position = 1.0e-5f;

// Phases are numbered from 1. A phase outside the array, or an array not allocated, counts as a
// flag that is off.
bool phase_flag(const Vec<fio::Logical>& flags, int32_t phase) {
  return flags.allocated() && phase >= 1 && phase <= flags.ubound(1) && bool(flags(phase));
}

bool refinement_profile(const Prof_fit_type_flags& t) { return t.Korvalin || t.Rietan2000 || t.JANA2000_2006; }

// The number of rows of pattern k that can be read, which callers use as a loop bound. It is 0 for
// a pattern without storage, and a stored count of 500 over 400 rows gives 400.
int32_t points_of(const Tavimore_params& p, int32_t k) {
  if (k < 1 || !p.nombre_de_points.allocated() || k > p.nombre_de_points.ubound(1) || !p.X.allocated()) return 0;
  if (k > p.X.ubound(2)) return 0;
  return std::clamp(p.nombre_de_points(k), 0, p.X.ubound(1));
}

// The wavelength the d-spacings of the labels use.
float label_wavelength(const Tavimore_params& p) {
  // A single plotted pattern uses the wavelength of the file on screen, several use that of the
  // first one plotted. A result of 0 makes position_text leave out the d-spacing.
  if (p.nb_pattern_to_plot == 1) {
    const int32_t k = p.num_file_on_screen;
    return k >= 1 && k <= p.longueur_d_onde.ubound(1) ? p.longueur_d_onde(k) : 0.0f;
  }
  for (int32_t k = 1; k <= std::min(p.Npat, p.trace_pattern.ubound(1)); ++k)
    if (bool(p.trace_pattern(k))) return p.longueur_d_onde(k);
  return 0.0f;
}

// The position part of a label: the position in 12 columns and/or its d-spacing.
std::string position_text(float x, float lambda, int32_t phase) {
  const Tavimore_params& p = P();
  const std::string pos = fio::edit_f(x, 12, 4);
  // Without a wavelength, or with X_space other than 1, the position is returned whatever the
  // phase's flags say.
  if (lambda < p.eps || p.X_space != 1) return pos;
  // Bragg's law with x as 2 theta in degrees: x pi / 360 is theta in radians. A wavelength of 1.54
  // at x = 60 gives sin 30 = 0.5 and d = 1.54.
  const float d = lambda / (2.0f * std::sin(x * pi / 360.0f));
  const std::string dpart = " [d = " + fio::trim(fio::adjustl(fio::edit_f(d, 12, 4))) + " A]";
  const bool with_position = phase_flag(p.write_position_reflexion, phase);
  const bool with_d = phase_flag(p.write_d_reflexion, phase);
  if (with_position && with_d) return pos + dpart;
  if (with_position) return pos;
  if (with_d) return dpart;
  return "";
}

// The height of the curves at a reflection: the highest of the observed and calculated
// points around it that exist.
float curves_height(const Tavimore_params& p, float x, float fallback) {
  const int32_t n1 = points_of(p, 1), n2 = points_of(p, 2);
  if (n1 < 1) return fallback;
  // Looks for the first point to the right of x, which relies on X rising along pattern 1. Past
  // the last point j ends at n1 + 1, so jj brings it back to the last row.
  int32_t j = 2;
  while (j <= n1 && !(p.X(j, 1) > x)) ++j;
  const int32_t jj = std::min(j, n1);
  // With j = 10 the height is the highest of rows 8, 9 and 10 of pattern 1 and row 10 of pattern
  // 2. The row bounds are tested one by one because j can lie near either end.
  float h = p.Y(jj, 1);
  if (jj <= n2) h = std::max(h, p.Y(jj, 2));
  if (j - 1 >= 1 && j - 1 <= n1) h = std::max(h, p.Y(j - 1, 1));
  if (j - 2 >= 1 && j - 2 <= n1) h = std::max(h, p.Y(j - 2, 1));
  return h;
}

}  // namespace

std::optional<Export_target> choose_target(const Export_kind& kind, bool command) {
  Tavimore_params& p = P();
  if (command) {
    // A command's export asks nothing and leaves the remembered names alone: data file run.dat
    // with extension .EPS gives run.EPS in the same folder.
    const std::string data = p.current_file_name.trim();
    const std::size_t dot = name_dot(data);
    const std::size_t sep = data.find_last_of("/\\");
    // Without an extension: the fixed name, beside the data file.
    Export_target t{dot != std::string::npos ? data.substr(0, dot) + kind.extension
                                             : (sep == std::string::npos ? std::string() : data.substr(0, sep + 1)) +
                                                   kind.default_name,
                    ""};
    if (output_refused(t.path)) return std::nullopt;
    return t;
  }
  // kind.last is a pointer to member that picks the remembered name of this kind of export,
  // offered as the dialog's starting name. A cancelled dialog returns before any parameter
  // changes.
  std::string path = (p.scroll_name.*kind.last).trim();
  if (!it::choose_save_file(path, kind.caption, p.data_directory.trim(), {{kind.filter_name, kind.filter}})) return std::nullopt;
  // A file name without an extension gets the kind's; a dot of a folder is none.
  const std::string chosen = fio::trim(path);
  const std::string written = name_dot(chosen) == std::string::npos ? chosen + kind.extension : chosen;
  // A picture over a loaded file is refused before anything is drawn, the names kept.
  if (!chosen.empty() && output_refused(written)) return std::nullopt;
  // The remembered names keep the path as chosen, while current_file_name ends up with the
  // extension added. An empty choice is remembered too, but gives no target.
  p.scroll_name.*kind.last = path;
  p.scroll_name.selected = path;
  p.current_file_name = path;
  if (chosen.empty()) return std::nullopt;
  p.current_file_name = written;
  fio::PathText name, directory;
  get_name_directory(p.current_file_name.view(), name, directory);
  // The next save dialog opens in this folder, as it takes data_directory as its start.
  p.data_directory = directory;
  return Export_target{p.current_file_name.trim(), name.trim()};
}

void message(const std::string& text, const std::string& title) {
  Tavimore_params& p = P();
  // The user's answer stays in info_box.
  p.info_box = it::message_box(text, title);
}

void opening_error(const std::string& name, const fio::Status& failure) {
  Tavimore_params& p = P();
  const std::string text = "! Error opening the " + name + " file !";
  // info_text keeps the short message only; the reason for the failure is added just for the box.
  p.info_text = text;
  message(text + "\r" + save_failure(name, failure), "Tavimore message: ");
}

std::string fitted_f(float v, int32_t w, int32_t d) {
  std::string s = fio::edit_f(v, w, d);
  // Fortran editing fills a field that is too narrow with asterisks. Width 0 then takes as many
  // columns as needed: 12345.678 in six columns with two decimals becomes 12345.68.
  if (s.find('*') != std::string::npos) s = fio::edit_f(v, 0, d);
  return s;
}

// Copies the style of pattern k into the current_ fields that the drawing reads. The first
// matching file type wins, and the limits on k keep the extra patterns of a profile out of the
// fixed style tables, so they fall through to the general rule.
void select_style(int32_t k) {
  Tavimore_params& p = P();
  const Prof_fit_type_flags& t = p.prof_fit_type;
  const Pattern_features* whole = nullptr;
  // As on the screen, in either drawing order.
  if (k <= 4 && (t.CIF || refinement_profile(t) || (t.XND && p.XND_hkl_exist))) whole = &p.PRF_pattern(k);
  else if (k <= 3 && (t.Zadero || (t.XND && !p.XND_hkl_exist))) whole = &p.PRF_pattern(k);
  else if (k <= 5 && p.file_type.PLV) whole = &p.PLV_pattern(k);
  else if (p.file_type.MIC && !p.plot_linear_fit) whole = &p.MIC_pattern(k);
  if (whole) {
    p.current_color = whole->color;
    p.current_type = whole->type;
    p.current_size = whole->size;
    p.current_style = whole->style;
    p.current_pen_width = whole->pen_width;
    return;
  }
  // Outside the special file types, marker, colour and pen width each choose between pattern and
  // set_pattern by their own flag. sup also selects pattern for marker and colour, but has no part
  // in the pen width.
  const Pattern_features& marker = !p.sup && !p.modif_pattern_marker ? p.set_pattern(k) : p.pattern(k);
  p.current_type = marker.type;
  p.current_size = marker.size;
  p.current_style = marker.style;
  p.current_color = (!p.sup && !p.modif_pattern_color ? p.set_pattern(k) : p.pattern(k)).color;
  p.current_pen_width = (p.modif_pattern_pen_width ? p.pattern(k) : p.set_pattern(k)).pen_width;
}

bool excluded_point(int32_t i, int32_t k) {
  const Tavimore_params& p = P();
  // With no excluded regions, a JANA profile marks its gaps by points whose first two curves are
  // both below eps. As soon as regions exist, they alone decide.
  if (p.nombre_de_regions_exclues == 0)
    return p.prof_fit_type.JANA2000_2006 && p.Y(i, 1) < p.eps && p.Y(i, 2) < p.eps;
  bool excluded = false;
  test_zone_exclue(i, k, excluded);
  return excluded;
}

int32_t label_decimals(int32_t nb, float div, float lower, int32_t limit) {
  int32_t d = 0;
  // Scans every graduation because a later one may need more decimals than the first; the caller's
  // limit caps the result.
  for (int32_t j = 0; j <= nb; ++j) {
    int32_t dj = 0;
    determ_format(static_cast<float>(j) * div + lower, dj, limit);
    d = std::max(d, dj);
  }
  return std::min(d, limit);
}

std::string graduation_label(float v, int32_t decimals) {
  fio::FStr<16> fmt;
  format_ecriture(v, decimals, fmt);
  const std::string f(fmt.trimmed());
  // An integer format must be given an integer, so the value is cast for it; the format's second
  // character decides.
  const std::string s = f.size() > 1 && f[1] == 'I' ? fio::line(f, static_cast<int32_t>(v)) : fio::line(f, v);
  return fio::trim(fio::adjustl(s));
}

std::vector<Reflection_label> reflection_labels(const std::function<float(float)>& page_x, float left, float right) {
  Tavimore_params& p = P();
  const Prof_fit_type_flags& t = p.prof_fit_type;
  // r is the pattern whose rows hold the reflections: the one after the plotted patterns unless
  // the file type or the peak search fixes another.
  int32_t r = p.nb_pattern_to_plot + 1;
  if (p.file_type.MIC) r = p.num_file_on_screen;
  else if (refinement_profile(t)) r = 4;
  else if (p.peak_search) r = 5;
  std::vector<Reflection_label> out;
  // Row i is read from both the pattern and H_ref, so the shorter of the two sets the end.
  const int32_t n = std::min(points_of(p, r), p.H_ref.allocated() ? p.H_ref.ubound(1) : 0);
  const float lambda = label_wavelength(p);
  int32_t skip = 0;
  for (int32_t i = 1; i <= n; ++i) {
    if (p.nombre_de_regions_exclues != 0) {
      bool excluded = false;
      test_zone_exclue(i, r, excluded);
      if (excluded) continue;
    }
    // Passes over the reflections already covered by the previous label. Positions 20.1, 20.1,
    // 20.1, 25 set skip to 2, so rows 2 and 3 are dropped and row 4 gets its own label. This
    // counts rows, so equal positions must be stored side by side.
    if (skip > 0) {
      --skip;
      continue;
    }
    const float x = p.X(i, r);
    const float px = page_x(x);
    // The negated form also drops a position that is NaN.
    if (!(px >= left && px <= right)) continue;
    const float h = p.file_type.MIC ? p.Y(i, p.num_file_on_screen) : curves_height(p, x, p.Y(i, r));
    const Reflection& ref = p.H_ref(i);
    // Reflections at the same place get no label of their own; the indices name the
    // first and the last of them.
    int32_t last_same = i;
    for (int32_t j = i + 1; j <= n; ++j) {
      if (!(std::fabs(p.X(j, r) - x) < same_position)) continue;
      last_same = j;
      ++skip;
    }
    std::string text;
    if (!p.indices_hkl.write) {
      text = position_text(x, lambda, ref.i_phase);
    } else {
      text = ref.hkl.trim();
      if (last_same != i) text += " " + p.H_ref(last_same).hkl.trim();
      if (refinement_profile(t) && ref.i_vk != 0) text = fio::trim(text) + " +k" + std::to_string(ref.i_vk);
      // Clearing comes before the position is added, so a phase without indices can still show its
      // position.
      if (t.Korvalin && !phase_flag(p.write_indices_reflexion, ref.i_phase)) text.clear();
      if (p.write_position) text = fio::trim(text) + " " + fio::trim(fio::adjustl(position_text(x, lambda, ref.i_phase)));
    }
    // A label whose text came out empty is still returned, with its position and height.
    out.push_back({x, h, fio::trim(text)});
  }
  return out;
}

}  // namespace tvm::hard_copy
