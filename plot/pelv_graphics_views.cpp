// The contour, 3-D and surface views of the loaded profiles. Until they are drawn, each
// clears the window bitmap with its view's background colour and puts it on the window, so
// that the window, its repaint and its hard copies keep working in those modes.
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "plot/pelv_graphics.h"
#include "plot/pelv_state.h"

namespace pelv {
namespace {

void blank_view(int32_t background) {
  New_Window_Bitmap();
  kit::res::graphics().clear(background);
  Put_Window_Bitmap();
}

}  // namespace

void Plot_Graph2DContour(int32_t, float, float, int32_t, int32_t) { blank_view(plot_preferences.contour_background); }
void Plot_Graph3D(int32_t, float, float, float, float, float, float) { blank_view(plot_preferences.graph3d_background); }
void Plot_Graph3DSurf(float, float) { blank_view(plot_preferences.surface_background); }

std::vector<std::string> Graphics_Stand_Ins() { return {"Plot_Graph2DContour", "Plot_Graph3D", "Plot_Graph3DSurf"}; }

}  // namespace pelv
