// The windows beside the plot and the mouse modes that fill them: the file features, the point
// lists, bragg.hkl and reflections_positions.lst against gfortran's layouts
// (tools/gen_tavimore_list_window_goldens.py), the information lines and the mark drag; the
// background, point, integration and peak-editing procedures driven by synthetic mouse
// events. Windows are read back as their lines.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "classic_plot/drawing/drawing.h"
#include "classic_plot/utilities/readout.h"
#include "classic_plot/drawing/list_windows.h"
#include "classic_plot/processing/cw_diffraction_pv.h"
#include "classic_plot/records/menu_module.h"
#include "classic_plot/shell/start.h"
#include "classic_plot/utilities/start_values.h"
#include "classic_plot/utilities/settings_file.h"
#include "classic_plot/processing/tvm_int.h"
#include "classic_plot/processing/tvm_peak.h"
#include "classic_plot/tests/tavimore_test_support.h"
#include "kit/front_items/drawing.h"
#include "murvlib/tests/scratch_support.h"

namespace {

using tvm_test::lines_of;
namespace it = kit::items;
using Lines = std::vector<std::string>;

// Reads a reference listing from the test data and splits it into lines, the form in which shown()
// returns a window, so that the two compare line by line.
Lines golden(const std::string& name) { return lines_of(murv_test::slurp(KV_TEST_DATA + "/list_windows/" + name + ".golden")); }
// Takes a half-open range counted from 0: slice(g, 0, 5) is the first five lines. The bounds are
// not checked, so `to` must not exceed the size.
Lines slice(const Lines& l, std::size_t from, std::size_t to) { return Lines(l.begin() + long(from), l.begin() + long(to)); }

// Base fixture of the window and mouse tests. It prepares the program's shared state and has
// helpers that turn data positions into mouse events and windows back into lines. A test that
// needs the main window calls open_window() itself.
class ListWindows : public tvm_test::Tavimore {
 protected:
  // The order is part of the setup: TAVIMORE points at the scratch directory before
  // read_dimensions runs, and the dimensions are read before the arrays are allocated. load()
  // needs those arrays.
  void SetUp() override {
    Tavimore::SetUp();
    tvm::set_redraw_hook(tvm::dessin);
    ::setenv("TAVIMORE", dir.dir().c_str(), 1);
    tvm::read_dimensions();
    tvm::allocate_arrays();
    tvm::allocate_tmp_arrays();
    tvm::init_param();
    tvm::read_tavimore_set(0);
    tvm::definition_couleurs();
    p.Lecture_ok = true;
    p.sup_file = true;
  }
  // Opens the main window by the command-line route. at() depends on it, because it converts
  // through p.fenetre_principale.
  void open_window() {
    p.run_Tavimore_by_command_line = true;
    tvm::rw_main();
  }
  // Copies 0-based vectors into the 1-based arrays of pattern k. Npat can only grow here: loading
  // pattern 4 after pattern 1 gives Npat = 4 and leaves the point counts of 2 and 3 as they were.
  // Values from a longer earlier load stay in X and Y, beyond the new count.
  void load(int32_t k, const std::vector<float>& xs, const std::vector<float>& ys) {
    for (std::size_t i = 0; i < xs.size(); ++i) {
      p.X(int32_t(i) + 1, k) = xs[i];
      p.Y(int32_t(i) + 1, k) = ys[i];
    }
    p.nombre_de_points(k) = int32_t(xs.size());
    p.trace_pattern(k) = true;
    p.Npat = std::max(p.Npat, k);
  }
  // The frame over the data window x0..x1, y0..y1.
  void frame(float x0, float x1, float y0, float y1) {
    // Edges and sizes have to agree: 0.15 + 0.7 = 0.85 in both directions.
    p.cadre.largeur = 0.7f, p.cadre.gauche = 0.15f, p.cadre.droite = 0.85f;
    p.cadre.haut = 0.15f, p.cadre.bas = 0.85f, p.cadre.hauteur = 0.7f;
    // The zoom limits start equal to the full limits, so a test that moves zoom_Xmin can see by
    // Xmini whether the full range came back.
    p.zoom_Xmin = x0, p.zoom_Xmax = x1, p.zoom_Ymin = y0, p.zoom_Ymax = y1;
    p.Xmini = x0, p.Xmaxi = x1, p.Ymini = y0, p.Ymaxi = y1;
    p.first_file = 1, p.last_file = p.Npat, p.step_file = 1;
    tvm::new_graduations();
    p.Critere_x = 0.0035f;
  }
  // A mouse event at the data position (x, y), through the window's pixels.
  it::MouseEvent at(int32_t code, float x, float y) {
    // get_coord_pixel gives a portion of the window, while an event carries pixels. to_portions
    // tells which portions u, v 1000 pixels span, so a pixel is portion * 1000 / u: with u = 0.8,
    // portion 0.4 becomes pixel 500. Rounding to whole pixels shifts the position slightly, hence
    // the 0.05 tolerances of the tests.
    float px = 0, py = 0;
    tvm::get_coord_pixel("X", x, px);
    tvm::get_coord_pixel("Y", y, py);
    const auto [u, v] = it::to_portions(p.fenetre_principale, 1000, 1000);
    it::MouseEvent e;
    e.code = code, e.window = p.fenetre_principale;
    e.x = int32_t(std::lround(double(px) * 1000 / u)), e.y = int32_t(std::lround(double(py) * 1000 / v));
    return e;
  }
  float data_x(const it::MouseEvent& e) {
    float x = 0;
    tvm::get_position_curseur("X", float(it::to_portions(e.window, e.x, e.y).first), x);
    return x;
  }
  // The next message box is answered with OK.
  static void answer_box() { it::play_script("answer 1\n"); }
  static Lines shown(int32_t w) { return lines_of(it::text_window_contents(w)); }
  // Titles of the opened windows in log order, so back() is the latest. rfind(..., 0) == 0 tests
  // for the prefix "open ", and substr(5) cuts it off. from_utf8 converts the title so that it
  // compares with single-byte literals such as \xC5.
  static Lines opened() {
    Lines out;
    for (const std::string& l : it::log().of("window"))
      if (l.rfind("open ", 0) == 0) out.push_back(it::from_utf8(l.substr(5)));
    return out;
  }
  // An array that was never allocated and one of size 0 both come out empty; a test that must tell
  // them apart checks allocated() as well.
  std::vector<float> list(const tvm::Vec<float>& v) {
    std::vector<float> out;
    for (int32_t i = 1; v.allocated() && i <= v.ubound(1); ++i) out.push_back(v(i));
    return out;
  }
  std::vector<float> xs_of(int32_t k) {
    std::vector<float> out;
    for (int32_t i = 1; i <= p.nombre_de_points(k); ++i) out.push_back(p.X(i, k));
    return out;
  }

  // The program writes reflections_positions.lst under its bare name, and the tests read it back
  // through this directory.
  murv_test::ScratchDir dir{"tvm_list_windows", true};
  // A reference to the program's own parameters, not a copy: what a test sets here is what the
  // tested procedures see.
  tvm::Tavimore_params& p = tvm::tavimore_params();
};

// --- the information and list windows ----------------------------------------------------------

TEST_F(ListWindows, FileFeaturesWindowMatchesGfortranAndIsMadeAnew) {
  load(1, {10.0f, 10.5f, 11.25f}, {123.456f, 7.5f, 1000.125f});
  load(2, {10.0f, 11.25f}, {-3.25f, 88.5f});
  p.data_file(1).title = "quartz_long_name.dat", p.data_file(1).format = 1;
  p.data_file(2).title = "calc", p.data_file(2).format = 101;
  p.tavimore_data_file(1).type = "1: X,Y,sigma free format file";
  p.prof_fit_file(2).type = "101: Korvalin PRF file";
  // load() fills X, Y and the counts but no limits, so the extremes of each pattern are set by
  // hand to match the loaded values.
  p.Ymin(1) = 7.5f, p.Ymax(1) = 1000.125f, p.Xmin(1) = 10.0f, p.Xmax(1) = 11.25f;
  p.Ymin(2) = -3.25f, p.Ymax(2) = 88.5f, p.Xmin(2) = 10.0f, p.Xmax(2) = 11.25f;
  p.X_space = 1, p.data_2theta = true;
  tvm::display_file_infos();
  // The handle is kept because the second call replaces p.file_infos_window; the old window must
  // be gone and the new one present.
  const int32_t first = p.file_infos_window;
  EXPECT_EQ(shown(first), golden("file_infos"));
  tvm::display_file_infos();
  EXPECT_FALSE(it::window_exists(first));
  EXPECT_TRUE(it::window_exists(p.file_infos_window));

  // The title depends on the kind of data and the abscissa together: X_space 1 appears with both
  // the 2theta and the energy title. A null kind leaves all three flags false, which gives the
  // general title.
  struct Case {
    int32_t space;
    bool* kind;
    const char* title;
  } cases[] = {
      {1, &p.data_2theta, "Constant wavelength data: plot in 2theta (deg.) space:"},
      {3, &p.data_tof, "Time of flight data: plot in d(A) space"},
      {1, &p.data_energy, "Energy dispersive data: plot in energy (KeV) space:"},
      {5, &p.data_2theta, "Constant wavelength data: plot in 1/d (A-1) space"},
      {2, nullptr, "Data file infos:"},
  };
  for (const Case& c : cases) {
    // The flags are cleared before one is set, as the flag of the previous case would otherwise
    // still be on.
    p.data_2theta = p.data_tof = p.data_energy = false;
    if (c.kind) *c.kind = true;
    p.X_space = c.space;
    tvm::display_file_infos();
    EXPECT_EQ(opened().back(), c.title);
  }
}

TEST_F(ListWindows, PointWindowsMatchGfortranAndPeaksThenPointsShareOneWindow) {
  // Sizes the array to exactly the given values; the program's vectors count from 1, the literals
  // from 0.
  auto fill = [](tvm::Vec<float>& v, std::vector<float> values) {
    v.allocate_extents({int32_t(values.size())});
    for (std::size_t i = 0; i < values.size(); ++i) v(int32_t(i) + 1) = values[i];
  };
  fill(p.background_X, {12.5f, 30.125f, 1234567.5f});
  fill(p.background_Y, {40.0f, -2.25f, 0.001f});
  fill(p.position_pic, {20.0f, 35.5f});
  fill(p.intensite_pic, {500.0f, 75.25f});
  fill(p.background_pic, {10.0f, 12.0f});
  fill(p.select_point_X, {22.0f, 31.0f});
  fill(p.select_point_Y, {6.0f, 7.5f});
  const Lines g = golden("point_windows");
  tvm::write_background_window(3);
  EXPECT_EQ(shown(p.background_window), slice(g, 0, 5));
  EXPECT_EQ(p.BG_num, 3);
  const int32_t background = p.background_window;
  tvm::write_background_window(2);  // made anew
  EXPECT_FALSE(it::window_exists(background));
  EXPECT_EQ(p.BG_num, 2);

  tvm::write_peaks_window(2);
  tvm::write_selected_points_window(2);
  EXPECT_EQ(shown(p.peaks_window), slice(g, 5, g.size()));
  // The latest title is still that of the peaks, so writing the selected points opened no window
  // of its own.
  EXPECT_EQ(opened().back(), "Automatic peaks search results:");
  // While the peaks of the search are shown the background list is left alone.
  p.peak_search = true;
  tvm::write_background_window(1);
  // A list of one point was asked for; the count still being 2 shows that the call changed
  // nothing.
  EXPECT_EQ(p.BG_num, 2);
}

// Fixture for the lists made from reflections: reflection j has its position in X(j, 4) and its
// indices, phase and wavelength in H_ref(j), so the two must be filled under the same number.
class ReflectionLists : public ListWindows {
 protected:
  // A refinement profile: pattern 1 the data, pattern 4 four reflections.
  void profile() {
    load(1, {10, 20, 30, 40}, {1, 5, 2, 8});
    // Of these four, 5.0 lies below first_X = 10 and 25.0 inside the excluded region 24 to 26,
    // which leaves 12.3456 and 33.33333.
    load(4, {5.0f, 12.3456f, 25.0f, 33.33333f}, {-1, -1, -2, -2});
    p.prof_fit_type.Korvalin = true;
    const char* hkl[] = {"  1  0  0", "  1  1  0", "  1  1  1", "  2  0  0"};
    for (int32_t j = 1; j <= 4; ++j) {
      p.H_ref(j).hkl = hkl[j - 1];
      p.H_ref(j).i_phase = j <= 2 ? 1 : 2;
    }
    // Reflection 4 belongs to phase 2 and uses propagation vector 1, so its vector text is found
    // at vecteur_k(2, 1).
    p.H_ref(4).i_vk = 1;
    p.vecteur_k(2, 1) = " ( 0.5000 0.0000 0.0000)";
    p.nombre_de_regions_exclues = 1;
    p.ALOW(1) = 24.0f, p.AHIGH(1) = 26.0f;
    p.first_X = 10.0f, p.last_X = 40.0f;
  }
};

TEST_F(ReflectionLists, BraggHklMatchesGfortranAndFollowsTheZoom) {
  profile();
  p.X_space = 1;
  // The window's file is the program's own, never a bragg.hkl of the working directory.
  dir.file("bragg.hkl", "the user's list\n");
  tvm::liste_hkl();
  EXPECT_EQ(dir.read("bragg.hkl"), "the user's list\n");
  fio::Status failure;
  const std::string bragg = tvm::bragg_hkl_path(failure);
  EXPECT_EQ(std::filesystem::path(bragg).filename(), "bragg.hkl");
  EXPECT_NE(std::filesystem::path(bragg).parent_path(), std::filesystem::current_path());
  EXPECT_EQ(lines_of(murv_test::slurp(bragg)), golden("bragg_hkl"));
  EXPECT_EQ(shown(p.liste_hkl_window), golden("bragg_hkl"));
  const std::string header = " number  Bragg position     ( h k l)             phase    kx  ky  kz";
  // The window title is padded with blanks to 128 characters; the later title checks trim it
  // instead.
  EXPECT_EQ(opened().back(), header + std::string(128 - header.size(), ' '));
  // A zoom with the list open: the redraw rewrites the file and the window.
  const int32_t before = p.liste_hkl_window;
  // The flag and the limits are both set before dessin() runs, since the redraw takes the new
  // range from them.
  p.zoom = true;
  p.zoom_Xmin = 30.0f, p.zoom_Xmax = 40.0f, p.zoom_Ymin = 0.0f, p.zoom_Ymax = 10.0f;
  tvm::dessin();
  EXPECT_FALSE(it::window_exists(before));
  // Between 30 and 40 there is just the reflection at 33.33333, the second line of the unzoomed
  // list, hence slice 1 to 2.
  EXPECT_EQ(lines_of(murv_test::slurp(bragg)), slice(golden("bragg_hkl"), 1, 2));
  EXPECT_EQ(shown(p.liste_hkl_window), slice(golden("bragg_hkl"), 1, 2));
  // The d-space title.
  p.X_space = 3;
  tvm::liste_hkl();
  EXPECT_EQ(fio::trim(opened().back()), " number  d (\xC5)              ( h k l)             phase    kx  ky  kz");
}

TEST_F(ReflectionLists, PositionsListsMatchGfortran) {
  // Reflections 2, 3 and 1000 inside 10..40, the second on the second wavelength.
  load(1, {10, 40}, {1, 2});
  // All 1000 reflections are first put at X = 0, below first_X, and three are then moved into the
  // range. Number 1000 makes the number column four digits wide. The arrays must hold 1000
  // entries.
  for (int32_t j = 1; j <= 1000; ++j) p.X(j, 4) = 0.0f, p.Y(j, 4) = -1.0f, p.H_ref(j).wave = 1.5406f;
  p.nombre_de_points(4) = 1000, p.trace_pattern(4) = true, p.Npat = 4;
  p.X(2, 4) = 20.0f, p.X(3, 4) = 20.05f, p.X(1000, 4) = 38.75f;
  p.H_ref(3).wave = 1.5444f;
  p.prof_fit_type.Korvalin = true;
  p.nb_pattern_to_plot = 1, p.num_file_on_screen = 1, p.longueur_d_onde(1) = 1.5406f;
  p.first_X = 10.0f, p.last_X = 40.0f;
  // The answer is queued before the call because the message box opens inside
  // display_liste_reflexions().
  answer_box();
  tvm::display_liste_reflexions();
  EXPECT_EQ(lines_of(dir.read("reflections_positions.lst")), golden("positions_wave"));
  EXPECT_EQ(shown(p.reflexions_list_window), golden("positions_wave"));
  EXPECT_EQ(boxes().back(), "Tavimore message:  | ! Position list is stored in the \"reflections_positions.lst\" file | style 0");

  // Peaks of the search without a wavelength: the short header and two values a line.
  p.prof_fit_type.Korvalin = false;
  p.peak_search = true;
  p.longueur_d_onde(1) = 0.0f;
  // The range is still 10 to 40 from above, so the peak at 9.0 lies outside it.
  load(2, {15.5f, 9.0f, 39.875f}, {420.75f, 1.0f, 3.5f});
  answer_box();
  tvm::display_liste_reflexions();
  EXPECT_EQ(lines_of(dir.read("reflections_positions.lst")), golden("positions_short"));
  // A file of another kind has no reflection pattern: only the header.
  p.peak_search = false;
  answer_box();
  tvm::display_liste_reflexions();
  // The first two lines of the short list are its header, so nothing may follow them here.
  EXPECT_EQ(lines_of(dir.read("reflections_positions.lst")), slice(golden("positions_short"), 0, 2));
}

TEST_F(ReflectionLists, RefusalsAndUnwritableFilesOpenNoWindow) {
  profile();
  struct Case {
    bool* flag;
    const char* text;
  } cases[] = {{&p.KV_Xtal, "! Option not available with single crystal data !"},
               {&p.prof_fit_type.Rietan2000, "! Option not available with Rietan2000 data !"},
               {&p.prof_fit_type.JANA2000_2006, "! Option not available with Jana2000/Jana2006 data !"}};
  // Each flag is set for one call alone and cleared again, so a refusal can only come from the
  // flag of its own case.
  for (const Case& c : cases) {
    *c.flag = true;
    answer_box();
    tvm::display_liste_reflexions();
    EXPECT_EQ(boxes().back(), std::string("Tavimore message:  | ") + c.text + " | style 0");
    *c.flag = false;
  }
  // A handle of 0 means that no list window was opened by the refused calls.
  EXPECT_EQ(p.reflexions_list_window, 0);
  fio::Status failure;
  const std::string bragg = tvm::bragg_hkl_path(failure);
  // A directory in place of the file makes opening it for writing fail, whatever rights the user
  // running the tests has.
  std::filesystem::remove(bragg);
  std::filesystem::create_directory(bragg);
  // The trailing slash makes this entry a directory too, for the second list.
  dir.file("reflections_positions.lst/", "");
  answer_box();
  tvm::liste_hkl();
  EXPECT_EQ(boxes().back(), "Tavimore message:  | ! The file " + bragg + " cannot be written ! (Is a directory) | style 0");
  // This path lies outside the scratch directory, so the obstacle is taken away here to let
  // bragg.hkl be written again.
  std::filesystem::remove(bragg);
  answer_box();
  tvm::display_liste_reflexions();
  EXPECT_EQ(boxes().back(),
            "Tavimore message:  | ! The file reflections_positions.lst cannot be written ! (Is a directory) | style 0");
  EXPECT_EQ(p.liste_hkl_window, 0);
  EXPECT_EQ(p.reflexions_list_window, 0);
}

TEST_F(ListWindows, InformationLinesAppendUnderTheirFileKindsTitle) {
  struct Case {
    std::function<void()> set;
    const char* title;
  } cases[] = {
      {[&] { p.prof_fit_type.Korvalin = true, p.X_space = 1; },
       " number  Bragg position     (h k l)       phase    kx  ky  kz     wave_id"},
      {[&] { p.prof_fit_type.Korvalin = true, p.X_space = 2; }, " number  Q (\xC5-1)            (h k l)       phase    kx  ky  kz"},
      {[&] { p.prof_fit_type.Korvalin = p.KV_Xtal = p.F2calc_F2obs_plot = true; },
       " number   F2obs        F2calc    (h k l)       phase    kx  ky  kz"},
      {[&] { p.prof_fit_type.JANA2000_2006 = true, p.X_space = 3; },
       " number  d (\xC5)              (h k l)       phase     wave_id"},
      {[&] { p.prof_fit_type.CIF = true, p.X_space = 1, p.nombre_de_points(4) = 2; },
       " number  Bragg position     (h k l)       phase     F2_obs     F2_calc     F_phase"},
      {[&] { p.prof_fit_type.XND = p.XND_hkl_exist = true, p.X_space = 4; },
       " number  sinTheta/lambda    (h k l)       phase      wave_id"},
      {[&] { p.file_type.MIC = p.WHP_plot = true; }, " number  1/d (\xC5-1)          beta_star x1000      (h k l)"},
      {[&] { p.fichier_pgf_comm = true; }, " number    Bragg_position   comment"},
  };
  for (const Case& c : cases) {
    // Assigning {} resets all kind flags of both structures at once. Together with the next two
    // lines it stops a case from inheriting the previous kind, such as the point count that the
    // CIF case sets.
    p.prof_fit_type = {}, p.file_type = {};
    p.KV_Xtal = p.F2calc_F2obs_plot = p.XND_hkl_exist = p.WHP_plot = p.fichier_pgf_comm = false;
    p.nombre_de_points(4) = 0;
    c.set();
    tvm::affichage_info_reflexions("      1      25.0000     1  0  0");
    // The second call finds the window open and adds its line there; a new window would hold this
    // line alone.
    tvm::affichage_info_reflexions("      2      26.0000     0  1  1");
    EXPECT_EQ(fio::trim(opened().back()), c.title);
    EXPECT_EQ(shown(p.hkl_info_window), (Lines{"      1      25.0000     1  0  0", "      2      26.0000     0  1  1"}));
    // Without this the next case would append to the window already open and its own title would
    // never appear.
    it::destroy_window(p.hkl_info_window);
  }
  tvm::affichage_info_reflexions_plv(" 1 peak");
  EXPECT_EQ(fio::trim(opened().back()),
            " number  Bragg position     Integr_int.     FWHM(\xB0)        Eta         HG(\xB0)        HL(\xB0)     "
            "betaG(\xB0)     betaL(\xB0)      beta(\xB0)");
}

TEST_F(ListWindows, AMarkDragPutsTheMarkedLinesOnTheClipboard) {
  // write_background_window() does nothing while peak_search is on, so it must be off for the
  // window to exist.
  p.peak_search = false;
  p.background_X.allocate_extents({3});
  p.background_Y.allocate_extents({3});
  for (int32_t i = 1; i <= 3; ++i) p.background_X(i) = float(10 * i), p.background_Y(i) = float(i);
  tvm::write_background_window(3);
  const int32_t w = p.background_window;
  it::play_script("mark " + std::to_string(w) + " 3,4\nclose " + std::to_string(w) + "\n");
  it::run_loop(w);
  EXPECT_EQ(it::clipboard_text(), "    1      10.00000       1.00000\n    2      20.00000       2.00000\n");
  EXPECT_TRUE(it::script_finished());
}

// --- the mouse modes ----------------------------------------------------------------------------

class MouseModes : public ListWindows {
 protected:
  // The main window must be open before at() is used, and the points are loaded before frame(),
  // which takes last_file from Npat.
  void SetUp() override {
    ListWindows::SetUp();
    open_window();
    // Replaces the real redraw by a counter once the window is open, so the redraws of opening it
    // are not counted. The hook holds `this` and is valid only as long as the fixture.
    tvm::set_redraw_hook([this] { ++redraws; });
    load(1, {10, 12, 14, 16, 18, 20}, {5, 6, 9, 7, 6, 5});
    frame(9, 21, 0, 10);
    p.num_file_on_screen = 1;
  }
  // Sends one event straight to a mode's procedure. In these tests code 512 is the click that
  // places or picks a point, 2048 the right click that ends the mode and 4096 a move.
  void mouse(int32_t (*proc)(const it::MouseEvent&), int32_t code, float x, float y) { proc(at(code, x, y)); }
  int32_t redraws = 0;
};

TEST_F(MouseModes, BackgroundPointsOpenAPatternAndAFreshListInClickOrder) {
  // A window left from an earlier selection: the first click must replace it, not append to it.
  p.background_points_window = it::open_text_window("Selected background points", 0.75, 0, 0.25, 0.3);
  it::append_line(p.background_points_window, "an old list");
  const int32_t old = p.background_points_window;
  p.create_Background = p.focus = p.zoom = true;
  mouse(tvm::mouse_background, 512, 19.0f, 4.0f);
  mouse(tvm::mouse_background, 512, 11.0f, 3.0f);
  mouse(tvm::mouse_background, 512, 30.0f, 3.0f);  // beyond the plotted range: ignored
  EXPECT_EQ(p.Npat, 2);
  EXPECT_EQ(p.BG_num, 2);
  EXPECT_EQ(p.data_file(2).title.trim(), "background_points");
  EXPECT_EQ(p.set_pattern(2).color, 32768);
  EXPECT_FALSE(it::window_exists(old));
  const Lines l = shown(p.background_points_window);
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0].substr(0, 7), "      1");
  // Characters 9 to 20 of a line hold X. The tolerance covers the rounding of the click to a whole
  // pixel.
  EXPECT_NEAR(std::stof(l[0].substr(9, 12)), 19.0f, 0.05f);
  EXPECT_NEAR(std::stof(l[1].substr(9, 12)), 11.0f, 0.05f);
  mouse(tvm::mouse_background, 2048, 0, 0);
  EXPECT_FALSE(p.create_Background || p.focus || p.zoom);
  ASSERT_EQ(list(p.background_X).size(), 2u);
  EXPECT_GT(p.background_X(1), p.background_X(2));  // click order
  // An options value of 0 is an available menu entry; 1 is a greyed one.
  EXPECT_EQ(tvm::menu_item(415).options, 0);
  EXPECT_EQ(redraws, 1);

  // With the crystallinity rate asked for, the list is sorted and the rate computed: the
  // points at 14 and 16 (9 and 7) over the line from (13, 3) to (17, 4), 1 - 7 / 16. Unsorted,
  // no point would lie inside the drawn background.
  p.create_Background = p.calcul_crystallinity_rate = true;
  // The count starts again from 0, so the two clicks below form a new list, which goes into a
  // pattern of its own (Npat becomes 3).
  p.BG_num = 0;
  mouse(tvm::mouse_background, 512, 17.0f, 4.0f);
  mouse(tvm::mouse_background, 512, 13.0f, 3.0f);
  it::play_script("answer 1\n");
  mouse(tvm::mouse_background, 2048, 0, 0);
  EXPECT_TRUE(it::script_finished());
  EXPECT_EQ(p.Npat, 3);
  EXPECT_LT(p.background_X(1), p.background_X(2));
  // The line is 3.25 at 14 and 3.75 at 16, together the 7 of the formula; 1 - 7 / 16 = 0.5625 is
  // printed as 0.56.
  EXPECT_EQ(boxes().back(), "Tavimore message:  |  > Estimated crystallinity rate of polymer:   0.56 | style 0");
  EXPECT_FALSE(p.calcul_crystallinity_rate);
}

TEST_F(MouseModes, ARightClickWithoutPointsGivesEmptyLists) {
  p.create_Background = p.zoom = true;
  p.zoom_Xmin = 12;
  mouse(tvm::mouse_background, 2048, 0, 0);
  // Allocated with size 0 is checked separately, because list() gives an empty vector for an
  // unallocated array too.
  EXPECT_TRUE(p.background_X.allocated());
  EXPECT_TRUE(list(p.background_X).empty());
  EXPECT_FALSE(p.zoom);
  EXPECT_FLOAT_EQ(p.zoom_Xmin, p.Xmini);  // the whole range again
  p.select_points = p.zoom = true;
  p.zoom_Xmin = 12;
  mouse(tvm::selected_points_proc, 2048, 0, 0);
  EXPECT_TRUE(p.select_point_X.allocated());
  EXPECT_TRUE(list(p.select_point_X).empty());
  EXPECT_TRUE(p.zoom);  // the point selection keeps the zoom
  EXPECT_FALSE(p.select_points);
  EXPECT_EQ(tvm::menu_item(801).options, 0);
}

TEST_F(MouseModes, SelectedPointsTakeTheirOwnStyleAndWindow) {
  p.select_points = true;
  p.modif_pattern_color = true;
  // Pattern 2 does not exist yet; the colour is stored in the slot that the first click is going
  // to take.
  p.set_pattern(2).color = 77;
  mouse(tvm::selected_points_proc, 512, 15.0f, 8.0f);
  EXPECT_EQ(p.Npat, 2);
  EXPECT_EQ(p.data_file(2).title.trim(), "selected_points");
  EXPECT_EQ(p.set_pattern(2).color, 77);  // the user's colour kept
  EXPECT_EQ(p.set_pattern(2).style, 4);
  EXPECT_EQ(opened().back(), "Selected points:");
  const Lines l = shown(p.selected_points_window);
  ASSERT_EQ(l.size(), 1u);
  // These lines have no number column: X fills the first 14 characters, unlike in the background
  // list.
  EXPECT_NEAR(std::stof(l[0].substr(0, 14)), 15.0f, 0.05f);
  EXPECT_TRUE(p.click_on_point);
}

TEST_F(MouseModes, AMoveShowsTheReadOutInEveryMode) {
  int32_t (*procs[])(const it::MouseEvent&) = {tvm::mouse_background, tvm::selected_points_proc, tvm::integration_proc,
                                               tvm::add_peaks_proc, tvm::remove_peaks_proc};
  it::StatusBar& bar = tvm::menu_module().status_bar;
  ASSERT_GE(bar.size(), 6u);
  for (auto proc : procs) {
    // Emptied first, so the text checked below must come from this move and not from the previous
    // procedure.
    bar[4].text.clear();
    mouse(proc, 4096, 15.0f, 5.0f);
    EXPECT_EQ(bar[4].text.substr(0, 4), "X = ");
    EXPECT_GT(bar[4].text.size(), 4u);
    mouse(proc, 4096, 30.0f, 5.0f);  // outside the frame: the labels alone
    EXPECT_EQ(bar[4].text, "X = ");
  }
}

TEST_F(MouseModes, IntegrationLimitsSnapToPointsAndEveryPairIntegrates) {
  // The results file has to be open before the clicks, as each completed pair is integrated and
  // written to it.
  ASSERT_TRUE(tvm::open_integration_results(dir.path("limits.int")));
  p.integration = true;
  // Right to left: the first limit takes the point at or before the click, the second the
  // first point beyond it.
  mouse(tvm::integration_proc, 512, 17.1f, 4.0f);
  EXPECT_TRUE(p.sup);
  EXPECT_FLOAT_EQ(p.X(1, 2), 16.0f);
  mouse(tvm::integration_proc, 512, 11.3f, 3.0f);
  EXPECT_FLOAT_EQ(p.X(2, 2), 12.0f);
  // Only X snaps to the data. Y stays at the height of the click, 3, although the point at X = 12
  // has Y = 6.
  EXPECT_NEAR(p.Y(2, 2), 3.0f, 0.05f);
  EXPECT_EQ(p.data_file(2).title.trim(), "integration_limits");
  EXPECT_EQ(p.selected_points_number, 0);
  // Limits outside the pattern come onto its first and last points.
  mouse(tvm::integration_proc, 512, 9.5f, 4.0f);
  mouse(tvm::integration_proc, 512, 20.8f, 4.0f);
  mouse(tvm::integration_proc, 2048, 0, 0);
  EXPECT_FALSE(p.integration || p.sup || p.zoom);
  EXPECT_FALSE(tvm::integration_results_open());
  // Each pair integrated between the points it snapped to: 12 to 16, then 10 to 20.
  const Lines results = tvm_test::lines_of(tvm_test::slurp(dir.path("limits.int")));
  ASSERT_EQ(results.size(), 3u);
  // The lower limit comes first although this pair was clicked from right to left.
  EXPECT_EQ(results[1].substr(0, 20), "     12.00     16.00");
  EXPECT_EQ(results[2].substr(0, 20), "     10.00     20.00");
  EXPECT_EQ(redraws, 1);
}

class PeakEditing : public MouseModes {
 protected:
  // Pattern 2: the peaks of an automatic search at 15 and 25 with their backgrounds.
  void peaks(std::vector<float> xs, std::vector<float> ys, std::vector<float> bg) {
    frame(9, 31, 0, 600);
    load(2, xs, ys);
    const int32_t n = int32_t(xs.size());
    p.position_pic.allocate_extents({n});
    p.intensite_pic.allocate_extents({n});
    p.background_pic.allocate_extents({n});
    for (int32_t i = 1; i <= n; ++i) {
      const std::size_t s = std::size_t(i - 1);
      p.position_pic(i) = xs[s], p.intensite_pic(i) = ys[s], p.background_pic(i) = bg[s];
      // The fit keeps four parameters per peak, and the position of peak i is number 10 + 4 * (i -
      // 1) counted from 1. The final - 1 turns that into an index: peak 1 is pv[9], peak 2 is
      // pv[13].
      tvm::cw_diffraction_pv().vs.pv[std::size_t(10 + 4 * (i - 1) - 1)] = xs[s];
    }
    p.npeak = n;
    p.peak_search = p.auto_peak_search = true;
    p.compteur = 0;
  }
  float fit_position(int32_t k) { return tvm::cw_diffraction_pv().vs.pv[std::size_t(10 + 4 * (k - 1) - 1)]; }
  // The intensity follows the position, so its code for peak 5 is number 27, code[26].
  int32_t intensity_flag(int32_t k) { return tvm::cw_diffraction_pv().vs.code[std::size_t(11 + 4 * (k - 1) - 1)]; }
};

TEST_F(PeakEditing, AddedPeaksComeOutSortedWithTheMeanBackground) {
  peaks({15, 25}, {300, 200}, {10, 20});
  p.add_peaks = true;
  for (float x : {30.0f, 12.0f, 20.0f}) mouse(tvm::add_peaks_proc, 512, x, 100.0f);
  EXPECT_EQ(p.compteur, 3);
  EXPECT_EQ(p.npeak, 5);
  EXPECT_NEAR(fit_position(3), 30.0f, 0.05f);  // entered in click order
  EXPECT_EQ(intensity_flag(5), 1);
  mouse(tvm::add_peaks_proc, 2048, 0, 0);
  const std::vector<float> x = list(p.position_pic);
  ASSERT_EQ(x.size(), 5u);
  EXPECT_TRUE(std::is_sorted(x.begin(), x.end()));
  EXPECT_FLOAT_EQ(x[1], 15.0f);
  // In sorted order the peaks are 12, 15, 20, 25 and 30. The old ones keep 10 and 20, and the
  // three added ones get the mean, 15.
  EXPECT_EQ(list(p.background_pic), (std::vector<float>{15, 10, 15, 20, 15}));
  EXPECT_EQ(xs_of(2), x);  // the plotted list
  const Lines w = shown(p.peaks_window);
  ASSERT_EQ(w.size(), 7u);
  EXPECT_EQ(w[3].substr(0, 19), "    2      15.00000");
  EXPECT_FALSE(p.add_peaks || p.sup);
  EXPECT_EQ(p.npeak, 5);
  EXPECT_EQ(p.selected_points_number, 5);

  // An empty search list: the added peak's background is 0.
  peaks({}, {}, {});
  mouse(tvm::add_peaks_proc, 512, 20.0f, 100.0f);
  mouse(tvm::add_peaks_proc, 2048, 0, 0);
  EXPECT_EQ(list(p.background_pic), std::vector<float>{0.0f});
}

TEST_F(PeakEditing, APeakBeyondTheFitsCapacityIsRefused) {
  peaks({15}, {300}, {10});
  // Only the count is raised to the limit; the lists still hold one peak, which is what the right
  // click must leave.
  p.npeak = tvm::peak_capacity();
  answer_box();
  mouse(tvm::add_peaks_proc, 512, 20.0f, 100.0f);
  EXPECT_EQ(p.compteur, 0);
  EXPECT_EQ(p.npeak, tvm::peak_capacity());
  EXPECT_EQ(boxes().back(), "Tavimore message:  | ! No more than 100 peaks can be fitted ! | style 0");
  mouse(tvm::add_peaks_proc, 2048, 0, 0);
  EXPECT_EQ(list(p.position_pic), std::vector<float>{15.0f});
}

TEST_F(PeakEditing, OneClickRemovesTwoClosePeaksAndTheFitIsRenumbered) {
  peaks({12, 20.0f, 20.05f, 28}, {100, 200, 210, 300}, {1, 2, 3, 4});
  p.remove_peaks = true;
  // The click lies between the peaks at 20.0 and 20.05, close enough to both to take them
  // together.
  mouse(tvm::remove_peaks_proc, 512, 20.02f, 500.0f);  // Y is not looked at
  EXPECT_EQ(p.compteur, 2);
  // Until the right click a removed peak keeps its place and is marked by this value; the lists
  // are closed up only afterwards.
  EXPECT_FLOAT_EQ(p.X(2, 2), tvm::removed_point);
  // Pattern 3 repaints the removed peaks in the background colour, and it is dropped again when
  // the mode ends (Npat = 2 below).
  EXPECT_EQ(p.pattern(3).color, p.back_plot_color);
  mouse(tvm::remove_peaks_proc, 2048, 0, 0);
  EXPECT_EQ(list(p.position_pic), (std::vector<float>{12, 28}));
  EXPECT_EQ(list(p.background_pic), (std::vector<float>{1, 4}));
  EXPECT_EQ(p.npeak, 2);
  // The peak at 28 was number 4 in the fit and is now number 2, so its position moved from pv[21]
  // to pv[13].
  EXPECT_FLOAT_EQ(fit_position(2), 28.0f);
  EXPECT_EQ(intensity_flag(2), 1);
  EXPECT_EQ(p.selected_points_number, 2);
  EXPECT_EQ(p.Npat, 2);

  // Removing every point drops the list pattern and greys the entries.
  p.remove_peaks = true, p.compteur = 0;
  mouse(tvm::remove_peaks_proc, 512, 12.0f, 0.0f);
  mouse(tvm::remove_peaks_proc, 512, 28.0f, 0.0f);
  mouse(tvm::remove_peaks_proc, 2048, 0, 0);
  EXPECT_EQ(p.Npat, 1);
  EXPECT_EQ(p.selected_points_number, 0);
  for (int32_t c : {113, 415, 416, 417}) EXPECT_EQ(tvm::menu_item(c).options, 1) << c;
  EXPECT_TRUE(list(p.position_pic).empty());
}

}  // namespace
