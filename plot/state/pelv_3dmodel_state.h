// The 3-D model view's state (model3d/pelv_3dmodel.h).
// Each record has reset() and one instance, registered with the runtime's state registry, so
// that fio::reset_states(fio::State_Scope::Program) puts it back.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "runtime/state_registry.h"

namespace pelv {

// The model view's state; angles in degrees, lengths in model units. Every opening starts
// again from these values except the two colours and the spin step, which are kept.
struct Model3D_State {
  int32_t model_window = 0;   // the child window; 0 while the view is closed
  int32_t render_method = 4;  // 0 wireframe .. 5 lit Phong shading
  float light_elev = 45, light_rot = 0, light_dist = 12;
  float obs_elev = 22.5f, obs_rot = -45, obs_dist = 20;
  float scale_x = 1, scale_y = 1, scale_z = 1;  // each 0.2 to 5.0
  std::array<float, 3> obs_pos{}, light_pos{};  // from the angles
  float spin_step = 4.0f;                       // degrees added to obs_rot a timer tick
  int32_t model_colour = 160 + 256 * 50 + 65536 * 192;
  int32_t edge_colour = 0;
  std::vector<float> X, Y, Z;  // the surface's vertices, profile by profile
  // A left-button drag turning the model: the last pointer position in window units.
  bool dragging = false;
  float drag_x = 0, drag_y = 0;
  void reset() { *this = Model3D_State{}; }
  // The values of a new opening, keeping the colours and the spin step.
  void restart() {
    Model3D_State fresh;
    fresh.model_colour = model_colour, fresh.edge_colour = edge_colour, fresh.spin_step = spin_step;
    *this = std::move(fresh);
  }
};
inline Model3D_State model3d;
inline const fio::Registered_State model3d_registration{"pelv_3dmodel", fio::State_Scope::Program,
                                                        [] { model3d.reset(); }};

}  // namespace pelv
