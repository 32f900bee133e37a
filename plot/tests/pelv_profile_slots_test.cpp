// The profile slots: the sort's order, stability and NaN keys with the slot-bound shown
// flags; deep copies that keep unallocated and zero-length arrays apart; the exchange of a
// .prf record with a data record; emptying; the trim of a freshly read pattern; a profile
// stored into the next slot, and refused when every slot is taken; the reset.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "plot/io/pelv_io_files.h"
#include "plot/profile_slots/pelv_profile_slots.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_hklgen_state.h"
#include "plot/state/pelv_initialize_state.h"
#include "plot/state/pelv_io_files_state.h"
#include "plot/state/pelv_preferences_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_qvprf_state.h"
#include "plot/state/pelv_win_root_state.h"

namespace {

using pelv::profile_slots;

// Both < and > are false when an operand is NaN, so a sort that exchanges only on a strict
// comparison never moves a NaN key itself. The NaN rows of the sort test rest on this.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// A pattern of n points whose title names it and whose x values are offset by `base`.
murv::Diffraction_Pattern pattern(const std::string& title, int32_t n, float base = 0.0f) {
  murv::Diffraction_Pattern p;
  // Arrays are indexed from 1, and each value follows from its index: with base 100 and n 4, x(4)
  // is 104 and y(4) is 40. A test can therefore tell which element it reads after a copy, a move
  // or a trim.
  murv::Allocate_Diffraction_Pattern(p, n);
  p.title = title;
  p.scattering_variable = "2theta";
  for (int32_t i = 1; i <= n; ++i) {
    p.x(i) = base + float(i);
    p.y(i) = 10.0f * float(i);
    p.ycalc(i) = 9.0f * float(i);
    p.sigma(i) = 1.0f;
    p.point_status(i) = 1;
  }
  p.xmin = base + 1.0f, p.xmax = base + float(n), p.lambda1 = 1.5406f, p.lambda2 = 1.5444f, p.ratio = 0.5f;
  return p;
}

// A .prf record with nrefl reflections of one phase, every array allocated.
pelv::Profile_Info prf_info(int32_t nrefl) {
  pelv::Profile_Info info;
  info.file_name = "run.prf";
  info.file_dir = "/data";
  info.kind = "PRF";
  info.nphases = 1;
  info.nrefl = nrefl;
  info.nvk.allocate({fio::Bounds{1, 1}});
  info.nvk(1) = 1;
  // Only element (3, 1, 1) gets a value here, and it is the only one the copy test reads back.
  info.pvk.allocate({fio::Bounds{1, 3}, fio::Bounds{1, 1}, fio::Bounds{1, 1}});
  info.pvk(3, 1, 1) = 0.5f;
  // The three integer arrays share the bounds 1 to nrefl. ref_vk is given its length but no
  // values, so tests may check its extent and not its contents.
  for (auto* a : {&info.ref_code, &info.ref_vk, &info.ref_phase}) a->allocate({fio::Bounds{1, nrefl}});
  info.ref_pos.allocate({fio::Bounds{1, nrefl}});
  info.ref_label.allocate({fio::Bounds{1, nrefl}});
  for (int32_t r = 1; r <= nrefl; ++r) {
    info.ref_code(r) = 16777216 + r;
    info.ref_phase(r) = 1;
    info.ref_pos(r) = 0.25f * float(r);
    info.ref_label(r) = " (  1  0  " + std::to_string(r) + ") ph:  1";
  }
  info.nexcl = 2;
  info.excl_min(1) = 0.0f, info.excl_max(1) = 5.0f, info.excl_min(2) = 150.0f, info.excl_max(2) = 160.0f;
  return info;
}

// A data record as the pattern loaders leave it: four zero-length reflection arrays, three
// unallocated ones.
pelv::Profile_Info data_info(const std::string& name) {
  // nvk, pvk and ref_vk are left unallocated on purpose. The copy and swap tests check that this
  // state stays distinct from the allocated, zero-length arrays below.
  pelv::Profile_Info info;
  info.file_name = name;
  info.kind = "DATA";
  info.data_format = "XYSIGMA";
  info.ref_code.allocate({fio::Bounds{1, 0}});
  info.ref_phase.allocate({fio::Bounds{1, 0}});
  info.ref_pos.allocate({fio::Bounds{1, 0}});
  info.ref_label.allocate({fio::Bounds{1, 0}});
  return info;
}

// The slots are program-wide state, not members of the fixture, so they are reset before and after
// each test. Without that, profiles or hidden flags from one test would show up in the next.
class TavimoreSlots : public ::testing::Test {
 protected:
  void SetUp() override { fio::reset_states(fio::State_Scope::Program); }
  void TearDown() override { fio::reset_states(fio::State_Scope::Program); }

  // Loads one profile per key, titled "p1", "p2", ... in slot order.
  static void load(int32_t n) {
    // Slot k receives title "pk" and file name "fk.dat", a matching pair that lets order() notice
    // a pattern separated from its info record.
    for (int32_t k = 1; k <= n; ++k) {
      profile_slots.Profiles(k) = pattern("p" + std::to_string(k), 3, float(k));
      profile_slots.Profiles_Info(k) = data_info("f" + std::to_string(k) + ".dat");
    }
    // The count is set by hand because assigning to a slot does not go through store_profile;
    // order() reads only slots 1 to nperfiles.
    profile_slots.nperfiles = n;
  }
  // The former slot number of each slot's profile, read from its title and file name.
  static std::vector<int> order() {
    std::vector<int> v;
    for (int32_t k = 1; k <= profile_slots.nperfiles; ++k) {
      // Title "p3" yields "3", which must match file name "f3.dat". A mismatch is reported but
      // does not stop the walk, so the whole order is still returned.
      const std::string t = profile_slots.Profiles(k).title.trim();
      EXPECT_EQ(profile_slots.Profiles_Info(k).file_name.trim(), "f" + t.substr(1) + ".dat") << "records parted";
      v.push_back(std::stoi(t.substr(1)));
    }
    return v;
  }
};

TEST_F(TavimoreSlots, SortMovesRecordsAndKeysByStrictComparisons) {
  // Entry k - 1 of slots is the former slot number of the profile that ends in slot k. Keys {3, 1,
  // 2} ascending give {2, 3, 1}: slot 1 now holds what was in slot 2.
  struct Case {
    const char* what;
    int32_t order;
    std::vector<float> keys;
    std::vector<int> slots;          // former slots in their new order
    std::vector<float> sorted_keys;  // NaN compared as NaN
  };
  // The ties rows fix stability: keys {2, 1, 2, 1} ascending give slots {2, 4, 1, 3}, equal keys
  // keeping their old sequence. The NaN rows fix that neighbours are compared: in {3, NaN, 1}
  // neither neighbouring pair is out of order, so nothing moves although 3 > 1. In {2, 1, NaN, 4,
  // 3} the pairs on either side are exchanged and the NaN stays in the middle.
  const std::vector<Case> cases = {
      {"ascending", 1, {3, 1, 2}, {2, 3, 1}, {1, 2, 3}},
      {"descending", 2, {3, 1, 2}, {1, 3, 2}, {3, 2, 1}},
      {"ties ascending", 1, {2, 1, 2, 1}, {2, 4, 1, 3}, {1, 1, 2, 2}},
      {"ties descending", 2, {1, 2, 1, 2}, {2, 4, 1, 3}, {2, 2, 1, 1}},
      {"a NaN never exchanges", 1, {3, NaN, 1}, {1, 2, 3}, {3, NaN, 1}},
      {"NaN between ordered pairs", 1, {2, 1, NaN, 4, 3}, {2, 1, 3, 5, 4}, {1, 2, NaN, 3, 4}},
      {"an order other than 1 or 2", 3, {3, 1, 2}, {1, 2, 3}, {3, 1, 2}},
      {"order 0", 0, {3, 1, 2}, {1, 2, 3}, {3, 1, 2}},
      {"one profile", 2, {7}, {1}, {7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp runs once for the whole table, so each case needs its own reset; load() overwrites
    // only as many slots as the case has keys.
    fio::reset_states(fio::State_Scope::Program);
    load(int32_t(c.keys.size()));
    // Hiding slot 1 before the sort shows whether flags travel: in the first case its profile goes
    // to slot 3, yet slot 1 must stay the hidden one.
    profile_slots.Profile_Shown(1) = false;
    std::vector<const float*> storage;
    // The address of y(1) identifies the array's storage. It has to be taken before the sort,
    // indexed by the former slot.
    for (int32_t k = 1; k <= profile_slots.nperfiles; ++k) storage.push_back(&profile_slots.Profiles(k).y(1));
    // The sort reorders the keys along with the profiles, so it works on a copy and the table
    // stays unchanged.
    std::vector<float> keys = c.keys;
    pelv::Sort_Profiles(c.order, keys);
    EXPECT_EQ(order(), c.slots);
    for (int32_t k = 1; k <= profile_slots.nperfiles; ++k)
      EXPECT_EQ(&profile_slots.Profiles(k).y(1), storage[std::size_t(c.slots[std::size_t(k - 1)] - 1)])
          << "slot " << k << ": the arrays move with their record, never copied";
    for (std::size_t i = 0; i < keys.size(); ++i) {
      // NaN does not compare equal to itself, so EXPECT_EQ would fail on a key that is correctly
      // still NaN.
      if (std::isnan(c.sorted_keys[i])) EXPECT_TRUE(std::isnan(keys[i])) << i;
      else EXPECT_EQ(keys[i], c.sorted_keys[i]) << i;
    }
    // The shown flags stay with the slot index.
    EXPECT_FALSE(profile_slots.Profile_Shown(1));
    EXPECT_TRUE(profile_slots.Profile_Shown(2));
  }
  // No profile: nothing happens, even without keys.
  fio::reset_states(fio::State_Scope::Program);
  pelv::Sort_Profiles(1, {});
  EXPECT_EQ(profile_slots.nperfiles, 0);
}

TEST_F(TavimoreSlots, CopiesAreDeepAndKeepAllocationStates) {
  murv::Diffraction_Pattern source = pattern("source", 4);
  source.ycalc.deallocate();
  // The flags are fields separate from the array's own state, so they are cleared by hand to agree
  // with the deallocated ycalc.
  source.ycalc_allocated = source.ycalc_given = false;
  source.background.allocate({fio::Bounds{1, 0}});
  // The destination starts larger and with a ycalc, so the copy has to shrink y from 6 points to 4
  // and also drop an array the source lacks.
  murv::Diffraction_Pattern dest = pattern("old destination", 6);
  pelv::Copy_Profile(source, dest);
  EXPECT_EQ(dest.title, "source");
  EXPECT_EQ(dest.npts, 4);
  EXPECT_EQ(dest.lambda2, 1.5444f);
  EXPECT_FALSE(dest.ycalc.allocated()) << "an unallocated ycalc copies as unallocated";
  EXPECT_FALSE(dest.ycalc_allocated);
  EXPECT_TRUE(dest.background.allocated()) << "a zero-length array stays allocated";
  EXPECT_EQ(dest.background.extent(1), 0);
  ASSERT_EQ(dest.y.extent(1), 4);
  dest.y(2) = -1.0f;
  EXPECT_EQ(source.y(2), 20.0f) << "the copy shares nothing";

  const pelv::Profile_Info prf = prf_info(3);
  pelv::Profile_Info info = data_info("x.dat");
  pelv::Copy_Profile_Info(prf, info);
  EXPECT_EQ(info.kind, "PRF");
  EXPECT_EQ(info.pvk.extent(1), 3);
  EXPECT_EQ(info.pvk(3, 1, 1), 0.5f);
  EXPECT_EQ(info.ref_label(2), " (  1  0  2) ph:  1");
  info.ref_pos(1) = 99.0f;
  EXPECT_EQ(prf.ref_pos(1), 0.25f);
  // The opposite direction: info now holds the .prf arrays and two excluded regions. Copying a
  // data record over it must free nvk and ref_vk, and bring excl_max(2) from 160 back to 0, not
  // merely lower nexcl.
  pelv::Copy_Profile_Info(data_info("y.dat"), info);
  EXPECT_FALSE(info.nvk.allocated());
  EXPECT_FALSE(info.ref_vk.allocated());
  EXPECT_TRUE(info.ref_code.allocated());
  EXPECT_EQ(info.ref_code.extent(1), 0);
  EXPECT_EQ(info.nexcl, 0);
  EXPECT_EQ(info.excl_max(2), 0.0f);
}

TEST_F(TavimoreSlots, SwapOfPrfAndDataRecordsExchangesArraysExactly) {
  pelv::Profile_Info a = prf_info(120), b = data_info("d.dat");
  // Taken before the swap, this address must turn up in b afterwards, which an element-by-element
  // copy would not achieve.
  const float* storage = &a.ref_pos(1);
  pelv::Swap_Profile_Info(a, b);
  EXPECT_EQ(a.kind, "DATA");
  EXPECT_EQ(a.nrefl, 0);
  EXPECT_TRUE(a.ref_code.allocated());
  EXPECT_EQ(a.ref_code.extent(1), 0);
  EXPECT_FALSE(a.nvk.allocated());
  EXPECT_FALSE(a.pvk.allocated());
  EXPECT_FALSE(a.ref_vk.allocated());
  EXPECT_EQ(a.file_name, "d.dat");
  EXPECT_EQ(b.kind, "PRF");
  EXPECT_EQ(b.nrefl, 120);
  for (const int32_t ext : {b.ref_code.extent(1), b.ref_vk.extent(1), b.ref_phase.extent(1), b.ref_pos.extent(1),
                            b.ref_label.extent(1)})
    EXPECT_EQ(ext, 120);
  EXPECT_EQ(b.ref_code(120), 16777216 + 120);
  EXPECT_EQ(b.ref_label(120), " (  1  0  120) ph:  1");
  EXPECT_EQ(b.nexcl, 2);
  EXPECT_EQ(b.excl_max(2), 160.0f);
  EXPECT_EQ(&b.ref_pos(1), storage) << "the arrays move, they are not copied";

  // Lengths 5 and 2 and one missing sigma make the exchange visible: p must end with two points
  // and no sigma, q with five of each.
  murv::Diffraction_Pattern p = pattern("p", 5), q = pattern("q", 2);
  q.sigma.deallocate();
  pelv::Swap_Profiles(p, q);
  EXPECT_EQ(p.title, "q");
  EXPECT_EQ(p.x.extent(1), 2);
  EXPECT_FALSE(p.sigma.allocated());
  EXPECT_EQ(q.npts, 5);
  EXPECT_EQ(q.sigma.extent(1), 5);
}

TEST_F(TavimoreSlots, EmptyingLeavesPointStatusAndCountsAlone) {
  murv::Diffraction_Pattern p = pattern("p", 4);
  // Values are put into fields that Init_Profile must leave alone, so that a change to
  // whole-record reinitialisation would fail here.
  p.contributions(2) = 7;
  p.point_status(3) = -1;
  p.tsample = 295.0f;
  pelv::Init_Profile(p);
  EXPECT_TRUE(p.title.blank());
  EXPECT_TRUE(p.scattering_variable.blank());
  EXPECT_EQ(p.npts, 0);
  EXPECT_EQ(p.xmax, 0.0f);
  EXPECT_EQ(p.lambda1, 0.0f);
  EXPECT_EQ(p.ratio, 0.0f);
  for (const auto* a : {&p.x, &p.y, &p.sigma, &p.ycalc, &p.background}) EXPECT_FALSE(a->allocated());
  EXPECT_FALSE(p.x_allocated || p.y_given || p.y_allocated || p.ycalc_given || p.ycalc_allocated ||
               p.background_given || p.background_allocated || p.sigma_given || p.sigma_allocated);
  // The point status array is not freed, so its flag must stay true while those of the other
  // arrays go false.
  EXPECT_TRUE(p.status_allocated);
  EXPECT_EQ(p.point_status(3), -1);
  EXPECT_EQ(p.contributions(2), 7);
  EXPECT_EQ(p.tsample, 295.0f) << "fields the emptying does not name are kept";

  pelv::Profile_Info info = prf_info(5);
  pelv::Init_Profile_Info(info);
  EXPECT_TRUE(info.file_name.blank() && info.file_dir.blank() && info.kind.blank() && info.data_format.blank());
  EXPECT_EQ(info.nphases + info.nrefl + info.nexcl, 0);
  // The loop covers the full capacity instead of nexcl, which is 0 by now and would check nothing.
  for (int i = 1; i <= pelv::Max_Excluded_Regions; ++i) EXPECT_EQ(info.excl_min(i) + info.excl_max(i), 0.0f);
  EXPECT_FALSE(info.nvk.allocated() || info.pvk.allocated() || info.ref_code.allocated() || info.ref_vk.allocated() ||
               info.ref_phase.allocated() || info.ref_pos.allocated() || info.ref_label.allocated());
}

TEST_F(TavimoreSlots, StoreTrimsXYAndYcalcOnly) {
  struct Case {
    const char* what;
    int32_t npts;
    int32_t expected;
  };
  // A negative count trims to length 0, just as zero does, but npts itself keeps its -3.
  for (const Case& c : {Case{"fewer points read", 4321, 4321}, Case{"none", 0, 0}, Case{"negative count", -3, 0}}) {
    SCOPED_TRACE(c.what);
    murv::Diffraction_Pattern p = pattern("p", 5000);
    p.background.deallocate();
    // The arrays hold 5000 points while npts says how many were read; the trim cuts to npts, so
    // with 4321 the last y kept is 43210.
    p.npts = c.npts;
    pelv::Store_Pattern_In_Profile(p);
    EXPECT_EQ(p.x.extent(1), c.expected);
    EXPECT_EQ(p.y.extent(1), c.expected);
    EXPECT_EQ(p.ycalc.extent(1), c.expected);
    // With no points the arrays are zero-length, not freed, and their lower bound is still 1.
    EXPECT_TRUE(p.x.allocated());
    EXPECT_EQ(p.x.lbound(1), 1);
    if (c.expected > 0) {
      EXPECT_EQ(p.x(c.expected), float(c.expected));
      EXPECT_EQ(p.y(c.expected), 10.0f * float(c.expected));
      EXPECT_EQ(p.ycalc(1), 9.0f);
    }
    // sigma and point_status keep their 5000 elements, so after a store their extent is not the
    // number of points; npts or the extent of x is.
    EXPECT_EQ(p.sigma.extent(1), 5000);
    EXPECT_EQ(p.point_status.extent(1), 5000);
    EXPECT_FALSE(p.background.allocated());
    EXPECT_EQ(p.npts, c.npts);
  }
  // A pattern without arrays is accepted: the positive npts must not cause any to be allocated.
  murv::Diffraction_Pattern u;
  u.npts = 3;
  pelv::Store_Pattern_In_Profile(u);
  EXPECT_FALSE(u.x.allocated() || u.y.allocated() || u.ycalc.allocated());
}

// A reader's profile goes into the slot after the last one, whole; a full list takes none
// and stays as it was.
TEST_F(TavimoreSlots, StoredProfileTakesTheNextSlotUntilTheListIsFull) {
  load(2);
  pelv::LoadedProfile read{pattern("third", 4, 100.0f), prf_info(3)};
  // The return value is the slot taken. Slots count from 1, which leaves 0 free to mean that the
  // profile was refused.
  EXPECT_EQ(pelv::store_profile(profile_slots, std::move(read)), 3);
  EXPECT_EQ(profile_slots.nperfiles, 3);
  EXPECT_EQ(profile_slots.Profiles(3).title.trim(), "third");
  EXPECT_EQ(profile_slots.Profiles(3).x(4), 104.0f);
  EXPECT_EQ(profile_slots.Profiles_Info(3).nrefl, prf_info(3).nrefl);
  EXPECT_EQ(profile_slots.Profiles(2).title.trim(), "p2") << "the slots before are untouched";
  // Raising the count alone makes the list full without loading anything; the last slot's title is
  // saved first because a refused store must not overwrite it.
  profile_slots.nperfiles = pelv::Max_Profiles;
  const std::string last(profile_slots.Profiles(pelv::Max_Profiles).title.trim());
  EXPECT_EQ(pelv::store_profile(profile_slots, {pattern("extra", 2), prf_info(1)}), 0);
  EXPECT_EQ(profile_slots.nperfiles, pelv::Max_Profiles);
  EXPECT_EQ(profile_slots.Profiles(pelv::Max_Profiles).title.trim(), last);
}

TEST_F(TavimoreSlots, ResetEmptiesLoadedSlotsAndShowsAllAgain) {
  load(3);
  // A .prf record in slot 2 gives the reset reflection arrays to free, which the data records hold
  // only at zero length or not at all.
  profile_slots.Profiles_Info(2) = prf_info(4);
  profile_slots.ProfilePRFactive = 2;
  profile_slots.ProfilePRFloaded = true;
  profile_slots.Profile_Shown(3) = false;
  // This slot lies beyond the three loaded ones, so the flags must be restored over the full range
  // and not just up to nperfiles.
  profile_slots.Profile_Shown(pelv::Max_Profiles) = false;
  // From here on each value is set to the opposite of, or away from, what the reset should leave.
  // ShowRefl and quickview_show_excluded return to true, the other flags to false and the numbers
  // to 0.
  pelv::graphics_state.ShowRefl = false;
  pelv::root_window.ViewTarget = true;
  pelv::quickview.QuickViewShown = true;
  pelv::plot_preferences.quickview_show_excluded = false;
  pelv::hklgen.hklgen_nref = 12;
  pelv::detector_runs.last_shift_x = 0.5f;
  pelv::detector_runs.Detector2D_Flag = true;
  pelv::raw_file.Efficiency_Correction = true;
  pelv::startup.Recent_Files(1) = "/data/kept.prf";
  pelv::Reset_Profiles();
  EXPECT_EQ(profile_slots.nperfiles, 0);
  EXPECT_EQ(profile_slots.ProfilePRFactive, 0);
  EXPECT_FALSE(profile_slots.ProfilePRFloaded);
  // The bound is written out because nperfiles is already 0 after the reset.
  for (int32_t k = 1; k <= 3; ++k) {
    EXPECT_TRUE(profile_slots.Profiles(k).title.blank());
    EXPECT_FALSE(profile_slots.Profiles(k).x.allocated());
    EXPECT_TRUE(profile_slots.Profiles_Info(k).kind.blank());
  }
  EXPECT_FALSE(profile_slots.Profiles_Info(2).ref_pos.allocated());
  EXPECT_TRUE(profile_slots.Profile_Shown(3));
  EXPECT_TRUE(profile_slots.Profile_Shown(pelv::Max_Profiles));
  EXPECT_TRUE(pelv::graphics_state.ShowRefl);
  EXPECT_FALSE(pelv::root_window.ViewTarget);
  EXPECT_FALSE(pelv::quickview.QuickViewShown);
  EXPECT_TRUE(pelv::plot_preferences.quickview_show_excluded);
  EXPECT_EQ(pelv::hklgen.hklgen_nref, 0);
  EXPECT_EQ(pelv::detector_runs.last_shift_x, 0.0f);
  EXPECT_FALSE(pelv::detector_runs.Detector2D_Flag);
  EXPECT_FALSE(pelv::raw_file.Efficiency_Correction);
  EXPECT_EQ(pelv::startup.Recent_Files(1), "/data/kept.prf") << "the recent files are not touched";
}

}  // namespace
