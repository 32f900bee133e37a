// Drawing lists replayed through Qt: into an RGBA picture of any size (for windows,
// bitmaps and the raster writers) and into a PDF page. Exclusive-or commands combine
// with what is already there, so drawing one twice restores the picture exactly.
#pragma once

#include <string>

#include "kit/core/graphics.h"
#include "kit/core/writers.h"

namespace kit::qt {

// Replays the list onto `onto` (resized and cleared to white when its size differs).
void replay(const gfx::DrawList& list, gfx::Rgba& onto, int32_t width, int32_t height);
gfx::Rgba rasterise(const gfx::DrawList& list, int32_t width, int32_t height);
// An image file (PNG, BMP, SVG and the other formats Qt's plugins read) as a picture;
// empty when it cannot be read.
gfx::Rgba load_picture(const std::string& path);
// A one-page PDF (A4 landscape); false when the file cannot be written.
bool write_pdf(const gfx::DrawList& list, const std::string& path);

}  // namespace kit::qt
