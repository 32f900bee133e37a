// Whole jobs of each kind run through kv2k as a user runs them, each checked against values that
// come from outside the program: the round-robin X-ray pattern of PbSO4 against the neutron
// refinement of the same compound (examples/pbso4/reference.tsv) and against libobjcryst's
// fit of the same data; patterns and integrated intensities computed by
// tools/gen_whole_job_fixtures.py (cctbx structure factors, numpy shapes, Poisson noise),
// refined from shifted starting values back to the values that made them.
//
// A job is a row of the table below: the folder whose files are copied into a scratch
// directory, the command line, and the file of expected values, one per line:
//   name  value  esd     the refined quantity lies within 3 sigma of value, sigma being its
//                        own standard deviation and esd (that of the reference) combined
//   name  <=  value      the quantity is at most value
// The control file that the run writes then refines again, within two cycles (profile matching:
// to convergence), to the same values within 0.3 sigma.
// Quantities are the refined parameters under their symbolic names (the final block of the
// listing) and as "ParN" by their number N (some parameters have no name), "Rwp" (not corrected for background) and
// "Rwp_conventional" of the first pattern, and "Fract_phN" (the weight fraction of phase N in %, with its esd). A
// sequential job's results are those of its .seq file, one block per data file: "name@data" is the parameter
// of the run on that data file.
//
// A session of two jobs at kv2k's prompt shows that the second job starts from the state of
// a fresh program: what it writes equals what the same job writes as a program's only job.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/tests/fixture_support.h"
#include "refinement/tests/kv_test_support.h"
#include "runtime/process.h"

namespace {

#if defined(KV2K_PATH)

namespace fs = std::filesystem;

struct WholeJob {
  const char* name;
  const char* folder;              // copied whole, relative to the repository root
  std::vector<std::string> args;   // after the program's path
  const char* expected;            // relative to the repository root
  const char* listing;             // the .out and .sum of the run, without extension
  // The cycles the run from the written control file may take: profile matching starts its
  // free intensities from the pattern again.
  int32_t again_within = 2;
};

void PrintTo(const WholeJob& j, std::ostream* os) { *os << j.name; }

const std::vector<WholeJob>& jobs() {
  static const std::vector<WholeJob> v = {
      {"PbSO4_Xray", "examples/pbso4", {"pbso4x", "pbso4x.dat"}, "refinement/tests/data/whole_jobs/pbso4_xray.tsv",
       "pbso4x"},
      {"Tof_PbSO4", "refinement/tests/data/whole_jobs/tof_pbso4", {"tof", "tof.dat"},
       "refinement/tests/data/whole_jobs/tof_pbso4/expected.tsv", "tof"},
      {"Two_Phases", "refinement/tests/data/whole_jobs/two_phases", {"mix", "mix.dat"},
       "refinement/tests/data/whole_jobs/two_phases/expected.tsv", "mix"},
      {"Profile_Matching", "refinement/tests/data/whole_jobs/profile_matching", {"pm", "pm.dat"},
       "refinement/tests/data/whole_jobs/profile_matching/expected.tsv", "pm", 200},
      {"Magnetic_K_Half", "refinement/tests/data/whole_jobs/magnetic", {"mag", "mag.dat"},
       "refinement/tests/data/whole_jobs/magnetic/expected.tsv", "mag"},
      {"Energy_Dispersive", "refinement/tests/data/whole_jobs/energy", {"ed", "ed.dat"},
       "refinement/tests/data/whole_jobs/energy/expected.tsv", "ed"},
      // Most points without any calculated intensity (tools/gen_layer_job_fixture.py).
      {"Energy_Dispersive_No_Background", "refinement/tests/data/whole_jobs/energy_nobkg", {"ed0", "ed0.dat"},
       "refinement/tests/data/whole_jobs/energy_nobkg/expected.tsv", "ed0"},
      // z in Angstroms along c, one atom on the mirror plane (tools/gen_layer_job_fixture.py).
      {"Layer_C", "refinement/tests/data/whole_jobs/layer", {"layer", "layer.dat"},
       "refinement/tests/data/whole_jobs/layer/expected.tsv", "layer"},
      {"Single_Crystal", "refinement/tests/data/whole_jobs/sxtal", {"sx", "sx1.int"},
       "refinement/tests/data/whole_jobs/sxtal/expected.tsv", "sx"},
      // Options: no .prf, .hkl, .mic or .dis kept per data file, no CALC files; no wait at the end.
      {"Sequential", "refinement/tests/data/whole_jobs/sequential", {"seq", "seq", "seq", "1", "2", "nnnnn", "n"},
       "refinement/tests/data/whole_jobs/sequential/expected.tsv", "seq"},
  };
  return v;
}

struct Value {
  double v = 0, esd = 0;
};

// "      ->  Parameter number   19 : X_Pb_ph1                0.18784440    ( +/-    0.81190105E-04 )":
// the last value of each name, so the final block wins over the cycles' listings.
void read_parameters(const std::string& out, std::map<std::string, Value>& m) {
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) {
    const std::size_t at = l.find("->  Parameter number ");
    const std::size_t colon = l.find(" : ", at == std::string::npos ? 0 : at);
    const std::size_t pm = l.find("( +/-");
    if (at == std::string::npos || colon == std::string::npos || pm == std::string::npos) continue;
    // The name fills 20 columns after " : " and may be blank.
    const std::string field = l.substr(colon + 3, std::min<std::size_t>(20, pm - colon - 3));
    std::istringstream s(l.substr(colon + 3 + field.size(), pm - colon - 3 - field.size()));
    std::istringstream name(field), number(l.substr(at + 20, colon - at - 20));
    Value v;
    int32_t n = 0;
    if (!(s >> v.v) || !(number >> n)) continue;
    std::istringstream e(l.substr(pm + 5));
    e >> v.esd;
    m["Par" + std::to_string(n)] = v;
    std::string id;
    if (name >> id) m[id] = v;
  }
}

// The R factors of the first pattern and the weight fractions of the .sum.
void read_summary(const std::string& sum, std::map<std::string, Value>& m) {
  const std::size_t plain = sum.find(" =>  R-factors (not corrected for background) for Pattern:");
  if (plain != std::string::npos) {
    const std::size_t w = sum.find("Rwp:", plain);
    m["Rwp"] = {std::stod(sum.substr(w + 4, 8)), 0};
  }
  const std::size_t conv = sum.find(" => Conventional Rietveld R-factors for Pattern:");
  if (conv != std::string::npos) {
    const std::size_t w = sum.find("Rwp:", conv);
    m["Rwp_conventional"] = {std::stod(sum.substr(w + 4, 8)), 0};
  }
  // " => Phase:  1     PbSO4 anglesite" ... "Fract(%):  100.00( 0.90)"
  std::istringstream in(sum);
  std::string phase;
  for (std::string l; std::getline(in, l);) {
    if (l.rfind(" => Phase:", 0) == 0) phase = std::to_string(std::stoi(l.substr(10, 4)));
    const std::size_t f = l.find("Fract(%):");
    if (f == std::string::npos || phase.empty() || m.count("Fract_ph" + phase)) continue;
    const std::string t = l.substr(f + 9);
    const std::size_t open = t.find('(');
    m["Fract_ph" + phase] = {std::stod(t.substr(0, open)), std::stod(t.substr(open + 1))};
  }
}

// The blocks of the sequential-results file: "NEW_REFINEMENT       seq1", then records of
// parameter number, name, value and deviation ("     3X_Pb_ph1       0.18754113   0.10146462E-03");
// the number of blocks.
int32_t read_sequential(const std::string& seq, std::map<std::string, Value>& m) {
  std::istringstream in(seq);
  std::string data;
  int32_t blocks = 0;
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("NEW_REFINEMENT", 0) == 0) {
      data = l.substr(21);
      ++blocks;
      continue;
    }
    if (l.size() < 26 || data.empty() || l.find(':') != std::string::npos) continue;
    std::istringstream s(l.substr(6));
    std::string name;
    Value v;
    if (s >> name >> v.v >> v.esd) m[name + "@" + data] = v;
  }
  return blocks;
}

int32_t count(const std::string& text, const std::string& what) {
  int32_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class WholeJobRun : public ::testing::TestWithParam<WholeJob> {
 protected:
  // Copies the job's folder into the scratch directory and runs kv2k there; the exit status.
  int run(const WholeJob& j) {
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(KV_SOURCE_DIR) / j.folder))
      if (e.is_regular_file()) fs::copy_file(e.path(), fs::path(dir.dir()) / e.path().filename());
    return run_again(j);
  }
  // Runs kv2k on the files as they are in the scratch directory.
  int run_again(const WholeJob& j) {
    std::vector<std::string> argv{KV2K_PATH};
    argv.insert(argv.end(), j.args.begin(), j.args.end());
    fio::ProcessOptions o;
    o.stdout_path = (fs::path(dir.dir()) / "run.log").string();
    o.stderr_to_stdout = true;
    const fio::ProcessResult r = fio::start_process(argv, o);
    return r.finished ? r.exit_code : -1;
  }
  std::string read(const std::string& name) { return kv_test::read_text(fs::path(dir.dir()) / name); }
  kv_test::Temp_Dir dir;
};

// The cycle of the first convergence message (1000 when none).
int32_t converged_at(const std::string& log) {
  const std::string mark = " => Convergence reached at this CYCLE !!!!: CYCLE No.";
  const std::size_t at = log.find(mark);
  return at == std::string::npos ? 1000 : std::stoi(log.substr(at + mark.size(), 8));
}

TEST_P(WholeJobRun, RefinesToTheExpectedValues) {
  const WholeJob& j = GetParam();
  ASSERT_EQ(run(j), 0) << read("run.log");
  const std::string base(j.listing);
  const bool sequential = fs::exists(fs::path(dir.dir()) / (base + ".seq"));
  // Every run converged: the one run's messages are on the console, a sequential series' in its log.
  const std::string log = read(sequential ? base + ".log" : "run.log");
  std::map<std::string, Value> got;
  int32_t runs = 1;
  if (sequential) {
    runs = read_sequential(read(base + ".seq"), got);
  } else {
    read_parameters(read(base + ".out"), got);
    read_summary(read(base + ".sum"), got);
  }
  EXPECT_EQ(count(log, " => Convergence reached at this CYCLE"), runs) << log;
  // No statistic or value of the run is a number that is not finite, or one that could not be
  // computed.
  for (const std::string& text : {log, sequential ? std::string() : read(base + ".out") + read(base + ".sum")})
    for (const char* bad : {"NaN", "Infinity", "undefined"}) EXPECT_EQ(count(text, bad), 0) << bad;
  std::ifstream in(fs::path(KV_SOURCE_DIR) / j.expected);
  ASSERT_TRUE(in) << j.expected;
  int32_t checked = 0;
  for (std::string l; std::getline(in, l);) {
    if (l.empty() || l[0] == '#') continue;
    std::istringstream s(l);
    std::string name, second;
    s >> name >> second;
    ASSERT_TRUE(got.count(name)) << name << " is not among the run's results";
    const Value& g = got.at(name);
    ++checked;
    if (second == "<=") {
      double bound = 0;
      s >> bound;
      EXPECT_LE(g.v, bound) << name;
      continue;
    }
    const double want = std::stod(second);
    double esd = 0;
    s >> esd;
    const double sigma = std::sqrt(g.esd * g.esd + esd * esd);
    EXPECT_GT(sigma, 0.0) << name;
    EXPECT_NEAR(g.v, want, 3.0 * sigma) << name << " (" << std::abs(g.v - want) / sigma << " sigma)";
  }
  EXPECT_GT(checked, 0);
  if (sequential) return;  // its control file already carried the first run into the second

  // Again from the control file the run wrote: converged at once, the same values (each
  // converged run stops once every shift is below Eps = 0.1 of its sigma, so the two runs
  // may part by a few such shifts of slow, correlated parameters).
  ASSERT_EQ(run_again(j), 0) << read("run.log");
  EXPECT_LE(converged_at(read("run.log")), j.again_within) << read("run.log");
  std::map<std::string, Value> again;
  read_parameters(read(base + ".out"), again);
  for (const auto& [name, g] : got) {
    if (name.rfind("Par", 0) != 0) continue;  // each parameter once, by its number
    ASSERT_TRUE(again.count(name)) << name;
    EXPECT_NEAR(again.at(name).v, g.v, 0.3 * g.esd) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Jobs, WholeJobRun, ::testing::ValuesIn(jobs()),
                         [](const ::testing::TestParamInfo<WholeJob>& i) { return std::string(i.param.name); });

// In a job folder of 300 characters and more, the control and data files named by their full
// paths: both are found, and the run's files go beside them and nowhere else.
TEST(WholeJobDeepFolder, TheJobNamedByItsFullPathRuns) {
  kv_test::Temp_Dir top;
  const fs::path deep = murv_test::deep_folder(top);
  for (const char* f : {"pbso4x.pcr", "pbso4x.dat"}) fs::copy_file(
      fs::path(KV_SOURCE_DIR) / "examples/pbso4" / f, deep / f);
  const std::string at = deep.string() + "/";
  ASSERT_EQ(kv_test::run_in_folder(deep, {KV2K_PATH, at + "pbso4x", at + "pbso4x.dat"}), 0)
      << kv_test::read_text(deep / "run.log");
  for (const char* out : {"pbso4x.out", "pbso4x.sum"}) EXPECT_TRUE(fs::exists(deep / out)) << out;
  for (const fs::path& p : murv_test::written_outside(top, deep)) ADD_FAILURE() << p <<
      " was written outside the job folder";
}

// kv2k at its prompt in folder d, answering the lines typed; its messages go to d/console.log.
int run_at_prompt(const fs::path& d, const std::string& typed) {
  kv_test::write_text(d / "typed.txt", typed);
  fio::ProcessOptions o;
  o.working_directory = d.string();
  o.stdin_path = (d / "typed.txt").string();
  o.stdout_path = (d / "console.log").string();
  o.stderr_to_stdout = true;
  const fio::ProcessResult r = fio::start_process({KV2K_PATH}, o);
  return r.finished ? r.exit_code : -1;
}

// A text without its clock lines (the dates and times of the run, its processor time).
std::string without_clock(const std::string& text) {
  std::string out, last;
  for (const std::string& l : kv_test::split_lines(text)) {
    const bool minutes = last.find("CPU Time:") != std::string::npos && l.find(" minutes") != std::string::npos;
    last = l;
    if (l.find("Date:") == std::string::npos && l.find("CPU Time:") == std::string::npos && !minutes) out += l;
    out += '\n';
  }
  return out;
}

void copy_job(const std::string& folder, const fs::path& to) {
  const fs::path from = fs::path(KV_SOURCE_DIR) / "refinement/tests/data/whole_jobs" / folder;
  for (const fs::directory_entry& e : fs::directory_iterator(from))
    if (e.is_regular_file() && e.path().filename() != "expected.tsv") fs::copy_file(e.path(), to / e.path().filename());
}

// The second job of a session (a job at the prompt, then "a" and another) gives what the same
// job gives as the first of a fresh program, whatever the job before it left: every file it
// writes or rewrites and its messages, byte for byte but for the clock lines.
TEST(WholeJobSession, SecondJobAsTheFirstOfAFreshProgram) {
  const struct {
    const char *first_folder, *first, *second_folder, *second;
  } pairs[] = {
      {"two_phases", "mix", "layer", "layer"},  // two phases, then one phase with a layer axis
      {"sxtal", "sx", "tof_pbso4", "tof"},      // integrated intensities, then time of flight
  };
  for (const auto& p : pairs) {
    SCOPED_TRACE(std::string(p.first) + " then " + p.second);
    kv_test::Temp_Dir session, fresh;
    copy_job(p.first_folder, session.dir());
    copy_job(p.second_folder, session.dir());
    copy_job(p.second_folder, fresh.dir());
    ASSERT_EQ(run_at_prompt(session.dir(), std::string(p.first) + "\na\n" + p.second + "\n\n"), 0);
    ASSERT_EQ(run_at_prompt(fresh.dir(), std::string(p.second) + "\n\n"), 0);
    int32_t compared = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(fresh.dir())) {
      const std::string name = e.path().filename().string();
      if (name == "typed.txt" || name == "console.log") continue;
      const fs::path other = fs::path(session.dir()) / name;
      ASSERT_TRUE(fs::exists(other)) << name;
      EXPECT_EQ(without_clock(kv_test::read_text(other)), without_clock(kv_test::read_text(e.path()))) << name;
      ++compared;
    }
    EXPECT_GE(compared, 4);  // data, control file, listing, summary at least
    // The messages of the second job: from the second question for a code on.
    const std::string prompt = "Give the code of the files";
    const std::string both = kv_test::read_text(fs::path(session.dir()) / "console.log");
    const std::string one = kv_test::read_text(fs::path(fresh.dir()) / "console.log");
    const std::size_t second = both.find(prompt, both.find(prompt) + 1);
    ASSERT_NE(second, std::string::npos) << both;
    EXPECT_EQ(without_clock(both.substr(second)), without_clock(one.substr(one.find(prompt))));
  }
}

#endif

}  // namespace
