// Every CIF a run writes (Rpa -1: the structure report, the distance CIF and the powder
// profile) is read by a CIF reader of other hands, gemmi, and holds what the run was given:
// the powder block's identifier is the data file's code whole, folder and all, for codes and
// folders a bare CIF value may not begin with; atom labels so made stand in the atom and bond
// loops. The files hold printable ASCII alone, CIF 1.1's character set (cctbx reads no other).
// The PbSO4 job with distances (data/job_outputs/pbso4_distances.pcr, Jdi 3) is run in a
// folder of its own for each case, its data-file line naming the file as the command line does.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "murvlib/tests/gemmi_reader.h"
#include "murvlib/tests/test_support.h"
#include "refinement/tests/kv_test_support.h"
#include "runtime/process.h"

namespace {

#if defined(KV2K_PATH)

namespace fs = std::filesystem;

// The job's control file with CIF output, its data-file line `data` and the atom labels of
// the fixture (Pb, S, O1, O2, O3) replaced as `labels` says (old label, new label).
std::string control_file(const std::string& data, const std::vector<std::pair<std::string, std::string>>& labels) {
  std::istringstream in(kv_test::read_text(murv_test::data_path("job_outputs/pbso4_distances.pcr")));
  std::string out, heading;
  for (std::string line; std::getline(in, line);) {
    if (heading.starts_with("!Mat Pcr NLI Rpa Sym Sho")) line = "   3   1   0  -1   1   1";
    if (heading.starts_with("!Ipr Ppl Ioc Ls1")) line = "   0   0   1   0   0   0   3   0   0   0   0  !-> Patt#: 1";
    if (heading.starts_with("!File names of data")) line = data;
    for (const auto& [from, to] : labels)
      if (line.starts_with(from + " ")) line = to + line.substr(to.size());
    heading = line;
    out += line + "\n";
  }
  return out;
}

// Runs the job in `job` as a user there runs it: kv2k pbso4 <data>.
void run_job(const fs::path& job, const std::string& data,
             const std::vector<std::pair<std::string, std::string>>& labels = {}) {
  fs::create_directories((job / data).parent_path());
  kv_test::write_text(job / "pbso4.pcr", control_file(data, labels));
  fs::copy_file(fs::path(KV_SOURCE_DIR) / "examples/pbso4/pbso4n.dat", job / data);
  fio::ProcessOptions o;
  o.working_directory = job.string();
  o.stdout_path = (job / "run.log").string();
  o.stderr_to_stdout = true;
  const fio::ProcessResult r = fio::start_process({KV2K_PATH, "pbso4", data}, o);
  ASSERT_TRUE(r.finished && r.exit_code == 0) << kv_test::read_text(job / "run.log");
}

// Every CIF below the folder, each read by gemmi and held to CIF's character set.
void expect_readable_cifs(const fs::path& job, const fs::path& scratch) {
  std::vector<fs::path> cifs;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(job))
    if (e.is_regular_file() && e.path().extension() == ".cif") cifs.push_back(e.path());
  for (const fs::path& f : cifs) {
    const std::string text = kv_test::read_text(f);
    std::size_t bad = 0;
    while (bad < text.size() && (static_cast<unsigned char>(text[bad]) < 127)) ++bad;
    EXPECT_EQ(bad, text.size()) << f << " holds a character outside ASCII at byte " << bad;
    const murv_test::GemmiRead g = murv_test::gemmi_read(f, scratch);
    EXPECT_TRUE(g.read) << f << " is no CIF that gemmi reads: " << g.said;
  }
  EXPECT_FALSE(cifs.empty());
}

TEST(CifValues, ThePowderBlockIdentifierReadsAsTheDataFilesCode) {
  if (murv_test::gemmi_program().empty()) GTEST_SKIP() << murv_test::gemmi_missing();
  const std::string long_folder(100, 'f');
  const struct {
    std::string data;        // the data file as typed, folder and all
    std::string identifier;  // _pd_block_id as gemmi reads it
  } cases[] = {
      {"_scan.dat", "_scan"},
      {"über.dat", "_ber"},  // CIF 1.1 holds no letter outside ASCII
      {"$x.dat", "$x"},
      {"'q.dat", "'q"},
      {"#h.dat", "#h"},
      {"_under/p.dat", "_under/p"},
      {"été/p.dat", "_t_/p"},
      {"αβγ/p.dat", "___/p"},
      {"loop_/p.dat", "loop_/p"},
      {"data_x/p.dat", "data_x/p"},
      {"save_y/p.dat", "save_y/p"},
      {"global_/p.dat", "global_/p"},
      {"stop_/p.dat", "stop_/p"},
      {"sub b/p.dat", "sub b/p"},
      {"q' r/p.dat", "q' r/p"},
      {long_folder + "/pbso4n.dat", long_folder + "/pbso4n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    kv_test::Temp_Dir top;
    const fs::path job = fs::path(top.dir()) / "job";
    run_job(job, c.data);
    if (HasFatalFailure()) return;
    expect_readable_cifs(job, top.dir());
    fs::path profile = job / c.data;
    profile.replace_filename(profile.stem().string() + "_prof.cif");
    const murv_test::GemmiRead g = murv_test::gemmi_read(profile, top.dir());
    EXPECT_EQ(murv_test::gemmi_values(g.json, "_pd_block_id"), std::vector<std::string>{c.identifier});
  }
}

TEST(CifValues, AtomLabelsABareValueMayNotBeginWithStandInTheLoops) {
  if (murv_test::gemmi_program().empty()) GTEST_SKIP() << murv_test::gemmi_missing();
  kv_test::Temp_Dir top;
  const fs::path job = fs::path(top.dir()) / "job";
  run_job(job, "pbso4n.dat", {{"Pb    ", "_Pb"}, {"O2    ", "loop_O"}});
  if (HasFatalFailure()) return;
  expect_readable_cifs(job, top.dir());
  const murv_test::GemmiRead report = murv_test::gemmi_read(job / "pbso4.cif", top.dir());
  EXPECT_EQ(murv_test::gemmi_values(report.json, "_atom_site_label"),
            (std::vector<std::string>{"_Pb", "S", "O1", "loop_O", "O3"}));
  // The distance CIF's loops name each atom by the first 4 characters of its label, and the
  // third atom of an angle by its first 5.
  const murv_test::GemmiRead dis = murv_test::gemmi_read(job / "pbso4_1_dis.cif", top.dir());
  const auto holds = [&dis](const char* tag, const char* label) {
    const std::vector<std::string> v = murv_test::gemmi_values(dis.json, tag);
    return std::find(v.begin(), v.end(), label) != v.end();
  };
  EXPECT_TRUE(holds("_geom_bond_atom_site_label_1", "_Pb"));
  EXPECT_TRUE(holds("_geom_bond_atom_site_label_2", "_Pb"));
  EXPECT_TRUE(holds("_geom_angle_atom_site_label_3", "loop_"));
}

#endif

}  // namespace
