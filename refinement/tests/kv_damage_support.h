// Seeded damage of a text file for the readers' robustness tests: lines cut, dropped,
// doubled or swapped and characters replaced.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "kv_test_support.h"  // split_lines

namespace kv_test {

inline std::string join(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// One to three damages of the five kinds.
inline std::string damage(const std::string& text, std::mt19937& rng) {
  std::vector<std::string> lines = split_lines(text);
  const int count = std::uniform_int_distribution<int>(1, 3)(rng);
  for (int d = 0; d < count && !lines.empty(); ++d) {
    const std::size_t i = std::uniform_int_distribution<std::size_t>(0, lines.size() - 1)(rng);
    switch (std::uniform_int_distribution<int>(0, 4)(rng)) {
      case 0:
        lines[i] = lines[i].substr(0, std::uniform_int_distribution<std::size_t>(0, lines[i].size())(rng));
        break;
      case 1:
        lines.erase(lines.begin() + std::ptrdiff_t(i));
        break;
      case 2:
        lines.insert(lines.begin() + std::ptrdiff_t(i), lines[i]);
        break;
      case 3:
        if (i + 1 < lines.size()) std::swap(lines[i], lines[i + 1]);
        break;
      default:
        if (!lines[i].empty()) {
          const char pool[] = "0123456789-+.eE !#xX\t";
          lines[i][std::uniform_int_distribution<std::size_t>(0, lines[i].size() - 1)(rng)] =
              pool[std::uniform_int_distribution<std::size_t>(0, sizeof(pool) - 2)(rng)];
        }
    }
  }
  return join(lines);
}

}  // namespace kv_test
