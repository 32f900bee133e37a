// Symmetry operators: products and comparisons, reading and writing operator texts, the Laue
// and point-group tables, lattice centrings (latsym, lattice tests, lattice letters) and the
// completion of centring vectors.
#include "murvlib/murv_crystallographic_symmetry.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "murvlib/crystallographic_symmetry/murv_crystallographic_symmetry_detail.h"

namespace murv {

using namespace symdetail;

namespace {

// An entry's position plus one is its Laue number, so the order must not change. The last two
// entries are second spellings of entries 13 and 14, and get_laue_num folds them back.
constexpr std::array<std::string_view, 16> laue_table = {
    "-1", "2/m", "mmm", "4/m", "4/mmm", "-3 R", "-3m R", "-3", "-3m1", "-31m",
    "6/m", "6/mmm", "m-3", "m-3m", "m3", "m3m"};

// The position plus one is the point-group number that both lookups use, so a new symbol can go
// only at the end. The bound 39 in get_pointgroup_str has to follow the table size.
constexpr std::array<std::string_view, 39> point_group_table = {
    "1",   "-1",  "2",    "m",    "2/m", "222",  "mm2", "m2m", "2mm", "mmm",
    "4",   "-4",  "4/m",  "422",  "4mm", "-42m", "-4m2", "4/mmm", "3", "-3",
    "32",  "3m",  "-3m",  "312",  "31m", "-31m", "6",   "-6",  "6/m", "622",
    "6mm", "-62m", "-6m2", "6/mmm", "23", "m-3", "432", "-43m", "m-3m"};

// First five characters of the left-adjusted symbol, blank-padded.
fio::FStr<5> five(std::string_view s) { return fio::FStr<5>(fio::adjustl(s)); }

}  // namespace

// ---- module state ---------------------------------------------------------------------------

void init_err_symm() { symmetry_error.clear(); }

// ---- applying, multiplying and comparing ------------------------------------------------------

Vec3f applyso(const Sym_Op& op, const Vec3f& v) { return op.apply(v); }

Sym_Op product_symop(const Sym_Op& a, const Sym_Op& b) { return a.combine(b); }

Sym_Op sym_prod(const Sym_Op& a, const Sym_Op& b, bool reduce) {
  Sym_Op p = product_symop(a, b);
  if (reduce) p.translation = reduce_cell(p.translation);
  return p;
}

// Translations are compared component by component as they stand, without reducing them to the
// cell: "x,y,z" and "x+1,y,z" count as different here, while equiv_symop takes them as the same.
bool equal_symop(const Sym_Op& a, const Sym_Op& b) {
  for (std::size_t i = 0; i < 3; ++i)
    if (std::fabs(a.translation[i] - b.translation[i]) > eps_sym) return false;
  return a.rotation == b.rotation;
}

// The translations may differ by a whole cell or by a centring vector of the lattice letter. With
// the letter "Z" the answer depends on the vectors that the last latsym call left in
// current_lattice.
bool equiv_symop(const Sym_Op& a, const Sym_Op& b, std::string_view lattice) {
  if (!(a.rotation == b.rotation)) return false;
  return lattice_trans(a.translation - b.translation, lattice);
}

bool is_new_op(const Sym_Op& op, int32_t n, std::span<const Sym_Op> list) {
  // A negative n counts as zero and a large n is cut to the list, so with nothing to compare
  // against the operator is new.
  const std::size_t m = std::min<std::size_t>(n > 0 ? std::size_t(n) : 0, list.size());
  for (std::size_t i = 0; i < m; ++i)
    if (equal_symop(op, list[i])) return false;
  return true;
}

// ---- reading an operator text ---------------------------------------------------------------

namespace {

// One component of an operator text ("-x+1/2", "2y", "z-0.25"), read character by
// character: the axis terms go into the rotation row, the number (with its sign, its
// decimals or its denominator) is the translation. Each step returns false with the error
// set when the text makes no operator.
class XsymComponent {
 public:
  // The object keeps a view of the text and a reference to the matrix, so both must outlive it.
  // The row counts from 1, as the matrix indices do.
  XsymComponent(std::string_view text, std::size_t len, int row, fio::Mat3i& rotation)
      : text_(text), len_(len), row_(row), rotation_(rotation) {}

  // The index i is the position of ch counted from 1, so text_[i], counted from 0, is the
  // character after it. The digit step needs that look-ahead to tell "2x" from a translation.
  bool read_char(char ch, std::size_t i) {
    significant_ = true;
    if (is_xyz(ch)) return axis(ch);
    if (ch == '+' || ch == '-') {
      // The sign is kept for the next axis letter or number. It also ends a number in progress, so
      // in "1/2+x" the plus closes the 1/2 before the letter is read.
      sign_ = ch == '+' ? 1 : -1;
      close_number();
      return true;
    }
    if (ch == '/' || ch == '.') return point_or_slash(ch);
    if (ch >= '0' && ch <= '9') return digit(ch - '0', i < len_ ? text_[i] : ' ');
    symmetry_error.set(std::string(" Invalid character... ") + ch + " in operator string");
    return false;
  }

  // After the component's last character: checks the denominator and the component.
  bool finish(Vec3f* translation) {
    // This runs even when the caller wants no translation, so a bad number is reported in either
    // case. "1/" fails because no digit followed the slash, "1/0" because the value is zero.
    if (seen_number_ && denominator_ && (!den_digits_ || den_ == 0)) {
      symmetry_error.set(" Zero or missing denominator in the operator: " + whole());
      return false;
    }
    // Without a number the component keeps the zero that read_xsym_impl stored beforehand. For
    // "-3/4" the sign is -1, number_ is 3 and den_ is 4, which gives -0.75.
    if (translation && seen_number_) {
      float v = float(num_sign_) * number_;
      if (denominator_) v = v / float(den_);
      (*translation)[std::size_t(row_ - 1)] = v;
    }
    // An empty field, such as the second one in "x,,z", is caught here, because blanks are skipped
    // before read_char and leave significant_ false.
    if (!significant_) {
      symmetry_error.set(" Blank operator field");
      return false;
    }
    return true;
  }

 private:
  std::string whole() const { return std::string(text_.substr(0, len_)); }

  bool axis(char ch) {
    const int j = (ch == 'x' || ch == 'X') ? 1 : (ch == 'y' || ch == 'Y') ? 2 : 3;
    // In "-2y" the minus set sign_ to -1 and the digit set mult_ to 2, so column 2 gets -2. Both
    // go back to 1 afterwards, or the next letter would inherit them.
    rotation_(row_, j) = sign_ * mult_;
    sign_ = 1;
    mult_ = 1;
    close_number();
    return true;
  }

  // A second '/', a '.' after the '/' or a second '.' make no number.
  bool point_or_slash(char ch) {
    if (!open_number()) return false;
    // "1/2/3", "1/2.5" and "1.2.5" stop here. A decimal numerator is allowed: "0.5/2" reads as
    // 0.25, since the slash comes after the point.
    if (denominator_ || (ch == '.' && decimals_)) {
      symmetry_error.set(" Malformed number in the operator: " + whole());
      return false;
    }
    if (ch == '/') denominator_ = true;
    else decimals_ = true;
    return true;
  }

  // A digit right before an axis letter multiplies the axis ("2x"); others build the number.
  bool digit(int d, char next) {
    // The multiplier is a single digit and counts only when the letter follows directly. It does
    // not open the component's number, so "2x+1/2" can still take its translation.
    if (is_xyz(next)) {
      mult_ = d;
      close_number();
      return true;
    }
    if (!open_number()) return false;
    if (denominator_) {
      // The test comes before the multiplication, because a signed overflow is undefined behaviour
      // in C++. The bound (INT32_MAX - d) / 10 is the largest den_ for which den_ * 10 + d still
      // fits.
      if (den_ > (INT32_MAX - d) / 10) {  // no operator has such a denominator
        symmetry_error.set(" Denominator too large in the operator: " + whole());
        return false;
      }
      den_ = den_ * 10 + d;
      den_digits_ = true;
    } else if (decimals_) {
      // Each decimal digit is divided by a scale that grows tenfold: "0.25" adds 2/10 and then
      // 5/100.
      scale_ = scale_ * 10.0f;
      number_ = number_ + float(d) / scale_;
    } else {
      number_ = number_ * 10.0f + float(d);
      if (number_ > 1.0e6f) {  // a translation of a million cells is no operator's
        symmetry_error.set(" Number too large in the operator: " + whole());
        return false;
      }
    }
    return true;
  }

  // Without a number in progress this does nothing, so the plus in "x+1/2" does not use up the one
  // number that a component may have.
  void close_number() {
    if (in_number_) {
      in_number_ = false;
      number_done_ = true;
    }
  }
  // A digit, '/' or '.' opens the component's number, or goes on with it; false (the error
  // set) when the component already had one.
  bool open_number() {
    // "1/2+x+1/4" fails here: the first plus closed the 1/2, and the 1 of 1/4 would begin a second
    // number.
    if (number_done_) {
      symmetry_error.set(" More than one number in a component of the operator: " + whole());
      return false;
    }
    if (!in_number_) {
      in_number_ = true;
      seen_number_ = true;
      // The sign is stored when the number opens because sign_ may change before finish uses it:
      // in "1/2-x" the later minus belongs to x, and the translation must stay +1/2.
      num_sign_ = sign_;
    }
    return true;
  }

  std::string_view text_;
  std::size_t len_;
  int row_;
  fio::Mat3i& rotation_;
  int sign_ = 1;
  int mult_ = 1;
  bool significant_ = false;
  bool in_number_ = false, number_done_ = false, seen_number_ = false;
  int num_sign_ = 1;
  float number_ = 0.0f;
  bool decimals_ = false;
  float scale_ = 1.0f;
  bool denominator_ = false;
  int32_t den_ = 0;
  bool den_digits_ = false;
};

// Reads the three components from position start on (blanks skipped; ',' or '*' end a
// component); the rotation's determinant is checked when check is set.
void read_xsym_impl(std::string_view text, int32_t start, fio::Mat3i& rotation, Vec3f* translation,
                    bool check) {
  // The old error and both results are cleared first. The axis step writes just the entries whose
  // letters occur, so it relies on a zero matrix, and after an early return the components already
  // read remain in place.
  init_err_symm();
  const std::size_t L = fio::len_trim(text);
  rotation = fio::Mat3i{};
  if (translation) *translation = Vec3f{};
  std::size_t pos = start < 1 ? 1 : std::size_t(start);
  for (int c = 1; c <= 3; ++c) {
    // Too few components end here. With "x,y" the second pass finds no separator and sets pos to
    // 4, past the length 3, so the third pass reports a blank field.
    if (pos > L) {
      symmetry_error.set(" Blank operator field");
      return;
    }
    XsymComponent component(text, L, c, rotation);
    std::size_t i = pos;
    bool ended_by_separator = false;
    for (; i <= L; ++i) {
      const char ch = text[i - 1];
      if (ch == ' ') continue;
      if (ch == ',' || ch == '*') {
        ended_by_separator = true;
        break;
      }
      if (!component.read_char(ch, i)) return;
    }
    // The next component starts right after the separator. Text behind a separator that ends the
    // third component is not read.
    pos = ended_by_separator ? i + 1 : L + 1;
    if (!component.finish(translation)) return;
  }
  // A zero determinant means that the rows are linearly dependent, as in "x,x,z". The matrix stays
  // filled although the error is set, so callers have to look at symmetry_error.
  if (check && determ_a_i(rotation) == 0)
    symmetry_error.set(" The above operator is wrong: " + std::string(text));
}

}  // namespace

// This overload checks the determinant in every case. Numbers in the text are still parsed and can
// raise errors, but their values are dropped because no translation is passed on.
void read_xsym(std::string_view text, int32_t start, fio::Mat3i& rotation) {
  read_xsym_impl(text, start, rotation, nullptr, true);
}
void read_xsym(std::string_view text, int32_t start, fio::Mat3i& rotation, bool check) {
  read_xsym_impl(text, start, rotation, nullptr, check);
}
void read_xsym(std::string_view text, int32_t start, fio::Mat3i& rotation, Vec3f& translation,
               bool check) {
  read_xsym_impl(text, start, rotation, &translation, check);
}

// ---- writing operator texts -------------------------------------------------------------------

void get_symsymbr(const fio::Mat3f& x, const Vec3f& t, fio::CharSpan text) {
  static constexpr char letters[3] = {'x', 'y', 'z'};
  std::string all;
  for (int i = 1; i <= 3; ++i) {
    std::string row;
    bool has_term = false;
    for (int j = 1; j <= 3; ++j) {
      const float c = x(i, j);
      if (c == 0.0f) continue;
      std::string f = fio::trim(fio::adjustl(fraction_2dig(c)));
      std::string term;
      if (std::fabs(std::fabs(c) - 1.0f) <= eps_sym) {
        // The coefficient's own sign: its fraction text may be asterisks when it is only
        // close to one.
        if (!has_term) term = c < 0.0f ? "-" : "";
        else term = c < 0.0f ? "-" : "+";
        term += letters[j - 1];
      } else {
        // The plus goes only from the first term of a row; later terms need it as the separator
        // from the letter before them.
        if (!has_term && !f.empty() && f[0] == '+') f.erase(0, 1);
        const std::size_t slash = f.find('/');
        if (slash != std::string::npos) {
          // A numerator 1 gives way to the letter (+1/2 -> +x/2); else the letter goes before '/'.
          std::size_t b = (!f.empty() && (f[0] == '+' || f[0] == '-')) ? 1 : 0;
          // With a coefficient text of "+2/3" the numerator is not 1, so x is inserted before the
          // slash and the term reads "+2x/3".
          if (f.substr(b, slash - b) == "1") f.replace(b, 1, 1, letters[j - 1]);
          else f.insert(slash, 1, letters[j - 1]);
          term = f;
        } else {
          term = f + letters[j - 1];
        }
      }
      row += term;
      has_term = true;
    }
    const float tv = t[std::size_t(i - 1)];
    // A zero translation is left out only when the row already has a letter. A row without letters
    // still writes it, or the field between the commas would be empty.
    if (!(std::fabs(tv) <= eps_sym && has_term)) {
      std::string f = fio::trim(fio::adjustl(fraction_2dig(tv)));
      const float sum = std::fabs(x(i, 1)) + std::fabs(x(i, 2)) + std::fabs(x(i, 3));
      // After a letter the plus joins the translation to the term, as in "x+1/2". With no
      // coefficients in the row it would stand at the start of the field and is removed.
      if (sum <= 0.0006f && !f.empty() && f[0] == '+') f.erase(0, 1);
      row += f;
    }
    if (i > 1) all += ',';
    all += row;
  }
  text = pack_string(all);
}

void get_symsymbi(const fio::Mat3i& r, const Vec3f& t, fio::CharSpan text) {
  static constexpr char letters[3] = {'x', 'y', 'z'};
  std::string all;
  for (int i = 1; i <= 3; ++i) {
    std::string field;
    for (int k = 1; k <= 3; ++k) {
      const int32_t c = r(i, k);
      if (c == 0) continue;
      std::string prefix;
      if (c == 1) prefix = "+";
      else if (c == -1) prefix = "-";
      else if (c >= 2) prefix = "+" + std::to_string(c);
      else prefix = std::to_string(c);
      // This strips the plus from a term in x. A field that begins with y or z loses its plus
      // further down: the row (0,1,0) is built as "+y," and ends as "y,".
      if (k == 1 && prefix[0] == '+') prefix.erase(0, 1);
      field += prefix;
      field += letters[k - 1];
    }
    if (std::fabs(t[std::size_t(i - 1)]) > eps_sym) field += fio::trim(fraction_2dig(t[std::size_t(i - 1)]));
    field += ',';
    field = fio::adjustl(field);
    if (!field.empty() && field[0] == '+') field.erase(0, 1);
    // A field is at most 15 characters; a longer one (coefficients beyond one digit) is cut
    // before its comma, so the text keeps its three components.
    const std::size_t used = fio::len_trim(field);
    if (used > 15) field = field.substr(0, 14) + ',';
    all += field;
  }
  // The comma after the third field is dropped.
  const std::size_t n = fio::len_trim(all);
  if (n > 0 && all[n - 1] == ',') all.erase(n - 1, 1);
  text = pack_string(all);
}

// ---- translation lists and hexagonal axes -------------------------------------------------

void mod_trans(int32_t n, int32_t, std::span<Vec3f> translations) {
  const std::size_t m = std::min<std::size_t>(n > 0 ? std::size_t(n) : 0, translations.size());
  for (std::size_t i = 0; i < m; ++i) translations[i] = reduce_cell(translations[i]);
}
void mod_trans(int32_t n, int32_t acentric, std::span<Vec3f> translations, int32_t& code) {
  mod_trans(n, acentric, translations);
  // An acentric value of 1 gives code 1, and 0 gives code 2.
  code = 2 - acentric;
}

// On axes where rotations are signed permutations each column has one entry of size 1. A column
// sum above 1, as in "-y,x-y,z" whose second column holds -1 twice, marks hexagonal axes. The
// first operator is skipped, so a list of one gives false.
bool is_hexa(int32_t n, std::span<const fio::Mat3i> rotations) {
  const std::size_t m = std::min<std::size_t>(n > 0 ? std::size_t(n) : 0, rotations.size());
  for (std::size_t k = 1; k < m; ++k) {
    const fio::Mat3i& r = rotations[k];
    if (std::abs(r(1, 1)) + std::abs(r(2, 1)) + std::abs(r(3, 1)) > 1) return true;
    if (std::abs(r(1, 2)) + std::abs(r(2, 2)) + std::abs(r(3, 2)) > 1) return true;
  }
  return false;
}

// ---- character tests ------------------------------------------------------------------------

bool is_axis(char c) { return c >= '1' && c <= '6'; }
bool is_digit(char c) { return fio::is_digit(c); }
bool is_plane(char c) { return std::string_view("ABCDMN").find(c) != std::string_view::npos; }
bool is_xyz(char c) { return std::string_view("xXyYzZ").find(c) != std::string_view::npos; }

// ---- Laue classes and point groups --------------------------------------------------------

int32_t get_laue_num(std::string_view symbol) {
  const fio::FStr<5> s = five(symbol);
  // "m3" at index 14 returns 13 like "m-3", and "m3m" at index 15 returns 14 like "m-3m". Results
  // therefore run from 1 to 14, with 0 for an unknown symbol and no error set.
  for (std::size_t i = 0; i < laue_table.size(); ++i)
    if (s == laue_table[i]) return i == 14 ? 13 : i == 15 ? 14 : int32_t(i + 1);
  return 0;
}

int32_t get_pointgroup_num(std::string_view symbol) {
  const fio::FStr<5> s = five(symbol);
  for (std::size_t i = 0; i < point_group_table.size(); ++i)
    if (s == point_group_table[i]) return int32_t(i + 1);
  return 0;
}

void get_laue_str(int32_t n, fio::CharSpan symbol) {
  init_err_symm();
  // Numbers 15 and 16 are accepted and give the spellings "m3" and "m3m". For a number out of
  // range the caller's symbol text is left as it was.
  if (n < 1 || n > 16) {
    symmetry_error.set(" Laue Number Incorrect");
    return;
  }
  symbol = fio::FStr<5>(laue_table[std::size_t(n - 1)]).view();
}

void get_pointgroup_str(int32_t n, fio::CharSpan symbol) {
  init_err_symm();
  if (n < 1 || n > 39) {
    symmetry_error.set(" Point Group Number Incorrect");
    return;
  }
  symbol = fio::FStr<5>(point_group_table[std::size_t(n - 1)]).view();
}

// ---- lattices ---------------------------------------------------------------------------------

namespace {

constexpr float third = 1.0f / 3.0f;
constexpr float two_thirds = 2.0f / 3.0f;

void latsym_impl(std::string_view symbol, const int32_t* count, std::span<const Vec3f> vectors,
                 bool have_vectors) {
  init_err_symm();
  char letter = ' ';
  // The first character that is neither blank nor a minus is the lattice letter, so "-P" and "P m
  // m m" both give P.
  for (char c : symbol)
    if (c != ' ' && c != '-') {
      letter = c;
      break;
    }
  Current_Lattice& cl = current_lattice;
  // The reset comes before the letter is judged, so after an error the shared lattice has the
  // origin as its one point and no vectors of an earlier call.
  cl.points = 1;
  cl.translations = {};
  const char u = fio::upper_char(letter);
  // Slot 0 of the translations stays the zero vector of the origin and the centrings start at slot
  // 1. The point count includes the origin: F has three vectors and gets 4 points.
  auto set = [&](int32_t number, std::initializer_list<Vec3f> v) {
    cl.letter = std::string_view(&u, 1);
    cl.number = number;
    cl.points = int32_t(1 + v.size());
    std::size_t k = 1;
    for (const Vec3f& x : v) cl.translations[k++] = x;
  };
  switch (u) {
    case 'P': set(1, {}); return;
    case 'A': set(2, {{0.0f, 0.5f, 0.5f}}); return;
    case 'B': set(3, {{0.5f, 0.0f, 0.5f}}); return;
    case 'C': set(4, {{0.5f, 0.5f, 0.0f}}); return;
    case 'I': set(5, {{0.5f, 0.5f, 0.5f}}); return;
    case 'R': set(6, {{two_thirds, third, third}, {third, two_thirds, two_thirds}}); return;
    case 'F': set(7, {{0.5f, 0.5f, 0.0f}, {0.5f, 0.0f, 0.5f}, {0.0f, 0.5f, 0.5f}}); return;
    case 'Z': {
      if (!count || !have_vectors) {
        // The letter is kept; the lattice number and the single point stay.
        cl.letter = "Z";
        symmetry_error.set("Unconventional Lattice Symbol Z needs centring vectors");
        return;
      }
      cl.letter = "Z";
      cl.number = 8;
      // A negative count gives the origin alone; more than 11 vectors are cut at 12 points.
      const int32_t n = std::clamp<int32_t>(*count, 0, 11);
      // The count is also held to the vectors supplied: a count of 20 with 5 vectors is cut to 11,
      // then to 5, and gives 6 points.
      const int32_t m = std::min<int32_t>(n, int32_t(vectors.size()));
      cl.points = m + 1;
      for (int32_t k = 0; k < m; ++k) cl.translations[std::size_t(k + 1)] = vectors[std::size_t(k)];
      return;
    }
    default:
      // An unknown letter is stored as written, not in upper case, and the lattice number keeps
      // its previous value.
      cl.letter = std::string_view(&letter, 1);
      symmetry_error.set(std::string("Wrong Lattice Symbol ") + letter);
      return;
  }
}

// True when v equals the centring vector c up to whole cell translations.
bool integral_minus(const Vec3f& v, const Vec3f& c) {
  return integral(v - c);
}

}  // namespace

void latsym(std::string_view symbol) { latsym_impl(symbol, nullptr, {}, false); }
void latsym(std::string_view symbol, int32_t count, std::span<const Vec3f> vectors) {
  latsym_impl(symbol, &count, vectors, true);
}

// Whole translations pass for every letter, so "P" needs no branch of its own and an unknown
// letter behaves like it. For "F", (0.5,-0.5,1) minus (0.5,0.5,0) is (0,-1,1), hence a lattice
// translation.
bool lattice_trans(const Vec3f& v, std::string_view letter) {
  if (integral(v)) return true;
  const std::string_view l = fio::trim_view(letter);
  if (l == "A" || l == "a") return integral_minus(v, {0.0f, 0.5f, 0.5f});
  if (l == "B" || l == "b") return integral_minus(v, {0.5f, 0.0f, 0.5f});
  if (l == "C" || l == "c") return integral_minus(v, {0.5f, 0.5f, 0.0f});
  if (l == "I" || l == "i") return integral_minus(v, {0.5f, 0.5f, 0.5f});
  if (l == "R" || l == "r")
    return integral_minus(v, {two_thirds, third, third}) || integral_minus(v, {third, two_thirds, two_thirds});
  if (l == "F" || l == "f")
    return integral_minus(v, {0.0f, 0.5f, 0.5f}) || integral_minus(v, {0.5f, 0.0f, 0.5f}) ||
           integral_minus(v, {0.5f, 0.5f, 0.0f});
  if (l == "Z") {
    // This branch reads the shared lattice, so latsym must have stored the wanted vectors before.
    // The loop starts at the second point because the origin is covered by the whole-translation
    // test above.
    const int32_t n = std::min<int32_t>(current_lattice.points, 12);
    for (int32_t i = 2; i <= n; ++i)
      if (integral_minus(v, current_lattice.translations[std::size_t(i - 1)])) return true;
    return false;
  }
  return false;
}

namespace {

// The centring letter of count centring vectors: vectors that match no standard centring
// are skipped (conventional letter) or give Z (strict).
char centring_letter(int32_t count, std::span<const Vec3f> vectors, bool strict) {
  // The largest standard centring, F, has three vectors besides the origin, so four or more cannot
  // be a standard one.
  if (strict && count >= 4) return 'Z';
  if (count <= 0) return 'P';
  Centring_Flags flags{};
  const std::size_t m = std::min<std::size_t>(std::size_t(count), vectors.size());
  for (std::size_t j = 0; j < m; ++j) {
    const int e = standard_match(twelfths(vectors[j]));
    // A flag per standard vector makes the result independent of the order of the vectors and of
    // repeats.
    if (e >= 0) flags[std::size_t(e)] = true;
    else if (strict) return 'Z';
  }
  return letter_of_flags(flags);
}

}  // namespace

void max_conv_lattice_type(int32_t count, std::span<const Vec3f> vectors, fio::CharSpan letter) {
  const char l = centring_letter(count, vectors, false);
  letter = std::string_view(&l, 1);
}

void get_lattice_type(int32_t count, std::span<const Vec3f> vectors, fio::CharSpan letter) {
  const char l = centring_letter(count, vectors, true);
  letter = std::string_view(&l, 1);
}

// On entry count is the number of generating vectors; on return it also covers the combinations
// found. The span size is the capacity, and the origin is not added to the list.
void get_centring_vectors(int32_t& count, std::span<Vec3f> vectors) {
  const int32_t cap = int32_t(vectors.size());
  if (count <= 0 || cap == 0) return;
  if (count > cap) count = cap;
  // Gives the highest multiple worth trying, from the largest reciprocal component. For
  // (1/3,2/3,2/3) the reciprocals are 3, 1.5 and 1.5, so the result is 2. Rounding is needed
  // because 1/3 is not exact in a float. A zero vector gives -1.
  auto multiples = [](const Vec3f& v) {
    float big = 0.0f;
    bool first = true;
    for (float c : v) {
      const float r = std::fabs(c) > eps_sym ? 1.0f / c : 0.0f;
      if (first || r > big) big = r;
      first = false;
    }
    return fio::nint(big) - 1;
  };
  auto scaled = [](int32_t k, const Vec3f& v) {
    return Vec3f{float(k) * v[0], float(k) * v[1], float(k) * v[2]};
  };
  if (count == 1) {
    const Vec3f a = vectors[0];
    const int32_t p = multiples(a);
    // For (1/3,2/3,2/3) p is 2, so the loop adds twice the vector, reduced to (2/3,1/3,1/3), and
    // count becomes 2.
    for (int32_t k = 2; k <= p && k <= cap; ++k) vectors[std::size_t(k - 1)] = reduce_cell(scaled(k, a));
    // A p below 1 must not lower the count, since the given vector stays in the list.
    count = std::max(count, std::min(p, cap));
    return;
  }
  const bool three = count >= 3;
  const Vec3f a = vectors[0], b = vectors[1];
  const Vec3f c = three ? vectors[2] : Vec3f{};
  const int32_t p = multiples(a), q = multiples(b), r = three ? multiples(c) : 0;
  // A zero generator has -1 multiples. The list then stays as given, apart from the cut to
  // capacity.
  if (p < 0 || q < 0 || r < 0) return;
  for (int32_t i = 0; i <= p; ++i)
    for (int32_t j = 0; j <= q; ++j)
      for (int32_t k = 0; k <= r; ++k) {
        // With (0,1/2,1/2) and (1/2,0,1/2) both limits are 1, and i = j = 1 gives (1/2,1/2,1),
        // reduced to (1/2,1/2,0): the third vector of F.
        const Vec3f w = reduce_cell(float(i) * a + float(j) * b + (three ? float(k) * c : Vec3f{}));
        if (std::fabs(w[0]) + std::fabs(w[1]) + std::fabs(w[2]) < 0.0006f) continue;
        bool fresh = true;
        // The comparison runs over the growing list, so a vector reached by several combinations
        // is stored once.
        for (int32_t e = 0; e < count && fresh; ++e) {
          const Vec3f& x = vectors[std::size_t(e)];
          if (std::fabs(w[0] - x[0]) + std::fabs(w[1] - x[1]) + std::fabs(w[2] - x[2]) < 0.0006f) fresh = false;
        }
        if (!fresh) continue;
        if (count >= cap) return;
        vectors[std::size_t(count)] = w;
        ++count;
        if (count >= cap) return;
      }
}

}  // namespace murv
