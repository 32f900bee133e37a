// Small jobs, files and symbols written as a new user writes them, each with the message or
// value kv2k and the library give: an X,Y,sigma data file, a code beyond the parameter limit,
// the data file of the command line against the control file's, a singular pivot, a magnetic
// operator phase that is no number, SHELX atoms a hair off a special position, glides that no
// group has, and peak windows kept from the first cycle that the peaks have outgrown.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "kv_phase_test_support.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_structure_files.h"
#include "murvlib/tests/test_support.h"
#include "refinement/cycle/kv_cycles.h"
#include "refinement/tests/kv_cycle_support.h"
#include "runtime/format.h"
#include "runtime/process.h"

namespace {

namespace fs = std::filesystem;

// Gives the text of a file of the repository's PbSO4 example, found from KV_SOURCE_DIR and so
// independent of the current directory.
std::string example(const std::string& name) {
  return murv_test::slurp((fs::path(KV_SOURCE_DIR) / "examples/pbso4" / name).string());
}

// The example's control file with each (from, to) replacement made; every one must apply.
std::string control_file(const std::vector<std::pair<std::string, std::string>>& edits) {
  // The edits are made in turn, each on the first match in the text as already edited. An edit
  // that finds nothing fails the test but does not stop it, so the job still runs with that edit
  // left out.
  std::string t = example("pbso4.pcr");
  for (const auto& [from, to] : edits) {
    const std::size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) t.replace(at, from.size(), to);
  }
  return t;
}

// The example's counts as an X,Y,sigma file: a heading of six lines, then one point a line
// and no closing "0 0 0" line.
std::string xy_sigma_file() {
  // The example's file opens with a line holding start, step and end; the counts follow, separated
  // by white space.
  std::istringstream in(example("pbso4n.dat"));
  std::string head;
  std::getline(in, head);
  float start = 0, step = 0, end = 0;
  std::istringstream(head) >> start >> step >> end;
  // Both ends are points, hence the 1; the further 0.5 makes the truncation round to nearest. From
  // 10 to 10.2 in steps of 0.05 the quotient is about 4, and 5.5 or 5.4999 both give 5 points.
  const int32_t n = int32_t((end - start) / step + 1.5f);
  std::string out = "XYDATA\nINTER 1.0 1.0 0 0\nTEMP 300\nPbSO4 D1A\n counts\n sigma sqrt(counts)\n";
  float y = 0;
  // Stops at n points or when the counts run out. Each x comes from the index, so rounding does
  // not build up over the steps. Sigma is the root of the count but at least 1: a count of 400
  // gets 20, a count of 0 gets 1 and not 0.
  for (int32_t i = 0; i < n && in >> y; ++i)
    out += fio::line("(f10.4,f10.1,f10.4)", start + float(i) * step, y, std::sqrt(std::max(y, 1.0f))) + "\n";
  return out;
}

#if defined(KV2K_PATH)
// kv2k run on the job in a scratch folder; the console text, the listing and the status.
struct JobRun {
  std::string console, listing;
  // Stays -1 for a process that did not finish, which matches neither "status 0" nor "status 1" in
  // the cases.
  int32_t status = -1;
};
// The control file is written as pbso4.pcr whichever text is passed, so the first argument of a
// run must be pbso4 and its listing is pbso4.out.
JobRun run_kv2k(const std::string& pcr, const std::vector<std::pair<std::string, std::string>>& files,
                 const std::vector<std::string>& args) {
  // Must come first: the folder is current while this object lives, and the relative names below
  // depend on that. It is removed on return, so the console text and the listing are copied into
  // the result before then.
  kv_test::Temp_Dir dir;
  dir.file("pbso4.pcr", pcr);
  for (const auto& [name, text] : files) dir.file(name, text);
  std::vector<std::string> argv{KV2K_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  fio::ProcessOptions o;
  o.stdout_path = "run.log";
  o.stderr_to_stdout = true;
  o.empty_stdin = true;  // the wait for Enter after lprompt ends at once
  const fio::ProcessResult r = fio::start_process(argv, o);
  JobRun j;
  j.status = r.finished ? r.exit_code : -1;
  j.console = dir.read("run.log");
  // The listing stays empty when the run wrote none.
  if (dir.has("pbso4.out")) j.listing = dir.read("pbso4.out");
  return j;
}
#endif

// Ends each line with a newline, the last one too, so that an expected text can span several lines
// and thereby fix that they follow one another.
std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// The group of a symbol: its table symbol and number, or the refusal.
std::string group_of(const std::string& symbol, std::optional<std::string_view> mode = std::nullopt) {
  murv::Space_Group g;
  // A refusal is not returned but left in murv::symmetry_error, so that is looked at before g is
  // used. An accepted symbol gives for example "P 21/c (14)"; a number of 0 would show as "(0)",
  // which the glide case lists as absent.
  murv::Set_SpaceGroup(symbol, g, std::nullopt, std::nullopt, mode);
  if (murv::symmetry_error.failed) return std::string(murv::symmetry_error.text());
  return std::string(g.hm_symbol.trimmed()) + " (" + std::to_string(g.number) + ")";
}

// The cases reach the fixture through a UserCases reference. Protected members of a base cannot be
// named that way from the test's own derived class, so the two that the cases need are made public
// here.
class UserCases : public kv_test::PhaseReaderTest {
 public:
  using EngineTest::lines;
  using BoundText::bind;
};

// One job or call and what its text must show: observe returns the text, each entry of present
// must occur somewhere in it and no entry of absent may. The order of the entries is not checked.
struct Case {
  std::string what;
  std::function<std::string(UserCases&)> observe;
  std::vector<std::string> present, absent;
};

TEST_F(UserCases, EachFaultGivesItsMessageOrValue) {
  // Captured by reference in the cases that run kv2k, so it is declared before the table and lives
  // as long as it.
  const std::string data = example("pbso4n.dat");
  const Case cases[] = {
#if defined(KV2K_PATH)
      {"an X,Y,sigma file ends without a false code warning; shifts carry the names",
       [&](UserCases&) {
         // The first edit points the job at the X,Y,sigma file; the second turns the eighth value
         // of the pattern's line from 0 into 10. Its search text runs up to the pattern remark so
         // that no similar row of numbers is hit.
         const std::string pcr = control_file(
             {{"pbso4n.dat\n", "pbso4x.dat\n"},
              {"   0   0   1   0   0   0   3   0   0   0   0  !-> Patt#: 1",
               "   0   0   1   0   0   0   3  10   0   0   0  !-> Patt#: 1"}});
         // "Shift(" must appear and "Shift()" must not: together they require a name between the
         // brackets.
         const JobRun r = run_kv2k(pcr, {{"pbso4x.dat", xy_sigma_file()}}, {"pbso4"});
         return r.console + "status " + std::to_string(r.status);
       },
       {"=>  Conv. not yet reached -> [Max] Shift(", "Normal end", "status 0"},
       {"error after modifying codes", "Shift()"}},
      {"a code beyond the parameter limit is named with the limit",
       [&](UserCases&) {
         // The new code has one more digit and one space less before it, so the columns after it
         // stay in place. With codes built as ten times the parameter number plus the multiplier,
         // 5011.00 asks for parameter 501, one above the limit of 500.
         const JobRun r = run_kv2k(control_file(
             {{"                191.00     0.00   201.00", "               5011.00     0.00   201.00"}}),
                                    {{"pbso4n.dat", data}}, {"pbso4"});
         // The absent text shows that the run stops before it reads any data.
         return r.console + "status " + std::to_string(r.status);
       },
       {" =>  Error during treating the content of the PCR file:\n"
        " =>                         Error in a code:      5011.00\n"
        " =>     The maximum number of parameters is:  500\n",
        "status 1"},
       {"Reading intensity file"}},
      // The data-file lines of the multi-pattern layout give every pattern its file, the first
      // one included, whatever the command line named; the classic layout, which has none,
      // reads the command line's file.
      {"the control file's data file is read for its one pattern, not the command line's",
       [&](UserCases&) {
         // other.dat is really there and holds the same counts, so a run that read it could end
         // normally too; the file names on the console tell the two apart.
         const JobRun r = run_kv2k(example("pbso4.pcr"), {{"pbso4n.dat", data}, {"other.dat", xy_sigma_file()}},
                                    {"pbso4", "other.dat"});
         return r.console + "status " + std::to_string(r.status);
       },
       {" => Reading intensity file of pattern  1  pbso4n.dat", "            - pbso4n.dat\n", "status 0"},
       {"other.dat", "data file of the command line", "Data file of the command line"}},
      {"the toolbar's start of the example, kv2k pbso4 pbso4 lprompt, reads pbso4n.dat",
       [&](UserCases&) {
         // The second pbso4 stands where the data file's name goes. No data file of that name is
         // put in the folder, only pbso4n.dat, which the control file names.
         const JobRun r =
             run_kv2k(example("pbso4.pcr"), {{"pbso4n.dat", data}}, {"pbso4", "pbso4", "lprompt"});
         return r.console + "status " + std::to_string(r.status);
       },
       {" => Reading intensity file of pattern  1  pbso4n.dat", "  ==> Please press <Enter> to finish ...  ",
        "status 0"},
       {"Error opening file"}},
      {"the control file's data files are read for two patterns",
       [&](UserCases&) {
         const JobRun r = run_kv2k(murv_test::slurp(
             (fs::path(KV_SOURCE_DIR) / "refinement/tests/data/pcr/store_two_patterns.pcr").string()),
                                    {{"one.dat", data}, {"two.dat", xy_sigma_file()}, {"other.dat", data}},
                                    {"pbso4", "other.dat"});
         // The status is left out because this case only settles which file each pattern gets; the
         // expected text spans two lines, so it fixes their order as well.
         return r.console;
       },
       {" => Reading intensity file of pattern  1  one.dat\n => Reading intensity file of pattern  2  two.dat"},
       {"other.dat", "data file of the command line"}},
      {"the classic layout reads the data file of the command line",
       [&](UserCases&) {
         // Only other.dat is supplied, so the run can succeed only with the file named on the
         // command line.
         const std::string pcr = murv_test::data_path("pcr/setup_pbso4.pcr");
         const JobRun r = run_kv2k(murv_test::slurp(pcr), {{"other.dat", data}}, {"pbso4", "other.dat"});
         return r.console + "status " + std::to_string(r.status);
       },
       {" => Reading intensity file of pattern  1  other.dat", "status 0"},
       {}},
      {"peaks that outgrow the windows of the first cycle (Ias 0) are refined without a note",
       [&](UserCases&) {
         // The heading line is part of the first search text because the bare row of numbers could
         // match elsewhere; it sets Ias from 1 to 0. The second edit lowers three starting values,
         // so that the peaks start narrow and widen as they are refined.
         const std::string pcr = control_file(
             {{"!Nph Dum Ias Nre Cry Opt Aut\n   1   0   1", "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0"},
                                               {"   0.150000  -0.400000   0.350000",
                                                "   0.020000  -0.050000   0.050000"}});
         const JobRun r = run_kv2k(pcr, {{"pbso4n.dat", data}}, {"pbso4"});
         // The listing is searched here, not the console. If it were missing, the absent texts
         // would pass unnoticed, but the required "Run finished" line would then fail the case.
         return r.listing + "status " + std::to_string(r.status);
       },
       {" => Run finished at: ", "status 0"},
       {"moved or widened", "Ias = 1"}},
#endif
      {"a pivot that vanishes names its parameter",
       [](UserCases& t) {
         kv_test::allocate_small_arrays(20, 10, 10, 4);
         kv::arrays().NAMPAR(2) = "D_L_ph1_pat1";
         kv::arrays().RJAC(1, 1) = 1.0f;
         // All four elements are 1, so eliminating the first row leaves 1 - 1 * 1 / 1 = 0 as the
         // second pivot. That is why only parameter 2 needs a name.
         kv::arrays().RJAC(1, 2) = kv::arrays().RJAC(2, 1) = kv::arrays().RJAC(2, 2) = 1.0f;
         EXPECT_THROW(kv::solve_normal_equations(2), fio::ProgramStop);
         return joined(t.lines());
       },
       {" => Singular matrix!!, fix some parameters!\n ==> Singular matrix!!, problem with D_L_ph1_pat1 no.:   2\n"},
       {}},
      {"a magnetic operator phase that is no number is refused with its line",
       [](UserCases& t) {
         // The MSYM line is the sixth of this text, which is the line number that the expected
         // message ends with.
         t.bind("Ph\n 0 0 0 0 0 1 1 0 -1 0 0 0.0 0 5 0\nP 1\n 1 1 1 1\nSYMM x,y,z\nMSYM u,v,w, Infinity\n");
         kv::Read_Phase_Commands(1);
         return joined(kv_test::error_lines());
       },
       {" => The phase of a magnetic or displacement operator (MSYM, DSYM lines) must be finite numbers\n" +
        kv_test::at_line(6)},
       {}},
      {"SHELX atoms 0.0003 off a special position of I -4 3 d take its multiplicity, as written",
       [](UserCases&) {
         std::string res = "TITL I-43d\nCELL 0.71073 10.52 10.52 10.52 90 90 90\nLATT -2\n";
         murv::Space_Group g;
         murv::Set_SpaceGroup("I -4 3 d", g);
         // SHELX takes the identity as given, so operator 0 is skipped, and LATT -2 supplies the
         // body centring without an inversion centre. For this group 48 / 2 = 24 operators leave
         // 23 SYMM lines.
         for (int32_t i = 1; i < g.multiplicity / g.lattice_points; ++i)
           res += "SYMM " + std::string(g.op_symbols[std::size_t(i)].trimmed()) + "\n";
         // The occupation is 10, which holds it fixed, plus the site's share of the general 48
         // positions: 16/48 gives 10.33333, 24/48 gives 10.5 and 48/48 gives 11. O1 lies on its
         // special position but for y = 0.0003, which must come back unchanged.
         res += "SFAC BI GE O\nUNIT 16 12 48\nBI1 1 0.086 0.086 0.086 10.33333 0.01\n"
                "O1 3 0.1300 0.0003 0.2500 10.50000 0.01\nO2 3 0.0500 0.1300 0.2800 11.00000 0.01\nEND\n";
         const std::vector<std::string> l = murv_test::lines(res);
         murv::Crystal_Cell cell;
         murv::Atom_Site_List atoms;
         murv::Shx_Get_Structure(murv::Const_Text_List(l), int32_t(l.size()), cell, g, atoms);
         // A message of the reader goes in front of the atoms, so a failed read shows its reason
         // in the test's output.
         std::string s = murv::err_strfile.failed ? std::string(murv::err_strfile.text()) : "";
         for (int32_t i = 1; i <= atoms.natoms; ++i)
           s += fio::line("(a,i3,3f8.4)", atoms.atom(i).label.trimmed(), atoms.atom(i).mult, atoms.atom(i).x) + "\n";
         return s;
       },
       {"BI1 16  0.0860  0.0860  0.0860", "O1 24  0.1300  0.0003  0.2500", "O2 48"},
       {}},
      {"a glide along the normal of its plane is refused, whatever the mode",
       [](UserCases&) {
         std::string s;
         // In each symbol a plane has a glide along its own normal: in P m m c, for instance, the
         // third plane is normal to c and glides along c. The first symbol is tried again below
         // with the mode given, where the message is worded differently.
         for (const char* symbol : {"P 1 21/b 1", "P m m c", "P b a c", "P 4/c", "P n c c", "P 42/c"})
           s += group_of(symbol) + "\n";
         return s + group_of("P 1 21/b 1", "HMS") + "\n";
       },
       {" Read as a Hermann-Mauguin symbol, P 1 21/b 1 is refused: the glide b of 21/b (part 2) is along its plane's"
        " normal, which no group has\n",
        "P m m c is refused: the glide c (part 3) is along",
        "P b a c is refused: the glide c (part 3) is along",
        "P 4/c is refused: the glide c of 4/c (part 1) is along",
        "P n c c is refused: the glide c (part 3) is along",
        "P 42/c is refused: the glide c of 42/c (part 1) is along",
        "\n The glide b of 21/b (part 2) is along its plane's normal, which no group has: P 1 21/b 1\n"},
       {"(0)"}},
      {"a short monoclinic symbol whose glide b fits only the c-unique setting means that setting",
       [](UserCases&) {
         std::string s;
         // With b unique, the glide b of the first three would lie along the plane's normal, so
         // they are taken with c unique and written out in full. The last two fit b unique and
         // keep their short form.
         for (const char* symbol : {"P 21/b", "B 2/b", "P b", "P 21/c", "P 2/a"}) s += group_of(symbol) + "\n";
         return s;
       },
       {"P 1 1 21/b (14)\nB 1 1 2/b (15)\nP 1 1 b (7)\nP 21/c (14)\nP 2/a (13)\n"},
       {}},
      {"a CIF naming only an impossible group is refused",
       [](UserCases&) {
         // The cell and the atom are complete and no operators are listed, so the symbol is the
         // only source of symmetry and the only ground for refusal.
         const std::vector<std::string> l = murv_test::lines(
             "data_x\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_alpha 90\n"
             "_cell_angle_beta 100\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P 1 21/b 1'\n"
             "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nC1 0.1 0.2 0.3\n");
         murv::Crystal_Cell cell;
         murv::Space_Group g;
         murv::Atom_Site_List atoms;
         murv::Cif_Get_Structure(murv::Const_Text_List(l), int32_t(l.size()), cell, g, atoms);
         // The expected text leaves out the first letter of "the glide", so it matches with a
         // capital or a small one.
         return std::string(murv::err_strfile.failed ? "refused: " : "read: ") + std::string(murv::err_strfile.text());
       },
       {"refused: ", "he glide b of 21/b (part 2) is along its plane's normal"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The framework has run SetUp only once for the whole test. Running it again gives each case
    // the start-up state and a new sink, so that no lines or errors of the case before are found
    // in its text.
    SetUp();
    const std::string got = c.observe(*this);
    // These checks do not end the test, so one run reports each missing or unwanted text of all
    // the cases, along with the full text that was searched.
    for (const std::string& p : c.present) EXPECT_NE(got.find(p), std::string::npos) << "missing: " << p << "\n" << got;
    for (const std::string& a : c.absent) EXPECT_EQ(got.find(a), std::string::npos) << "present: " << a << "\n" << got;
  }
}

}  // namespace
