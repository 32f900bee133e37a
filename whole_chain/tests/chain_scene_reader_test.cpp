// The scene files kv2k writes for every phase of each job kind, opened in kv_studio as a user
// opens them (the file on the command line), pictured and saved again in a scripted headless
// run of the executable: the saved scene names the group the control file gave the phase, its
// refined cell and every atom of the phase, magnetic atoms with their moments.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runtime/fstr.h"
#include "chain_support.h"

namespace {

std::vector<std::string> words(const std::string& l) {
  std::vector<std::string> w;
  std::istringstream s(l);
  for (std::string t; s >> t;) w.push_back(t);
  return w;
}

// The text after a keyword at the start of a line of the scene ("SPACEG P 1"), trimmed; the
// labels of its ATOM and MATOM lines.
struct Scene {
  std::string group;
  std::vector<double> cell;
  std::vector<std::string> atoms;
  int32_t moments = 0;  // SKP lines
};

Scene read_scene(const std::string& text) {
  Scene s;
  for (const std::string& l : chain::lines_of(text)) {
    const std::vector<std::string> w = words(l);
    if (w.empty()) continue;
    if (w[0] == "SPACEG") s.group = fio::trim(l.substr(7));
    if (w[0] == "CELL")
      for (std::size_t k = 1; k <= 6 && k < w.size(); ++k) s.cell.push_back(std::stod(w[k]));
    if ((w[0] == "ATOM" || w[0] == "MATOM") && w.size() > 1) s.atoms.push_back(w[1]);
    if (w[0] == "SKP") ++s.moments;
  }
  return s;
}

// The groups of the control file's phases, in order ("P 4/m m m  <--Space group symbol").
std::vector<std::string> given_groups(const std::string& pcr) {
  std::vector<std::string> v;
  for (const std::string& l : chain::lines_of(pcr))
    if (const std::size_t at = l.find("<--Space group symbol"); at != std::string::npos) v.push_back(
        fio::trim(l.substr(0, at)));
  return v;
}

TEST(WholeChain, SceneViewerReadsEveryPhaseScene) {
  for (const chain::Job& job : chain::jobs()) {
    SCOPED_TRACE(job.name);
    const chain::Run run(job);
    ASSERT_EQ(run.status(), 0) << run.read("kv2k.log");
    const std::vector<std::string> groups =
        given_groups(chain::read_file(chain::fs::path(KV_SOURCE_DIR) / job.folder / (std::string(job.code) + ".pcr")));
    int32_t scenes = 0;
    for (std::size_t k = 1; k <= groups.size(); ++k) {
      const std::string name = std::string(job.code) + std::to_string(k) + ".kvs";
      if (!run.has(name)) continue;
      SCOPED_TRACE(name);
      ++scenes;
      const Scene written = read_scene(run.read(name));
      const std::string picture = "scene" + std::to_string(k) + ".png", saved = "saved" + std::to_string(k) + ".kvs";
      const std::string script = "menu 40028\nanswer 1 \"" + run.path(picture) + "\"\ntoolbar 40120\nanswer 1 \"" +
                                 run.path(saved) + "\"\nmenu 40007\n";
      ASSERT_EQ(chain::run_scripted(run, {KV_STUDIO_PATH, name}, script, "studio.log"), 0) << run.read("studio.log");
      const auto [w, h] = chain::png_size(run.read(picture));
      EXPECT_EQ(w, 600u);
      EXPECT_EQ(h, 480u);
      const Scene s = read_scene(run.read(saved));
      EXPECT_EQ(written.group, groups[k - 1]);
      EXPECT_EQ(s.group, groups[k - 1]);
      ASSERT_EQ(s.cell.size(), 6u);
      for (std::size_t c = 0; c < 6; ++c) EXPECT_NEAR(s.cell[c], written.cell[c], 1e-4) << c;
      EXPECT_EQ(s.atoms, written.atoms);
      EXPECT_FALSE(s.atoms.empty());
      EXPECT_EQ(s.moments, written.moments);
    }
    // Every phase of a structure refinement has its scene (the single-crystal job too).
    if (job.prf != 0 || job.cif) {
      EXPECT_EQ(scenes, int32_t(groups.size()));
    }
  }
}

}  // namespace
