// UTF-8 decoding, the single-stroke font and the per-format character mappings.
#include "kit/core/text_out.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kit::gfx {

namespace {

constexpr double pi = 3.14159265358979323846;
// Stands for each byte that utf8_decode cannot use, and in dxf_text for characters too large for
// four hex digits.
constexpr char32_t replacement = 0xFFFD;

struct Glyph {
  char32_t code;
  const char* data;  // left and right bearing, then coordinate pairs offset from 'R'; " R" lifts the pen
};

// Must stay in ascending order of code, since glyph_of finds its entry by binary search.
const Glyph glyphs[] = {
#include "kit/core/stroke_font_data.inc"
};

const Glyph* glyph_of(char32_t c) {
  auto it = std::lower_bound(std::begin(glyphs), std::end(glyphs), c,
                             [](const Glyph& g, char32_t v) { return g.code < v; });
  return it != std::end(glyphs) && it->code == c ? it : nullptr;
}

// Greek letters and signs of the Symbol font, by code point.
struct SymbolCode {
  char32_t code;
  unsigned char byte;
};
// Also searched by bisection, so new entries go in code order. Several code points may share a
// byte: U+03A9 and U+2126 both give 'W'.
const SymbolCode symbol_codes[] = {
    {0x0391, 'A'}, {0x0392, 'B'}, {0x0393, 'G'}, {0x0394, 'D'}, {0x0395, 'E'}, {0x0396, 'Z'}, {0x0397, 'H'},
    {0x0398, 'Q'}, {0x0399, 'I'}, {0x039A, 'K'}, {0x039B, 'L'}, {0x039C, 'M'}, {0x039D, 'N'}, {0x039E, 'X'},
    {0x039F, 'O'}, {0x03A0, 'P'}, {0x03A1, 'R'}, {0x03A3, 'S'}, {0x03A4, 'T'}, {0x03A5, 'U'}, {0x03A6, 'F'},
    {0x03A7, 'C'}, {0x03A8, 'Y'}, {0x03A9, 'W'}, {0x03B1, 'a'}, {0x03B2, 'b'}, {0x03B3, 'g'}, {0x03B4, 'd'},
    {0x03B5, 'e'}, {0x03B6, 'z'}, {0x03B7, 'h'}, {0x03B8, 'q'}, {0x03B9, 'i'}, {0x03BA, 'k'}, {0x03BB, 'l'},
    {0x03BC, 'm'}, {0x03BD, 'n'}, {0x03BE, 'x'}, {0x03BF, 'o'}, {0x03C0, 'p'}, {0x03C1, 'r'}, {0x03C2, 'V'},
    {0x03C3, 's'}, {0x03C4, 't'}, {0x03C5, 'u'}, {0x03C6, 'f'}, {0x03C7, 'c'}, {0x03C8, 'y'}, {0x03C9, 'w'},
    {0x03D1, 'J'}, {0x03D5, 'j'}, {0x03D6, 'v'}, {0x2032, 0xA2}, {0x2033, 0xB2}, {0x2126, 'W'}, {0x2135, 0xC0},
    {0x2190, 0xAC}, {0x2191, 0xAD}, {0x2192, 0xAE}, {0x2193, 0xAF}, {0x2194, 0xAB}, {0x21D0, 0xDC}, {0x21D1, 0xDD},
    {0x21D2, 0xDE}, {0x21D3, 0xDF}, {0x21D4, 0xDB}, {0x2200, 0x22}, {0x2202, 0xB6}, {0x2203, 0x24}, {0x2205, 0xC6},
    {0x2206, 'D'}, {0x2207, 0xD1}, {0x2208, 0xCE}, {0x2209, 0xCF}, {0x220B, 0x27}, {0x220F, 0xD5}, {0x2211, 0xE5},
    {0x2217, 0x2A}, {0x221A, 0xD6}, {0x221D, 0xB5}, {0x221E, 0xA5}, {0x2220, 0xD0}, {0x2227, 0xD9}, {0x2228, 0xDA},
    {0x2229, 0xC7}, {0x222A, 0xC8}, {0x222B, 0xF2}, {0x2234, 0x5C}, {0x223C, 0x7E}, {0x2245, 0x40}, {0x2248, 0xBB},
    {0x2260, 0xB9}, {0x2261, 0xBA}, {0x2264, 0xA3}, {0x2265, 0xB3}, {0x2282, 0xCC}, {0x2283, 0xC9}, {0x2286, 0xCD},
    {0x2287, 0xCA}, {0x2295, 0xC5}, {0x2297, 0xC4}, {0x22A5, 0x5E}, {0x22C5, 0xD7}, {0x25CA, 0xE0},
};

// Typographic characters placed in 128..143 of the kit's Latin encoding, with their glyph names.
struct Extra {
  char32_t code;
  const char* name;
};
// The position is the encoding: entry i is byte 128 + i, both in postscript_runs and in the
// prolog. U+2212 at position 12 is byte 140.
const Extra latin_extras[16] = {
    {0x2013, "endash"},       {0x2014, "emdash"},      {0x2022, "bullet"},       {0x2026, "ellipsis"},
    {0x2030, "perthousand"},  {0x2018, "quoteleft"},   {0x2019, "quoteright"},   {0x201C, "quotedblleft"},
    {0x201D, "quotedblright"}, {0x2020, "dagger"},     {0x2021, "daggerdbl"},    {0x2122, "trademark"},
    {0x2212, "minus"},        {0x20AC, "Euro"},        {0xFB01, "fi"},           {0xFB02, "fl"},
};

}  // namespace

std::u32string utf8_decode(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out += b;
      ++i;
      continue;
    }
    // n is the number of continuation bytes the lead byte announces; 0 marks a byte that cannot
    // lead, such as a stray continuation byte.
    const int n = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 0;
    if (n == 0) {
      out += replacement;
      ++i;
      continue;
    }
    // Keeps the payload bits of the lead byte: 5, 4 or 3 for n = 1, 2 or 3. The bytes E2 82 AC
    // start with 2, then become 0x82 and finally 0x20AC.
    char32_t c = b & (0x3F >> n);
    // A sequence cut off by the end of the text fails here, before a byte past the end is read.
    bool ok = i + static_cast<std::size_t>(n) < s.size();
    for (int k = 1; ok && k <= n; ++k) {
      const auto t = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((t & 0xC0) != 0x80) ok = false;
      else c = (c << 6) | (t & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    static const char32_t least[4] = {0, 0x80, 0x800, 0x10000};
    // For example C0 80 decodes to 0, below the 0x80 that two bytes must reach, and is refused.
    if (!ok || c < least[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out += replacement;
      // Moves on by one byte only, so a good character after a broken lead survives: E2 41 gives
      // U+FFFD and then 'A'.
      ++i;
      continue;
    }
    out += c;
    i += static_cast<std::size_t>(n) + 1;
  }
  return out;
}

// Picks the shortest form by value and expects valid code points, as utf8_decode yields them.
// U+00E9 becomes C3 A9: 0xC0 | 3, then 0x80 | 0x29.
std::string utf8_encode(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Each undecodable byte counts as one character, and a combining mark counts apart from its
// letter.
std::size_t text_length(std::string_view s) { return utf8_decode(s).size(); }

bool has_stroke_glyph(char32_t c) { return glyph_of(c) != nullptr; }

// Measures the whole text first, because justification needs the total width, then lays the glyphs
// out from the pen position. Returns one polyline per pen stroke, and none when the command has no
// anchor point.
std::vector<std::vector<Pt>> stroke_text(const Command& t, double aspect) {
  std::vector<std::vector<Pt>> out;
  if (t.pts.empty()) return out;
  // Glyph units: the cap height is 21 units, 0.72 of the text's size; x is stretched as the
  // command asks and turned in the target's square frame.
  const double unit = 0.72 * t.size / 21, stretch = text_stretch(t, aspect);
  const std::u32string text = utf8_decode(t.text);
  std::vector<const Glyph*> gs;
  double width = 0;
  for (char32_t c : text) {
    const Glyph* g = glyph_of(c);
    // The font table must contain '?', as the result is used without a null check.
    if (!g) g = glyph_of(U'?');
    gs.push_back(g);
    // Both bearings are offset from 'R', so the offset cancels in the difference.
    width += g->data[1] - g->data[0];
  }
  // The pen starts in glyph units relative to the anchor: a centred text 40 units wide starts at
  // -20, a right-justified one at -40.
  double pen = t.justify == Justify::Centre ? -width / 2 : t.justify == Justify::Right ? -width : 0;
  const double r = t.rotation * pi / 180, cr = std::cos(r), sr = std::sin(r);
  const Pt o = t.pts[0];
  auto place = [&](double gx, double gy) {
    // Glyph coordinates have y down with the baseline at 9.
    double lx = gx * unit * stretch, ly = (9 - gy) * unit;
    double sx = lx * cr - ly * sr, sy = lx * sr + ly * cr;  // in height units both
    // Only after the turn is x divided by the aspect; doing so earlier would skew rotated text.
    return Pt{o.x + sx / aspect, o.y + sy};
  };
  for (const Glyph* g : gs) {
    const int left = g->data[0] - 'R', right = g->data[1] - 'R';
    // Puts the glyph's left bearing on the pen. With bearings -8 and 8 and the pen at 0, the shift
    // is 8, the glyph spans 0 to 16 and the pen moves on to 16.
    const double shift = pen - left;
    std::vector<Pt> cur;
    for (const char* p = g->data + 2; p[0] && p[1]; p += 2) {
      // This pair has to be tested before it is placed, as it would otherwise be read as a point
      // at x = -50.
      if (p[0] == ' ' && p[1] == 'R') {
        // A stroke of a single point draws no line and is dropped.
        if (cur.size() > 1) out.push_back(cur);
        cur.clear();
        continue;
      }
      cur.push_back(place(shift + (p[0] - 'R'), p[1] - 'R'));
    }
    // The last stroke has no pen lift after it, so it is stored here.
    if (cur.size() > 1) out.push_back(cur);
    pen += right - left;
  }
  return out;
}

// Tries plain Latin-1 first, then the extras, then the Symbol font. Hence U+00B5 stays in a Latin
// run while U+03BC goes to a symbol run as 'm'.
std::vector<PsRun> postscript_runs(std::string_view utf8) {
  std::vector<PsRun> runs;
  auto put = [&](bool symbol, unsigned char byte) {
    // A new run starts only when the font changes: a theta followed by " = 5" gives a symbol run
    // "q" and a Latin run " = 5".
    if (runs.empty() || runs.back().symbol != symbol) runs.push_back({symbol, {}});
    runs.back().bytes += static_cast<char>(byte);
  };
  for (char32_t c : utf8_decode(utf8)) {
    if ((c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF)) {
      put(false, static_cast<unsigned char>(c));
      continue;
    }
    bool done = false;
    for (int i = 0; i < 16 && !done; ++i)
      if (latin_extras[i].code == c) {
        put(false, static_cast<unsigned char>(128 + i));
        done = true;
      }
    if (done) continue;
    auto it = std::lower_bound(std::begin(symbol_codes), std::end(symbol_codes), c,
                               [](const SymbolCode& s, char32_t v) { return s.code < v; });
    // Control characters, including 0x7F to 0x9F, also end up as '?'.
    if (it != std::end(symbol_codes) && it->code == c) put(true, it->byte);
    else put(false, '?');
  }
  return runs;
}

// Built once from latin_extras, so the glyph names agree with the bytes of postscript_runs; the
// static string keeps the returned pointer valid.
const char* postscript_encoding_prolog() {
  static const std::string prolog = [] {
    std::string s = "/KvLatin ISOLatin1Encoding 256 array copy def\n";
    for (int i = 0; i < 16; ++i)
      s += "KvLatin " + std::to_string(128 + i) + " /" + latin_extras[i].name + " put\n";
    // The font dictionary is copied without its FID entry, which definefont must set itself.
    // kvfont expects the matrix below the font name on the stack.
    s += "/kvreencode { findfont dup length dict begin { 1 index /FID ne { def } { pop pop } ifelse } forall\n"
         "  /Encoding KvLatin def currentdict end definefont pop } bind def\n"
         "/kvfont { findfont exch makefont setfont } bind def\n";
    return s;
  }();
  return prolog.c_str();
}

std::string dxf_text(std::string_view utf8) {
  std::string out;
  for (char32_t c : utf8_decode(utf8)) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      continue;  // a control character has no place in a text entity
    } else {
      char buf[16];
      // The escape has exactly four hex digits, so U+00E9 becomes \U+00E9 and anything above
      // U+FFFF is written as \U+FFFD.
      std::snprintf(buf, sizeof buf, "\\U+%04X", static_cast<unsigned>(c > 0xFFFF ? replacement : c));
      out += buf;
    }
  }
  return out;
}

// On false, `out` holds only the characters before the refused one, so use it only on true. Broken
// UTF-8 is refused too, since it decodes to U+FFFD.
bool latin1_text(std::string_view utf8, std::string& out) {
  out.clear();
  for (char32_t c : utf8_decode(utf8)) {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c > 0xFF) return false;
    out += static_cast<char>(c);
  }
  return true;
}

// Decoding and encoding again turns broken bytes into U+FFFD. Tab, line feed and carriage return
// stay; & and < pass unchanged, as no escaping is done here.
std::string xml_text(std::string_view utf8) {
  std::u32string s = utf8_decode(utf8);
  std::erase_if(s, [](char32_t c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; });
  return utf8_encode(s);
}

}  // namespace kit::gfx
