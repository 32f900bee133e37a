// nelvin's plot window: the main window turned into a drawing surface with the two plot tool
// bars, the dispatch of their commands and the way back to the main window.
#pragma once

#include <cstdint>

namespace nelvin {

// The plot window over the loaded map: the main window turned into a drawing surface with
// the two plot tool bars, until the user leaves it; the main window's command states come
// back exactly as they were.
void Fourier_Plot_Window();
// The plot settings' start values, then the whole window as the drawing area.
void Reset_Fourier_Plot_State();
void Reset_Plot_Area();
void Save_Main_Menu_States();
void Restore_Main_Menu_States();
// One command of the plot tool bars; false when it leaves the plot window.
bool fourier_plot_command(int32_t command);
// The picture of the current mode drawn again.
void redraw_fourier_plot();
// The pictures the simulation show and the redraws have drawn (tests).
int32_t& plot_redraws();

}  // namespace nelvin
