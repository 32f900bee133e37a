// A refinement profile file in the current tabbed layout for the classic plot program's
// benchmarks: points on a sine over a flat background, then the reflections' tic lines,
// written straight into the file so that making it adds nothing to a measured peak.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

namespace bench_prf {

struct Profile {
  const char* title;
  int phases;             // 1, or 2 with half the reflections each and one excluded region
  int points;
  double x_step;          // from 5 degrees
  double wave;            // the sine's step a point
  int reflections;
  double reflection_step;  // from 5 degrees
};

inline void write(const std::string& path, const Profile& s) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return;
  std::fprintf(f, "%s    CELL:    5.00000   6.00000   7.00000\n", s.title);
  std::fprintf(f, "%3d%7d%12.5f%12.5f%12.5f%12.5f%12.5f%5d\n", s.phases, s.points, 1.5406, 1.5444, 0.0, 0.0, 0.0, 0);
  if (s.phases == 2) {
    std::fprintf(f, "%6d%6d%6d%6d%6d\n", s.reflections / 2, s.reflections / 2, 0, 0, 1);
    std::fprintf(f, "%14.5f%14.5f\n", 5.0, 6.0);
  } else {
    std::fprintf(f, "%6d%6d%6d\n", s.reflections, 0, 0);
  }
  std::fprintf(f, " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n");
  for (int i = 0; i < s.points; ++i) {
    const double x = 5.0 + s.x_step * i, y = 1000.0 + 500.0 * std::sin(i * s.wave);
    std::fprintf(f, "%12.4f\t%8.2f\t%8.2f\t%8.2f\t%8.2f\n", x, y, y - 3.0, 3.0, 100.0);
  }
  // The second phase's tics stand 100 below the first's.
  for (int j = 0; j < s.reflections; ++j)
    std::fprintf(f, "%12.4f\t        \t        \t        \t        \t%8.0f\t(%3d%3d%3d)\t  0  1\n",
                 5.0 + s.reflection_step * j, s.phases == 2 && j >= s.reflections / 2 ? -100.0 : 0.0, j % 10,
                 (j / 10) % 10, (j / 100) % 10);
  std::fclose(f);
}

}  // namespace bench_prf
