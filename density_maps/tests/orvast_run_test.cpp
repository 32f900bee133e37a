// The console Fourier program's run from command line to closing block: the names derived
// from the arguments and the prompts, the exit status, and every failure of the command line,
// the control file, the input checks, the peak search and the maximum-entropy file as one
// table (message, its line pointer, "finished in Error", exit status 1).
#include <gtest/gtest.h>

#include <tuple>

#include "density_maps/tests/orvast_test_support.h"
#include "murvlib/murv_string_utilities.h"

namespace {

using namespace orvast_test;

// A control file that maps the reflection file of four reflections in P 1.

std::string control(const Scratch& dir, const std::string& extra = "") {
  return "title Test of the run\ncell 4 5 6 90 90 90\nspgr P 1\nfour fobs\nfile fou " + dir.path("small.fou") +
         "\n" + extra;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(OrvastRun, NamesFromTheArguments) {
  struct Case {
    std::vector<std::string> args;  // relative to the scratch folder
    std::string control;            // the control file written
    std::string listing;            // the listing expected
    std::string stem;               // of the exports and the peaks and binary files
  };
  const std::vector<Case> cases = {
      {{"abc"}, "abc.inp", "abc.fout", "abc"},
      {{"abc.inp", "out"}, "abc.inp", "out.fout", "abc"},
      {{"abc.inp", "out.lst"}, "abc.inp", "out.lst", "abc"},
      {{"d.x/job.inp"}, "d.x/job.inp", "d.x/job.fout", "d.x/job"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control + " -> " + c.listing);
    Scratch dir;
    fs::create_directories(dir.path("d.x"));
    dir.file("small.fou", small_fou);
    dir.file(c.control, control(dir, "file bin\nscan 2\n"));
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(dir.path(a));
    const Outcome o = run(args);
    EXPECT_EQ(o.status, 0) << o.console;
    EXPECT_TRUE(contains(dir.read(c.listing), "       Orvast Program finished OK"));
    for (const char* ext : {".bin", ".pks", ".vts", ".pdb"}) EXPECT_TRUE(dir.exists(c.stem + ext)) << ext;
  }
}

TEST(OrvastRun, PromptsReadPipedInput) {
  Scratch dir;
  dir.file("small.fou", small_fou);
  dir.file("job.inp", control(dir));
  const Outcome ok = run({}, dir.path("job") + "\n" + dir.path("listing") + "\n");
  EXPECT_EQ(ok.status, 0);
  EXPECT_TRUE(contains(ok.console, " Input Data File (.inp):  Output Data File (.out): "));
  EXPECT_TRUE(contains(dir.read("listing.fout"), "finished OK"));
  // A blank answer (also the end of the input) or a blank first argument ends the run in error
  // before any step.
  const std::vector<std::pair<std::vector<std::string>, std::string>> blanks = {
      {{}, ""}, {{}, "\n"}, {{}, dir.path("job") + "\n"}, {{}, dir.path("job") + "\n\n"}, {{"  "}, ""},
  };
  for (const auto& [args, input] : blanks) {
    SCOPED_TRACE(input);
    const Outcome o = run(args, input);
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(contains(o.console, "Orvast Program finished in Error"));
  }
}

// One failing run: the control file (or nothing), extra files, the message, where it shows and
// the line the pointer names (0: none).
struct Failure {
  std::string name;
  std::string control;  // "" writes no control file; "@" is replaced by the scratch folder
  std::vector<std::pair<std::string, std::string>> files;
  std::string message;
  bool on_console = false;
  int32_t line = 0;
};

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
  return s;
}

const std::string head = "title t\ncell 4 5 6 90 90 90\nspgr P 1\n";  // lines 1 to 3
const std::string fou = "four fobs\nfile fou @/small.fou\n";

const std::vector<Failure> failures = {
    {"cell numbers", "cell 5 5 5\n", {}, "Cell Parameters in Input File", false, 1},
    {"f000 numbers", head + "f000 1 2 3\n", {}, "F000 Parameters in Input File", false, 4},
    {"atom label", head + "atom 12 0 0 0\n", {}, "Name of the atom not found", false, 4},
    {"atom coordinates", head + "atom Fe 0 0\n", {}, "Coordinates of the atom are wrong", false, 4},
    {"patterson", head + "four patt\n", {}, "Patterson type wrong", false, 4},
    {"synthesis", head + "four xyz\n", {}, "Fourier Synthesis Type Wrong", false, 4},
    {"mem missing", head + "four fobs mem @/none.mem\n", {}, "File with Maximum Entropy Density doesn't exist!", false, 4},
    {"matrix numbers", head + "tran matr 1 2\n", {}, "In U transformation matrix", false, 4},
    {"matrix row", head + "tran matr\n1 0 0\n0 1\n", {}, "Invalid format for transformation U matrix", false, 6},
    {"matrix end", head + "tran matr 1 0 0\n0 1 0\n", {}, "Reading the Matrix...", false, 4},
    {"sran", head + "refl sran 1\n", {}, "You must write the values for (Smax-Smin) range", false, 4},
    {"smax", head + "refl smax\n", {}, "Write the value for Smax", false, 4},
    {"smin", head + "refl smin 1 2\n", {}, "Write the value for Smin", false, 4},
    {"sigma", head + "refl sigm\n", {}, "Write the value for Sigma", false, 4},
    {"refl word", head + "refl what 1\n", {}, "In reflections limits", false, 4},
    {"grid", head + "grid 8 8\n", {}, "In Grid values", false, 4},
    {"form empty", head + "form\n", {}, "You are using an incorrect format for reading data...", false, 4},
    {"form word", head + "form h k x\n", {}, "In the format instructions", false, 4},
    {"fou missing", head + "file fou @/none.fou\n", {},
     "Opening the HKL - F's Data File: @/none.fou (No such file or directory)\n", false, 4},
    {"atoms and file", head + "atom Fe 0 0 0\nfile atom @/x.atm\n", {{"x.atm", "O 0 0 0\n"}},
     "Atom command incompatible with atoms file", false, 5},
    {"atm missing", head + "file atom @/none.atm\n", {},
     "Opening the ATM Data File: @/none.atm (No such file or directory)\n", false, 4},
    {"file word", head + "file what x\n", {}, "In File command...", false, 4},
    {"scan", head + "scan\n", {}, "You need indicate the number of peaks to found...", false, 4},
    {"list dist", head + "list dist 2\n", {}, "In List Dist values", false, 4},
    {"list word", head + "list what\n", {}, "In List command...", false, 4},
    {"unknown", head + "endless\n", {}, "Unknown command name: endl", false, 4},
    // A FILE line is read whole: a name longer than the 80 columns of an instruction is not cut.
    {"long name", head + "file fou " + std::string(160, 'b') + "\n", {},
     "Opening the HKL - F's Data File: " + std::string(160, 'b') + " (No such file or directory)\n", false, 4},
    {"no cell", "spgr P 1\n" + fou, {{"small.fou", small_fou}}, "You must provide cell parameters"},
    {"no group", "cell 4 5 6 90 90 90\n" + fou, {{"small.fou", small_fou}}, "You must provide the symbol of the Space Group"},
    {"atm label", head + fou + "file atom @/x.atm\n", {{"small.fou", small_fou}, {"x.atm", "! atoms\n12 0 0 0\n"}},
     "Name of the atom not found", false, 2},
    {"atm coordinates", head + fou + "file atom @/x.atm\n", {{"small.fou", small_fou}, {"x.atm", "TITLE x\nO1 0 0 0\nO2 0 0\n"}},
     "In coordinates of the atom", false, 3},
    {"no synthesis", head + "file fou @/small.fou\n", {{"small.fou", small_fou}}, "You need give the type of Fourier synthesis"},
    {"no reflections", head + "four fobs\n", {}, "You must provide a Reflections File"},
    {"no hkl column", head + fou + "form fo fc ph\n", {{"small.fou", small_fou}}, "No defined HKL-index"},
    {"four headers", head + fou, {{"small.fou", "a\nb\nc\nd\n 1 0 0 1 1 0\n"}}, "In the Reflections File...", false, 4},
    {"grid too large", head + fou + "grid 2000000 9 9\n", {{"small.fou", small_fou}},
     "The grid dimensions must not exceed 1048576 points along an axis"},
    {"scan zero", head + fou + "scan 0\n", {{"small.fou", small_fou}}, "Number of peaks to found is zero"},
    // A map whose densities would not fit the memory a map may take is refused with its size.
    {"grid beyond memory", head + fou + "grid 1024 1024 1024\n", {{"small.fou", small_fou}},
     "The map grid 1024 x 1024 x 1024 needs 4096 MiB for its densities (and twice that for the transform); a map may "
     "take at most 2048 MiB"},
    {"mem sizes", head + "four fobs mem @/m.mem\n", {{"m.mem", "c\n   0   2   2\n  0.00  1.00\n  0.00  1.00\n  0.00  1.00\nc\n"}},
     "The grid sizes of the density file must be above 0", false, 2},
    {"mem limits", head + "four fobs mem @/m.mem\n",
     {{"m.mem", "c\n   2   2   2\n  0.00  1.00\n  0.00  0.00\n  0.00  1.00\nc\n1 2 3 4 5 6 7 8\n"}},
     "The upper limits of the density file must be above 0", false, 4},
    {"mem record", head + "four fobs mem @/m.mem\n", {{"m.mem", "c\n   2  x2   2\n"}},
     "Reading the Maximum Entropy density file", false, 2},
    {"mem early end", head + "four fobs mem @/m.mem\n",
     {{"m.mem", "c\n   2   2   4\n  0.00  1.00\n  0.00  1.00\n  0.00  1.00\nc\n       1.0       2.0\n"}},
     "The Maximum Entropy density file ends too early"},
};

TEST(OrvastRun, EveryFailureEndsInError) {
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.name);
    Scratch dir;
    const std::string root = dir.path("");
    const std::string at = root.substr(0, root.size() - 1);
    for (const auto& [name, text] : f.files) dir.file(name, replace_all(text, "@", at));
    dir.file("job.inp", replace_all(f.control, "@", at));
    const Outcome o = run({dir.path("job.inp")});
    EXPECT_EQ(o.status, 1);
    const std::string listing = dir.read("job.fout");
    // The message is in the listing and always on the console, with the line it points at.
    for (const std::string* where : {&listing, &o.console}) {
      if (where == &listing && f.on_console) continue;
      EXPECT_TRUE(contains(*where, " => Message Error: " + replace_all(f.message, "@", at))) << *where;
      if (f.line > 0) {
        EXPECT_TRUE(contains(*where, murv::check_input_line(f.line))) << *where;
      }
    }
    EXPECT_TRUE(contains(listing, "       Orvast Program finished in Error"));
    EXPECT_FALSE(dir.exists("job.bin"));
  }
}

// A grid that the transform cannot take as given is raised to powers of two without a note:
// the listing gives the sizes used.
TEST(OrvastRun, RoundedGridIsUsedWithoutANote) {
  Scratch dir;
  dir.file("small.fou", small_fou);
  dir.file("job.inp", control(dir, "grid 100 20 40\n"));
  const Outcome o = run({dir.path("job.inp")});
  ASSERT_EQ(o.status, 0) << o.console;
  const std::string listing = dir.read("job.fout");
  EXPECT_TRUE(contains(listing, "Grid Dimensions:    Nx =  128")) << listing;
  EXPECT_TRUE(contains(listing, "Ny =   32")) << listing;
  EXPECT_TRUE(contains(listing, "Nz =   64")) << listing;
  EXPECT_FALSE(contains(listing, "100 x 20 x 40")) << listing;
  EXPECT_FALSE(contains(listing + o.console, "powers of two")) << listing;
}

// The peaks of a Patterson map are told apart by the Patterson symmetry (the Laue group with
// the centring), not by the space group: rutile's Ti-Ti vector (1/2, 1/2, 1/2), 85 % of the
// origin peak, is listed with the density of cctbx's map at that point.
TEST(OrvastRun, PattersonPeaksUseThePattersonSymmetry) {
  Scratch dir;
  dir.file("rutile.fou", slurp(data_path("orvast_rutile.fou")));
  dir.file("job.inp", "title rutile Patterson\ncell 4.5937 4.5937 2.9587 90 90 90\nspgr P 42/m n m\nfour patt fcsq\n"
                      "file fou " + dir.path("rutile.fou") + "\nscan 6\n");
  const Outcome o = run({dir.path("job.inp")});
  ASSERT_EQ(o.status, 0) << o.console;
  // cctbx's densities at the origin and at (1/2, 1/2, 1/2): the last two points of its map.
  std::vector<std::string> map = lines_of(slurp(data_path("orvast_maps_cctbx.txt")));
  std::size_t at = 0;
  for (std::size_t i = 0; i < map.size(); ++i)
    if (map[i].starts_with("map rutile pattc")) at = i;
  ASSERT_GT(at, 0u);
  std::size_t count = 0;
  std::istringstream(map[at].substr(map[at].rfind(' '))) >> count;
  auto density = [&](std::size_t k) {
    std::istringstream s(map[at + k]);
    int i = 0, j = 0, l = 0;
    double rho = 0;
    s >> i >> j >> l >> rho;
    return rho;
  };
  const double origin = density(count - 1), half = density(count);
  EXPECT_NEAR(half / origin, 0.85, 0.01);
  bool found_origin = false, found_half = false;
  for (const std::string& line : lines_of(dir.read("job.pks"))) {
    if (!contains(line, "Pk_")) continue;
    std::istringstream s(line);
    std::string name;
    double x = 0, y = 0, z = 0, occ = 0, rho = 0;
    s >> name >> x >> y >> z >> occ >> rho;
    if (std::abs(x) < 1e-3 && std::abs(y) < 1e-3 && std::abs(z) < 1e-3) {
      found_origin = true;
      EXPECT_NEAR(rho, origin, 1e-3 * origin) << line;
    }
    if (std::abs(x - 0.5) < 1e-3 && std::abs(y - 0.5) < 1e-3 && std::abs(z - 0.5) < 1e-3) {
      found_half = true;
      EXPECT_NEAR(rho, half, 1e-3 * origin) << line;
    }
  }
  EXPECT_TRUE(found_origin) << dir.read("job.pks");
  EXPECT_TRUE(found_half) << dir.read("job.pks");
}

TEST(OrvastRun, FailuresBeforeTheListing) {
  Scratch dir;
  // Three arguments.
  Outcome o = run({"a", "b", "c"});
  EXPECT_EQ(o.status, 1);
  EXPECT_TRUE(contains(o.console, " => Message Error: Wrong arguments in command line"));
  // A missing control file: named, no step runs, no export is written.
  o = run({dir.path("none")});
  EXPECT_EQ(o.status, 1);
  EXPECT_TRUE(contains(o.console, " => Message Error: Input Control File does not exist\n => File: " + dir.path("none.inp")));
  EXPECT_TRUE(contains(o.console, "Orvast Program finished in Error"));
  EXPECT_FALSE(dir.exists("none.vts") || dir.exists("none.pdb") || dir.exists("none.fout"));
  // A listing that cannot be created.
  dir.file("small.fou", small_fou);
  dir.file("job.inp", control(dir));
  o = run({dir.path("job.inp"), dir.path("no/such/dir/out.lst")});
  EXPECT_EQ(o.status, 1);
  EXPECT_TRUE(contains(o.console, " => Message Error: Opening the Output File\n => File: " + dir.path("no/such/dir/out.lst")));
}

TEST(OrvastRun, AFailedRunKeepsTheEarlierOutputs) {
  Scratch dir;
  dir.file("small.fou", small_fou);
  dir.file("job.inp", control(dir, "file bin\nscan 2\n"));
  ASSERT_EQ(run({dir.path("job.inp")}).status, 0);
  const std::string bin = dir.read("job.bin"), pks = dir.read("job.pks");
  dir.file("job.inp", control(dir, "file bin\nscan 2\nlist what\n"));
  EXPECT_EQ(run({dir.path("job.inp")}).status, 1);
  EXPECT_EQ(dir.read("job.bin"), bin);
  EXPECT_EQ(dir.read("job.pks"), pks);
  EXPECT_TRUE(contains(dir.read("job.fout"), "finished in Error"));
}

}  // namespace
