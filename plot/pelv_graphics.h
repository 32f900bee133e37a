// The drawing of the plot program: for now its preferences, the defaults of every colour,
// style, font and title (Default_Graph_Preferences), and the size convention of texts and
// markers, integers in thousandths of the drawing area.
#pragma once

#include <cstdint>

namespace pelv {

// Every drawing preference to its default, and the environment switches "Always save
// context" (false) and "Use internal text editor" (true); the program paths are left alone.
void Default_Graph_Preferences();

// A size in thousandths as the character width (size / 1000) and height (2 size / 1000),
// fractions of the drawing area.
float Milli_To_Unit(int32_t size);
float Milli_To_Unit2(int32_t size);

}  // namespace pelv
