// The HKL generation's computation: window limits to sin(theta)/lambda, the unique reflections
// of the library, and their positions back in the x-space.
#include "plot/hklgen/pelv_hklgen.h"

#include <cmath>
#include <span>

#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_math_general.h"
#include "murvlib/murv_reflections_utilities.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_xspace_state.h"

namespace pelv {
namespace {

// Links q to s = sin(theta)/lambda by q = 4 pi s.
constexpr double Four_Pi = 12.566370614359172;
// 360/pi: doubles the angle and turns radians into degrees in one step.
constexpr double Two_Theta_Of_Asin = 114.59155902616465;

// s of a time of flight t = dtt1 d + dtt2 d^2; a root d <= 0 takes the other root.
float tof_s(double t, double dtt1, double dtt2) {
  // With dtt1 = 2, dtt2 = 1 and t = 8 the root is 6, d = (6 - 2) / 2 = 2 and s = 1/(2d) = 0.25.
  // dtt2 must not be zero, which the caller ensures by its linear branch.
  const double r = std::sqrt(4.0 * dtt2 * t + dtt1 * dtt1);
  double d = (r - dtt1) / (2.0 * dtt2);
  if (d <= 0) d = -(r + dtt1) / (2.0 * dtt2);
  return float(1.0 / (2.0 * d));
}

}  // namespace

void HKL_Gen_Limits(std::string_view xspace, float conv1, float conv2, float xmin, float xmax, float& smin,
                    float& smax, bool& error, std::string& message) {
  // Each early return below is a refusal, so error stays true until the last line. smin and smax
  // may already have been written by then.
  error = true;
  message.clear();
  if (xspace == "2theta") {
    // Divided by 360 and not 180 because x is 2theta: 60 degrees with a wavelength of 2 gives
    // sin(30)/2 = 0.25.
    smin = float(std::sin(double(xmin) * M_PI / 360.0) / double(conv1));
    smax = float(std::sin(double(xmax) * M_PI / 360.0) / double(conv1));
  } else if (xspace == "TOF") {
    // A long time of flight means a large d and a small s, so xmax gives smin and xmin gives smax.
    // The same exchange is needed in d-space.
    if (std::fabs(conv2) <= 1e-20f) smin = conv1 / (2 * xmax), smax = conv1 / (2 * xmin);
    else smin = tof_s(xmax, conv1, conv2), smax = tof_s(xmin, conv1, conv2);
  } else if (xspace == "d-space") {
    smin = 1 / (2 * xmax), smax = 1 / (2 * xmin);
  } else if (xspace == "q-space") {
    smin = float(double(xmin) / Four_Pi), smax = float(double(xmax) / Four_Pi);
  } else if (xspace == "s-space") {
    smin = xmin / 2, smax = xmax / 2;
  } else {
    message = "xspace not permited";
    return;
  }
  // One limit at or below zero is still accepted here, as when the window begins at 0.
  if (smin <= 0 && smax <= 0) {
    message = "Bad window limits";
    return;
  }
  // Raised before the product is tested. A window from 0 then has smin = 0.0002 and passes only if
  // smax is about 0.5 or more.
  if (smin <= 0.0001f) smin = 0.0002f;
  if (smin * smax < 0.0001f) {
    message = "Error liminf*limsup < 0.0001";
    return;
  }
  error = false;
}

void HKL_Gen_Marks(std::string_view symbol, const std::array<float, 6>& cell, std::string_view xspace, float conv1,
                   float conv2, float smin, float smax, std::vector<HklGen_Mark>& marks, bool& error,
                   std::string& message) {
  error = true;
  message.clear();
  // Written as a negated comparison so that a NaN is refused along with zero and negative values.
  for (const float v : cell)
    if (!(v > 0)) {
      message = "Wrong cell parameters";
      return;
    }
  murv::Space_Group group;
  murv::Set_SpaceGroup(symbol, group);
  murv::Crystal_Cell record;
  murv::set_crystal_cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, record);
  // Positive values whose volume or metric single precision cannot hold (an edge of 1e38) are
  // no cell: the room for the reflections would be sized from an infinite volume.
  if (murv::crys_error.failed) {
    message = "Wrong cell parameters";
    return;
  }
  // The room is reckoned for a limit 0.2 beyond smax, while the generation below gets smax itself.
  const int32_t room = murv::get_maxnumref(smax + 0.2f, record.Vol_cel, std::nullopt, group.multiplicity);
  std::vector<murv::Hkl_Reflect> found(std::size_t(std::max(room, 0)));
  int32_t n = 0;
  murv::hkl_uni_reflect(record, group, true, smin, smax, "s", n, found);
  std::vector<HklGen_Mark> out(std::size_t(std::max(n, 0)));
  const bool profile = profile_slots.nperfiles >= 1;
  for (int32_t i = 0; i < n; ++i) {
    const murv::Hkl_Reflect& r = found[std::size_t(i)];
    HklGen_Mark& m = out[std::size_t(i)];
    std::string label;
    // Each index has a blank before it, so 1, 0, -2 becomes " 1 0 -2".
    for (const int32_t h : {r.h[0], r.h[1], r.h[2]}) label += " " + std::to_string(h);
    m.label = label;
    m.mult = r.mult;
    const double s = double(r.s);
    // These are the inverses of the conversions in HKL_Gen_Limits, and the two must change
    // together. For TOF d = 1/(2s): s = 0.25 with constants 2 and 1 gives 4 + 4 = 8.
    if (xspace == "2theta") m.pos = float(Two_Theta_Of_Asin * std::asin(double(conv1) * s));
    else if (xspace == "TOF") m.pos = float(double(conv1) / (2 * s) + double(conv2) / (4 * s * s));
    else if (xspace == "d-space") m.pos = float(1 / (2 * s));
    else if (xspace == "q-space") m.pos = float(Four_Pi * s);
    else m.pos = float(2 * s);
    if (profile) {
      const murv::Diffraction_Pattern& p = profile_slots.Profiles(1);
      if (p.npts >= 1) {
        const int32_t j = murv::locate_r(std::span<const float>(&p.x(1), std::size_t(p.npts)), p.npts, m.pos);
        // The clamp keeps the index within 1..npts for a mark outside the measured points. Without
        // a profile or points yval stays 0.
        m.yval = p.y(std::clamp(j, 1, p.npts));
      }
    }
  }
  marks = std::move(out);
  error = false;
}

}  // namespace pelv
