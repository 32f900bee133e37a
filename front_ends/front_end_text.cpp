// Text helpers the windowed front ends share.
#include "front_ends/front_end_text.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "kit/core/os.h"
#include "murvlib/murv_string_utilities.h"
#include "runtime/files.h"
#include "runtime/loaded_files.h"

namespace front_end {

std::string cut(std::string s, std::size_t n) { return s.size() > n ? s.substr(0, n) : s; }
std::string ltrim(const std::string& s) {
  const std::size_t p = s.find_first_not_of(' ');
  return p == std::string::npos ? std::string() : s.substr(p);
}
std::string rtrim(const std::string& s) {
  const std::size_t p = s.find_last_not_of(' ');
  return p == std::string::npos ? std::string() : s.substr(0, p + 1);
}
std::string trim(const std::string& s) { return ltrim(rtrim(s)); }
// Cutting first means resize can only lengthen the text: pad("abcdef", 4) gives "abcd" and
// pad("ab", 4) gives "ab" with two blanks.
std::string pad(std::string s, std::size_t n) {
  s = cut(std::move(s), n);
  s.resize(n, ' ');
  return s;
}

// The width given to printf is a minimum, so a longer number comes out whole and is then caught by
// the size test. For example, fixed(123.456, 6, 3) prints the seven characters "123.456" and
// returns six asterisks.
std::string fixed(double v, int w, int d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*.*f", w, d, v);
  std::string s(buf);
  return int(s.size()) > w ? std::string(std::size_t(w), '*') : s;
}
std::string integer(int64_t v, int w) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%*lld", w, static_cast<long long>(v));
  std::string s(buf);
  return int(s.size()) > w ? std::string(std::size_t(w), '*') : s;
}

// Words after the first n are ignored. On failure, `out` may already hold the numbers read before
// the bad word, so callers must not use it then.
bool read_reals(const std::string& text, std::size_t n, float* out) {
  std::string norm = text;
  std::replace(norm.begin(), norm.end(), ',', ' ');
  std::istringstream words(norm);
  std::string word;
  std::size_t got = 0;
  while (got < n && words >> word) {
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it, so a value left from an earlier
    // call would reject a good number.
    errno = 0;
    const double v = std::strtod(word.c_str(), &end);
    if (end == word.c_str() || *end != '\0' || errno == ERANGE) return false;
    out[got++] = float(v);
  }
  return got == n;
}

// The outcome is passed in murv::string_error, which is looked at straight after GETNUM. On -1
// `out` keeps its former contents.
int32_t count_numbers(const std::string& text, std::vector<float>& out) {
  std::vector<float> v(40);
  std::vector<int32_t> iv(40);
  int32_t n = 0;
  murv::GETNUM(text, v, iv, n);
  if (murv::string_error.failed) return -1;
  out.assign(v.begin(), v.begin() + std::max(n, 0));
  return n;
}

std::string after_separator(const std::string& path, char sep) {
  const std::size_t p = path.find_last_of(std::string(1, sep) + "/");
  return p == std::string::npos ? path : path.substr(p + 1);
}
std::string without_extension(const std::string& path, char sep, bool whole_when_none) {
  const std::size_t name_start = path.size() - after_separator(path, sep).size();
  // The dot counts when it lies in the name part. In "run.1/abc" the name starts at 6 and the dot
  // is at 3, so there is no extension to cut.
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot < name_start) return whole_when_none ? path : std::string();
  return path.substr(0, dot);
}

fio::Status write_lines(const std::string& name, const std::vector<std::string>& lines) {
  // A file the user made read-only is not replaced.
  if (kit::os::file_exists(name) && access(name.c_str(), W_OK) != 0)
    return fio::Status::error(EACCES, "Cannot open file '" + name + "': " + std::strerror(EACCES));
  std::string text;
  for (const std::string& l : lines) text.append(l).push_back('\n');
  const fio::DocumentSave save(name);
  return fio::write_file_atomic(name, text);
}

std::string job_folder(const std::string& job_path, char sep) {
  const std::string name = after_separator(job_path, sep);
  // Equal sizes mean that nothing was removed, so the path names no folder.
  if (name.size() == job_path.size()) return kit::os::current_directory();
  std::error_code ec;
  const std::filesystem::path dir = std::filesystem::absolute(job_path.substr(0, job_path.size() - name.size()), ec);
  if (ec) return kit::os::current_directory();
  // The prefix still ends with its separator: "/data/x/job.red" gives "/data/x/", and the loop
  // below shortens it to "/data/x". The size test there keeps the root "/" from becoming empty.
  std::string folder = dir.lexically_normal().string();
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == sep)) folder.pop_back();
  return folder;
}

}  // namespace front_end
