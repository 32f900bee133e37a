// The profile-list dialogs answered by script: excluded regions (insert and the tree), delete,
// sort, show, and the transformations offset, scaling, shift and monitor normalisation.
#include <memory>

#include "pelv_window_test_support.h"
#include "plot/calculations/pelv_calculations.h"
#include "plot/dialogs/pelv_dialogs.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_io_files_state.h"
#include "plot/state/pelv_profile_slots_state.h"

namespace {

using namespace pelv;
namespace res = kit::res;

// Slot i with n points x = 10, 11, ... and y = 100 i + k, kind "DATA".
void put_profile(int32_t i, int32_t n = 3, const char* kind = "DATA") {
  murv::Diffraction_Pattern& p = profile_slots.Profiles(i);
  murv::Allocate_Diffraction_Pattern(p, n);
  // Slot 2 with the default n gets x = 10, 11, 12 and y = 201, 202, 203. The point index is
  // 1-based, and the expected values in the tests below are worked out from these numbers.
  for (int32_t k = 1; k <= n; ++k) p.x(k) = 9.0f + float(k), p.y(k) = 100.0f * float(i) + float(k);
  // Comes after the points are filled, because the limits are taken from them; the transformation
  // tests later compare xmin, xmax, ymin and ymax with the moved points.
  Set_XY_Limits(p);
  profile_slots.Profiles_Info(i).kind = kind;
  profile_slots.Profiles_Info(i).file_name = "p" + std::to_string(i) + ".dat";
  // The count only grows here, so filling slot 3 alone would also count slots 1 and 2. Tests fill
  // the slots from 1 upward, and those that want fewer profiles reset the slots first.
  profile_slots.nperfiles = std::max(profile_slots.nperfiles, i);
}

// As y(1) is 100 i + 1 when a profile is made, each value tells which profile a slot now holds:
// {101, 301, 501} after a deletion means that old profiles 1, 3 and 5 remain, in that order.
std::vector<float> first_ys() {
  std::vector<float> v;
  for (int32_t i = 1; i <= profile_slots.nperfiles; ++i) v.push_back(profile_slots.Profiles(i).y(1));
  return v;
}

class ListDialogs : public pelv_test::Root_Window_Test {};

// ---- Excluded regions ------------------------------------------------------------------------

TEST_F(ListDialogs, InsertExcludedRegion) {
  struct Case {
    const char* what;
    float x1, x2;
    std::string script;
    // True means that nothing was done, through a refusal or Cancel, and the message then gives
    // the reason; false goes with an empty message.
    bool status;
    const char* message;
    std::vector<int32_t> counts;  // regions of profiles 1 and 2 afterwards
  };
  const std::vector<Case> cases = {
      // The fields show two decimals: 12.503 is read back as 12.50.
      {"bounds in either order", 12.503f, 10.0f, "click 1228 3,1\nclick 1\n", false, "", {1, 0}},
      {"empty range", 0, 0, "click 1332\nclick 1\n", true, "ERROR: minimal X value >= maximal X value", {0, 0}},
      {"nothing ticked", 1, 2, "click 1\n", true, "ERROR: No profile selected to add excluded region", {0, 0}},
      {"typed bounds for all", 0, 0, "type 1225 \"10\"\ntype 1224 \"12.5\"\nclick 1332\nclick 1\n", false, "", {1, 1}},
      {"untick all", 1, 2, "click 1332\nclick 1333\nclick 1\n", true,
       "ERROR: No profile selected to add excluded region",
       {0, 0}},
      {"cancel", 1, 2, "click 1332\nclick 2\n", true, "Cancelled", {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Regions are appended to a profile, so without a fresh start the counts of one case would
    // carry into the next.
    profile_slots.reset();
    put_profile(1);
    put_profile(2);
    play(c.script);
    // Status and message start with values the case does not expect, so the check passes only if
    // the call writes both, also when the message has to become empty.
    bool status = !c.status;
    std::string message = "old";
    Insert_Excluded_Region(c.x1, c.x2, status, message);
    EXPECT_TRUE(res::script_finished());
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(message, c.message);
    for (int32_t i = 1; i <= 2; ++i) {
      const Profile_Info& r = profile_slots.Profiles_Info(i);
      EXPECT_EQ(r.nexcl, c.counts[std::size_t(i - 1)]) << i;
      // Both cases that add a region end at 10 to 12.5: one passes 12.503 and 10 in reverse order,
      // the other types the bounds over the zeros passed in.
      if (r.nexcl == 1) {
        EXPECT_EQ(r.excl_min(1), 10.0f);
        EXPECT_EQ(r.excl_max(1), 12.5f);
      }
    }
  }
}

// One insert goes to both profiles at once. Profile 1 rises from 99 regions to the limit of 100,
// while profile 2 is full and gets an error box; the status still reports success, so one full
// profile does not cancel the insert for the other.
TEST_F(ListDialogs, HundredthRegionTakenHundredFirstRefused) {
  put_profile(1);
  put_profile(2);
  for (int32_t k = 1; k <= 99; ++k) Add_Excluded_Region(1, float(k), float(k) + 1);
  for (int32_t k = 1; k <= 100; ++k) Add_Excluded_Region(2, float(k), float(k) + 1);
  play("type 1225 \"1\"\ntype 1224 \"2\"\nclick 1332\nclick 1\nanswer 1\n");
  bool status = true;
  std::string message;
  Insert_Excluded_Region(0, 0, status, message);
  EXPECT_FALSE(status);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | Profile No     2 has too many Excluded Regions"});
  EXPECT_EQ(profile_slots.Profiles_Info(1).nexcl, 100);
  // The new region 1 to 2 stands last although its lower bound is the smallest, and it repeats
  // region 1: regions are neither sorted nor checked for duplicates on insertion.
  EXPECT_EQ(profile_slots.Profiles_Info(1).excl_min(100), 1.0f);
  EXPECT_EQ(profile_slots.Profiles_Info(2).nexcl, 100);
}

TEST_F(ListDialogs, ExcludedRegionTree) {
  put_profile(1);
  put_profile(2);
  for (int32_t k = 1; k <= 100; ++k) Add_Excluded_Region(1, float(k), float(k) + 0.5f);
  res::load_dialog(Admin_Excluded_Dialog);
  Fill_Excluded_Tree();
  const std::vector<kit::TreeItem> items = res::tree_items(1319);
  // 103 items are the heading of profile 1, its 100 regions, the heading of profile 2 and the line
  // saying it has none. A heading has the id 1000 i and region k below it 1000 i + k.
  ASSERT_EQ(items.size(), 103u);
  EXPECT_EQ(items[0].id, 1000);
  EXPECT_EQ(items[0].text, "p1.dat");
  EXPECT_EQ(items[1].id, 1001);
  EXPECT_EQ(items[1].parent, 1000);
  EXPECT_EQ(items[1].text, "( 1)      1.0000 /      1.5000");
  EXPECT_EQ(items[100].id, 1100);  // the hundredth region is no other profile's item
  EXPECT_EQ(items[101].id, 2000);
  EXPECT_EQ(items[102].id, 2001);
  EXPECT_EQ(items[102].text, "No excluded regions");
  // The dialog was loaded by hand to look at the tree; it is put away before the steps below open
  // it through Admin_Excluded_Regions.
  res::unload_dialog();

  struct Step {
    std::string script;
    std::vector<int32_t> counts;
    std::vector<std::string> boxes;
  };
  // The steps work on the same profiles one after another: 100 regions become 99, "No" (answer 2)
  // keeps 99, the line without a region asks nothing, and the heading of profile 1 removes all the
  // rest.
  const std::vector<Step> steps = {
      {"tree 1319 1002\nclick 1322\nanswer 1\n", {99, 0},
       {"Confirmation.... | Do you want to delete the excluded region\rNo   2 of profile: p1.dat ?"}},
      {"tree 1319 1002\nclick 1322\nanswer 2\n", {99, 0},
       {"Confirmation.... | Do you want to delete the excluded region\rNo   2 of profile: p1.dat ?"}},
      {"tree 1319 2001\nclick 1322\n", {99, 0}, {}},
      {"tree 1319 1000\nclick 1322\nanswer 1\n", {0, 0},
       {"Confirmation.... | Do you want to delete ALL excluded regions\rof profile: p1.dat ?"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.script);
    // The added click 1 closes the dialog, which stays open after a deletion or a refused
    // confirmation.
    play(s.script + "click 1\n");
    Admin_Excluded_Regions();
    EXPECT_TRUE(res::script_finished());
    EXPECT_EQ(boxes(), s.boxes);
    EXPECT_EQ(profile_slots.Profiles_Info(1).nexcl, s.counts[0]);
    EXPECT_EQ(profile_slots.Profiles_Info(2).nexcl, s.counts[1]);
  }
  // Deleting all regions also clears the stored bounds, not just the count.
  EXPECT_EQ(profile_slots.Profiles_Info(1).excl_min(2), 0.0f);
  // Region 2 of 3 deleted leaves the old third as the second.
  for (int32_t k = 1; k <= 3; ++k) Add_Excluded_Region(1, float(k), float(k) + 0.5f);
  // Gives "Delete all" something to remove from profile 2 as well; the last check then finds the
  // inserted region ending at 2, not this one ending at 6.
  Add_Excluded_Region(2, 5, 6);
  play("tree 1319 1002\nclick 1322\nanswer 1\nclick 1\n");
  Admin_Excluded_Regions();
  EXPECT_EQ(profile_slots.Profiles_Info(1).nexcl, 2);
  EXPECT_EQ(profile_slots.Profiles_Info(1).excl_min(2), 3.0f);
  // "Delete all", then "Insert" through dialog 121.
  play("click 1323\nanswer 1\nclick 1324\ntype 1225 \"1\"\ntype 1224 \"2\"\nclick 1228 3,2\nclick 1\nclick 1\n");
  // In the script above, the first of the two closing clicks on 1 accepts the insert dialog and
  // the second closes the tree dialog. Cell 3,2 ticks the second profile, so profile 1 stays
  // without a region.
  Admin_Excluded_Regions();
  EXPECT_TRUE(res::script_finished());
  EXPECT_EQ(profile_slots.Profiles_Info(1).nexcl, 0);
  EXPECT_EQ(profile_slots.Profiles_Info(2).nexcl, 1);
  EXPECT_EQ(profile_slots.Profiles_Info(2).excl_max(1), 2.0f);
}

// ---- Delete, sort and show ----------------------------------------------------------------------

TEST_F(ListDialogs, DeleteProfiles) {
  // Region i starts at i, so that after the deletion excl_min shows whether each region moved
  // along with its profile.
  for (int32_t i = 1; i <= 5; ++i) {
    put_profile(i);
    Add_Excluded_Region(i, float(i), float(i) + 1);
  }
  Set_Mode_Multi();
  profile_slots.Profile_Shown(5) = false;
  // "No" goes back to the dialog; then 2 and 4 are deleted.
  play("click 1220 2,2\nclick 1220 2,4\nclick 1\nanswer 2\nclick 1\nanswer 1\n");
  Delete_Profiles();
  EXPECT_TRUE(res::script_finished());
  const std::string confirm = "Warning | The following profiles will be delete:\r\rp2.dat\rp4.dat\r\rAre you sure?";
  // The same box appears twice because the ticks on 2 and 4 survive the "No": the second click on
  // OK needs no new ticks.
  EXPECT_EQ(boxes(), (std::vector<std::string>{confirm, confirm}));
  ASSERT_EQ(profile_slots.nperfiles, 3);
  EXPECT_EQ(first_ys(), (std::vector<float>{101, 301, 501}));
  EXPECT_EQ(profile_slots.Profiles_Info(3).excl_min(1), 5.0f);
  EXPECT_FALSE(profile_slots.Profile_Shown(3));  // the flag went with old profile 5
  // Slot 5 is now empty and its flag is back to shown, so a profile loaded there later does not
  // inherit the hidden state.
  EXPECT_TRUE(profile_slots.Profile_Shown(5));

  // Nothing ticked, or Cancel: nothing changes.
  for (const char* script : {"click 1\n", "click 1409\nclick 2\n"}) {
    play(script);
    Delete_Profiles();
    EXPECT_EQ(profile_slots.nperfiles, 3);
  }
  play("click 1409\nclick 1\nanswer 1\n");
  Delete_Profiles();
  EXPECT_EQ(profile_slots.nperfiles, 0);
  EXPECT_EQ(Graphic_Mode(), "none");
  play("");
  Delete_Profiles();  // with no profile it returns at once
}

TEST_F(ListDialogs, SortProfiles) {
  struct Case {
    const char* what;
    std::string script;
    std::vector<float> order;  // y(1) of the slots afterwards
  };
  // With temperatures 300, 10, 300 the ascending sort puts profile 2 first and keeps 1 before 3,
  // as equal keys hold their order. The custom numbers are the wanted places: 3, 1, 2 sends
  // profile 1 to the third slot, profile 2 to the first and profile 3 to the second.
  const std::vector<Case> cases = {
      {"temperature ascending", "click 1320\n", {201, 101, 301}},
      {"custom 3 1 2", "check 1005\ncell 1290 4,1 \"3\"\ncell 1290 4,2 \"1\"\ncell 1290 4,3 \"2\"\nclick 1320\n",
       {201, 301, 101}},
      {"custom descending", "check 1005\ncheck 1012\nclick 1320\n", {301, 201, 101}},
      {"typed temperatures are keys only", "cell 1290 3,1 \"500\"\nclick 1320\n", {201, 301, 101}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    profile_slots.reset();
    const float temps[3] = {300, 10, 300};
    for (int32_t i = 1; i <= 3; ++i) {
      put_profile(i);
      profile_slots.Profiles(i).tsample = temps[i - 1];
    }
    // Only profile 1 is hidden, so the loop below can check that the flag follows it: whichever
    // slot holds y(1) = 101 must be the hidden one.
    profile_slots.Profile_Shown(1) = false;
    play(c.script + "click 2\n");
    Sort_Profiles_Dialog();
    EXPECT_TRUE(res::script_finished());
    EXPECT_EQ(first_ys(), c.order);
    for (int32_t i = 1; i <= 3; ++i)
      EXPECT_EQ(profile_slots.Profile_Shown(i), profile_slots.Profiles(i).y(1) != 101.0f) << i;
    EXPECT_FALSE(res::dialog_loaded(Sort_Dialog));
  }
  // After the last case slot 3 holds old profile 1, whose temperature was typed as 500 for the
  // sort. The stored value is still 300.
  EXPECT_EQ(profile_slots.Profiles(3).tsample, 300.0f);
}

TEST_F(ListDialogs, ShowProfiles) {
  put_profile(1);
  put_profile(2, 3, "PRF");
  // Without a .prf profile the three options stay as they were.
  graphics_state.ShowYcalc = false;
  // Cell 3,2 unticks the second profile, click 1 applies the choice and click 2 closes the dialog,
  // which stays open after applying.
  play("click 1033 3,2\nclick 1\nclick 2\n");
  ShowProfile_Config();
  EXPECT_TRUE(res::script_finished());
  EXPECT_FALSE(graphics_state.ShowYcalc);
  EXPECT_TRUE(profile_slots.Profile_Shown(1));
  EXPECT_FALSE(profile_slots.Profile_Shown(2));
  // With one the boxes are stored; "Select all" shows every profile again.
  profile_slots.ProfilePRFloaded = true;
  profile_slots.ProfilePRFactive = 2;
  play("check 1040\ncheck 1044\nclick 1043\nclick 1\nclick 2\n");
  ShowProfile_Config();
  EXPECT_TRUE(res::script_finished());
  EXPECT_TRUE(graphics_state.ShowYcalc);
  EXPECT_TRUE(graphics_state.ShowYdif);
  EXPECT_FALSE(graphics_state.ShowRefl);
  EXPECT_TRUE(profile_slots.Profile_Shown(2));
  // Nothing is opened without a profile.
  profile_slots.reset();
  play("");
  ShowProfile_Config();
  EXPECT_FALSE(res::dialog_loaded(Show_Dialog));
}

// ---- Transformations ------------------------------------------------------------------------

TEST_F(ListDialogs, OffsetAndScaling) {
  enum Which { Offset, ScaleX, ScaleY };
  struct Case {
    const char* what;
    Which which;
    std::string script;
    bool status, manual;
    const char* message;
    // The region of profile 1 spans its whole x range, 10 to 12, so its bounds must move exactly
    // as the end points do.
    std::vector<float> x1, y1, excl1;  // profile 1 afterwards: x(1), x(3); y(1); its region
  };
  // The scaling rows give a reference, a present and a new value; the results fit v' = ref + (v -
  // ref) (new - ref) / (present - ref). With 10, 20, 30 the factor is 2, so x = 12 becomes 14 and
  // 10 stays; for y, 1, 101, 201 turns 101 into 201. Present equal to reference would divide by
  // zero, hence the refusal.
  const std::vector<Case> cases = {
      {"offset", Offset, "check 1343\ntype 1341 \"0.5\"\ntype 1342 \"-1\"\nclick 1339 3,1\nclick 1\n", false, false, "",
       {10.5f, 12.5f}, {100}, {10.5f, 12.5f}},
      {"offset by mouse", Offset, "click 1332\nclick 1\n", false, true, "", {10, 12}, {101}, {10, 12}},
      {"offset of none", Offset, "check 1343\nclick 1\n", true, false,
       "No files have been selected for offset/align. Operation cancelled", {10, 12}, {101}, {10, 12}},
      {"scale x doubles", ScaleX,
       "check 1417\ntype 1418 \"0\"\ntype 1419 \"10\"\ntype 1420 \"20\"\nclick 1332\nclick 1\n", false, false, "",
       {20, 24}, {101}, {20, 24}},
      {"scale x about 10", ScaleX,
       "check 1417\ntype 1418 \"10\"\ntype 1419 \"20\"\ntype 1420 \"30\"\nclick 1332\nclick 1\n", false, false, "",
       {10, 14}, {101}, {10, 14}},
      {"scale x about itself", ScaleX, "check 1417\ntype 1418 \"5\"\ntype 1419 \"5\"\nclick 1332\nclick 1\n", true,
       false,
       "Present value equal to the reference value. Operation cancelled", {10, 12}, {101}, {10, 12}},
      {"scale y", ScaleY,
       "check 1411\ntype 1413 \"1\"\ntype 1414 \"101\"\ntype 1415 \"201\"\nclick 1412 3,1\nclick 1\n", false, false, "",
       {10, 12}, {201}, {10, 12}},
      {"scale y of none", ScaleY, "click 1\n", true, false,
       "No files have been selected for scaling Y. Operation cancelled", {10, 12}, {101}, {10, 12}},
      {"cancel", ScaleX, "click 1332\nclick 2\n", true, false, "Cancelled", {10, 12}, {101}, {10, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    profile_slots.reset();
    put_profile(1);
    put_profile(2, 3, "PRF");
    Add_Excluded_Region(1, 10, 12);
    play(c.script);
    bool manual = !c.manual, status = !c.status;
    std::vector<int32_t> selection;
    std::string message = "old";
    if (c.which == Offset) Offset_Align_Profiles(manual, selection, status, message);
    if (c.which == ScaleX) Scale_X_Profiles(manual, selection, status, message);
    if (c.which == ScaleY) Scale_Y_Profiles(manual, selection, status, message);
    EXPECT_TRUE(res::script_finished());
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(manual, c.manual);
    if (c.status) {
      EXPECT_EQ(message, c.message);
    } else {
      EXPECT_EQ(selection, (std::vector<int32_t>{1, 0}));  // the .prf profile cannot be chosen
    }
    const murv::Diffraction_Pattern& p = profile_slots.Profiles(1);
    EXPECT_FLOAT_EQ(p.x(1), c.x1[0]);
    EXPECT_FLOAT_EQ(p.x(3), c.x1[1]);
    EXPECT_FLOAT_EQ(p.xmin, c.x1[0]);
    EXPECT_FLOAT_EQ(p.xmax, c.x1[1]);
    EXPECT_FLOAT_EQ(p.y(1), c.y1[0]);
    EXPECT_FLOAT_EQ(p.ymin, c.y1[0]);
    EXPECT_FLOAT_EQ(profile_slots.Profiles_Info(1).excl_min(1), c.excl1[0]);
    EXPECT_FLOAT_EQ(profile_slots.Profiles_Info(1).excl_max(1), c.excl1[1]);
    // Profile 2 must keep its points even where click 1332 ticks the whole list, since it is of
    // kind "PRF".
    EXPECT_EQ(profile_slots.Profiles(2).x(1), 10.0f);
  }
}

TEST_F(ListDialogs, ShiftProfiles) {
  for (int32_t i = 1; i <= 3; ++i) put_profile(i);
  struct Step {
    std::string script;
    std::vector<float> y;
  };
  // Profile i is raised by (i - 1) times the typed value: 100 turns 201 into 301 and 301 into 501.
  // The shift counts from the unshifted data, so accepting 100 again changes nothing and 0 brings
  // the original values back; the third step types 0 but cancels.
  const std::vector<Step> steps = {
      {"type 1335 \"100\"\nclick 1\n", {101, 301, 501}},
      {"click 1\n", {101, 301, 501}},  // the fields start from the last values
      {"type 1335 \"0\"\nclick 2\n", {101, 301, 501}},
      {"type 1335 \"0\"\nclick 1\n", {101, 201, 301}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.script);
    play(s.script);
    bool status = false;
    std::string message;
    Shift_Profiles(status, message);
    EXPECT_TRUE(res::script_finished());
    EXPECT_EQ(first_ys(), s.y);
    EXPECT_EQ(profile_slots.Profiles(3).ymin, s.y[2]);
  }
  profile_slots.ProfilePRFloaded = true;
  // The script is empty because the refusal comes before any dialog step is needed.
  play("");
  bool status = false;
  std::string message;
  Shift_Profiles(status, message);
  EXPECT_TRUE(status);
  EXPECT_EQ(message, "Profile PRF in memory. Operation not permitted");
}

TEST_F(ListDialogs, NormalizeMonitors) {
  auto load = [] {
    profile_slots.reset();
    put_profile(1);
    put_profile(2);
    profile_slots.Profiles(1).monitor = 1000;
    profile_slots.Profiles(2).monitor = 3000;
    // This flag lives outside the profile slots, so their reset does not restore it after the
    // "uniform" case has cleared it.
    open_files.UniformProfiles = true;
  };
  struct Refusal {
    const char* what;
    void (*spoil)();
    const char* message;
  };
  for (const Refusal& r : std::vector<Refusal>{
           {"prf", [] { profile_slots.ProfilePRFloaded = true; }, "Profile PRF in memory. Operation not permitted"},
           {"uniform", [] { open_files.UniformProfiles = false; }, "Normalization impossible: non-uniform profiles"},
           {"monitor", [] { profile_slots.Profiles(2).monitor = 0; },
            "Normalization impossible: some profile has no valid monitor"}}) {
    SCOPED_TRACE(r.what);
    load();
    // Must follow load(), which would undo the spoiled value. Each row breaks one condition only,
    // so the message shows which check refused.
    r.spoil();
    play("");
    bool status = false;
    std::string message;
    Normalize_Monitor_Profiles(status, message);
    EXPECT_TRUE(status);
    EXPECT_EQ(message, r.message);
    EXPECT_EQ(first_ys(), (std::vector<float>{101, 201}));
  }
  struct Case {
    std::string script;
    float y1, y2;  // y(1) of the two profiles afterwards
  };
  // Each profile is multiplied by the reference monitor over its own. The default gives the mean,
  // 2000: 101 * 2000 / 1000 = 202 and 201 * 2000 / 3000 = 134. Typing 0.5 gives the same result as
  // the default, while 4000 doubles both to 404 and 268.
  for (const Case& c : std::vector<Case>{{"click 1\n", 202, 134}, {"type 1346 \"0.5\"\nclick 1\n", 202, 134},
                                         {"type 1346 \"4000\"\nclick 1\n", 404, 268}, {"click 2\n", 101, 201}}) {
    SCOPED_TRACE(c.script);
    load();
    play(c.script);
    bool status = false;
    std::string message;
    Normalize_Monitor_Profiles(status, message);
    EXPECT_EQ(status, c.script == "click 2\n");
    EXPECT_FLOAT_EQ(profile_slots.Profiles(1).y(1), c.y1);
    EXPECT_FLOAT_EQ(profile_slots.Profiles(2).y(1), c.y2);
    // The largest y lies 2 above y(1) before scaling and is scaled with it: 134 + 134 / 201 * 2 is
    // 203 * 2 / 3, about 135.33. After Cancel it stays 203.
    EXPECT_FLOAT_EQ(profile_slots.Profiles(2).ymax, c.y2 + (c.y2 == 201 ? 2 : c.y2 / 201 * 2));
    // The measured monitor is kept as it was; only the intensities are scaled.
    EXPECT_EQ(profile_slots.Profiles(2).monitor, 3000.0f);
  }
}

}  // namespace
