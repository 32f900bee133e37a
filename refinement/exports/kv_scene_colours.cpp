// The colour table of the 3-D viewer's display instructions: name, red, green, blue.
#include "refinement/exports/kv_scene_detail.h"

namespace kv::scene {

// Gives red, green and blue fractions from 0 to 1 for each colour name. The rows are searched from
// the last upward, so DARKGREEN, SEAGREEN and DEEPPINK must stay below GREEN and PINK, whose names
// they contain; colour_word repeats the size 19.
const std::array<Colour, 19> Colour_Table = {{
    {"BLACK", 0.00f, 0.00f, 0.00f},     {"WHITE", 1.00f, 1.00f, 1.00f},    {"YELLOW", 1.00f, 1.00f, 0.00f},
    {"RED", 1.00f, 0.00f, 0.00f},       {"GREEN", 0.00f, 1.00f, 0.00f},    {"BLUE", 0.00f, 0.00f, 1.00f},
    {"GREY", 0.50f, 0.50f, 0.50f},      {"VIOLET", 0.90f, 0.50f, 0.90f},   {"CYAN", 0.00f, 1.00f, 1.00f},
    {"BROWN", 0.54f, 0.27f, 0.07f},     {"DARKGREEN", 0.00f, 0.39f, 0.00f}, {"SEAGREEN", 0.18f, 0.54f, 0.34f},
    {"ORANGE", 1.00f, 0.64f, 0.00f},    {"SALMON", 0.97f, 0.50f, 0.44f},   {"PINK", 1.00f, 0.75f, 0.79f},
    {"DEEPPINK", 1.00f, 0.08f, 0.57f},  {"MAGENTA", 1.00f, 0.00f, 1.00f},  {"PURPLE", 0.63f, 0.12f, 0.94f},
    {"GOLD", 1.00f, 0.84f, 0.00f},
}};

}  // namespace kv::scene
