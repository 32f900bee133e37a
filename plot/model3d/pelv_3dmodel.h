// The 3-D model view of a profile series: the grid of the contour views as one shaded surface
// in an OpenGL child window, turned with the mouse and the trackbar panels, lit, scaled,
// smoothed, spun by a timer and saved or printed. The state is Model3D_State in state/pelv_3dmodel_state.h.
#pragma once

#include <cstdint>

#include "kit/core/messages.h"

namespace pelv {

inline constexpr int32_t Model3D_Menu = 30002;
inline constexpr int32_t Spin_Timer = 30002;
// The window's graphics units: a drag across the whole width turns the model by 180 degrees.
inline constexpr float Model_Units_X = 1200, Model_Units_Y = 800;

// Opens the view on the grid of Check_Contour_Data, serves it until it is left and restores
// the main window's mode. Model3D_Open, Model3D_Handle (false: leave) and Model3D_Leave are
// its three stages.
void Model3D_Main();
void Model3D_Open();
bool Model3D_Handle(const kit::Message& m);
void Model3D_Leave();

void Build_Model3D();
void Draw_Model3D();
void Smooth_Model_Grid();
void Set_Obs_Position();
void Set_Light_Position();
void Show_Obs_Panel();
void Show_Light_Panel();

void Model3D_Save_Graphic();
void Model3D_Print();
void Model3D_Obs_Control();
void Model3D_Light_Control();
void Model3D_Scaling();
void Model3D_Info();
void Model3D_About();

}  // namespace pelv
