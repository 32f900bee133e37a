// The Y-scale modes: linear, square root, natural logarithm and Y.Q**2. A mode transforms
// the loaded intensities in place (undoing at most one other mode first), sets its flag and
// the Y-axis title, rebuilds a refinement profile's difference curve and tic rows in the new
// scale, fits the Y window and redraws. Points whose transform loses the intensity keep it
// aside and get it back when the mode is undone, so every round trip is exact.
#include <cmath>
#include <string>

#include "classic_plot/drawing/drawing.h"
#include "classic_plot/utilities/pattern_formulas.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/records/redraw_hook.h"
#include "kit/front_items/front_items.h"
#include "runtime/fstr.h"

namespace tvm {

namespace it = kit::items;

namespace {

enum class Mode { sqrt, log, q2 };

Tavimore_params& P() { return tavimore_params(); }

// Every loaded point, patterns 1 to Npat + sup.
template <class F>
void each_point(F&& f) {
  Tavimore_params& p = P();
  const int32_t patterns = std::min(p.Npat + (p.sup ? 1 : 0), p.Y.allocated() ? p.Y.extent(2) : 0);
  for (int32_t k = 1; k <= patterns; ++k) {
    const int32_t n = std::min(p.nombre_de_points(k), p.Y.extent(1));
    for (int32_t i = 1; i <= n; ++i) f(k, i, p.X(i, k), p.Y(i, k));
  }
}

void apply(Mode m) {
  Tavimore_params& p = P();
  p.y_scale_kept.clear();
  each_point([&](int32_t k, int32_t i, float x, float& y) {
    switch (m) {
      case Mode::sqrt: y = y > 0 ? std::sqrt(y) : -std::sqrt(std::fabs(y)); break;
      case Mode::log:
        if (y > 1.0e-5f) {
          y = std::log(y);
        } else {
          p.y_scale_kept.push_back({k, i, x, 0.0f, y});
          y = 0.0f;
        }
        break;
      case Mode::q2:
        if (x == 0.0f) p.y_scale_kept.push_back({k, i, x, 0.0f, y});
        y = x * x * y;
        break;
    }
  });
}

void undo(Mode m) {
  Tavimore_params& p = P();
  each_point([&](int32_t, int32_t, float x, float& y) {
    switch (m) {
      case Mode::sqrt: y = y > 0 ? y * y : -(y * y); break;
      case Mode::log: y = std::exp(y); break;
      case Mode::q2:
        if (x != 0.0f) y /= x * x;
        break;
    }
  });
  // The kept intensities, where the point still holds what the transform left.
  for (const Kept_intensity& kept : p.y_scale_kept) {
    if (kept.pattern > p.Y.extent(2) || kept.point > p.Y.extent(1)) continue;
    float& y = p.Y(kept.point, kept.pattern);
    const float left = m == Mode::log ? 1.0f : 0.0f;  // exp(0), or 0 / nothing
    if (p.X(kept.point, kept.pattern) == kept.x && y == left) y = kept.y;
  }
  p.y_scale_kept.clear();
}

void set_mode(bool linear, bool sqrt, bool log, bool q2) {
  Scale_Y_flags& s = P().scale_Y;
  s.linear = linear, s.SQRT = sqrt, s.LOG = log, s.Y_Q2 = q2;
}

void finish() {
  Tavimore_params& p = P();
  if (p.prof_fit_type.Korvalin) position_y3y4();
  get_ymin_ymax();
  redraw_plot();
}

std::string intensity_title(std::size_t cut) {
  std::string t = P().legend_intensity.trim();
  if (t.size() > cut) t.resize(cut);
  return t;
}

}  // namespace

void linear_y_scale() {
  Tavimore_params& p = P();
  if (p.scale_Y.SQRT) undo(Mode::sqrt);
  else if (p.scale_Y.LOG) undo(Mode::log);
  else if (p.scale_Y.Y_Q2) undo(Mode::q2);
  set_mode(true, false, false, false);
  p.legend_Y.text = p.legend_intensity;
  finish();
}

void sqrt_y_scale() {
  Tavimore_params& p = P();
  if (p.scale_Y.LOG) undo(Mode::log);
  else if (p.scale_Y.Y_Q2) undo(Mode::q2);
  apply(Mode::sqrt);
  set_mode(false, true, false, false);
  p.legend_Y.text = "SQRT[" + intensity_title(251) + "]";
  finish();
}

void log_y_scale() {
  Tavimore_params& p = P();
  if (p.Ymini < 0.0f && !p.prof_fit_type.Korvalin) {
    p.info_text = " >> At least one point has a negative Y value: LOG(Y) can not be calculated !";
    p.info_box = it::message_box(p.info_text.trim(), "Tavimore message: From linear to LOG scale:");
    return;
  }
  if (p.scale_Y.SQRT) undo(Mode::sqrt);
  else if (p.scale_Y.Y_Q2) undo(Mode::q2);
  apply(Mode::log);
  set_mode(false, false, true, false);
  p.legend_Y.text = "log[" + intensity_title(252) + "]";
  finish();
}

void y_q2_scale() {
  Tavimore_params& p = P();
  if (p.scale_Y.SQRT) undo(Mode::sqrt);
  else if (p.scale_Y.LOG) undo(Mode::log);
  apply(Mode::q2);
  set_mode(false, false, false, true);
  p.legend_Y.text = "Y(Q).Q**2";
  finish();
}

}  // namespace tvm
