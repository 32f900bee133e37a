// The kit's OpenGL renderer of a 3-D model: plain OpenGL 1.1 and GLU, into whatever context is
// current (a window's, an off-screen framebuffer's, or an OSMesa buffer in the tests). It uses
// the model's own viewing and perspective matrices and the core's fixed lighting, so that its
// picture agrees with the core's projected one. No toolkit type appears here; the caller makes
// the context current, and swaps buffers afterwards when it has two.
#pragma once

#include <cstdint>
#include <string>

#include "kit/core/model3d.h"
#include "kit/core/writers.h"

namespace kit::gl {

// Draws the whole model into the current context's framebuffer of width x height pixels:
// clears it to the background, then facets, solids of revolution (GLU quadrics) and 3-D text
// (glyph outlines tessellated by GLU and extruded; the stroke glyphs without a font).
void draw(const m3d::Model& model, int32_t width, int32_t height, const m3d::OutlineFont* font = nullptr);

// A text's shape (m3d::text_shape) in the current colour, or the current material where
// lighting is on: its strokes as unlit lines, or its glyph outlines filled (holes open) and,
// with a depth above 0, extruded along the shape's extrusion with a back face and sides.
// Plain GL calls, so a display list being compiled keeps the text.
void draw_text_shape(const m3d::TextShape& shape, double depth);

// The framebuffer read back, top row first.
gfx::Rgba read_pixels(int32_t width, int32_t height);

// "renderer | version" of the current context, for logs.
std::string context_description();

}  // namespace kit::gl
