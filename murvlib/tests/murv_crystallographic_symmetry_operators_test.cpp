// Operator texts: reading (read_xsym, read_msymm), writing (get_symsymbr, get_symsymbi and the
// setting, translation and code texts), products, comparisons, table lookups and the module's
// error state.
#include <gtest/gtest.h>

#include "murvlib/murv_crystallographic_symmetry.h"

using namespace murv;

namespace {

// Row i holds the x, y and z coefficients of component i, so "x-y,x,z" is the rows (1,-1,0),
// (1,0,0), (0,0,1).
fio::Mat3i rows(std::array<std::array<int32_t, 3>, 3> r) { return fio::Mat3i::from_rows(r); }

// Builds an operand from its text with the determinant test off. The error state is not looked at
// here, and the read itself changes it, so a mistyped text shows only through the comparison that
// uses the operator.
Sym_Op op(std::string_view text) {
  Sym_Op o;
  read_xsym(text, 1, o.rotation, o.translation, false);
  return o;
}

// Goes through the integer writer and drops the padding of the 40-character field, so that
// expected texts can be given without trailing blanks.
std::string symbi(const fio::Mat3i& r, Vec3f t) {
  fio::FStr<40> s;
  get_symsymbi(r, t, s);
  return s.trim();
}

class Operators : public ::testing::Test {
 protected:
  // The error state belongs to the module and outlives a test. Without this reset, a failure
  // provoked on purpose in one test would still be set when the next one starts.
  void SetUp() override { crystallographic_symmetry_state.reset(); }
};

}  // namespace

TEST_F(Operators, ReadXsymAcceptsTheFreeForms) {
  struct Case {
    std::string_view text;
    fio::Mat3i r;
    Vec3f t;
  };
  const Case cases[] = {
      {"x,y,z", fio::Mat3i::identity(), {0, 0, 0}},
      {"-X , Y+1/2 ,-z", rows({{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}), {0, 0.5f, 0}},
      {"1/2-x,y,z+0.25", rows({{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}), {0.5f, 0, 0.25f}},
      {"2x,y,z", rows({{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}), {0, 0, 0}},
      {"x-y,x,z", rows({{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}}), {0, 0, 0}},
      {"x+5/12,y,z", fio::Mat3i::identity(), {5.0f / 12.0f, 0, 0}},
      {"12x,y,z", rows({{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}), {1, 0, 0}},  // the constant 1, then 2x
      {"x*y*z", fio::Mat3i::identity(), {0, 0, 0}},
      {"x,y,z,x", fio::Mat3i::identity(), {0, 0, 0}},  // a fourth component is ignored
      {"-y,x-y,z+1/3", rows({{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}), {0, 0, 1.0f / 3.0f}},
  };
  for (const Case& c : cases) {
    fio::Mat3i r;
    // The nines make sure that a zero translation in the table is really written by the read and
    // not left over from the initial value.
    Vec3f t{9, 9, 9};
    read_xsym(c.text, 1, r, t);
    EXPECT_FALSE(symmetry_error.failed) << c.text << symmetry_error.text();
    EXPECT_EQ(r, c.r) << c.text;
    EXPECT_EQ(t, c.t) << c.text;
  }
  // A start position past a prefix.
  fio::Mat3i r;
  Vec3f t;
  // The start position counts from 1: "SYMM " fills positions 1 to 5, so 6 is the minus sign of
  // the first component.
  read_xsym("SYMM -x,y+1/2,-z", 6, r, t);
  EXPECT_FALSE(symmetry_error.failed);
  EXPECT_EQ(r, rows({{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}));
}

TEST_F(Operators, ReadXsymRejectsBadTexts) {
  struct Case {
    std::string_view text;
    bool check;
    std::string message;
  };
  // The messages are compared in full, including the leading blank and the quoted operator text,
  // so a change of wording in the reader has to be made here too.
  const Case cases[] = {
      {"x,y", true, " Blank operator field"},
      {"x,,z", true, " Blank operator field"},
      {"", true, " Blank operator field"},
      {"x,y,q", true, " Invalid character... q in operator string"},
      {"x,x,z", true, " The above operator is wrong: x,x,z"},
      // A zero or missing denominator, and two numbers in one component, are refused.
      {"x+1/0,y,z", true, " Zero or missing denominator in the operator: x+1/0,y,z"},
      {"x+1/,y,z", true, " Zero or missing denominator in the operator: x+1/,y,z"},
      {"x+1/2+1/4,y,z", true, " More than one number in a component of the operator: x+1/2+1/4,y,z"},
      {"1/2+x+1/4,y,z", true, " More than one number in a component of the operator: 1/2+x+1/4,y,z"},
      {"1/2 1/4+x,y,z", true, " Malformed number in the operator: 1/2 1/4+x,y,z"},
      {"x+0.2.5,y,z", true, " Malformed number in the operator: x+0.2.5,y,z"},
  };
  for (const Case& c : cases) {
    fio::Mat3i r;
    Vec3f t;
    read_xsym(c.text, 1, r, t, c.check);
    EXPECT_TRUE(symmetry_error.failed) << c.text;
    EXPECT_EQ(symmetry_error.text(), c.message);
  }
  // The singular triplet is accepted without the determinant test, and a later read clears.
  fio::Mat3i r;
  // Two equal rows give a determinant of 0. That is the only objection to this triplet, so with
  // the test off it reads without an error.
  read_xsym("x,x,z", 1, r, false);
  EXPECT_FALSE(symmetry_error.failed);
  EXPECT_EQ(r, rows({{{1, 0, 0}, {1, 0, 0}, {0, 0, 1}}}));
  // The rows read before a failure keep their values.
  read_xsym("-x,y,q", 1, r);
  // The matrix still held (0,0,1) in its third row from the read before. The zeros expected there
  // show that old contents do not survive a failed read, while the rows for -x and y are the new
  // ones.
  EXPECT_EQ(r, rows({{{-1, 0, 0}, {0, 1, 0}, {0, 0, 0}}}));
}

TEST_F(Operators, OperatorTextsFromRealAndIntegerMatrices) {
  // Takes the matrix by rows, like the integer helper above, but with real coefficients, which is
  // what allows fractions such as x/2.
  auto symbr = [](std::array<std::array<float, 3>, 3> m, Vec3f t) {
    fio::FStr<40> s;
    get_symsymbr(fio::Mat3f::from_rows(m), t, s);
    return s.trim();
  };
  EXPECT_EQ(symbr({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}), "x,y,z");
  EXPECT_EQ(symbr({{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}, {0, 0.5f, 0}), "-x,y+1/2,-z");
  EXPECT_EQ(symbr({{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}}, {0, 0, 0}), "x-y,x,z");
  // A row without coefficients prints its translation alone and without a plus sign. With a zero
  // translation as well, the real-matrix writer prints 0, as the all-zero matrix below shows.
  EXPECT_EQ(symbr({{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}}, {0, 0, 0.25f}), "x,y,1/4");
  EXPECT_EQ(symbr({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.5f, 0.5f, 0}), "x+1/2,y+1/2,z");
  EXPECT_EQ(symbr({{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}, {0, 0, 0}), "0,0,0");
  // The numerator stands before the letter and the denominator after it: 0.5 gives x/2, 2/3 gives
  // 2y/3, and the whole number -2 gives -2z.
  EXPECT_EQ(symbr({{{0.5f, 0, 0}, {0, 2.0f / 3.0f, 0}, {0, 0, -2}}}, {0, 0, 0}), "x/2,2y/3,-2z");
  EXPECT_EQ(symbr({{{1, 0.5f, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}), "x+y/2,y,z");
  // Coefficients within 2e-4 of one, but not fractions, are units with their own sign.
  EXPECT_EQ(symbr({{{1.0001f, -0.9999f, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}), "x-y,y,z");

  EXPECT_EQ(symbi(fio::Mat3i::identity(), {0, 0.5f, 0}), "x,y+1/2,z");
  EXPECT_EQ(symbi(rows({{{-1, 1, 0}, {0, 1, 0}, {0, 0, -1}}}), {0, 0, 0.25f}), "-x+y,y,-z+1/4");
  // A translation of 0.0001 counts as zero and leaves no trace in the text, while -0.5 keeps its
  // sign and is not folded to +1/2.
  EXPECT_EQ(symbi(fio::Mat3i::identity(), {0.0001f, 0, -0.5f}), "x,y,z-1/2");
  // Translations are not reduced to one cell here: 1.5 is written as 3/2 and 1.0 as +1.
  EXPECT_EQ(symbi(rows({{{2, -1, 0}, {0, 1, 0}, {0, 0, 1}}}), {1.5f, 1.0f, 0}), "2x-y+3/2,y+1,z");
  EXPECT_EQ(symbi(rows({{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}}), {0.5f, 0, 0}), "1/2,y,z");
  // Unlike the real-matrix writer, the integer one leaves an empty component empty. Such a text
  // does not read back: read_xsym refuses "x,,z" as a blank field.
  EXPECT_EQ(symbi(rows({{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}}), {0, 0, 0}), ",y,z");
  EXPECT_EQ(symbi(rows({{{1, 0, 0}, {0, 0, 0}, {0, 0, 1}}}), {0, 0, 0}), "x,,z");
  EXPECT_EQ(symbi(rows({{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}}), {0, 0, 0}), "x,y,");
  // A field longer than 15 characters is cut before its comma: three components remain.
  EXPECT_EQ(symbi(rows({{{-12, -12, -12}, {0, 1, 0}, {0, 0, 1}}}), {-1.0f / 12.0f, 0, 0}), "-12x-12y-12z-1,y,z");
  // Output shorter than the text: cut.
  fio::FStr<4> short_text;
  get_symsymbi(fio::Mat3i::identity(), {0, 0, 0}, short_text);
  EXPECT_EQ(short_text.view(), "x,y,");
}

TEST_F(Operators, ProductsAndComparisons) {
  const Sym_Op a = op("x+1/2,y,z");
  // 1/2 + 1/2 = 1, which sym_prod brings back to 0 and product_symop leaves at 1. Callers that
  // need the true lattice shift depend on this difference.
  EXPECT_EQ(sym_prod(a, a).translation, (Vec3f{0, 0, 0}));
  EXPECT_EQ(product_symop(a, a).translation, (Vec3f{1, 0, 0}));
  // Putting the second operator into the first gives -x-1/2, -y, -z+1/2; the reduction of
  // translations then turns -1/2 into +1/2.
  const Sym_Op p = sym_prod(op("-x,-y,z+1/2"), op("x+1/2,y,-z"));
  EXPECT_EQ(symbi(p.rotation, p.translation), "-x+1/2,-y,-z+1/2");
  // Worked through for the point (0.25, 0.5, 0): -y = -0.5, x-y = -0.25, z+1/3 = 1/3. The negative
  // coordinates stay, so the image is not moved back into the cell.
  EXPECT_EQ(applyso(op("-y,x-y,z+1/3"), {0.25f, 0.5f, 0}), (Vec3f{-0.5f, -0.25f, 1.0f / 3.0f}));

  Sym_Op b = a;
  // The two shifts bracket the tolerance on translations: a difference of 1e-4 is still equal and
  // 3e-4 is not.
  b.translation[0] += 1e-4f;
  EXPECT_TRUE(equal_symop(a, b));
  b.translation[0] = a.translation[0] + 3e-4f;
  EXPECT_FALSE(equal_symop(a, b));
  // Equality does not allow for lattice shifts: operators that differ by a whole cell along x are
  // different.
  EXPECT_FALSE(equal_symop(op("x,y,z"), op("x+1,y,z")));
  EXPECT_TRUE(equiv_symop(op("x,y,z"), op("x+1/2,y+1/2,z+1/2"), "I"));
  EXPECT_FALSE(equiv_symop(op("x,y,z"), op("x+1/2,y+1/2,z+1/2"), "P"));
  EXPECT_FALSE(equiv_symop(op("x,y,z"), op("-x,y,z"), "P"));

  const std::vector<Sym_Op> list = {op("x,y,z"), op("-x,-y,z")};
  // The count limits how much of the list is searched. The same operator is known when both
  // entries are examined and new when only the first, or none, is.
  EXPECT_FALSE(is_new_op(op("-x,-y,z"), 2, list));
  EXPECT_TRUE(is_new_op(op("-x,-y,z"), 1, list));
  EXPECT_TRUE(is_new_op(op("-x,-y,z"), 0, list));
  EXPECT_TRUE(is_new_op(op("-x,-y,z"), 5, std::span<const Sym_Op>(list).first(1)));  // n beyond the list

  std::vector<Vec3f> t = {{1.25f, -0.25f, 3.0f}};
  int32_t code = 0;
  mod_trans(1, 0, t, code);
  // Folding is done in place and into the range from 0 up to but not including 1: 1.25 becomes
  // 0.25, -0.25 becomes 0.75 and 3 becomes 0.
  EXPECT_EQ(t[0], (Vec3f{0.25f, 0.75f, 0.0f}));
  EXPECT_EQ(code, 2);

  // The row x-y mixes two axes, which marks a hexagonal setting. It stands second in the list, so
  // a count of 1 never reaches it.
  const std::vector<fio::Mat3i> hex = {fio::Mat3i::identity(), op("x-y,x,z").rotation};
  EXPECT_TRUE(is_hexa(2, hex));
  EXPECT_FALSE(is_hexa(1, hex));
  const std::vector<fio::Mat3i> first_only = {op("x-y,x,z").rotation, fio::Mat3i::identity()};
  EXPECT_FALSE(is_hexa(2, first_only));  // the first rotation is not examined
}

TEST_F(Operators, CharacterTestsAndSymbolTables) {
  // The test is case-sensitive and expects upper case, so callers have to convert a symbol first.
  EXPECT_FALSE(is_plane('m'));
  EXPECT_TRUE(is_plane('M'));
  EXPECT_TRUE(is_xyz('Y'));
  EXPECT_FALSE(is_xyz('u'));
  EXPECT_TRUE(is_axis('6'));
  EXPECT_FALSE(is_axis('0'));
  EXPECT_TRUE(is_digit('0'));

  // Both symbols have to be told apart although "m3" begins "m3m". Leading blanks are skipped, and
  // an incomplete symbol such as "6/mm" gives 0 instead of the nearest entry.
  EXPECT_EQ(get_laue_num("m3m"), 14);
  EXPECT_EQ(get_laue_num("m3"), 13);
  EXPECT_EQ(get_laue_num("  6/m"), 11);
  EXPECT_EQ(get_laue_num("6/mm"), 0);
  EXPECT_EQ(get_pointgroup_num("-6m2"), 33);
  EXPECT_EQ(get_pointgroup_num("xyz"), 0);

  fio::FStr<5> s("keep");
  // A number outside the table sets the error and leaves the output as it was, so the caller must
  // look at the error state and not at the text.
  get_laue_str(17, s);
  EXPECT_TRUE(symmetry_error.failed);
  EXPECT_EQ(symmetry_error.text(), " Laue Number Incorrect");
  EXPECT_EQ(s.trim(), "keep");
  // Number and symbol do not form a round trip: 15 gives "m3", but looking up "m3" above gives 13.
  get_laue_str(15, s);
  EXPECT_FALSE(symmetry_error.failed);
  EXPECT_EQ(s.trim(), "m3");
  get_pointgroup_str(0, s);
  EXPECT_EQ(symmetry_error.text(), " Point Group Number Incorrect");
  get_pointgroup_str(39, s);
  EXPECT_EQ(s.trim(), "m-3m");
}

TEST_F(Operators, SettingTranslationAndProductTexts) {
  fio::FStr<40> s;
  get_trasfm_symbol(fio::Mat3i::identity(), {0, 0.5f, 0.5f}, s);
  EXPECT_EQ(s.trim(), "(0,1/2,1/2; a,b,c)");
  get_trasfm_symbol(fio::Mat3i::identity(), {0, 0, 0}, s);
  EXPECT_EQ(s.trim(), "(0,0,0; a,b,c)");
  // Each row becomes one new axis, so (1,1,0) is a+b and (-1,1,0) is -a+b. The origin comes before
  // the axes.
  get_trasfm_symbol(rows({{{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}}), {0, 0, 0.25f}, s);
  EXPECT_EQ(s.trim(), "(0,0,1/4; a+b,-a+b,c)");

  get_transl_symbol({0, 0.5f, 0.5f}, s);
  // Each non-negative number is preceded by a blank where a minus sign would stand, which is why
  // this text differs from the origin part of the setting symbol.
  EXPECT_EQ(s.trim(), "( 0, 1/2, 1/2)");
  get_transl_symbol({-0.5f, 0, 0}, s);
  EXPECT_EQ(s.trim(), "(-1/2, 0, 0)");
  get_transl_symbol({0, 0, 0}, s);
  EXPECT_EQ(s.trim(), "( 0, 0, 0)");

  fio::FStr<30> p;
  sym_prod_st("-x,-y,z+1/2", "x+1/2,y,-z", p);
  EXPECT_EQ(p.trim(), "-x+1/2,-y,-z+1/2");
  sym_prod_st("x,y,z+1/2", "x,y,z+1/2", p);
  EXPECT_EQ(p.trim(), "x,y,z");
  // The last argument turns the reduction off: 1/2 + 1/2 is then kept and printed as +1, where the
  // default call above gives plain z.
  sym_prod_st("x,y,z+1/2", "x,y,z+1/2", p, false);
  EXPECT_EQ(p.trim(), "x,y,z+1");

  fio::FStr<80> info;
  get_setting_info(fio::Mat3f::identity(), {0, 0, 0}, info);
  EXPECT_EQ(info.trim(), "a'=a, b'=b, c'=c  -> Origin: (0,0,0)");
  get_setting_info(fio::Mat3f::from_rows({{{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}}), {0.5f, 0, 0}, info);
  EXPECT_EQ(info.trim(), "a'=a+b, b'=-a+b, c'=c  -> Origin: (1/2,0,0)");
  // With "it" the axes are taken from the columns of the matrix instead of its rows: the first
  // column (1,-1,0) gives a-b and the second (1,1,0) gives a+b.
  get_setting_info(fio::Mat3f::from_rows({{{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}}), {0, 0, 0}, info, "it");
  EXPECT_EQ(info.trim(), "a'=a-b, b'=a+b, c'=c  -> Origin: (0,0,0)");
}

TEST_F(Operators, MagneticOperatorTexts) {
  struct Case {
    std::string_view text;
    bool check;
    fio::Mat3i r;
    float factor;
    std::string message;
  };
  const fio::Mat3i none{};
  // The keyword may be missing, and the factor is the text after the last comma; "abc" there gives
  // 0 without an error. In "u-u" the later term replaces the earlier one, so the coefficient is -1
  // and not the sum 0.
  const Case cases[] = {
      {"MSYM u,-v,w,-1", false, rows({{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}), -1.0f, ""},
      {"-u, -v, w, 1.0", false, rows({{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}), 1.0f, ""},
      {"u,v,1", false, rows({{{1, 0, 0}, {0, 1, 0}, {0, 1, 0}}}), 1.0f, ""},
      {"msym u,v,w,abc", false, fio::Mat3i::identity(), 0.0f, ""},
      {"dsym u-u,v,w,1", false, rows({{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}), 1.0f, ""},
      {"msym x,y,z,1", false, none, 1.0f, " Invalid character... x in Sym. Op."},
      {"msym u,,w,1", false, rows({{{1, 0, 0}, {0, 0, 0}, {0, 0, 0}}}), 1.0f, " Blank operator field msym u,,w,1"},
      {"msym -1", false, none, 0.0f, " Blank operator field msym -1"},
      {"msym u,v,u,1", true, rows({{{1, 0, 0}, {0, 1, 0}, {1, 0, 0}}}), 1.0f, " The above operator is wrong msym u,v,u,1"},
      {"msym u,v,u,1", false, rows({{{1, 0, 0}, {0, 1, 0}, {1, 0, 0}}}), 1.0f, ""},
  };
  for (const Case& c : cases) {
    fio::Mat3i r;
    // No row expects 99, so the factor has to be written even when the read fails. It is 1 for the
    // x,y,z text, although the components are refused.
    float f = 99.0f;
    read_msymm(c.text, r, f, c.check);
    EXPECT_EQ(r, c.r) << c.text;
    EXPECT_EQ(f, c.factor) << c.text;
    EXPECT_EQ(symmetry_error.failed, !c.message.empty()) << c.text;
    EXPECT_EQ(symmetry_error.text(), c.message) << c.text;
  }
}

TEST_F(Operators, OperatorCodesWriteAndReadBack) {
  struct Case {
    int32_t number;
    Vec3f t;
    std::string code;
  };
  // The three digits are 5 plus the cell shift, so (-1,1,0) gives 465. Shifts are rounded, 0.4 to
  // 0 and 0.5 to 1. A digit that does not fit its column becomes a star, as 5-7 = -2 does, and so
  // does an operator number above three digits.
  const Case cases[] = {
      {1, {0, 0, 0}, ""},          {1, {1, 0, 0}, "_1.655"}, {3, {0, 0, 0}, "_3"},
      {0, {1, 0, 0}, ""},          {2, {0.4f, 0, 0}, "_2"},  {2, {0.5f, 0, 0}, "_2.655"},
      {2, {-1, 1, 0}, "_2.465"},   {192, {0, 0, -1}, "_192.554"}, {4, {1e10f, 0, -7}, "_4.*5*"},
      {1000, {0, 0, 0}, "_***"},
  };
  for (const Case& c : cases) {
    // Old text in the output must disappear, also where the code is empty, as for operator 1
    // without a shift and for number 0.
    fio::FStr<12> code("junk");
    write_symtrans_code(c.number, c.t, code);
    EXPECT_EQ(code.trim(), c.code) << c.number;
  }
  struct Back {
    std::string_view code;
    int32_t number;
    Vec3f t;
  };
  // A code that cannot be read gives operator 1 without a shift, and no part of it is kept:
  // "_2.abc" loses its valid 2 as well. The underscore is optional and leading blanks are skipped.
  const Back back[] = {
      {"_3", 3, {0, 0, 0}},      {"2", 2, {0, 0, 0}},      {"_1.655", 1, {1, 0, 0}},
      {"", 1, {0, 0, 0}},        {"_2.465", 2, {-1, 1, 0}}, {"  _12.556", 12, {0, 0, 1}},
      {"_x", 1, {0, 0, 0}},      {"_.655", 1, {0, 0, 0}},   {"_2.abc", 1, {0, 0, 0}},
  };
  for (const Back& b : back) {
    int32_t n = -7;
    Vec3f t{9, 9, 9};
    read_symtrans_code(b.code, n, t);
    EXPECT_EQ(n, b.number) << b.code;
    EXPECT_EQ(t, b.t) << b.code;
  }
}

TEST_F(Operators, ErrorStateEntryAndClearing) {
  symmetry_error.set(" earlier failure");
  init_err_symm();
  EXPECT_FALSE(symmetry_error.failed);
  // Clearing blanks the whole 150-character message and not only the flag.
  EXPECT_EQ(symmetry_error.message.view(), std::string(150, ' '));

  // Routines that leave the state alone keep an earlier failure.
  symmetry_error.set(" earlier failure");
  fio::FStr<40> s;
  get_symsymbi(fio::Mat3i::identity(), {0, 0, 0}, s);
  get_trasfm_symbol(fio::Mat3i::identity(), {0, 0, 0}, s);
  get_transl_symbol({0, 0, 0}, s);
  write_symtrans_code(2, {0, 0, 0}, s);
  int32_t n;
  Vec3f t;
  read_symtrans_code("_2", n, t);
  EXPECT_EQ(axes_rotation(fio::Mat3i::identity()), 1);
  EXPECT_TRUE(lattice_trans({0.5f, 0.5f, 0}, "C"));
  max_conv_lattice_type(0, {}, s);
  // One check after all the calls is enough, because a routine that cleared or replaced the
  // failure would show here whatever its place in the sequence.
  EXPECT_TRUE(symmetry_error.failed);
  EXPECT_EQ(symmetry_error.text(), " earlier failure");

  // Routines that clear on entry lose it.
  int32_t idx;
  // The failure set before the previous group is still present at this point, so this call needs
  // no new one. Each later call gets its own, since the one before has cleared it.
  searchop(fio::Mat3i::identity(), 1, 36, idx);
  EXPECT_FALSE(symmetry_error.failed);
  symmetry_error.set(" earlier failure");
  latsym("P");
  EXPECT_FALSE(symmetry_error.failed);
  symmetry_error.set(" earlier failure");
  get_laue_str(1, s);
  EXPECT_FALSE(symmetry_error.failed);
  symmetry_error.set(" earlier failure");
  fio::Mat3i r;
  float f;
  read_msymm("u,v,w,1", r, f);
  EXPECT_FALSE(symmetry_error.failed);
  // sym_prod_st leaves what the second read left.
  sym_prod_st("x,y,q", "x,y,z", s);
  // The first text is invalid, but reading the second clears that failure. A caller who needs both
  // texts checked has to read them separately; only a bad second text, as below, stays visible.
  EXPECT_FALSE(symmetry_error.failed);
  sym_prod_st("x,y,z", "x,y,q", s);
  EXPECT_TRUE(symmetry_error.failed);
}
