// The atoms and peaks of the map marked on a flat section: every image of the expanded atom
// list inside the displayed part of the section and within one layer step of it (or within
// the summed range, or 0.1 angstrom of a plane), a disc coloured by its side of the section
// with its label; and the command that switches the marks on and off.
#include <algorithm>
#include <cmath>
#include <string>

#include "density_maps/nelvin_window.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "murvlib/murv_string_utilities.h"

namespace nelvin {

namespace res = kit::res;

namespace {

constexpr float tolerance = 1e-4f;
constexpr int32_t on_section = 16, below = 128, above = 192, foreground = 120;
constexpr double disc_pixels = 15.0;

// Rounds half away from zero.
int32_t nint(float x) { return int32_t(std::lround(x)); }

struct Range {
  float lo = 0, hi = 0;
  bool holds(float x) const { return x >= lo && x <= hi + tolerance; }
};

bool is_peak(const murv::Atom_Site& a) {
  const std::string label(a.label.view());
  return murv::u_case(label.substr(0, 2)) == "PK";
}

}  // namespace

void draw_section_atoms(const Fourier_Map_Data& map, Fourier_Plot_State& ps, gfx::Graphics& g, int32_t width) {
  if (!ps.expanded_built) {
    murv::Expand_Atom_List_P1(map.header.spg, map.atoms, ps.expanded, true);
    ps.expanded_built = true;
  }
  const SectionFrame& f = ps.frame;
  // Axes of the view: horizontal, vertical and layer.
  const std::size_t ah = ps.view == 2 ? 1 : ps.view == 3 ? 2 : 0;
  const std::size_t av = ps.view == 2 ? 2 : ps.view == 3 ? 0 : 1;
  const std::size_t ad = ps.view == 2 ? 0 : ps.view == 3 ? 1 : 2;
  const int32_t L = ps.layer[ad];
  const float section = f.d0 + float(L - 1) * f.dd;
  Range rh, rv, rd;
  std::array<std::array<int32_t, 2>, 3> shifts{};
  if (ps.plane) {
    const Plane_Frame& pf = ps.plane_frame;
    rh = {std::min(pf.p0, pf.p1), std::max(pf.p0, pf.p1)};
    rv = {std::min(pf.q0, pf.q1), std::max(pf.q0, pf.q1)};
    rd = {ps.plane_height - 0.1f, ps.plane_height + 0.1f};
    shifts = {{{-1, 1}, {-1, 1}, {-1, 1}}};
  } else {
    rh = {f.h0, f.h1};
    rv = {f.v0, f.v1};
    rd = ps.summing ? Range{ps.sum_from, ps.sum_to} : Range{f.d0 + float(L - 2) * f.dd, f.d0 + float(L) * f.dd};
    const auto& lim = map.header.limits;
    for (std::size_t k = 0; k < 3; ++k) shifts[k] = {nint(lim[2 * k]) - 1, nint(lim[2 * k + 1])};
  }
  // The section's plot area of the picture in its plot units, unclipped.
  g.area(f.area[0], f.area[1], f.area[2], f.area[3]);
  g.units(f.units[0], f.units[1], f.units[2], f.units[3]);
  g.clip_off();
  const double px = 1.0 / double(std::max(width, 1));
  const murv::Atom_Site_List& list = ps.expanded;
  for (int32_t n = 1; n <= list.natoms; ++n) {
    const murv::Atom_Site& a = list.atom(n);
    if (!ps.peaks && is_peak(a)) continue;
    for (int32_t i = shifts[0][0]; i <= shifts[0][1]; ++i)
      for (int32_t j = shifts[1][0]; j <= shifts[1][1]; ++j)
        for (int32_t k = shifts[2][0]; k <= shifts[2][1]; ++k) {
          const Point3 fr{a.x[0] + float(i), a.x[1] + float(j), a.x[2] + float(k)};
          float x = 0, y = 0, distance = 0;
          if (ps.plane) {
            const Point3 w = Rotate_Into_Plane(ps, Frac_To_Cart(map, fr));
            if (!rh.holds(w[0]) || !rv.holds(w[1]) || !rd.holds(w[2])) continue;
            x = w[0];
            y = w[1];
            distance = w[2] - ps.plane_height;
          } else {
            if (!rh.holds(fr[ah]) || !rv.holds(fr[av]) || !rd.holds(fr[ad])) continue;
            const Point3 at = f.oblique ? Frac_To_Cart(map, fr) : fr;
            x = at[ah];
            y = at[av];
            distance = fr[ad] - section;
          }
          g.colour_index(std::abs(distance) <= tolerance ? on_section : distance < 0 ? below : above);
          const gfx::Pt c = g.to_target(x, y);
          const double r = g.to_user({c.x + disc_pixels * px, c.y}).x - double(x);
          g.fill(gfx::FillKind::Solid);
          g.circle(x, y, r);
          g.fill(gfx::FillKind::Outline);
          g.colour_index(foreground);
          std::string label(a.label.view().substr(0, 10));
          label.erase(label.find_last_not_of(' ') + 1);
          g.text(x, y, label);
        }
  }
}

void Draw_Fourier_Atoms() {
  NelvinProgram& p = program();
  draw_section_atoms(p.map, p.plot, res::graphics(), res::window_drawing_size(0).first);
}

void Toggle_Fourier_Atoms() {
  Fourier_Plot_State& ps = program().plot;
  if (ps.atoms) {
    if (!ps.pointer) res::command_enable(0, cmd::contour_3d, true);
    res::command_check(0, cmd::atoms_shown, false);
    ps.atoms = false;
    return;
  }
  if (!ps.pointer) res::command_enable(0, cmd::contour_3d, false);
  res::message_box(3, 0, 2, "Do you want plot also Peaks? ", "Showing Peaks");
  ps.peaks = res::last_answer() == 1;
  res::command_check(0, cmd::atoms_shown, true);
  ps.atoms = true;
}

}  // namespace nelvin
