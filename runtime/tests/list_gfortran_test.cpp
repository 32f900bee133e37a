// List-directed reading and writing compared with gfortran's run time: a generated Fortran
// program reads tricky input lines (repeats, nulls, slashes, quotes over records, bad values)
// and writes random mixes of reals, integers and texts; its results must equal ours item by
// item, status by status and byte for byte. Skipped when gfortran is not installed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <bit>
#include <cstdlib>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/list.h"
#include "runtime/tests/case_table.h"
#include "runtime/tests/gfortran_runner.h"

namespace {

namespace fs = std::filesystem;

using kvgfortran::lines_of;
using kvgfortran::slurp;

// Runs argv[0] (searched on PATH) with its output, standard error included, in out_path;
// the exit status, or -1 when the program could not be started.
int run(const std::vector<std::string>& argv, const std::string& out_path) {
  // The true argument puts standard error into the same file, so compile.txt holds the compiler's
  // diagnostics that compile_and_run shows when a build fails.
  return kvgfortran::run(argv, out_path, true);
}

// The random cases' seed; KV_GFORTRAN_SEED replaces it to explore further cases.
unsigned seed(unsigned fixed) {
  // The variable replaces the seed of both comparisons, whatever value each passes as fixed. A
  // value without leading digits, the empty one included, gives seed 0, not fixed.
  const char* e = std::getenv("KV_GFORTRAN_SEED");
  return e ? static_cast<unsigned>(std::strtoul(e, nullptr, 10)) : fixed;
}

// Each test works in a folder named by process id, so test processes running at once do not share
// files. SetUp probes for the compiler and a skip there keeps the test body from running; TearDown
// empties the place again, as the next test of the process uses the same path.
class Gfortran : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kv_list_gfortran_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    // A compiler that cannot be started gives -1 and one that fails gives its own status, so both
    // lead to the skip.
    if (run({"gfortran", "--version"}, (dir_ / "version.txt").string()) != 0)
      GTEST_SKIP() << "gfortran is not installed: the comparison with its run time is skipped";
  }
  void TearDown() override {
    // With an error_code, remove_all does not throw, so a folder that cannot be removed does not
    // fail the test.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Compiles and runs a Fortran program; its standard output.
  std::string compile_and_run(const std::string& source) {
    // The names are fixed: a second call within one test overwrites the first program and its
    // output.
    fs::path src = dir_ / "prog.f90", exe = dir_ / "prog", log = dir_ / "compile.txt", out = dir_ / "out.txt";
    // The temporary stream is flushed and closed at the end of this statement, before the compiler
    // opens the source.
    std::ofstream(src, std::ios::binary) << source;
    // Free-form source is normally limited to 132 columns. The generated read and write statements
    // put all their items on one line and can be longer.
    int rc = run({"gfortran", "-ffree-line-length-none", "-O0", "-o", exe.string(), src.string()}, log.string());
    EXPECT_EQ(rc, 0) << slurp(log);
    // EXPECT_EQ does not leave the function, so a failed build returns here with an empty text,
    // which the callers must catch before they index into the lines.
    if (rc != 0) return {};
    rc = run({exe.string()}, out.string());
    EXPECT_EQ(rc, 0) << "the generated program failed";
    return slurp(out);
  }
  fs::path dir_;
};

// ---- reading ------------------------------------------------------------------------------

struct ReadCase {
  // True reads the bytes as records of a file, on which several statements go on one after
  // another; false takes them as a single internal record. The field order matters, since
  // read_cases fills the struct by position.
  bool file = true;
  std::string bytes;                              // file contents or the internal record
  std::vector<std::vector<std::string>> statements;  // target types: i4 r4 r8 l4 aN
  bool logical_preset = true;
};

// Anything that is not one of the four numeric or logical names is taken as a text with its length
// after the first letter: "a10" gives character(len=10). A new type name needs a line of its own
// here, or it silently becomes a text.
std::string fortran_type(const std::string& t) {
  if (t == "i4") return "integer(4)";
  if (t == "r4") return "real(4)";
  if (t == "r8") return "real(8)";
  if (t == "l4") return "logical(4)";
  return "character(len=" + t.substr(1) + ")";
}

// Lines the Fortran program prints for one statement's targets, built here from our own read.
void print(const kvcase::TargetSet& t, std::string& out) {
  // Values lie in one vector per type, and slot[k] is the place of target k within the vector of
  // its type. The layout must match the write statements of fortran_read_program line for line.
  for (std::size_t k = 0; k < t.types.size(); ++k) {
    const auto& ty = t.types[k];
    const std::size_t s = t.slot[k];
    // Reals are shown as the integer of their bits, so the comparison is exact and tells -0.0 from
    // 0.0: 1.0 in r4 gives 1065353216. NaN is a word, because its sign and payload bits are not
    // compared. Brackets make a text's trailing blanks visible.
    if (ty == "i4") out += std::to_string(t.ints[s]);
    else if (ty == "r4") out += std::isnan(t.reals4[s]) ? "NaN" : std::to_string(std::bit_cast<int32_t>(t.reals4[s]));
    else if (ty == "r8") out += std::isnan(t.reals8[s]) ? "NaN" : std::to_string(std::bit_cast<int64_t>(t.reals8[s]));
    else if (ty == "l4") out += t.logicals[s] ? "T" : "F";
    else out += "[" + t.texts[s] + "]";
    out += "\n";
  }
}

// Gives each case a subroutine with its own variables, called in case order, so the output can be
// matched by position alone. Target k of statement s is the variable vS_K, for example v1_0 for
// the first target of the second statement.
std::string fortran_read_program(const std::vector<ReadCase>& cases, const fs::path& dir) {
  std::string p = "program lr\n  implicit none\n";
  for (std::size_t c = 0; c < cases.size(); ++c) p += "  call c" + std::to_string(c) + "()\n";
  p += "contains\n";
  for (std::size_t c = 0; c < cases.size(); ++c) {
    const ReadCase& rc = cases[c];
    // The same name is built in ListDirectedReads, which writes the input files before the program
    // runs.
    std::string path = (dir / ("in" + std::to_string(c) + ".txt")).string();
    p += "  subroutine c" + std::to_string(c) + "()\n    integer :: ios\n    character(len=200) :: msg\n";
    // The record is as long as the bytes, so no trailing blanks are added that the internal read
    // on our side would not see.
    if (!rc.file) p += "    character(len=" + std::to_string(rc.bytes.size()) + ") :: rec\n";
    for (std::size_t s = 0; s < rc.statements.size(); ++s)
      for (std::size_t k = 0; k < rc.statements[s].size(); ++k)
        p += "    " + fortran_type(rc.statements[s][k]) + " :: v" + std::to_string(s) + "_" + std::to_string(k) + "\n";
    if (rc.file) {
      p += "    open(10, file='" + path + "', status='old')\n";
    } else {
      // Stream access without formatting brings the exact bytes into rec. Quotes, tabs and bytes
      // above 127 therefore need no escaping in the generated source.
      p += "    open(11, file='" + path + "', status='old', access='stream', form='unformatted')\n";
      p += "    read(11) rec\n    close(11)\n";
    }
    for (std::size_t s = 0; s < rc.statements.size(); ++s) {
      std::string args;
      for (std::size_t k = 0; k < rc.statements[s].size(); ++k) {
        std::string v = "v";
        v += std::to_string(s) + "_" + std::to_string(k);
        const auto& ty = rc.statements[s][k];
        // A null value, or an item after a slash, leaves its variable as it was, so the preset
        // shows up in the output. The presets must equal those a TargetSet starts with, or
        // untouched items would count as mismatches.
        if (ty == "i4") p += "    " + v + " = -1234567\n";
        else if (ty == "r4") p += "    " + v + " = -9876.5\n";
        else if (ty == "r8") p += "    " + v + " = -98765.4321d0\n";
        else if (ty == "l4") p += "    " + v + std::string(rc.logical_preset ? " = .true.\n" : " = .false.\n");
        else p += "    " + v + " = repeat('#', len(" + v + "))\n";
        args += (k ? ", " : "") + v;
      }
      // A successful read does not define iomsg, so without this the message of an earlier failed
      // statement would be printed again.
      p += "    msg = ''\n";
      p += std::string("    read(") + (rc.file ? "10" : "rec") + ", *, iostat=ios, iomsg=msg) " + args + "\n";
      // Status first, then the message, then one line per target: the block layout that our_read
      // builds.
      p += "    write(*,'(i0)') ios\n    write(*,'(a)') trim(msg)\n";
      for (std::size_t k = 0; k < rc.statements[s].size(); ++k) {
        std::string v = "v";
        v += std::to_string(s) + "_" + std::to_string(k);
        const auto& ty = rc.statements[s][k];
        // Only a NaN differs from itself, which gives the word NaN as in print; otherwise transfer
        // yields the bits as an integer of the same size.
        if (ty == "i4") p += "    write(*,'(i0)') " + v + "\n";
        else if (ty == "r4")
          p += "    if (" + v + " /= " + v +
              ") then\n      write(*,'(a)') 'NaN'\n    else\n      write(*,'(i0)') transfer(" + v +
              ", 0_4)\n    end if\n";
        else if (ty == "r8")
          p += "    if (" + v + " /= " + v +
              ") then\n      write(*,'(a)') 'NaN'\n    else\n      write(*,'(i0)') transfer(" + v +
              ", 0_8)\n    end if\n";
        else if (ty == "l4") p += "    write(*,'(l1)') " + v + "\n";
        else p += "    write(*,'(3a)') '[', " + v + ", ']'\n";
      }
    }
    if (rc.file) p += "    close(10)\n";
    p += "  end subroutine\n";
  }
  p += "end program\n";
  return p;
}

// Our results for a case, in the program's output layout: one block of lines per statement.
std::vector<std::string> our_read(const ReadCase& rc) {
  // One reader serves all statements of a file case, so the second statement goes on where the
  // first left off. An internal read would start again at the beginning of the bytes, but
  // read_cases gives internal cases a single statement.
  std::vector<std::string> blocks;
  fio::LineReader reader = fio::LineReader::from_text(rc.bytes);
  for (const auto& types : rc.statements) {
    // Texts are preset to '#', as the Fortran program presets them.
    kvcase::TargetSet t(types, rc.logical_preset, '#');
    fio::InTargets targets = t.targets();
    fio::Status st = rc.file ? fio::read_list(reader, targets) : fio::read_list(rc.bytes, targets);
    // The message line is present even when empty, as the program prints an empty line for a blank
    // msg.
    std::string out = std::to_string(st.code) + "\n" + st.message + "\n";
    print(t, out);
    blocks.push_back(out);
  }
  return blocks;
}

// Where we depart from gfortran on purpose, the case is not compared:
//  - a '/' that is the first non-blank of a later record and is followed directly by a value:
//    gfortran still reads that value into the current item; here the slash ends the list;
//  - a statement after one that failed or met the end of the file: gfortran continues in
//    the middle of the failing record or refuses to read after the end; here the next
//    statement starts at the next record (only the first statements are compared).
//  - a value that starts with a point and has digits and '*' after it (".2*7", ".*3"):
//    gfortran takes it for a repeat count (".*3" even stores 3); here it is a bad real.
bool point_repeat(const std::string& b) {
  // Only a position at the start or just after a separator can begin a value. In ".2*7" the point
  // is at 0, the digits end at 2 and the '*' there gives true; "1.2*7" gives false, as its point
  // follows a digit. Quotes are not looked at, so a match inside a quoted text also leaves the
  // case out.
  const std::string seps = " \t\r\n,;/";
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (i > 0 && seps.find(b[i - 1]) == std::string::npos) continue;
    std::size_t j = i;
    if (j < b.size() && (b[j] == '+' || b[j] == '-')) ++j;
    if (j >= b.size() || b[j] != '.') continue;
    ++j;
    while (j < b.size() && b[j] >= '0' && b[j] <= '9') ++j;
    if (j < b.size() && b[j] == '*') return true;
  }
  return false;
}

// Looks after each line end, so a slash in the first record does not count. "1\n /x" gives true;
// "1\n/ 4" gives false, because a separator follows the slash.
bool slash_then_value_after_record_end(const std::string& b) {
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (b[i] != '\n') continue;
    std::size_t j = i + 1;
    while (j < b.size() && (b[j] == ' ' || b[j] == '\t')) ++j;
    if (j + 1 < b.size() && b[j] == '/' && std::string(" \t\r\n,;/").find(b[j + 1]) == std::string::npos)
      return true;
  }
  return false;
}

// The position of a case in the result names its input file and its subroutine. Hand-picked lines
// come first, then 400 random ones that depend on the seed.
std::vector<ReadCase> read_cases() {
  std::vector<ReadCase> v;
  auto add = [&](bool file, std::string bytes, std::vector<std::vector<std::string>> st, bool preset = true) {
    v.push_back({file, std::move(bytes), std::move(st), preset});
  };
  // Hand-picked lines.
  add(true, "1\n,2\n", {{"i4", "i4", "i4"}});
  add(true, "1,\n,2\n", {{"i4", "i4", "i4"}});
  add(true, "1 2 3*\n4\n", {{"i4", "i4", "i4"}});
  add(true, "2*5 7\n", {{"i4", "r4", "i4"}});
  add(true, "2*1.5\n", {{"r4", "r8"}});
  add(true, "2*abcdefgh\n", {{"a3", "a6"}});
  add(true, "'ab''\n'cd' e f\n", {{"a10", "a10", "a10"}});
  add(true, "'abc'\ndef ghi\n", {{"a10", "a10", "a10"}});
  add(true, "'abc\n", {{"a10", "a10"}});
  add(true, "tx/f t\n", {{"l4", "l4"}});
  add(true, ".t./ f\n", {{"l4", "l4"}});
  // The first statement takes 1 and 2, and the 3 left in its record is dropped. The second starts
  // at the next record, reads 4 and meets the end of the file on its second item.
  add(true, "1 2 3\n4\n", {{"i4", "i4"}, {"i4", "i4"}});
  add(true, "1 /\n4 5\n", {{"i4", "i4"}, {"i4"}});
  add(true, "\n\n  \n7\n", {{"i4"}});
  add(true, "1 2\r\n3\r\n", {{"i4", "i4", "i4"}});
  add(false, "99999999999*5 1", {{"i4", "i4"}});
  add(false, "0*ab x", {{"a4", "a4"}});
  add(false, "1.5-2 1.5+", {{"r4", "r4"}});
  add(false, ".e5 1", {{"r4", "r4"}});
  add(false, "NaN(x) -inf +Infinity", {{"r4", "r8", "r4"}});
  // The first value is 1 + 2^-24, exactly halfway between 1 and the next float, so it tests
  // rounding to even. The second is 2^24 + 1, which a double holds exactly and a float cannot.
  add(false, "1.000000059604644775390625 16777217", {{"r4", "r8"}});
  add(false, "0.1e-44 -1e-50 1e39", {{"r4", "r4", "r4"}});
  // The smallest 32-bit integer fits; the second value is one above the largest.
  add(false, "-2147483648 2147483648", {{"i4", "i4"}});
  add(false, "2*2*x y", {{"a6", "a6", "a6"}});
  add(false, "12 t", {{"l4", "l4"}}, false);
  for (const char* t : {"tx ,f t", "tx,f t", "t ,f t", ".tx ,f t", "t. ,f t", "tx/ ,f t", "tx  f t", "tx ;f t",
                        ".tx. ,f t", "tx\t,f t"})
    add(false, t, {{"l4", "l4", "l4"}}, false);
  add(true, ",2 3\n", {{"i4", "i4", "i4"}});
  add(true, "\n,2 3\n", {{"i4", "i4", "i4"}});
  add(true, "1\n;2 3\n", {{"i4", "i4", "i4"}});
  add(true, "1;\n;2 3\n", {{"i4", "i4", "i4"}});
  add(true, "1 ; 3\n", {{"i4", "i4", "i4"}});
  add(true, "300000000 t\n", {{"l4", "l4"}});
  add(true, "1 200000001*\n", {{"i4", "i4"}});
  // The fourth value lies just above half the smallest positive double, so it rounds up to that
  // double and not to zero. The last one tests the sign of a value that underflows.
  add(false, "123456789012345678901234567890e-20 1e-400 4.9e-324 2.4703282292062328e-324 -1e-400",
      {{"r8", "r8", "r8", "r8", "r8"}});
  // 7.0064923e-46 lies just below half the smallest positive float and rounds to zero.
  // 3.40282357e38 lies just past the point up to which values still round to the largest float.
  add(false, "0.1000000000000000055511151231257827 1.17549435e-38 1.4e-45 7.0064923e-46 3.40282357e38",
      {{"r8", "r4", "r4", "r4", "r4"}});
  // Leading zeros must not count as significant digits, nor make an exponent look large, and the
  // last two exponents do not fit 32 bits.
  add(false, "00000000000000000000001.5 1e0000000000000000000003 1e-99999999999 1e99999999999",
      {{"r4", "r4", "r4", "r4"}});
  // The literal is split after \xc5 because the b that follows is a hexadecimal digit and would be
  // taken into the escape.
  add(false, "a\xc5" "b 'x\ty' \xe9", {{"a4", "a4", "a4"}});

  // Random lines from a vocabulary of values, separators and mistakes.
  const std::vector<std::string> vocab = {
      "1", "-2", "+3", "0", "42", "3*", "2*7", "2*", "1*", "0*5", ",", ", ", " ,", ";", "/", " ", "  ", "\t",
      "'a b'", "'x''y'", "\"q\"", "'abc", "abc", "a'b", "t", ".f.", "false", "x", "1.5", "-.5e-1", "1e3",
      "1.5d-2", "2.5q1", "1.5+2", ".", "1.0.0", "inf", "nan", "-0", "99999999999", "2147483647", "1e40",
      "1e-50", "12abc", "2*'r s'", "3*1.5", "2*x", "!", "*", "T,", "-", "1.", ".5", "2*t", "'", "\"\"", "/x",
      "1*'a'", "2*.t.", "'a''", "''''", "\"a\"\"b\"", "1,2", "T/", ".5e", "+.5", "-inf", "1.5Q-1",
      "2*-3", "3*,", "t.", "f'", "x*2", ";;", ",,", " / ", "2*\"p q\"", "1d", "0.0", "-0.0", "1e+", "e", "+"};
  const std::vector<std::string> types = {"i4", "r4", "r8", "l4", "a4", "a10"};
  std::mt19937 rng(seed(20261226));
  // All random choices draw from one generator in turn, so adding or moving a draw changes every
  // later case of the same seed. The count n must not be 0.
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  for (int c = 0; c < 400; ++c) {
    ReadCase rc;
    rc.file = c % 2 == 0;
    std::size_t ntok = 1 + pick(7);
    for (std::size_t t = 0; t < ntok; ++t) {
      // A file case gets a line end before about one token in six, a quarter of them with a
      // carriage return. Otherwise a blank goes in two times out of three; without it tokens join
      // into new ones, as "1" and "2*7" into "12*7".
      if (rc.file && pick(6) == 0) rc.bytes += pick(4) == 0 ? "\r\n" : "\n";
      else if (!rc.bytes.empty() && pick(3) != 0) rc.bytes += " ";
      rc.bytes += vocab[pick(vocab.size())];
    }
    if (rc.file) rc.bytes += "\n";
    if (rc.bytes.empty()) rc.bytes = " ";
    // Only file cases can have two statements, as an internal record has no next record to go on
    // with.
    std::size_t nst = rc.file && pick(4) == 0 ? 2 : 1;
    for (std::size_t s = 0; s < nst; ++s) {
      std::vector<std::string> st;
      std::size_t n = 1 + pick(4);
      for (std::size_t k = 0; k < n; ++k) st.push_back(types[pick(types.size())]);
      rc.statements.push_back(st);
    }
    rc.logical_preset = pick(2) == 0;
    v.push_back(rc);
  }
  return v;
}

// Line ends, returns and tabs are escaped so that the failing input stays on one line of the
// report; other bytes pass unchanged.
std::string shown(const std::string& s) {
  std::string r;
  for (char c : s) {
    if (c == '\n') r += "\\n";
    else if (c == '\r') r += "\\r";
    else if (c == '\t') r += "\\t";
    else r.push_back(c);
  }
  return r;
}

TEST_F(Gfortran, ListDirectedReads) {
  std::vector<ReadCase> cases = read_cases();
  // Internal cases need their file too: the program loads rec from it.
  for (std::size_t c = 0; c < cases.size(); ++c)
    std::ofstream(dir_ / ("in" + std::to_string(c) + ".txt"), std::ios::binary) << cases[c].bytes;
  std::string out = compile_and_run(fortran_read_program(cases, dir_));
  ASSERT_FALSE(out.empty());
  std::vector<std::string> theirs = lines_of(out);
  // The first line of the program's output not yet matched to a statement of ours.
  std::size_t at = 0;
  int mismatches = 0;
  int compared = 0;
  for (const ReadCase& rc : cases) {
    std::vector<std::string> ours, ref;
    // A case with a deliberate difference is still read by our side, since the number of its lines
    // is needed to step over the program's.
    bool skip_rest = (rc.file && slash_then_value_after_record_end(rc.bytes)) || point_repeat(rc.bytes);
    for (const std::string& block : our_read(rc)) {
      std::vector<std::string> ol = lines_of(block);
      ASSERT_LE(at + ol.size(), theirs.size());
      std::vector<std::string> tl(theirs.begin() + static_cast<std::ptrdiff_t>(at),
                                  theirs.begin() + static_cast<std::ptrdiff_t>(at + ol.size()));
      // Must come before the skip: without it, each later case would be compared with the wrong
      // lines.
      at += ol.size();
      if (skip_rest) continue;
      ours.insert(ours.end(), ol.begin(), ol.end());
      ref.insert(ref.end(), tl.begin(), tl.end());
      // The failing statement itself is compared; only those after it are left out.
      if (ol.front() != "0") skip_rest = true;
      ++compared;
    }
    // Every mismatch is counted, but only the first 20 are written out.
    if (ours != ref && ++mismatches <= 20) {
      std::string a, b, ty;
      for (const auto& l : ref) a += l + " | ";
      for (const auto& l : ours) b += l + " | ";
      for (const auto& st : rc.statements) {
        for (const auto& t : st) ty += t + " ";
        ty += "; ";
      }
      ADD_FAILURE() << (rc.file ? "file " : "internal ") << '"' << shown(rc.bytes) << "\" into " << ty
                    << "\n  gfortran: " << a << "\n  ours:     " << b;
    }
  }
  EXPECT_EQ(mismatches, 0);
  // Lines left over would mean that the two sides disagree on the layout, even if all compared
  // blocks matched.
  EXPECT_EQ(at, theirs.size());
  // Guards against skip rules that grow until hardly any statement is compared.
  EXPECT_GT(compared, 350);
}

// ---- writing ------------------------------------------------------------------------------

struct OutValue {
  // Tells which one of the fields below holds the value. It has no default, so it must be set
  // before fortran_literal or the item building looks at it.
  char type;  // 'i', 'f', 'd', 'l', 'a'
  int32_t i = 0;
  float f = 0;
  double d = 0;
  bool l = false;
  std::string s;
};

// In Fortran the minus is an operator applied to a positive literal, and 2147483648_4 is out of
// range. The smallest value is therefore written as -2147483647 - 1.
std::string int32_literal(int32_t i) {
  return i == INT32_MIN ? "(-2147483647_4-1_4)" : std::to_string(i) + "_4";
}

// Reals go over as their bits, so no decimal conversion on the way can change them: 1.5 as a float
// becomes transfer(1069547520_4, 1.0_4). Texts are quoted as they stand, so they must not contain
// an apostrophe.
std::string fortran_literal(const OutValue& v) {
  switch (v.type) {
    case 'i': return int32_literal(v.i);
    case 'f': return "transfer(" + int32_literal(std::bit_cast<int32_t>(v.f)) + ", 1.0_4)";
    case 'd': {
      // INT64_MIN is the bit pattern of -0.0, so this branch is reached by an ordinary value.
      int64_t b = std::bit_cast<int64_t>(v.d);
      return b == INT64_MIN ? "transfer(-9223372036854775807_8-1_8, 1.0_8)"
                            : "transfer(" + std::to_string(b) + "_8, 1.0_8)";
    }
    case 'l': return v.l ? ".true." : ".false.";
    default: return "'" + v.s + "'";
  }
}

TEST_F(Gfortran, ListDirectedWrites) {
  std::mt19937 rng(seed(122026));
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  // Magnitudes spread over the fixed/exponent boundaries of both precisions.
  auto random_double = [&]() {
    // Arbitrary bit patterns, exact powers of ten from 1e-20 to 1e19 with either sign, values just
    // below a power of ten, and, for half of the draws, plain random values.
    switch (pick(6)) {
      case 0: return std::bit_cast<double>((static_cast<uint64_t>(rng()) << 32) | rng());
      case 1: return std::pow(10.0, static_cast<double>(pick(40)) - 20.0) * (pick(2) ? -1.0 : 1.0);
      // With 3 and 2 drawn as exponents this is (1 - 0.001) * 100 = 99.9. From 17 nines on, the
      // first factor rounds to 1 and the result is the power itself.
      case 2: return (1.0 - std::pow(10.0, -static_cast<double>(1 + pick(18)))) * std::pow(
          10.0, static_cast<double>(pick(20)) - 2.0);
      default: return (unit(rng) - 0.5) * std::pow(10.0, static_cast<double>(pick(24)) - 6.0);
    }
  };
  const std::vector<std::string> words = {"abc", " x", "h-min : ", "", " ", "IER:", "1/2", "a,b"};
  std::vector<std::vector<OutValue>> stmts;
  for (int n = 0; n < 1500; ++n) {
    std::vector<OutValue> st;
    std::size_t k = 1 + pick(5);
    for (std::size_t j = 0; j < k; ++j) {
      OutValue v;
      switch (pick(9)) {
        // The shift by 0 to 30 bits spreads the integers over all widths and keeps their sign.
        case 0: v.type = 'i'; v.i = static_cast<int32_t>(rng()) >> pick(31); break;
        case 1: v.type = 'l'; v.l = pick(2); break;
        case 2: v.type = 'a'; v.s = words[pick(words.size())]; break;
        case 3:
        case 4: {
          v.type = 'd';
          v.d = random_double();
          // Infinite and NaN doubles are replaced, so only the floats below bring such values into
          // the comparison.
          if (!std::isfinite(v.d)) v.d = 1.5;
          break;
        }
        default: {
          v.type = 'f';
          double x = random_double();
          v.f = pick(3) == 0 ? std::bit_cast<float>(static_cast<uint32_t>(rng())) : static_cast<float>(x);
          // About half of the NaNs become zero, which random bits would hardly ever give.
          if (std::isnan(v.f) && pick(2)) v.f = 0.0f;
          break;
        }
      }
      st.push_back(v);
    }
    stmts.push_back(st);
  }
  std::string p = "program lw\n  implicit none\n";
  for (const auto& st : stmts) {
    std::string args;
    for (const auto& v : st) args += (args.empty() ? "" : ", ") + fortran_literal(v);
    p += "  write(*,*) " + args + "\n";
  }
  p += "end program\n";
  std::vector<std::string> theirs = lines_of(compile_and_run(p));
  // Stops here when the build failed and gave no lines, and keeps theirs[n] below within range:
  // each write statement must give exactly one line.
  ASSERT_EQ(theirs.size(), stmts.size());
  int mismatches = 0;
  for (std::size_t n = 0; n < stmts.size(); ++n) {
    fio::OutItems items;
    for (const auto& v : stmts[n]) {
      if (v.type == 'i') fio::add_item(items, v.i);
      else if (v.type == 'f') fio::add_item(items, v.f);
      else if (v.type == 'd') fio::add_item(items, v.d);
      else if (v.type == 'l') fio::add_item(items, fio::Logical(v.l));
      else fio::add_item(items, std::string_view(v.s));
    }
    std::string ours = fio::list_line(items);
    if (ours != theirs[n] && ++mismatches <= 20) {
      std::string args;
      for (const auto& v : stmts[n]) args += fortran_literal(v) + " ";
      ADD_FAILURE() << "items " << args << "\n  gfortran: \"" << theirs[n] << "\"\n  ours:     \"" << ours << "\"";
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
