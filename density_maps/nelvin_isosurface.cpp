// The isosurface view of the plot window: the surface at a number of sigmas above the mean
// density as polygons in Cartesian coordinates, shaded by depth and turned with the mouse,
// with the bonds of a fragment read from the job's .enl file drawn over it; its level,
// box and reset commands; and the mouse over every picture: the pointer's read-out over a
// flat section, the view angles of the 3-D surface, the rotations of the isosurface.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "density_maps/nelvin_plot.h"
#include "density_maps/nelvin_window.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_density_maps.h"
#include "murvlib/murv_math_general.h"
#include "murvlib/murv_messages.h"
#include "murvlib/murv_string_utilities.h"
#include "runtime/format.h"
#include "runtime/input_file.h"

namespace nelvin {

namespace res = kit::res;

namespace {

// Capacity of the point list, four values to a point. It sizes the array handed to the contouring
// routine, and the count that comes back is clamped to it before it is used as a length.
constexpr int32_t max_points = 150000;
// A palette index, unlike the dialog of the same number below: the bonds are drawn in it and the
// depth ramp starts from it.
constexpr int32_t foreground = 120;
constexpr int32_t level_dialog = 120, level_field = 1256;
constexpr int32_t limits_dialog = 121, range_field = 1260;
constexpr std::array<int32_t, 3> centre_fields{1261, 1262, 1263};
// The commands the isosurface view has no use for.
constexpr std::array<int32_t, 11> flat_commands{cmd::xyz,         cmd::layer_up, cmd::layer_down, cmd::add_layers,
                                                cmd::show,        cmd::pointer,  cmd::atoms_shown, cmd::ascii,
                                                cmd::legend,      cmd::plane,    cmd::foreground};

// X from the smallest to the largest first coordinate widened by `margin` of the extent on
// each side, Y likewise; the window as it was when there are no points.
template <class Points>
void set_window(const Points& pts, float margin, std::array<float, 4>& window) {
  // Without points there is no extent to measure, so the caller's window stays in force.
  if (pts.empty()) return;
  float x0 = pts[0][0], x1 = x0, y0 = pts[0][1], y1 = y0;
  for (const auto& p : pts) {
    x0 = std::min(x0, p[0]);
    x1 = std::max(x1, p[0]);
    y0 = std::min(y0, p[1]);
    y1 = std::max(y1, p[1]);
  }
  // The margin is a share of the full extent, added on both sides: x from 2 to 12 with margin 0.2
  // gives wx = 2 and a window from 0 to 14. A single point leaves a window of no width, which
  // drawn_window opens when drawing.
  const float wx = margin * std::abs(x1 - x0), wy = margin * std::abs(y1 - y0);
  window = {x0 - wx, x1 + wx, y0 - wy, y1 + wy};
}

// The window the picture is drawn in: an empty extent opened to 1 angstrom either side.
std::array<float, 4> drawn_window(const std::array<float, 4>& w) {
  std::array<float, 4> d = w;
  // Works on a copy, so the stored window keeps its real extent: {3, 3, 0, 5} is drawn as {2, 4,
  // 0, 5}. Written as "not greater" so that equal, reversed and not-a-number ends are caught
  // alike.
  if (!(d[1] > d[0])) d[0] -= 1, d[1] += 1;
  if (!(d[3] > d[2])) d[2] -= 1, d[3] += 1;
  return d;
}

// Turns a level in sigmas into a density of the map: level 2 with sigma 0.5 and mean 0.1 gives
// 1.1. A negative level gives a value below the mean.
float iso_level_value(const Fourier_Map_Data& map, float level) {
  return level * map.header.rho_sigma + map.header.rho_average;
}

// One rotation (about X, Y or Z by t degrees) of the overlay, the list and the three
// columns of the stored view rotation.
void rotate_isosurface(NelvinProgram& p, char axis, float t) {
  Fourier_Plot_State& ps = p.plot;
  // The same turn goes to bonds, surface and stored rotation, which must stay in step. The
  // coordinates are already relative to the centre of the view, so the turn is about the middle of
  // the object.
  auto turn = [&](const Point3& q) {
    return axis == 'X' ? Rotate_About_X(ps, t, q) : axis == 'Y' ? Rotate_About_Y(ps, t, q) : Rotate_About_Z(ps, t, q);
  };
  if (p.overlay.loaded)
    for (auto& c : p.overlay.cart) c = turn(c);
  for (auto& pt : p.iso.points) {
    const Point3 r = turn({pt[0], pt[1], pt[2]});
    // The fourth value is the shape code, not a coordinate, and is left alone.
    pt[0] = r[0], pt[1] = r[1], pt[2] = r[2];
  }
  fio::Mat3f& v = ps.view_rotation;
  std::array<Point3, 3> cols;
  // Turning the three columns is the same as multiplying the stored matrix from the left by this
  // rotation, so the matrix gathers the turns in the order they were made. apply_view_rotation can
  // then repeat them in one step on a new list.
  for (int j = 1; j <= 3; ++j) cols[std::size_t(j - 1)] = turn({v(1, j), v(2, j), v(3, j)});
  v = fio::Mat3f::from_columns(cols[0], cols[1], cols[2]);
}

// The stored view rotation applied to the overlay and to the list.
void apply_view_rotation(NelvinProgram& p) {
  // Expects coordinates as they come from centring and contouring, not yet turned. On a list that
  // has followed the mouse it would add the whole rotation a second time.
  if (p.overlay.loaded) Rotate_View_Objects(p.plot, p.overlay.cart);
  std::vector<Point3> pts;
  pts.reserve(p.iso.points.size());
  // The rotation routine takes plain points, so the coordinates are copied out and back, and the
  // shape codes stay in their places in the list.
  for (const auto& q : p.iso.points) pts.push_back({q[0], q[1], q[2]});
  Rotate_View_Objects(p.plot, pts);
  for (std::size_t i = 0; i < pts.size(); ++i)
    for (std::size_t k = 0; k < 3; ++k) p.iso.points[i][k] = pts[i][k];
}

// Blocks until the dialog is answered. A push button ends the wait, with true just for OK; closing
// this dialog counts as a cancel, while a close request for another window and other messages are
// passed over.
bool wait_ok(int32_t dialog) {
  for (;;) {
    const kit::Message m = res::wait_message();
    if (m.kind == kit::MsgKind::CloseRequest && m.win == dialog) return false;
    if (m.kind == kit::MsgKind::PushButton) return m.value1 == kit::id_ok;
  }
}

}  // namespace

// ==== Bond overlay ===========================================================================

std::string read_bond_overlay_file(const std::string& path, const Fourier_Map_Data& map, BondOverlay& ov,
                                   Isosurface_List& iso) {
  int32_t lines = 0;
  murv::number_lines(path, lines);
  // With fewer than two lines, or a file that does not open, the result is the empty text that
  // means no fault, and the overlay passed in is not touched.
  if (lines < 2) return "";
  fio::InputFile in(path);
  if (!in) return "";
  BondOverlay next;
  // One line is taken off for the heading comment: a file of 5 lines makes room for 4 entries. The
  // arrays get their full size now because a bond may name an entry further down the file.
  next.n = lines - 1;
  next.entries.assign(std::size_t(next.n), {});
  next.frac.assign(std::size_t(next.n), {});
  next.cart.assign(std::size_t(next.n), {});
  const murv::Space_Group& spg = map.header.spg;
  std::string line;
  int32_t at = 0, entry = 0;
  // Switches the overlay off and builds the message from the current line number. What was read so
  // far is in `next` and is dropped with it.
  auto fault = [&](const std::string& what) {
    ov.loaded = false;
    return "Error in the bond file " + path + " at line " + std::to_string(at) + ": " + what;
  };
  while (std::getline(in, line)) {
    // Counts blank and comment lines too, so the number in a message matches the line in an
    // editor. `entry` counts just the atom lines, and bonds refer to that count.
    ++at;
    if (line.size() > 150) line.resize(150);
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos || line[first] == '!') continue;
    // An entry beyond the overlay's room (a first line that is no comment) is ignored.
    if (entry >= next.n) continue;
    std::array<float, 64> v{};
    std::array<int32_t, 64> iv{};
    int32_t count = 0;
    murv::GETNUM(line, v, iv, count);
    // A reading error matters here when it leaves fewer than three numbers. Text after enough
    // numbers is tolerated, and the neighbour check below decides whether the rest suffices.
    if (murv::string_error.failed && count < 3) return fault("not a list of whole numbers");
    if (count < 3) return fault("an atom, an operator and a neighbour count are needed");
    const int32_t atom = iv[0], op = iv[1], m = iv[2];
    if (atom < 1 || atom > map.atoms.natoms) return fault("no atom " + std::to_string(atom) + " in the map");
    if (op < 1 || op > spg.multiplicity) return fault("no symmetry operator " + std::to_string(op));
    // At most ten neighbours have to be present: a count of 12 needs 3 + 10 = 13 numbers on the
    // line, a count of 2 needs 5.
    if (m < 0 || count < 3 + std::min(m, 10)) return fault("fewer neighbours than their count");
    // Layout of an entry: the atom, its number of neighbours, then from index 2 the one-based
    // numbers of the entries it is bonded to.
    auto& e = next.entries[std::size_t(entry)];
    e[0] = atom;
    e[1] = std::min(m, 10);  // neighbours beyond ten are ignored
    for (int32_t k = 0; k < e[1]; ++k) {
      const int32_t nb = iv[std::size_t(3 + k)];
      // Checked against the room for entries, not against those read so far, since a neighbour may
      // come later in the file. The drawing uses these numbers as indexes without a further check.
      if (nb < 1 || nb > next.n) return fault("no entry " + std::to_string(nb) + " to bond to");
      e[std::size_t(2 + k)] = nb;
    }
    // Operators and atoms are numbered from 1 in the file; the operator list is indexed from 0,
    // while atom() takes the number as it stands. The position kept is that of the symmetry copy,
    // in fractions of the cell.
    const murv::Vec3f x = murv::applyso(spg.ops[std::size_t(op - 1)], map.atoms.atom(atom).x);
    next.frac[std::size_t(entry)] = {x[0], x[1], x[2]};
    ++entry;
  }
  // The caller's overlay is replaced once the whole file has passed. Centring comes next because
  // it fills the Cartesian positions, and the overlay counts as loaded after that.
  ov = std::move(next);
  centre_bond_overlay_data(map, ov, iso);
  ov.loaded = true;
  return "";
}

// Rebuilds the Cartesian positions from the fractional ones, which undoes turns and shifts made
// since. Callers that want to keep the view must apply the stored rotation afterwards. The
// picture's window is reset as well, to the atoms with a fifth of their extent around them.
void centre_bond_overlay_data(const Fourier_Map_Data& map, BondOverlay& ov, Isosurface_List& iso) {
  if (ov.n <= 0) return;
  ov.cart.resize(std::size_t(ov.n));
  std::array<double, 3> sum{};
  for (std::size_t i = 0; i < std::size_t(ov.n); ++i) {
    ov.cart[i] = Frac_To_Cart(map, ov.frac[i]);
    for (std::size_t k = 0; k < 3; ++k) sum[k] += double(ov.cart[i][k]);
  }
  // The centre is the plain mean of the entries, summed in double precision. After the subtraction
  // below the fragment lies around the origin, about which the mouse turns it.
  for (std::size_t k = 0; k < 3; ++k) ov.centre[k] = float(sum[k] / ov.n);
  for (auto& c : ov.cart)
    for (std::size_t k = 0; k < 3; ++k) c[k] -= ov.centre[k];
  set_window(ov.cart, 0.2f, iso.window);
}

void Read_Bond_Overlay() {
  NelvinProgram& p = program();
  const std::string name = std::string(p.gs.code.trimmed()) + ".enl";
  // A fault leaves the overlay switched off, so after the message the surface can still be shown
  // by itself.
  const std::string fault = read_bond_overlay_file(fourier_file_path(p.gs, name), p.map, p.overlay, p.iso);
  if (!fault.empty()) murv::Show_Error_Box(fault);
}

void Centre_Bond_Overlay() {
  NelvinProgram& p = program();
  centre_bond_overlay_data(p.map, p.overlay, p.iso);
}

// ==== Surface ================================================================================

void compute_fourier_isosurface(const Fourier_Map_Data& map, float level, const BondOverlay& ov, Isosurface_List& iso,
                                const std::optional<std::array<float, 6>>& box) {
  // Emptied before the checks, so a map without density or grid leaves an empty list and not the
  // surface of an earlier call.
  iso.points.clear();
  const auto& n = map.header.ngrid;
  if (map.rho.size() == 0 || n[0] < 1 || n[1] < 1 || n[2] < 1) return;
  fio::Array<float, 2> xyz({fio::Bounds{1, 4}, fio::Bounds{1, max_points}});
  std::array<int32_t, 1> count{};
  const std::array<float, 1> levels{iso_level_value(map, level)};
  murv::Calc_Rho_Isosurface(map.rho, n, 1, levels, "TT", count, xyz, box);
  // The count comes from the contouring routine; the clamp keeps the loop within the array and
  // turns a negative count into none.
  const int32_t used = std::clamp(count[0], 0, max_points);
  if (used == 0) return;
  iso.points.resize(std::size_t(used));
  std::array<double, 3> sum{};
  for (int32_t i = 1; i <= used; ++i) {
    const Point3 c = Frac_To_Cart(map, {xyz(1, i), xyz(2, i), xyz(3, i)});
    // The first three values become Cartesian coordinates; the fourth is carried over unchanged
    // and tells the drawing how to group the points.
    iso.points[std::size_t(i - 1)] = {c[0], c[1], c[2], xyz(4, i)};
    for (std::size_t k = 0; k < 3; ++k) sum[k] += double(c[k]);
  }
  // With bonds loaded their centre is used, so that surface and bonds share one origin and stay in
  // register. Otherwise the surface is centred on the mean of its own points.
  if (ov.loaded)
    iso.centre = ov.centre;
  else
    for (std::size_t k = 0; k < 3; ++k) iso.centre[k] = float(sum[k] / used);
  for (auto& q : iso.points)
    for (std::size_t k = 0; k < 3; ++k) q[k] -= iso.centre[k];
  // A window chosen through a box, or set from the bonds by their centring, takes precedence over
  // the extent of the surface.
  if (!iso.user_box && !ov.loaded) set_window(iso.points, 0.2f, iso.window);
}

void draw_isosurface_picture(gfx::Graphics& g, const Isosurface_List& iso, const BondOverlay& ov) {
  g.area(0, 0, 1, 1);
  g.clear(g.palette(0));
  const std::array<float, 4> w = drawn_window(iso.window);
  // The window is stored as x low, x high, y low, y high, but the units are given as the lower
  // left corner and then the upper right one, hence the order of the indexes.
  g.units(w[0], w[2], w[1], w[3]);
  g.fill(gfx::FillKind::Outline);
  g.colour_index(foreground);
  if (ov.loaded && ov.n > 0) {
    // From the shallowest atom on; a bond is drawn from its end that is not deeper.
    std::vector<float> depth(std::size_t(ov.n));
    for (std::size_t i = 0; i < depth.size(); ++i) depth[i] = ov.cart[i][2];
    std::vector<int32_t> order(depth.size());
    // Yields entry numbers counted from 1 in rising z, the smaller z being nearer the viewer,
    // which is why the loop subtracts 1.
    murv::sort_r(depth, ov.n, order);
    for (int32_t b : order) {
      const auto& e = ov.entries[std::size_t(b - 1)];
      const auto& pb = ov.cart[std::size_t(b - 1)];
      for (int32_t k = 0; k < e[1]; ++k) {
        const auto& pi = ov.cart[std::size_t(e[std::size_t(2 + k)] - 1)];
        // With a bond listed at both ends this test keeps the deeper end from drawing it again. It
        // also means that the nearer end must list the bond for it to appear; at equal depth
        // either end draws it.
        if (pb[2] <= pi[2]) g.line(pb[0], pb[1], pi[0], pi[1]);
      }
    }
  }
  const std::size_t n = iso.points.size();
  if (n > 0) {
    // The depth range is taken over the whole list first, because the shade of a group depends on
    // both extremes.
    float zmin = iso.points[0][2], zmax = zmin;
    for (const auto& q : iso.points) zmin = std::min(zmin, q[2]), zmax = std::max(zmax, q[2]);
    auto polygon = [&](std::size_t from, std::size_t count) {
      std::vector<double> xs, ys;
      for (std::size_t i = from; i < from + count; ++i) xs.push_back(iso.points[i][0]), ys.push_back(iso.points[i][1]);
      g.polygon(xs, ys);
    };
    auto segment = [&](std::size_t from, std::size_t to) {
      g.line(iso.points[from][0], iso.points[from][1], iso.points[to][0], iso.points[to][1]);
    };
    // Points used by each shape (codes 1 to 6), and its triangles, quadrilateral and line.
    static constexpr std::array<std::size_t, 7> used{1, 3, 4, 7, 10, 4, 7};
    // The list is a run of groups, and `at` must stand on the first point of one: the shape code
    // and the depth for the shade are read from that point alone.
    for (std::size_t at = 0; at < n;) {
      const float z = iso.points[at][2];
      // Points all at one depth take the ramp's far end.
      const int32_t colour = zmax == zmin ? 95 : int32_t(std::min(95.0f, ((z - zmin) * 83.0f - (z - zmax) * 95.0f) / (zmax - zmin)));
      const int32_t code = int32_t(std::lround(iso.points[at][3]));
      // An unknown code moves on by a single point and draws nothing, so the loop still ends.
      const std::size_t take = code >= 1 && code <= 6 ? used[std::size_t(code)] : 1;
      if (take > n - at) break;  // a group cut off at the list's end
      g.colour_index(colour);
      switch (code) {
        case 1: polygon(at, 3); break;
        case 2: polygon(at, 4); break;
        // The second shape starts where the first one's points end: 3 for the triangle plus 4 for
        // the quadrilateral make the 7 of the table. A change to a case here must be matched
        // there.
        case 3: polygon(at, 3), polygon(at + 3, 4); break;
        case 4: polygon(at, 3), polygon(at + 3, 3), polygon(at + 6, 4); break;
        // The extra line of codes 5 and 6 joins the group's last triangle to its own extra
        // point, within the cube: from wherever the pen last stood it would cross the cell.
        case 5: polygon(at, 3), segment(at + 2, at + 3); break;
        case 6: polygon(at, 3), polygon(at + 3, 3), segment(at + 5, at + 6); break;
        default: break;
      }
      at += take;
    }
  }
  g.colour_index(foreground);
}

// The depth ramp of the surface's lines, entries 83 (far) to 95 (near): from the foreground
// colour halfway to the background, to the foreground itself, so that the wireframe stands
// out on whatever background the user chose.
void set_isosurface_ramp(gfx::Graphics& g) {
  const Rgb fg = rgb_split(g.palette(foreground)), bg = rgb_split(g.palette(0));
  for (int32_t k = 83; k <= 95; ++k) {
    // Entry 95 has share 0 and is the pure foreground; entry 89 has 0.25 and entry 83 has 0.5. A
    // foreground component of 200 over a background of 0 becomes 150 at entry 89.
    const float t = 0.5f * float(95 - k) / 12.0f;  // share of the background
    Rgb c{};
    for (std::size_t i = 0; i < 3; ++i) c[i] = int32_t(std::lround(float(fg[i]) * (1 - t) + float(bg[i]) * t));
    g.set_palette(k, rgb_value(c));
  }
}

void Draw_Fourier_Isosurface() {
  NelvinProgram& p = program();
  Fourier_Plot_State& ps = p.plot;
  // The bitmap is kept between redraws and made when there is none. A side of at least 1 is asked
  // for, as the drawing area may have no size.
  if (ps.bitmap <= 0 || !res::bitmap_exists(ps.bitmap)) {
    const auto [w, h] = res::window_drawing_size(0);
    ps.bitmap = res::create_bitmap(std::max(w, 1), std::max(h, 1));
  }
  // The picture is drawn in the bitmap, and the window must be selected again before the copy. The
  // ramp is set before the drawing that uses its entries.
  res::select_bitmap(ps.bitmap);
  set_isosurface_ramp(res::graphics());
  draw_isosurface_picture(res::graphics(), p.iso, p.overlay);
  res::select_window(0);
  res::put_bitmap(ps.bitmap, 0, 0, 0);
}

void Enter_Isosurface_Mode() {
  NelvinProgram& p = program();
  Fourier_Plot_State& ps = p.plot;
  // Entering again while in this mode does nothing, so the turned view and the loaded bonds are
  // kept.
  if (ps.mode == draw_mode::isosurface) return;
  ps.mode = draw_mode::isosurface;
  ps.isosurface = true;
  res::command_check(0, cmd::isosurface, true);
  for (int32_t c : {cmd::contour_2d, cmd::fill_2d, cmd::contour_3d}) res::command_check(0, c, false);
  for (int32_t c : flat_commands) res::command_enable(0, c, false);
  res::status_bar_text(1, " ");
  // Comes before the surface, which takes its centre and window from the bonds when they are
  // loaded.
  Read_Bond_Overlay();
  compute_fourier_isosurface(p.map, ps.iso_sigma, p.overlay, p.iso);
  // The new points have not been turned, so the stored rotation starts afresh with them.
  ps.view_rotation = identity3();
  // Dragging needs these messages: Fourier_Plot_Mouse turns the surface from the moves it is
  // handed.
  res::enable_messages(kit::MsgKind::MouseMove, true);
  res::enable_messages(kit::MsgKind::MouseButUp, true);
  redraw_fourier_plot();
}

void isosurface_levels_dialog() {
  NelvinProgram& p = program();
  Fourier_Plot_State& ps = p.plot;
  res::load_dialog(level_dialog);
  res::put_real(level_field, double(ps.iso_sigma), "f4.1");
  float level = ps.iso_sigma;
  bool ok = false;
  for (;;) {
    res::show_dialog(res::Show::Modal);
    if (!wait_ok(level_dialog)) break;
    res::select_dialog(level_dialog);
    level = float(res::get_real(level_field));
    // A field that does not read as a number brings the dialog up again with nothing changed.
    if (res::last_error() != res::no_error) continue;
    ok = true;
    break;
  }
  res::select_dialog(level_dialog);
  res::unload_dialog();
  // A cancel, or a level that is the same within rounding, avoids contouring the map again.
  if (!ok || std::abs(level - ps.iso_sigma) < 1e-4f) return;
  ps.iso_sigma = level;
  // Centring sets the bonds back to their unturned state, to match the new surface. The stored
  // rotation is then applied to both exactly once, so the new level appears in the view the user
  // had.
  if (p.overlay.loaded) Centre_Bond_Overlay();
  compute_fourier_isosurface(p.map, ps.iso_sigma, p.overlay, p.iso);
  apply_view_rotation(p);
  redraw_fourier_plot();
}

void isosurface_limits_dialog() {
  NelvinProgram& p = program();
  Fourier_Plot_State& ps = p.plot;
  res::load_dialog(limits_dialog);
  for (int32_t f : centre_fields) res::put_real(f, 0.0, "f8.4");
  res::put_real(range_field, 3.0, "f4.2");
  std::array<float, 3> c{};
  float r = 0;
  bool ok = false;
  for (;;) {
    res::show_dialog(res::Show::Modal);
    if (!wait_ok(limits_dialog)) break;
    res::select_dialog(limits_dialog);
    bool bad = false;
    for (std::size_t k = 0; k < 3; ++k) {
      c[k] = float(res::get_real(centre_fields[k]));
      // The error state is looked at right after each read, before the next field is read, and one
      // bad field is enough to ask again.
      bad = bad || res::last_error() != res::no_error;
    }
    r = float(res::get_real(range_field));
    bad = bad || res::last_error() != res::no_error;
    if (bad) continue;
    ok = true;
    break;
  }
  res::select_dialog(limits_dialog);
  res::unload_dialog();
  if (!ok) return;
  Isosurface_List& iso = p.iso;
  BondOverlay& ov = p.overlay;
  const auto& len = p.map.header.cell.cell_len;
  for (std::size_t k = 0; k < 3; ++k) {
    // The range is a full width in angstroms and the box is in fractions of the cell: a range of 3
    // on an axis of 10 gives a half of 0.15, so centre 0.5 becomes 0.35 to 0.65. A cell length of
    // zero gives an empty range and no division.
    const float half = len[k] > 0 ? (r / 2) / len[k] : 0.0f;
    iso.box[2 * k] = c[k] - half;
    iso.box[2 * k + 1] = c[k] + half;
  }
  // Set before the surface is computed, so that compute_fourier_isosurface leaves the window to
  // this method.
  iso.user_box = true;
  const Point3 centre = Frac_To_Cart(p.map, c);
  if (ov.loaded) {
    Centre_Bond_Overlay();
    for (auto& q : ov.cart)
      for (std::size_t k = 0; k < 3; ++k) q[k] += ov.centre[k] - centre[k];
    for (std::size_t k = 0; k < 3; ++k) {
      // With bonds loaded the box becomes the fractional extent of the entries, replacing the one
      // made from the typed range.
      float lo = ov.frac[0][k], hi = lo;
      for (const auto& f : ov.frac) lo = std::min(lo, f[k]), hi = std::max(hi, f[k]);
      iso.box[2 * k] = lo;
      iso.box[2 * k + 1] = hi;
    }
    // Must precede the computation, which copies the overlay's centre to the surface. It must also
    // follow the shift above, which still needs the old one.
    ov.centre = centre;
  }
  iso.centre = centre;
  compute_fourier_isosurface(p.map, ps.iso_sigma, ov, iso, iso.box);
  // No margin this time: the picture is filled by the bonds, or by the surface when there are
  // none. This has to wait until the new points exist.
  if (ov.loaded)
    set_window(ov.cart, 0.0f, iso.window);
  else
    set_window(iso.points, 0.0f, iso.window);
  redraw_fourier_plot();
}

void reset_isosurface_view() {
  NelvinProgram& p = program();
  // Cleared before the computation, which then fits the window to the surface again if no bonds
  // are loaded.
  p.iso.user_box = false;
  if (p.overlay.loaded) Centre_Bond_Overlay();
  compute_fourier_isosurface(p.map, p.plot.iso_sigma, p.overlay, p.iso);
  redraw_fourier_plot();
}

// ==== Mouse and pointer ======================================================================

std::string pointer_read_out(float x, float y, float z, float density) {
  return "X:" + fio::edit_f(x, 7, 3) + "   Y:" + fio::edit_f(y, 7, 3) + "   Z:" + fio::edit_f(z, 7, 3) +
         "   Density:" + fio::edit_f(density, 9, 3);
}

std::string fourier_pointer_text(NelvinProgram& p, float P, float Q) {
  Fourier_Plot_State& ps = p.plot;
  const SectionFrame& f = ps.frame;
  if (ps.plane) {
    const Plane_Frame& pf = ps.plane_frame;
    // The ends of the plane's frame may run in either direction, so they are put in order before
    // the comparison.
    if (P >= std::min(pf.p0, pf.p1) && P <= std::max(pf.p0, pf.p1) && Q >= std::min(pf.q0, pf.q1) &&
        Q <= std::max(pf.q0, pf.q1)) {
      const float rho = Section_Value_At(ps, p.section, P, Q);
      // The point in the plane, with the plane's height as third coordinate, is turned back to the
      // Cartesian axes and then to fractions of the cell, which are what the read-out shows.
      const Point3 x = Cart_To_Frac(p.map, Rotate_From_Plane(ps, {P, Q, ps.plane_height}));
      return pointer_read_out(x[0], x[1], x[2], rho);
    }
  } else {
    const int32_t view = ps.view;
    // The axis the section is cut across, counted from 0: z for view 1, x for view 2, y for view
    // 3.
    const std::size_t ad = view == 2 ? 0 : view == 3 ? 1 : 2;
    const int32_t L = ps.layer[ad];
    float h = P, v = Q;
    if (f.oblique) {
      Point3 d{};
      // On an oblique section P and Q are Cartesian, while the layer is known as a fraction. Layer
      // 1 lies at d0. The third Cartesian coordinate comes from converting that point, and the
      // whole position is then turned into fractions.
      d[ad] = float(L - 1) * f.dd + f.d0;
      const Point3 dc = Frac_To_Cart(p.map, d);
      const Point3 cart = view == 1 ? Point3{P, Q, dc[2]} : view == 2 ? Point3{dc[0], P, Q} : Point3{Q, dc[1], P};
      const Point3 x = Cart_To_Frac(p.map, cart);
      h = view == 1 ? x[0] : view == 2 ? x[1] : x[2];
      v = view == 1 ? x[1] : view == 2 ? x[2] : x[0];
    }
    // The limits are compared with the fractional position, but the density is looked up with P
    // and Q as they came, in the units of the drawn section.
    if (h >= f.h0 && h <= f.h1 && v >= f.v0 && v <= f.v1) {
      const float rho = Section_Value_At(ps, p.section, P, Q);
      // Layers count from 1: with a step of 0.02 from a lower limit of 0, layer 26 lies at 0.5.
      const float z = float(L - 1) * p.map.header.steps[ad] + p.map.header.limits[2 * ad];
      if (view == 1) return pointer_read_out(h, v, z, rho);
      // The axes go round in a cycle: view 2 has y across and z up, view 3 has z across and x up.
      // The arguments are put back into x, y, z order here.
      if (view == 2) return pointer_read_out(z, h, v, rho);
      return pointer_read_out(v, z, h, rho);
    }
  }
  return Show_Fourier_Status(p.map, ps);
}

std::array<float, 2> fourier_plot_units(const Fourier_Plot_State& ps, double px, double py, int32_t width,
                                        int32_t height) {
  // Pixels count down from the top and the plot's units go up, hence the 1 minus. The divisors are
  // at least 1, so a window without size does not divide by zero.
  const double fx = px / std::max(width, 1), fy = 1.0 - py / std::max(height, 1);
  const auto& a = ps.frame.area;
  const auto& u = ps.frame.units;
  // Maps the share of the window to the share of the plot area, then to units. With an area from
  // 0.1 to 0.9 of a width of 800, pixel 400 is halfway, which is 0.5 in units from 0 to 1. Pixels
  // outside the area give values beyond the units and are not clipped.
  return {float(u[0] + (fx - a[0]) / (a[2] - a[0]) * (u[2] - u[0])),
          float(u[1] + (fy - a[1]) / (a[3] - a[1]) * (u[3] - u[1]))};
}

void Fourier_Plot_Mouse(const kit::Message& m) {
  NelvinProgram& p = program();
  Fourier_Plot_State& ps = p.plot;
  const auto [width, height] = res::window_drawing_size(0);
  if (ps.mode == draw_mode::contour || ps.mode == draw_mode::filled) {
    // On the flat pictures the mouse does nothing but feed the read-out, and that just while the
    // pointer is switched on.
    if (!ps.pointer) return;
    const auto [P, Q] = fourier_plot_units(ps, m.x, m.y, width, height);
    res::status_bar_text(1, fourier_pointer_text(p, P, Q));
    return;
  }
  // Moves in the graphics units, y up.
  const int32_t dx = m.x - ps.press_x, dy = ps.press_y - m.y;
  // The position is stored again at every message that gets here, so the next difference covers
  // the last move and not the whole drag.
  ps.press_x = m.x;
  ps.press_y = m.y;
  if (ps.mode == draw_mode::surface) {
    if (ps.button != kit::mouse::button_left) return;
    // The step is fixed per message and does not grow with the distance moved. The elevation goes
    // in steps of 0.75 degrees and is held between 0 and 45.
    ps.azimuth = std::fmod(ps.azimuth + (dx > 0 ? 1.0f : -1.0f), 360.0f);
    ps.elevation = dy > 0 ? std::min(ps.elevation + 0.75f, 45.0f) : std::max(ps.elevation - 0.75f, 0.0f);
    redraw_fourier_plot();
    return;
  }
  if (ps.mode != draw_mode::isosurface) return;
  // Across the whole picture the view turns by 45 degrees.
  const float alpha = float(dx) * 45.0f / float(std::max(width, 1));
  const float beta = float(dy) * 45.0f / float(std::max(height, 1));
  if (ps.button == kit::mouse::button_left) {
    // The turns go about the screen's axes: sideways about the vertical, up and down about the
    // horizontal, and with the right button in the plane of the picture. They are applied one
    // after the other, and a zero move is skipped.
    if (dx != 0) rotate_isosurface(p, 'Y', alpha);
    if (dy != 0) rotate_isosurface(p, 'X', -beta);
    redraw_fourier_plot();
  } else if (ps.button == kit::mouse::button_right) {
    if (dx != 0) rotate_isosurface(p, 'Z', -alpha);
    redraw_fourier_plot();
  }
}

void Toggle_Fourier_Pointer() {
  Fourier_Plot_State& ps = program().plot;
  if (ps.pointer) {
    // The 3-D surface command is shut off while the pointer is on and given back here. With atoms
    // shown its state is left as it is in both directions.
    if (!ps.atoms) res::command_enable(0, cmd::contour_3d, true);
    res::command_check(0, cmd::pointer, false);
    res::enable_messages(kit::MsgKind::MouseMove, false);
    res::enable_messages(kit::MsgKind::MouseButUp, false);
    res::set_cursor(0, res::CursorShape::Arrow);
    ps.pointer = false;
    return;
  }
  if (!ps.atoms) res::command_enable(0, cmd::contour_3d, false);
  res::command_check(0, cmd::pointer, true);
  res::enable_messages(kit::MsgKind::MouseButUp, true);
  res::enable_messages(kit::MsgKind::MouseMove, true);
  res::set_cursor(0, res::CursorShape::Cross);
  ps.pointer = true;
}

}  // namespace nelvin
