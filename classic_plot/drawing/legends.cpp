// The texts that stand on the plot: the axis legends (the standard X legends with their
// Greek pieces in the Symbol font), the title, the file-name block with a sample of each
// curve's marker and line, and the reflection labels above the curves.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "classic_plot/drawing/drawing.h"
#include "classic_plot/utilities/mapping.h"
#include "classic_plot/utilities/os_services.h"
#include "classic_plot/records/tavimore_params.h"
#include "runtime/edit.h"
#include "runtime/fstr.h"

namespace tvm {

namespace {

Tavimore_params& P() { return tavimore_params(); }

// Data to a position on the surface, as a fraction of its width. With first_X = 10, coef_gr_X =
// 0.01 and the frame's left edge at 0.1, x = 30 gives 0.3.
double portion_x(float x) {
  const Tavimore_params& p = P();
  return (x - p.first_X) * p.coef_gr_X + p.cadre.gauche;
}
// Surface heights grow downwards, so a larger y gives a smaller result; the tests against the
// frame's top further on depend on this.
double portion_y(float y) {
  const Tavimore_params& p = P();
  return p.cadre.bas - (y - p.first_y) * p.coef_gr_Y;
}

// Pieces of a legend written one after the other: each in the legend's font or the Symbol
// font (the legend's own once the user changed the fonts).
struct Piece {
  std::string text;
  // In the Symbol font the letters q, l and m show as theta, lambda and mu.
  bool symbol;
};

// Each piece starts where the one before it ends. The font has to be in use before the extent is
// measured, as the width depends on it. The advance is along x alone, which suits level text; the
// Y legend is passed as a single piece.
void write_pieces(Surface& s, const Legend_item& l, const std::vector<Piece>& pieces) {
  const Tavimore_params& p = P();
  double x = l.position_X;
  for (const Piece& piece : pieces) {
    const int32_t font = piece.symbol && !p.modif_font ? p.symbol_font : l.font;
    use_font(s, font);
    if (l.rotation != 0.0f) {
      int32_t turned = 0;
      use_font(turned, s, font, l.rotation);
    }
    s.text(piece.text, x, l.position_Y, l.color);
    x += s.text_extent(piece.text).first;
  }
}

// A centred title wider than the surface would lose both its ends: it takes a smaller size
// of its font, one that leaves a margin at each side. The sizes made are kept for the next
// redraws.
int32_t fitted_font(Surface& s, int32_t font, const std::string& title) {
  // Leaves 2 % of the surface free at each side of a centred title.
  constexpr double widest = 0.96;
  const double width = s.text_extent(title).first;
  if (font == 0 || width <= widest) return font;
  const kit::items::FontData d = kit::items::font_data(font);
  // The size shrinks in proportion to the excess and is rounded down: 20 points at a width of 1.5
  // give 12.8, hence 12. Six points is the floor, and the next test keeps that floor from
  // enlarging a font that is already smaller.
  const int32_t points = std::max(6, static_cast<int32_t>(std::floor(d.points * widest / width)));
  if (points >= d.points) return font;
  // A pair of font and size not met before reads as 0 and has its font made and stored through the
  // reference. Without this store a new font would be made at each redraw.
  int32_t& smaller = tavimore_params().narrowed_fonts[{font, points}];
  if (smaller == 0) smaller = kit::items::make_font(d.face, points, d.style, d.angle);
  return smaller;
}

// Whether the trimmed legend is the start of a standard one.
bool leading_part_of(const std::string& text, const Text& standard) {
  // An empty text is refused because it would match the start of any legend.
  return !text.empty() && standard.trim().compare(0, text.size(), text) == 0;
}

// XND and Zadero are left out here; sample_style tests for them separately.
bool refinement_profile() {
  const Prof_fit_type_flags& t = P().prof_fit_type;
  return t.Korvalin || t.Rietan2000 || t.JANA2000_2006 || t.CIF;
}

// The style a pattern's name and sample take in the file-name block.
struct Sample_style {
  Pattern_features name, marker;
};
// The first case that applies wins, so the order matters: the refinement programs have styles of
// their own for their first few patterns, then come PLV and MIC, and the rest take the general
// rule. There the default set_pattern is used until the user has modified that attribute or
// patterns are superposed.
Sample_style sample_style(int32_t i) {
  const Tavimore_params& p = P();
  const Prof_fit_type_flags& t = p.prof_fit_type;
  if (i <= 4 && (refinement_profile() || (t.XND && p.XND_hkl_exist))) return {p.PRF_pattern(i), p.PRF_pattern(i)};
  if (i <= 3 && t.XND && !p.XND_hkl_exist) return {p.PRF_pattern(i), p.PRF_pattern(i)};
  if (t.Zadero && i <= 3) return {p.PRF_pattern(i), p.PRF_pattern(i)};
  if (i <= 5 && p.file_type.PLV) return {p.PLV_pattern(i), p.PLV_pattern(i)};
  if (p.file_type.MIC) return {p.MIC_pattern(i), p.MIC_pattern(i)};
  const bool plain = !p.sup;
  Pattern_features name = plain && !p.modif_pattern_color ? p.set_pattern(i) : p.pattern(i);
  Pattern_features marker = plain && !p.modif_pattern_marker ? p.set_pattern(i) : p.pattern(i);
  // The sample takes the colour of the name, even when its marker comes from the other table.
  marker.color = name.color;
  marker.pen_width = p.modif_pattern_pen_width ? p.pattern(i).pen_width : p.set_pattern(i).pen_width;
  // Reached for Zadero patterns beyond the third. Replacing the name last leaves the marker,
  // colour included, as the general rule made it.
  if (t.Zadero) name = p.PRF_pattern(i);
  return {name, marker};
}

// The position part of a reflection label: the position, its d-spacing, or both.
std::string position_part(float x, float lambda, bool position, bool d_spacing) {
  const Tavimore_params& p = P();
  const std::string pos = fio::edit_f(x, 12, 4);
  // Without a wavelength, or on another abscissa, no d-spacing can be computed, so the plain
  // position stands in even when just the d-spacing was asked for.
  if (lambda < p.eps || p.X_space != 1) return position || d_spacing ? pos : std::string();
  // x is 2theta in degrees, so x * pi / 360 is theta in radians. At x = 60 with a wavelength of
  // 1.54, the sine is 0.5 and d = 1.54.
  const float d = lambda / (2.0f * std::sin(x * 3.14159265f / 360.0f));
  const std::string dpart = " [d = " + fio::trim(fio::adjustl(fio::edit_f(d, 12, 4))) + " A]";
  if (position && d_spacing) return pos + dpart;
  if (position) return pos;
  if (d_spacing) return dpart;
  return "";
}

// A phase number outside the array counts as not flagged, so callers can pass i_phase unchecked.
bool phase_flag(const Vec<fio::Logical>& flags, int32_t phase) {
  return phase >= 1 && phase <= flags.extent(1) && bool(flags(phase));
}

}  // namespace

void display_legendes(Surface& s) {
  Tavimore_params& p = P();
  const std::string x_text = p.legend_X.text.trim();
  if (!x_text.empty()) {
    std::vector<Piece> pieces;
    // A shortened standard legend still matches and gets its full Greek form. The tests run in
    // this order, so a text that begins several standard legends takes the first.
    if (leading_part_of(x_text, p.legend_2theta)) pieces = {{"2q (\xB0)", true}};
    else if (leading_part_of(x_text, p.legend_tof)) pieces = {{"t.o.f. (", false}, {"m ", true}, {"sec.)", false}};
    else if (leading_part_of(x_text, p.legend_stl))
      pieces = {{"sin", false}, {"q ", true}, {"/", false}, {"l", true}, {" (\xC5-1)", false}};
    else pieces = {{x_text, false}};
    write_pieces(s, p.legend_X, pieces);
  }
  if (const std::string y = p.legend_Y.text.trim(); !y.empty()) write_pieces(s, p.legend_Y, {{y, false}});
  if (const std::string title = p.legend_main.text.trim(); !title.empty()) {
    // Works on a copy, so the stored legend keeps its negative position and the title is centred
    // afresh at each redraw.
    Legend_item l = p.legend_main;
    if (l.position_X < 0.0f) {
      // fitted_font measures with the font in use, hence the selection before it. The font it
      // returns may be smaller and is selected again before the width is taken: a title 0.4 wide
      // then starts at 0.3.
      use_font(s, l.font);
      l.font = fitted_font(s, l.font, title);
      use_font(s, l.font);
      l.position_X = static_cast<float>((1.0 - s.text_extent(title).first) / 2.0);
    }
    write_pieces(s, l, {{title, false}});
  }
}

void display_file_name(Surface& s) {
  Tavimore_params& p = P();
  const Legend_item& l = p.legend_filename;
  const double x0 = l.position_X, y0 = l.position_Y;
  int32_t font = 0;
  use_font(font, s, l.font, l.rotation);
  if (p.file_type.RIETVELD) {
    s.text(p.PRF_reduit.trim() + ":", x0 - 0.025, y0 - 0.035, p.legend_main.color);
  } else if (p.file_type.INSTRM14 || p.file_type.PLV) {
    s.text(p.fichier_reduit.trim() + ":", x0 - 0.025, y0 - 0.035, 0);
  }
  int32_t n = 0;
  // A zero step counts as 1, otherwise the loop would not end.
  const int32_t step = p.step_file == 0 ? 1 : p.step_file;
  for (int32_t i = p.first_file; step > 0 ? i <= p.last_file : i >= p.last_file; i += step) {
    if (i < 1 || i > p.trace_pattern.extent(1) || !bool(p.trace_pattern(i))) continue;
    const double y = y0 + 0.035 * n;
    ++n;
    const std::string title = p.data_file(i).title.trim();
    // The line was already counted, so a pattern titled "_" leaves an empty line in the block,
    // with neither name nor sample.
    if (title == "_") continue;
    const Sample_style st = sample_style(i);
    s.text(title, x0, y, st.name.color);
    const Pattern_features& m = st.marker;
    // The shared current_ and pixel_ fields are filled before trace_symbole is called; they keep
    // the values of the last sample afterwards. The sample is centred 0.04 to the left of the
    // name.
    p.current_color = m.color, p.current_type = m.type, p.current_size = m.size;
    p.current_style = m.style, p.current_pen_width = m.pen_width;
    p.pixel_X = static_cast<float>(x0 - 0.04);
    p.pixel_Y = static_cast<float>(y + 0.015);
    s.pen(m.color, 0, 0, m.pen_width);
    trace_symbole(s, m.type, m.size, m.color);
    // Styles 1 to 3 have a line through the marker, 0.03 long. Style 1 uses the pen selected
    // above; the other two replace it by a pen of width 1.
    if (m.style >= 1 && m.style <= 3) {
      if (m.style == 2) s.pen(m.color, 1, 0, 1);
      else if (m.style == 3) s.pen(m.color, 2, 0, 1);
      const double mx = p.pixel_X, my = p.pixel_Y;
      s.line(mx - 0.015, my, mx + 0.015, my);
    }
  }
}

void display_reflexion_text(Surface& s) {
  Tavimore_params& p = P();
  // The wavelength of the pattern the labels belong to.
  float lambda = 0;
  // Stays 0 when no pattern qualifies, and position_part then shows no d-spacing.
  if (p.nb_pattern_to_plot == 1) {
    if (p.num_file_on_screen >= 1) lambda = p.longueur_d_onde(p.num_file_on_screen);
  } else {
    for (int32_t k = 1; k <= p.Npat; ++k)
      if (bool(p.trace_pattern(k))) {
        lambda = p.longueur_d_onde(k);
        break;
      }
  }
  int32_t font = 0;
  use_font(font, s, p.indices_hkl.font, p.indices_hkl.rotation);
  // The reflection pattern.
  const bool profile = refinement_profile();
  // Picks the column of X and Y that holds the reflections; the first matching case wins. A
  // refinement profile has its own in column 4, whereas a separate reflection file comes right
  // after the plotted patterns: with two of them, in column 3.
  int32_t ip = p.nb_pattern_to_plot + 1;
  if (p.file_type.MIC) ip = p.num_file_on_screen;
  else if (profile) ip = p.reflexion_file ? p.nb_pattern_to_plot + 1 : 4;
  else if (p.peak_search) ip = p.Npat;
  else if (p.file_type.PLV) ip = 5;
  else if (p.special_pat != 0 && p.fichier_pgf_comm) ip = p.special_pat;
  if (ip < 1 || ip > p.X.extent(2)) return;
  const bool own_reflections = profile && !p.reflexion_file;
  const bool korvalin_own = p.prof_fit_type.Korvalin && !p.reflexion_file;
  // Limited by the point count, the rows of X and the length of H_ref, as the loop reads all three
  // with the same j.
  const int32_t n = std::min(p.nombre_de_points(ip), std::min(p.X.extent(1), p.H_ref.extent(1)));
  const int32_t n1 = std::min(p.nombre_de_points(1), p.X.extent(1));
  int32_t skip = 0;
  for (int32_t j = 1; j <= n; ++j) {
    const Reflection& r = p.H_ref(j);
    if (r.i_wave == 2) continue;
    const bool marked = phase_flag(p.write_indices_reflexion, r.i_phase);
    if (korvalin_own && !marked && !p.write_position) continue;
    // Counts the reflections already merged into the previous label, so that they are not written
    // again on top of it. This relies on reflections at one position following each other in the
    // list.
    if (skip > 0) {
      --skip;
      continue;
    }
    if (p.nombre_de_regions_exclues > 0) {
      bool excluded = false;
      test_zone_exclue(j, ip, excluded);
      if (excluded) continue;
    }
    const float x = p.X(j, ip);
    const double px = portion_x(x);
    if (px < double(p.cadre.gauche) || px > double(p.cadre.droite)) continue;
    // The height: above the highest neighbouring point of the curves.
    double height = 0;
    if (p.file_type.MIC || (p.special_pat != 0 && p.fichier_pgf_comm)) {
      // The reflection carries its own height here, so no curve is searched.
      height = portion_y(p.Y(j, ip));
    } else if (n1 >= 1) {
      // k becomes the first point of curve 1 past the reflection, or n1 + 1 when there is none,
      // hence the limited kk. With points at 10, 11, 12, 13 and x = 11.5, k is 3, and the top is
      // the highest of points 3, 2 and 1 of curve 1 and point 3 of curve 2.
      int32_t k = 2;
      while (k <= n1 && !(p.X(k, 1) > x)) ++k;
      // Only neighbours that exist: k itself up to the last point, k - 1 and k - 2 from 1.
      float top = -std::numeric_limits<float>::max();
      const int32_t kk = std::min(k, n1);
      top = std::max(top, p.Y(kk, 1));
      if (kk <= std::min(p.nombre_de_points(2), p.X.extent(1))) top = std::max(top, p.Y(kk, 2));
      if (k - 1 >= 1 && k - 1 <= n1) top = std::max(top, p.Y(k - 1, 1));
      if (k - 2 >= 1 && k - 2 <= n1) top = std::max(top, p.Y(k - 2, 1));
      height = portion_y(top);
      // Smaller means higher up, so this is a label above the frame; it is brought back just below
      // the top edge, to 0.12 for an edge at 0.1.
      if (height < double(p.cadre.haut)) height = 1.2 * double(p.cadre.haut);
      // Keeps the height of the curves for reflection j, in data units, in the column after the
      // reflections, provided that column exists.
      if ((p.indices_hkl.write || p.write_position) && ip + 1 <= p.Y.extent(2)) p.Y(j, ip + 1) = top;
    }
    // The text.
    std::string label;
    const bool pos_flag = phase_flag(p.write_position_reflexion, r.i_phase);
    const bool d_flag = phase_flag(p.write_d_reflexion, r.i_phase);
    if (p.indices_hkl.write) {
      label = r.hkl.trim();
      // Gathers the indices of the later reflections at the same position whose phase is flagged.
      // Three flagged reflections at 30.0 give one label with three sets of indices, and skip
      // becomes 2.
      for (int32_t q = j + 1; q <= n; ++q) {
        if (std::fabs(p.X(q, ip) - x) >= 1.0e-5f) continue;
        if (!phase_flag(p.write_indices_reflexion, p.H_ref(q).i_phase)) continue;
        label += "  " + p.H_ref(q).hkl.trim();
        ++skip;
      }
      if (own_reflections && r.i_vk != 0) label += " + k" + std::to_string(r.i_vk);
      // Without a separate reflection file, a phase that is not flagged loses its indices; the
      // position added next may still make a label.
      if (!p.reflexion_file && !marked) label.clear();
      if (p.write_position) label += "  " + fio::trim(position_part(x, lambda, pos_flag, d_flag));
    } else if (p.write_position) {
      // A peak search shows the position of each labelled peak regardless of the phase flags,
      // which serve for reflections.
      label = p.peak_search ? position_part(x, lambda, true, p.peak_search_write_d)
                            : position_part(x, lambda, pos_flag, d_flag);
    } else if (p.peak_search && p.peak_search_write_d) {
      const float d = lambda / (2.0f * std::sin(x * 3.14159265f / 360.0f));
      label = "[d = " + fio::trim(fio::adjustl(fio::edit_f(d, 12, 4))) + " A]";
    }
    label = fio::trim(label);
    if (label.empty()) continue;
    s.text(label, px - 0.01, height - 0.025, p.indices_hkl.color);
  }
}

void display_indices(Surface& s) {
  Tavimore_params& p = P();
  // The reduced labelling: indices only, of every reflection, whatever its phase flags,
  // wavelength or a separate reflection file.
  const bool profile = refinement_profile();
  int32_t ip = 0;
  if (p.file_type.MIC) ip = p.num_file_on_screen;
  else if (profile) ip = 4;
  // ip is still 0 when the data are neither MIC nor a refinement profile, so nothing is labelled
  // then.
  if (ip < 1 || ip > p.X.extent(2)) return;
  int32_t font = 0;
  use_font(font, s, p.indices_hkl.font, p.indices_hkl.rotation);
  const int32_t n = std::min(p.nombre_de_points(ip), std::min(p.X.extent(1), p.H_ref.extent(1)));
  const int32_t n1 = std::min(p.nombre_de_points(1), p.X.extent(1));
  const int32_t n2 = std::min(p.nombre_de_points(2), p.X.extent(1));
  int32_t skip = 0;
  for (int32_t j = 1; j <= n; ++j) {
    if (p.nombre_de_regions_exclues > 0) {
      bool excluded = false;
      test_zone_exclue(j, ip, excluded);
      if (excluded) continue;
    }
    if (skip > 0) {
      --skip;
      continue;
    }
    const Reflection& r = p.H_ref(j);
    const float x = p.X(j, ip);
    const double px = portion_x(x);
    if (px < double(p.cadre.gauche) || px > double(p.cadre.droite)) continue;
    double height = 0;
    if (p.file_type.MIC) {
      height = portion_y(p.Y(j, ip));
    } else if (n1 >= 1) {
      // Above the higher of the two curves at the first point past the reflection (the last
      // point when none is past it), with no limit at the frame's top.
      int32_t k = 2;
      while (k <= n1 && !(p.X(k, 1) > x)) ++k;
      // The search ends at n1 + 1 when no point lies past the reflection; the limit keeps the
      // reads inside curve 1.
      k = std::min(k, n1);
      float top = p.Y(k, 1);
      // Curve 2 may be shorter than curve 1 or absent, so it counts just where it has a point k.
      if (k <= n2) top = std::max(top, p.Y(k, 2));
      height = portion_y(top);
    }
    std::string label = r.hkl.trim();
    // Unlike display_reflexion_text, this merges every later reflection at the position without
    // asking for its phase flag.
    for (int32_t q = j + 1; q <= n; ++q) {
      if (std::fabs(p.X(q, ip) - x) >= 1.0e-5f) continue;
      label += "  " + p.H_ref(q).hkl.trim();
      ++skip;
    }
    if (profile && !p.file_type.MIC && r.i_vk != 0) label += " + k" + std::to_string(r.i_vk);
    label = fio::trim(label);
    // A reflection without indices gets no text.
    if (label.empty()) continue;
    s.text(label, px - 0.01, height - 0.025, p.indices_hkl.color);
  }
}

}  // namespace tvm
