// Raster writers: BMP, PCX and PNG from an RGBA picture.
#include <zlib.h>

#include "kit/core/writers.h"

namespace kit::gfx {

namespace {

void le16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void le32(std::string& s, uint32_t v) {
  le16(s, v & 0xFFFF);
  le16(s, v >> 16);
}
void be32(std::string& s, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
}

uint8_t at(const Rgba& p, int32_t x, int32_t y, int channel) {
  return p.pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)) * 4 +
                  static_cast<std::size_t>(channel)];
}

void png_chunk(std::string& out, const char* type, const std::string& data) {
  be32(out, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  be32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

}  // namespace

std::string write_bmp(const Rgba& p) {
  const uint32_t row = (static_cast<uint32_t>(p.width) * 3 + 3) & ~3u;
  const uint32_t image = row * static_cast<uint32_t>(p.height);
  std::string s = "BM";
  le32(s, 54 + image);
  le32(s, 0);
  le32(s, 54);
  le32(s, 40);
  le32(s, static_cast<uint32_t>(p.width));
  le32(s, static_cast<uint32_t>(p.height));
  le16(s, 1);
  le16(s, 24);
  le32(s, 0);
  le32(s, image);
  le32(s, 2835);  // 72 dots per inch
  le32(s, 2835);
  le32(s, 0);
  le32(s, 0);
  for (int32_t y = p.height - 1; y >= 0; --y) {
    std::size_t start = s.size();
    for (int32_t x = 0; x < p.width; ++x)
      for (int ch : {2, 1, 0}) s += static_cast<char>(at(p, x, y, ch));
    while (s.size() - start < row) s += '\0';
  }
  return s;
}

std::string write_pcx(const Rgba& p) {
  const uint16_t bpl = static_cast<uint16_t>((p.width + 1) & ~1);  // bytes per plane line, even
  std::string s;
  s += '\x0A';  // manufacturer
  s += '\x05';  // version 5
  s += '\x01';  // run-length coding
  s += '\x08';  // bits per pixel and plane
  le16(s, 0);
  le16(s, 0);
  le16(s, static_cast<uint32_t>(p.width - 1));
  le16(s, static_cast<uint32_t>(p.height - 1));
  le16(s, 72);
  le16(s, 72);
  s += std::string(48, '\0');  // 16-colour palette, unused
  s += '\0';                   // reserved
  s += '\x03';                 // three planes
  le16(s, bpl);
  le16(s, 1);                  // colour palette
  le16(s, 0);
  le16(s, 0);
  s += std::string(54, '\0');
  for (int32_t y = 0; y < p.height; ++y) {
    for (int ch = 0; ch < 3; ++ch) {
      // One plane's line, padded to bpl, coded in runs of at most 63.
      std::vector<uint8_t> line(bpl, 0);
      for (int32_t x = 0; x < p.width; ++x) line[static_cast<std::size_t>(x)] = at(p, x, y, ch);
      for (std::size_t i = 0; i < line.size();) {
        std::size_t n = 1;
        while (i + n < line.size() && line[i + n] == line[i] && n < 63) ++n;
        if (n > 1 || line[i] >= 0xC0) s += static_cast<char>(0xC0 | n);
        s += static_cast<char>(line[i]);
        i += n;
      }
    }
  }
  return s;
}

std::string write_png(const Rgba& p) {
  std::string raw;
  raw.reserve(static_cast<std::size_t>(p.height) * (static_cast<std::size_t>(p.width) * 4 + 1));
  for (int32_t y = 0; y < p.height; ++y) {
    raw += '\0';  // no filter
    raw.append(reinterpret_cast<const char*>(&p.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) * 4]),
               static_cast<std::size_t>(p.width) * 4);
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), 6);
  packed.resize(size);
  std::string out = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  be32(ihdr, static_cast<uint32_t>(p.width));
  be32(ihdr, static_cast<uint32_t>(p.height));
  ihdr += '\x08';  // bit depth
  ihdr += '\x06';  // RGBA
  ihdr += std::string(3, '\0');
  png_chunk(out, "IHDR", ihdr);
  png_chunk(out, "IDAT", packed);
  png_chunk(out, "IEND", "");
  return out;
}

}  // namespace kit::gfx
