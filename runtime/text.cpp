/*
 * Builds a printable copy of a text in one left-to-right pass: ASCII is handled directly, and
 * other bytes go through a UTF-8 check whose length result decides between copying and hex
 * escapes.
 */
#include "runtime/text.h"

#include <cstdint>

namespace fio {

namespace {

// The length of the valid UTF-8 sequence that starts at text[i], 0 when none starts there.
std::size_t utf8_length(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b = byte(i);
  std::size_t n = 0;
  uint32_t cp = 0;
  // C0 and C1 could only begin overlong forms, so two-byte leads start at C2.
  if (b >= 0xC2 && b <= 0xDF) n = 2, cp = b & 0x1Fu;
  else if (b >= 0xE0 && b <= 0xEF) n = 3, cp = b & 0x0Fu;
  else if (b >= 0xF0 && b <= 0xF4) n = 4, cp = b & 0x07u;
  else return 0;
  // Must precede the loop, which reads up to text[i + n - 1].
  if (i + n > text.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0u) != 0x80u) return 0;
    // For E2 82 AC, cp goes 0x2, 0x82, 0x20AC.
    cp = (cp << 6) | (byte(i + k) & 0x3Fu);
  }
  // Overlong forms, surrogates and code points beyond U+10FFFF are not valid.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

void put_hex(std::string& out, unsigned char b) {
  static constexpr char digits[] = "0123456789abcdef";
  out += "\\x";
  out += digits[b >> 4];
  out += digits[b & 0x0Fu];
}

}  // namespace

std::string visible_name(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x20 || b == 0x7F) {
      out += '^';
      out += static_cast<char>(b == 0x7F ? '?' : b + 0x40);
      ++i;
    } else if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
    } else if (const std::size_t n = utf8_length(text, i); n == 0) {
      put_hex(out, b);
      // Only one byte is consumed, so a valid character right after a broken sequence survives: E2
      // 41 gives "\xe2A".
      ++i;
    } else if (n == 2 && b == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      // n == 2 guarantees that text[i + 1] exists.
      put_hex(out, b);
      put_hex(out, static_cast<unsigned char>(text[i + 1]));
      i += 2;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

}  // namespace fio
