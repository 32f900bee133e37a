// imgdiff: compares two PNG pictures with a tolerance.
//   imgdiff A.png B.png [--levels N] [--fraction F]
// Passes (exit 0) when the pictures have one size and at most the fraction F of the pixels
// (default 0) differ by more than N levels in some channel (default 1); exits 1 when they
// differ more, 2 when a file cannot be read. One line tells how they differ.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "kit/core/picture_compare.h"

namespace {
kit::gfx::Rgba load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot be opened");
  std::ostringstream ss;
  ss << in.rdbuf();
  try {
    return kit::gfx::read_png(ss.str());
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(path + ": " + e.what());
  }
}
}  // namespace

int main(int argc, char** argv) {
  std::string a, b;
  int levels = 1;
  double fraction = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--levels" || arg == "--fraction") && i + 1 < argc) {
      char* end = nullptr;
      const double v = std::strtod(argv[++i], &end);
      if (!end || *end || v < 0) {
        std::fprintf(stderr, "imgdiff: %s needs a number of 0 or more, not '%s'\n", arg.c_str(), argv[i]);
        return 2;
      }
      if (arg == "--levels") levels = static_cast<int>(v);
      else fraction = v;
    } else if (a.empty()) {
      a = arg;
    } else if (b.empty()) {
      b = arg;
    } else {
      a.clear();
      break;
    }
  }
  if (a.empty() || b.empty()) {
    std::fprintf(stderr, "usage: imgdiff A.png B.png [--levels N] [--fraction F]\n");
    return 2;
  }
  try {
    const kit::gfx::PictureDiff d = kit::gfx::compare_pictures(load(a), load(b), levels);
    std::printf("%s\n", d.describe().c_str());
    return d.within(fraction) ? 0 : 1;
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr, "imgdiff: %s\n", e.what());
    return 2;
  }
}
