// Replays a drawing list through the PostScript, SVG and PNG writers and has Ghostscript
// and rsvg-convert render the files; skips when either program is not installed.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kit/core/graphics.h"
#include "kit/core/writers.h"
#include "runtime/process.h"

namespace kit::test {

inline bool installed(const std::string& program) {
  struct stat st {};
  return stat(("/usr/bin/" + program).c_str(), &st) == 0;
}

inline int run_program(const std::vector<std::string>& argv) {
  fio::ProcessOptions opt;
  opt.stdout_path = "pg_render_output.txt";
  opt.stderr_to_stdout = true;
  fio::ProcessResult r = fio::start_process(argv, opt);
  return r.status.ok() ? r.exit_code : -1;
}

// Reads a binary PPM (P6, maxval 255) into a picture.
inline gfx::Rgba read_ppm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int w = 0, h = 0, maxval = 0;
  // The header's fields, with "#" comment lines between them skipped.
  auto field = [&in]() {
    std::string word;
    while (in >> word && word[0] == '#') std::getline(in, word);
    return word;
  };
  magic = field();
  try {
    w = std::stoi(field());
    h = std::stoi(field());
    maxval = std::stoi(field());
  } catch (const std::exception&) {
    return {};
  }
  in.get();
  gfx::Rgba p;
  if (magic != "P6" || maxval != 255 || w <= 0 || h <= 0) return p;
  p.width = w;
  p.height = h;
  std::string rgb(static_cast<std::size_t>(w) * h * 3, '\0');
  in.read(rgb.data(), static_cast<std::streamsize>(rgb.size()));
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    p.pixels.insert(p.pixels.end(), {static_cast<uint8_t>(rgb[i]), static_cast<uint8_t>(rgb[i + 1]),
                                     static_cast<uint8_t>(rgb[i + 2]), 255});
  }
  return p;
}

inline void expect_renders(const std::string& name, const gfx::DrawList& list) {
  for (const char* p : {"gs", "rsvg-convert"})
    if (!installed(p)) GTEST_SKIP() << p << " is not installed (scripts/install-deps installs it)";
  const std::string ps = name + ".ps", svg = name + ".svg", ppm = name + ".ppm", png = name + ".png";
  ASSERT_TRUE(gfx::save_file(ps, gfx::write_postscript(list, false)));
  ASSERT_TRUE(gfx::save_file(svg, gfx::write_svg(list, 800, 600)));
  ASSERT_EQ(run_program({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=ppmraw", "-r40",
                         "-sOutputFile=" + ppm, ps}),
            0)
      << ps;
  ASSERT_EQ(run_program({"rsvg-convert", svg, "-o", name + ".svg.png"}), 0) << svg;
  // Ghostscript's picture through the kit's PNG writer; it must hold more than paper white.
  gfx::Rgba picture = read_ppm(ppm);
  ASSERT_GT(picture.width, 0) << ppm;
  bool drawn = false;
  for (std::size_t i = 0; i < picture.pixels.size() && !drawn; i += 4)
    drawn = picture.pixels[i] < 200 || picture.pixels[i + 1] < 200 || picture.pixels[i + 2] < 200;
  EXPECT_TRUE(drawn) << name << " rendered blank";
  ASSERT_TRUE(gfx::save_file(png, gfx::write_png(picture)));
}

}  // namespace kit::test
