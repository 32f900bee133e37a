// The whole chain from the refinement program to the programs that read its files: each job
// kind that the examples and the refinement tests ship, run through kv2k in a scratch folder
// as a user runs it (few cycles, the profile file in the layout the row asks for, the CIF files
// asked for), and the profile file read back here by its own layout, so that the reader tests
// compare what the plot programs show with what kv2k wrote.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/tests/scratch_support.h"
#include "runtime/process.h"

namespace chain {

namespace fs = std::filesystem;

struct Job {
  const char* name;
  const char* folder;             // its regular files are copied, relative to the repository root
  const char* code;               // the job code: code.pcr, code.prf, code1.kvs, code.cif
  std::vector<std::string> args;  // kv2k's arguments
  int32_t prf;                    // the Prf item: 3 or -3 (1: integrated intensities), 0 no profile file
  bool cif;                       // Rpa -1: the structure CIF (and the powder CIF)
  const char* x_kind;             // the plot programs' scattering variable: "2theta", "TOF", "Energy", "mono"
  const char* space_group;        // of phase 1, as the control file gives it
};

inline void PrintTo(const Job& j, std::ostream* os) { *os << j.name; }

inline const std::vector<Job>& jobs() {
  static const std::vector<Job> v = {
      {"Neutron_CW", "examples/pbso4", "pbso4", {"pbso4", "pbso4n.dat"}, 3, true, "2theta", "P n m a"},
      {"Xray_CW", "examples/pbso4", "pbso4x", {"pbso4x", "pbso4x.dat"}, 3, true, "2theta", "P n m a"},
      {"Time_Of_Flight", "refinement/tests/data/whole_jobs/tof_pbso4", "tof", {"tof", "tof.dat"}, 3, true, "TOF",
       "P n m a"},
      {"Energy_Dispersive", "refinement/tests/data/whole_jobs/energy", "ed", {"ed", "ed.dat"}, 3, true, "Energy",
       nullptr},
      {"Magnetic", "refinement/tests/data/whole_jobs/magnetic", "mag", {"mag", "mag.dat"}, 3, true, "2theta",
       "P 4/m m m"},
      {"Two_Phases", "refinement/tests/data/whole_jobs/two_phases", "mix", {"mix", "mix.dat"}, -3, true, "2theta",
       nullptr},
      {"Single_Crystal", "refinement/tests/data/whole_jobs/sxtal", "sx", {"sx", "sx1.int"}, 1, true, "mono", nullptr},
      // No profile, reflection, microstructure or distance file kept per data file; no wait.
      {"Sequential", "refinement/tests/data/whole_jobs/sequential", "seq",
       {"seq", "seq", "seq", "1", "2", "nnnnn", "n"},
       0, false, nullptr, nullptr},
  };
  return v;
}

inline std::string read_file(const fs::path& p) { return murv_test::slurp(p); }

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    v.push_back(l);
  }
  return v;
}

// The line after the first one that begins with `heading`, with its blank-separated word
// `word` (from 0) replaced by `value`, right-aligned in the columns the old word took and
// the blank before it.
inline void set_control_item(std::vector<std::string>& pcr, const std::string& heading, std::size_t word,
                             const std::string& value) {
  for (std::size_t i = 0; i + 1 < pcr.size(); ++i) {
    if (pcr[i].rfind(heading, 0) != 0) continue;
    std::string& l = pcr[i + 1];
    std::size_t at = 0, n = 0;
    while (true) {
      const std::size_t b = l.find_first_not_of(' ', at);
      if (b == std::string::npos) return;
      const std::size_t e = std::min(l.find(' ', b), l.size());
      if (n++ == word) {
        const std::size_t start = b > 0 ? b - 1 : b;
        std::string field = value;
        if (field.size() < e - start) field.insert(0, e - start - field.size(), ' ');
        if (start == b - 1 && field.front() != ' ') field.insert(0, 1, ' ');
        l.replace(start, e - start, field);
        return;
      }
      at = e;
    }
  }
}

// A job's files in a scratch folder of its own after kv2k ran on them.
class Run {
 public:
  explicit Run(const Job& job) : job_(job), dir_("whole_chain") {
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(KV_SOURCE_DIR) / job.folder))
      if (e.is_regular_file()) fs::copy_file(e.path(), dir_.dir() / e.path().filename());
    const fs::path pcr = dir_.dir() / (std::string(job.code) + ".pcr");
    std::vector<std::string> l = lines_of(read_file(pcr));
    set_control_item(l, "!NCY", 0, "2");
    set_control_item(l, "!Ipr", 6, std::to_string(job.prf));
    if (job.cif) set_control_item(l, "!Mat", 3, "-1");
    std::ofstream out(pcr, std::ios::binary);
    for (const std::string& s : l) out << s << '\n';
    out.close();
    std::vector<std::string> argv{KV2K_PATH};
    argv.insert(argv.end(), job.args.begin(), job.args.end());
    status_ = run_program(argv, "kv2k.log");
  }
  // Runs a program in the folder, its output and error into the log named; the exit status
  // (-1 when it did not end by itself).
  int32_t run_program(const std::vector<std::string>& argv, const std::string& log) const {
    fio::ProcessOptions o;
    o.stdout_path = path(log);
    o.stderr_to_stdout = true;
    o.working_directory = dir_.dir().string();
    o.empty_stdin = true;
    const fio::ProcessResult r = fio::start_process(argv, o);
    return r.finished && r.signal == 0 ? r.exit_code : -1;
  }
  int32_t status() const { return status_; }
  std::string path(const std::string& name) const { return (dir_.dir() / name).string(); }
  std::string read(const std::string& name) const { return read_file(dir_.dir() / name); }
  bool has(const std::string& name) const { return fs::exists(dir_.dir() / name); }
  std::string file(const std::string& name, const std::string& text) const { return dir_.file(name, text); }
  const Job& job() const { return job_; }

 private:
  const Job& job_;
  murv_test::ScratchDir dir_;
  int32_t status_ = -1;
};

// ---- the profile file as kv2k wrote it --------------------------------------------------------

struct Reflection {
  float position = 0;  // as written (with the zero and the shifts of the profile)
  int32_t phase = 0;   // from the height of its tick
};

struct Profile {
  int32_t phases = 0, flag = 0;
  float zero = 0, cos_term = 0, sin_term = 0;
  std::vector<float> x, yobs, ycalc;  // x as written
  std::vector<Reflection> reflections;

  // x as the plot programs show it: less the zero for time of flight and energy, less the
  // 2theta shift (cos term with cos theta, sin term with sin 2theta) otherwise.
  float shown(float v) const {
    if (flag == 1 || flag == 2) return v - zero;
    const double t = double(v) * M_PI / 180.0;
    return float(double(v) - (double(zero) + double(cos_term) * std::cos(t / 2) + double(sin_term) * std::sin(t)));
  }
};

// The integrated-intensity layout: one reflection a record after the headings line.
struct Integrated {
  std::vector<float> stl, gobs, gcalc;  // sin(theta)/lambda, observed and calculated values
};
inline Integrated read_integrated(const std::string& text) {
  Integrated r;
  const std::vector<std::string> l = lines_of(text);
  for (std::size_t i = 2; i < l.size(); ++i) {
    std::istringstream s(l[i]);
    float stl = 0, gobs = 0, gcalc = 0;
    if (!(s >> stl >> gobs >> gcalc)) continue;
    r.stl.push_back(stl);
    r.gobs.push_back(gobs);
    r.gcalc.push_back(gcalc);
  }
  return r;
}

// The results of a sequential run (code.seq): per block, GLOBAL_CHI_2 and the numbered lines
// of the refined parameters "     1Zero_pat1   value   deviation" (the number runs into the
// name).
struct Seq_Results {
  int32_t numpar = 0, nphase = 0;
  std::vector<int32_t> runs;                                            // the PARVAL counter of each block
  std::vector<std::string> names;                                       // in the order of the file
  std::map<std::string, std::vector<std::pair<float, float>>> values;  // per name, one a block
};

inline Seq_Results read_seq(const std::string& text) {
  Seq_Results r;
  for (const std::string& l : lines_of(text)) {
    std::istringstream in(l);
    std::string word;
    in >> word;
    float v = 0, e = 0;
    if (word == "NUMPAR") in >> r.numpar;
    if (word == "NPHASE") in >> r.nphase;
    if (word == "PARVAL" && in >> r.runs.emplace_back()) continue;
    if (word == "GLOBAL_CHI_2" && in >> v) r.values[word].emplace_back(v, 0.0f);
    std::istringstream rest(l.size() > 6 ? l.substr(6) : "");
    std::string name;
    if (l.size() > 6 && l.substr(0, 6).find_first_not_of(' ') != std::string::npos &&
        l.substr(0, 6).find_first_not_of(" 0123456789") == std::string::npos && rest >> name >> v >> e &&
        name.back() != ':') {  // the phase lines (R_Bragg(%): ...) are curves of another name
      if (!r.values.count(name)) r.names.push_back(name);
      r.values[name].emplace_back(v, e);
    }
  }
  return r;
}

// Reads the tabbed layouts (Prf 3 and -3).
inline Profile read_profile(const std::string& text) {
  Profile p;
  const std::vector<std::string> l = lines_of(text);
  if (l.size() < 4) return p;
  std::size_t at = 1;
  {
    std::istringstream h(l[at]);
    int32_t npts = 0;
    float lambda1 = 0, lambda2 = 0;
    h >> p.phases >> npts >> lambda1 >> lambda2 >> p.zero >> p.cos_term >> p.sin_term >> p.flag;
  }
  // Skip to the headings line.
  while (at < l.size() && l[at].find("\tYobs\t") == std::string::npos) ++at;
  const bool beside = at < l.size() && l[at].find("\tBragg\t") != std::string::npos;
  std::vector<std::pair<float, int32_t>> ticks;
  for (std::size_t i = at + 1; i < l.size(); ++i) {
    std::vector<std::string> f;
    std::istringstream s(l[i]);
    for (std::string w; std::getline(s, w, '\t');) f.push_back(w);
    const bool point = f.size() >= 5 && f[1].find_first_not_of(' ') != std::string::npos;
    if (point) {
      p.x.push_back(std::stof(f[0]));
      p.yobs.push_back(std::stof(f[1]));
      p.ycalc.push_back(std::stof(f[2]));
    }
    // Reflections: position and tick height after the point's five fields (Prf -3), or a
    // line of their own with four blank fields.
    if (beside && point && f.size() > 6) ticks.emplace_back(std::stof(f[5]), std::stoi(f[6]));
    if (!point && f.size() > 5) ticks.emplace_back(std::stof(f[0]), std::stoi(f[5]));
  }
  // Phase p's ticks stand at -(p - 1) times the tick step.
  int32_t step = 0;
  for (const auto& t : ticks)
    if (t.second != 0 && (step == 0 || -t.second < step)) step = -t.second;
  for (const auto& [pos, height] : ticks) p.reflections.push_back({pos, step > 0 ? 1 - height / step : 1});
  return p;
}

// The points a plot program shows of kv2k's profile file: a profile's x less its shifts against
// Yobs; for integrated intensities (a single-crystal job) the two columns of the reflections
// that pick names, as the reading program plots them.
struct Shown_Points {
  Profile profile;
  std::vector<float> x, y;
};
template <typename Pick>
Shown_Points shown_points(const std::string& text, bool integrated, Pick pick) {
  Shown_Points s;
  if (integrated) {
    pick(read_integrated(text), s.x, s.y);
  } else {
    s.profile = read_profile(text);
    for (const float v : s.profile.x) s.x.push_back(s.profile.shown(v));
    s.y = s.profile.yobs;
  }
  return s;
}

// The straight line value = a + b coordinate through the pairs (coordinate, value), least
// squares: {a, b}.
inline std::pair<double, double> fit(const std::vector<std::pair<double, double>>& v) {
  double n = double(v.size()), sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (const auto& [x, y] : v) sx += x, sy += y, sxx += x * x, sxy += x * y;
  const double b = (n * sxy - sx * sy) / (n * sxx - sx * sx);
  return {(sy - b * sx) / n, b};
}

// The lsan suppressions of the platform's libraries, which keep caches until the process ends
// (not leaks of the programs, in a sanitizer build), and the headless platform for the
// windowed programs the tests start.
inline void windowed_environment(const Run& run) {
  const std::string supp = run.file(
      "lsan.supp",
      "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n"
      "leak:swrast_dri.so\nleak:libGLX_mesa.so\nleak:libLLVM\n");
  ::setenv("LSAN_OPTIONS", ("suppressions=" + supp + ":print_suppressions=0").c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // A user of their own: settings and the suite's folder inside the scratch folder.
  ::setenv("HOME", run.file("home/", "").c_str(), 1);
  ::setenv("KORVALIN", run.file("suite/", "").c_str(), 1);
  ::setenv("TAVIMORE", run.path("suite").c_str(), 1);
}

// Runs a windowed program in the job's folder with the script given (KIT_SCRIPT), its
// pictures into the folder (KIT_SHOT_DIR); the exit status.
inline int32_t run_scripted(const Run& run, const std::vector<std::string>& argv, const std::string& script,
                            const std::string& log) {
  windowed_environment(run);
  const std::string steps = run.file(log + ".script", script);
  ::setenv("KIT_SCRIPT", steps.c_str(), 1);
  ::setenv("KIT_SHOT_DIR", run.path("").c_str(), 1);
  const int32_t status = run.run_program(argv, log);
  ::unsetenv("KIT_SCRIPT");
  ::unsetenv("KIT_SHOT_DIR");
  return status;
}

// The width and height of a PNG file from its header chunk; 0, 0 when it is none.
inline std::pair<uint32_t, uint32_t> png_size(const std::string& bytes) {
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
  auto be32 = [&](std::size_t at) {
    uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | uint8_t(bytes[at + i]);
    return v;
  };
  return {be32(16), be32(20)};
}

}  // namespace chain
