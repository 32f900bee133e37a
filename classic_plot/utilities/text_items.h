// The plot's text items in the settings and plot files: colour lines, legend-position
// lines and font lines, their defaults and the font block.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/line_reader.h"

namespace tvm {

// One legend-position line "label: x y rotation". ok 0 when the line or its numbers cannot be
// read; nothing changes when the line has nothing after its ":".
void read_legende_positions(fio::LineReader& unit, float& x, float& y, float& rotation, int32_t& ok);
// One font line: when it parses, font becomes a newly selected font (rotation 0).
void read_font_params(std::string_view line, int32_t& font, int32_t length);
// The font block of a settings file ("set"), a .pgf file ("pgf") or a .tvm file (else).
std::string write_text_fonts(std::string_view kind);

// The settings file's text sections, defaults first (unit: the open settings file, or none).
void read_text_items(fio::LineReader* unit);
// The settings file's written text sections: colours, font block, legend positions.
std::string write_text_items();

}  // namespace tvm
