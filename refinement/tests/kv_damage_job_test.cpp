// Seeded damage of whole jobs run through kv2k: the control file of the PbSO4 example and of each
// whole-job test (and the example's data file), damaged a few hundred times (lines cut, dropped, doubled, swapped, characters
// replaced, numbers replaced by values beyond their field or type or by absurd ones), each mutant run by the
// program itself, eight at a time. None may crash (a signal, a sanitizer report, an uncaught
// exception) or hang, and none may end normally (status 0) having lost the model (neither the
// control file nor a .new written) or having printed a number that is not finite.
//
// Then the PbSO4 pattern in each data format, run once whole and then damaged in a copy of
// that folder (a count made NaN or infinite; a scan step of 0; the file cut in the middle of
// a line; the disk full for the outputs): each damage is refused with status 1 by a message that
// names the data file and the line (or the file that could not be written), and the outputs
// of the good run (.out, .prf, .sum, the control file) are left byte for byte as they were.
// A count made 3.4e38 or -1e30 is refined, as the seeded mutants are.
//
// Last, the table of the surroundings of a run (outputs that are links, FIFOs or folders, two
// runs of one job, the terminating signals, long job names, a file-size limit) and of what it
// reads (control-file numbers that are not finite, data files as other programs save them,
// the point limit, abscissae that do not rise): a row for each, a few cases a row, each checked for its status, its messages, the outputs it must
// leave, and no temporary file or lock left behind.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <semaphore>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "murvlib/tests/open_files_limit.h"
#include "refinement/tests/kv_damage_support.h"
#include "refinement/tests/kv_test_support.h"
#include "runtime/process.h"

namespace {

#if defined(KV2K_PATH)

namespace fs = std::filesystem;

struct DamagedJob {
  const char* folder;             // relative to the repository root
  const char* pcr;                // the control file
  std::vector<std::string> args;  // after the program's path
  int mutants;
  const char* damaged = nullptr;  // the file damaged: the control file unless named
};

const DamagedJob Jobs[] = {
    {"examples/pbso4", "pbso4.pcr", {"pbso4", "pbso4n.dat"}, 100},
    {"examples/pbso4", "pbso4x.pcr", {"pbso4x", "pbso4x.dat"}, 40},
    {"refinement/tests/data/whole_jobs/tof_pbso4", "tof.pcr", {"tof", "tof.dat"}, 40},
    {"refinement/tests/data/whole_jobs/two_phases", "mix.pcr", {"mix", "mix.dat"}, 40},
    {"refinement/tests/data/whole_jobs/sxtal", "sx.pcr", {"sx", "sx1.int"}, 40},
    {"refinement/tests/data/whole_jobs/magnetic", "mag.pcr", {"mag", "mag.dat"}, 20},
    {"refinement/tests/data/whole_jobs/energy", "ed.pcr", {"ed", "ed.dat"}, 20},
    {"refinement/tests/data/whole_jobs/energy_nobkg", "ed0.pcr", {"ed0", "ed0.dat"}, 20},
    {"refinement/tests/data/whole_jobs/layer", "layer.pcr", {"layer", "layer.dat"}, 20},
    // The example's free-format data file.
    {"examples/pbso4", "pbso4.pcr", {"pbso4", "pbso4n.dat"}, 60, "pbso4n.dat"},
    {"refinement/tests/data/whole_jobs/sequential", "seq.pcr", {"seq", "seq", "seq", "1", "2", "nnnnn", "n"}, 40},
};

constexpr int Parallel_Runs = 8;
// A run hangs when it has spent this much processor time: on a loaded machine the time on the
// clock grows with the load, the processor time of a run does not. The clock limit only
// catches a run that waits without computing.
constexpr double Longest_Run_Cpu_Seconds = 60;
constexpr auto Longest_Run = std::chrono::seconds(400);

// The processor time (user and system) a running process has spent, from /proc; 0 when it
// cannot be read.
double cpu_seconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  // The fields after the command name (in parentheses, which may hold blanks): state is
  // field 3, utime and stime fields 14 and 15.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 2));
  std::string f;
  double ticks = 0;
  for (int k = 3; k <= 15 && fields >> f; ++k)
    if (k >= 14) ticks += std::strtod(f.c_str(), nullptr);
  return ticks / double(::sysconf(_SC_CLK_TCK));
}

struct Mutant {
  fs::path dir;
  std::string pcr_name, damaged_name, what;
  std::vector<std::string> args;
  pid_t pid = -1;
  std::chrono::steady_clock::time_point start;
  fs::file_time_type pcr_time;
  // A refusal expected: status 1, each text in the log, these files as they were.
  std::vector<std::string> expect;
  std::map<std::string, std::string> older;
  rlim_t file_size_limit = RLIM_INFINITY;  // a disk that holds no file larger than this
  bool keep = false;                       // the folder stays after a run that behaved
};

bool has(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }
bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// Whether the (damaged) control file asks for its model to be written back: the Pcr column of
// the line after "!Mat Pcr" is not 0. False when that line cannot be told.
bool asks_for_the_model(const std::string& pcr) {
  std::istringstream in(pcr);
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("!Mat Pcr", 0) != 0) continue;
    std::string values;
    if (!std::getline(in, values)) return false;
    std::istringstream v(values);
    int mat = 0, flag = 0;
    return bool(v >> mat >> flag) && flag != 0;
  }
  return false;
}

std::string read_if(const fs::path& p) { return fs::exists(p) ? kv_test::read_text(p) : std::string(); }

// The fault of a finished mutant, empty when it behaved.
std::string fault_of(const Mutant& m, const fio::ProcessResult& r, bool hung) {
  if (hung) return "hang";
  if (!r.finished || r.signal != 0) return "killed by signal " + std::to_string(r.signal);
  const std::string log = read_if(m.dir / "run.log");
  for (const char* crash : {"runtime error", "AddressSanitizer", "LeakSanitizer", "terminate called", "Format fault"})
    if (has(log, crash)) return std::string("crash: ") + crash + "\n" + log;
  if (!m.expect.empty()) {
    if (r.exit_code != 1) return "status " + std::to_string(r.exit_code) + " for a refusal\n" + log;
    for (const std::string& e : m.expect)
      if (!has(log, e.c_str())) return "no \"" + e + "\" in the log\n" + log;
    for (const auto& [name, text] : m.older)
      if (read_if(m.dir / name) != text) return name + " of the good run was not left as it was\n" + log;
    for (const fs::directory_entry& e : fs::directory_iterator(m.dir))
      if (e.path().extension() == ".tmp") return "temporary file left: " + e.path().filename().string();
    return "";
  }
  if (r.exit_code != 0) return r.exit_code == 1 ? "" : "status " + std::to_string(r.exit_code) + "\n" + log;
  // A normal end: the model was written, and nothing printed a number that is not finite.
  const std::string code = m.args[0];
  const bool sequential = code == "seq";
  const bool written = fs::last_write_time(m.dir / m.pcr_name) != m.pcr_time || fs::exists(m.dir / (code + ".new"));
  if (!sequential && !written && asks_for_the_model(read_if(m.dir / m.pcr_name)))
    return "normal end without a saved model\n" + log;
  for (const std::string& name : {std::string("run.log"), code + ".out", code + ".sum"}) {
    const std::string text = read_if(m.dir / name);
    for (const char* bad : {"NaN", "Infinity"})
      if (has(text, bad)) return "normal end printing " + std::string(bad) + " in " + name;
  }
  return "";
}

std::vector<std::string> run_all(const std::vector<Mutant>& pending);

TEST(Damage_Job, MutantsNeverCrashNorEndNormallyWithoutTheirModel) {
  kv_test::Temp_Dir scratch;
  std::vector<Mutant> pending;
  for (const DamagedJob& job : Jobs) {
    const fs::path folder = fs::path(KV_SOURCE_DIR) / job.folder;
    const std::string target = job.damaged ? job.damaged : job.pcr;
    const std::string original = kv_test::read_text(folder / target);
    ASSERT_FALSE(original.empty()) << target;
    std::mt19937 rng(20261228u + uint32_t(job.mutants) + uint32_t(target.size()));
    for (int k = 0; k < job.mutants; ++k) {
      Mutant m;
      m.dir = fs::path(scratch.dir()) / (target + "_" + std::to_string(k));
      fs::create_directories(m.dir);
      for (const fs::directory_entry& e : fs::directory_iterator(folder))
        if (e.is_regular_file() && e.path().filename() != target && e.path().extension() != ".tsv" &&
            (e.path().extension() != ".pcr" || e.path().filename() == job.pcr))
          fs::copy_file(e.path(), m.dir / e.path().filename());
      const std::string damaged = k % 2 == 0 ? kv_test::damage(original, rng) : kv_test::damage_value(original, rng, true);
      kv_test::write_text(m.dir / target, damaged);
      // An hour back, so that a rewrite of the control file shows in its time.
      fs::last_write_time(m.dir / job.pcr, fs::file_time_type::clock::now() - std::chrono::hours(1));
      m.pcr_time = fs::last_write_time(m.dir / job.pcr);
      m.pcr_name = job.pcr;
      m.damaged_name = target;
      m.args = job.args;
      m.what = target + " mutant " + std::to_string(k);
      pending.push_back(std::move(m));
    }
  }
  ASSERT_GE(pending.size(), 440u);
  const std::vector<std::string> faults = run_all(pending);
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults; the first:\n" << (faults.empty() ? "" : faults[0]);
}

// Runs the mutants through kv2k, Parallel_Runs at a time, each in its folder; the faults.
std::vector<std::string> run_all(const std::vector<Mutant>& pending) {
  std::vector<Mutant> running;
  std::vector<std::string> faults;
  std::size_t next = 0;
  while (next < pending.size() || !running.empty()) {
    while (running.size() < Parallel_Runs && next < pending.size()) {
      Mutant m = pending[next++];
      std::vector<std::string> argv{KV2K_PATH};
      argv.insert(argv.end(), m.args.begin(), m.args.end());
      fio::ProcessOptions o;
      o.wait = false;
      o.stdout_path = (m.dir / "run.log").string();
      o.stderr_to_stdout = true;
      const fs::path old = fs::current_path();
      fs::current_path(m.dir);
      // The child inherits the limit (and SIGXFSZ ignored: a write beyond it fails, as on a
      // full disk); this process takes its own limit back at once.
      rlimit before{};
      ::getrlimit(RLIMIT_FSIZE, &before);
      if (m.file_size_limit != RLIM_INFINITY) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit small = before;
        small.rlim_cur = m.file_size_limit;
        ::setrlimit(RLIMIT_FSIZE, &small);
      }
      const fio::ProcessResult r = fio::start_process(argv, o);
      ::setrlimit(RLIMIT_FSIZE, &before);
      fs::current_path(old);
      if (!r.status.ok()) {
        faults.push_back(m.what + ": not started");
        continue;
      }
      m.pid = r.pid;
      m.start = std::chrono::steady_clock::now();
      running.push_back(std::move(m));
    }
    bool any = false;
    for (std::size_t i = 0; i < running.size();) {
      const Mutant& m = running[i];
      fio::ProcessResult r = fio::poll_process(m.pid);
      const bool hung = !r.finished && (cpu_seconds(m.pid) > Longest_Run_Cpu_Seconds ||
                                         std::chrono::steady_clock::now() - m.start > Longest_Run);
      if (hung) {
        ::kill(m.pid, SIGKILL);
        r = fio::wait_process(m.pid);
      }
      if (!r.finished && !hung) {
        ++i;
        continue;
      }
      any = true;
      const std::string fault = fault_of(m, r, hung);
      if (!fault.empty())
        faults.push_back(m.what + ": " + fault + "\n--- " + m.damaged_name + ":\n" +
                         read_if(m.dir / m.damaged_name).substr(0, 4000));
      else if (!m.keep) fs::remove_all(m.dir);
      running.erase(running.begin() + std::ptrdiff_t(i));
    }
    if (!any) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return faults;
}

// ---- the data formats ----

// The PbSO4 pattern: 2920 counts from 10 degrees at a step of 0.05.
std::vector<int> pbso4_counts() {
  std::istringstream in(kv_test::read_text(fs::path(KV_SOURCE_DIR) / "examples/pbso4/pbso4n.dat"));
  std::string first;
  std::getline(in, first);
  std::vector<int> y;
  for (int v; in >> v;) y.push_back(v);
  return y;
}

std::string printed(const char* fmt, double a, double b = 0, double c = 0) {
  char buf[96];
  std::snprintf(buf, sizeof buf, fmt, a, b, c);
  return buf;
}

// A data file of the pattern: its text, and where count Point stands (1-based line; 0-based
// word of that line, words parted by blanks or a comma).
struct FormatFile {
  int ins;
  std::string name, text;
  std::size_t line = 0, word = 0;
};
constexpr std::size_t Point = 1234;

FormatFile format_file(int ins) {
  const std::vector<int> y = pbso4_counts();
  const std::size_t n = y.size();
  FormatFile f{ins, "pbso4.dat", ""};
  std::string& t = f.text;
  // count i at per_line a line from line first on, each word of stride words, the count the
  // word at offset within its group.
  const auto lines_of = [&](std::size_t first, std::size_t per_line, std::size_t stride, std::size_t offset,
                            const std::function<std::string(std::size_t)>& item) {
    for (std::size_t i = 0; i < n; ++i) t += item(i) + ((i + 1) % per_line == 0 || i + 1 == n ? "\n" : "");
    f.line = first + Point / per_line;
    f.word = stride * (Point % per_line) + offset;
  };
  const auto x = [](std::size_t i) { return 10.0 + 0.05 * double(i); };
  switch (ins) {
    case 0:
      t = "10.000 0.050 155.95 PbSO4 in free format\n";
      lines_of(2, 10, 1, 0, [&](std::size_t i) { return printed("%6.0f", y[i]); });
      break;
    case 1:  // (10(i2,f6.0)) after the range
      t = "10.000 0.050 155.95\n";
      lines_of(2, 10, 2, 1, [&](std::size_t i) { return printed(" 1%6.0f", y[i]); });
      break;
    case 5:  // three heading lines, the point count, the range, counts in free format
      t = "PbSO4\nD1A\nmonitor heading\n 2920 295.0 295.0 0 0 0\n10.000 0.050 155.95\n";
      lines_of(6, 10, 1, 0, [&](std::size_t i) { return printed("%8.0f", y[i]); });
      break;
    case 8: {  // two heading lines, the range, a block of counts and one of sigmas
      t = "PbSO4\nsigma blocks\n10.000 0.050 155.95\n";
      lines_of(4, 10, 1, 0, [&](std::size_t i) { return printed("%8.0f", y[i]); });
      const std::size_t line = f.line, word = f.word;
      lines_of(0, 10, 1, 0, [&](std::size_t i) { return printed("%8.2f", std::sqrt(double(y[i]))); });
      f.line = line, f.word = word;
      break;
    }
    case 9:  // a UXD block of counts, eight a line
      f.name = "pbso4.uxd";
      t = "; UXD\n_FILEVERSION=1\n_STEPTIME=1.0\n_STEPSIZE=0.050000\n_START=10.000000\n_2THETA=10.000000\n"
          "_STEPCOUNT=2920\n_COUNTS\n";
      lines_of(9, 8, 1, 0, [&](std::size_t i) { return printed("%9.0f", y[i]); });
      break;
    case 10:  // X, Y, sigma a line after a heading of six lines
      t = "XYDATA\nPbSO4\nD1A\n\n\n\n";
      lines_of(7, 1, 3, 1, [&](std::size_t i) { return printed("%10.4f %10.1f %8.2f", x(i), y[i], std::sqrt(double(y[i]))); });
      break;
    case 11:  // four heading lines, the range, (time, count) pairs, five a line
      t = "PbSO4\nD1A\ncounting times\n\n10.000 0.050 155.95\n";
      lines_of(6, 5, 2, 1, [&](std::size_t i) { return printed("%6.1f%10.0f", 1.0, y[i]); });
      break;
    case 12:  // a GSAS bank of standard counts in centidegrees
      f.name = "pbso4.gsa";
      t = "PbSO4 D1A\nBANK 1 2920 292 CONST 1000.00 5.00 0 0 STD\n";
      lines_of(3, 10, 2, 1, [&](std::size_t i) { return printed(" 1%6.0f", y[i]); });
      break;
    default:  // 13: a comma-separated file
      f.name = "pbso4.csv";
      t = "[Measurement conditions]\nTitle 1,PbSO4\nData angle range,10.0000,155.9500\nScan step size,0.0500\n"
          "No. of points,2920\n[Scan points]\nAngle,Intensity\n";
      lines_of(8, 1, 2, 1, [&](std::size_t i) { return printed("%.4f,%.0f", x(i), y[i]); });
  }
  return f;
}

// The text with word `word` of line `line` (1-based) replaced by value, right-aligned in the
// columns of the word and the blanks before it (so fixed fields keep their place; in a free
// format at least one blank stays before it).
std::string with_word(const std::string& text, std::size_t line, std::size_t word, const std::string& value,
                      bool fixed) {
  std::size_t at = 0;
  for (std::size_t l = 1; l < line; ++l) at = text.find('\n', at) + 1;
  const std::size_t end = text.find('\n', at);
  std::string l = text.substr(at, end - at);
  std::size_t b = 0, w = 0;
  for (;; ++w) {
    const std::size_t start = b;
    b = l.find_first_not_of(" ,", b);
    const std::size_t e = std::min(l.find_first_of(" ,", b), l.size());
    if (w == word) {
      const std::size_t from = l[start] == ',' ? start + 1 : start;
      const std::size_t width = std::max(e - from, value.size() + (fixed || l[start] == ',' ? 0 : 1));
      l.replace(from, e - from, std::string(width - value.size(), ' ') + value);
      break;
    }
    b = e;
  }
  return text.substr(0, at) + l + text.substr(end);
}

// The job of format f: the example's control file with the format's data file, its Ins and
// one cycle.
std::string format_job(const FormatFile& f) {
  std::string pcr = kv_test::read_text(fs::path(KV_SOURCE_DIR) / "examples/pbso4/pbso4.pcr");
  const std::size_t data_line = pcr.find("\npbso4n.dat\n");
  EXPECT_NE(data_line, std::string::npos);
  pcr.replace(data_line + 1, 10, f.name);
  const std::string ins_line = "   0   0   1   0   0   0   3   0   0   0   0  !-> Patt#: 1";
  const std::size_t at = pcr.find(ins_line);
  EXPECT_NE(at, std::string::npos);
  pcr.replace(at + 28, 4, printed("%4.0f", f.ins));
  pcr.replace(pcr.find(" 20  0.10  1.00"), 15, "  1  0.10  1.00");
  return pcr;
}

const int Formats[] = {0, 1, 5, 8, 9, 10, 11, 12, 13};
const char* const Kept_Outputs[] = {"pbso4.pcr", "pbso4.out", "pbso4.prf", "pbso4.sum"};

TEST(Damage_Job, DamagedDataFormatsAreRefusedAndKeepTheGoodOutputs) {
  kv_test::Temp_Dir scratch;
  // The good runs first: each format's job must end normally with its outputs.
  std::vector<Mutant> good;
  std::vector<FormatFile> files;
  for (const int ins : Formats) {
    FormatFile f = format_file(ins);
    Mutant m;
    m.dir = fs::path(scratch.dir()) / ("ins" + std::to_string(ins));
    fs::create_directories(m.dir);
    kv_test::write_text(m.dir / "pbso4.pcr", format_job(f));
    kv_test::write_text(m.dir / f.name, f.text);
    m.args = {"pbso4", f.name};
    m.pcr_name = "pbso4.pcr";
    m.damaged_name = f.name;
    m.what = "Ins " + std::to_string(ins) + " good run";
    m.keep = true;
    m.pcr_time = fs::last_write_time(m.dir / m.pcr_name);
    good.push_back(m);
    files.push_back(std::move(f));
  }
  std::vector<std::string> faults = run_all(good);
  ASSERT_TRUE(faults.empty()) << faults[0];
  std::vector<Mutant> damaged;
  for (std::size_t k = 0; k < good.size(); ++k) {
    const FormatFile& f = files[k];
    const fs::path base = good[k].dir;
    ASSERT_TRUE(has(read_if(base / "run.log"), "Normal end")) << good[k].what << "\n" << read_if(base / "run.log");
    std::map<std::string, std::string> older;
    for (const char* name : Kept_Outputs) {
      ASSERT_TRUE(fs::exists(base / name)) << good[k].what << ": " << name;
      older[name] = kv_test::read_text(base / name);
    }
    const std::string at_line = "Error in data file " + f.name + " at line ";
    const auto add = [&](const std::string& what, const std::string& text, std::vector<std::string> expect,
                         rlim_t limit = RLIM_INFINITY) {
      Mutant m = good[k];
      m.dir = base.string() + "_" + std::to_string(damaged.size());
      fs::create_directories(m.dir);
      for (const fs::directory_entry& e : fs::directory_iterator(base))
        if (e.path().filename() != "run.log") fs::copy_file(e.path(), m.dir / e.path().filename());
      kv_test::write_text(m.dir / f.name, text);
      m.what = "Ins " + std::to_string(f.ins) + ", " + what;
      m.expect = std::move(expect);
      m.older = older;
      m.file_size_limit = limit;
      m.keep = false;
      damaged.push_back(std::move(m));
    };
    // A count that is not finite is refused; a finite one, however large, is refined (the run
    // may end with the refinement's own errors, never with a crash or a hang).
    for (const char* value : {"NaN", "-Inf", "3.4e38", "-1e30"}) {
      const bool finite = std::isfinite(std::strtod(value, nullptr));
      std::vector<std::string> expect{at_line + std::to_string(f.line) + ": the count " + value + " is not a finite number"};
      // The X,Y,sigma lines go through the format finder, which refuses a word that is no number.
      if (f.ins == 10) expect = {"Data file: " + f.name, "at line: " + printed("%6.0f", double(f.line))};
      if (finite) expect.clear();
      add(std::string("count ") + value, with_word(f.text, f.line, f.word, value, f.ins == 1 || f.ins == 12), expect);
    }
    // A step of 0 on the line that gives the scan, in the formats that have one.
    if (const std::size_t at = f.text.find("10.000 0.050 155.95"); at != std::string::npos) {
      std::string text = f.text;
      text.replace(at + 7, 5, "0.000");
      const auto line = 1 + std::count(f.text.begin(), f.text.begin() + std::ptrdiff_t(at), '\n');
      add("step 0", text,
          {at_line + std::to_string(line) +
           ": the scan's first angle, step and last angle are 10, 0, 155.95: the step must be positive"});
    }
    // Cut in the middle of the line of the damaged point.
    std::size_t cut = 0;
    for (std::size_t l = 1; l < f.line; ++l) cut = f.text.find('\n', cut) + 1;
    cut += (f.text.find('\n', cut) - cut) / 2;
    add("cut short", f.text.substr(0, cut), {at_line});
  }
  // A disk that takes files up to a size only: each output larger than that is refused naming
  // it, and every output is left as the good run wrote it (the log of the run stays below).
  // (The job's files: control file 4 KB, .sum 6 KB, .sym 6 KB, .out 56 KB, .prf 160 KB.)
  for (const rlim_t limit : {rlim_t(5000), rlim_t(40000), rlim_t(100000)}) {
    Mutant m = good[0];
    m.dir = good[0].dir.string() + "_full_" + std::to_string(limit);
    fs::create_directories(m.dir);
    std::map<std::string, std::string> older;
    for (const fs::directory_entry& e : fs::directory_iterator(good[0].dir))
      if (e.path().filename() != "run.log") fs::copy_file(e.path(), m.dir / e.path().filename());
    // The control file takes the refined model whatever else fails (its own rule).
    for (const char* name : Kept_Outputs)
      if (std::string_view(name) != "pbso4.pcr") m.older[name] = kv_test::read_text(good[0].dir / name);
    m.what = "disk full at " + std::to_string(limit) + " bytes";
    m.expect = {"ERROR: Cannot write file 'pbso4.", "outputs of the earlier run are left as they were"};
    m.file_size_limit = limit;
    m.keep = false;
    damaged.push_back(std::move(m));
  }
  faults = run_all(damaged);
  std::string which;
  for (const std::string& f : faults) which += f.substr(0, f.find('\n')) + "\n";
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << which << "the first:\n" << (faults.empty() ? "" : faults[0]);
}

// ---- the surroundings of a run ----
//
// The table of what may stand around a run of the example, a row for each thing kv2k must
// survive: outputs that are no regular files, two runs of one job, a write that fails, a
// failure after the model is saved, the signals that end a program, names near the system's
// limit, the reasons the messages give; and what the run reads: control-file numbers that are
// not finite, data files as other programs save them, points beyond the point limit or whose
// abscissae do not rise. Each case has a folder of its own holding the
// outputs of one good run (unless the case wants none), and another folder for what links
// point to; it changes what stands there, runs kv2k and checks its status, its messages, the
// outputs of the good run, the files of the other folder, and that no temporary file nor
// lock is left. The cases run eight at a time.

struct Place {
  fs::path dir, outside;  // the job folder, another folder
  std::map<std::string, std::string> older;  // the outputs of the good run
};

struct Ran {
  int status = -1;  // exit status; -1 when it did not exit
  int signal = 0;   // the signal that ended it
  std::string log;  // its standard output and error
};

struct Expect {
  Expect(int status, int signal = 0, std::vector<std::string> log = {}, std::vector<std::string> not_log = {},
         std::vector<std::string> kept = {})
      : status(status), signal(signal), log(std::move(log)), not_log(std::move(not_log)), kept(std::move(kept)) {}
  int status;  // or, with signal, ended by that signal
  int signal;
  std::vector<std::string> log;      // texts the messages hold
  std::vector<std::string> not_log;  // texts they do not hold
  std::vector<std::string> kept;     // outputs of the good run left byte for byte
};

struct Surrounding {
  Surrounding(std::string what, std::function<void(Place&)> arrange, std::function<Ran(Place&)> run, Expect expect,
              std::function<std::string(const Place&, const Ran&)> more = {}, bool earlier_run = true)
      : what(std::move(what)), arrange(std::move(arrange)), run(std::move(run)), expect(std::move(expect)),
        more(std::move(more)), earlier_run(earlier_run) {}
  std::string what;
  std::function<void(Place&)> arrange;                         // before the run
  std::function<Ran(Place&)> run;                              // empty: kv2k pbso4 pbso4n.dat
  Expect expect;
  std::function<std::string(const Place&, const Ran&)> more;  // a fault, or empty
  bool earlier_run;                                            // the good run's outputs stand first
};

struct Surrounding_Row {
  const char* item;
  std::vector<Surrounding> cases;
};

const std::string One_Cycle = " 20  0.10  1.00";  // the example's cycles line, as shipped

std::string example_pcr(const char* cycles) {
  std::string pcr = kv_test::read_text(fs::path(KV_SOURCE_DIR) / "examples/pbso4/pbso4.pcr");
  pcr.replace(pcr.find(One_Cycle), One_Cycle.size(), cycles);
  return pcr;
}
// One cycle; thirty whatever the shifts, for a run that is still going when something happens.
std::string short_pcr() { return example_pcr("  1  0.10  1.00"); }
std::string long_pcr() { return example_pcr(" 30  0.00  1.00"); }

Ran ran_of(const fio::ProcessResult& r, const fs::path& log) {
  Ran out;
  out.status = r.finished && r.signal == 0 ? r.exit_code : -1;
  out.signal = r.signal;
  out.log = read_if(log);
  return out;
}

fio::ProcessOptions in_folder(const fs::path& dir, const std::string& log = "run.log") {
  fio::ProcessOptions o;
  o.working_directory = dir.string();
  o.stdout_path = (dir / log).string();
  o.stderr_to_stdout = true;
  o.empty_stdin = true;
  return o;
}

// kv2k with the arguments in the job folder; pump, when given, is called while it runs.
Ran run_kv2k(const Place& p, std::vector<std::string> args = {"pbso4", "pbso4n.dat"},
             const std::function<void(pid_t)>& pump = {}) {
  args.insert(args.begin(), KV2K_PATH);
  fio::ProcessOptions o = in_folder(p.dir);
  o.wait = false;
  const fio::ProcessResult started = fio::start_process(args, o);
  if (!started.status.ok()) return {};
  const fio::ProcessResult r = fio::wait_process(started.pid, [&] { if (pump) pump(started.pid); }, 5);
  return ran_of(r, p.dir / "run.log");
}

// kv2k started in the folder above the job's, on the job and its data file named with their
// folder, as typed there.
Ran run_kv2k_from_above(const Place& p) {
  const fs::path typed = p.dir.parent_path();
  const std::string job = p.dir.filename().string() + "/";
  return ran_of(fio::start_process({KV2K_PATH, job + "pbso4", job + "pbso4n.dat"}, in_folder(typed)),
                typed / "run.log");
}

// Holds the job's lock as a live run does (this process's number in it) while kv2k runs.
Ran run_kv2k_while_locked(Place& p, const std::function<Ran(Place&)>& run) {
  const int fd = ::open((p.dir / ".pbso4.lock").c_str(), O_RDWR | O_CREAT, 0644);
  ::flock(fd, LOCK_EX);
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::write(fd, pid.data(), pid.size()) < 0) return Ran{};
  Ran r = run(p);
  ::close(fd);
  fs::remove(p.dir / ".pbso4.lock");
  return r;
}

// kv2k started by bash with the script before it ($0 is kv2k), in the job folder.
Ran run_kv2k_after(const Place& p, const std::string& script) {
  const fio::ProcessResult r =
      fio::start_process({"/bin/bash", "-c", script + " \"$0\" pbso4 pbso4n.dat", KV2K_PATH}, in_folder(p.dir));
  return ran_of(r, p.dir / "run.log");
}

// The signal sent once the run has written the results of its second cycle.
Ran signalled_at_second_cycle(Place& p, int sig) {
  bool sent = false;
  Ran r = run_kv2k(p, {"pbso4", "pbso4n.dat"}, [&](pid_t pid) {
    if (!sent && has(read_if(p.dir / "run.log"), "Writing results for cycle       2")) sent = ::kill(pid, sig) == 0;
  });
  if (!sent) r.log = "(no signal sent)\n" + r.log;
  return r;
}

// The job folder's control file made the long one (the good run's outputs stay).
void long_run(Place& p) {
  kv_test::write_text(p.dir / "pbso4.pcr", long_pcr());
  p.older["pbso4.pcr"] = long_pcr();
}

// Reads a FIFO on a thread of its own: opened at once (a reader stands before any writer
// comes), read until the writer that came has closed it or finish() is called.
class Fifo_Reader {
 public:
  explicit Fifo_Reader(const fs::path& p) : fd_(::open(p.c_str(), O_RDONLY | O_NONBLOCK)) {
    thread_ = std::thread([this] {
      char buf[65536];
      while (fd_ >= 0) {
        pollfd f{fd_, POLLIN, 0};
        const int n = ::poll(&f, 1, 50);
        if (n > 0 && (f.revents & POLLIN)) {
          const ssize_t got = ::read(fd_, buf, sizeof buf);
          if (got > 0) {
            text_.append(buf, std::size_t(got));
            continue;
          }
        }
        if ((n > 0 && (f.revents & POLLHUP)) || (n == 0 && stop_)) break;
      }
    });
  }
  ~Fifo_Reader() { finish(); }
  std::string finish() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return text_;
  }

 private:
  int fd_;
  std::atomic<bool> stop_{false};
  std::string text_;
  std::thread thread_;
};

std::string inode_of(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 ? std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) : "none";
}

const std::vector<std::string> Listings = {"pbso4.out", "pbso4.sum", "pbso4.prf"};
const std::vector<std::string> Every_Output = {"pbso4.out", "pbso4.sum", "pbso4.prf", "pbso4.pcr"};
// The outputs of the good run that a failed refinement puts back (the control file it leaves).
const std::vector<std::string> Kept_After_Failure = {"pbso4.out", "pbso4.sum", "pbso4.prf", "pbso4.sym", "pbso4.rpa",
                                                     "pbso4.pcr"};
const char* const Foreign_Lock = "The job pbso4 keeps its lock in the file .pbso4.lock, and a file of that name "
                                 "stands that is not the lock of a run: it is left as it is";

// The job's control file made one whose cycles end in error: a V that makes the peaks'
// widths imaginary.
void failing_refinement(Place& p) {
  std::string pcr = short_pcr();
  const std::string v = "  -0.400000   0.350000";
  pcr.replace(pcr.find(v), v.size(), "  -4.000000   0.350000");
  kv_test::write_text(p.dir / "pbso4.pcr", pcr);
  p.older["pbso4.pcr"] = pcr;
}

// The line of the outputs put back names each output the failed run replaced where it stands,
// as the job was typed (folder, when given, the job's folder from the one the run started in).
std::string names_older_outputs_in(const std::string& folder, const Ran& r) {
  const std::string mark = "the outputs of the earlier run are left as they were: ";
  const std::size_t at = r.log.find(mark);
  if (at == std::string::npos) return "no line of the outputs put back";
  const std::string line = r.log.substr(at + mark.size(), r.log.find('\n', at) - at - mark.size());
  std::vector<std::string> named;
  for (std::size_t from = 0; from <= line.size();) {
    const std::size_t comma = std::min(line.find(", ", from), line.size());
    named.push_back(line.substr(from, comma - from));
    from = comma + 2;
  }
  for (const char* n : {"pbso4.out", "pbso4.sum", "pbso4.sym", "pbso4.rpa"})
    if (std::find(named.begin(), named.end(), folder + n) == named.end())
      return folder + n + " is not among the outputs put back: " + line;
  return "";
}

std::string names_every_older_output(const Place&, const Ran& r) { return names_older_outputs_in("", r); }

// ---- the row of the standard descriptors ----

bool has_temporary(const fs::path& dir) {
  for (const fs::directory_entry& f : fs::directory_iterator(dir))
    if (f.path().filename().string().ends_with(".tmp")) return true;
  return false;
}

// A second run of the job in its folder, started while the first (pid) is held stopped, so that
// the first cannot end before the second has looked at the lock.
Ran second_run_while_stopped(const Place& p, pid_t pid) {
  ::kill(pid, SIGSTOP);
  Ran second = ran_of(fio::start_process({KV2K_PATH, "pbso4", "pbso4n.dat"}, in_folder(p.dir, "second.log")),
                      p.dir / "second.log");
  ::kill(pid, SIGCONT);
  return second;
}

// kv2k started by bash with these of its standard descriptors closed ("1>&-", say), in the job
// folder; pump, when given, is called while it runs.
Ran run_kv2k_closing(const Place& p, const char* closing, const std::function<void(pid_t)>& pump = {}) {
  fio::ProcessOptions o = in_folder(p.dir);
  o.wait = false;
  const fio::ProcessResult started =
      fio::start_process({"/bin/bash", "-c", std::string("exec \"$0\" pbso4 pbso4n.dat ") + closing, KV2K_PATH}, o);
  if (!started.status.ok()) return {};
  return ran_of(fio::wait_process(started.pid, [&] { if (pump) pump(started.pid); }, 5), p.dir / "run.log");
}

// A standard descriptor closed at the start is opened on /dev/null: no file of the run takes its
// number, so the lock file holds the process number alone (a second run names the first) and
// the listing holds the listing alone, the console text going nowhere.
Surrounding_Row closed_descriptor_rows() {
  return {"standard descriptors closed at the start", {
      {"standard output closed, a second run while the first goes on",
       long_run,
       [](Place& p) {
         Ran second;
         std::string lock;
         pid_t first = 0;
         Ran r = run_kv2k_closing(p, "1>&-", [&](pid_t pid) {
           if (first != 0) return;
           lock = read_if(p.dir / ".pbso4.lock");
           // Once an output is being written (its temporary file is there), the console text
           // of the start has been written too.
           if (lock.empty() || !has_temporary(p.dir)) return;
           first = pid;
           second = second_run_while_stopped(p, pid);
         });
         r.log += "--- the second run (status " + std::to_string(second.status) + "):\n" + second.log;
         if (lock != std::to_string(first) + "\n") r.log = "the lock file held \"" + lock.substr(0, 400) + "\"\n" + r.log;
         if (second.status != 1 || !has(second.log, "is being run in this folder by process " + std::to_string(first)))
           r.log = "the second run did not name the first\n" + r.log;
         return r;
       },
       {0, 0, {}, {"the lock file held", "the second run did not name the first"}},
       [](const Place& p, const Ran&) -> std::string {
         if (!has(read_if(p.dir / "pbso4.out"), "Chi2")) return "no listing in pbso4.out";
         return "";
       }},
      {"standard input, output and error closed",
       [](Place&) {},
       [](Place& p) { return run_kv2k_closing(p, "0<&- 1>&- 2>&-"); },
       {0, 0, {}, {}},
       [](const Place& p, const Ran& r) -> std::string {
         if (!r.log.empty()) return "the run wrote where no descriptor was: " + r.log.substr(0, 400);
         const std::string out = read_if(p.dir / "pbso4.out");
         if (!has(out, "Chi2")) return "no listing in pbso4.out";
         for (const char* console : {"Normal end", "Writing results for cycle"})
           if (has(out, console)) return std::string("console text in pbso4.out: ") + console;
         return "";
       },
       false},
  }};
}

// ---- the rows of what the run reads ----

// A case that writes these files into the job folder and runs kv2k on data: refused with the
// texts of log (nothing may end normally), every output of the good run left as it was (a
// control file written here as written).
Surrounding refused_input(std::string what, std::map<std::string, std::string> files, std::vector<std::string> log,
                          std::string data = "pbso4n.dat") {
  return {std::move(what),
          [files](Place& p) {
            for (const auto& [name, text] : files) {
              kv_test::write_text(p.dir / name, text);
              if (name == "pbso4.pcr") p.older[name] = text;
            }
          },
          [data](Place& p) { return run_kv2k(p, {"pbso4", data}); }, {1, 0, std::move(log), {"Normal end"}, Every_Output}};
}

// Numbers of the example's control file that are not finite, where they are not read as a
// value of their own (a range line of a pattern that reads none, a flag beside the count of
// the NPATT line, a comment's Chi2) or where the run replaces them (a cell angle its Laue class
// fixes, a weight): each is refused naming the line.
Surrounding_Row control_file_number_rows() {
  Surrounding_Row row{"numbers of the control file that are not finite", {}};
  const struct {
    const char* what;
    std::string from, to;
    std::vector<std::string> log;
  } cases[] = {
      {"plot range of NaN", "      10.000     155.950       1", "         NaN     155.950       1",
       {"The plot range of pattern  1 must be finite numbers", "input file at line:     73"}},
      {"plot range of Infinity", "      10.000     155.950       1", "      10.000    Infinity       1",
       {"The plot range of pattern  1 must be finite numbers", "input file at line:     73"}},
      {"pattern flag beside the count", "NPATT      1       1", "NPATT      1 Inf",
       {"flags of the patterns on the NPATT line must be whole numbers", "input file at line:      2"}},
      {"pattern weight of NaN", "W_PAT   1.000", "W_PAT   NaN", {"(W_PAT line) must be finite numbers", "input file at line:      3"}},
      {"cell angle the Laue class fixes", "  90.000000  90.000000  90.000000", "  90.000000      1e40  90.000000",
       {"Number 5 of the line is out of range (not finite", "input file at line:     67"}},
      {"Chi2 of the comment", "\nNPATT", "\n! Current global Chi2 (Bragg contrib.) =       NaN\nNPATT",
       {"The Chi2 of the comment \"! Current global Chi2 (Bragg contrib.) =\" must be a finite number",
        "input file at line:      2"}},
  };
  for (const auto& c : cases) {
    std::string pcr = short_pcr();
    const std::size_t at = pcr.find(c.from);
    if (at != std::string::npos) pcr.replace(at, c.from.size(), c.to);
    row.cases.push_back(refused_input(c.what, {{"pbso4.pcr", pcr}}, c.log));
  }
  return row;
}

// The PbSO4 pattern in each data format (the example's control file with the format's Ins):
// after a byte-order mark, read to a normal end; with lone CR line ends (one line) refused as
// a file that does not hold what its format reads; with more points than the dimension file
// lets a pattern hold, refused naming the count, MaxPOINT and that file. The X,Y,sigma reader
// takes the first MaxPOINT lines of points without a word of the rest, and the run then stops
// as a pattern of MaxPOINT points does.
Surrounding_Row data_file_form_rows() {
  Surrounding_Row row{"data files as other programs save them, and the point limit", {}};
  const std::string dim = "MaxPOINT = 2000 !\nMaxREFLX = 2000 !\nMaxPARAM = 500 !\nMaxOVERL = 2024 !\n";
  for (const int ins : Formats) {
    const FormatFile f = format_file(ins);
    const std::string job = format_job(f), at_line = "Error in data file " + f.name + " at line ";
    const std::string in = "Ins " + std::to_string(ins);
    row.cases.push_back({in + " with a byte-order mark",
                         [job, name = f.name, text = "\xEF\xBB\xBF" + f.text](Place& p) {
                           kv_test::write_text(p.dir / "pbso4.pcr", job);
                           kv_test::write_text(p.dir / name, text);
                         },
                         [name = f.name](Place& p) { return run_kv2k(p, {"pbso4", name}); },
                         {0, 0, {"Normal end"}, {"Error in data file"}}});
    std::string lone_cr = f.text;
    std::replace(lone_cr.begin(), lone_cr.end(), '\n', '\r');
    row.cases.push_back(refused_input(in + " with lone CR line ends", {{"pbso4.pcr", job}, {f.name, lone_cr}},
                                      {"Error", "The run stopped while treating the content of the control file pbso4.pcr"},
                                      f.name));
    std::vector<std::string> limit{"MaxPOINT = 2000", "increase MaxPOINT in korvalin.dim"};
    if (ins == 0) limit.push_back(at_line + "1: the file holds 2920 points, more than MaxPOINT = 2000");
    if (ins == 13) limit.push_back(at_line + "5: the file holds 2920 points, more than MaxPOINT = 2000");
    const std::map<std::string, std::string> files{{"pbso4.pcr", job}, {f.name, f.text}, {"korvalin.dim", dim}};
    if (ins == 10) {
      Surrounding c = refused_input(in + " with more points than MaxPOINT", files, {"Too many reflections or too many points"}, f.name);
      c.expect.not_log = {"Normal end", "lines of points", "on are not"};
      row.cases.push_back(std::move(c));
    } else {
      row.cases.push_back(refused_input(in + " with more points than MaxPOINT", files, limit, f.name));
    }
  }
  return row;
}

// Points that carry their own abscissae (X,Y,sigma and csv files): one that falls (two points
// swapped, the whole file in falling order) is refused at its line; one at the abscissa of the
// point before, and a 2theta beyond 180 degrees, are refined as they stand, without a word.
Surrounding_Row abscissa_rows() {
  Surrounding_Row row{"abscissae of the points", {}};
  for (const int ins : {10, 13}) {
    const FormatFile f = format_file(ins);
    const std::string job = format_job(f), at_line = "Error in data file " + f.name + " at line ";
    const std::string in = "Ins " + std::to_string(ins) + ", ";
    const std::vector<std::string> lines = kv_test::split_lines(f.text);
    const std::size_t first = f.line - Point;  // the line of the first point (1-based)
    const auto x_text = [](std::size_t i) { return printed("%g", 10.0 + 0.05 * double(i)); };
    const auto read_normally = [&](std::string what, const std::vector<std::string>& l) {
      row.cases.push_back({in + what,
                           [job, name = f.name, text = kv_test::join(l)](Place& p) {
                             kv_test::write_text(p.dir / "pbso4.pcr", job);
                             kv_test::write_text(p.dir / name, text);
                           },
                           [name = f.name](Place& p) { return run_kv2k(p, {"pbso4", name}); },
                           {0, 0, {"Normal end"}, {"of the point before it", "Warning: data file", "180 degrees"}}});
    };
    const auto refused = [&](std::string what, const std::string& text, std::string message) {
      row.cases.push_back(refused_input(in + what, {{"pbso4.pcr", job}, {f.name, text}}, {std::move(message)}, f.name));
    };
    std::vector<std::string> l = lines;
    l.insert(l.begin() + std::ptrdiff_t(f.line), l[f.line - 1]);
    read_normally("a point twice", l);
    l.clear();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      l.push_back(lines[i]);
      if (i + 1 >= first) l.push_back(lines[i]);
    }
    // (The csv file reads the 2920 points its header announces: the first half, each twice.)
    read_normally("every point twice", l);
    l = lines;
    const std::size_t last = l.back().find("155.9500");
    EXPECT_NE(last, std::string::npos) << l.back();
    if (last != std::string::npos) l.back().replace(last, 8, "181.0000");
    read_normally("a last angle of 181 degrees", l);
    l = lines;
    std::swap(l[f.line - 1], l[f.line]);
    refused("two points swapped", kv_test::join(l),
            at_line + std::to_string(f.line + 1) + ": the abscissa " + x_text(Point) + " lies below the " +
                x_text(Point + 1) + " of the point before it: the points must rise in abscissa");
    l = lines;
    std::reverse(l.begin() + std::ptrdiff_t(first - 1), l.end());
    refused("falling points", kv_test::join(l), at_line + std::to_string(first + 1) + ": the abscissa 155.9 lies below the 155.95");
  }
  // A constant-step scan past 180 degrees is read as it stands too.
  const FormatFile f = format_file(0);
  row.cases.push_back({"Ins 0, a scan from 40 to 185.95 degrees",
                       [job = format_job(f), text = "40.000 0.050 185.95" + f.text.substr(f.text.find(' ', 13))](Place& p) {
                         kv_test::write_text(p.dir / "pbso4.pcr", job);
                         kv_test::write_text(p.dir / "pbso4.dat", text);
                       },
                       [](Place& p) { return run_kv2k(p, {"pbso4", "pbso4.dat"}); },
                       {0, 0, {"Normal end"}, {"180 degrees", "Error in data file"}}});
  return row;
}

void set_flag(Place& p, const std::string& heading, std::size_t column, const std::string& value);

// A file read that stands but cannot be read says what it is or the system's reason, and each
// failure says why on the console.
Surrounding_Row unreadable_file_rows() {
  const auto in_place_of = [](const char* name, bool folder) {
    return [=](Place& p) {
      fs::remove(p.dir / name);
      if (folder) fs::create_directory(p.dir / name);
      else fs::create_symlink("/dev/null", p.dir / name);
    };
  };
  const auto with = [](std::vector<std::string> args) { return [=](Place& p) { return run_kv2k(p, args); }; };
  const auto nothing = [](Place&) {};
  Surrounding_Row row{"files that cannot be read, and the failures of the command line", {
      {"the control file a folder", in_place_of("pbso4.pcr", true), {},
       {1, 0, {" => Error opening file: pbso4.pcr Unit: 1 (pbso4.pcr is a folder)"}, {"Normal end"}, Listings}},
      {"the control file a device", in_place_of("pbso4.pcr", false), {},
       {1, 0, {" => Error opening file: pbso4.pcr Unit: 1 (pbso4.pcr is not a regular file)"}, {"Normal end"},
        Listings}},
      // Read twice and replaced by its new version, the control file must be a regular file:
      // a FIFO is refused before it is opened, and no run waits for a writer.
      {"the control file a FIFO",
       [](Place& p) {
         fs::remove(p.dir / "pbso4.pcr");
         ::mkfifo((p.dir / "pbso4.pcr").c_str(), 0644);
       },
       {}, {1, 0, {" => Error opening file: pbso4.pcr Unit: 1 (pbso4.pcr is not a regular file)"}, {"Normal end"},
            Listings}},
      // A control file that opens but whose first read fails is said of the file, with the reason
      // of that read (a link to /proc/self/mem, which no process can read from its start).
      {"the control file cannot be read",
       [](Place& p) {
         fs::remove(p.dir / "pbso4.pcr");
         fs::create_symlink("/proc/self/mem", p.dir / "pbso4.pcr");
       },
       {}, {1, 0, {" => Error opening file: pbso4.pcr Unit: 1 (pbso4.pcr cannot be opened: Input/output error)"},
            {"Normal end"}, Listings}},
      // A loop of links stands: the reason is that of the failed open, not that nothing stands.
      {"the control file a loop of links",
       [](Place& p) {
         fs::remove(p.dir / "pbso4.pcr");
         fs::create_symlink("pbso4.pcr", p.dir / "pbso4.pcr");
       },
       {}, {1, 0, {" => Error opening file: pbso4.pcr Unit: 1 (pbso4.pcr cannot be opened: Too many levels of "
                   "symbolic links)"}, {"Normal end"}, Listings}},
      // A file that does not stand gives the system's reason too.
      {"no control file", [](Place& p) { fs::remove(p.dir / "pbso4.pcr"); }, {},
       {1, 0, {" => Error opening file: pbso4.pcr Unit: 1 (No such file or directory)"}, {"Normal end"},
        Listings}},
      {"the data file a device", in_place_of("pbso4n.dat", false), {},
       {1, 0, {" => Control file: pbso4.pcr\n =>  Error reading the PCR file:\n =>  The data file: pbso4n.dat is not a "
               "regular file! -> Pattern#  1"}, {"Normal end"}, Every_Output}},
      {"a log that cannot be created", nothing, with({"pbso4", "pbso4n.dat", "nodir/x"}),
       {1, 0, {"  ==> The log file cannot be created: nodir/x.log\n"
               "  ==> Cannot open file 'nodir/x.log': No such file or directory\n"},
        {}, Every_Output}},
      {"a series that found no file", nothing, with({"seq", "pbso4", "nosuch", "1", "3"}),
       {1, 0, {" => Abnormal end... Illegal format of names of data files!"}, {}, Every_Output}},
      {"a series command line in error", nothing, with({"seq", "pbso4"}),
       {1, 0, {"  ==> Error in command line! cmd_line=pbso4"}, {}, Every_Output}},
      // A name that stands is never said not to exist: a loop of links gives the system's reason.
      {"the data file a loop of links",
       [](Place& p) {
         fs::remove(p.dir / "pbso4n.dat");
         fs::create_symlink("pbso4n.dat", p.dir / "pbso4n.dat");
       },
       {}, {1, 0, {" =>  The data file: pbso4n.dat cannot be opened: Too many levels of symbolic links! -> Pattern#  1"},
            {"does not exist"}, Every_Output}},
      // The phase's reflections read from its default file (Irf 1): the first name stands, and its
      // reason is said; with no name standing, that the first one is missing.
      {"the reflection file a loop of links",
       [](Place& p) {
         set_flag(p, "!Irf Npr", 0, "1");
         fs::create_symlink("pbso41.hkl", p.dir / "pbso41.hkl");
       },
       {}, {1, 0, {" => Error opening a (hkl)-file: pbso41.hkl,hkl1.hkl,pbso4n.int Unit:15 (pbso41.hkl cannot be "
                   "opened: Too many levels of symbolic links)"}, {"Normal end"}, Listings}},
      {"no reflection file", [](Place& p) { set_flag(p, "!Irf Npr", 0, "1"); },
       {}, {1, 0, {" => Error opening a (hkl)-file: pbso41.hkl,hkl1.hkl,pbso4n.int Unit:15 (No such file or "
                   "directory)"}, {"Normal end"}, Listings}},
  }};
  // An output that cannot be created under a limit of open files names the file and the
  // system's reason. The run holds its standard descriptors only (no descriptor of the test,
  // nor of the cases running beside it, reaches a program started), and each limit is counted
  // from the descriptors the shell holds as it starts kv2k, so the limit stops it at the same
  // file every time. The sanitizer build's checker of virtual calls needs descriptors of its
  // own: there the limit would stop the program at its first virtual call, so these run in the
  // other builds.
#if !defined(__SANITIZE_ADDRESS__)
  for (const auto& [room, file, unit] :
       {std::tuple{3, "pbso4.sum", " Unit: 8"}, std::tuple{5, "pbso4.rpa", " Unit: 2"}})
    row.cases.push_back({"open files limited to " + std::to_string(room) + " beyond those held", nothing,
                         [more = room](Place& p) {
                           return run_kv2k_after(p, murv_test::open_files_beyond_held(more) + "; exec");
                         },
                         {1, 0, {std::string(" => Error opening file: ") + file + unit + " (" + file + " cannot be opened: Too many open files)"},
                          {}, Listings}});
#endif
  return row;
}

// The job folder's control file with one flag changed: the column (from 0) of the line after
// the heading line that starts with `heading`; the file is then the one the run must leave.
void set_flag(Place& p, const std::string& heading, std::size_t column, const std::string& value) {
  std::istringstream in(read_if(p.dir / "pbso4.pcr"));
  std::string pcr;
  bool next = false;
  for (std::string l; std::getline(in, l); next = l.rfind(heading, 0) == 0) {
    if (next) {
      std::istringstream v(l.substr(0, l.find('!')));
      std::vector<std::string> f{std::istream_iterator<std::string>(v), {}};
      if (column < f.size()) f[column] = value;
      l.clear();
      for (const std::string& x : f) l += std::string(4 - std::min<std::size_t>(4, x.size()), ' ') + x;
      if (heading == "!Ipr") l += "  !-> Patt#: 1";
    }
    pcr += l + "\n";
  }
  kv_test::write_text(p.dir / "pbso4.pcr", pcr);
  p.older["pbso4.pcr"] = pcr;
}

// The job folder's control file with the data file of its pattern renamed; the file is then
// the one the run must leave.
void name_data_file(Place& p, const std::string& name) {
  std::string pcr = read_if(p.dir / "pbso4.pcr");
  const std::size_t at = pcr.find("\npbso4n.dat\n");
  EXPECT_NE(at, std::string::npos);
  if (at != std::string::npos) pcr.replace(at + 1, 10, name);
  kv_test::write_text(p.dir / "pbso4.pcr", pcr);
  p.older["pbso4.pcr"] = pcr;
}

// No output of a run replaces one of its inputs, by name or as another name of the same file:
// the run is refused naming both, the input is left as it was and so are the older outputs.
// An output that the control file's flags ask for is refused once that file is read, before a
// point is read or a cycle runs, the control file untouched (the model's .new, which the unit
// table never sees, included); one that is not foreseen there (a SHELX input, whose writer
// first weighs the occupancies; the .new of a run whose Chi2 grows) is refused when the run
// comes to it, after the cycles.
Surrounding_Row replaced_input_rows() {
  const std::string data = kv_test::read_text(fs::path(KV_SOURCE_DIR) / "examples/pbso4/pbso4n.dat");
  const auto data_kept = [data](const char* name) {
    return [data, name](const Place& p, const Ran&) -> std::string {
      return read_if(p.dir / name) == data ? "" : std::string(name) + " is not the data file it was";
    };
  };
  const auto data_as = [data](const char* name, std::function<void(Place&)> flags = {}) {
    return [data, name, flags](Place& p) {
      kv_test::write_text(p.dir / name, data);
      name_data_file(p, name);
      if (flags) flags(p);
    };
  };
  const auto run_on = [](const char* name) { return [name](Place& p) { return run_kv2k(p, {"pbso4", name}); }; };
  // Refused before the data are read: every output of the good run left (the one the data
  // file took the name of is the data file, checked by data_kept).
  const auto refused_early = [](const std::string& name) {
    std::vector<std::string> kept;
    for (const std::string& n : Every_Output)
      if (n != name) kept.push_back(n);
    return Expect{1, 0, {"Cannot open file '" + name +
                         "': it would replace the input file '" + name + "' of this run, which is left as it was"},
                  {"Reading intensity file", "CYCLE:"}, kept};
  };
  return {"outputs that are the run's inputs", {
      {"data file named as the profile file", data_as("pbso4.prf"), run_on("pbso4.prf"), refused_early("pbso4.prf"),
       data_kept("pbso4.prf")},
      {"data file named as the listing", data_as("pbso4.out"), run_on("pbso4.out"), refused_early("pbso4.out"),
       data_kept("pbso4.out")},
      {"data file named as the model's .new (Pcr 2)", data_as("pbso4.new", [](Place& p) { set_flag(p, "!Mat", 1, "2"); }),
       run_on("pbso4.new"), refused_early("pbso4.new"), data_kept("pbso4.new")},
      {"data file named as the Fourier file (Fou 1)", data_as("pbso4.fou", [](Place& p) { set_flag(p, "!Ipr", 9, "1"); }),
       run_on("pbso4.fou"), refused_early("pbso4.fou"), data_kept("pbso4.fou")},
      // The Chi2 the control file records made far below this run's: the model goes to the
      // .new, which the model's writer would write over the data file; refused after the cycles.
      {"data file named as the .new of a run whose Chi2 grows (Pcr 1)",
       data_as("pbso4.new",
               [](Place& p) {
                 std::string pcr = read_if(p.dir / "pbso4.pcr");
                 const std::string chi2 = "! Current global Chi2 (Bragg contrib.) = ";
                 const std::size_t at = pcr.find(chi2);
                 if (at != std::string::npos)
                   pcr.replace(at + chi2.size(), pcr.find('\n', at) - at - chi2.size(), "    0.0001");
                 kv_test::write_text(p.dir / "pbso4.pcr", pcr);
                 p.older["pbso4.pcr"] = pcr;
               }),
       run_on("pbso4.new"),
       {1, 0, {"CYCLE:", "the refined model was NOT saved",
               "Cannot open file 'pbso4.new': it would replace the input file 'pbso4.new' of this run, which is left as it "
               "was"},
        {}, Every_Output},
       data_kept("pbso4.new")},
      {"summary a hard link to the data file",
       [](Place& p) {
         fs::remove(p.dir / "pbso4.sum");
         fs::create_hard_link(p.dir / "pbso4n.dat", p.dir / "pbso4.sum");
       },
       {}, {1, 0, {"Cannot open file 'pbso4.sum': it would replace the input file 'pbso4n.dat' of this run"},
            {"Normal end", "CYCLE:"}, {"pbso4.out", "pbso4.prf", "pbso4.pcr"}},
       data_kept("pbso4n.dat")},
      {"data file named as a phase-contribution file (Ipr 2)",
       data_as("pbso41.sub", [](Place& p) { set_flag(p, "!Ipr", 0, "2"); }), run_on("pbso41.sub"),
       refused_early("pbso41.sub"), data_kept("pbso41.sub")},
      {"data file named as the structure CIF file (Rpa -1)",
       data_as("pbso4.cif", [](Place& p) { set_flag(p, "!Mat", 3, "-1"); }), run_on("pbso4.cif"),
       refused_early("pbso4.cif"), data_kept("pbso4.cif")},
      {"data file named as a SHELX input (Fou 2), refused after the cycles",
       data_as("pbso4.ins", [](Place& p) { set_flag(p, "!Ipr", 9, "2"); }), run_on("pbso4.ins"),
       {1, 0, {"CYCLE:", "Error opening file: pbso4.ins Unit:21 (it would replace the input file 'pbso4.ins' of this "
               "run, which is left as it was)"},
        {}, Listings},
       data_kept("pbso4.ins")},
  }};
}

std::vector<Surrounding_Row> surrounding_rows() {
  std::vector<Surrounding_Row> rows;
  // Only a regular file is replaced; a device or FIFO is written into, a folder and a link
  // to a file are refused naming them, and the file a link points to is left as it is.
  rows.push_back({"outputs that are no regular files", {
      {"listing a link to a file of another folder",
       [](Place& p) {
         kv_test::write_text(p.outside / "listing.txt", "a file of another folder\n");
         fs::remove(p.dir / "pbso4.out");
         fs::create_symlink(p.outside / "listing.txt", p.dir / "pbso4.out");
         p.older["ino"] = inode_of(p.outside / "listing.txt");
       },
       {}, {1, 0, {"Cannot open file 'pbso4.out': it is a symbolic link to", "the link and the file it points to are left"},
            {"Normal end"}, {"pbso4.sum", "pbso4.prf", "pbso4.pcr"}},
       [](const Place& p, const Ran&) -> std::string {
         if (!fs::is_symlink(p.dir / "pbso4.out")) return "the link was replaced";
         if (read_if(p.outside / "listing.txt") != "a file of another folder\n" ||
             inode_of(p.outside / "listing.txt") != p.older.at("ino"))
           return "the file of the other folder was replaced";
         return "";
       }},
      {"control file a link to a file of another folder",
       [](Place& p) {
         kv_test::write_text(p.outside / "shared.pcr", p.older["pbso4.pcr"]);
         fs::remove(p.dir / "pbso4.pcr");
         fs::create_symlink(p.outside / "shared.pcr", p.dir / "pbso4.pcr");
         p.older["ino"] = inode_of(p.outside / "shared.pcr");
       },
       {}, {1, 0, {"Cannot open file 'pbso4.pcr': it is a symbolic link to", "The control file pbso4.pcr could not be replaced: the current parameters are saved in pbso4.new"}},
       [](const Place& p, const Ran&) -> std::string {
         if (!fs::is_symlink(p.dir / "pbso4.pcr")) return "the link was replaced";
         if (read_if(p.outside / "shared.pcr") != p.older.at("pbso4.pcr") || inode_of(p.outside / "shared.pcr") != p.older.at("ino"))
           return "the control file of the other folder was replaced";
         if (!has(read_if(p.dir / "pbso4.new"), "! Current global Chi2")) return "no model in pbso4.new";
         return "";
       }},
      {"profile file a link to a FIFO of another folder, read",
       [](Place& p) {
         ::mkfifo((p.outside / "profile.fifo").c_str(), 0644);
         fs::remove(p.dir / "pbso4.prf");
         fs::create_symlink(p.outside / "profile.fifo", p.dir / "pbso4.prf");
       },
       [](Place& p) {
         Fifo_Reader reader(p.outside / "profile.fifo");
         Ran r = run_kv2k(p);
         const std::string got = reader.finish();
         if (got.size() < 100000) r.log = "the FIFO's reader got " + std::to_string(got.size()) + " bytes\n" + r.log;
         return r;
       },
       {0, 0, {"Normal end"}, {"ERROR"}},
       [](const Place& p, const Ran& r) -> std::string {
         if (has(r.log, "the FIFO's reader got")) return "the profile did not reach the FIFO";
         if (!fs::is_fifo(p.outside / "profile.fifo") || !fs::is_symlink(p.dir / "pbso4.prf")) return "the FIFO or its link was replaced";
         return "";
       }},
      {"symmetry file a FIFO that no program reads",
       [](Place& p) {
         fs::remove(p.dir / "pbso4.sym");
         ::mkfifo((p.dir / "pbso4.sym").c_str(), 0644);
       },
       {}, {1, 0, {"Cannot open file 'pbso4.sym': it is a FIFO that no program reads"}, {}, Listings},
       [](const Place& p, const Ran&) { return fs::is_fifo(p.dir / "pbso4.sym") ? "" : "the FIFO was replaced"; }},
      {"summary a folder",
       [](Place& p) {
         fs::remove(p.dir / "pbso4.sum");
         fs::create_directories(p.dir / "pbso4.sum" / "inside");
       },
       {}, {1, 0, {"Cannot open file 'pbso4.sum': Is a directory"}, {}, {"pbso4.out", "pbso4.prf", "pbso4.pcr"}},
       [](const Place& p, const Ran&) { return fs::is_directory(p.dir / "pbso4.sum" / "inside") ? "" : "the folder was touched"; }},
  }});
  // One run of a job in a folder at a time: a second stops at its start naming the first
  // and touches nothing; a lock left by a dead process is taken over.
  rows.push_back({"two runs of one job", {
      {"second run while the first goes on",
       long_run,
       [](Place& p) {
         Ran second;
         pid_t first = 0;
         Ran r = run_kv2k(p, {"pbso4", "pbso4n.dat"}, [&](pid_t pid) {
           if (first != 0 || !has(read_if(p.dir / "run.log"), "Writing results for cycle       2")) return;
           first = pid;
           second = second_run_while_stopped(p, pid);
         });
         r.log += "--- the second run (status " + std::to_string(second.status) + "):\n" + second.log;
         if (second.status != 1 || !has(second.log, "is being run in this folder by process " + std::to_string(first)))
           r.log = "the second run did not stop naming the first\n" + r.log;
         return r;
       },
       {0, 0, {"Normal end"}, {"the second run did not stop"}},
       [](const Place& p, const Ran&) -> std::string {
         for (const std::string& n : Listings)
           if (read_if(p.dir / n) == p.older.at(n)) return n + " is not the first run's";
         return "";
       }},
      {"lock held by another live process",
       [](Place&) {},
       [](Place& p) { return run_kv2k_while_locked(p, [](Place& q) { return run_kv2k(q); }); },
       {1, 0, {"The job pbso4 is being run in this folder by process " + std::to_string(::getpid()) +
                   " (lock file .pbso4.lock)"},
        {"Normal end"}, Every_Output}},
      // Typed from the folder above, the messages name the lock where it stands.
      {"lock held by another live process, the job typed from the folder above",
       [](Place&) {},
       [](Place& p) { return run_kv2k_while_locked(p, run_kv2k_from_above); },
       {1, 0, {}, {"Normal end", "this folder", "file .pbso4.lock"}, Every_Output},
       [](const Place& p, const Ran& r) -> std::string {
         const std::string d = p.dir.filename().string();
         const std::string said = "The job " + d + "/pbso4 is being run in the folder " + d + " by process " +
                                  std::to_string(::getpid()) + " (lock file " + d + "/.pbso4.lock)";
         return has(r.log, said) ? "" : "the message is not \"" + said + "\"";
       }},
      {"lock file of a dead process",
       [](Place& p) { kv_test::write_text(p.dir / ".pbso4.lock", "999999999\n"); },
       {}, {0, 0, {"Normal end"}, {"is being run"}}},
      // A file of the lock's name that no run made is never written nor removed: the run
      // stops naming it.
      {"a user's file of the lock's name",
       [](Place& p) {
         kv_test::write_text(p.dir / ".pbso4.lock", "my notes on the job\n");
         p.older[".pbso4.lock"] = "my notes on the job\n";
       },
       {}, {1, 0, {Foreign_Lock}, {"Normal end"}, {".pbso4.lock", "pbso4.out", "pbso4.sum", "pbso4.prf", "pbso4.pcr"}}},
      {"a user's file of the lock's name, the job typed from the folder above",
       [](Place& p) {
         kv_test::write_text(p.dir / ".pbso4.lock", "my notes on the job\n");
         p.older[".pbso4.lock"] = "my notes on the job\n";
       },
       run_kv2k_from_above,
       {1, 0, {}, {"Normal end", "file .pbso4.lock", "remove .pbso4.lock"},
        {".pbso4.lock", "pbso4.out", "pbso4.sum", "pbso4.prf", "pbso4.pcr"}},
       [](const Place& p, const Ran& r) -> std::string {
         const std::string lock = p.dir.filename().string() + "/.pbso4.lock";
         for (const std::string& said : {"keeps its lock in the file " + lock, "(rename or remove " + lock + " to run"})
           if (!has(r.log, said)) return "the message does not hold \"" + said + "\"";
         return "";
       }},
      {"the data file the control file names under the lock's name",
       [](Place& p) {
         fs::rename(p.dir / "pbso4n.dat", p.dir / ".pbso4.lock");
         p.older[".pbso4.lock"] = read_if(p.dir / ".pbso4.lock");
         std::string pcr = read_if(p.dir / "pbso4.pcr");
         pcr.replace(pcr.find("\npbso4n.dat\n"), 12, "\n.pbso4.lock\n");
         kv_test::write_text(p.dir / "pbso4.pcr", pcr);
         p.older["pbso4.pcr"] = pcr;
       },
       [](Place& p) { return run_kv2k(p, {"pbso4"}); },
       {1, 0, {Foreign_Lock}, {"Normal end"}, {".pbso4.lock", "pbso4.out", "pbso4.sum", "pbso4.prf", "pbso4.pcr"}}},
  }});
  // A refinement whose cycles end in error: every output goes beside the job and the older
  // ones are put back, the .rpa and .sym among them; started from the folder above on the job
  // and its data file named with their folder (in the control file too), the folder typed in
  // is left as it was, a user's file of an output's name there included.
  rows.push_back({"a refinement that ends in error", {
      {"in the job's folder", failing_refinement, {},
       {1, 0, {"The refinement ended in error"}, {"Normal end"}, Kept_After_Failure}, names_every_older_output},
      {"from the folder above, beside a user's .rpa",
       [](Place& p) {
         failing_refinement(p);
         name_data_file(p, p.dir.filename().string() + "/pbso4n.dat");
         kv_test::write_text(p.dir.parent_path() / "pbso4.rpa", "a user's own file\n");
       },
       [](Place& p) {
         const fs::path typed = p.dir.parent_path();
         const std::string job = p.dir.filename().string() + "/";
         return ran_of(fio::start_process({KV2K_PATH, job + "pbso4", job + "pbso4n.dat"}, in_folder(typed)),
                       typed / "run.log");
       },
       {1, 0, {"The refinement ended in error"}, {"Normal end"}, Kept_After_Failure},
       [](const Place& p, const Ran& r) -> std::string {
         const fs::path typed = p.dir.parent_path();
         if (read_if(typed / "pbso4.rpa") != "a user's own file\n") return "the user's pbso4.rpa above the job was replaced";
         for (const fs::directory_entry& e : fs::directory_iterator(typed))
           if (e.path() != p.dir && e.path() != p.outside && e.path().filename() != "run.log" &&
               e.path().filename() != "pbso4.rpa")
             return e.path().filename().string() + " was written in the folder typed in";
         return names_older_outputs_in(p.dir.filename().string() + "/", r);
       }},
  }});
  // A write that fails ends the run with status 1 whatever the file.
  rows.push_back({"failed writes end with status 1", {
      {"scene file a folder",
       [](Place& p) {
         fs::remove(p.dir / "pbso41.kvs");
         fs::create_directories(p.dir / "pbso41.kvs");
       },
       {}, {1, 0, {"Cannot open file 'pbso41.kvs': Is a directory", "outputs of the earlier run are left as they were"},
            {}, Listings}},
      {"log file a folder",
       [](Place& p) { fs::create_directories(p.dir / "messages.log"); },
       [](Place& p) { return run_kv2k(p, {"pbso4", "pbso4n.dat", "messages"}); },
       {1, 0, {"The log file cannot be created: messages.log"}, {}, Every_Output}},
  }});
  // A failure after the model is saved: the control file keeps the new model, and the
  // messages say so beside the older listings put back.
  rows.push_back({"failure after the model is saved", {
      {"profile file a folder",
       [](Place& p) {
         fs::remove(p.dir / "pbso4.prf");
         fs::create_directories(p.dir / "pbso4.prf");
       },
       {}, {1, 0, {"Cannot open file 'pbso4.prf': Is a directory", "outputs of the earlier run are left as they were",
                   "pbso4.pcr holds the model refined by this run, saved before the failure: the outputs named above are "
                   "those of the earlier run"},
            {}, {"pbso4.out", "pbso4.sum"}},
       [](const Place& p, const Ran&) {
         return read_if(p.dir / "pbso4.pcr") != p.older.at("pbso4.pcr") ? "" : "the control file holds no new model";
       }},
  }});
  // The signals that end a program leave no temporary file, and the older outputs stand.
  Surrounding_Row signals{"signals", {}};
  const std::pair<const char*, int> ending[] = {{"TERM", SIGTERM}, {"INT", SIGINT}, {"HUP", SIGHUP}, {"QUIT", SIGQUIT}};
  for (const auto& [name, sig] : ending)
    signals.cases.push_back({std::string("SIG") + name + " during the cycles", long_run,
                             [sig = sig](Place& p) { return signalled_at_second_cycle(p, sig); },
                             {-1, sig, {}, {"no signal sent"}, Every_Output}});
  // A file-size limit with SIGXFSZ at its default stops nothing: the program ignores the
  // signal, and the write past the limit fails with its reason.
  signals.cases.push_back({"SIGXFSZ from a file-size limit", [](Place&) {},
                           [](Place& p) { return run_kv2k_after(p, "ulimit -f 40; trap - XFSZ; exec"); },
                           {1, 0, {"Cannot write file 'pbso4.out': File too large (the older file of that name is left "
                                   "as it was)"},
                            {"Stopped by a signal"}, Listings}});
  signals.cases.push_back({"standard output a pipe whose reader quits (SIGPIPE)", long_run,
                           [](Place& p) {
                             const fio::ProcessResult r = fio::start_process(
                                 {"/bin/bash", "-c", "\"$0\" pbso4 pbso4n.dat 2>run.log | head -c 100 >head.txt; exit ${PIPESTATUS[0]}",
                                  KV2K_PATH},
                                 [&] {
                                   fio::ProcessOptions o;
                                   o.working_directory = p.dir.string();
                                   o.empty_stdin = true;
                                   return o;
                                 }());
                             return ran_of(r, p.dir / "run.log");
                           },
                           {1, 0, {"The messages cannot be written to the standard output (Broken pipe)"}, {}, Every_Output}});
  rows.push_back(std::move(signals));
  // Names up to the system's limit: the hidden temporary names fit whenever the job's own do.
  Surrounding_Row names{"long job names", {}};
  for (const std::size_t n : {std::size_t(226), std::size_t(250), std::size_t(251)}) {
    const std::string code(n, 'j');
    // 251 characters: the scene file's name (the code, "1.kvs") passes 255 bytes.
    Expect e = n < 251 ? Expect{0, 0, {"Normal end"}, {"ERROR"}}
                       : Expect{1, 0, {"Cannot open file '" + code + "1.kvs': File name too long"}};
    names.cases.push_back({std::to_string(n) + " characters",
                           [code](Place& p) { kv_test::write_text(p.dir / (code + ".pcr"), short_pcr()); },
                           [code](Place& p) { return run_kv2k(p, {code, "pbso4n.dat"}); }, e,
                           [code](const Place& p, const Ran&) {
                             return fs::exists(p.dir / (code + ".out")) ? "" : "no listing " + code + ".out";
                           },
                           false});
  }
  rows.push_back(std::move(names));
  // The system's reason, and "left as it was" only when an older file stands.
  rows.push_back({"messages of failed writes", {
      {"file-size limit over the outputs of a good run", [](Place&) {},
       [](Place& p) { return run_kv2k_after(p, "ulimit -f 40; trap '' XFSZ; exec"); },
       {1, 0, {"Cannot write file 'pbso4.out': File too large (the older file of that name is left as it was)",
               "Cannot write file 'pbso4.prf': File too large (the older file of that name is left as it was)",
               "pbso4.pcr holds the model refined by this run, saved before the failure: the outputs named above"},
        {"I/O error"}, Listings}},
      {"file-size limit in a new folder", [](Place&) {},
       [](Place& p) { return run_kv2k_after(p, "ulimit -f 40; trap '' XFSZ; exec"); },
       {1, 0, {"Cannot write file 'pbso4.out': File too large (no file of that name was written)"},
        {"I/O error", "left as it was"}},
       {}, false},
      // A run that got to its end but could not write an output says that failure.
      {"profile file a link to a full device",
       [](Place& p) {
         fs::remove(p.dir / "pbso4.prf");
         fs::create_symlink("/dev/full", p.dir / "pbso4.prf");
       },
       {}, {1, 0, {" => ERROR: Cannot write file 'pbso4.prf': No space left on device"}, {},
            {"pbso4.out", "pbso4.sum"}}},
  }});
  // A stopped run says why on the console before the bare "Program interrupted".
  rows.push_back({"the lines of a stopped run", {
      refused_input("an empty control file", {{"pbso4.pcr", ""}},
                    {" => Control file: pbso4.pcr\n =>  Error reading the PCR file:\n =>   Error reading the *.PCR at "
                     "the first line\n => Please check your input file at line:      1 !\n =>  Program interrupted\n"}),
      {"the data file gone", [](Place& p) { fs::remove(p.dir / "pbso4n.dat"); }, [](Place& p) { return run_kv2k(p); },
       {1, 0, {" => Control file: pbso4.pcr\n =>  Error reading the PCR file:\n =>  The data file: pbso4n.dat does not "
               "exist! -> Pattern#  1\n => Please check your input file at line:"},
        {"Normal end"}, Every_Output}},
  }});
  rows.push_back(unreadable_file_rows());
  rows.push_back(replaced_input_rows());
  rows.push_back(closed_descriptor_rows());
  // What the run reads: the control file's numbers and the data files.
  rows.push_back(control_file_number_rows());
  rows.push_back(data_file_form_rows());
  rows.push_back(abscissa_rows());
  return rows;
}

// The fault of a case that ran, empty when it behaved.
std::string surrounding_fault(const Surrounding& c, const Place& p, const Ran& r) {
  const Expect& e = c.expect;
  if (e.signal != 0 ? r.signal != e.signal : r.status != e.status)
    return "status " + std::to_string(r.status) + ", signal " + std::to_string(r.signal) + " (expected " +
           (e.signal != 0 ? "signal " + std::to_string(e.signal) : "status " + std::to_string(e.status)) + ")";
  for (const char* crash : {"runtime error", "AddressSanitizer", "LeakSanitizer", "terminate called", "Format fault"})
    if (has(r.log, crash)) return std::string("crash: ") + crash;
  for (const std::string& t : e.log)
    if (!has(r.log, t.c_str())) return "no \"" + t + "\" in the messages";
  for (const std::string& t : e.not_log)
    if (has(r.log, t.c_str())) return "\"" + t + "\" in the messages";
  // The messages say why; no line after them repeats it on standard error.
  if (has(r.log, ": the run failed (exit status")) return "a line after the messages repeats why the run failed";
  for (const std::string& n : e.kept)
    if (read_if(p.dir / n) != p.older.at(n)) return n + " of the good run was not left as it was";
  for (const fs::path& d : {p.dir, p.outside})
    for (const fs::directory_entry& f : fs::directory_iterator(d)) {
      const std::string n = f.path().filename().string();
      if (n.ends_with(".tmp") || (n.ends_with(".lock") && !p.older.contains(n))) return "left behind: " + n;
    }
  return c.more ? c.more(p, r) : "";
}

TEST(Damage_Job, SurroundingsOfTheRunAreSurvived) {
  // kv2k keeps a signal that it is started with ignored (as a job started in the background
  // is): the cases start it with each of theirs at its default, a file-size limit included.
  const int defaults[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGXFSZ};
  std::map<int, void (*)(int)> previous;
  for (const int sig : defaults) previous[sig] = ::signal(sig, SIG_DFL);
  murv_test::ScratchDir scratch("kv_surroundings");
  const fs::path good = scratch.dir() / "good";
  fs::create_directories(good);
  kv_test::write_text(good / "pbso4.pcr", short_pcr());
  fs::copy_file(fs::path(KV_SOURCE_DIR) / "examples/pbso4/pbso4n.dat", good / "pbso4n.dat");
  const Ran first = run_kv2k({good, good, {}});
  ASSERT_EQ(first.status, 0) << first.log;
  std::map<std::string, std::string> older;
  for (const std::string& n : Kept_After_Failure) older[n] = read_if(good / n);
  fs::remove(good / "run.log");

  struct Job {
    std::string what;
    const Surrounding* c;
    Place place;
    std::string fault;
  };
  const std::vector<Surrounding_Row> rows = surrounding_rows();
  std::vector<Job> jobs;
  for (const Surrounding_Row& row : rows)
    for (const Surrounding& c : row.cases) {
      Job j{std::string(row.item) + ": " + c.what, &c, {}, {}};
      const fs::path base = scratch.dir() / ("case" + std::to_string(jobs.size()));
      j.place = {base / "job", base / "outside", older};
      fs::create_directories(j.place.dir);
      fs::create_directories(j.place.outside);
      for (const fs::directory_entry& e : fs::directory_iterator(good))
        if (c.earlier_run || e.path().filename() == "pbso4.pcr" || e.path().filename() == "pbso4n.dat")
          fs::copy_file(e.path(), j.place.dir / e.path().filename());
      jobs.push_back(std::move(j));
    }
  std::counting_semaphore<Parallel_Runs> slots(Parallel_Runs);
  std::vector<std::thread> threads;
  for (Job& j : jobs)
    threads.emplace_back([&slots, &j] {
      slots.acquire();
      try {
        j.c->arrange(j.place);
        const Ran r = j.c->run ? j.c->run(j.place) : run_kv2k(j.place);
        j.fault = surrounding_fault(*j.c, j.place, r);
        if (!j.fault.empty()) j.fault += "\n" + r.log.substr(0, 6000);
      } catch (const std::exception& e) {
        j.fault = std::string("the case itself failed: ") + e.what();
      }
      slots.release();
    });
  for (std::thread& t : threads) t.join();
  for (const auto& [sig, handler] : previous) ::signal(sig, handler);
  for (const Job& j : jobs) EXPECT_TRUE(j.fault.empty()) << j.what << ": " << j.fault;
}

#endif

}  // namespace
