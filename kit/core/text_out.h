// Text for the writers: UTF-8 decoded once, then put into each format's own way of showing
// characters (PostScript glyphs through an encoding vector and the Symbol font, DXF
// \U+XXXX escapes, Latin-1 for CGM), or drawn as single strokes where a format has no way
// (HP-GL, and CGM outside Latin-1).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/graphics.h"

namespace kit::gfx {

// Code points of a UTF-8 text; a byte that does not start a valid sequence is U+FFFD.
std::u32string utf8_decode(std::string_view s);
std::string utf8_encode(std::u32string_view s);
// The number of characters (code points) of a UTF-8 text.
std::size_t text_length(std::string_view s);

// The text of a command drawn as single strokes, in the list's units, with its
// justification, rotation and stretch; characters without a glyph are drawn as '?'.
std::vector<std::vector<Pt>> stroke_text(const Command& text, double aspect);
bool has_stroke_glyph(char32_t c);

// PostScript: runs of one font each. Latin runs are bytes of the kit's encoding vector
// (ISO Latin-1 with typographic extras in 128..143), symbol runs bytes of the Symbol font
// (Greek letters and mathematical signs). A character in neither is '?'.
struct PsRun {
  bool symbol = false;
  std::string bytes;
};
std::vector<PsRun> postscript_runs(std::string_view utf8);
// The PostScript that builds the encoding vector /KvLatin and the procedure
// `/new /base kvreencode` that gives a font that encoding.
const char* postscript_encoding_prolog();

// DXF: ASCII as it is, every other character as \U+XXXX.
std::string dxf_text(std::string_view utf8);
// Latin-1 bytes when every character is in Latin-1 (and no control character); false
// otherwise.
bool latin1_text(std::string_view utf8, std::string& out);
// XML text content: valid UTF-8, without the control characters XML forbids.
std::string xml_text(std::string_view utf8);

}  // namespace kit::gfx
