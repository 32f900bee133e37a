// Vector writers: each walks the drawing list once, markers expanded to their shapes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "kit/core/text_out.h"
#include "kit/core/writers.h"
#include "kit/core/writers_walk.h"
#include "runtime/files.h"

namespace kit::gfx {

namespace {

double red(int32_t c) { return (c & 0xFF) / 255.0; }
double green(int32_t c) { return ((c >> 8) & 0xFF) / 255.0; }
double blue(int32_t c) { return ((c >> 16) & 0xFF) / 255.0; }

std::string num(double v, int decimals = 2) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, std::abs(v) < 0.5 * std::pow(10.0, -decimals) ? 0.0 : v);
  return buf;
}

// Nearest of a small set of colours (pens, DXF colour numbers).
template <std::size_t N>
int32_t nearest(int32_t c, const int32_t (&table)[N], const int32_t (&codes)[N]) {
  double best = 1e9;
  int32_t code = codes[0];
  for (std::size_t i = 0; i < N; ++i) {
    double d = std::pow(red(c) - red(table[i]), 2) + std::pow(green(c) - green(table[i]), 2) +
               std::pow(blue(c) - blue(table[i]), 2);
    if (d < best) {
      best = d;
      code = codes[i];
    }
  }
  return code;
}

// A PostScript string of bytes: bytes outside printable ASCII as octal escapes.
std::string ps_string(const std::string& s) {
  std::string out = "(";
  for (char ch : s) {
    const auto b = static_cast<unsigned char>(ch);
    if (ch == '(' || ch == ')' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (b < 0x20 || b >= 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", b);
      out += buf;
    } else {
      out += ch;
    }
  }
  return out + ")";
}

const char* ps_font(int32_t family) {
  switch (typeface_of(family)) {
    case Typeface::Serif: return "/Times-Roman-Kv";
    case Typeface::Mono: return "/Courier-Kv";
    default: return "/Helvetica-Kv";
  }
}

const char* svg_family(int32_t family) {
  switch (typeface_of(family)) {
    case Typeface::Serif: return "DejaVu Serif";
    case Typeface::Mono: return "DejaVu Sans Mono";
    default: return "DejaVu Sans";
  }
}

std::string xml_escape(const std::string& text) {
  std::string out;
  for (char ch : xml_text(text)) {
    switch (ch) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += ch;
    }
  }
  return out;
}

const char* dash_ps(LineType t) {
  switch (t) {
    case LineType::Dotted: return "[1 3] 0 setdash";
    case LineType::Dashed: return "[6 3] 0 setdash";
    case LineType::DashDot: return "[6 3 1 3] 0 setdash";
    default: return "[] 0 setdash";
  }
}

}  // namespace

std::string write_postscript(const DrawList& list, bool eps) {
  // The unit square fills the page inside a margin, keeping the list's aspect.
  const double page_w = 842, page_h = 595, margin = 36;
  double h = page_h - 2 * margin, w = h * list.aspect;
  if (w > page_w - 2 * margin) {
    w = page_w - 2 * margin;
    h = w / list.aspect;
  }
  const double ox = eps ? 0 : (page_w - w) / 2, oy = eps ? 0 : (page_h - h) / 2;
  std::ostringstream o;
  if (eps) {
    o << "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 " << static_cast<int>(std::ceil(w)) << ' '
      << static_cast<int>(std::ceil(h)) << '\n';
  } else {
    o << "%!PS-Adobe-3.0\n%%DocumentMedia: A4 842 595 0 () ()\n%%Orientation: Landscape\n%%Pages: 1\n";
  }
  o << "%%Creator: Korvalin Suite\n%%EndComments\n%%Page: 1 1\n";
  if (!eps) o << "<< /PageSize [842 595] >> setpagedevice\n";
  o << "1 setlinejoin 1 setlinecap\n" << postscript_encoding_prolog()
    << "/Helvetica-Kv /Helvetica kvreencode /Times-Roman-Kv /Times-Roman kvreencode /Courier-Kv /Courier kvreencode\n";
  auto pt = [&](Pt p) { return num(ox + p.x * w) + " " + num(oy + p.y * h); };
  auto colour = [&](int32_t c) { o << num(red(c), 3) << ' ' << num(green(c), 3) << ' ' << num(blue(c), 3) << " setrgbcolor\n"; };
  walk(
      list,
      [&](const Style& s, const std::vector<Pt>& pts) {
        colour(s.colour);
        o << num(s.line_width * h / 1000, 2) << " setlinewidth " << dash_ps(s.line_type) << '\n';
        o << "newpath " << pt(pts[0]) << " moveto";
        for (std::size_t i = 1; i < pts.size(); ++i) o << ' ' << pt(pts[i]) << " lineto";
        o << " stroke\n";
      },
      [&](const Style& s, const std::vector<Pt>& pts) {
        colour(s.colour);
        o << "newpath " << pt(pts[0]) << " moveto";
        for (std::size_t i = 1; i < pts.size(); ++i) o << ' ' << pt(pts[i]) << " lineto";
        o << " closepath fill\n";
      },
      [&](const Command& c) {
        colour(c.style.colour);
        // Runs of the Latin font and the Symbol font, shown one after the other; their widths
        // added up place a centred or right-justified text.
        const double size = c.size * h, sx = size * text_stretch(c, list.aspect);
        const std::string matrix = "[" + num(sx) + " 0 0 " + num(size) + " 0 0] ";
        std::vector<PsRun> runs = postscript_runs(c.text);
        auto font = [&](const PsRun& r) { return matrix + (r.symbol ? "/Symbol" : ps_font(c.font_family)) + " kvfont "; };
        o << "gsave " << pt(c.pts[0]) << " translate " << num(c.rotation) << " rotate ";
        if (c.justify == Justify::Left || runs.empty()) {
          o << "0 0 moveto";
        } else {
          o << '0';
          for (const PsRun& r : runs) o << ' ' << font(r) << ps_string(r.bytes) << " stringwidth pop add";
          o << (c.justify == Justify::Centre ? " 2 div" : "") << " neg 0 moveto";
        }
        for (const PsRun& r : runs) o << ' ' << font(r) << ps_string(r.bytes) << " show";
        o << " grestore\n";
      });
  o << "showpage\n%%EOF\n";
  return o.str();
}

std::string write_svg(const DrawList& list, int32_t width, int32_t height) {
  std::ostringstream o;
  o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width
    << "\" height=\"" << height << "\" viewBox=\"0 0 " << width << ' ' << height << "\">\n";
  auto pt = [&](Pt p) { return num(p.x * width) + "," + num((1 - p.y) * height); };
  auto rgb = [](int32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return std::string(buf);
  };
  walk(
      list,
      [&](const Style& s, const std::vector<Pt>& pts) {
        o << "<polyline fill=\"none\" stroke=\"" << rgb(s.colour) << "\" stroke-width=\""
          << num(std::max(1.0, s.line_width * height / 1000)) << '"';  // at least a pixel, as on screen
        if (s.line_type == LineType::Dotted) o << " stroke-dasharray=\"1,3\"";
        if (s.line_type == LineType::Dashed) o << " stroke-dasharray=\"6,3\"";
        if (s.line_type == LineType::DashDot) o << " stroke-dasharray=\"6,3,1,3\"";
        o << " points=\"";
        for (std::size_t i = 0; i < pts.size(); ++i) o << (i ? " " : "") << pt(pts[i]);
        o << "\"/>\n";
      },
      [&](const Style& s, const std::vector<Pt>& pts) {
        o << "<polygon fill=\"" << rgb(s.colour) << "\" stroke=\"none\" points=\"";
        for (std::size_t i = 0; i < pts.size(); ++i) o << (i ? " " : "") << pt(pts[i]);
        o << "\"/>\n";
      },
      [&](const Command& c) {
        const char* anchor = c.justify == Justify::Centre ? "middle" : c.justify == Justify::Right ? "end" : "start";
        const double x = c.pts[0].x * width, y = (1 - c.pts[0].y) * height;
        const double stretch = text_stretch(c, list.aspect);
        o << "<text";
        if (stretch != 1) {
          o << " transform=\"translate(" << num(x) << ' ' << num(y) << ")";
          if (c.rotation != 0) o << " rotate(" << num(-c.rotation) << ")";
          o << " scale(" << num(stretch, 4) << " 1)\"";
        } else {
          o << " x=\"" << num(x) << "\" y=\"" << num(y) << '"';
        }
        o << " font-family=\"" << svg_family(c.font_family) << "\" font-size=\"" << num(c.size * height) << "\" fill=\""
          << rgb(c.style.colour) << "\" text-anchor=\"" << anchor << '"';
        if (c.rotation != 0 && stretch == 1)
          o << " transform=\"rotate(" << num(-c.rotation) << ' ' << num(x) << ' ' << num(y) << ")\"";
        o << '>' << xml_escape(c.text) << "</text>\n";
      });
  o << "</svg>\n";
  return o.str();
}

std::string write_hpgl(const DrawList& list) {
  static const int32_t pens[] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x808080};
  static const int32_t numbers[] = {1, 2, 3, 4, 5, 6, 7, 8};
  const double w = 10000, h = 10000 / list.aspect;
  std::ostringstream o;
  o << "IN;SC;PU;";
  int32_t pen = 0;
  auto select = [&](int32_t colour) {
    int32_t p = nearest(colour, pens, numbers);
    if (p != pen) o << "SP" << p << ';';
    pen = p;
  };
  auto pt = [&](Pt p) { return std::to_string(std::lround(p.x * w)) + "," + std::to_string(std::lround(p.y * h)); };
  walk(
      list,
      [&](const Style& s, const std::vector<Pt>& pts) {
        select(s.colour);
        o << "PU" << pt(pts[0]) << ";PD";
        for (std::size_t i = 1; i < pts.size(); ++i) o << (i > 1 ? "," : "") << pt(pts[i]);
        o << ";PU;\n";
      },
      [&](const Style& s, const std::vector<Pt>& pts) {
        if (s.colour == 0xFFFFFF) return;  // white fills are the paper
        select(s.colour);
        o << "PU" << pt(pts[0]) << ";PM0;PD";
        for (std::size_t i = 1; i < pts.size(); ++i) o << (i > 1 ? "," : "") << pt(pts[i]);
        o << ";PM2;FP;PU;\n";
      },
      [&](const Command& c) {
        select(c.style.colour);
        bool plain = !c.text.empty();
        for (char ch : c.text) plain = plain && ch >= 0x20 && ch < 0x7F;
        if (!plain) {
          // The plotter's character sets have no Greek and no Latin-1: such a text is drawn
          // with the kit's stroke font, the same in every plotter.
          for (auto& l : stroke_text(c, list.aspect)) {
            o << "PU" << pt(l[0]) << ";PD";
            for (std::size_t i = 1; i < l.size(); ++i) o << (i > 1 ? "," : "") << pt(l[i]);
            o << ";PU;\n";
          }
          return;
        }
        // SI gives the character body in cm (400 plotter units): the capital height is about
        // 0.7 of the text's size, and a character advances 1.5 times the body width.
        double cap_cm = 0.7 * c.size * h / 400;
        double width_cm = c.char_width > 0 ? c.char_width * w / 400 / 1.5 : cap_cm * 0.6;
        o << "PU" << pt(c.pts[0]) << ";SI" << num(width_cm, 3) << ',' << num(cap_cm, 3) << ';';
        double r = c.rotation * 3.14159265358979323846 / 180;
        o << "DI" << num(std::cos(r), 4) << ',' << num(std::sin(r), 4) << ';';
        int origin = c.justify == Justify::Centre ? 4 : c.justify == Justify::Right ? 7 : 1;
        o << "LO" << origin << ";LB" << c.text << "\x03;\n";
      });
  o << "PU;SP0;\n";
  return o.str();
}

std::string write_dxf(const DrawList& list) {
  // AutoCAD colour numbers of the plain colours (7 draws black on white paper).
  static const int32_t colours[] = {0x000000, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF, 0x808080};
  static const int32_t numbers[] = {7, 1, 2, 3, 4, 5, 6, 8};
  const double w = 100, h = 100 / list.aspect;
  std::ostringstream o;
  auto pair = [&](int code, const std::string& v) { o << code << '\n' << v << '\n'; };
  pair(0, "SECTION");
  pair(2, "HEADER");
  pair(9, "$ACADVER");
  pair(1, "AC1009");
  pair(0, "ENDSEC");
  pair(0, "SECTION");
  pair(2, "ENTITIES");
  auto common = [&](const char* entity, int32_t colour) {
    pair(0, entity);
    pair(8, "0");
    pair(62, std::to_string(nearest(colour, colours, numbers)));
  };
  walk(
      list,
      [&](const Style& s, const std::vector<Pt>& pts) {
        common("POLYLINE", s.colour);
        pair(66, "1");
        pair(10, "0.0");
        pair(20, "0.0");
        pair(30, "0.0");
        for (const Pt& p : pts) {
          pair(0, "VERTEX");
          pair(8, "0");
          pair(10, num(p.x * w, 4));
          pair(20, num(p.y * h, 4));
          pair(30, "0.0");
        }
        pair(0, "SEQEND");
        pair(8, "0");
      },
      [&](const Style& s, const std::vector<Pt>& pts) {
        if (s.colour == 0xFFFFFF) return;  // white fills are the paper
        // A fan of three- and four-sided solids (fills are convex after clipping, or markers).
        for (std::size_t i = 1; i + 1 < pts.size(); i += 2) {
          Pt a = pts[0], b = pts[i], c = pts[i + 1], d = i + 2 < pts.size() ? pts[i + 2] : pts[i + 1];
          common("SOLID", s.colour);
          // A solid lists its corners as 1, 2, 4, 3.
          const Pt corners[4] = {a, b, d, c};
          for (int k = 0; k < 4; ++k) {
            pair(10 + k, num(corners[k].x * w, 4));
            pair(20 + k, num(corners[k].y * h, 4));
            pair(30 + k, "0.0");
          }
          if (i + 2 >= pts.size()) break;
        }
      },
      [&](const Command& c) {
        common("TEXT", c.style.colour);
        pair(10, num(c.pts[0].x * w, 4));
        pair(20, num(c.pts[0].y * h, 4));
        pair(30, "0.0");
        pair(40, num(0.72 * c.size * h, 4));  // a text entity's height is its capital height
        pair(1, dxf_text(c.text));
        if (c.rotation != 0) pair(50, num(c.rotation, 4));
        if (double sx = text_stretch(c, list.aspect); sx != 1) pair(41, num(sx, 4));
        if (c.justify != Justify::Left) {
          pair(72, c.justify == Justify::Centre ? "1" : "2");
          pair(11, num(c.pts[0].x * w, 4));
          pair(21, num(c.pts[0].y * h, 4));
          pair(31, "0.0");
        }
      });
  pair(0, "ENDSEC");
  pair(0, "EOF");
  return o.str();
}

namespace {

// CGM binary elements: a header word (class, id, length), parameters padded to a word.
// A parameter list longer than the long form holds is cut into partitions, each flagged
// when another follows.
class Cgm {
 public:
  static constexpr std::size_t max_partition = 32766;  // even, within the 15-bit length

  void element(int cls, int id, const std::string& params) {
    std::size_t n = params.size();
    const auto head = static_cast<uint16_t>((cls << 12) | (id << 5));
    if (n < 31) {
      word(static_cast<uint16_t>(head | n));
    } else {
      word(static_cast<uint16_t>(head | 31));
      for (std::size_t at = 0;;) {
        std::size_t part = std::min(max_partition, n - at);
        bool more = at + part < n;
        word(static_cast<uint16_t>((more ? 0x8000 : 0) | part));
        out_.append(params, at, part);
        at += part;
        if (!more) break;
      }
      if (n % 2) out_ += '\0';
      return;
    }
    out_ += params;
    if (n % 2) out_ += '\0';
  }
  static std::string i16(int32_t v) {
    uint16_t u = static_cast<uint16_t>(static_cast<int16_t>(std::clamp(v, -32768, 32767)));
    return std::string{static_cast<char>(u >> 8), static_cast<char>(u & 0xFF)};
  }
  // A real in the default precision: 32-bit fixed point, a signed whole part and a fraction.
  static std::string fixed(double v) {
    double whole = std::floor(v);
    auto frac = static_cast<uint32_t>(std::lround((v - whole) * 65536));
    if (frac == 65536) {
      whole += 1;
      frac = 0;
    }
    return i16(static_cast<int32_t>(whole)) + std::string{static_cast<char>(frac >> 8), static_cast<char>(frac & 0xFF)};
  }
  // A string: its length in one byte, or 255 and a 15-bit length word (flagged when the
  // string goes on in another piece), then the bytes.
  static std::string str(const std::string& s) {
    if (s.size() < 255) return std::string(1, static_cast<char>(s.size())) + s;
    std::string out(1, static_cast<char>(255));
    for (std::size_t at = 0;;) {
      std::size_t part = std::min<std::size_t>(32767, s.size() - at);
      bool more = at + part < s.size();
      uint16_t w = static_cast<uint16_t>((more ? 0x8000 : 0) | part);
      out += static_cast<char>(w >> 8);
      out += static_cast<char>(w & 0xFF);
      out.append(s, at, part);
      at += part;
      if (!more) return out;
    }
  }
  static std::string rgb(int32_t c) {
    return std::string{static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF), static_cast<char>((c >> 16) & 0xFF)};
  }
  const std::string& bytes() const { return out_; }

 private:
  void word(uint16_t w) {
    out_ += static_cast<char>(w >> 8);
    out_ += static_cast<char>(w & 0xFF);
  }
  std::string out_;
};

// The attributes last written, so each is written only when it changes.
struct CgmState {
  int32_t line_colour = -1, fill_colour = -1, text_colour = -1;
  int32_t line_width = -1, line_type = -1, char_height = -1, font = -1;
  int align = -1;
  double stretch = -1;
  bool interior = false;
};

}  // namespace

std::string write_cgm(const DrawList& list) {
  // The unit square's longer side spans the VDC range 0..32767.
  const double w = list.aspect >= 1 ? 32767 : 32767 * list.aspect, h = list.aspect >= 1 ? 32767 / list.aspect : 32767;
  Cgm m;
  CgmState st;
  m.element(0, 1, Cgm::str("Korvalin Suite"));                  // begin metafile
  m.element(1, 1, Cgm::i16(1));                                 // metafile version 1
  m.element(1, 2, Cgm::str("Korvalin Suite plot"));             // metafile description
  m.element(1, 11, Cgm::i16(1) + Cgm::i16(-1) + Cgm::i16(1));   // element list: the drawing set
  m.element(1, 13, Cgm::str("Helvetica") + Cgm::str("Times-Roman") + Cgm::str("Courier"));  // font list
  m.element(0, 3, Cgm::str("plot"));                            // begin picture
  m.element(2, 2, Cgm::i16(1));                                 // colour selection mode: direct
  m.element(2, 3, Cgm::i16(0));                                 // line widths: absolute, in VDC
  m.element(2, 6, Cgm::i16(0) + Cgm::i16(0) + Cgm::i16(static_cast<int32_t>(w)) + Cgm::i16(static_cast<int32_t>(h)));
  m.element(2, 7, Cgm::rgb(0xFFFFFF));                          // background colour: white
  m.element(0, 4, "");                                          // begin picture body
  auto vdc = [&](Pt p) {
    return Cgm::i16(static_cast<int32_t>(std::lround(p.x * w))) + Cgm::i16(static_cast<int32_t>(std::lround(p.y * h)));
  };
  auto pts = [&](const std::vector<Pt>& ps, std::size_t from, std::size_t to) {
    std::string s;
    s.reserve((to - from) * 4);
    for (std::size_t i = from; i < to; ++i) s += vdc(ps[i]);
    return s;
  };
  auto line_attributes = [&](const Style& s) {
    if (s.colour != st.line_colour) m.element(5, 4, Cgm::rgb(st.line_colour = s.colour));
    const auto width = static_cast<int32_t>(std::max(1L, std::lround(s.line_width * h / 1000)));
    if (width != st.line_width) m.element(5, 3, Cgm::i16(st.line_width = width));
    static const int32_t types[] = {1, 3, 2, 4};  // solid, dot, dash, dash-dot
    const int32_t type = types[std::clamp(static_cast<int>(s.line_type), 0, 3)];
    if (type != st.line_type) m.element(5, 2, Cgm::i16(st.line_type = type));
  };
  // A polyline of more points than one element holds goes on in the next, from its last point.
  constexpr std::size_t max_points = 8000;
  auto polyline = [&](const Style& s, const std::vector<Pt>& p) {
    line_attributes(s);
    for (std::size_t from = 0; from + 1 < p.size(); from += max_points - 1)
      m.element(4, 1, pts(p, from, std::min(p.size(), from + max_points)));
  };
  walk(
      list, polyline,
      [&](const Style& s, const std::vector<Pt>& p) {
        if (!st.interior) {
          m.element(5, 22, Cgm::i16(1));                        // interior style: solid
          m.element(5, 30, Cgm::i16(0));                        // edges off
          st.interior = true;
        }
        if (s.colour != st.fill_colour) m.element(5, 23, Cgm::rgb(st.fill_colour = s.colour));
        m.element(4, 7, pts(p, 0, p.size()));                   // polygon (partitioned when long)
      },
      [&](const Command& c) {
        std::string bytes;
        if (!latin1_text(c.text, bytes) || c.rotation != 0) {
          // Greek and other characters outside Latin-1 are drawn with the kit's stroke font,
          // and so are turned texts: LibreOffice, the reader on most machines, refuses a
          // whole file that holds a character orientation other than upright.
          Style s = c.style;
          s.line_type = LineType::Solid;
          s.line_width = std::max(1.0, c.size * 1000 / 14);
          for (auto& l : stroke_text(c, list.aspect)) polyline(s, l);
          return;
        }
        if (c.style.colour != st.text_colour) m.element(5, 14, Cgm::rgb(st.text_colour = c.style.colour));
        const int32_t font = static_cast<int32_t>(typeface_of(c.font_family)) + 1;
        if (font != st.font) {
          m.element(5, 10, Cgm::i16(st.font = font));           // text font index
          m.element(5, 11, Cgm::i16(2));                        // text precision: stroke
        }
        // The character height is the capital height, about 0.72 of the text's size.
        const auto height = static_cast<int32_t>(std::lround(0.72 * c.size * h));
        if (height != st.char_height) m.element(5, 15, Cgm::i16(st.char_height = height));
        const double stretch = text_stretch(c, list.aspect);
        if (stretch != st.stretch) m.element(5, 12, Cgm::fixed(st.stretch = stretch));  // expansion factor
        const int align = c.justify == Justify::Centre ? 2 : c.justify == Justify::Right ? 3 : 1;
        if (align != st.align)  // text alignment: left, centre or right, on the baseline
          m.element(5, 18, Cgm::i16(st.align = align) + Cgm::i16(4) + Cgm::fixed(0) + Cgm::fixed(0));
        m.element(4, 4, vdc(c.pts[0]) + Cgm::i16(1) + Cgm::str(bytes));  // text, final
      });
  m.element(0, 5, "");  // end picture
  m.element(0, 2, "");  // end metafile
  return m.bytes();
}

bool save_file(const std::string& path, const std::string& bytes) {
  return fio::write_file_atomic(path, bytes, true).ok();
}

}  // namespace kit::gfx
