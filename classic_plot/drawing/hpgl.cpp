// The HP-GL plotter file of the plot: one pen, no colours, widths, fonts or fills; a frame
// 1200..6500 high centred on x = 6000 whose width follows the screen frame's; markers,
// lines and bars, error bars, the zero, user and diagonal lines, the legends, the title,
// the file names and the reflection labels. Coordinates are whole plotter units.
#include <algorithm>
#include <cmath>
#include <string>

#include "classic_plot/drawing/drawing.h"
#include "classic_plot/drawing/hard_copies.h"
#include "classic_plot/drawing/hard_copy_support.h"
#include "classic_plot/utilities/log_window.h"
#include "classic_plot/utilities/export_viewers.h"
#include "runtime/edit.h"
#include "runtime/files.h"

namespace tvm {

namespace {

namespace hc = hard_copy;

Tavimore_params& P() { return tavimore_params(); }

const hc::Export_kind hpgl_kind{"HPGL file", "*.HGL;*.HPGL", "Select a file name to save as .HGL file:", ".HGL",
                                "tavimore_hgl.HGL", &Scroll_names::hgl};

// The two numbers are the run and the rise of the label direction: (1, 0) writes to the right, (0,
// 1) writes up the page. The direction stays in force until the next DI, so code that turns it has
// to turn it back before a level label.
constexpr const char* horizontal = " DI1.0000, 0.0000; ";
constexpr const char* upwards = " DI0.0000, 1.0000; ";
inline constexpr float no_marker_size = 1.0e-5f;
// Longer titles are cut to this many characters on the plotter.
inline constexpr std::size_t title_columns = 48;

// A coordinate rounded to whole units, ending in its decimal point.
std::string unit(float v) { return hc::fitted_f(v, 6, 0); }
std::string size_field(float v) { return hc::fitted_f(v, 6, 2); }

// The number of points of pattern k that can be read: 0 when k lies outside either array,
// otherwise the stored count limited to the rows of X. Loops from 1 to this value can therefore
// index X(i, k) without a check of their own.
int32_t points_of(const Tavimore_params& p, int32_t k) {
  if (k < 1 || k > p.nombre_de_points.ubound(1) || k > p.X.ubound(2)) return 0;
  return std::clamp(p.nombre_de_points(k), 0, p.X.ubound(1));
}
// The range test comes first, so trace_pattern is not read outside its bounds; a pattern number
// out of range counts as not shown.
bool shown(const Tavimore_params& p, int32_t k) {
  return k >= 1 && k <= p.trace_pattern.ubound(1) && bool(p.trace_pattern(k));
}
// Data to plotter units, valid once hpgl_geometry has set the origin and the scale. With first_X =
// 10 and coef_gr_X_HP = 100, x = 12.5 falls 250 units right of the frame's left edge.
float page_x(const Tavimore_params& p, float x) { return p.X1HP + (x - p.first_X) * p.coef_gr_X_HP; }
float page_y(const Tavimore_params& p, float y) { return p.Y1HP + (y - p.first_y) * p.coef_gr_Y_HP; }

void segment(float x1, float y1, float x2, float y2) {
  positionnement_hp(x1, y1);
  ligne_hp(x2, y2);
}

// Calls f(i, x, y) for each point of pattern k drawn: not excluded, inside the frame.
template <class F>
void for_each_drawn(int32_t k, F f) {
  const Tavimore_params& p = P();
  const int32_t n = points_of(p, k);
  for (int32_t i = 1; i <= n; ++i) {
    if (hc::excluded_point(i, k)) continue;
    const float x = page_x(p, p.X(i, k)), y = page_y(p, p.Y(i, k));
    // The test on x is written as a negation so that a NaN abscissa fails it too and the point is
    // dropped.
    if (!(x >= p.X1HP && x <= p.X2HP) || !std::isfinite(y)) continue;  // an undefined value is not drawn
    // A point too high or too low is kept and moved to the edge: in a frame from 1200 to 6500, y =
    // 7000 is drawn at 6500. The curve then runs along the frame instead of leaving it.
    f(i, x, std::clamp(y, p.Y1HP, p.Y2HP));
  }
}

void error_bars() {
  Tavimore_params& p = P();
  if (!p.sigY.allocated() || !p.sigma.allocated()) return;
  // With sigma_arrays each pattern has its own column of sigY and the whole range is walked.
  // Otherwise the walk starts at last_file, so it visits that one pattern, and its deviations are
  // read from column 1.
  const int32_t from = p.sigma_arrays ? p.first_file : p.last_file;
  // A zero step would keep the loop on the same pattern for ever, so it counts as 1.
  const int32_t step = p.step_file == 0 ? 1 : p.step_file;
  for (int32_t k = from; step > 0 ? k <= p.last_file : k >= p.last_file; k += step) {
    if (k < 1 || k > p.sigma.ubound(1) || !p.sigma(k) || !shown(p, k)) continue;
    const int32_t column = p.sigma_arrays ? k : 1;
    if (column > p.sigY.ubound(2)) continue;
    for_each_drawn(k, [&](int32_t i, float x, float y) {
      // The point count was limited by the rows of X, and sigY may have fewer.
      if (i > p.sigY.ubound(1)) return;
      // The half-length on the file's own vertical scale.
      const float e = p.coef_gr_Y_HP * p.sigY(i, column);
      segment(x, y - e, x, y + e);
      // The caps of the bar are 50 units wide, centred on the point.
      segment(x - 25, y + e, x + 25, y + e);
      segment(x - 25, y - e, x + 25, y - e);
    });
  }
}

void diagonal() {
  const Tavimore_params& p = P();
  segment(p.X1HP, p.Y1HP, p.X2HP, p.Y2HP);
}

}  // namespace

// Moves with the pen up, so nothing is drawn; ligne_hp draws from wherever the pen was left. A
// polyline is thus one call of this followed by a ligne_hp for each further point.
void positionnement_hp(float x, float y) { write_hard_copy_line(" PU" + unit(x) + "," + unit(y)); }
void ligne_hp(float x, float y) { write_hard_copy_line(" PD" + unit(x) + "," + unit(y)); }
// Writes at the pen's present position, so a positionnement_hp comes before it. The character \x03
// ends the label: without it the plotter would go on printing the following instructions as text.
void ecrire_hp(const std::string& text) {
  write_hard_copy_line(" LB " + fio::trim(fio::adjustl(text)) + "\x03" + ";");
}

// Sets the frame and the two scales that page_x and page_y use, so it has to run before anything
// is drawn. A screen frame 0.7 wide gives a width of about 9000, hence X1HP near 1500 and X2HP
// near 10500. The height does not depend on the screen.
void hpgl_geometry() {
  Tavimore_params& p = P();
  p.Largeur_cadre_HP = 9000.0f * p.cadre.largeur * 1.428571f;
  p.Hauteur_cadre_HP = 5300.0f;
  p.X1HP = 6000.0f - 0.5f * p.Largeur_cadre_HP;
  p.X2HP = p.X1HP + p.Largeur_cadre_HP;
  p.Y1HP = 1200.0f;
  p.Y2HP = 6500.0f;
  // The screen scale is divided by the screen frame's size and multiplied by the page frame's, so
  // a data value keeps its relative place in the frame. The screen frame must not have a zero
  // width or height.
  p.coef_gr_X_HP = p.coef_gr_X / p.cadre.largeur * p.Largeur_cadre_HP;
  p.coef_gr_Y_HP = p.coef_gr_Y / p.cadre.hauteur * 5300.0f;
}

void trace_cadre_hp() {
  Tavimore_params& p = P();
  positionnement_hp(p.X1HP, p.Y1HP);
  ligne_hp(p.X1HP, p.Y2HP);
  ligne_hp(p.X2HP, p.Y2HP);
  ligne_hp(p.X2HP, p.Y1HP);
  ligne_hp(p.X1HP, p.Y1HP);
  write_hard_copy_line(horizontal);
  // The character size set here serves for every label of the file, as no later instruction
  // changes it; the frame therefore has to be written before the texts.
  write_hard_copy_line(" SI 0.285, 0.375");

  const int32_t nx = p.grad_X.nb;
  // When both end graduations are automatic they coincide with the frame's ends and the steps
  // divide the width evenly: 5 steps over 9000 units stand 1800 apart. Otherwise each graduation
  // is placed by its value.
  const bool even_x = p.auto_first_grad_X && p.auto_last_grad_X;
  auto x_offset = [&](int32_t i) {
    if (even_x) return nx == 0 ? 0.0f : static_cast<float>(i) * p.Largeur_cadre_HP / static_cast<float>(nx);
    // With div_x = 10, borne_inf_x = 20, zoom_Xmin = 15, delta_x = 50 and a width of 9000,
    // graduation 0 stands at (20 - 15) / 50 * 9000 = 900 units from the left edge.
    return ((static_cast<float>(i) * p.div_x + p.borne_inf_x) - p.zoom_Xmin) / p.delta_x * p.Largeur_cadre_HP;
  };
  if (p.grad_X_shown) {
    const int32_t nd = hc::label_decimals(nx, p.div_x, p.borne_inf_x, 4);
    // The graduations are equally spaced in both cases of x_offset, so the first interval serves
    // for them all.
    const float minor = x_offset(1) - x_offset(0);
    for (int32_t i = 0; i <= nx; ++i) {
      const float x = p.X1HP + x_offset(i);
      if (!p.grille_X) {
        segment(x, p.Y1HP, x, p.Y1HP + 80);
        segment(x, p.Y2HP, x, p.Y2HP - 80);
      } else {
        segment(x, p.Y1HP, x, p.Y2HP);
      }
      if (p.grad_X.write) {
        const std::string label = hc::graduation_label(static_cast<float>(i) * p.div_x + p.borne_inf_x, nd);
        // The start moves left by 100 units per character, so a label of four characters begins
        // 400 units before its graduation.
        positionnement_hp(x - 100.0f * static_cast<float>(label.size()), p.Y1HP - 500);
        ecrire_hp(label);
      }
      // The small marks are drawn backwards from graduation i towards i - 1, which is why
      // graduation 0 has none. With X_tics_number = 5 and an interval of 1800 they stand 360, 720,
      // 1080 and 1440 units to the left of x.
      if (p.X_tics_number != 1 && i >= 1) {
        for (int32_t k = 1; k <= p.X_tics_number - 1; ++k) {
          const float xk = x - (static_cast<float>(k) / static_cast<float>(p.X_tics_number)) * minor;
          segment(xk, p.Y1HP, xk, p.Y1HP + 40);
          segment(xk, p.Y2HP, xk, p.Y2HP - 40);
        }
      }
    }
  }

  const int32_t ny = p.grad_Y.nb;
  const bool even_y = p.auto_first_grad_Y && p.auto_last_grad_Y;
  auto y_offset = [&](int32_t j) {
    if (even_y) return ny == 0 ? 0.0f : static_cast<float>(j) * p.Hauteur_cadre_HP / static_cast<float>(ny);
    return ((static_cast<float>(j) * p.div_y + p.borne_inf_y) - p.zoom_Ymin) / p.delta_y * p.Hauteur_cadre_HP;
  };
  if (p.grad_Y_shown) {
    const int32_t nd = hc::label_decimals(ny, p.div_y, p.borne_inf_y, 8);
    const float minor = y_offset(1) - y_offset(0);
    for (int32_t j = 0; j <= ny; ++j) {
      const float y = p.Y1HP + y_offset(j);
      if (!p.grille_Y) {
        segment(p.X1HP, y, p.X1HP + 80, y);
        segment(p.X2HP - 80, y, p.X2HP, y);
      } else {
        segment(p.X1HP, y, p.X2HP, y);
      }
      const float v = static_cast<float>(j) * p.div_y + p.borne_inf_y;
      // A negative graduation without write_neg_grad loses its label but keeps its mark.
      if (p.grad_Y.write && (v >= 0 || p.write_neg_grad)) {
        const std::string label = hc::graduation_label(v, nd);
        // A longer label starts further left, so that it does not run into the frame: three
        // characters begin 550 units outside it.
        positionnement_hp(p.X1HP - 250 - 100.0f * static_cast<float>(label.size()), y - 50);
        ecrire_hp(label);
      }
      if (p.Y_tics_number != 1 && j >= 1) {
        for (int32_t k = 1; k <= p.Y_tics_number - 1; ++k) {
          const float yk = y - (static_cast<float>(k) / static_cast<float>(p.Y_tics_number)) * minor;
          segment(p.X1HP, yk, p.X1HP + 40, yk);
          segment(p.X2HP - 40, yk, p.X2HP, yk);
        }
      }
    }
  }
}

// Draws one marker centred on pixel_X, pixel_Y, which the caller sets beforehand. The half-size is
// 20 units per unit of size, so size 2 gives a square of side 80. An unknown kind draws nothing.
void trace_symbole_hp(int32_t kind, float size, int32_t style) {
  const Tavimore_params& p = P();
  const float x = p.pixel_X, y = p.pixel_Y, s = 20.0f * size;
  switch (kind) {
    case 1:
    case 3:
      segment(x - s, y, x + s, y);
      segment(x, y - s, x, y + s);
      // Kind 3 is the upright cross and the diagonal one together: it goes on into the next case,
      // while kind 1 stops here.
      if (kind == 1) break;
      [[fallthrough]];
    case 2:
      segment(x - s, y - s, x + s, y + s);
      segment(x - s, y + s, x + s, y - s);
      break;
    case 4:
      positionnement_hp(x, y);
      write_hard_copy_line(" CI " + size_field(s) + ";");
      return;
    case 5:
      positionnement_hp(x, y);
      write_hard_copy_line(" WG " + size_field(s) + ", 0, 360; ");
      return;
    case 6:
    case 7:
      // The rectangle instructions take sizes relative to the pen, so starting at the lower left
      // corner centres the square on the point.
      positionnement_hp(x - s, y - s);
      write_hard_copy_line((kind == 6 ? " ER" : " RR") + size_field(2 * s) + "," + size_field(2 * s));
      break;
    case 8: segment(x, y - 2 * s, x, y + 2 * s); break;
    default: return;
  }
  // For a pattern with joined points the pen goes back to the centre. The circle and the filled
  // disc return earlier, having been positioned there from the start.
  if (style == 1) positionnement_hp(x, y);
}

// Each pattern is walked twice, first for its markers and then for its line or bars, since a
// marker moves the pen and would break a line drawn in the same walk. select_style comes first
// because the current_ fields it fills decide both walks.
void plot_hp() {
  Tavimore_params& p = P();
  hc::for_each_pattern(p, [&](int32_t k) {
    if (!shown(p, k)) return;
    hc::select_style(k);
    if (std::fabs(p.current_size) > no_marker_size) {
      for_each_drawn(k, [&](int32_t, float x, float y) {
        p.pixel_X = x;
        p.pixel_Y = y;
        trace_symbole_hp(p.current_type, p.current_size, p.current_style);
      });
    }
    if (p.current_style == 1) {
      bool first = true;
      for_each_drawn(k, [&](int32_t, float x, float y) {
        // The first point drawn is reached with the pen up, whatever its index. A point that
        // for_each_drawn leaves out is bridged by a straight line between its neighbours.
        if (first) positionnement_hp(x, y);
        else ligne_hp(x, y);
        first = false;
      });
    } else if (p.current_style == 4) {
      for_each_drawn(k, [&](int32_t, float x, float y) { segment(x, y, x, p.Y1HP); });
    }
  });
  if (p.trace_sigma) error_bars();
}

// The base line of the difference curve, held in pattern 3, at height decalage_difference between
// two of its points. Both indices must lie in 1..n; when the pattern is absent n is 0 and nothing
// is drawn.
void trace_zero_difference_hp() {
  const Tavimore_params& p = P();
  const int32_t n = points_of(p, 3);
  if (p.premier_point < 1 || p.dernier_point < 1 || p.premier_point > n || p.dernier_point > n) return;
  const float y = page_y(p, p.decalage_difference);
  segment(page_x(p, p.X(p.premier_point, 3)), y, page_x(p, p.X(p.dernier_point, 3)), y);
}

void trace_ligne_horizontale_hp() {
  const Tavimore_params& p = P();
  const float y = page_y(p, p.Y_line_value);
  segment(p.X1HP, y, p.X1HP + (p.last_X - p.first_X) * p.coef_gr_X_HP, y);
}

void trace_ligne_verticale_hp() {
  const Tavimore_params& p = P();
  const float x = page_x(p, p.X_line_value);
  segment(x, p.Y1HP, x, p.Y1HP + (p.last_y - p.first_y) * p.coef_gr_Y_HP);
}

void ecrire_texte_hp() {
  Tavimore_params& p = P();
  positionnement_hp(p.X1HP + 0.75f * p.Largeur_cadre_HP, p.Y1HP - 1000);
  ecrire_hp(p.legend_X.text.str());

  const float d = p.grad_X.write ? 1500.0f : 500.0f;
  // The text runs upwards, so a longer legend starts lower, by 75 units per character: ten
  // characters start 4770 - 750 = 4020 units above the frame's foot.
  positionnement_hp(p.X1HP - d, p.Y1HP + 0.9f * p.Hauteur_cadre_HP - 75.0f * static_cast<float>(p.legend_Y.text.len_trim()));
  write_hard_copy_line(upwards);
  ecrire_hp(p.legend_Y.text.str());
  write_hard_copy_line(horizontal);

  const std::string title = p.legend_main.text.str().substr(0, title_columns);
  const int32_t n = static_cast<int32_t>(fio::len_trim(title));
  // Centres the title by moving its start left by half of 125 units per character; trailing blanks
  // are not counted.
  positionnement_hp(p.X1HP + 0.5f * p.Largeur_cadre_HP - static_cast<float>((125 * n) / 2),
                    p.Y2HP + 0.075f * p.Hauteur_cadre_HP);
  ecrire_hp(title);

  if (p.legend_filename.write) {
    if (p.file_type.RIETVELD || p.file_type.PLV) {
      positionnement_hp(p.X2HP - 2200, p.Y2HP - 400);
      ecrire_hp((p.file_type.RIETVELD ? p.PRF_reduit : p.fichier_reduit).trim() + ":");
    }
    // Counts the patterns actually listed, so that hidden ones leave no gap: the first name stands
    // 750 units below the frame's top, the next 1000.
    int32_t k = 0;
    hc::for_each_pattern(p, [&](int32_t i) {
      if (!shown(p, i)) return;
      ++k;
      positionnement_hp(p.X2HP - 2000, p.Y2HP - 500 - 250 * static_cast<float>(k));
      ecrire_hp(p.data_file(i).title.str());
    });
  }

  if (p.indices_hkl.write || p.write_position) {
    auto x_of = [&p](float x) { return page_x(p, x); };
    // The positions are compared with the frame in plotter units, the same mapping that places the
    // labels. The direction is left upwards afterwards, so any level text added behind this loop
    // would have to restore it.
    for (const hc::Reflection_label& l : hc::reflection_labels(x_of, p.X1HP, p.X2HP)) {
      positionnement_hp(page_x(p, l.x), page_y(p, l.h));
      write_hard_copy_line(upwards);
      ecrire_hp(l.text);
    }
  }
}

// The whole file into the current output.
void write_hpgl_file() {
  const Tavimore_params& p = P();
  // The initialisation has to come first, because it resets the plotter's settings, and the pen
  // must be selected before the frame is drawn.
  write_hard_copy_line(" IN; PS4;SP1;RO 0;");
  trace_cadre_hp();
  plot_hp();
  if (p.plot_zero_difference) trace_zero_difference_hp();
  if (p.draw_horiz_line) trace_ligne_horizontale_hp();
  if (p.draw_vert_line) trace_ligne_verticale_hp();
  if (p.KV_Xtal && !p.sintheta_plot && p.plot_equiF2_line) diagonal();
  ecrire_texte_hp();
}

// The geometry is computed before the dialog, so its fields are refreshed even when the user
// cancels. The success message, the log entry and the launch come after the commit; a failure to
// open or to commit ends in an error box instead.
void create_hpgl_file() {
  Tavimore_params& p = P();
  hpgl_geometry();
  const std::optional<hc::Export_target> target = hc::choose_target(hpgl_kind, false);
  if (!target) return;
  fio::AtomicFile file;
  if (const fio::Status st = file.open(target->path); !st.ok()) {
    hc::opening_error(target->name, st);
    return;
  }
  {
    // The block ends the life of the output object before the file is committed.
    Hard_copy_output out(file.stream());
    write_hpgl_file();
  }
  if (const fio::Status st = file.commit(); !st.ok()) {
    hc::opening_error(target->name, st);
    return;
  }
  hc::message("HPGL " + target->name + " file has been created", "Tavimore message:");
  if (p.log_file) write_log_file(" > Save current plot as a HPGL file: " + target->name);
  launch_appli("HGL");
}

}  // namespace tvm
