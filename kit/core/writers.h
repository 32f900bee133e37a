// Files from a drawing list: PostScript and EPS, SVG, HP-GL, DXF, binary CGM and the two
// Windows metafiles replay the list's commands; BMP, PCX and PNG encode an RGBA picture that
// the backend has rasterised from the same list. Every writer draws what the list holds
// after the core's clipping, so formats without a clip of their own show the same picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/core/graphics.h"

namespace kit::gfx {

// A picture, top row first, four bytes a pixel (red, green, blue, alpha).
struct Rgba {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;
};

// PostScript page (A4 landscape) or EPS with its bounding box, in points.
std::string write_postscript(const DrawList& list, bool eps);
std::string write_svg(const DrawList& list, int32_t width, int32_t height);
// HP-GL in plotter units, 10000 across; pens 1..8 by nearest colour.
std::string write_hpgl(const DrawList& list);
// DXF (AutoCAD R12 entities) in drawing units, 100 across.
std::string write_dxf(const DrawList& list);
// CGM, binary encoding, integer VDC 0..32767 across.
std::string write_cgm(const DrawList& list);
// Windows metafiles of a picture of width x height pixels: the placeable 16-bit metafile
// (.wmf; texts outside Latin-1 drawn as strokes) and the enhanced metafile (.emf).
std::string write_wmf(const DrawList& list, int32_t width, int32_t height);
std::string write_emf(const DrawList& list, int32_t width, int32_t height);

std::string write_bmp(const Rgba& picture);  // 24 bits, bottom row first
std::string write_pcx(const Rgba& picture);  // version 5, three 8-bit planes, run-length coded
// PNG with filtered rows: RGBA, RGB when opaque, a palette when at most 256 colours.
// A picture whose pixels do not fill its size, or a zlib failure, throws.
std::string write_png(const Rgba& picture);

// Writes a file whole or not at all; false when it could not be written.
bool save_file(const std::string& path, const std::string& bytes);

}  // namespace kit::gfx
