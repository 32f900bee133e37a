// The names a run writes inside its outputs (titles, headers, listing lines, the control
// file's comment, the reflection file a Superflip input points to) are the job's and the data
// files' codes as the run was given them, folder and all: they name the files from the folder
// the run was started in. The PbSO4 job with distances (data/job_outputs/pbso4_distances.pcr,
// Jdi 3) is run in its own folder and, in a copy, from the folder above, typed with a folder
// ("kv2k 'sub bé/pbso4' 'sub bé/pbso4n.dat'", the control file's data-file line naming
// "sub bé/pbso4n.dat" too, as it is read from the folder the run starts in; a series over
// "sub.bé/scan"). Every line of every output reads as in the job's own folder with each name
// written as typed there. Two kinds of names differ: a CIF block name holds "_" for each blank
// and letter outside ASCII, the powder block's identifier "_" for each letter outside ASCII,
// quoted for its blank (CIF takes no letter outside ASCII, a bare value no blank), and gemmi
// reads every CIF; the Fourier template's reflection file is the name beside the template,
// for every folder. orvast, started as nelvin starts it (in the template's folder, given the
// template's own name), computes its map from each template: for "sub bé", "sub.d" and the
// job typed without a folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "murvlib/tests/gemmi_reader.h"
#include "murvlib/tests/test_support.h"
#include "refinement/tests/kv_test_support.h"
#include "runtime/format.h"
#include "runtime/process.h"

namespace {

#if defined(KV2K_PATH) && defined(ORVAST_PATH)

namespace fs = std::filesystem;

struct Case {
  const char* name;
  bool series;
  std::string folder;         // the job's folder
  const char* run_flags;      // Mat Pcr NLI Rpa Sym Sho
  const char* pattern_flags;  // Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana
  bool fourier_template;      // Fou 3: orvast is run on the template the job wrote
  const char* cif_folder;     // the folder as a CIF block name holds it
  const char* id_folder;      // the folder as the powder block's identifier holds it
};

// Between them: the distance and powder CIF files (Rpa -1), the listings' headers, the
// background and difference files (Ppl 2, 3, 4), the .rpa (Rpa 2) and .seq (Rpa -2, -3)
// headers, the Fourier template (Fou 3) and the Superflip input (Fou 7), the calculated
// patterns of a series.
const Case cases[] = {
    {"cif", false, "sub bé", "3 1 0 -1 1 1", "2 2 2 1 0 0 3 0 1 2 1", false, "sub_b_", "sub b_"},
    {"rpa", false, "sub bé", "2 2 0 2 2 0", "3 3 0 0 0 0 1 0 2 3 0", true, "sub_b_", "sub b_"},
    {"template of a dotted folder", false, "sub.d", "1 1 0 0 1 0", "0 0 0 0 0 0 1 0 0 3 0", true, "sub.d", "sub.d"},
    {"flipping", false, "sub bé", "1 1 0 -2 1 0", "-1 4 1 0 0 0 2 0 3 7 1", false, "sub_b_", "sub b_"},
    // A series takes its names from a command line split at blanks.
    {"series", true, "sub.bé", "1 1 0 -3 1 0", "0 2 1 0 0 0 7 0 0 0 0", false, "sub.b_", "sub.b_"},
};

std::string flag_line(const std::string& values) {
  std::istringstream in(values);
  std::string line;
  for (std::string w; in >> w;) line += fio::line("(i4)", std::stoi(w));
  return line;
}

// The fixture with the case's flags, its data-file line naming the file from the folder the
// run starts in (`data_folder` before the name).
std::string control_file(const Case& c, const std::string& data_folder) {
  std::istringstream in(kv_test::read_text(murv_test::data_path("job_outputs/pbso4_distances.pcr")));
  std::string out;
  std::string heading;
  for (std::string line; std::getline(in, line);) {
    if (heading.starts_with("!Mat Pcr NLI Rpa Sym Sho")) line = flag_line(c.run_flags);
    if (heading.starts_with("!Ipr Ppl Ioc Ls1")) line = flag_line(c.pattern_flags) + "  !-> Patt#: 1";
    if (heading.starts_with("!File names of data")) line = data_folder + line;
    heading = line;
    out += line + "\n";
  }
  return out;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

std::map<std::string, std::string> files_in(const fs::path& d) {
  std::map<std::string, std::string> m;
  for (const fs::directory_entry& e : fs::directory_iterator(d))
    if (e.is_regular_file()) m[e.path().filename().string()] = kv_test::read_text(e.path());
  return m;
}

// Runs the case's job in `job` from the folder `start`, with `prefix` before each name.
void run_job(const Case& c, const fs::path& start, const std::string& prefix, const fs::path& log) {
  const std::vector<std::string> argv =
      c.series ? std::vector<std::string>{KV2K_PATH, "seq", prefix + "pbso4", prefix + "scan", "1", "2", "yyyyy", "n"}
               : std::vector<std::string>{KV2K_PATH, prefix + "pbso4", prefix + "pbso4n.dat"};
  fio::ProcessOptions o;
  o.working_directory = start.string();
  o.stdout_path = log.string();
  o.stderr_to_stdout = true;
  const fio::ProcessResult r = fio::start_process(argv, o);
  ASSERT_TRUE(r.finished && r.exit_code == 0) << kv_test::read_text(log);
}

void make_job(const Case& c, const fs::path& job, const std::string& data_folder) {
  fs::create_directories(job);
  kv_test::write_text(job / "pbso4.pcr", control_file(c, data_folder));
  const fs::path data = fs::path(KV_SOURCE_DIR) / "examples/pbso4/pbso4n.dat";
  for (const char* name : c.series ? std::vector<const char*>{"scan1.dat", "scan2.dat"}
                                   : std::vector<const char*>{"pbso4n.dat"})
    fs::copy_file(data, job / name);
}

// The line with the dates and times of the run taken out: each dd/dd/dddd and each
// dd:dd:dd with its fraction of a second.
std::string undated(const std::string& line) {
  // Whether the text at i has the shape, a '9' standing for a digit.
  const auto shaped = [&line](std::size_t i, std::string_view shape) {
    if (i + shape.size() > line.size()) return false;
    for (std::size_t k = 0; k < shape.size(); ++k) {
      const char c = line[i + k];
      if (shape[k] == '9' ? !std::isdigit(static_cast<unsigned char>(c)) : c != shape[k]) return false;
    }
    return true;
  };
  std::string out;
  for (std::size_t i = 0; i < line.size();) {
    if (shaped(i, "99/99/9999")) {
      i += 10;
    } else if (shaped(i, "99:99:99")) {
      i += 8;
      if (shaped(i, ".9")) {
        ++i;
        while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
      }
    } else {
      out += line[i++];
    }
  }
  return out;
}

// A name that names the job or one of its data files.
bool names_the_job(const std::string& line) {
  return line.find("pbso4") != std::string::npos || line.find("scan") != std::string::npos;
}

// Every occurrence of the job's and the data files' names (all begin "pbso4", or "scan" and a
// digit) with `folder` before it.
std::string with_folder(const std::string& line, const std::string& folder) {
  std::string out;
  for (std::size_t i = 0; i < line.size();) {
    const bool scan = line.compare(i, 4, "scan") == 0 && i + 4 < line.size() &&
                      std::isdigit(static_cast<unsigned char>(line[i + 4]));
    if (line.compare(i, 5, "pbso4") == 0 || scan) out += folder;
    out += line[i++];
  }
  return out;
}

// The line with each run of blanks as one blank and none at its end: a name written in a
// field of fixed width, or before a tab stop, leaves fewer blanks after it when it is longer.
std::string squeezed(const std::string& line) {
  std::string out;
  for (const char ch : line)
    if (ch != ' ' || (!out.empty() && out.back() != ' ')) out += ch;
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// gemmi, a CIF reader of other hands, reads the file (where it is installed).
void expect_readable_cif(const fs::path& file, const fs::path& scratch) {
  if (murv_test::gemmi_program().empty()) return;
  const murv_test::GemmiRead g = murv_test::gemmi_read(file, scratch);
  EXPECT_TRUE(g.read) << file << " is no CIF that gemmi reads: " << g.said;
}

// The line a run from the folder above writes where the run in the job's folder wrote `own`.
std::string expected_line(const Case& c, const std::string& file, const std::string& own) {
  if (file.ends_with(".cif") && own.starts_with("data_")) return with_folder(own, std::string(c.cif_folder) + "/");
  if (file.ends_with(".cif") && own.starts_with("_pd_block_id"))
    return "_pd_block_id '" + std::string(c.id_folder) + "/" + squeezed(own).substr(13) + "'";
  // The template names the reflection file beside it, where orvast run in its folder finds it.
  if (file.ends_with(".inp") && own.starts_with("File  fou")) return own;
  return with_folder(own, c.folder + "/");
}

// orvast on the job's Fourier template, started as nelvin starts it: in the template's
// folder, given the template's name, with nothing to read on its input. It reads the
// reflection file the template names and writes the peaks of the map beside the template.
void expect_map_from_template(const fs::path& job, const fs::path& log) {
  fio::ProcessOptions o;
  o.working_directory = job.string();
  o.stdout_path = log.string();
  o.stderr_to_stdout = true;
  o.empty_stdin = true;
  const fio::ProcessResult r = fio::start_process({ORVAST_PATH, "pbso4.inp"}, o);
  const std::string said = kv_test::read_text(log);
  EXPECT_TRUE(r.finished && r.exit_code == 0) << said;
  std::error_code ec;
  EXPECT_GT(fs::file_size(job / "pbso4.pks", ec), 0u) << said;
}

TEST(InsideNames, OutputsOfAJobTypedWithAFolderNameTheFilesAsTyped) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kv_test::Temp_Dir top;
    const fs::path own = fs::path(top.dir()) / "own", start = fs::path(top.dir()) / "start";
    const fs::path job = start / fs::path(c.folder);
    make_job(c, own, "");
    make_job(c, job, c.folder + "/");
    run_job(c, own, "", fs::path(top.dir()) / "own.log");
    run_job(c, start, c.folder + "/", fs::path(top.dir()) / "start.log");
    if (HasFatalFailure()) return;

    const std::map<std::string, std::string> here = files_in(own);
    std::map<std::string, std::string> there = files_in(job);
    // A file of a fixed name is written in the folder the run was started in.
    for (const char* fixed : {"edma.input", "MURV_Restraints_1.tpcr"})
      if (fs::exists(start / fixed)) there[fixed] = kv_test::read_text(start / fixed);
    std::vector<std::string> names_here, names_there;
    for (const auto& [name, text] : here) names_here.push_back(name);
    for (const auto& [name, text] : there) names_there.push_back(name);
    ASSERT_EQ(names_here, names_there);
    for (const auto& [name, text] : there) {
      // The log of a series holds its messages, which name the files as they were typed.
      if (name.ends_with(".log")) continue;
      SCOPED_TRACE(name);
      const std::vector<std::string> a = lines_of(here.at(name)), b = lines_of(text);
      EXPECT_EQ(a.size(), b.size());
      for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (names_the_job(a[i]) || names_the_job(b[i])) {
          EXPECT_EQ(squeezed(undated(b[i])), squeezed(undated(expected_line(c, name, a[i])))) << "line " << i + 1;
        }
      }
      if (name.ends_with(".cif")) expect_readable_cif(job / name, top.dir());
    }
    ASSERT_EQ(there.count("pbso4.inp"), c.fourier_template ? 1u : 0u);
    if (c.fourier_template) {
      expect_map_from_template(job, fs::path(top.dir()) / "orvast.log");
      expect_map_from_template(own, fs::path(top.dir()) / "orvast_own.log");
    }
  }
}

// In the job's own folder, a data-file line naming a folder ("d/pbso4n.dat") names the data
// file in the listings and the .rpa and .bac (here the difference) headers as it stands there,
// folder and all.
TEST(InsideNames, ADataFileLineWithAFolderIsNamedAsItReads) {
  kv_test::Temp_Dir top;
  const fs::path job = fs::path(top.dir()) / "job";
  const Case c{"data folder", false, "d", "2 2 0 2 2 0", "0 3 0 0 0 0 1 0 0 0 0", false, "d", "d"};
  fs::create_directories(job / "d");
  kv_test::write_text(job / "pbso4.pcr", control_file(c, "d/"));
  fs::copy_file(fs::path(KV_SOURCE_DIR) / "examples/pbso4/pbso4n.dat", job / "d/pbso4n.dat");
  fio::ProcessOptions o;
  o.working_directory = job.string();
  o.stdout_path = (fs::path(top.dir()) / "run.log").string();
  o.stderr_to_stdout = true;
  const fio::ProcessResult r = fio::start_process({KV2K_PATH, "pbso4"}, o);
  ASSERT_TRUE(r.finished && r.exit_code == 0) << kv_test::read_text(fs::path(top.dir()) / "run.log");
  const struct {
    const char* file;
    const char* line;
  } lines[] = {
      {"pbso4.out", " => DAT file code: d/pbso4n.dat -> Relative contribution: 1.0000"},
      {"pbso4.sum", " => DAT file code: d/pbso4n.dat -> Relative contribution: 1.0000"},
      {"pbso4.rpa", "FILES => DAT-files: d/pbso4n"},
      {"pbso4.bac", "10.129416 0.050000 156.079407 Difference of: d/pbso4n"},
  };
  for (const auto& l : lines) {
    std::vector<std::string> found;
    for (const std::string& line : lines_of(kv_test::read_text(job / l.file))) found.push_back(squeezed(line));
    EXPECT_TRUE(std::find(found.begin(), found.end(), squeezed(l.line)) != found.end())
        << l.file << " holds no line \"" << l.line << "\"";
  }
}

#endif

}  // namespace
