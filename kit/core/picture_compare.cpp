// PNG reading (chunks, zlib, the five row filters) and the tolerant comparison of pictures.
#include "kit/core/picture_compare.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace kit::gfx {

namespace {

// Turns the bytes of a PNG into 8-bit RGBA pixels and counts how far two such pictures differ.
// read_png walks the chunks, gathers header, palette and compressed data, and only then inflates,
// undoes the row filters and widens each pixel to four channels. That order matters, as the size
// of the inflated buffer comes from the header and unfiltering must be complete before a sample
// means anything. Faults on the way are thrown through bad(), so a caller gets a whole picture or
// an exception. compare_pictures needs no decoder and works on any two Rgba values.
uint32_t be32(const std::string& s, std::size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) << 24 | static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 2])) << 8 | static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3]));
}

[[noreturn]] void bad(const std::string& why) { throw std::runtime_error("PNG: " + why); }

// Picks whichever of left (a), above (b) and upper left (c) lies nearest to a + b - c; ties go to
// a, then b, and the decoder must keep that order to match the encoder. With a = 10, b = 20, c =
// 15 the estimate is 15, the distances are 5, 5 and 0, and c is returned.
int paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes the row filters in place; `bpp` bytes a pixel, `row` bytes a row (without the filter byte).
void unfilter(std::vector<uint8_t>& raw, std::size_t rows, std::size_t row, std::size_t bpp) {
  // The row above the first one counts as all zeros.
  std::vector<uint8_t> prev(row, 0);
  for (std::size_t y = 0; y < rows; ++y) {
    uint8_t* line = raw.data() + y * (row + 1);
    const uint8_t filter = line[0];
    uint8_t* px = line + 1;
    for (std::size_t i = 0; i < row; ++i) {
      // The left neighbours are read from px itself, so they are already restored bytes; going
      // left to right is therefore essential. The first bpp bytes have no left neighbour and use
      // 0.
      const int a = i >= bpp ? px[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
      int add = 0;
      switch (filter) {
        case 0: break;
        case 1: add = a; break;
        case 2: add = b; break;
        case 3: add = (a + b) / 2; break;
        case 4: add = paeth(a, b, c); break;
        default: bad("row " + std::to_string(y) + " has the unknown filter " + std::to_string(filter));
      }
      // The sum wraps modulo 256, as the filters require: a stored 250 with an average of 15 gives
      // 265, kept as 9.
      px[i] = static_cast<uint8_t>(px[i] + add);
    }
    std::copy_n(px, row, prev.begin());
  }
}

}  // namespace

Rgba read_png(const std::string& s) {
  static const char signature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
  if (s.size() < 8 || s.compare(0, 8, std::string(signature, 8)) != 0) bad("not a PNG file");
  uint32_t width = 0, height = 0;
  int depth = 0, type = -1;
  std::string idat, palette;
  std::size_t at = 8;
  bool ended = false;
  // Each chunk takes 12 bytes besides its data: four of length, four of kind and four of check
  // value. The loop condition also keeps the subtraction in the length test below from wrapping.
  while (at + 12 <= s.size() && !ended) {
    const uint32_t len = be32(s, at);
    if (len > s.size() - at - 12) bad("a chunk runs past the end of the file");
    const std::string kind = s.substr(at + 4, 4), data = s.substr(at + 8, len);
    if (kind == "IHDR") {
      // The exact length makes the fixed offsets into data below valid.
      if (len != 13) bad("the header chunk is " + std::to_string(len) + " bytes");
      width = be32(data, 0);
      height = be32(data, 4);
      depth = static_cast<uint8_t>(data[8]);
      type = static_cast<uint8_t>(data[9]);
      if (data[12] != 0) bad("interlaced pictures are not read");
    } else if (kind == "PLTE") {
      palette = data;
    } else if (kind == "IDAT") {
      // One zlib stream may be split over several IDAT chunks, so the pieces are joined before
      // inflating.
      idat += data;
    } else if (kind == "IEND") {
      ended = true;
    }
    at += 12 + len;
  }
  // The type starts at -1, which no header byte can give, so a negative value means no IHDR was
  // met.
  if (type < 0) bad("no header chunk");
  if (depth != 8) bad("bit depth " + std::to_string(depth) + " is not read (only 8)");
  const int channels = type == 0 ? 1 : type == 2 ? 3 : type == 3 ? 1 : type == 4 ? 2 : type == 6 ? 4 : 0;
  if (channels == 0) bad("colour type " + std::to_string(type) + " is unknown");
  if (width == 0 || height == 0 || width > 65536 || height > 65536) bad("a picture of " + std::to_string(width) + " x " + std::to_string(height));
  const std::size_t row = static_cast<std::size_t>(width) * channels;
  // Each row is preceded by its filter byte: an RGB picture 3 pixels wide has 9 bytes a row and
  // takes 10 here.
  std::vector<uint8_t> raw((row + 1) * height);
  uLongf got = static_cast<uLongf>(raw.size());
  // Passes the buffer size in and gets the inflated size back. Too much data makes uncompress
  // fail; too little shows only in the second test.
  if (uncompress(raw.data(), &got, reinterpret_cast<const Bytef*>(idat.data()), static_cast<uLong>(idat.size())) != Z_OK ||
      got != raw.size())
    bad("the picture data do not inflate to " + std::to_string(raw.size()) + " bytes");
  unfilter(raw, height, row, static_cast<std::size_t>(channels));
  Rgba out;
  out.width = static_cast<int32_t>(width);
  out.height = static_cast<int32_t>(height);
  out.pixels.resize(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t y = 0; y < height; ++y)
    for (std::size_t x = 0; x < width; ++x) {
      const uint8_t* p = raw.data() + y * (row + 1) + 1 + x * channels;
      uint8_t* q = out.pixels.data() + (y * width + x) * 4;
      switch (type) {
        case 0: q[0] = q[1] = q[2] = p[0], q[3] = 255; break;
        case 4: q[0] = q[1] = q[2] = p[0], q[3] = p[1]; break;
        case 2: q[0] = p[0], q[1] = p[1], q[2] = p[2], q[3] = 255; break;
        case 6: q[0] = p[0], q[1] = p[1], q[2] = p[2], q[3] = p[3]; break;
        case 3: {
          // Palette entries are three bytes each, so index 2 reads bytes 6 to 8 and needs a
          // palette of at least 9 bytes.
          const std::size_t i = static_cast<std::size_t>(p[0]) * 3;
          if (i + 3 > palette.size()) bad("palette index " + std::to_string(p[0]) + " past the palette");
          q[0] = static_cast<uint8_t>(palette[i]), q[1] = static_cast<uint8_t>(palette[i + 1]);
          q[2] = static_cast<uint8_t>(palette[i + 2]), q[3] = 255;
          break;
        }
      }
    }
  return out;
}

PictureDiff compare_pictures(const Rgba& a, const Rgba& b, int32_t tolerance) {
  PictureDiff d;
  // The buffer length is checked against the dimensions too, so the loop below can step in fours
  // without passing the end. On a mismatch the counts stay 0.
  d.same_size = a.width == b.width && a.height == b.height && a.pixels.size() == b.pixels.size() &&
                a.pixels.size() == static_cast<std::size_t>(a.width) * static_cast<std::size_t>(a.height) * 4;
  if (!d.same_size) return d;
  d.pixels = static_cast<int64_t>(a.pixels.size() / 4);
  for (std::size_t i = 0; i < a.pixels.size(); i += 4) {
    int worst = 0;
    // Alpha is left out of the comparison. The bytes are promoted to int before subtracting, so a
    // negative difference does not wrap.
    for (std::size_t k = 0; k < 3; ++k) worst = std::max(worst, std::abs(a.pixels[i + k] - b.pixels[i + k]));
    d.max_level = std::max(d.max_level, worst);
    // A pixel counts once, by its worst channel. With a tolerance of 2, a difference of 1 raises
    // only differing, while a difference of 5 raises both counts.
    if (worst > 0) ++d.differing;
    if (worst > tolerance) ++d.over_tolerance;
  }
  return d;
}

std::string PictureDiff::describe() const {
  if (!same_size) return "the pictures differ in size";
  return std::to_string(differing) + " of " + std::to_string(pixels) + " pixels differ (largest difference " +
         std::to_string(max_level) + " levels), " + std::to_string(over_tolerance) + " beyond the tolerance";
}

}  // namespace kit::gfx
