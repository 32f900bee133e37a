// Drawing lists replayed through Qt: into an RGBA picture of any size (for windows,
// bitmaps and the raster writers) and into a PDF page. Exclusive-or commands combine
// with what is already there, so drawing one twice restores the picture exactly.
#pragma once

#include <string>

class QImage;

#include "kit/core/graphics.h"
#include "kit/core/writers.h"
#include "runtime/status.h"

namespace kit::qt {

// Replays the list onto `onto` (resized and cleared to white when its size differs), in
// place. A picture whose bytes do not fill its size stops with a message.
void replay(const gfx::DrawList& list, gfx::Rgba& onto, int32_t width, int32_t height);
gfx::Rgba rasterise(const gfx::DrawList& list, int32_t width, int32_t height);
// The same replay with a long run of fills drawn in `strips` strips of the picture at once
// (1: by one painter; 0: as many as the machine has threads, at most eight, as replay does).
void replay_in_strips(const gfx::DrawList& list, gfx::Rgba& onto, int32_t width, int32_t height, int32_t strips);

// An image file (PNG, BMP, SVG and the other formats Qt's plugins read) as a picture;
// empty when it cannot be read.
gfx::Rgba load_picture(const std::string& path);
// A one-page PDF (A4 landscape), written whole or not at all (an older file then stays as it
// was); the write's status, "Cannot write file '<path>': <reason>" when it failed.
fio::Status write_pdf(const gfx::DrawList& list, const std::string& path);
// The picture as Qt's own PNG encoder writes it (to compare the kit's encoder with).
std::string png_by_qt(const gfx::Rgba& picture);
// Backend-only: the same replay onto a Qt image (RGB32, made white at a new size), and a
// picture copied out of one.
void replay(const gfx::DrawList& list, QImage& onto, int32_t width, int32_t height);
gfx::Rgba picture_of(const QImage& image);

}  // namespace kit::qt
