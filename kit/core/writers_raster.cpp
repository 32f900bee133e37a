// Raster writers: BMP, PCX and PNG from an RGBA picture.
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <unordered_map>

#include "kit/core/writers.h"

namespace kit::gfx {

namespace {

// Low byte first, as BMP and PCX store numbers; PNG needs be32.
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

// Channel 0 to 3 is red, green, blue, alpha. The index is computed in size_t so that large
// pictures do not overflow 32 bits; x and y must lie inside the picture.
uint8_t at(const Rgba& p, int32_t x, int32_t y, int channel) {
  return p.pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)) * 4 +
                  static_cast<std::size_t>(channel)];
}

// The length counts the data alone, while the checksum covers type and data. `type` must have four
// characters; empty data is allowed, as for IEND.
void png_chunk(std::string& out, const char* type, const std::string& data) {
  be32(out, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  be32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

}  // namespace

std::string write_bmp(const Rgba& p) {
  // Rows are padded to a multiple of four bytes: 5 pixels take 15 bytes, stored as 16.
  const uint32_t row = (static_cast<uint32_t>(p.width) * 3 + 3) & ~3u;
  const uint32_t image = row * static_cast<uint32_t>(p.height);
  std::string s = "BM";
  // The pixels start after 54 bytes: a file header of 14 and an information header of 40.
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
    // Padding is measured from the row's start, because the 54 header bytes are not a multiple of
    // four.
    std::size_t start = s.size();
    for (int32_t x = 0; x < p.width; ++x)
      for (int ch : {2, 1, 0}) s += static_cast<char>(at(p, x, y, ch));
    while (s.size() - start < row) s += '\0';
  }
  return s;
}

std::string write_pcx(const Rgba& p) {
  // A width of 5 gives 6.
  const uint16_t bpl = static_cast<uint16_t>((p.width + 1) & ~1);  // bytes per plane line, even
  std::string s;
  s += '\x0A';  // manufacturer
  s += '\x05';  // version 5
  s += '\x01';  // run-length coding
  s += '\x08';  // bits per pixel and plane
  le16(s, 0);
  le16(s, 0);
  // The header holds the last column and row, not the size: 800 pixels give 799.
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
        // A byte with both top bits set is read as a run length, so even a single value from 0xC0
        // up needs a run of one: 0xFF becomes C1 FF. The limit of 63 is what the remaining six
        // bits hold.
        if (n > 1 || line[i] >= 0xC0) s += static_cast<char>(0xC0 | n);
        s += static_cast<char>(line[i]);
        i += n;
      }
    }
  }
  return s;
}

namespace {

// The Paeth predictor of the PNG filters.
uint8_t paeth(int a, int b, int c) {
  // a is the byte to the left, b above, c above left; ties go to a, then b, and decoders rely on
  // that order. For 10, 20 and 12, p is 18 and b is nearest, so 20 is returned.
  int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// One row filtered by each of the five filters; the one whose bytes, taken as signed,
// sum to the least is kept (the usual heuristic).
void filter_row(const uint8_t* row, const uint8_t* prev, std::size_t n, std::size_t bpp, std::string& out) {
  std::string best;
  long best_sum = -1;
  std::string cand(n + 1, '\0');
  for (int f = 0; f < 5; ++f) {
    // Each candidate starts with its filter number, which tells the decoder how to undo the row.
    cand[0] = static_cast<char>(f);
    long sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
      // Neighbours outside the picture count as 0. Going back bpp bytes reaches the same channel
      // of the pixel to the left.
      int a = i >= bpp ? row[i - bpp] : 0, b = prev ? prev[i] : 0, c = prev && i >= bpp ? prev[i - bpp] : 0;
      int pred = f == 0 ? 0 : f == 1 ? a : f == 2 ? b : f == 3 ? (a + b) / 2 : paeth(a, b, c);
      // The difference wraps modulo 256, and the decoder's addition wraps back.
      auto v = static_cast<uint8_t>(row[i] - pred);
      cand[i + 1] = static_cast<char>(v);
      // A byte of 250 stands for -6 and adds 6.
      sum += v < 128 ? v : 256 - v;
    }
    if (best_sum < 0 || sum < best_sum) {
      best_sum = sum;
      best = cand;
    }
  }
  out += best;
}

std::string deflate_all(const std::string& raw) {
  z_stream z{};
  if (deflateInit2(&z, 6, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("PNG: zlib cannot start");
  // deflateBound gives room for the worst case, so a single call with Z_FINISH can complete the
  // stream.
  std::string out(deflateBound(&z, static_cast<uLong>(raw.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
  z.avail_in = static_cast<uInt>(raw.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  // Frees zlib's memory before the check below may throw; total_out has been read by then.
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw std::runtime_error("PNG: zlib could not compress the picture");
  return out;
}

}  // namespace

std::string write_png(const Rgba& p) {
  const auto w = static_cast<std::size_t>(p.width), hgt = static_cast<std::size_t>(p.height);
  if (p.width <= 0 || p.height <= 0 || p.pixels.size() != w * hgt * 4)
    throw std::runtime_error("PNG: the picture's size does not match its pixels");
  // Opaque pictures are written as RGB, and with a palette when they have at most 256
  // colours (plots without smoothing mostly do); others as RGBA.
  bool opaque = true;
  for (std::size_t i = 3; i < p.pixels.size() && opaque; i += 4) opaque = p.pixels[i] == 255;
  std::vector<uint32_t> palette;
  std::unordered_map<uint32_t, uint8_t> index;
  if (opaque) {
    for (std::size_t i = 0; i < p.pixels.size(); i += 4) {
      uint32_t c = static_cast<uint32_t>(p.pixels[i]) << 16 | static_cast<uint32_t>(p.pixels[i + 1]) << 8 | p.pixels[i + 2];
      if (index.count(c)) continue;
      // A 257th colour empties the palette, which is the sign below that the picture must be
      // written as RGB.
      if (palette.size() == 256) {
        palette.clear();
        break;
      }
      index[c] = static_cast<uint8_t>(palette.size());
      palette.push_back(c);
    }
  }
  // An opaque picture has at least one colour, so an empty palette here means there were too many.
  const bool indexed = opaque && !palette.empty();
  const std::size_t bpp = indexed ? 1 : opaque ? 3 : 4, stride = w * bpp;
  std::string raw;
  raw.reserve(hgt * (stride + 1));
  std::vector<uint8_t> row(stride), prev(stride);
  for (std::size_t y = 0; y < hgt; ++y) {
    const uint8_t* src = &p.pixels[y * w * 4];
    for (std::size_t x = 0; x < w; ++x) {
      const uint8_t* px = src + x * 4;
      // Each colour was entered above, so this lookup finds its entry and adds none.
      if (indexed) row[x] = index[static_cast<uint32_t>(px[0]) << 16 | static_cast<uint32_t>(px[1]) << 8 | px[2]];
      else std::copy(px, px + bpp, &row[x * bpp]);
    }
    if (indexed) {
      raw += '\0';  // palette rows compress best unfiltered
      raw.append(reinterpret_cast<const char*>(row.data()), stride);
    } else {
      filter_row(row.data(), y ? prev.data() : nullptr, stride, bpp, raw);
    }
    // The row just handled, in its unfiltered form, becomes the one above for the next; the old
    // buffer is overwritten in full.
    std::swap(row, prev);
  }
  std::string out = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  be32(ihdr, static_cast<uint32_t>(p.width));
  be32(ihdr, static_cast<uint32_t>(p.height));
  ihdr += '\x08';                                    // bit depth
  ihdr += static_cast<char>(indexed ? 3 : opaque ? 2 : 6);
  // Compression, filter method and interlacing, all 0.
  ihdr += std::string(3, '\0');
  png_chunk(out, "IHDR", ihdr);
  if (indexed) {
    std::string plte;
    for (uint32_t c : palette) {
      plte += static_cast<char>(c >> 16);
      plte += static_cast<char>((c >> 8) & 0xFF);
      plte += static_cast<char>(c & 0xFF);
    }
    // The palette must stand before the picture data that refers to it.
    png_chunk(out, "PLTE", plte);
  }
  png_chunk(out, "IDAT", deflate_all(raw));
  png_chunk(out, "IEND", "");
  return out;
}

}  // namespace kit::gfx
