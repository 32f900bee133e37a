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

// One damage of the kinds a user's editor or another writer leaves: a number of a data line
// (not a comment) replaced by a value beyond its field or its type (reals by 1e40, -1e40,
// NaN, Infinity, 1.0e38 or 99999999.9, integers by -2147483648 or 2147483647), or a line
// duplicated, dropped or swapped with the next. With absurd, reals may also become finite
// values no instrument or model has (-1e30, 0, 99999), for runs of the program.
inline std::string damage_value(const std::string& text, std::mt19937& rng, bool absurd = false) {
  std::vector<std::string> lines = split_lines(text);
  if (lines.empty()) return text;
  const int kind = std::uniform_int_distribution<int>(0, 9)(rng);
  std::size_t i = std::uniform_int_distribution<std::size_t>(0, lines.size() - 1)(rng);
  if (kind == 7) {
    lines.insert(lines.begin() + std::ptrdiff_t(i), lines[i]);
  } else if (kind == 8) {
    lines.erase(lines.begin() + std::ptrdiff_t(i));
  } else if (kind == 9) {
    if (i + 1 < lines.size()) std::swap(lines[i], lines[i + 1]);
  } else {
    // A data line holding a number: the first one at or after a random line.
    struct Token {
      std::size_t at, size;
      bool integer;
    };
    for (std::size_t n = 0; n < lines.size(); ++n, i = (i + 1) % lines.size()) {
      const std::string& l = lines[i];
      if (l.empty() || l[0] == '!' || l[0] == '#') continue;
      std::vector<Token> tokens;
      for (std::size_t b = 0; b < l.size();) {
        if (l[b] == ' ') {
          ++b;
          continue;
        }
        std::size_t e = l.find(' ', b);
        if (e == std::string::npos) e = l.size();
        const std::string w = l.substr(b, e - b);
        if (w.find_first_not_of("0123456789+-.eE") == std::string::npos &&
            w.find_first_of("0123456789") != std::string::npos)
          tokens.push_back({b, e - b, w.find_first_of(".eE") == std::string::npos});
        b = e;
      }
      if (tokens.empty()) continue;
      const Token t = tokens[std::uniform_int_distribution<std::size_t>(0, tokens.size() - 1)(rng)];
      static const char* const reals[] = {"1e40", "-1e40", "NaN", "Infinity", "1.0e38", "99999999.9", "-1e30", "0",
                                          "99999"};
      static const char* const ints[] = {"-2147483648", "2147483647"};
      const int last_real = absurd ? 8 : 5;
      const std::string v = t.integer && kind < 4 ? ints[std::uniform_int_distribution<int>(0, 1)(rng)]
                                                  : reals[std::uniform_int_distribution<int>(0, last_real)(rng)];
      lines[i].replace(t.at, t.size, v);
      break;
    }
  }
  return join(lines);
}

}  // namespace kv_test
