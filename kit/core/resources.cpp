// Parser of `.kres` resource texts: a small tokenizer, one reader per block kind, and the
// checks that refuse a broken resource before a program is built on it.
#include "kit/core/resources.h"

#include <climits>
#include <cmath>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

namespace kit {

namespace {

// Builds a ResourceParse from resource text by recursive descent. The Lexer hands out one token at
// a time, the Parser keeps the next unread one in cur_, and each block reader consumes its tokens
// and stores its result in out_.set. A reader that meets an error throws a Fault, which ends the
// reading, so run() records at most one. References to dialogs and bitmaps are noted with their
// lines while reading and checked after the last block, since a tab page or an image may name
// something written further down. The lookups at the end work on the finished dialogs.
struct KindName {
  const char* word;
  ControlKind kind;
  ButtonRole role;
};

// Order matters where kinds repeat: kind_word returns the first word of a kind, so "button" has to
// stand before "ok", "cancel" and "help", which share ControlKind::Button and differ only in role.
constexpr KindName kind_names[] = {
    {"label", ControlKind::Label, ButtonRole::Plain},     {"edit", ControlKind::Edit, ButtonRole::Plain},
    {"integer", ControlKind::Integer, ButtonRole::Plain}, {"real", ControlKind::Real, ButtonRole::Plain},
    {"spin", ControlKind::Spin, ButtonRole::Plain},       {"check", ControlKind::Check, ButtonRole::Plain},
    {"radio", ControlKind::Radio, ButtonRole::Plain},     {"combo", ControlKind::Combo, ButtonRole::Plain},
    {"list", ControlKind::List, ButtonRole::Plain},       {"button", ControlKind::Button, ButtonRole::Plain},
    {"ok", ControlKind::Button, ButtonRole::Ok},          {"cancel", ControlKind::Button, ButtonRole::Cancel},
    {"help", ControlKind::Button, ButtonRole::Help},      {"picture", ControlKind::Picture, ButtonRole::Plain},
    {"grid", ControlKind::Grid, ButtonRole::Plain},       {"tab", ControlKind::Tab, ButtonRole::Plain},
    {"tree", ControlKind::Tree, ButtonRole::Plain},       {"trackbar", ControlKind::Trackbar, ButtonRole::Plain},
    {"progress", ControlKind::Progress, ButtonRole::Plain}, {"glfield", ControlKind::GlField, ButtonRole::Plain},
    {"group", ControlKind::Group, ButtonRole::Plain},     {"row", ControlKind::Row, ButtonRole::Plain},
};

// Matches the whole word, case included. Null means unknown, which the callers turn into a fault
// at the word's line.
const KindName* find_kind(const std::string& w) {
  for (const auto& k : kind_names)
    if (w == k.word) return &k;
  return nullptr;
}

enum class Tok { Word, String, Open, Close, Equals, End };

struct Token {
  Tok tok = Tok::End;
  std::string text;
  int32_t line = 0;
};

// A fault found while reading: unwinds to the top-level reader, which records it.
struct Fault {
  int32_t line;
  std::string what;
};

// Holds only a view of the text and a position, so the text must outlive it, and a copy is a cheap
// way to look ahead without consuming anything, as attributes() does.
class Lexer {
 public:
  explicit Lexer(std::string_view s) : s_(s) {}

  // Returns the next token with the line it starts on; at the end of the text it gives End, again
  // on each further call. For example, width=120; gives Word, Equals, Word, with the semicolon
  // skipped as a blank.
  Token next() {
    skip_blank();
    Token t;
    t.line = line_;
    if (pos_ >= s_.size()) return t;
    char c = s_[pos_];
    if (c == '{' || c == '}' || c == '=') {
      ++pos_;
      t.tok = c == '{' ? Tok::Open : c == '}' ? Tok::Close : Tok::Equals;
      t.text = std::string(1, c);
      return t;
    }
    if (c == '"') return quoted(t);
    t.tok = Tok::Word;
    // Commas and dots do not end a word, so 10,20,30,40 and 0..100 each arrive as one token. A '#'
    // starts a comment only between tokens; inside a word it is an ordinary character.
    while (pos_ < s_.size() && !is_space(s_[pos_]) && s_[pos_] != '{' && s_[pos_] != '}' &&
           s_[pos_] != '=' && s_[pos_] != '"' && s_[pos_] != ';')
      t.text += s_[pos_++];
    return t;
  }

 private:
  static bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

  void skip_blank() {
    while (pos_ < s_.size()) {
      char c = s_[pos_];
      // Lines are counted here, as the blanks are passed. The comment branch stops in front of its
      // newline so that the next round counts it.
      if (c == '\n') ++line_;
      if (is_space(c) || c == ';') {
        ++pos_;
      } else if (c == '#') {
        while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
      } else {
        break;
      }
    }
  }

  Token quoted(Token t) {
    t.tok = Tok::String;
    ++pos_;
    while (true) {
      // The fault carries the line of the opening quote.
      if (pos_ >= s_.size() || s_[pos_] == '\n') throw Fault{t.line, "unterminated text"};
      char c = s_[pos_++];
      if (c == '"') break;
      if (c == '\\' && pos_ < s_.size()) c = s_[pos_++];
      t.text += c;
    }
    return t;
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  int32_t line_ = 1;
};

class Parser {
 public:
  Parser(std::string_view text, const std::string& file, const std::string& image_dir)
      : lex_(text), file_(file), image_dir_(image_dir) {
    advance();
  }

  // Call once: the result is moved out of the parser. After a fault the set still holds the blocks
  // finished before it, with copies perhaps unresolved, so callers should look at faults before
  // using the set.
  ResourceParse run() {
    try {
      while (cur_.tok != Tok::End) top_level();
      resolve_copies();
      check_tab_pages();
    } catch (const Fault& f) {
      out_.faults.push_back({file_, f.line, f.what});
    }
    return std::move(out_);
  }

 private:
  void advance() { cur_ = lex_.next(); }

  [[noreturn]] void fail(const std::string& what) const { throw Fault{cur_.line, what}; }

  // Consumes the current token if it has the wanted kind and returns it, so the caller keeps its
  // text and line after cur_ has moved on. Otherwise it faults at the unexpected token.
  Token expect(Tok t, const char* what) {
    if (cur_.tok != t) fail(std::string("expected ") + what + (cur_.tok == Tok::End ? " at end of file" : " before '" + cur_.text + "'"));
    Token got = cur_;
    advance();
    return got;
  }

  int32_t number(const char* what) {
    Token t = expect(Tok::Word, what);
    return to_int(t.text, t.line, what);
  }

  // Base 0 lets the prefix choose the base: 0x10 is 16 and 010 is 8. The whole text has to be used
  // up, so 12a is refused (2 of 3 characters read), as are the empty text and values outside 32
  // bits.
  static int32_t to_int(const std::string& s, int32_t line, const std::string& what) {
    std::size_t used = 0;
    long v = 0;
    try {
      v = std::stol(s, &used, 0);
    } catch (...) {
      // A failed conversion leaves used at 0, which differs from the length of any non-empty text,
      // so the test below reports it in the same way as trailing characters.
      used = 0;
    }
    if (used != s.size() || s.empty() || v < INT32_MIN || v > INT32_MAX)
      throw Fault{line, "'" + s + "' is not a number (" + what + ")"};
    return static_cast<int32_t>(v);
  }

  void top_level() {
    Token w = expect(Tok::Word, "a block kind");
    if (w.text == "dialog") return dialog(w.line);
    if (w.text == "menu") return menu();
    if (w.text == "toolbar") return toolbar();
    if (w.text == "strings") return strings();
    if (w.text == "bitmap") return bitmap(w.line);
    throw Fault{w.line, "unknown block kind '" + w.text + "'"};
  }

  // key=value pairs up to the next '{' or control word.
  std::vector<std::pair<Token, Token>> attributes() {
    std::vector<std::pair<Token, Token>> out;
    while (cur_.tok == Tok::Word && cur_.text.find(',') == std::string::npos) {
      // A word is a key only if '=' follows, and that takes a second token of lookahead, read from
      // a copy of the lexer. In width=10 ok 1 the loop stops at ok, which stays in cur_ for the
      // caller.
      Lexer probe = lex_;
      Token after = probe.next();
      if (after.tok != Tok::Equals) break;
      Token key = cur_;
      advance();
      // The first step moves onto the '=', the second onto the value.
      advance();
      if (cur_.tok != Tok::Word && cur_.tok != Tok::String) throw Fault{key.line, "attribute " + key.text + " has no value"};
      out.emplace_back(key, cur_);
      advance();
    }
    return out;
  }

  void dialog(int32_t line) {
    DialogRes d;
    d.line = line;
    d.id = number("dialog number");
    if (cur_.tok == Tok::String) {
      d.title = cur_.text;
      advance();
    }
    for (auto& [k, v] : attributes()) {
      if (k.text == "layout") d.fixed = v.text == "fixed";
      else if (k.text == "width") d.width = to_int(v.text, v.line, "width");
      else if (k.text == "height") d.height = to_int(v.text, v.line, "height");
      else if (k.text == "like") d.copy_of = to_int(v.text, v.line, "like");
      else throw Fault{k.line, "unknown dialog attribute '" + k.text + "'"};
    }
    // Tested before the body is read, so a repeated number never replaces the earlier dialog.
    if (out_.set.dialogs.count(d.id)) fail("dialog " + std::to_string(d.id) + " defined twice");
    // 0 stands for no source, so like=0 reads as an ordinary dialog with a body.
    if (d.copy_of != 0) {
      // A copy has no controls of its own: an empty body may stand, or none at all.
      if (cur_.tok == Tok::Open) {
        advance();
        if (cur_.tok != Tok::Close) fail("dialog " + std::to_string(d.id) + " is a copy of dialog " +
                                         std::to_string(d.copy_of) + " and takes no controls of its own");
        advance();
      }
      // Only the number is noted here; resolve_copies fills in the controls once all blocks have
      // been read.
      copies_.push_back({line, d.id});
      out_.set.dialogs[d.id] = std::move(d);
      return;
    }
    expect(Tok::Open, "'{'");
    // One set serves the whole dialog and is passed down into groups and rows, so a control number
    // is unique at every depth.
    std::set<int32_t> ids;
    while (cur_.tok != Tok::Close) d.controls.push_back(control(ids));
    advance();
    out_.set.dialogs[d.id] = std::move(d);
  }

  // Copies take the controls (and the layout) of their dialog, in the order they were
  // written, so a copy of a copy finds its source resolved.
  void resolve_copies() {
    for (auto& [line, id] : copies_) {
      DialogRes& d = out_.set.dialogs[id];
      auto src = out_.set.dialogs.find(d.copy_of);
      // Lines give the order of writing, so a source that starts further down is refused even
      // though it is in the set by now. With dialog 2 like=1 and then dialog 3 like=2, dialog 2
      // has its controls by the time 3 copies them.
      if (src == out_.set.dialogs.end() || src->second.line > d.line)
        throw Fault{line, "dialog " + std::to_string(id) + " is a copy of dialog " + std::to_string(d.copy_of) +
                              ", which is not defined before it"};
      d.controls = src->second.controls;
      // The source's layout replaces one written on the copy itself.
      d.fixed = src->second.fixed;
      // A width of 0 means the copy gave no size, and both dimensions are then taken together.
      if (d.width == 0) d.width = src->second.width, d.height = src->second.height;
    }
  }

  // Reads one control in a fixed order: kind, number, caption, attributes, then the body if the
  // kind has one. Groups and rows call it again for their children with the same set of numbers.
  Control control(std::set<int32_t>& ids) {
    if (cur_.tok != Tok::Word) fail("expected a control kind");
    Token w = cur_;
    const KindName* k = find_kind(w.text);
    if (!k) fail("unknown control kind '" + w.text + "'");
    advance();
    Control c;
    c.kind = k->kind;
    c.role = k->role;
    c.line = w.line;
    // Rows have no number, and a label may omit it: label "Name" keeps the default id, while label
    // 12 "Name" gets 12. Any word straight after label is read as its number, so an unnumbered
    // label needs its text before its attributes.
    bool numbered = c.kind != ControlKind::Row && !(c.kind == ControlKind::Label && cur_.tok != Tok::Word);
    if (numbered) {
      Token n = expect(Tok::Word, "a control number");
      c.id = to_int(n.text, n.line, "control number");
      if (!ids.insert(c.id).second) throw Fault{n.line, "control " + n.text + " defined twice in the dialog"};
    }
    if (cur_.tok == Tok::String) {
      c.caption = cur_.text;
      advance();
    }
    for (auto& [key, v] : attributes()) control_attribute(c, key, v);
    if (c.kind == ControlKind::Group || c.kind == ControlKind::Row) {
      expect(Tok::Open, "'{'");
      while (cur_.tok != Tok::Close) c.children.push_back(control(ids));
      advance();
    } else if (c.kind == ControlKind::Grid) {
      grid_columns(c);
    } else if (c.kind == ControlKind::Tab) {
      tab_pages(c);
    }
    return c;
  }

  // Splits at each '|' and keeps empty pieces: a||b gives three items, the middle one empty, and
  // an empty text gives one empty item.
  static std::vector<std::string> split_items(const std::string& s) {
    std::vector<std::string> out;
    std::string cur;
    for (char ch : s) {
      if (ch == '|') {
        out.push_back(cur);
        cur.clear();
      } else {
        cur += ch;
      }
    }
    out.push_back(cur);
    return out;
  }

  static double to_real(const std::string& s, int32_t line, const std::string& what) {
    std::size_t used = 0;
    double v = 0;
    try {
      v = std::stod(s, &used);
    } catch (...) {
      used = 0;
    }
    // stod also reads words such as inf and nan; the finite test refuses them, so ranges and steps
    // can be compared without special cases.
    if (used != s.size() || s.empty() || !std::isfinite(v)) throw Fault{line, "'" + s + "' is not a number (" + what + ")"};
    return v;
  }

  // A range a..b: integer bounds set both forms, real bounds (0..1e16, 0.5..2) the real one.
  static void range(const Token& v, bool& has, int32_t& lo, int32_t& hi, bool& has_real, double& rlo,
                    double& rhi) {
    // Splits at the first pair of dots, so a single decimal point does no harm: 0.5..2 gives 0.5
    // and 2.
    auto p = v.text.find("..");
    if (p == std::string::npos) throw Fault{v.line, "range '" + v.text + "' is not a..b"};
    const std::string a = v.text.substr(0, p), b = v.text.substr(p + 2);
    rlo = to_real(a, v.line, "range");
    rhi = to_real(b, v.line, "range");
    if (rlo > rhi) throw Fault{v.line, "range '" + v.text + "' is empty"};
    has_real = true;
    auto integral = [](const std::string& s) {
      return !s.empty() && s.find_first_not_of("+-0123456789") == std::string::npos;
    };
    // The integer form is an extra, filled only if both bounds are written in digits and fit.
    // 0..100 sets both forms, while 0..1e16 and 0..5000000000 set only the real one. Testing the
    // size first keeps to_int from faulting on a range that is valid as a real one.
    if (integral(a) && integral(b) && std::fabs(rlo) <= INT32_MAX && std::fabs(rhi) <= INT32_MAX) {
      lo = to_int(a, v.line, "range");
      hi = to_int(b, v.line, "range");
      has = true;
    }
  }

  // Turns a leading '#' into 0x, so "#0000FF" gives 255. That form has to be quoted in the
  // resource, because a bare '#' after '=' starts a comment in the lexer; 0x0000FF needs no
  // quotes.
  static int32_t colour(const Token& v) {
    std::string s = v.text;
    if (!s.empty() && s[0] == '#') s = "0x" + s.substr(1);
    return to_int(s, v.line, "colour");
  }

  static FieldState state(const Token& v) {
    if (v.text == "0" || v.text == "disabled") return FieldState::Disabled;
    if (v.text == "1" || v.text == "enabled") return FieldState::Enabled;
    if (v.text == "2" || v.text == "readonly") return FieldState::ReadOnly;
    throw Fault{v.line, "state '" + v.text + "' is not 0, 1 or 2"};
  }

  void control_attribute(Control& c, const Token& k, const Token& v) {
    const std::string& key = k.text;
    if (key == "label") c.label = v.text;
    else if (key == "text" || key == "tip") c.text = v.text;
    else if (key == "format") c.format = v.text;
    else if (key == "items") c.items = split_items(v.text);
    else if (key == "checked") c.checked = v.text != "0";
    else if (key == "value") {
      // Both forms are filled whatever the control's kind: 12 gives 12.0 and 12, 2.7 gives 2.7 and
      // 2.
      c.real_value = to_real(v.text, v.line, "value");
      c.value = v.text.find_first_not_of("+-0123456789") == std::string::npos ? to_int(v.text, v.line, "value")
                                                                              : static_cast<int32_t>(c.real_value);
    }
    else if (key == "range") {
      range(v, c.has_range, c.lo, c.hi, c.has_real_range, c.real_lo, c.real_hi);
      // range() has accepted the bounds by now, but only real fields and spins can work from the
      // real form alone; other kinds need lo and hi.
      if (!c.has_range && c.kind != ControlKind::Real && c.kind != ControlKind::Spin)
        throw Fault{v.line, "range '" + v.text + "' of a " + std::string(kind_word(c.kind)) + " field needs integer bounds"};
    }
    else if (key == "step") {
      // Being positive matters later: is_real_spin takes a step above 0 as the sign of a real
      // spin.
      if (c.kind != ControlKind::Spin) throw Fault{k.line, "only a spin takes a step"};
      c.step = to_real(v.text, v.line, "step");
      if (!(c.step > 0)) throw Fault{v.line, "step '" + v.text + "' is not positive"};
    }
    else if (key == "width") c.width = to_int(v.text, v.line, "width");
    else if (key == "height") c.height = to_int(v.text, v.line, "height");
    else if (key == "rows") c.rows = to_int(v.text, v.line, "rows");
    else if (key == "state") c.state = state(v);
    else if (key == "bg") c.bg = colour(v);
    else if (key == "fg") c.fg = colour(v);
    else if (key == "image") {
      c.image = to_int(v.text, v.line, "image");
      // The bitmap may be defined further down, so the number is checked after the last block.
      image_uses_.push_back({v.line, c.image});
    }
    else if (key == "at") at(c, v);
    else throw Fault{k.line, "unknown attribute '" + key + "' of " + kind_word(c.kind)};
  }

  static void at(Control& c, const Token& v) {
    std::stringstream ss(v.text);
    std::string part;
    int n = 0;
    while (std::getline(ss, part, ',')) {
      // Tested before the write, so a fifth part cannot land outside the four slots of c.at. Fewer
      // than four parts are caught after the loop.
      if (n == 4) throw Fault{v.line, "at= takes x,y,w,h"};
      c.at[n++] = to_int(part, v.line, "position");
    }
    if (n != 4) throw Fault{v.line, "at= takes x,y,w,h"};
    c.has_at = true;
  }

  void grid_columns(Control& c) {
    expect(Tok::Open, "'{'");
    while (cur_.tok != Tok::Close) {
      Token w = expect(Tok::Word, "'column'");
      if (w.text != "column") throw Fault{w.line, "a grid holds columns, not '" + w.text + "'"};
      Token kw = expect(Tok::Word, "a cell kind");
      const KindName* k = find_kind(kw.text);
      // Cells use the control words, but only these five kinds may be a column; a label or button
      // is refused here although find_kind knows it.
      if (!k || !(k->kind == ControlKind::Edit || k->kind == ControlKind::Integer || k->kind == ControlKind::Real ||
                  k->kind == ControlKind::Check || k->kind == ControlKind::Combo))
        throw Fault{kw.line, "unknown cell kind '" + kw.text + "'"};
      GridColumn col;
      col.kind = k->kind;
      if (cur_.tok == Tok::String) {
        col.title = cur_.text;
        advance();
      }
      for (auto& [key, v] : attributes()) {
        if (key.text == "format") col.format = v.text;
        else if (key.text == "range") range(v, col.has_range, col.lo, col.hi, col.has_real_range, col.real_lo, col.real_hi);
        else if (key.text == "items") col.items = split_items(v.text);
        else if (key.text == "width") col.width = to_int(v.text, v.line, "width");
        else throw Fault{key.line, "unknown column attribute '" + key.text + "'"};
      }
      c.columns.push_back(std::move(col));
    }
    advance();
  }

  void tab_pages(Control& c) {
    expect(Tok::Open, "'{'");
    while (cur_.tok != Tok::Close) {
      Token w = expect(Tok::Word, "'page'");
      if (w.text != "page") throw Fault{w.line, "a tab control holds pages, not '" + w.text + "'"};
      TabPage p;
      p.dialog = number("page dialog number");
      if (cur_.tok == Tok::String) {
        p.title = cur_.text;
        advance();
      }
      c.pages.push_back(p);
      // A page may name a dialog that comes later in the text, so the reference is kept with its
      // line and checked at the end.
      pages_.push_back({w.line, p.dialog});
    }
    advance();
  }

  void menu() {
    MenuRes m;
    m.id = number("menu number");
    if (out_.set.menus.count(m.id)) fail("menu " + std::to_string(m.id) + " defined twice");
    // Shared by the menu and all its nested popups, so a command number occurs once in the whole
    // menu.
    std::set<int32_t> commands;
    m.entries = menu_entries(commands);
    out_.set.menus[m.id] = std::move(m);
  }

  // Reads one brace-enclosed list, both braces included, and calls itself for a popup's sub-menu.
  std::vector<MenuEntry> menu_entries(std::set<int32_t>& commands) {
    expect(Tok::Open, "'{'");
    std::vector<MenuEntry> out;
    while (cur_.tok != Tok::Close) {
      Token w = expect(Tok::Word, "a menu entry");
      MenuEntry e;
      if (w.text == "separator") {
        e.kind = MenuEntry::Kind::Separator;
      } else if (w.text == "popup") {
        e.kind = MenuEntry::Kind::Popup;
        // An optional number makes the whole sub-menu a command the program can enable or check.
        if (cur_.tok != Tok::String) {
          Token n = cur_;
          e.command = number("a sub-menu number");
          if (!commands.insert(e.command).second) throw Fault{n.line, "menu command " + n.text + " used twice"};
        }
        e.text = expect(Tok::String, "the popup's text").text;
        e.children = menu_entries(commands);
      } else if (w.text == "item") {
        // Kept because number() consumes the token, and the fault for a repeated command needs its
        // text and line.
        Token n = cur_;
        e.command = number("a command number");
        if (!commands.insert(e.command).second) throw Fault{n.line, "menu command " + n.text + " used twice"};
        e.text = expect(Tok::String, "the entry's text").text;
        for (auto& [k, v] : attributes()) {
          if (k.text == "checked") {
            e.checked = v.text != "0";
            // Writing checked at all makes the entry a toggle, so checked=0 means one that starts
            // switched off, unlike an entry without the attribute.
            e.toggle = true;
          } else if (k.text == "enabled") e.enabled = v.text != "0";
          else throw Fault{k.line, "unknown menu attribute '" + k.text + "'"};
        }
      } else {
        throw Fault{w.line, "unknown menu entry '" + w.text + "'"};
      }
      out.push_back(std::move(e));
    }
    advance();
    return out;
  }

  void toolbar() {
    ToolbarRes t;
    t.id = number("toolbar number");
    for (auto& [k, v] : attributes()) {
      if (k.text != "bitmap") throw Fault{k.line, "unknown toolbar attribute '" + k.text + "'"};
      t.bitmap = to_int(v.text, v.line, "bitmap");
      image_uses_.push_back({v.line, t.bitmap});
    }
    expect(Tok::Open, "'{'");
    // Command numbers are unique within one toolbar only; the set is separate from those of menus,
    // so a button can carry the same command as a menu entry.
    std::set<int32_t> commands;
    while (cur_.tok != Tok::Close) {
      Token w = expect(Tok::Word, "a toolbar entry");
      ToolbarButton b;
      if (w.text == "separator") {
        b.separator = true;
      } else if (w.text == "button") {
        Token n = cur_;
        b.command = number("a command number");
        if (!commands.insert(b.command).second) throw Fault{n.line, "toolbar command " + n.text + " used twice"};
        for (auto& [k, v] : attributes()) {
          if (k.text == "image") {
            b.image = to_int(v.text, v.line, "image");
            image_uses_.push_back({v.line, b.image});
          } else if (k.text == "tip") {
            b.tip = v.text;
          } else {
            throw Fault{k.line, "unknown toolbar attribute '" + k.text + "'"};
          }
        }
      } else {
        throw Fault{w.line, "unknown toolbar entry '" + w.text + "'"};
      }
      t.buttons.push_back(b);
    }
    advance();
    out_.set.toolbars[t.id] = std::move(t);
  }

  void strings() {
    expect(Tok::Open, "'{'");
    while (cur_.tok != Tok::Close) {
      Token n = cur_;
      int32_t id = number("a string number");
      // Strings blocks all fill one table, so a number may not be repeated in another block
      // either.
      if (out_.set.strings.count(id)) throw Fault{n.line, "string " + n.text + " defined twice"};
      out_.set.strings[id] = expect(Tok::String, "the string").text;
    }
    advance();
  }

  void bitmap(int32_t line) {
    BitmapRes b;
    b.id = number("bitmap number");
    b.path = expect(Tok::String, "the image file").text;
    // With no image directory the file is not opened: the bitmap keeps its path and bytes stays
    // empty. This allows a text to be parsed where its images are not at hand.
    if (!image_dir_.empty()) {
      std::ifstream in(image_dir_ + "/" + b.path, std::ios::binary);
      if (!in) throw Fault{line, "image file '" + b.path + "' not found"};
      std::ostringstream ss;
      ss << in.rdbuf();
      b.bytes = ss.str();
    }
    out_.set.bitmaps[b.id] = std::move(b);
  }

  // Covers image numbers as well as tab pages. It has to run after the last block, because both
  // kinds of reference may point forwards; the first one that fails ends the check.
  void check_tab_pages() {
    for (auto& [line, dialog] : pages_)
      if (!out_.set.dialogs.count(dialog))
        throw Fault{line, "tab page names dialog " + std::to_string(dialog) + ", which is not defined"};
    for (auto& [line, image] : image_uses_)
      if (!out_.set.bitmaps.count(image))
        throw Fault{line, "image " + std::to_string(image) + " is not a bitmap of the file"};
  }

  Lexer lex_;
  // The next unread token. Readers start with it on their first token and leave it on the one
  // after their last.
  Token cur_;
  std::string file_, image_dir_;
  ResourceParse out_;
  // Pairs of source line and number, in the order written; the line is there for the fault
  // message, and resolve_copies relies on the order.
  std::vector<std::pair<int32_t, int32_t>> pages_, image_uses_, copies_;
};

// Walks depth first, a parent before its children, which is the order of the text. An unnumbered
// row is skipped itself but its children are still visited. Tab pages are not followed, as they
// only name other dialogs.
void collect(const std::vector<Control>& cs, std::vector<const Control*>& out) {
  for (const auto& c : cs) {
    if (c.id != 0) out.push_back(&c);
    collect(c.children, out);
  }
}

}  // namespace

// The inverse of find_kind, used in fault texts. It never returns null: a kind missing from the
// table gives "?".
const char* kind_word(ControlKind k) {
  for (const auto& n : kind_names)
    if (n.kind == k) return n.word;
  return "?";
}

// Any positive step makes a spin real, even step=1 over whole bounds. Without one, a range such as
// 0.5..2, which has no integer form, does so.
bool is_real_spin(const Control& c) {
  return c.kind == ControlKind::Spin && (c.step > 0 || (c.has_real_range && !c.has_range));
}

bool is_text_entry(ControlKind k) {
  return k == ControlKind::Edit || k == ControlKind::Integer || k == ControlKind::Real || k == ControlKind::Spin ||
         k == ControlKind::Grid;
}

// Searches nested controls too. Looking for 0 gives null, since numbered() leaves out controls
// with id 0.
const Control* DialogRes::find(int32_t want) const {
  for (const Control* c : numbered())
    if (c->id == want) return c;
  return nullptr;
}

// The pointers lead into this dialog's own controls, so they hold only while the dialog lives and
// its control lists are not changed.
std::vector<const Control*> DialogRes::numbered() const {
  std::vector<const Control*> out;
  collect(controls, out);
  return out;
}

// The file name is used only to label faults and is never opened. The parser views the text just
// for this call, and tokens copy what they keep, so the text may go once it returns.
ResourceParse parse_resources(std::string_view text, const std::string& file, const std::string& image_dir) {
  return Parser(text, file, image_dir).run();
}

}  // namespace kit
