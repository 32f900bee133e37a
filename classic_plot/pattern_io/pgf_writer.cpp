// The plot graph file writer: the plot settings, the font block and one block per pattern
// with its style and its points by value (or, for a profile template, the style only).
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <vector>

#include "classic_plot/records/fit_state.h"
#include "classic_plot/pattern_io/pgf_state.h"
#include "classic_plot/pattern_io/plot_files.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/utilities/output_files.h"
#include "classic_plot/utilities/text_items.h"
#include "kit/core/os.h"
#include "kit/front_items/front_items.h"
#include "runtime/clock.h"
#include "runtime/files.h"
#include "runtime/format.h"

namespace tvm {

Pgf_writer_state& pgf_state() {
  static Pgf_writer_state s;
  return s;
}

namespace {

namespace it = kit::items;

// The X legend the plot program types for the Symbol font: "2q (°)", the degree sign as the
// Windows-1252 byte 0xB0.
const char* const symbol_2theta = "2q (\xB0)";

int32_t flag(bool b) { return b ? 1 : 0; }

std::string colour_text(int32_t colour) {
  fio::FStr<16> t;
  get_rgb_color(colour, t);
  return t.str();
}

// The value of a store array, or 0 outside what the store holds.
float at(const Mat<float>& a, int32_t j, int32_t i) {
  if (!a.allocated() || j < 1 || i < 1 || j > a.ubound(1) || i > a.ubound(2)) return 0.0f;
  return a(j, i);
}
const Reflection* reflection(const Tavimore_params& p, int32_t j) {
  if (!p.H_ref.allocated() || j < 1 || j > p.H_ref.ubound(1)) return nullptr;
  return &p.H_ref(j);
}
bool drawn(const Tavimore_params& p, int32_t i) {
  return p.trace_pattern.allocated() && i >= 1 && i <= p.trace_pattern.ubound(1) && bool(p.trace_pattern(i));
}
int32_t points_of(const Tavimore_params& p, int32_t i) {
  if (!p.nombre_de_points.allocated() || i < 1 || i > p.nombre_de_points.ubound(1)) return 0;
  return std::clamp(p.nombre_de_points(i), 0, p.MaxPoints);
}

// The indices, phase and propagation vector of a reflection, as the point texts carry them.
std::string reflection_comment(const Tavimore_params& p, int32_t j) {
  const Reflection* r = reflection(p, j);
  if (!r) return {};
  std::string text = r->hkl.trim() + " " + fio::edit_i(r->i_phase, 2) + "    ";
  if (r->i_vk != 0 && p.vecteur_k.allocated() && r->i_phase >= 1 && r->i_phase <= p.vecteur_k.ubound(1) &&
      r->i_vk >= 1 && r->i_vk <= p.vecteur_k.ubound(2))
    text += p.vecteur_k(r->i_phase, r->i_vk).trim();
  return text;
}

bool phase_flag(const Vec<fio::Logical>& a, int32_t phase) {
  return a.allocated() && phase >= 1 && phase <= a.ubound(1) && bool(a(phase));
}

// The label drawn over reflection j: its indices and, with positions on, its position
// and/or d-spacing (lambda: the wavelength of the d-spacings).
std::string label_text(const Tavimore_params& p, int32_t j, float lambda) {
  const std::string index_part = p.indices_hkl.write ? reflection_comment(p, j) : std::string();
  if (!p.write_position) return index_part;
  const float x = at(p.X, j, 4);
  const std::string position = fio::edit_f(x, 12, 4);
  std::string position_part;
  if (lambda < p.eps || p.X_space != 1) {
    position_part = position;
  } else {
    const float d = lambda / (2.0f * std::sin(x * 3.14159265f / 360.0f));
    const std::string d_text = " [d = " + fio::trim(fio::adjustl(fio::edit_f(d, 12, 4))) + " A]";
    const Reflection* r = reflection(p, j);
    const int32_t phase = r ? r->i_phase : 0;
    const bool at_position = phase_flag(p.write_position_reflexion, phase);
    const bool at_d = phase_flag(p.write_d_reflexion, phase);
    if (at_position && at_d) position_part = position + d_text;
    else if (at_position) position_part = position;
    else if (at_d) position_part = d_text;
  }
  return fio::trim(index_part) + "  " + fio::trim(position_part);
}

// One pattern's DATA line and point lines.
struct Point_section {
  std::string data_line;
  std::vector<std::string> lines;
};

std::string xy(float x, float y) { return fio::line("(2f15.7)", x, y); }
std::string xy_text(float x, float y, const std::string& text) {
  return fio::line("(2f15.7,5x,a)", x, y, fio::trim(text));
}

Point_section point_section(const Tavimore_params& p, int32_t i, bool label_pattern, float lambda) {
  Point_section s;
  const Prof_fit_type_flags& t = p.prof_fit_type;
  const bool profile = t.Korvalin || t.Rietan2000 || t.JANA2000_2006 || t.CIF;
  const auto comments = [&](int32_t k, auto text_of) {
    s.data_line = "#   DATA: X Y COMMENT";
    for (int32_t j = 1, n = points_of(p, k); j <= n; ++j) s.lines.push_back(xy_text(at(p.X, j, k), at(p.Y, j, k), text_of(j)));
  };
  if (i >= 4 && profile && drawn(p, 4) && !p.KV_Xtal) {
    if (label_pattern) {
      s.data_line = "#   DATA: X Y TEXT";
      for (int32_t j = 1, n = points_of(p, 4); j <= n; ++j)
        s.lines.push_back(xy_text(at(p.X, j, 4), at(p.Y, j, 5), label_text(p, j, lambda)));
    } else {
      comments(i, [&](int32_t j) { return reflection_comment(p, j); });
    }
  } else if (p.KV_Xtal && p.F2calc_F2obs_plot && i == 1) {
    comments(1, [&](int32_t j) { return reflection_comment(p, j); });
  } else if (p.KV_Xtal && (p.sintheta_plot || p.Flipping_ratio_plot) && i == 1) {
    comments(1, [&](int32_t j) { return fio::line("(1x,f12.4,5x,a)", at(p.Y, j, 2), reflection_comment(p, j)); });
  } else if (i == 5 && t.Pelvora) {
    const auto& peaks = cwl_fit_state().Profile_parameter;
    comments(5, [&](int32_t j) {
      const Profile_parameter_record r =
          j <= static_cast<int32_t>(peaks.size()) ? peaks[static_cast<std::size_t>(j - 1)] : Profile_parameter_record{};
      return fio::line("(1x,f10.4,3x,f10.2,f8.4,f8.4)", at(p.X, j, 5), r.intensite, r.fwhm, r.eta);
    });
  } else if (i == p.special_pat && p.fichier_pgf_comm) {
    comments(i, [&](int32_t j) {
      const Reflection* r = reflection(p, j);
      return r ? r->hkl.trim() : std::string();
    });
  } else if (label_pattern && p.write_position) {
    const int32_t k = p.nb_pattern_to_plot + 1;
    s.data_line = "#   DATA: X Y TEXT";
    for (int32_t j = 1, n = points_of(p, k); j <= n; ++j)
      s.lines.push_back(fio::line("(3f15.7)", at(p.X, j, k), at(p.Y, j, k), at(p.X, j, k)));
  } else if ((p.sigma_arrays && p.sigma.allocated() && i <= p.sigma.ubound(1) && bool(p.sigma(i))) ||
             (p.Npat == 1 && p.trace_sigma)) {
    s.data_line = "#   DATA: X Y SIGY";
    const int32_t column = p.sigma_arrays ? i : 1;
    for (int32_t j = 1, n = points_of(p, i); j <= n; ++j)
      s.lines.push_back(fio::line("(3f15.7)", at(p.X, j, i), at(p.Y, j, i), at(p.sigY, j, column)));
  } else {
    s.data_line = "#   DATA: X Y ";
    for (int32_t j = 1, n = points_of(p, i); j <= n; ++j) s.lines.push_back(xy(at(p.X, j, i), at(p.Y, j, i)));
  }
  return s;
}

// The wavelength of the d-spacing labels: the shown pattern's when one pattern is plotted,
// else the first drawn pattern's (the last one found when none is drawn any more).
float label_wavelength(Tavimore_params& p) {
  const auto wave = [&](int32_t k) {
    return p.longueur_d_onde.allocated() && k >= 1 && k <= p.longueur_d_onde.ubound(1) ? p.longueur_d_onde(k) : 0.0f;
  };
  if (p.nb_pattern_to_plot == 1) return wave(p.num_file_on_screen);
  Pgf_writer_state& st = pgf_state();
  for (int32_t k = 1; k <= p.Npat; ++k)
    if (drawn(p, k)) {
      st.first_drawn = k;
      break;
    }
  return wave(st.first_drawn);
}

// The data kind code and the Y-scale word; a plot that sets none of their flags repeats
// those of the previous save.
void kind_and_scale(Tavimore_params& p, int32_t& code, std::string& scale) {
  Pgf_writer_state& st = pgf_state();
  if (p.data_2theta) st.kind_code = 0;
  else if (p.data_tof) st.kind_code = 1;
  else if (p.data_energy) st.kind_code = 2;
  if (p.file_type.MIC) {
    p.X_space = 0;
    if (p.WHP_plot) st.kind_code = -1;
    else if (p.ASS_plot) st.kind_code = -2;
  }
  if (p.scale_Y.linear) st.scale_word = "LINEAR";
  else if (p.scale_Y.LOG) st.scale_word = "LOG";
  else if (p.scale_Y.SQRT) st.scale_word = "SQRT";
  code = st.kind_code;
  scale = st.scale_word;
}

std::string position_line(const char* label, const Legend_item& l) {
  return fio::line("(a,1x,f6.3,1x,f6.3,1x,f5.1)", label, l.position_X, l.position_Y, l.rotation);
}

void write_header(std::ostream& o, Tavimore_params& p, bool template_mode) {
  int32_t code = 0;
  std::string scale;
  kind_and_scale(p, code, scale);
  const fio::DateTime t = fio::local_date_time();
  o << (template_mode ? "# PRF template file created by Tavimore:" : "# .PGF (Tavimore Graphics file) created by Tavimore:")
    << '\n';
  o << fio::line("(a,i2.2,a,i2.2,a,i4.4,a,i2.2,a,i2.2,a,i2.2)", "# ", t.day, "-", t.month, "-", t.year, "  at ", t.hour,
                 ":", t.minute, ":", t.second)
    << '\n';
  o << "#\n";
  o << fio::line("(a,2i3)", "# X SPACE:         ", p.X_space, code) << '\n';
  o << "# Y SCALE:         " << scale << '\n';
  o << "# MAIN LEGEND TEXT: " << p.legend_main.text.trim() << '\n';
  const bool two_theta = p.legend_X.text.view().substr(0, 14) == "2 Theta (deg.)";
  o << "# X LEGEND TEXT   : " << (two_theta ? std::string(symbol_2theta) : p.legend_X.text.trim()) << '\n';
  o << "# Y LEGEND TEXT   : " << p.legend_Y.text.trim() << '\n';
  o << position_line("#      X LEGEND POSITION AND ROTATION:     ", p.legend_X) << '\n';
  o << position_line("#      Y LEGEND POSITION AND ROTATION:     ", p.legend_Y) << '\n';
  o << position_line("#   MAIN LEGEND POSITION AND ROTATION:     ", p.legend_main) << '\n';
  o << position_line("#      FILENAME POSITION AND ROTATION:     ", p.legend_filename) << '\n';
  const char* range = "(a,4(2x,f15.5),2(2x,i2))";
  o << fio::line(range, "# XMIN XMAX:           ", p.zoom_Xmin, p.zoom_Xmax, p.borne_inf_x, p.borne_sup_x,
                 flag(p.auto_first_grad_X), flag(p.auto_last_grad_X))
    << '\n';
  o << fio::line(range, "# YMIN YMAX:           ", p.zoom_Ymin, p.zoom_Ymax, p.borne_inf_y, p.borne_sup_y,
                 flag(p.auto_first_grad_Y), flag(p.auto_last_grad_Y))
    << '\n';
  if (p.nombre_de_regions_exclues != 0) {
    o << fio::line("(a,i3)", "# NUMBER OF EXCLUDED REGIONS: ", p.nombre_de_regions_exclues) << '\n';
    const int32_t n = std::min(p.nombre_de_regions_exclues, p.ALOW.allocated() ? p.ALOW.ubound(1) : 0);
    for (int32_t r = 1; r <= n; ++r)
      o << fio::line("(a,i2,a,2f15.5)", "#        EXCLUDED REGION ", r, ": ", p.ALOW(r), p.AHIGH(r)) << '\n';
  }
  o << fio::line("(a,4i3)", "# X AND Y GRADUATIONS: ", p.grad_auto_X ? 0 : p.grad_X.nb, p.grad_auto_Y ? 0 : p.grad_Y.nb,
                 p.X_tics_number, p.Y_tics_number)
    << '\n';
  o << fio::line("(a,4i3)", "# WRITE TEXT (X grad., Y grad. , Yneg. grad. , file_name): ", flag(p.grad_X.write),
                 flag(p.grad_Y.write), flag(p.write_neg_grad), flag(p.legend_filename.write))
    << '\n';
  o << fio::line("(a,2i3)", "# GRID (X and Y):          ", flag(p.grille_X), flag(p.grille_Y)) << '\n';
  o << fio::line("(a,f5.2,9(2x,i3))", "# FRAME FEATURES:          ", p.cadre.largeur, p.frame_line_thickness,
                 p.major_X_tics.thickness, p.major_Y_tics.thickness, p.minor_X_tics.thickness, p.minor_Y_tics.thickness,
                 p.major_X_tics.length, p.major_Y_tics.length, p.minor_X_tics.length, p.minor_Y_tics.length)
    << '\n';
  o << (p.trace_sigma ? "# DRAW ERROR BARRS       :  Y" : "# DRAW ERROR BARRS       :  N") << '\n';
  const std::pair<const char*, int32_t> colours[] = {
      {"# MAIN TITLE COLOR       :  ", p.legend_main.color}, {"# X LEGEND COLOR         :  ", p.legend_X.color},
      {"# Y LEGEND COLOR         :  ", p.legend_Y.color},    {"# X GRADUATIONS COLOR    :  ", p.grad_X.color},
      {"# Y GRADUATIONS COLOR    :  ", p.grad_Y.color},      {"# BACKGROUND SCREEN COLOR:  ", p.back_screen_color},
      {"# BACKGROUND TEXT COLOR  :  ", p.back_text_color},   {"# BACKGROUND PLOT COLOR  :  ", p.back_plot_color},
      {"# PLOT FRAME COLOR       :  ", p.frame_color}};
  for (const auto& [label, colour] : colours) o << label << colour_text(colour) << '\n';
  o << write_text_fonts("pgf");
}

// The pattern's file by its full path: a name given relative to the folder the program runs
// in (a command line's "sub/scan.xy") names it from anywhere, as last.pgf in the program's own
// folder must, and the reader takes a full path whole.
std::string full_file_name(const Tavimore_params& p) {
  const std::string name = p.data_directory.trim() + p.current_file.trim();
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(name, ec);
  return ec || std::filesystem::path(name).is_absolute() ? name : full.string();
}

void write_block(std::ostream& o, Tavimore_params& p, int32_t i, bool label_pattern, bool template_mode, float lambda) {
  get_plot_features(i);
  o << '#' << std::string(128, '-') << '\n';
  o << fio::line("(a,i6)", "# >>>>>>>> PATTERN #: ", i) << '\n';
  if (!template_mode && !p.current_file.blank()) o << "#        FILE NAME  : " << full_file_name(p) << '\n';
  const bool in_store = p.data_file.allocated() && i <= p.data_file.ubound(1);
  if (in_store && !p.data_file(i).title.blank()) o << "#            TITLE  : " << p.data_file(i).title.trim() << '\n';
  Point_section points;
  if (!template_mode) {
    points = point_section(p, i, label_pattern, lambda);
    o << fio::line("(a,i10)", "#  NUMBER OF POINTS : ", static_cast<int32_t>(points.lines.size())) << '\n';
  }
  if (label_pattern) {
    o << fio::line("(a,i6)", "#            MARKER : ", 0) << '\n';
    o << fio::line("(a,f6.1)", "#              SIZE : ", 0.0f) << '\n';
    o << "#          RGBCOLOR : " << colour_text(0) << '\n';
    o << fio::line("(a,i6)", "#             STYLE : ", 0) << '\n';
    o << fio::line("(a,i6)", "#         PEN WIDTH : ", 0) << '\n';
  } else {
    o << fio::line("(a,i6)", "#            MARKER : ", p.current_type) << '\n';
    o << fio::line("(a,f6.1)", "#              SIZE : ", p.current_size) << '\n';
    o << "#          RGBCOLOR : " << colour_text(p.current_color) << '\n';
    o << fio::line("(a,i6)", "#             STYLE : ", p.current_style) << '\n';
    o << fio::line("(a,i6)", "#         PEN WIDTH : ", p.current_pen_width) << '\n';
  }
  if (template_mode) return;
  o << points.data_line << '\n';
  for (const std::string& l : points.lines) o << l << '\n';
}

// The path of the file to write for the mode; empty when nothing is to be written.
std::string chosen_path(Tavimore_params& p, const std::string& mode, bool& template_mode) {
  template_mode = false;
  if (mode == "last") {
    // Without the program's folder there is nowhere to keep the last plot.
    if (p.tavimore_path_name.blank()) return {};
    return p.tavimore_path_name.trim() + kit::os::separator() + "last.pgf";
  }
  const bool save = mode.compare(0, 4, "save") == 0;
  template_mode = mode == "PRF_template";
  if (!save && !template_mode) return {};
  fio::PathText& proposed = template_mode ? p.scroll_name.TPL : p.scroll_name.pgf;
  std::string path = proposed.trim();
  const bool chosen =
      template_mode
          ? it::choose_save_file(path, "Select a file name to create a PRF template file:", p.data_directory.trim(),
                                 {{"PRF template file (*.TPL)", "*.TPL"}})
          : it::choose_save_file(path, "Select a file name to save the plot as Tavi graphic file:",
                                 p.data_directory.trim(), {{"Tavimore file (*.PGF)", "*.PGF"}});
  if (!chosen || fio::trim(path).empty()) return {};
  // A plot file saved under its own name is the user's save; over a loaded data file it is
  // refused, the store's names left as they were.
  fio::PathText named{path};
  test_extension(named, template_mode ? ".TPL" : ".PGF");
  if (output_refused(named.trim())) return {};
  p.current_file_name = path;
  test_extension(p.current_file_name, template_mode ? ".TPL" : ".PGF");
  proposed = p.current_file_name;
  fio::PathText name;
  get_name_directory(p.current_file_name.view(), name, p.data_directory);
  return p.current_file_name.trim();
}

// The file's text into o: a plot of millions of points is streamed to its file, never held
// whole in memory.
void write_pgf(std::ostream& o, bool template_mode) {
  Tavimore_params& p = tavimore_params();
  const float lambda = label_wavelength(p);
  write_header(o, p, template_mode);
  const bool labels = p.indices_hkl.write || p.write_position;
  const int32_t n = p.Npat + (labels ? 1 : 0);
  o << fio::line("(a,i6)", "# NUMBER OF PATTERNS:       ", n) << '\n';
  if (p.plot_in_positive_order) p.first_file = 1, p.step_file = 1, p.last_file = n;
  else p.first_file = n, p.step_file = -1, p.last_file = 1;
  const bool in_store = p.trace_pattern.allocated();
  // Each block takes its pattern's folder and name into the store; every block starts from
  // the user's data folder and current file (a profile's curves name the folder of the
  // profile in either order), and they are what they were once the file is written.
  const fio::PathText directory = p.data_directory, current = p.current_file;
  for (int32_t i = p.first_file; p.step_file > 0 ? i <= p.last_file : i >= p.last_file; i += p.step_file) {
    if (!in_store || i > p.trace_pattern.ubound(1)) continue;
    p.data_directory = directory;
    p.current_file = current;
    if (template_mode || drawn(p, i)) write_block(o, p, i, labels && i == p.Npat + 1, template_mode, lambda);
  }
  p.data_directory = directory;
  p.current_file = current;
  o << "# END OF FILE\n";
}

}  // namespace

std::string pgf_text(bool template_mode) {
  std::ostringstream o;
  write_pgf(o, template_mode);
  return o.str();
}

void save_as_pgf(const std::string& mode) {
  Tavimore_params& p = tavimore_params();
  bool template_mode = false;
  const std::string path = chosen_path(p, mode, template_mode);
  if (path.empty()) return;
  fio::AtomicFile file;
  fio::Status st = file.open(path);
  if (st.ok()) {
    write_pgf(file.stream(), template_mode);
    st = file.commit();
  }
  if (!st.ok()) {
    // The box of a save that failed (its open or its commit), with the file and the system's
    // reason: the older file stays as it was.
    p.ier = 1;
    gestion_des_erreurs(path, std::nullopt, save_failure(path, st));
    return;
  }
  if (mode == "last") return;
  fio::PathText name, directory;
  get_name_directory(path, name, directory);
  p.info_text = name.trim() + " file has been created";
  p.info_box = it::message_box(p.info_text.trim(), "Tavimore message:");
}

}  // namespace tvm
