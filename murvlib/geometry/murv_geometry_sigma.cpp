// Distances and angles with standard deviations around every atom under all operators of the
// group: the neighbour table with the distances' deviations, and optionally the listing, the
// restraints file and the CIF geometry loops.
#include <cmath>
#include <optional>
#include <string>

#include "murvlib/geometry/murv_geometry_detail.h"
#include "murvlib/murv_math_general.h"

namespace murv {

namespace {

// The angle record A5 to A8 of the listing with standard deviations.
constexpr std::string_view sigma_angle_format =
    R"(("    (",a,")-(",a,")-(",a,"):",a12/"    (",a,")-(",a,")-(",a,"):",a12/)"
    R"("    (",a,")-(",a,")-(",a,"):",a12/"         (",a,") :",3f9.5,"  (",a,") :",3f9.5))";

// Per neighbour slot of the current atom: its image, the deviations of its coordinates (those
// of the atom in the list) and its lattice translation.
struct Slot {
  Vec3f image{}, sigma{}, trans{};
};

struct Outputs {
  std::ostream* listing = nullptr;
  std::optional<geo::Restraints_Writer> restraints;
  std::optional<geo::Cif_Geometry_Writer> cif;
};

struct Context {
  float dmax, dangl;
  const Crystal_Cell& cell;
  const Space_Group& group;
  const Atom_Site_List& atoms;
  Deriv_Orth deriv{};
  geo::Search_Limits lim;
  Outputs out;
  std::vector<Vec3f> found;
  std::vector<Slot> slot;  // (s - 1)
};

fio::FStr<5> name_of(const Context& c, int32_t j) { return geo::display_name(c.atoms.atom(j).label.view()); }

// Enters the images of atom j around atom i; false (err_geom set) when the row is full.
bool neighbours_from(Context& c, int32_t i, int32_t j) {
  Coord_Info& ci = coord_info;
  const Atom_Site& ai = c.atoms.atom(i);
  const Atom_Site& aj = c.atoms.atom(j);
  c.found.assign(1, ai.x);
  for (int32_t k = 1; k <= c.group.multiplicity; ++k) {
    const Vec3f x1 = applyso(c.group.ops[std::size_t(k - 1)], aj.x);
    auto verdict = [&](const Vec3f& xx, const Vec3f& t, const Vec3i&) {
      float d = 0, sd = 0;
      Distance_With_Sigma(c.cell, c.deriv, ai.x, xx, ai.x_std, aj.x_std, d, sd);
      if (d > c.dmax || d < 0.001f) return geo::Image_Verdict::reject;
      const int32_t s = ci.Neigh_Count(i) + 1;
      if (s > ci.Neigh_Max) {
        err_geom.set(" => Too many distances around atom: " + name_of(c, i).str());
        return geo::Image_Verdict::stop;
      }
      ci.Neigh_Count(i) = s;
      ci.Neigh_Dist(i, s) = d;
      ci.Neigh_Sigma(i, s) = sd;
      ci.Neigh_Index(i, s) = j;
      ci.Neigh_Op(i, s) = k;
      for (int m = 1; m <= 3; ++m) ci.Neigh_Trans(m, i, s) = t[std::size_t(m - 1)];
      c.slot[std::size_t(s - 1)] = {xx, aj.x_std, t};
      if (c.out.listing)
        geo::write_distance_line(*c.out.listing, i, j, k, name_of(c, i).view(), name_of(c, j).view(), d, xx, t,
                                 c.group.op_symbols[std::size_t(k - 1)].view());
      const geo::Bond_Data b{i, j, k, t, d, sd};
      if (c.out.restraints) c.out.restraints->distance(b, c.atoms);
      if (c.out.cif) c.out.cif->bond(b, c.atoms);
      return geo::Image_Verdict::accept;
    };
    // The operators of the full list carry their own centrings: translations alone here.
    if (!geo::search_images(ai.x, x1, geo::no_centring(), c.lim, c.found, verdict)) return false;
  }
  return true;
}

// The standard deviation (degrees) of the angle at a corner with sides b, c and opposite side e.
float angle_sigma(float b, float sb, float cc, float sc, float e, float se) {
  const float x = sb / b, y = sc / cc, z = e * se / (b * cc);
  return float(57.29577951308232 * double(std::sqrt(x * x + y * y + z * z)));
}

geo::Angle_Data triangle(int32_t i, int32_t n, int32_t m, float din, float sin_, float dim, float sim, float dnm,
                         float snm) {
  geo::Angle_Data a{i, n, m};
  a.at_i = acosd_sp(0.5f * (din / dim + dim / din - dnm * dnm / (din * dim)));
  a.at_m = acosd_sp(0.5f * (dnm / dim + dim / dnm - din * din / (dnm * dim)));
  a.at_n = 180.0f - a.at_i - a.at_m;
  a.s_i = angle_sigma(din, sin_, dim, sim, dnm, snm);
  a.s_m = angle_sigma(dim, sim, dnm, snm, din, sin_);
  a.s_n = angle_sigma(dnm, snm, din, sin_, dim, sim);
  return a;
}

void write_angle_lines(Context& c, const geo::Angle_Data& a, float dnm, float snm) {
  std::ostream& out = *c.out.listing;
  const Coord_Info& ci = coord_info;
  const float din = ci.Neigh_Dist(a.i, a.n), dim = ci.Neigh_Dist(a.i, a.m);
  const std::string d12 = " d12 =" + geo::value_sigma(din, ci.Neigh_Sigma(a.i, a.n)).str();
  const std::string d23 = "  d23 =" + geo::value_sigma(dim, ci.Neigh_Sigma(a.i, a.m)).str();
  const std::string d13 = "   d13 =" + geo::value_sigma(dnm, snm).str();
  fio::write(out, "(/,A,3A21)", "     Atm-1   Atm-2   Atm-3           ", d12, d23, d13);
  const std::string ni = name_of(c, a.i).str(), nn = name_of(c, ci.Neigh_Index(a.i, a.n)).str(),
                    nm = name_of(c, ci.Neigh_Index(a.i, a.m)).str();
  const Vec3f& pn = c.slot[std::size_t(a.n - 1)].image;
  const Vec3f& pm = c.slot[std::size_t(a.m - 1)].image;
  fio::write(out, sigma_angle_format, nn, ni, nm, geo::value_sigma(a.at_i, a.s_i).view(), ni, nm, nn,
             geo::value_sigma(a.at_m, a.s_m).view(), ni, nn, nm, geo::value_sigma(a.at_n, a.s_n).view(), nn, pn[0],
             pn[1], pn[2], nm, pm[0], pm[1], pm[2]);
}

void angles_of(Context& c, int32_t i) {
  const Coord_Info& ci = coord_info;
  if (c.out.restraints) c.out.restraints->angle_heading(c.atoms.atom(i).label.view());
  if (c.out.listing) geo::write_angle_header(*c.out.listing, name_of(c, i).view(), c.atoms.atom(i).x);
  auto usable = [&](int32_t s) { return ci.Neigh_Dist(i, s) >= 0.001f && ci.Neigh_Dist(i, s) <= c.dangl; };
  for (int32_t n = 1; n <= ci.Neigh_Count(i); ++n) {
    if (!usable(n)) continue;
    for (int32_t m = n + 1; m <= ci.Neigh_Count(i); ++m) {
      if (!usable(m)) continue;
      const Slot& sn = c.slot[std::size_t(n - 1)];
      const Slot& sm = c.slot[std::size_t(m - 1)];
      float dnm = 0, snm = 0;
      Distance_With_Sigma(c.cell, c.deriv, sm.image, sn.image, sm.sigma, sn.sigma, dnm, snm);
      if (dnm < 0.0001f) continue;
      const geo::Angle_Data a = triangle(i, n, m, ci.Neigh_Dist(i, n), ci.Neigh_Sigma(i, n), ci.Neigh_Dist(i, m),
                                         ci.Neigh_Sigma(i, m), dnm, snm);
      if (c.out.listing) write_angle_lines(c, a, dnm, snm);
      if (c.out.restraints) c.out.restraints->angle(a, c.atoms);
      if (c.out.cif) c.out.cif->angle(a, c.atoms);
    }
  }
}

// Reports what the closing steps could not write, unless a failure is already reported.
void report(const std::string& message) {
  if (!message.empty() && !err_geom.failed) err_geom.set(message);
}

}  // namespace

void Distances_Angles_Restraints(float dmax, float dangl, const Crystal_Cell& cell, const Space_Group& group,
                                 const Atom_Site_List& atoms, std::ostream* lun, bool lun_restraints,
                                 std::ostream* lun_cif, std::string_view restraints_file) {
  Init_Err_Geom();
  int32_t max_nb = 0;
  Alloc_Coord_Info(atoms.natoms, group.multiplicity, dmax, max_nb);
  Context c{dmax, dangl, cell, group, atoms, {}, geo::Search_Limits(dmax, cell), {}, {}, {}};
  c.slot.resize(std::size_t(std::max(max_nb, 0)));
  // The derivatives of the orthogonalisation matrix in the frame the cell was built in.
  get_deriv_orth_cell(cell, c.deriv, std::string_view(&cell.Cart_Frame, 1));
  c.out.listing = lun;
  if (lun_restraints) c.out.restraints.emplace().open(restraints_file, group);
  if (lun_cif) c.out.cif.emplace().open(*lun_cif, group);
  for (int32_t i = 1; i <= atoms.natoms; ++i) {
    if (lun) geo::write_distance_header(*lun, dmax, name_of(c, i).view(), atoms.atom(i).x, geo::heading_with_operators);
    coord_info.Neigh_Count(i) = 0;
    for (int32_t j = 1; j <= atoms.natoms; ++j)
      if (!neighbours_from(c, i, j)) return;  // the restraints file is dropped, not left half-written
    if (dangl > 0.001f) angles_of(c, i);
  }
  if (c.out.restraints) report(c.out.restraints->close());
  if (c.out.cif) report(c.out.cif->close());
}

}  // namespace murv
