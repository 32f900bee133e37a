// Differential test against gfortran, the reference run time: thousands of seeded random
// and boundary float and double values are written with a dozen representative formats
// (and list-directed) by a small Fortran program and by our writer, and tricky numeric
// fields are read by both; every line must agree byte for byte. Skipped when gfortran is
// not on PATH.
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <sstream>

#include "runtime/format.h"
#include "runtime/list.h"
#include "runtime/tests/gfortran_runner.h"

namespace {

namespace fs = std::filesystem;

using kvgfortran::find_on_path;
using kvgfortran::read_lines;
using kvgfortran::run;

const std::vector<std::string> kRealFormats = {"(f10.4)", "(f8.2)",  "(f15.7)", "(f6.0)",  "(e12.5)",
                                               "(e15.8)", "(e10.3)", "(g10.3)", "(g12.5)", "(g14.6)",
                                               "(g15.8)", "(g18.8)", "(g11.4)", "(es13.5)", "(d12.4)",
                                               // narrow fields, long decimals, exponent widths
                                               "(f4.1)", "(f3.0)", "(e9.2)", "(g8.1)", "(g9.2)", "(f20.15)",
                                               "(e12.4e3)", "(g13.4e3)", "(es10.2e1)"};
const std::vector<std::string> kIntFormats = {"(i6)", "(i11)", "(i8.6)", "(i3)"};

template <class T>
std::vector<T> sample_values(std::mt19937_64& rng, int n_random) {
  using Bits = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
  std::vector<T> v;
  const T specials[] = {T(0), -T(0), T(1), T(-1), T(0.1), T(0.5), T(9.995), T(99999.5), T(0.0999996),
                        T(9.99995), T(0.09995), T(2.5), T(0.125), T(0.375), T(-0.5), T(1e10), T(123456.7)};
  for (T x : specials) v.push_back(x);
  v.push_back(std::numeric_limits<T>::max());
  v.push_back(-std::numeric_limits<T>::max());
  v.push_back(std::numeric_limits<T>::min());
  v.push_back(std::numeric_limits<T>::denorm_min());
  v.push_back(std::numeric_limits<T>::infinity());
  v.push_back(-std::numeric_limits<T>::infinity());
  v.push_back(std::numeric_limits<T>::quiet_NaN());
  const int maxexp = sizeof(T) == 4 ? 38 : 120;
  // Powers of ten, the G thresholds 10^k (1 - 0.5/10^d), and their neighbours.
  for (int k = -maxexp; k <= maxexp; ++k) {
    T p = static_cast<T>(std::pow(10.0L, static_cast<long double>(k)));
    for (T x : {p, std::nextafter(p, T(0)), std::nextafter(p, std::numeric_limits<T>::infinity())}) {
      v.push_back(x);
      v.push_back(-x);
    }
    if (k < -14 || k > 14) continue;
    for (int d = 1; d <= 17; ++d) {
      T t = static_cast<T>(std::pow(10.0L, static_cast<long double>(k)) * (1.0L - 0.5L / std::pow(10.0L, d)));
      v.push_back(t);
      v.push_back(std::nextafter(t, T(0)));
      v.push_back(std::nextafter(t, std::numeric_limits<T>::infinity()));
    }
  }
  std::uniform_int_distribution<Bits> bits;
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<int> small(0, 9);
  for (int i = 0; i < n_random; ++i) {
    T x;
    switch (i % 4) {
      case 0:  // any finite bit pattern
        do x = std::bit_cast<T>(bits(rng)); while (!std::isfinite(x));
        break;
      case 1:  // log-uniform over the range listings print
        x = static_cast<T>(std::pow(10.0, unit(rng) * 24.0 - 12.0));
        break;
      case 2: {  // short decimals, ties of F and E rounding among them
        int64_t m = static_cast<int64_t>(unit(rng) * 2000000.0);
        x = static_cast<T>(static_cast<double>(m) / std::pow(10.0, small(rng)));
        break;
      }
      default: {  // exact binary halves: ties to even
        int64_t m = static_cast<int64_t>(unit(rng) * 100000.0);
        x = static_cast<T>((static_cast<double>(m) + 0.5) / std::pow(2.0, small(rng)));
      }
    }
    if (unit(rng) < 0.4) x = -x;
    v.push_back(x);
  }
  return v;
}

std::string fortran_list(const std::vector<std::string>& fmts) {
  std::string s;
  for (std::size_t i = 0; i < fmts.size(); ++i) {
    s += (i ? ", " : "") + std::string("'") + fmts[i] + std::string(16 - fmts[i].size(), ' ') + "'";
    if (i % 4 == 3 && i + 1 < fmts.size()) s += " &\n      ";
  }
  return s;
}

// The Fortran side: values arrive as bit patterns, are printed with every format and
// list-directed; then the read cases ("type format" line, text line) report status and bits.
std::string fortran_program() {
  std::string p = R"(program diff
  implicit none
  integer, parameter :: nrf = )" + std::to_string(kRealFormats.size()) +
                  R"(, nif = )" + std::to_string(kIntFormats.size()) + R"(
  character(len=16) :: rf(nrf), ifm(nif)
  character(len=256) :: path, line, text
  integer :: u, n4, n8, ni, nr, i, k, ios, iv
  integer(4) :: b4
  integer(8) :: b8
  real(4) :: x4
  real(8) :: x8
  rf = [character(len=16) :: )" +
                  fortran_list(kRealFormats) + R"(]
  ifm = [character(len=16) :: )" +
                  fortran_list(kIntFormats) + R"(]
  call get_command_argument(1, path)
  open(newunit=u, file=trim(path), status='old', action='read')
  read(u, *) n4, n8, ni, nr
  do i = 1, n4
    read(u, *) b4
    x4 = transfer(b4, x4)
    do k = 1, nrf
      write(*, trim(rf(k))) x4
    end do
    write(*, *) x4
  end do
  do i = 1, n8
    read(u, *) b8
    x8 = transfer(b8, x8)
    do k = 1, nrf
      write(*, trim(rf(k))) x8
    end do
    write(*, *) x8
  end do
  do i = 1, ni
    read(u, *) iv
    do k = 1, nif
      write(*, trim(ifm(k))) iv
    end do
    write(*, *) iv
  end do
  do i = 1, nr
    read(u, '(a)') line
    read(u, '(a)') text
    ios = 0
    if (line(1:2) == 'r4') then
      x4 = -9876.5
      read(text, trim(line(4:)), iostat=ios) x4
      write(*, '(i0,1x,i0)') ios, transfer(x4, b4)
    else if (line(1:2) == 'r8') then
      x8 = -98765.4321d0
      read(text, trim(line(4:)), iostat=ios) x8
      write(*, '(i0,1x,i0)') ios, transfer(x8, b8)
    else
      iv = -1234567
      read(text, trim(line(4:)), iostat=ios) iv
      write(*, '(i0,1x,i0)') ios, iv
    end if
  end do
end program diff
)";
  return p;
}

struct ReadCase {
  std::string type, fmt, text;
};

std::vector<ReadCase> read_cases(std::mt19937_64& rng) {
  std::vector<ReadCase> v;
  const char* fixed[][3] = {
      {"r4", "(f8.3)", "12345678"}, {"r4", "(f8.3)", "  1.5e3 "}, {"r4", "(f8.3)", "1.5+3"},
      {"r4", "(f8.3)", "-1.5-3"},   {"r4", "(f8.3)", " - "},      {"r4", "(f8.3)", "-e5"},
      {"r4", "(f8.3)", "1 2 3 4"},  {"r4", "(f8.3)", "1.5d 2"},   {"r4", "(f8.3)", "1.5q2"},
      {"r4", "(f8.3)", "1e"},       {"r4", "(f8.3)", "1.2.3"},    {"r4", "(f8.3)", "infinity"},
      {"r4", "(f8.3)", "-inf"},     {"r4", "(f8.3)", "nan"},      {"r4", "(f8.0)", "3.4e39"},
      {"r4", "(f8.0)", "1e-46"},    {"r4", "(f8.0)", "1e-40"},    {"r4", "(f8.0)", "-1e-50"},
      {"r8", "(f8.0)", "1e400"},    {"r8", "(f8.0)", "1e-400"},   {"r8", "(f10.0)", "0.1"},
      {"r8", "(e20.3)", "123456789012345678"},                    {"r4", "(f5.7)", "12345"},
      {"r4", "(bz,f6.2)", " 1 2"},  {"r4", "(f6.2)", "1.0(5)"},   {"r4", "(f4.0)", "1,5"},
      {"i4", "(i6)", " -12 3"},     {"i4", "(i11)", "-2147483648"}, {"i4", "(i11)", "2147483648"},
      {"i4", "(i6)", "+"},          {"i4", "(i6)", "12.0"},       {"i4", "(i6)", "1e2"},
      {"i4", "(bz,i6)", " 1 2"},    {"i4", "(i20)", "000000000000000000012"},
      // A sign followed by blanks up to the field's end: the next character decides.
      {"r8", "(f3.0)", "1+ |"},     {"r8", "(f3.0)", "1+ "},      {"r8", "(f4.0)", "1e+ 7"},
      {"r8", "(f4.0)", "12e |"},    {"i4", "(i3)", "-  5"},       {"i4", "(i2)", "- "},
      {"i4", "(i1)", "-"},          {"r4", "(f2.0)", "-."},       {"r4", "(f1.0)", "-"},
      // Exponents beyond four digits, after the implied decimals.
      {"r8", "(f12.0)", "1e-10000"}, {"r8", "(f12.3)", "1e10001"}, {"r8", "(f12.0)", "1e9999"},
      {"r4", "(f12.3)", "1e-9999"},
  };
  for (auto& c : fixed) v.push_back({c[0], c[1], c[2]});
  const char* real_fmts[] = {"(f8.3)", "(f10.0)", "(e12.4)", "(g14.6)", "(d10.2)", "(f5.2)", "(f12.5)"};
  const char* int_fmts[] = {"(i6)", "(i11)", "(i3)"};
  std::uniform_int_distribution<int> pick(0, 99);
  auto digits = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>('0' + pick(rng) % 10));
    return s;
  };
  for (int i = 0; i < 5000; ++i) {
    std::string s;
    if (pick(rng) < 30) s += pick(rng) < 50 ? "-" : "+";
    const bool integer = i % 5 == 0;
    s += digits(pick(rng) % (integer ? 12 : 9));
    if (!integer && pick(rng) < 60) s += "." + digits(pick(rng) % 6);
    if (!integer && pick(rng) < 40) {
      const char* letters[] = {"e", "E", "d", "D", "q", "", "e+", "e-", "D-", "+", "-"};
      s += letters[pick(rng) % 11];
      s += digits(pick(rng) % 4);
    }
    if (pick(rng) < 8) s.insert(static_cast<std::size_t>(pick(rng)) % (s.size() + 1), 1, "a,.x-"[pick(rng) % 5]);
    for (int b = pick(rng) % 4; b > 0; --b) s.insert(static_cast<std::size_t>(pick(rng)) % (s.size() + 1), 1, ' ');
    if (integer) {
      v.push_back({"i4", int_fmts[pick(rng) % 3], s});
    } else {
      v.push_back({pick(rng) < 50 ? "r4" : "r8", real_fmts[pick(rng) % 7], s});
    }
  }
  return v;
}

// A random format list, its parts separated by commas: 1 to max_parts parts and then more
// until one of them is a data descriptor. part(r, data) makes one part from a number r
// from 0 to 99, drawn for it, and sets data when the part holds a data descriptor.
std::string format_list(std::mt19937_64& rng, int max_parts, const std::function<std::string(int, bool&)>& part) {
  std::uniform_int_distribution<int> pick(0, 99);
  std::string out;
  bool data = false;
  const int n = 1 + pick(rng) % max_parts;
  for (int i = 0; i < n || !data; ++i) {
    const int r = pick(rng);
    if (i) out += ',';
    out += part(r, data);
  }
  return out;
}

// A group around the list that inner makes, with a repeat count 1 to 3 or none.
std::string group(std::mt19937_64& rng, const std::function<std::string()>& inner) {
  std::uniform_int_distribution<int> pick(0, 99);
  std::string g;
  if (pick(rng) < 60) g = std::to_string(1 + pick(rng) % 3);
  g += "(" + inner() + ")";
  return g;
}

// Lines shown in one message: each in brackets, so that blanks at their ends can be seen.
std::string bracketed(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& x : lines) s += "[" + x + "]";
  return s;
}

// Random layouts: formats built from data descriptors, X, T, TL, TR, "/", literals and
// nested repeat groups, with integer or character items (0 to 12 of them), exercise
// positioning, overwriting, reversion and the stop rule. Every group holds a data
// descriptor, so reversion always finds one. Each position edit is followed directly by
// a data descriptor or a literal: several moves in a row before any output make the
// reference run time accumulate its pending moves erratically (it can even emit NUL
// bytes), which is not a layout any format of ours relies on.
struct LayoutCase {
  bool ints = true;
  std::string fmt;
  std::vector<int32_t> iv;
  std::vector<std::string> sv;
};

std::string gen_list(std::mt19937_64& rng, int depth, bool ints) {
  std::uniform_int_distribution<int> pick(0, 99);
  return format_list(rng, 5, [&](int r, bool& data) {
    std::string item;
    if (r < 45) {
      data = true;
      if (pick(rng) < 20) item += std::to_string(2 + pick(rng) % 2);
      if (ints) {
        const int w = 1 + pick(rng) % 6;
        if (pick(rng) < 15) item += "g" + std::to_string(w + 2) + ".3";
        else item += "i" + std::to_string(w) + (pick(rng) < 25 ? "." + std::to_string(pick(rng) % (w + 1)) : "");
      } else {
        item += pick(rng) < 40 ? "a" : "a" + std::to_string(1 + pick(rng) % 8);
      }
    } else if (r < 75) {
      if (r < 55) item = std::to_string(1 + pick(rng) % 6) + "x";
      else if (r < 63) item = "t" + std::to_string(1 + pick(rng) % 40);
      else if (r < 70) item = "tl" + std::to_string(1 + pick(rng) % 10);
      else item = "tr" + std::to_string(1 + pick(rng) % 6);
      if (pick(rng) < 25) {
        item += pick(rng) < 50 ? ",'ab'" : ",'-'";
      } else {
        data = true;
        item += ints ? ",i" + std::to_string(1 + pick(rng) % 5) : (
            pick(rng) < 50 ? ",a" : ",a" + std::to_string(1 + pick(rng) % 8));
      }
    } else if (r < 82) {
      item = pick(rng) < 30 ? "2/" : "/";
    } else if (r < 88) {
      const char* lits[] = {"'ab'", "' '", "'x''y'", "'-- '", "\"q\""};
      item = lits[pick(rng) % 5];
    } else if (depth < 3) {
      item = group(rng, [&] { return gen_list(rng, depth + 1, ints); });
      data = true;  // every group holds a data descriptor
    } else {
      item = ints ? "i3" : "a";
      data = true;
    }
    return item;
  });
}

std::vector<LayoutCase> layout_cases(std::mt19937_64& rng, int n) {
  std::vector<LayoutCase> v;
  std::uniform_int_distribution<int> pick(0, 99);
  std::uniform_int_distribution<int32_t> ival(-99999, 999999);
  const std::string alphabet = "abcdefgXYZ0123 ";
  for (int c = 0; c < n; ++c) {
    LayoutCase lc;
    lc.ints = c % 2 == 0;
    lc.fmt = "(" + gen_list(rng, 1, lc.ints) + ")";
    const int items = pick(rng) % 13;
    for (int k = 0; k < items; ++k) {
      if (lc.ints) {
        lc.iv.push_back(ival(rng) >> (pick(rng) % 20));
      } else {
        std::string t;
        for (int m = pick(rng) % 9; m > 0; --m) t.push_back(
            alphabet[static_cast<std::size_t>(pick(rng)) % alphabet.size()]);
        lc.sv.push_back(t);
      }
    }
    v.push_back(std::move(lc));
  }
  return v;
}

// Random read layouts over an array of six 30-character records (an internal file of
// several records): I and A fields with X, T, TL, TR, "/", groups and reversion.
struct ReadLayoutCase {
  bool ints = true;
  std::string fmt;
  int n = 0;
  std::vector<std::string> recs;
};

std::string gen_read_list(std::mt19937_64& rng, int depth, bool ints) {
  std::uniform_int_distribution<int> pick(0, 99);
  return format_list(rng, 4, [&](int r, bool& data) {
    std::string item;
    if (r < 50 || depth >= 3) {
      data = true;
      if (pick(rng) < 20) item += std::to_string(2 + pick(rng) % 2);
      item += ints ? "i" + std::to_string(1 + pick(rng) % 6) : (
          pick(rng) < 30 ? "a" : "a" + std::to_string(1 + pick(rng) % 9));
    } else if (r < 60) {
      item = std::to_string(1 + pick(rng) % 6) + "x";
    } else if (r < 70) {
      item = "t" + std::to_string(1 + pick(rng) % 34);
    } else if (r < 77) {
      item = "tl" + std::to_string(1 + pick(rng) % 10);
    } else if (r < 82) {
      item = "tr" + std::to_string(1 + pick(rng) % 6);
    } else if (r < 88) {
      item = pick(rng) < 30 ? "2/" : "/";
    } else {
      item = group(rng, [&] { return gen_read_list(rng, depth + 1, ints); });
      data = true;
    }
    return item;
  });
}

std::vector<ReadLayoutCase> read_layout_cases(std::mt19937_64& rng, int n) {
  std::vector<ReadLayoutCase> v;
  std::uniform_int_distribution<int> pick(0, 99);
  for (int c = 0; c < n; ++c) {
    ReadLayoutCase lc;
    lc.ints = c % 2 == 0;
    lc.fmt = "(" + gen_read_list(rng, 1, lc.ints) + ")";
    lc.n = pick(rng) % 11;
    for (int k = 0; k < 6; ++k) {
      std::string rec;
      for (int m = 0; m < 30; ++m) {
        const int q = pick(rng);
        rec.push_back(q < 25 ? ' ' : q < 97 ? static_cast<char>('0' + q % 10) : static_cast<char>('a' + q % 26));
      }
      lc.recs.push_back(rec);
    }
    v.push_back(std::move(lc));
  }
  return v;
}

const char* kReadLayoutProgram = R"(program readlayouts
  implicit none
  character(len=30) :: recs(6)
  character(len=6) :: cv(12)
  integer :: iv(12), u, nc, c, n, k, ios
  character(len=1) :: kind
  character(len=400) :: fmt, line
  call get_command_argument(1, line)
  open(newunit=u, file=trim(line), status='old', action='read')
  read(u, *) nc
  do c = 1, nc
    read(u, '(a1,1x,i3)') kind, n
    read(u, '(a)') fmt
    do k = 1, 6
      read(u, '(a)') recs(k)
    end do
    iv = -777
    cv = 'ZZZZZZ'
    if (kind == 'i') then
      read(recs, trim(fmt), iostat=ios) (iv(k), k = 1, n)
      write(*, '(i0)') ios
      do k = 1, n
        write(*, '(i0)') iv(k)
      end do
    else
      read(recs, trim(fmt), iostat=ios) (cv(k), k = 1, n)
      write(*, '(i0)') ios
      do k = 1, n
        write(*, '(a)') cv(k)
      end do
    end if
  end do
end program readlayouts
)";

// Format texts built from the descriptors the runtime offers, with the slips a hand-edited
// file or a run-time build can bring (a missing or zero width or count, doubled or stray
// commas, a missing period, a width of zero): each must be accepted or refused as gfortran
// does. Parentheses and quotes always balance (gfortran loops on an unclosed format). Left
// out: what gfortran takes as an extension the runtime does not offer (F without a width,
// as in "fx" or "f.2", and L0 or an exponent width 0, which blanks between pieces could
// form) and repeat counts beyond 10^8, which the runtime refuses so that a
// damaged file cannot make it loop.
std::vector<std::string> acceptance_texts(std::mt19937_64& rng, int n) {
  const std::vector<std::string> good =
      {"i3",   "i4.2", "i0",    "f8.2", "f0.3", "f6.0",   "e12.4", "e12.4e3", "es10.3",
                                         "d10.2", "g10.3", "g12.5e2", "a",  "a5",  "l2",    "2x",      "x",
                                         "t5",   "tl2",  "tr3",   "/",    "2/",  ":",     "'lit'", "\"q\"\"q\"", "''",
                                         "bn",   "bz",   "$",     "3i4",  "2f10.4", "10a1"};
  const std::vector<std::string> slips = {"i",  "f10", "f10.", "e12", "g10", "a0",  "0i4", "0x",  "t0",   "tl0", "i3.",
                                          ".5", "3",   "i-3", "e10.0", "g10.0", "d10.0", "3t5", "2'x'", "i4.5",
                                          "i0.3", "x3",  "e12.4e)", "i3.3", "i2 2", "e12.4es10.3"};
  const std::vector<std::string> seps = {",", ",", ",", "", " ", ",,", " , "};
  std::vector<std::string> v;
  for (int k = 0; k < n; ++k) {
    std::function<std::string(int)> list = [&](int depth) {
      std::string s;
      const int items = 1 + int(rng() % 4);
      for (int j = 0; j < items; ++j) {
        if (j) s += seps[rng() % seps.size()];
        const unsigned r = unsigned(rng() % 20);
        if (r < 2 && depth < 3) s += (rng() % 2 ? std::to_string(1 + rng() % 4) : std::string()) + "(" +
            list(depth + 1) + ")";
        else if (r < 4) s += slips[rng() % slips.size()];
        else s += good[rng() % good.size()];
      }
      if (rng() % 8 == 0) s += ",";  // a comma before the closing parenthesis
      if (rng() % 16 == 0) s = "," + s;
      return s;
    };
    v.push_back("(" + list(0) + ")");
  }
  return v;
}

// Writes nothing with each text: the status says whether gfortran accepts it (0, or -1
// when its records overrun the buffer).
const char* kAcceptProgram = R"(program accept
  implicit none
  character(200) :: t
  character(400) :: buf(100)
  integer :: u, n, c, ios
  call get_command_argument(1, t)
  open(newunit=u, file=trim(t), status='old')
  read(u, *) n
  do c = 1, n
    read(u, '(a)') t
    write(buf, trim(t), iostat=ios)
    write(*, '(i0)') ios
  end do
end program accept
)";

const char* kLayoutProgram = R"(program layouts
  implicit none
  type t_s
    character(len=:), allocatable :: s
  end type
  type(t_s) :: it(20)
  integer :: iv(20), u, nc, c, n, k, ln
  character(len=1) :: kind
  character(len=400) :: fmt, line
  call get_command_argument(1, line)
  open(newunit=u, file=trim(line), status='old', action='read')
  read(u, *) nc
  do c = 1, nc
    read(u, '(a1,1x,i3)') kind, n
    read(u, '(a)') fmt
    if (kind == 'i') then
      do k = 1, n
        read(u, *) iv(k)
      end do
      write(*, trim(fmt)) (iv(k), k = 1, n)
    else
      do k = 1, n
        read(u, *) ln
        read(u, '(a)') line
        it(k)%s = line(1:ln)
      end do
      write(*, trim(fmt)) (it(k)%s, k = 1, n)
    end if
    write(*, '(a)') '@@'
  end do
end program layouts
)";

class GfortranDiff : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gfortran_ = find_on_path("gfortran");
    if (gfortran_.empty()) return;
    // KV_SEED=<n> runs the comparison on another sample.
    std::mt19937_64 rng(std::getenv("KV_SEED") ? std::strtoull(std::getenv("KV_SEED"), nullptr, 10) : 20261226);
    f4_ = sample_values<float>(rng, 9000);
    f8_ = sample_values<double>(rng, 9000);
    std::uniform_int_distribution<int32_t> idist(
        std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    ints_ = {0, 1, -1, 5, -5, 99, 100, 999, -99, -100, 123456, -12345, 99999999, 2147483647, -2147483647,
             std::numeric_limits<int32_t>::min()};
    for (int i = 0; i < 500; ++i) ints_.push_back(idist(rng) >> (i % 31));
    reads_ = read_cases(rng);

    std::string tmpl = (fs::temp_directory_path() / "kv_gfortran_XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) return;
    dir_ = tmpl;
    {
      std::ostringstream d;
      d << f4_.size() << ' ' << f8_.size() << ' ' << ints_.size() << ' ' << reads_.size() << '\n';
      for (float x : f4_) d << static_cast<int32_t>(std::bit_cast<uint32_t>(x)) << '\n';
      for (double x : f8_) d << static_cast<int64_t>(std::bit_cast<uint64_t>(x)) << '\n';
      for (int32_t x : ints_) d << x << '\n';
      for (const auto& r : reads_) d << r.type << ' ' << r.fmt << '\n' << r.text << '\n';
      if (!run_reference("diff", fortran_program(), d.str(), out_, "gfortran failed to compile the reference program",
                         "the reference program failed"))
        return;
    }

    layouts_ = layout_cases(rng, 2000);
    {
      std::ostringstream d;
      d << layouts_.size() << '\n';
      for (const auto& c : layouts_) {
        const std::size_t n = c.ints ? c.iv.size() : c.sv.size();
        d << (c.ints ? 'i' : 'a') << ' ' << n << '\n' << c.fmt << '\n';
        for (int32_t x : c.iv) d << x << '\n';
        for (const auto& t : c.sv) d << t.size() << '\n' << t << '\n';
      }
      const std::string failure = "the layout reference program failed";
      if (!run_reference("layouts", kLayoutProgram, d.str(), layout_out_, failure, failure)) return;
    }

    read_layouts_ = read_layout_cases(rng, 2000);
    {
      std::ostringstream d;
      d << read_layouts_.size() << '\n';
      for (const auto& c : read_layouts_) {
        d << (c.ints ? 'i' : 'a') << ' ' << c.n << '\n' << c.fmt << '\n';
        for (const auto& r : c.recs) d << r << '\n';
      }
      const std::string failure = "the read layout reference program failed";
      if (!run_reference("readlayouts", kReadLayoutProgram, d.str(), read_layout_out_, failure, failure)) return;
    }

    accept_ = acceptance_texts(rng, 3000);
    {
      std::ostringstream d;
      d << accept_.size() << '\n';
      for (const auto& t : accept_) d << t << '\n';
      const std::string failure = "the format acceptance reference program failed";
      if (!run_reference("accept", kAcceptProgram, d.str(), accept_out_, failure, failure)) return;
    }
  }
  // Writes a reference program to dir_/<stem>.f90 and its input to dir_/<stem>.txt,
  // compiles it and runs it with the input's path as its argument; its output lines, from
  // dir_/<stem>.out, go to out. On failure compile_error_ says which step failed, in
  // which directory (kept for a look), and false is returned.
  static bool run_reference(const std::string& stem, const std::string& program, const std::string& data,
                            std::vector<std::string>& out, const std::string& compile_failure,
                            const std::string& run_failure) {
    const std::string src = dir_ + "/" + stem + ".f90", exe = dir_ + "/" + stem, input = dir_ + "/" + stem + ".txt",
                      output = dir_ + "/" + stem + ".out";
    std::ofstream(src) << program;
    std::ofstream(input) << data;
    if (run({gfortran_, "-O0", "-o", exe, src}, "") != 0) {
      compile_error_ = compile_failure + " in " + dir_;
      return false;
    }
    if (run({exe, input}, output) != 0) {
      compile_error_ = run_failure + " in " + dir_;
      return false;
    }
    out = read_lines(output);
    return true;
  }
  static void TearDownTestSuite() {
    if (!dir_.empty() && compile_error_.empty()) {
      std::error_code ec;
      fs::remove_all(dir_, ec);
    }
  }
  void SetUp() override {
    if (gfortran_.empty()) GTEST_SKIP() << "gfortran is not on PATH: the differential test needs it";
    ASSERT_TRUE(compile_error_.empty()) << compile_error_;
    const std::size_t per_real = kRealFormats.size() + 1, per_int = kIntFormats.size() + 1;
    ASSERT_EQ(out_.size(), (f4_.size() + f8_.size()) * per_real + ints_.size() * per_int + reads_.size());
  }

  template <class T>
  static std::string hex(T x) {
    std::ostringstream os;
    os << std::hex << std::bit_cast<std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>(x);
    return os.str();
  }

  template <class T>
  static void compare_reals(const std::vector<T>& xs, std::size_t base, bool list) {
    int mismatches = 0;
    const std::size_t per = kRealFormats.size() + 1;
    for (std::size_t i = 0; i < xs.size(); ++i) {
      for (std::size_t k = 0; k <= kRealFormats.size(); ++k) {
        const std::string& want = out_[base + i * per + k];
        std::string got;
        if (k < kRealFormats.size()) {
          if (list) continue;
          got = fio::line(kRealFormats[k], xs[i]);
        } else {
          if (!list) continue;
          got = fio::list_line(xs[i]);
        }
        if (got != want && ++mismatches <= 20)
          ADD_FAILURE() << (k < kRealFormats.size() ? kRealFormats[k] : std::string("*")) << " of " << hex(xs[i])
                        << " (" << static_cast<double>(xs[i]) << "): got \"" << got << "\", gfortran \"" << want
                        << "\"";
      }
    }
    EXPECT_EQ(mismatches, 0);
  }

  static inline std::string gfortran_, dir_, compile_error_;
  static inline std::vector<float> f4_;
  static inline std::vector<double> f8_;
  static inline std::vector<int32_t> ints_;
  static inline std::vector<ReadCase> reads_;
  static inline std::vector<std::string> out_;
  static inline std::vector<LayoutCase> layouts_;
  static inline std::vector<std::string> layout_out_;
  static inline std::vector<ReadLayoutCase> read_layouts_;
  static inline std::vector<std::string> read_layout_out_;
  static inline std::vector<std::string> accept_;
  static inline std::vector<std::string> accept_out_;
};

TEST_F(GfortranDiff, FormattedFloats) { compare_reals(f4_, 0, false); }

TEST_F(GfortranDiff, FormattedDoubles) { compare_reals(f8_, f4_.size() * (kRealFormats.size() + 1), false); }

TEST_F(GfortranDiff, Integers) {
  const std::size_t per = kIntFormats.size() + 1;
  const std::size_t base = (f4_.size() + f8_.size()) * (kRealFormats.size() + 1);
  int mismatches = 0;
  for (std::size_t i = 0; i < ints_.size(); ++i)
    for (std::size_t k = 0; k < kIntFormats.size(); ++k) {
      std::string got = fio::line(kIntFormats[k], ints_[i]);
      const std::string& want = out_[base + i * per + k];
      if (got != want && ++mismatches <= 20)
        ADD_FAILURE() << kIntFormats[k] << " of " << ints_[i] << ": got \"" << got << "\", gfortran \"" << want << "\"";
    }
  EXPECT_EQ(mismatches, 0);
}

TEST_F(GfortranDiff, ListDirected) {
  compare_reals(f4_, 0, true);
  compare_reals(f8_, f4_.size() * (kRealFormats.size() + 1), true);
  const std::size_t per = kIntFormats.size() + 1;
  const std::size_t base = (f4_.size() + f8_.size()) * (kRealFormats.size() + 1);
  int mismatches = 0;
  for (std::size_t i = 0; i < ints_.size(); ++i) {
    std::string got = fio::list_line(ints_[i]);
    const std::string& want = out_[base + i * per + kIntFormats.size()];
    if (got != want && ++mismatches <= 20)
      ADD_FAILURE() << "* of " << ints_[i] << ": got \"" << got << "\", gfortran \"" << want << "\"";
  }
  EXPECT_EQ(mismatches, 0);
}

TEST_F(GfortranDiff, ReadBack) {
  const std::size_t base = (f4_.size() + f8_.size()) * (kRealFormats.size() + 1) +
      ints_.size() * (kIntFormats.size() + 1);
  int mismatches = 0;
  for (std::size_t i = 0; i < reads_.size(); ++i) {
    const ReadCase& r = reads_[i];
    // The Fortran side reads from a 256-character text: the same blanks follow the data.
    std::string text = r.text;
    text.resize(256, ' ');
    fio::Status st;
    std::string value;
    if (r.type == "r4") {
      float x = -9876.5f;
      st = fio::read(text, r.fmt, x);
      value = std::to_string(static_cast<int32_t>(std::bit_cast<uint32_t>(x)));
    } else if (r.type == "r8") {
      double x = -98765.4321;
      st = fio::read(text, r.fmt, x);
      value = std::to_string(static_cast<int64_t>(std::bit_cast<uint64_t>(x)));
    } else {
      int32_t x = -1234567;
      st = fio::read(text, r.fmt, x);
      value = std::to_string(x);
    }
    std::string got = std::to_string(st.code) + " " + value;
    const std::string& want = out_[base + i];
    if (got != want && ++mismatches <= 30)
      ADD_FAILURE() << r.type << " " << r.fmt << " of \"" << r.text << "\": got \"" << got << "\" (" << st.message
                    << "), gfortran \"" << want << "\"";
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace

namespace {

TEST_F(GfortranDiff, RandomLayouts) {
  std::size_t line = 0;
  int mismatches = 0;
  for (const LayoutCase& c : layouts_) {
    std::vector<std::string> want;
    while (line < layout_out_.size() && layout_out_[line] != "@@") want.push_back(layout_out_[line++]);
    ASSERT_LT(line, layout_out_.size()) << "reference output ends early";
    ++line;
    fio::OutItems items;
    for (int32_t x : c.iv) fio::add_item(items, x);
    for (const auto& t : c.sv) fio::add_item(items, std::string_view(t));
    std::vector<std::string> got = fio::format_records(fio::format(c.fmt), items).lines;
    if (got != want && ++mismatches <= 20)
      ADD_FAILURE() << c.fmt << " with " << items.size() << " items: got " << bracketed(got) << ", gfortran "
                    << bracketed(want);
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace

namespace {

TEST_F(GfortranDiff, RandomReadLayouts) {
  std::size_t line = 0;
  int mismatches = 0;
  for (const ReadLayoutCase& c : read_layouts_) {
    ASSERT_LE(line + 1 + static_cast<std::size_t>(c.n), read_layout_out_.size()) << "reference output ends early";
    std::vector<std::string> want(read_layout_out_.begin() + static_cast<std::ptrdiff_t>(line),
                                  read_layout_out_.begin() + static_cast<std::ptrdiff_t>(line) + 1 + c.n);
    line += 1 + static_cast<std::size_t>(c.n);
    fio::LineReader in(c.recs);
    std::vector<int32_t> iv(static_cast<std::size_t>(c.n), -777);
    std::vector<fio::FStr<6>> cv(static_cast<std::size_t>(c.n), fio::FStr<6>("ZZZZZZ"));
    fio::Status st = c.ints ? fio::read(in, c.fmt, iv) : fio::read(in, c.fmt, cv);
    std::vector<std::string> got = {std::to_string(st.code)};
    for (int k = 0; k < c.n; ++k)
      got.push_back(c.ints ? std::to_string(iv[static_cast<std::size_t>(k)]) : cv[static_cast<std::size_t>(k)].str());
    if (got != want && ++mismatches <= 20)
      ADD_FAILURE() << c.fmt << " into " << c.n << (c.ints ? " integers" : " texts") << " from " << bracketed(c.recs)
                    << ": got " << bracketed(got) << ", gfortran " << bracketed(want);
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace

namespace {

// Format texts with slips: accepted or refused (status 5006 with a message) as gfortran does.
TEST_F(GfortranDiff, FormatTextsAcceptedOrRefused) {
  ASSERT_EQ(accept_out_.size(), accept_.size()) << "reference output ends early";
  int mismatches = 0, refused = 0;
  for (std::size_t k = 0; k < accept_.size(); ++k) {
    const bool gf_ok = accept_out_[k] == "0" || accept_out_[k] == "-1";
    fio::Status st;
    const bool ok = fio::parse_format(accept_[k], st) != nullptr;
    if (!ok) {
      ++refused;
      EXPECT_EQ(st.code, fio::iostat::format) << accept_[k];
      EXPECT_FALSE(st.message.empty()) << accept_[k];
    }
    if (ok != gf_ok && ++mismatches <= 20)
      ADD_FAILURE() << accept_[k] << ": " << (ok ? "accepted" : "refused (" + st.message + ")") << ", gfortran status "
                    << accept_out_[k];
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(refused, 300);
  EXPECT_LT(refused, 2700);
}

}  // namespace
