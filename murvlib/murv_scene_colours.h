// The colour names of the 3-D viewer's display instructions with their red, green and blue:
// the refinement program writes them into its scene files, the viewer reads them back. One
// table for both, so that a name written is a name read with the same colour.
#pragma once

#include <array>
#include <string_view>

namespace murv {

struct Scene_Colour {
  std::string_view name;
  float red, green, blue;
};

inline constexpr std::array<Scene_Colour, 19> Scene_Colours{{
    {"BLACK", 0.00f, 0.00f, 0.00f},     {"WHITE", 1.00f, 1.00f, 1.00f},     {"YELLOW", 1.00f, 1.00f, 0.00f},
    {"RED", 1.00f, 0.00f, 0.00f},       {"GREEN", 0.00f, 1.00f, 0.00f},     {"BLUE", 0.00f, 0.00f, 1.00f},
    {"GREY", 0.50f, 0.50f, 0.50f},      {"VIOLET", 0.90f, 0.50f, 0.90f},    {"CYAN", 0.00f, 1.00f, 1.00f},
    {"BROWN", 0.54f, 0.27f, 0.07f},     {"DARKGREEN", 0.00f, 0.39f, 0.00f}, {"SEAGREEN", 0.18f, 0.54f, 0.34f},
    {"ORANGE", 1.00f, 0.64f, 0.00f},    {"SALMON", 0.97f, 0.50f, 0.44f},    {"PINK", 1.00f, 0.75f, 0.79f},
    {"DEEPPINK", 1.00f, 0.08f, 0.57f},  {"MAGENTA", 1.00f, 0.00f, 1.00f},   {"PURPLE", 0.63f, 0.12f, 0.94f},
    {"GOLD", 1.00f, 0.84f, 0.00f},
}};

}  // namespace murv
