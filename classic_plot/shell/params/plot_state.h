// What is on screen: the data extremes, the pattern shown, the picked points and the
// background colours.
#pragma once

#include <cstdint>

namespace tvm {

struct Plot_state_params {
  float Xmini = 0, Xmaxi = 0, Ymini = 0, Ymaxi = 0;  // extremes of the data on screen
  int32_t num_file_on_screen = 0;
  int32_t BG_num = 0;                  // background points picked
  int32_t selected_points_number = 0;  // points picked
  int32_t back_screen_color = 0;       // 0xBBGGRR
  int32_t back_text_color = 0;
};

}  // namespace tvm
