// The two toolbars of the main window, position by position: the picture (a standard one
// counted from 1, or a picture of the program's own with its bitmap set and resource name),
// the command, the start state and the tooltip. Tooltips marked nullptr are built from the
// settings file (toolbars.cpp); the tooltip of powder position 21 keeps its trailing blank.
#include "classic_plot/shell/menu_tables.h"

namespace tvm {

namespace {

using M = Menu_module;
// Start states only, handed unchanged to set_tool_button by define_toolbar. A hidden button still
// takes up its position in the bar.
constexpr int32_t shown = 4, hidden = 8;

// A button with a picture from the standard set. The null resource is what makes define_toolbar
// select the standard pictures instead of loading a bitmap, and image then picks one of them,
// counted from 1. These rows all share std_tool_bitmap. The braces fill Tool_row by position, so
// the values must keep the order of its fields.
Tool_row standard(int32_t image, int32_t command, int32_t state, const char* tip) {
  return {0, &M::std_tool_bitmap, nullptr, image, command, state, tip};
}
// A button with a picture of the program's own. define_toolbar loads the bitmap called resource
// into the given set and marks the set as not standard; the image number is fixed at 1, the first
// picture of that set. The name must equal what picture_name makes of the embedded file:
// "icons/left_arrow.bmp" would be registered as "left_arrow". Passing nullptr as tip leaves the
// text to built_tip, which chooses it by command, so such a command needs a case there or its
// tooltip stays empty.
Tool_row own(M::Images M::*images, const char* resource, int32_t command, int32_t state, const char* tip) {
  return {0, images, resource, 1, command, state, tip};
}
// The images member is null here, which works only because define_toolbar tests the style first
// and moves on before it would dereference it. Of this row it uses the style alone; the command,
// state and tip are never passed to the kit.
Tool_row separator() { return {1, nullptr, nullptr, 1, 0, 4, ""}; }

}  // namespace

// Row i fills bar[i], so position 21 is rows[20]. Inserting or removing a row moves every later
// button, and whatever addresses buttons by position has to move with it. The rows that start
// hidden are the pattern moves and ranges (2001 to 2012), the profile fit (612) and the
// previous/next pairs.
const Toolbar_table& powder_toolbar_table() {
  // Built on the first call and kept to the end of the run, so the returned reference stays valid.
  // Four rows have a nullptr tip: 917 takes the same help text as its menu item, while 2015, 2016
  // and 2017 depend on the default profile format. With format 101, for instance, 2017 reads "Open
  // a Korvalin .PRF file"; with a value other than 101 or 102 these three tooltips are empty.
  static const Toolbar_table table = {"powder_toolbar", &M::powder_toolbar, {
      standard(8, 101, shown, "This button will open a file in a scrolling window"),
      standard(9, 129, shown, "This button will save the Tavimore setings"),
      separator(),
      standard(15, 130, shown, "This button will print a plot"),
      separator(),
      standard(10, 201, shown, "Access to the focus option"),
      standard(13, 202, shown, "Access to the zoom option"),
      own(&M::resource_bitmap_frame_increase, "frame_increase", 214, shown, "Increase the frame width"),
      own(&M::resource_bitmap_frame_decrease, "frame_decrease", 215, shown, "Decrease the frame width"),
      own(&M::resource_bitmap_left_stop, "left_stop", 2001, hidden, "Move the patterns to the left stop"),
      own(&M::resource_bitmap_left, "left_arrow", 2002, hidden, "Move the patterns to the left"),
      own(&M::resource_bitmap_right, "right_arrow", 2003, hidden, "Move the patterns to the right"),
      own(&M::resource_bitmap_right_stop, "right_stop", 2004, hidden, "Move the patterns to the right stop"),
      own(&M::resource_bitmap_right_left, "right_left", 2005, hidden, "Shrink X range"),
      own(&M::resource_bitmap_left_right, "left_right", 2006, hidden, "Expand X range"),
      own(&M::resource_bitmap_xmin_xmax, "xmin_xmax", 2007, hidden, "Display all the X data"),
      own(&M::resource_bitmap_down_up, "bas_haut", 2008, hidden, "Shrink Y range"),
      own(&M::resource_bitmap_up_down, "haut_bas", 2009, hidden, "Expand Y range"),
      own(&M::resource_bitmap_ymin_ymax, "ymin_ymax", 2010, hidden, "Display all the Y data"),
      own(&M::resource_bitmap_up, "up_arrow", 2011, hidden, "Move the pattern to the top"),
      own(&M::resource_bitmap_down, "down_arrow", 2012, hidden, "Move the patterns to the low "),
      separator(),
      own(&M::resource_bitmap_profile_fit, "profile_fit", 612, hidden, "Profile peaks fitting"),
      separator(),
      own(&M::resource_bitmap_edit_pcr, "edit_pcr", 904, shown, "Edit .PCR file"),
      own(&M::resource_bitmap_kedlo, "kedlo", 927, shown, "Run Kedlo"),
      own(&M::resource_bitmap_tervosin, "tervosin", 928, shown, "Run Tervosin"),
      own(&M::resource_bitmap_nelvin, "nelvin", 929, shown, "Run Nelvin"),
      own(&M::resource_bitmap_korvalin, "korvalin", 917, shown, nullptr),
      own(&M::resource_bitmap_open_PRF, "open_PRF", 2017, shown, nullptr),
      own(&M::resource_bitmap_kv_studio, "kv_studio", 2020, shown, "Launch KV_Studio for structure visualisation"),
      own(&M::resource_bitmap_kv_toolbar, "kv_toolbar", 2021, shown, "Launch Korvalin toolbar"),
      own(&M::resource_bitmap_zentova, "zentova", 2022, shown, "Launch Zentova program"),
      own(&M::resource_bitmap_view_cif, "view_cif", 948, shown, "Display crystal structure from a CIF file"),
      own(&M::resource_bitmap_kv_seq, "kv_seq", 918, shown, "Run Korvalin in sequential mode"),
      own(&M::resource_bitmap_kv_plot_seq, "kv_plot_seq", 919, shown, "Plot .SEQ file (Sequential Korvalin results)"),
      own(&M::resource_bitmap_kv_plot_seq_hkl, "kv_plot_seq_hkl", 920, shown, "Plot HKL features from sequential refinement (Korvalin results)"),
      own(&M::resource_bitmap_kv_plot_seq_dis, "kv_plot_seq_dis", 921, shown, "Plot interatomic distances from sequential refinements (Korvalin results)"),
      own(&M::resource_bitmap_kv_plot_seq_mic, "kv_plot_seq_mic", 922, shown, "Plot microstructural parameters from sequential refinements (Korvalin results)"),
      separator(),
      own(&M::resource_bitmap_dicvol, "dicvol", 923, shown, "Run Dicvol program"),
      separator(),
      own(&M::resource_bitmap_hkl_moins, "hkl_moins", 2013, hidden, "Display previous (hkl) reflexion"),
      own(&M::resource_bitmap_hkl_plus, "hkl_plus", 2014, hidden, "Display next (hkl) reflexion"),
      separator(),
      own(&M::resource_bitmap_PRF_moins, "PRF_moins", 2015, hidden, nullptr),
      own(&M::resource_bitmap_PRF_plus, "PRF_plus", 2016, hidden, nullptr),
      separator(),
      own(&M::resource_bitmap_dist_moins, "DIST_moins", 2018, hidden, "Display previous interatomic distance"),
      own(&M::resource_bitmap_dist_plus, "DIST_plus", 2019, hidden, "Display next interatomic distance"),
      separator(),
      own(&M::resource_bitmap_dos, "DOS", 901, shown, "Access to the DOS shell"),
      own(&M::resource_bitmap_explorer, "run_explorer", 902, shown, "Run the Windows explorer"),
      own(&M::resource_bitmap_reset, "RESET", 127, shown, "Reset all the arrays"),
      standard(6, 16385, shown, "Exit the Tavimore program"),
  }};
  return table;
}

// A shorter bar in which each button starts shown, including 612, 2013 and 2014, which start
// hidden in the powder bar. The same command can sit at different positions in the two bars: 612
// is at position 11 here and at 23 there, so a position from one table can't be used in the other.
const Toolbar_table& single_crystal_toolbar_table() {
  // These rows use the same bitmap sets as the powder table, and define_toolbar loads the pictures
  // into them again. A set named in both tables needs the same resource name in both, because the
  // toolbar defined last decides what the set holds. Each tooltip is given here, so none depends
  // on the settings.
  static const Toolbar_table table = {"single_crystal_toolbar", &M::single_crystal_toolbar, {
      standard(8, 101, shown, "This button will open a file in a scrolling window"),
      standard(9, 129, shown, "This button will save the Tavimore setings"),
      separator(),
      standard(15, 130, shown, "This button will print a plot"),
      separator(),
      standard(10, 201, shown, "Access to the focus option"),
      standard(13, 202, shown, "Access to the zoom option"),
      own(&M::resource_bitmap_frame_increase, "frame_increase", 214, shown, "Increase the frame width"),
      own(&M::resource_bitmap_frame_decrease, "frame_decrease", 215, shown, "Decrease the frame width"),
      separator(),
      own(&M::resource_bitmap_profile_fit, "profile_fit", 612, shown, "Profile peaks fitting"),
      separator(),
      own(&M::resource_bitmap_hkl_moins, "hkl_moins", 2013, shown, "Display previous (hkl) reflexion"),
      own(&M::resource_bitmap_hkl_plus, "hkl_plus", 2014, shown, "Display next (hkl) reflexion"),
      separator(),
      own(&M::resource_bitmap_dos, "DOS", 901, shown, "Access to the DOS shell"),
      own(&M::resource_bitmap_explorer, "run_explorer", 902, shown, "Run the Windows explorer"),
      own(&M::resource_bitmap_reset, "RESET", 127, shown, "Reset all the arrays"),
      standard(6, 16385, shown, "Exit the Tavimore program"),
  }};
  return table;
}

}  // namespace tvm
