// The current style of a pattern: which style array its kind of plot uses, and for plain
// data files which parts of the style the user changed and which come from the settings.
#include "classic_plot/pattern_io/plot_files.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/records/tavimore_params.h"

namespace tvm {

namespace {

void take_style(Tavimore_params& p, const Pattern_features& f) {
  p.current_color = f.color;
  p.current_type = f.type;
  p.current_size = f.size;
  p.current_style = f.style;
  p.current_pen_width = f.pen_width;
}

// data_file(i)%name split at its last separator into data_directory and current_file.
void split_data_file_name(Tavimore_params& p, int32_t i) {
  get_name_directory(p.data_file(i).name.view(), p.current_file, p.data_directory);
}

bool in_store(const Vec<Pattern_features>& a, int32_t i) { return a.allocated() && i >= 1 && i <= a.ubound(1); }

}  // namespace

void get_plot_features(int32_t i) {
  Tavimore_params& p = tavimore_params();
  if (!in_store(p.pattern, i)) return;
  const Prof_fit_type_flags& t = p.prof_fit_type;
  // The kinds of plot with styles of their own keep them whichever order the patterns are
  // drawn in: the pattern number, not the walk, says which curve it is.
  const bool with_reflections = t.Korvalin || t.Rietan2000 || t.JANA2000_2006 || t.CIF || (t.XND && p.XND_hkl_exist);
  const bool without_reflections = t.Zadero || (t.XND && !p.XND_hkl_exist);
  if ((with_reflections && i < 5) || (without_reflections && i < 4)) {
    p.current_file = p.PRF_reduit;
    take_style(p, p.PRF_pattern(i));
    return;
  }
  if (p.file_type.PLV && i < 6) {
    p.current_file = p.fichier_reduit;
    take_style(p, p.PLV_pattern(i));
    return;
  }
  if (p.file_type.MIC && !p.plot_linear_fit) {
    split_data_file_name(p, i);
    take_style(p, p.MIC_pattern(i));
    return;
  }
  if (!p.fichier_pgf) split_data_file_name(p, i);
  Pattern_features style = p.pattern(i);
  if (!p.sup) {
    // What the user has not changed follows the settings file.
    const Pattern_features& set = p.set_pattern(i);
    if (!p.modif_pattern_marker) style.type = set.type, style.size = set.size;
    if (!p.modif_pattern_color) style.color = set.color;
    if (!p.modif_pattern_style) style.style = set.style;
    if (!p.modif_pattern_pen_width) style.pen_width = set.pen_width;
  }
  take_style(p, style);
}

}  // namespace tvm
