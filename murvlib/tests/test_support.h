// Small readers the fixture-driven tests share: fields of a line, rows of a tab-separated
// file, groups of tagged records, and the whole text of a golden file. The functions that do
// not depend on the test's own data folder are compiled once, in test_support.cpp (the
// murv_test_support library that every test links); those that do stay inline here.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace murv_test {

// The fields of s between the separators; a text ending in the separator has no empty last
// field (std::getline's reading).
std::vector<std::string> split(const std::string& s, char sep);

// The lines of a text, without their line ends.
std::vector<std::string> lines(const std::string& text);

// As split, but a text ending in the separator has an empty last field, so that every
// column of a table row is there.
std::vector<std::string> split_fields(const std::string& s, char sep);

// The rows of a tab-separated file, lines that are blank or start with '#' skipped; nothing
// when the file cannot be opened.
std::vector<std::vector<std::string>> read_tsv_file(const std::string& path);

// A group of a fixture file of tagged records: the words of the line that starts it, and its
// records "<tag> <count> <values...>" by tag (the values after the count).
struct RecordGroup {
  std::vector<std::string> head;
  std::map<std::string, std::vector<double>> rec;
  const std::vector<double>& at(const std::string& tag) const {
    static const std::vector<double> none;
    auto it = rec.find(tag);
    EXPECT_TRUE(it != rec.end()) << "missing record " << tag;
    return it == rec.end() ? none : it->second;
  }
};

// The readers of the test's own data folder (KV_TEST_DATA, which each test program defines;
// the support library, compiled without it, has none of them).
#ifdef KV_TEST_DATA
// The groups of the file name in the test data folder; blank lines and lines starting with
// '#' are passed over. is_record(words) tells a record of the current group from a line that
// starts a new group; the first line always starts one.
template <class IsRecord>
std::vector<RecordGroup> read_record_groups(const std::string& name, IsRecord is_record) {
  std::ifstream in(std::string(KV_TEST_DATA) + "/" + name);
  EXPECT_TRUE(in) << "missing fixture " << name;
  std::vector<RecordGroup> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ss(line);
    std::vector<std::string> w;
    for (std::string t; ss >> t;) w.push_back(t);
    if (w.empty()) continue;
    if (out.empty() || !is_record(w)) {
      out.push_back(RecordGroup{w, {}});
      continue;
    }
    std::vector<double> v;
    for (std::size_t k = 2; k < w.size(); ++k) v.push_back(std::stod(w[k]));
    out.back().rec[w[0]] = v;
  }
  return out;
}

// The path of a file in the test data folder.
inline std::string data_path(const std::string& name) { return std::string(KV_TEST_DATA) + "/" + name; }

// The bytes of a file in the test data folder, as a string (empty when missing).
inline std::string read_test_data(const std::string& name) {
  std::ifstream in(data_path(name), std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
#endif  // KV_TEST_DATA

// A path in the temporary folder that belongs to this test process alone: several builds
// may run the same tests at once on one machine, so a fixed name there would be shared.
std::filesystem::path scratch_path(const std::string& name);

// What a library module's error state keeps of a message: its first 150 characters, the
// blanks that end them left out. Where the message names a file, the length of the file's
// path decides where the cut falls, and whether a blank ends what is kept.
std::string module_message(const std::string& text);

}  // namespace murv_test
