// The PbSO4 example (examples/pbso4) refined by kv2k from start to end in a scratch copy: the
// run converges before NCY, fits as well as the reference refinement of the same data and model
// (examples/pbso4/reference.tsv) and lands on its structure; the control file it writes
// refines again to the same values within two cycles; a calculation is rewritten unchanged;
// started from the folder above the job, the run works in the folder it was started in;
// another user runs it below a folder that user cannot search; a dated scan's control file
// runs again; two patterns that name one data file, and a series of two patterns, read it from
// its start for each pattern; a simulation's control file runs again.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
// GCC 12 reports a false "may be used uninitialized" inside the std::function members of
// <regex> when it is compiled with the sanitizers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/tests/fixture_support.h"
#include "murvlib/tests/test_support.h"
#include "refinement/tests/kv_test_support.h"

namespace {

#if defined(KV2K_PATH)

namespace fs = std::filesystem;

struct Value {
  double v = 0, esd = 0;
};

std::map<std::string, Value> reference() {
  std::ifstream in(fs::path(KV_SOURCE_DIR) / "examples/pbso4/reference.tsv");
  std::map<std::string, Value> m;
  for (std::string l; std::getline(in, l);) {
    if (l.empty() || l[0] == '#') continue;
    std::istringstream s(l);
    std::string name;
    Value v;
    s >> name >> v.v >> v.esd;
    m[name] = v;
  }
  return m;
}

// The atoms and cell of the .sum: "Pb  0.18762(  12)  0.25000(   0) ..." (esd in units of the
// last decimal) and the six lines after " => Cell parameters      :".
std::map<std::string, Value> refined(const std::string& sum) {
  std::map<std::string, Value> m;
  std::istringstream in(sum);
  const std::regex num(R"((-?\d+\.(\d+))\(\s*(\d+)\))");
  const char* axes[] = {"_x", "_y", "_z", "_B"};
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    for (const char* atom : {"Pb", "S", "O1", "O2", "O3"}) {
      if (l.rfind(std::string(" ") + atom + " ", 0) != 0) continue;
      int32_t j = 0;
      for (std::sregex_iterator it(l.begin(), l.end(), num), end; it != end && j < 4; ++it, ++j) {
        const double decimals = double((*it)[2].length());
        m[std::string(atom) + axes[j]] = {std::stod((*it)[1]), std::stod((*it)[3]) * std::pow(10.0, -decimals)};
      }
    }
    if (l.find(" => Cell parameters      :") == 0 && i + 3 < lines.size()) {
      for (int32_t j = 0; j < 3; ++j) {
        std::istringstream s(lines[i + 1 + std::size_t(j)]);
        Value v;
        s >> v.v >> v.esd;
        m[std::string(1, char('a' + j))] = v;
      }
    }
  }
  return m;
}

// The conventional Rwp of the pattern (all counted points): the first "=> Rp:" line of the .sum.
double conventional_rwp(const std::string& sum) {
  const std::size_t at = sum.find(" => Rp:");
  if (at == std::string::npos) return 1e9;
  const std::size_t w = sum.find("Rwp:", at);
  return std::stod(sum.substr(w + 4, 8));
}

// The cycle of the convergence message (1000 when the run did not converge).
int32_t converged_at(const std::string& log) {
  const std::string mark = " => Convergence reached at this CYCLE !!!!: CYCLE No.";
  const std::size_t at = log.find(mark);
  return at == std::string::npos ? 1000 : std::stoi(log.substr(at + mark.size(), 8));
}

// The text with its clock figures (dates, times of day, CPU seconds) blanked.
std::string without_clock(const std::string& text) {
  static const std::regex date(R"(Date: \d\d/\d\d/\d{4}  Time: \d\d:\d\d:\d\d\.\d{3})");
  static const std::regex cpu(R"(CPU Time: +[0-9.]+ seconds)"), minutes(R"(\n +[0-9.]+ minutes\n)");
  const std::string t = std::regex_replace(text, date, "Date: --  Time: --");
  return std::regex_replace(std::regex_replace(t, cpu, "CPU Time: -- seconds"), minutes, "\n -- minutes\n");
}

class Pbso4Example : public ::testing::Test {
 protected:
  // Copies the example (or the given control file) into a folder of the scratch directory and
  // runs kv2k there; the exit status.
  int run(const std::string& sub, const std::string& pcr) {
    const fs::path d = fs::path(dir.dir()) / sub;
    fs::create_directories(d);
    fs::copy_file(fs::path(KV_SOURCE_DIR) / "examples/pbso4/pbso4n.dat", d / "pbso4n.dat");
    kv_test::write_text(d / "pbso4.pcr", pcr);
    return kv_test::run_in_folder(d, {KV2K_PATH, "pbso4", "pbso4n.dat"});
  }
  std::string read(const std::string& sub, const std::string& name) {
    return kv_test::read_text(fs::path(dir.dir()) / sub / name);
  }
  kv_test::Temp_Dir dir;
};

TEST_F(Pbso4Example, RefinesToTheReferenceStructure) {
  const std::string pcr = kv_test::read_text(fs::path(KV_SOURCE_DIR) / "examples/pbso4/pbso4.pcr");
  ASSERT_EQ(run("first", pcr), 0) << read("first", "run.log");
  const std::string log = read("first", "run.log"), sum = read("first", "pbso4.sum");
  // Converged on the shift test before the 20 cycles.
  EXPECT_LT(converged_at(log), 20);
  const std::map<std::string, Value> ref = reference(), got = refined(sum);
  // As good a fit as the reference (GSAS-II: 4.80 %).
  EXPECT_LE(conventional_rwp(sum), 4.85);
  for (const auto& [name, r] : ref) {
    if (name == "Rwp" || name == "Rp" || name == "Chi2" || name.rfind("objcryst_", 0) == 0 ||
        name.rfind("pawley_", 0) == 0)
      continue;
    ASSERT_TRUE(got.count(name)) << name;
    const Value& g = got.at(name);
    if (name.back() == 'y' && r.esd == 0) {
      EXPECT_EQ(g.v, 0.25) << name;  // 4c: y fixed by the site symmetry
    } else if (name.back() == 'B') {
      EXPECT_NEAR(g.v, r.v, 0.4) << name;
    } else if (name.size() == 1) {
      // The cell: within 0.002 A of libobjcryst's Rietveld fit and of a Pawley fit of the
      // same data (no structure, no asymmetry), which both lie 0.07 % below the reference's:
      // with lambda fixed, the reference's cell needs a zero the data do not support.
      EXPECT_NEAR(g.v, ref.at("objcryst_" + name).v, 0.002) << name;
      EXPECT_NEAR(g.v, ref.at("pawley_" + name).v, 0.002) << name;
      EXPECT_NEAR(g.v, r.v, 0.007) << name;
    } else {
      EXPECT_NEAR(g.v, r.v, 3.0 * r.esd) << name;
    }
  }
  // The profile file holds every point.
  int32_t points = 0;
  std::istringstream prf(read("first", "pbso4.prf"));
  for (std::string l; std::getline(prf, l);) {
    int32_t tabs = 0, filled = 0;
    std::istringstream f(l);
    for (std::string c; std::getline(f, c, '\t'); ++tabs)
      if (c.find_first_not_of(' ') != std::string::npos) ++filled;
    if (tabs == 5 && filled == 5) ++points;
  }
  EXPECT_EQ(points, 2920);

  // The control file the run wrote refines again: within two cycles, to the same values.
  const std::string refined_pcr = read("first", "pbso4.pcr");
  ASSERT_EQ(run("again", refined_pcr), 0) << read("again", "run.log");
  const std::string log2 = read("again", "run.log");
  EXPECT_LE(converged_at(log2), 2);
  const std::map<std::string, Value> again = refined(read("again", "pbso4.sum"));
  for (const auto& [name, g] : got) {
    if (g.esd == 0) continue;
    EXPECT_NEAR(again.at(name).v, g.v, 0.1 * g.esd) << name;
  }
  // The .sum, its clock lines aside, byte for byte as committed: a change of the engine that
  // moves any printed figure of this job shows here. After an intended change, copy the new
  // file from the scratch folder over refinement/tests/data/pbso4_example.sum.
  EXPECT_EQ(without_clock(sum), without_clock(kv_test::read_text(murv_test::data_path("pbso4_example.sum"))));
}

// A calculation (no refined parameter) of the refined job writes its control file back
// byte for byte, once the first run has put it in the writer's form.
TEST_F(Pbso4Example, CalculationRewritesTheControlFileUnchanged) {
  std::string pcr = kv_test::read_text(fs::path(KV_SOURCE_DIR) / "examples/pbso4/pbso4.pcr");
  // No refined parameter: every code 0 and the count 0.
  pcr = std::regex_replace(pcr, std::regex(R"((\s)\d{1,3}1\.0+(?=\s))"), "$1" "0.00");
  pcr = std::regex_replace(pcr, std::regex(R"(\n +34 +!Number)"), "\n       0    !Number");
  ASSERT_EQ(run("calc", pcr), 0) << read("calc", "run.log");
  const std::string once = read("calc", "pbso4.pcr");
  ASSERT_EQ(run("calc2", once), 0) << read("calc2", "run.log");
  EXPECT_EQ(read("calc2", "pbso4.pcr"), once);
}

// kv2k started from a folder above the job (`kv2k sub/pbso4`) works in the folder it was
// started in: it writes the outputs named after the job beside the job, and reads the data
// file the control file names, or one given on the command line, where its name points from
// that folder. The last rows lie in a folder of 300 characters and more whose names hold dots,
// accents and a blank.
TEST(Pbso4FromAbove, TheRunWorksInTheFolderItWasStartedIn) {
  const fs::path example = fs::path(KV_SOURCE_DIR) / "examples/pbso4";
  // The example's control file names its data file; the classic layout names none and reads
  // the one the command line gives.
  const fs::path classic = fs::path(KV_SOURCE_DIR) / "refinement/tests/data/pcr/setup_pbso4.pcr";
  const struct Row {
    const char* what;
    std::string job_folder;             // below the folder the command is typed in
    std::vector<std::string> args;      // after the program's name
    bool data_beside_job;               // else pbso4n.dat lies in the folder typed in only
    std::string message;                // a line of the run's messages ("" for none)
    bool classic_layout = false;        // the control file in the classic layout
  } rows[] = {
      {"the data file the control file names", "sub", {"sub/pbso4"}, false,
       " => Reading intensity file of pattern  1  pbso4n.dat"},
      {"the data file the control file names, another given with the job's folder", "sub",
       {"sub/pbso4", "sub/pbso4n.dat"}, false, " => Reading intensity file of pattern  1  pbso4n.dat"},
      {"the data file given with the job's folder", "sub", {"sub/pbso4", "sub/pbso4n.dat"}, true,
       " => Reading intensity file of pattern  1  sub/pbso4n.dat", true},
      {"the data file given in the folder typed in", "sub", {"sub/pbso4", "pbso4n.dat"}, false, ""},
      {"a bare data name given with the job's folder", "sub", {"sub/pbso4", "sub/pbso4n"}, true, "", true},
      {"a deep folder of dotted and accented names", "Données.v2/lot é.1", {"Données.v2/lot é.1/pbso4.pcr"}, false, ""},
      {"a deep folder, the data file given", "Données.v2/lot é.1",
       {"Données.v2/lot é.1/pbso4", "Données.v2/lot é.1/pbso4n.dat", "messages"}, true, "", true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    kv_test::Temp_Dir top;
    const bool deep = r.job_folder.find('/') != std::string::npos;
    const fs::path typed = deep ? murv_test::deep_folder(top) : fs::path(top.dir());
    const fs::path job = typed / r.job_folder;
    fs::create_directories(job);
    const fs::path control = r.classic_layout ? classic : example / "pbso4.pcr";
    fs::copy_file(control, job / "pbso4.pcr");
    fs::copy_file(example / "pbso4n.dat", (r.data_beside_job ? job : typed) / "pbso4n.dat");
    std::vector<std::string> argv{KV2K_PATH};
    argv.insert(argv.end(), r.args.begin(), r.args.end());
    fio::ProcessOptions o;
    o.working_directory = typed.string();
    o.stdout_path = (typed / "run.log").string();
    o.stderr_to_stdout = true;
    const fio::ProcessResult run = fio::start_process(argv, o);
    const bool log_named = r.args.size() == 3;  // the messages go to messages.log there
    const std::string log = kv_test::read_text(typed / (log_named ? "messages.log" : "run.log"));
    ASSERT_TRUE(run.finished && run.exit_code == 0) << log;
    EXPECT_LT(converged_at(log), 20) << log;
    for (const char* out : {"pbso4.out", "pbso4.sum", "pbso4.prf"}) EXPECT_TRUE(fs::exists(job / out)) << out;
    EXPECT_NE(kv_test::read_text(job / "pbso4.pcr"), kv_test::read_text(control));  // the refined model
    std::string message = r.message;
    if (const std::size_t at = message.find("{typed}"); at != std::string::npos) message.replace(at, 7, typed.string());
    if (!message.empty()) {
      EXPECT_NE(log.find(message + "\n"), std::string::npos) << log;
    }
    EXPECT_EQ(log.find("of the command line"), std::string::npos) << log;  // the file read is not announced
    const fs::path first_below = typed / fs::path(r.job_folder).begin()->string();
    for (const fs::directory_entry& e : fs::directory_iterator(typed))
      if (e.path() != first_below && e.path().filename() != "run.log" &&
          !(log_named && e.path().filename() == "messages.log") &&
          !(!r.data_beside_job && e.path().filename() == "pbso4n.dat"))
        ADD_FAILURE() << e.path() << " was written in the folder typed in";
    if (deep)
      for (const fs::directory_entry& e : fs::directory_iterator(first_below))
        if (e.path() != job) ADD_FAILURE() << e.path() << " was written outside the job's folder";
  }
}

// The example's control file with text `from` replaced by `to` (once, where it stands).
std::string example_with(const std::string& from, const std::string& to) {
  std::string pcr = kv_test::read_text(fs::path(KV_SOURCE_DIR) / "examples/pbso4/pbso4.pcr");
  const std::size_t at = pcr.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) pcr.replace(at, from.size(), to);
  return pcr;
}

// The refinement of the example ends in error at its first cycle: a V that makes the peaks'
// widths imaginary.
std::string failing_pcr() { return example_with(
    "   0.150000  -0.400000   0.350000", "   0.150000  -4.000000   0.350000"); }

// A user whose job folder is writable but lies below a folder the user cannot search (a
// scratch folder of mode 700 above, the user changed in that folder): kv2k runs the job there
// by the names of its files relative to the folder, and leaves no lock nor temporary file
// however the run ends.
TEST(Pbso4AnotherUser, RunsBelowAFolderItCannotSearch) {
  if (::geteuid() != 0) GTEST_SKIP() << "the run needs a second user: this test is not run as root";
  const char* setpriv = "/usr/bin/setpriv";
  const struct passwd* nobody = ::getpwnam("nobody");
  if (!fs::exists(setpriv) || nobody == nullptr) GTEST_SKIP() << "no setpriv or no user nobody to change to";
  const std::vector<std::string> as_nobody{setpriv, "--reuid=" + std::to_string(nobody->pw_uid),
                                           "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups"};
  kv_test::Temp_Dir top;
  const fs::path locked = fs::path(top.dir()) / "locked";
  // kv2k where user nobody reaches it: the build tree may lie below a folder of mode 700 (a
  // clone in a fresh temporary folder), so the program is linked (or copied) into the test's
  // own folders, which nobody may pass through but not read.
  const fs::path bin = fs::path(top.dir()) / "bin";
  fs::create_directory(bin);
  const fs::perms passable = fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec;
  for (const fs::path& d : {fs::current_path(), fs::path(top.dir()), bin}) fs::permissions(d, passable);
  const std::string kv2k = (bin / "kv2k").string();
  std::error_code linked;
  fs::create_hard_link(KV2K_PATH, kv2k, linked);
  if (linked) fs::copy_file(KV2K_PATH, kv2k);
  {
    std::vector<std::string> probe = as_nobody;
    probe.insert(probe.end(), {"/bin/sh", "-c", "test -x \"$0\"", kv2k});
    if (fio::start_process(probe, {}).exit_code != 0) GTEST_SKIP() << "user nobody cannot start " << kv2k;
  }
  const struct Row {
    const char* what;
    std::string pcr;
    const char* folder_as_output;  // an output made a folder, so that the run fails there
    int status;
    const char* message;
    const char* job_name = "pbso4";  // the job named on the command line
  } rows[] = {
      {"a good run", kv_test::read_text(fs::path(KV_SOURCE_DIR) / "examples/pbso4/pbso4.pcr"), nullptr, 0,
       "Normal end"},
      {"a summary that cannot be written", kv_test::read_text(fs::path(KV_SOURCE_DIR) / "examples/pbso4/pbso4.pcr"),
       "pbso4.sum", 1, "Error opening file: pbso4.sum Unit: 8 (pbso4.sum is a folder)"},
      {"a refinement that ends in error", failing_pcr(), nullptr, 1, "The refinement ended in error"},
      // The control file in a folder the user may not search: the reason of the failed open.
      {"a control file that cannot be reached", kv_test::read_text(fs::path(KV_SOURCE_DIR) / "examples/pbso4/pbso4.pcr"),
       nullptr, 1, "Error opening file: hidden/pbso4.pcr Unit: 1 (hidden/pbso4.pcr cannot be opened: Permission denied)",
       "hidden/pbso4"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    fs::remove_all(locked);
    const fs::path job = locked / "job";
    fs::create_directories(job);
    fs::permissions(locked, fs::perms::owner_all);
    kv_test::write_text(job / "pbso4.pcr", r.pcr);
    fs::copy_file(fs::path(KV_SOURCE_DIR) / "examples/pbso4/pbso4n.dat", job / "pbso4n.dat");
    if (r.folder_as_output) fs::create_directory(job / r.folder_as_output);
    for (const fs::path& f : {job, job / "pbso4.pcr", job / "pbso4n.dat"})
      ASSERT_EQ(::chown(f.c_str(), nobody->pw_uid, nobody->pw_gid), 0) << f;
    // A job below the job folder lies in a folder of the test's own, of mode 700.
    if (const fs::path below = fs::path(r.job_name).parent_path(); !below.empty()) {
      fs::create_directories(job / below);
      fs::copy_file(job / "pbso4.pcr", job / (std::string(r.job_name) + ".pcr"));
      fs::permissions(job / below, fs::perms::owner_all);
    }
    std::vector<std::string> argv = as_nobody;
    argv.insert(argv.end(), {kv2k, r.job_name});
    fio::ProcessOptions o;
    o.working_directory = job.string();
    o.stdout_path = (fs::path(top.dir()) / "run.log").string();
    o.stderr_to_stdout = true;
    const fio::ProcessResult run = fio::start_process(argv, o);
    const std::string log = kv_test::read_text(fs::path(top.dir()) / "run.log");
    ASSERT_TRUE(run.finished) << log;
    EXPECT_EQ(run.exit_code, r.status) << log;
    EXPECT_NE(log.find(r.message), std::string::npos) << log;
    if (r.status == 0) {
      for (const char* out : {"pbso4.out", "pbso4.sum", "pbso4.prf"}) EXPECT_TRUE(fs::exists(job / out)) << out;
    }
    for (const fs::directory_entry& e : fs::directory_iterator(job)) {
      const std::string n = e.path().filename().string();
      if (n.ends_with(".lock") || n.ends_with(".tmp")) ADD_FAILURE() << n << " was left behind";
    }
  }
}

// The observed counts of the example as a PANalytical XRDML scan (Ins 13).
std::string example_as_xrdml() {
  std::istringstream dat(kv_test::read_text(fs::path(KV_SOURCE_DIR) / "examples/pbso4/pbso4n.dat"));
  std::string first, counts;
  std::getline(dat, first);
  for (std::string c; dat >> c;) counts += (counts.empty() ? "" : " ") + c;
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<xrdMeasurements xmlns=\"http://www.xrdml.com/XRDMeasurement/2.1\" status=\"Completed\">\n"
         "  <xrdMeasurement measurementType=\"Scan\" status=\"Completed\">\n"
         "    <scan appendNumber=\"0\" mode=\"Continuous\" scanAxis=\"Gonio\" status=\"Completed\">\n"
         "      <dataPoints>\n"
         "        <positions axis=\"2Theta\" unit=\"deg\">\n"
         "          <startPosition>10.00000000</startPosition>\n"
         "          <endPosition>155.95000000</endPosition>\n"
         "        </positions>\n"
         "        <commonCountingTime unit=\"seconds\">1.00</commonCountingTime>\n"
         "        <counts unit=\"counts\">" + counts + "</counts>\n"
         "      </dataPoints>\n"
         "    </scan>\n"
         "  </xrdMeasurement>\n"
         "</xrdMeasurements>\n";
}

// A dated scan named on the command line (scan.2023.xrdml) for a control file in the classic
// layout, which names no data file, is refined and written into the control file, and that
// control file runs again as it was written, reading the scan as an .xrdml file: in the folder
// typed in and in a dotted folder below it, whose name the control file then holds as it was
// typed.
TEST(Pbso4DatedScan, TheControlFileWrittenRunsAgain) {
  std::string pcr = kv_test::read_text(fs::path(KV_SOURCE_DIR) / "refinement/tests/data/pcr/setup_pbso4.pcr");
  const std::string options = "\n   0   0   1   0   1   0   0   0   0   1   0   1   1   0   0   0   0\n";
  ASSERT_NE(pcr.find(options), std::string::npos);
  pcr.replace(pcr.find(options), options.size(), "\n   0   0   1   0   1   0   0   0   0   1  13   1   1   0   0   0   0\n");
  const struct Row {
    const char* what;
    std::string folder;  // of the job, below the folder typed in
  } rows[] = {{"in the folder typed in", ""}, {"in a dotted folder below", "lot.2023"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    kv_test::Temp_Dir top;
    const fs::path typed = top.dir();
    const fs::path job = typed / r.folder;
    fs::create_directories(job);
    kv_test::write_text(job / "pbso4.pcr", pcr);
    kv_test::write_text(job / "scan.2023.xrdml", example_as_xrdml());
    const std::string code = r.folder.empty() ? "pbso4" : r.folder + "/pbso4";
    const std::string scan = r.folder.empty() ? "scan.2023.xrdml" : r.folder + "/scan.2023.xrdml";
    ASSERT_EQ(kv_test::run_in_folder(typed, {KV2K_PATH, code, scan}), 0) << kv_test::read_text(typed / "run.log");
    const std::string written = kv_test::read_text(job / "pbso4.pcr");
    EXPECT_NE(written.find("\n" + scan + "\n"), std::string::npos) << written;
    EXPECT_EQ(kv_test::run_in_folder(typed, {KV2K_PATH, code}), 0) << kv_test::read_text(typed / "run.log");
    EXPECT_NE(kv_test::read_text(job / "pbso4.out").find("      Extension:  .xrdml\n"), std::string::npos);
  }
}

// A two-pattern control file of the example, its data-file lines replaced by first and second.
std::string two_patterns(const std::string& first, const std::string& second) {
  std::string pcr = kv_test::read_text(murv_test::data_path("pcr/pbso4_two_patterns_fou7.pcr"));
  const std::string lines = "\npbso4n.dat\npbso4m.dat\n";
  EXPECT_NE(pcr.find(lines), std::string::npos);
  if (const std::size_t at = pcr.find(lines); at != std::string::npos)
    pcr.replace(at, lines.size(), "\n" + first + "\n" + second + "\n");
  return pcr;
}

// The R-factor line of pattern p in a listing ("" when there is none).
std::string r_factors(const std::string& log, int32_t p) {
  const std::regex line(" => R-Factors:[^\n]*Patt#: +" + std::to_string(p) + "\n");
  std::smatch m;
  return std::regex_search(log, m, line) ? m.str() : std::string();
}

// Two patterns whose data-file lines name one file each read it whole, from its start, as a
// copy of it is read; so do the two patterns of a series, which both take the series' file.
TEST(Pbso4OneDataFile, EachPatternReadsItFromItsStart) {
  const fs::path data = fs::path(KV_SOURCE_DIR) / "examples/pbso4/pbso4n.dat";
  kv_test::Temp_Dir one, copy, series;
  for (const kv_test::Temp_Dir* d : {&one, &copy}) fs::copy_file(data, fs::path(d->dir()) / "pbso4n.dat");
  fs::copy_file(data, fs::path(copy.dir()) / "pbso4m.dat");
  kv_test::write_text(fs::path(one.dir()) / "pbso4.pcr", two_patterns("pbso4n.dat", "pbso4n.dat"));
  kv_test::write_text(fs::path(copy.dir()) / "pbso4.pcr", two_patterns("pbso4n.dat", "pbso4m.dat"));
  ASSERT_EQ(kv_test::run_in_folder(copy.dir(), {KV2K_PATH, "pbso4"}), 0) << copy.read("run.log");
  const std::string as_copy = copy.read("run.log");
  for (int32_t p : {1, 2}) ASSERT_NE(r_factors(as_copy, p), "") << as_copy;
  EXPECT_EQ(kv_test::run_in_folder(one.dir(), {KV2K_PATH, "pbso4"}), 0) << one.read("run.log");
  const std::string log = one.read("run.log");
  EXPECT_NE(log.find(" => Reading intensity file of pattern  2  pbso4n.dat\n"), std::string::npos) << log;
  for (int32_t p : {1, 2}) EXPECT_EQ(r_factors(log, p), r_factors(as_copy, p)) << "pattern " << p;

  for (const char* scan : {"scan1.dat", "scan2.dat"}) fs::copy_file(data, fs::path(series.dir()) / scan);
  kv_test::write_text(fs::path(series.dir()) / "pbso4.pcr", two_patterns("pbso4n.dat", "pbso4m.dat"));
  EXPECT_EQ(kv_test::run_in_folder(series.dir(), {KV2K_PATH, "seq", "pbso4", "scan", "1", "2", "nnnnn", "n"}), 0)
      << series.read("run.log");
  const std::string progress = series.read("run.log"), seq_log = series.read("pbso4.log");
  EXPECT_NE(progress.find(" => Number of processed files:     2\n"), std::string::npos) << progress;
  for (int32_t p : {1, 2}) EXPECT_EQ(r_factors(seq_log, p), r_factors(as_copy, p)) << "pattern " << p;
}

// A classic-layout simulation (a pattern computed, Job 3) writes its control file in the
// multi-pattern layout, its data-file line the job code without a dot, as the run read it:
// that control file runs again and is written the same way. Observed (Job 1), the same line is
// the name of a data file that does not exist.
TEST(Pbso4Simulation, TheControlFileWrittenRunsAgain) {
  std::string pcr = kv_test::read_text(fs::path(KV_SOURCE_DIR) / "refinement/tests/data/pcr/setup_pbso4.pcr");
  const std::string observed = "\n   1   5   1   6   1", computed = "\n   3   5   1   6   1";
  ASSERT_NE(pcr.find(observed), std::string::npos);
  pcr.replace(pcr.find(observed), observed.size(), computed);
  kv_test::Temp_Dir dir;
  kv_test::write_text(fs::path(dir.dir()) / "sim.pcr", pcr);
  fio::ProcessOptions o;
  o.working_directory = dir.dir().string();
  o.stdout_path = (fs::path(dir.dir()) / "run.log").string();
  o.stderr_to_stdout = true;
  o.empty_stdin = true;  // the data-file prompt of the classic layout answered blank: the job code
  auto run = [&] {
    const fio::ProcessResult r = fio::start_process({KV2K_PATH, "sim"}, o);
    return r.finished ? r.exit_code : -1;
  };
  ASSERT_EQ(run(), 0) << dir.read("run.log");
  const std::string written = dir.read("sim.pcr");
  ASSERT_NE(written.find("\nNPATT "), std::string::npos) << written;
  ASSERT_NE(written.find("\n!File names of data(patterns) files\nsim\n"), std::string::npos) << written;
  ASSERT_EQ(run(), 0) << dir.read("run.log");
  EXPECT_NE(dir.read("sim.pcr").find("\n!File names of data(patterns) files\nsim\n"), std::string::npos);

  std::string as_observed = written;
  const std::string job = "\n   3   5", observed_job = "\n   1   5";
  ASSERT_NE(as_observed.find(job), std::string::npos);
  as_observed.replace(as_observed.find(job), job.size(), observed_job);
  kv_test::write_text(fs::path(dir.dir()) / "sim.pcr", as_observed);
  EXPECT_EQ(run(), 1);
  EXPECT_NE(dir.read("run.log").find(" The data file: sim.int does not exist! -> Pattern#  1\n"), std::string::npos)
      << dir.read("run.log");
  EXPECT_EQ(dir.read("sim.pcr"), as_observed);
}

#endif

}  // namespace
