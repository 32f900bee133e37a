// Windows metafiles from a drawing list: the placeable 16-bit metafile (.wmf) and the
// enhanced metafile (.emf). Both replay the list's geometry with one pen or brush object
// made for each change of style, in logical units finer than the picture's pixels, y down.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "kit/core/text_out.h"
#include "kit/core/writers.h"
#include "kit/core/writers_walk.h"

namespace kit::gfx {

namespace {

// Little-endian record bytes.
struct Bytes {
  std::string b;
  void u8(uint32_t v) { b += static_cast<char>(v & 0xFF); }
  // Higher bits are dropped by the masks in u8, so a wider value wraps here, unlike in i16.
  void u16(uint32_t v) {
    u8(v);
    u8(v >> 8);
  }
  void u32(uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  }
  // Out-of-range values stick to the limit instead of wrapping: 40000 is written as 32767, so a
  // far point stays on its own side of the picture.
  void i16(int32_t v) { u16(static_cast<uint16_t>(static_cast<int16_t>(std::clamp(v, -32768, 32767)))); }
  void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  // Copies the bits of the float unchanged: 1.0 goes out as the bytes 00 00 80 3F.
  void f32(float v) {
    uint32_t u = 0;
    std::memcpy(&u, &v, 4);
    u32(u);
  }
  // Zero-fills to a multiple of `to`, counted from the start of this buffer and not of the file;
  // `to` must not be 0.
  void pad(std::size_t to) {
    while (b.size() % to) b += '\0';
  }
};

// The picture's pixels, and the logical units per pixel that the coordinates use.
struct Frame {
  int32_t width = 1, height = 1, scale = 1;
  // Points lie in the unit square: x = 0.5 at width 800 and scale 16 gives 6400.
  int32_t x(Pt p) const { return static_cast<int32_t>(std::lround(p.x * width * scale)); }
  // The list's y grows upwards and the file's downwards, hence 1 - y: the top edge, y = 1, becomes
  // 0.
  int32_t y(Pt p) const { return static_cast<int32_t>(std::lround((1 - p.y) * height * scale)); }
  // Line widths are thousandths of the picture's height, raised to at least one pixel: width 1 at
  // height 600 is 0.6 pixel, taken as 1, which at scale 16 gives 16 units.
  int32_t pen_width(const Style& s) const {
    return static_cast<int32_t>(std::lround(std::max(1.0, s.line_width * height / 1000) * scale));
  }
};

// Picks the largest whole scale up to 16 that keeps the longer side within `limit`: with 30000, a
// side of 800 gets 16 and a side of 4000 gets 7 (28000 units). A side beyond the limit still gets
// scale 1. Sizes below 1 become 1, which also keeps the division from meeting zero.
Frame frame_of(int32_t width, int32_t height, int32_t limit) {
  Frame f;
  f.width = std::max(width, 1);
  f.height = std::max(height, 1);
  f.scale = std::clamp(limit / std::max(f.width, f.height), 1, 16);
  return f;
}

// Pen styles by line type: solid, dotted, dashed, dash-dot.
uint32_t pen_style(LineType t) {
  switch (t) {
    case LineType::Dotted: return 2;
    case LineType::Dashed: return 1;
    case LineType::DashDot: return 3;
    default: return 0;
  }
}

const char* face_of(int32_t family) {
  switch (typeface_of(family)) {
    case Typeface::Serif: return "Times New Roman";
    case Typeface::Mono: return "Courier New";
    default: return "Arial";
  }
}

// Text alignment: the anchor on the baseline, left, centre or right.
uint32_t text_align(Justify j) { return 24u | (j == Justify::Centre ? 6u : j == Justify::Right ? 2u : 0u); }

// Object slots as both formats number them: a new object takes the lowest free slot.
class Slots {
 public:
  // A 16-bit metafile's create record carries no slot number; the player assigns one by this same
  // rule. Calls to take and give must therefore follow the order of the create and delete records,
  // or later selections hit the wrong object. With 0, 1 and 2 in use, give(1) makes the next take
  // return 1.
  uint32_t take() {
    auto it = std::find(used_.begin(), used_.end(), false);
    if (it != used_.end()) {
      *it = true;
      return static_cast<uint32_t>(it - used_.begin());
    }
    used_.push_back(true);
    return static_cast<uint32_t>(used_.size() - 1);
  }
  void give(uint32_t slot) { used_[slot] = false; }
  // The highest number of slots ever in use at once, since give frees a slot without shrinking the
  // table. The file headers need this figure to size the player's object table.
  std::size_t count() const { return used_.size(); }

 private:
  std::vector<bool> used_;
};

// What is selected: each kind's object, remade only when its look changes.
struct Selected {
  // -1 until the first object of the kind is made. Wmf keeps the slot itself here, Emf the handle,
  // which is one higher.
  int64_t pen = -1, brush = -1, font = -1;  // slots
  uint32_t pen_key_style = 0, pen_key_colour = 0;
  int32_t pen_key_width = -1;
  // Whether a pen of this look is selected; the look of the pen just selected.
  bool has_pen(uint32_t style, int32_t width, int32_t colour) const {
    return pen >= 0 && pen_key_style == style && pen_key_width == width &&
           pen_key_colour == static_cast<uint32_t>(colour);
  }
  // Stores the look alone; the slot is set by replace, so the two calls belong together.
  void keep_pen(uint32_t style, int32_t width, int32_t colour) {
    pen_key_style = style;
    pen_key_width = width;
    pen_key_colour = static_cast<uint32_t>(colour);
  }
  int32_t brush_colour = -1;
  std::string font_key;
  int32_t text_colour = -1;
  // A value that text_align cannot return, so the first text writes its alignment.
  uint32_t align = 0xFFFFFFFF;
};

// A text's font: height (negative: the character height), width, escapement in tenths
// of a degree and face.
struct Font {
  int32_t height = 0, width = 0, escapement = 0;
  std::string face;
  std::string key() const {
    return std::to_string(height) + "/" + std::to_string(width) + "/" + std::to_string(escapement) + "/" + face;
  }
};

Font font_of(const Command& c, const Frame& f, double aspect) {
  Font font;
  // The size is a share of the picture's height: 0.03 at height 600 and scale 16 gives -288. The
  // minimum of 1 matters because a height of 0 would ask Windows for a default size.
  font.height = -std::max(1, static_cast<int32_t>(std::lround(c.size * f.height * f.scale)));
  const double stretch = text_stretch(c, aspect);
  // Width 0 leaves the face its natural proportions, so a width is set just for stretched text.
  // The average character is taken as 0.45 of the height: 288 with stretch 1.5 gives 194.
  if (stretch != 1) font.width = static_cast<int32_t>(std::lround(-font.height * 0.45 * stretch));
  font.escapement = static_cast<int32_t>(std::lround(c.rotation * 10));
  font.face = face_of(c.font_family);
  return font;
}

// --- the 16-bit metafile --------------------------------------------------------------------

class Wmf {
 public:
  explicit Wmf(const Frame& f) : f_(f) {}

  // The size counts 16-bit words and includes the three words of size and function: a parameter of
  // two bytes makes 4. `params` must have an even number of bytes, or the count falls short of
  // what is written.
  void record(uint16_t function, const Bytes& params) {
    const auto words = static_cast<uint32_t>(3 + params.b.size() / 2);
    body_.u32(words);
    body_.u16(function);
    body_.b += params.b;
    max_record_ = std::max(max_record_, words);
  }
  void select(uint32_t slot) {
    Bytes p;
    p.u16(slot);
    record(0x012D, p);
  }
  void remove(uint32_t slot) {
    Bytes p;
    p.u16(slot);
    record(0x01F0, p);
    slots_.give(slot);
  }
  // Makes an object with `params`, selects it in place of the old one of its kind.
  void replace(int64_t& current, uint16_t function, const Bytes& params) {
    // The new object is made while the old one still holds its slot, so the two never share a
    // number. With a pen in 0 and a brush in 1, a new pen takes 2 and frees 0, which the next
    // object then gets.
    const uint32_t slot = slots_.take();
    record(function, params);
    select(slot);
    // Deleting comes after selecting the new object, because an object must not be deleted while
    // it is selected.
    if (current >= 0) remove(static_cast<uint32_t>(current));
    current = slot;
  }
  void pen(uint32_t style, int32_t width, int32_t colour) {
    if (sel_.has_pen(style, width, colour)) return;
    Bytes p;
    p.u16(style);
    p.i16(width);
    // The pen's width is a point, of which Windows uses just the x part.
    p.i16(0);
    // The list's colours already have red in the lowest byte, as the metafile wants; the mask
    // clears the top byte, which would change how the colour is read.
    p.u32(static_cast<uint32_t>(colour) & 0xFFFFFF);
    replace(sel_.pen, 0x02FA, p);
    sel_.keep_pen(style, width, colour);
  }
  void brush(int32_t colour) {
    if (sel_.brush >= 0 && sel_.brush_colour == colour) return;
    Bytes p;
    p.u16(0);  // solid
    p.u32(static_cast<uint32_t>(colour) & 0xFFFFFF);
    p.u16(0);
    replace(sel_.brush, 0x02FC, p);
    sel_.brush_colour = colour;
  }
  void points(uint16_t function, const std::vector<Pt>& pts) {
    // A record holds at most 32767 points; a longer line goes on from its last point.
    constexpr std::size_t most = 8000;
    // Stepping by one less than the record's size repeats the joining point: a line of 10000
    // points becomes points 0 to 7999 and then 7999 to 9999. An empty list writes nothing.
    for (std::size_t from = 0; from < pts.size(); from += most - 1) {
      const std::size_t to = std::min(pts.size(), from + most);
      Bytes p;
      p.i16(static_cast<int32_t>(to - from));
      for (std::size_t i = from; i < to; ++i) {
        p.i16(f_.x(pts[i]));
        p.i16(f_.y(pts[i]));
      }
      record(function, p);
      // Without the stop at the end, a line of exactly 8000 points would be followed by a record
      // holding its last point alone.
      if (to == pts.size() || function == 0x0324) break;
    }
  }
  // `latin1` must be the text already converted by latin1_text; replay does this before it calls
  // here.
  void text(const Command& c, double aspect, const std::string& latin1) {
    const Font font = font_of(c, f_, aspect);
    if (sel_.font < 0 || sel_.font_key != font.key()) {
      Bytes p;
      p.i16(font.height);
      p.i16(font.width);
      p.i16(font.escapement);
      // The angle is given twice, for the baseline and for the characters, so the letters turn
      // with their line.
      p.i16(font.escapement);
      p.i16((c.font_style & text_style::bold) ? 700 : 400);
      p.u8((c.font_style & text_style::italic) ? 1 : 0);
      p.u8((c.font_style & text_style::underline) ? 1 : 0);
      p.u8((c.font_style & text_style::strike_out) ? 1 : 0);
      p.u8(0);  // ANSI characters
      p.u8(0);
      p.u8(0);
      p.u8(0);
      p.u8(0);
      std::string face = font.face;
      // The face name fills a fixed field of 32 bytes, zeros after the name.
      face.resize(32, '\0');
      p.b += face;
      replace(sel_.font, 0x02FB, p);
      sel_.font_key = font.key();
    }
    // Colour and alignment are settings of the player and not objects, so they need no slot and
    // are compared and written on their own.
    if (sel_.text_colour != c.style.colour) {
      Bytes p;
      p.u32(static_cast<uint32_t>(c.style.colour) & 0xFFFFFF);
      record(0x0209, p);
      sel_.text_colour = c.style.colour;
    }
    const uint32_t align = text_align(c.justify);
    if (sel_.align != align) {
      Bytes p;
      p.u16(align);
      record(0x012E, p);
      sel_.align = align;
    }
    Bytes p;
    // The cut keeps the length within the signed 16-bit count.
    const std::string s = latin1.substr(0, 32000);
    p.i16(static_cast<int32_t>(s.size()));
    p.b += s;
    // The count holds the true length; the extra zero byte after an odd one keeps the record in
    // whole words.
    p.pad(2);
    // In this record y comes before x, the reverse of the order in points.
    p.i16(f_.y(c.pts[0]));
    p.i16(f_.x(c.pts[0]));
    record(0x0521, p);
  }

  // Call once, after all drawing: it appends the closing record to the body, and the headers need
  // the final sizes and slot count.
  std::string file() {
    record(0x0000, Bytes{});
    const int32_t w = f_.width * f_.scale, h = f_.height * f_.scale;
    Bytes head;
    // The placeable header: the picture's box in logical units, 96 pixels to the inch.
    head.u32(0x9AC6CDD7);
    head.u16(0);
    head.i16(0);
    head.i16(0);
    head.i16(w);
    head.i16(h);
    // Logical units to the inch: at scale 16 this is 1536, so the picture keeps its size in inches
    // whatever the scale.
    head.u16(static_cast<uint32_t>(96 * f_.scale));
    head.u32(0);
    uint16_t sum = 0;
    // The checksum is the exclusive or of the ten 16-bit words before it, so those fields must be
    // complete by now.
    for (std::size_t i = 0; i < 20; i += 2)
      sum ^= static_cast<uint16_t>(static_cast<unsigned char>(head.b[i]) | (static_cast<unsigned char>(head.b[i + 1]) << 8));
    head.u16(sum);
    // The metafile header: in memory, nine words long, version 3.
    head.u16(1);
    head.u16(9);
    head.u16(0x0300);
    // The size in words of header and body, leaving out the placeable header in front.
    head.u32(static_cast<uint32_t>(9 + body_.b.size() / 2));
    head.u16(static_cast<uint32_t>(std::max<std::size_t>(slots_.count(), 1)));
    head.u32(max_record_);
    head.u16(0);
    return head.b + body_.b;
  }

  Selected sel_;

 private:
  Frame f_;
  Bytes body_;
  Slots slots_;
  // Three words is the size of a record without parameters, the smallest there is.
  uint32_t max_record_ = 3;
};

// --- the enhanced metafile ------------------------------------------------------------------

class Emf {
 public:
  explicit Emf(const Frame& f) : f_(f) {}

  // Unlike in Wmf, the size is in bytes and includes the eight of type and size. Parameters must
  // come in multiples of four bytes to keep the next record aligned.
  void record(uint32_t type, const Bytes& params) {
    body_.u32(type);
    body_.u32(static_cast<uint32_t>(8 + params.b.size()));
    body_.b += params.b;
    ++records_;
  }
  void select(uint32_t handle) {
    Bytes p;
    p.u32(handle);
    record(37, p);
  }
  void replace(int64_t& current, uint32_t type, Bytes params_after_handle) {
    // The create record names its handle here, so slot 0 is handle 1; the - 1 at give below undoes
    // the shift.
    const uint32_t slot = slots_.take() + 1;  // handle 0 is the metafile itself
    Bytes p;
    p.u32(slot);
    p.b += params_after_handle.b;
    record(type, p);
    select(slot);
    if (current >= 0) {
      Bytes d;
      d.u32(static_cast<uint32_t>(current));
      record(40, d);
      slots_.give(static_cast<uint32_t>(current) - 1);
    }
    current = slot;
  }
  void pen(uint32_t style, int32_t width, int32_t colour) {
    if (sel_.has_pen(style, width, colour)) return;
    Bytes p;
    p.u32(style);
    p.i32(width);
    p.i32(0);
    p.u32(static_cast<uint32_t>(colour) & 0xFFFFFF);
    replace(sel_.pen, 38, p);
    sel_.keep_pen(style, width, colour);
  }
  void brush(int32_t colour) {
    if (sel_.brush >= 0 && sel_.brush_colour == colour) return;
    Bytes p;
    p.u32(0);
    p.u32(static_cast<uint32_t>(colour) & 0xFFFFFF);
    p.u32(0);
    replace(sel_.brush, 39, p);
    sel_.brush_colour = colour;
  }
  // The box is in pixels, so the scale is divided out again. `pts` must hold a point, or the
  // starting extremes are written as the box.
  void bounds(Bytes& p, const std::vector<Pt>& pts) {
    int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    for (const Pt& q : pts) {
      x0 = std::min(x0, f_.x(q) / f_.scale);
      x1 = std::max(x1, f_.x(q) / f_.scale);
      y0 = std::min(y0, f_.y(q) / f_.scale);
      y1 = std::max(y1, f_.y(q) / f_.scale);
    }
    p.i32(x0);
    p.i32(y0);
    p.i32(x1);
    p.i32(y1);
  }
  // Count and coordinates have 32 bits here, so a long line needs no splitting.
  void points(uint32_t type, const std::vector<Pt>& pts) {
    Bytes p;
    bounds(p, pts);
    p.u32(static_cast<uint32_t>(pts.size()));
    for (const Pt& q : pts) {
      p.i32(f_.x(q));
      p.i32(f_.y(q));
    }
    record(type, p);
  }
  void text(const Command& c, double aspect) {
    const Font font = font_of(c, f_, aspect);
    if (sel_.font < 0 || sel_.font_key != font.key()) {
      Bytes p;
      p.i32(font.height);
      p.i32(font.width);
      p.i32(font.escapement);
      p.i32(font.escapement);
      p.i32((c.font_style & text_style::bold) ? 700 : 400);
      p.u8((c.font_style & text_style::italic) ? 1 : 0);
      p.u8((c.font_style & text_style::underline) ? 1 : 0);
      p.u8((c.font_style & text_style::strike_out) ? 1 : 0);
      p.u8(1);  // the default character set
      p.u8(0);
      p.u8(0);
      p.u8(0);
      p.u8(0);
      for (std::size_t i = 0; i < 32; ++i) p.u16(i < font.face.size() ? static_cast<unsigned char>(font.face[i]) : 0);
      replace(sel_.font, 82, p);
      sel_.font_key = font.key();
    }
    if (sel_.text_colour != c.style.colour) {
      Bytes p;
      p.u32(static_cast<uint32_t>(c.style.colour) & 0xFFFFFF);
      record(24, p);
      sel_.text_colour = c.style.colour;
    }
    const uint32_t align = text_align(c.justify);
    if (sel_.align != align) {
      Bytes p;
      p.u32(align);
      record(22, p);
      sel_.align = align;
    }
    // UTF-16 of the text; characters beyond the basic plane as surrogate pairs.
    std::vector<uint16_t> units;
    for (char32_t ch : utf8_decode(c.text)) {
      if (ch >= 0x10000) {
        // U+1F600 leaves 0xF600, which splits into 0xD83D and 0xDE00.
        ch -= 0x10000;
        units.push_back(static_cast<uint16_t>(0xD800 + (ch >> 10)));
        units.push_back(static_cast<uint16_t>(0xDC00 + (ch & 0x3FF)));
      } else {
        units.push_back(static_cast<uint16_t>(ch));
      }
    }
    const int32_t x = f_.x(c.pts[0]), y = f_.y(c.pts[0]);
    // One advance serves every unit of the text, 0.55 of the character height: 288 gives 158.
    const int32_t advance = std::max(1, static_cast<int32_t>(std::lround(-font.height * 0.55)));
    Bytes p;
    const int32_t px = x / f_.scale, py = y / f_.scale;
    p.i32(px);
    p.i32(py);
    p.i32(px + 1);
    p.i32(py + 1);
    p.u32(1);  // compatible graphics mode
    p.f32(1);
    p.f32(1);
    // Eight bytes of type and size, 16 of bounds, 12 of mode and scales, 40 of text fields.
    // Offsets count from the record's start, so they include the eight bytes that record() adds.
    const uint32_t head = 8 + 16 + 12 + 40;  // the record up to its string
    // Three units take 6 bytes, rounded up to 8, so their advances start at 76 + 8 = 84. The
    // figure must agree with the padding after the string; it does because the 68 parameter bytes
    // before the string are a multiple of four.
    const auto string_bytes = static_cast<uint32_t>((units.size() * 2 + 3) / 4 * 4);
    p.i32(x);
    p.i32(y);
    p.u32(static_cast<uint32_t>(units.size()));
    p.u32(head);
    p.u32(0);  // options: none, so the rectangle is not used
    p.i32(0);
    p.i32(0);
    p.i32(0);
    p.i32(0);
    p.u32(head + string_bytes);
    for (uint16_t u : units) p.u16(u);
    p.pad(4);
    for (std::size_t i = 0; i < units.size(); ++i) p.i32(advance);
    record(84, p);
  }

  // Call once, after all drawing, as it adds the closing record to the body.
  std::string file() {
    Bytes eof;
    eof.u32(0);
    eof.u32(16);
    // The record's own size, 8 + 12 bytes, repeated as its last field.
    eof.u32(20);
    record(14, eof);
    const int32_t w = f_.width, h = f_.height;
    Bytes head;
    head.u32(1);
    head.u32(108);
    // Bounds in pixels (inclusive), frame in hundredths of a millimetre at 96 pixels an inch.
    head.i32(0);
    head.i32(0);
    head.i32(w - 1);
    head.i32(h - 1);
    head.i32(0);
    head.i32(0);
    // A width of 800 pixels gives 21167, about 212 mm.
    head.i32(static_cast<int32_t>(std::lround(w * 2540.0 / 96)));
    head.i32(static_cast<int32_t>(std::lround(h * 2540.0 / 96)));
    head.u32(0x464D4520);
    head.u32(0x00010000);
    // Must run before the record count is written below, because it sets setup_records_.
    const std::string setup = mapping();
    head.u32(static_cast<uint32_t>(108 + setup.size() + body_.b.size()));
    // The body's records, the header itself and the setup records.
    head.u32(static_cast<uint32_t>(records_ + 1 + setup_records_));
    // One more than the slots, since handle 0 counts too.
    head.u16(static_cast<uint32_t>(slots_.count() + 1));
    head.u16(0);
    head.u32(0);
    head.u32(0);
    head.u32(0);
    // The reference device: 1920 x 1080 pixels on 508 x 285.75 mm, 96 pixels an inch.
    head.i32(1920);
    head.i32(1080);
    head.i32(508);
    head.i32(286);
    head.u32(0);
    head.u32(0);
    head.u32(0);
    // The device's size again, in micrometres.
    head.i32(508000);
    head.i32(285750);
    return head.b + setup + body_.b;
  }

  Selected sel_;

 private:
  // The logical units: `scale` of them a pixel.
  std::string mapping() {
    Bytes b;
    auto rec = [&](uint32_t type, std::initializer_list<int32_t> values) {
      b.u32(type);
      b.u32(static_cast<uint32_t>(8 + 4 * values.size()));
      for (int32_t v : values) b.i32(v);
    };
    rec(17, {8});  // anisotropic mapping
    // The window in logical units is laid over a viewport in pixels, so `scale` units make one
    // pixel.
    rec(9, {f_.width * f_.scale, f_.height * f_.scale});
    rec(10, {0, 0});
    rec(11, {f_.width, f_.height});
    rec(12, {0, 0});
    rec(18, {1});  // transparent text background
    // Must equal the number of rec calls above, or the header's record count is wrong.
    setup_records_ = 6;
    return b.b;
  }

  Frame f_;
  Bytes body_;
  Slots slots_;
  uint32_t records_ = 0, setup_records_ = 0;
};

// Replays the list onto a metafile of either kind.
template <class M>
void replay(M& m, const DrawList& list, const Frame& f, bool stroke_all_texts) {
  walk(
      list,
      [&](const Style& s, const std::vector<Pt>& pts) {
        if (pts.size() < 2) return;
        m.pen(pen_style(s.line_type), f.pen_width(s), s.colour);
        m.points(M::polyline, pts);
      },
      [&](const Style& s, const std::vector<Pt>& pts) {
        if (pts.size() < 3) return;
        // Without this the fill would be outlined with the pen of the last line. The next line
        // finds a different look selected and makes its own pen again.
        m.pen(5, 0, 0);  // no outline
        m.brush(s.colour);
        m.points(M::polygon, pts);
      },
      [&](const Command& c) {
        std::string latin1;
        if (c.pts.empty()) return;
        // The conversion runs just when stroke_all_texts is set, and fills `latin1` for Wmf::text
        // further down.
        if (stroke_all_texts && !latin1_text(c.text, latin1)) {
          // Characters outside the 16-bit metafile's character set are drawn as strokes.
          Style s = c.style;
          s.line_type = LineType::Solid;
          // A stroke is a fourteenth of the text's size, in thousandths of the height: size 0.042
          // gives 3.
          s.line_width = std::max(1.0, c.size * 1000 / 14);
          for (auto& l : stroke_text(c, list.aspect)) {
            m.pen(0, f.pen_width(s), s.colour);
            m.points(M::polyline, l);
          }
          return;
        }
        // The two text methods take different parameters, so the choice must be made at compile
        // time.
        if constexpr (M::wide_text)
          m.text(c, list.aspect);
        else
          m.text(c, list.aspect, latin1);
      });
}

struct WmfWriter : Wmf {
  using Wmf::Wmf;
  static constexpr uint16_t polyline = 0x0325, polygon = 0x0324;
  static constexpr bool wide_text = false;
};

struct EmfWriter : Emf {
  using Emf::Emf;
  static constexpr uint32_t polyline = 4, polygon = 3;
  static constexpr bool wide_text = true;
};

}  // namespace

std::string write_wmf(const DrawList& list, int32_t width, int32_t height) {
  // 30000 stays below the 16-bit limit of 32767 that i16 would clamp to.
  const Frame f = frame_of(width, height, 30000);
  WmfWriter m(f);
  {
    Bytes p;
    // These settings go into the body first, so they apply to everything that replay draws.
    p.u16(8);  // anisotropic mapping, the window's extent in logical units
    m.record(0x0103, p);
    Bytes org;
    org.i16(0);
    org.i16(0);
    m.record(0x020B, org);
    Bytes ext;
    // Height comes before width in this record.
    ext.i16(f.height * f.scale);
    ext.i16(f.width * f.scale);
    m.record(0x020C, ext);
    Bytes bk;
    bk.u16(1);  // transparent text background
    m.record(0x0102, bk);
  }
  replay(m, list, f, true);
  return m.file();
}

std::string write_emf(const DrawList& list, int32_t width, int32_t height) {
  // This limit allows the full scale of 16 up to 65536 pixels a side. The mapping records are
  // added by file(), so none are written here.
  const Frame f = frame_of(width, height, 1 << 20);
  EmfWriter m(f);
  replay(m, list, f, false);
  return m.file();
}

}  // namespace kit::gfx
