// The menu tree of the main window: the bar and its 34 drop-downs, each position with its
// label, help text, and either its command number and start state, the drop-down it opens
// or a separator. Texts are the program's bytes (Windows-1252: "\xC5" is the letter A with
// a ring) and keep their trailing blanks. Positions marked built take their texts from the
// settings file (menus.cpp).
#include "classic_plot/shell/menu_tables.h"

#include <initializer_list>
#include <utility>

namespace tvm {

namespace {

using M = Menu_module;
// Start states for the options column of a row, with the same values as the Win32 flags MF_ENABLED
// and MF_GRAYED. They describe a row before the program has changed anything: a later change, such
// as the one set_menu_item_state makes to command 802 when the X space changes, is not written
// back here. Separators and built rows carry a plain 0 in this column, which reads the same as
// enabled, so the kind of a row has to be looked at before its state.
constexpr int32_t enabled = 0, greyed = 1;

// A row that sends a command when chosen. The "&" in a label marks the letter that Windows
// underlines and uses as keyboard shortcut: "&Zoom" answers to Z, "E&xit" to x. The command number
// is the link to the code that acts on it, so it has to agree with the number in a Command_case
// table; the label can change freely. Help is the last argument so that the long text ends the
// line, and command 917 is the one row that passes a null pointer for it.
Menu_row item(const char* label, int32_t command, int32_t options, const char* help) {
  // The values go in by position, in the order kind, label, help, command, state, child, which is
  // not the order of the parameters: help moves from last to third. For example item("&Zoom", 202,
  // greyed, "Change X and Y extrema") gives {Menu_row::item, "&Zoom", "Change X and Y extrema",
  // 202, 1, nullptr}. Command and state are both int32_t, so swapping them would still compile and
  // would give a row with command 1 and state 202. Menu_row::item is the kind tag, qualified
  // because this function has the same short name.
  return {Menu_row::item, label, help, command, options, nullptr};
}
// A row that leads to another menu. The child is a pointer to a member of Menu_module, not the
// address of a menu: it says which menu is meant without needing an instance, and is applied to
// one later with the .* operator. The tables can therefore be built before the records are filled,
// and they stay valid after reset_menu_module() has replaced the contents. The same member pointer
// stands as second value of the table that describes the child, which is how a parent row and its
// drop-down are matched.
Menu_row opens(const char* label, M::Menu M::*child, int32_t options, const char* help) {
  // The command is 0 because such a row opens a menu and sends nothing itself. Its state concerns
  // the row alone, not the rows of the child: "&Smoothing" starts enabled although both of its
  // items, 606 and 607, start greyed, so the user can open it and see them. "Save &as ..." in the
  // points menu is the one drop-down here that starts greyed.
  return {Menu_row::opens, label, help, 0, options, child};
}
// A dividing line: no text, no command and no child, but it still takes a place in its menu.
// Counting from 0 in the Plot menu, Focus is 0, Zoom is 1, the separator is 2 and the zero shift
// is 3, so adding or removing a separator moves the position of every row below it.
Menu_row separator() { return {Menu_row::separator, "", "", 0, 0, nullptr}; }
// A place kept for a row whose content is not known when the tables are made. Apart from the kind
// its values equal those of a separator, so the kind is what tells the two apart. The number of
// these calls fixes how many places there are: four in the edit menu, twelve for the user's
// programs and five among the links. The command is left at 0 here, while the neighbouring rows
// leave as many numbers free: 910-913, 930-941 and 1133-1137.
Menu_row built() { return {Menu_row::built, "", "", 0, 0, nullptr}; }

// The menu bar and the File menu with its drop-downs.
std::vector<Menu_table> bar_and_file_tables() {
  // Each table gives a name, the Menu_module member it describes and its rows in display order.
  // The name repeats the member's spelling, but the compiler checks the member alone, so a renamed
  // member needs its string changed by hand. Numbers run on through the drop-downs: 103 is
  // followed by 105-108 in file_mic_menu, then by 109 back in the File menu. Exit is the
  // exception, with 16385 outside that run. Opening files, viewing, resetting and the settings
  // start enabled; selecting, file infos, saving data or graphics, printing and exporting start
  // greyed.
  return {
    {"menu_bar", &M::menu_bar, {
        opens("&File", &M::file_menu, enabled, "File and high-level functions"),
        opens("&Plot", &M::plot_menu, enabled, "Plot on screen"),
        opens("&Options", &M::option_menu, enabled, "Graphic options"),
        opens("Points &Selection", &M::points_menu, enabled, "Select and save points"),
        opens("&X space", &M::Xspace_menu, enabled, "Change the X space"),
        opens("&Calculations", &M::calcul_menu, enabled, "Calculation on the data"),
        opens("&Rietveld plot options", &M::PRF_menu, enabled, "Rietveld files plot options"),
        opens("&Text", &M::text_menu, enabled, "text display"),
        opens("&External applications", &M::Command_menu, enabled, "External applications"),
        opens("&Tools", &M::tools_menu, enabled, "Some crystallographic tools"),
        opens("&Help", &M::help_menu, enabled, "Help and About"),
    }},
    {"file_menu", &M::file_menu, {
        item("&Open pattern file", 101, enabled, "Open pattern file"),
        item("Open &raw data file", 102, enabled, "Open raw dara file"),
        item("Open &Rieveld/profile file", 103, enabled, "Open a file for a Rietveld plot"),
        opens("Open &Microstructural file", &M::file_mic_menu, enabled, "Open a file for microstructural analysis"),
        item("open XYY &multicolumns file", 109, enabled, "Open a multicolumns file with TAB separator (.XYY file)"),
        item("open &Buffer file", 110, enabled, "Buffer file contains a file name list"),
        item("open .&Tvm file", 111, enabled, "Open a Tavimore file.TVM"),
        item("open .&Pgf file", 112, enabled, "Open a Tavimore file.PGF"),
        item("&Select files", 113, greyed, "select loaded files to plot"),
        item("&select section", 114, greyed, "select sections to plot"),
        item("&View file", 115, enabled, "View text of data file"),
        item("file &Infos", 116, greyed, "Display infos about files"),
        separator(),
        item("save Sup file", 117, greyed, "Save data created by the calculation option"),
        opens("save data as ...", &M::file_save_data_as_menu, enabled, "Save data"),
        opens("save graphics &as", &M::file_save_graphics_menu, enabled, "Save graphics"),
        separator(),
        item("&Reset", 127, enabled, "Reset all the arrays"),
        item("Load a setting file", 128, enabled, "Load a particular Tavimore settings file"),
        item("&Save settings", 129, enabled, "Save Tavimore settings in Tavimore.set"),
        separator(),
        item("&Print", 130, greyed, "Print plot"),
        opens("&Export graphics", &M::file_export_as_menu, enabled, "Export graphics"),
        separator(),
        item("E&xit", 16385, enabled, "Exit the Tavimore program"),
    }},
    {"file_mic_menu", &M::file_mic_menu, {
        item("Open &KV_MIC file", 105, enabled, "Open a MIC file (created by Korvalin)"),
        item("Open &WHP file", 106, enabled, "Open a WHP file for a Williamson Hall Plot"),
        item("Open &ASS file", 107, enabled, "Open a ASS file for Average Size Strain plot"),
        item("Open &IPC file", 108, enabled, "Open a IPC file (created by Tavimore)"),
    }},
    {"file_save_data_as_menu", &M::file_save_data_as_menu, {
        item("save data as multicolumns file", 119, greyed, "Save data in a multicolumns format"),
        item("save data as XYY file", 120, greyed, "Save data in a multicolumns format with one X and several Y columns"),
        item("save data as XY file", 121, greyed, "Save data in a 2 columns XY format"),
        item("save data as INSTRM_0 file", 122, greyed, "Save data in a free format (INSTRM=0)"),
        item("save UXD file as single scans", 123, greyed, "Save individual scans from multiple scan UXD file (INSTRM10 format)"),
    }},
    {"file_save_graphics_menu", &M::file_save_graphics_menu, {
        item("Save as .&Tvm file", 125, greyed, "Save Tavimore plot in a file.TVM"),
        item("Save as .&Pgf file", 126, greyed, "Save Tavimore plot in a file.PGF"),
    }},
    {"file_export_as_menu", &M::file_export_as_menu, {
        item("export as PostScript file", 132, greyed, "Save as PostScript file (.EPS)"),
        item("export as HPGL file", 133, greyed, "Save as HPGL file (.HPG)"),
        item("export as BMP file", 134, greyed, "Save as Bitmap file (.BMP)"),
    }},
  };
}

// The Plot, Options and Points Selection menus.
std::vector<Menu_table> plot_option_point_tables() {
  // Nearly every command here starts greyed; the exceptions are the frame width (212) and the four
  // background colors (312-315). The drop-downs fill the gaps in their parent's numbering: the
  // Plot menu goes from 205 to 212 around 207-211 of the 3D menu, and the points menu from 408 to
  // 415 around 410-414 of "Save &as ...". A new row therefore needs a number that is free in the
  // drop-downs as well as in the menu it joins.
  return {
    {"plot_menu", &M::plot_menu, {
        item("&Focus", 201, greyed, "Change X extrema"),
        item("&Zoom", 202, greyed, "Change X and Y extrema"),
        separator(),
        item("&Zero shift on 2Theta", 203, greyed, "Zero shift on 2Theta"),
        item("&Shift on X,Y", 204, greyed, "X and Y plot shifts"),
        item("&Offset on X,Y", 205, greyed, "X and Y offset"),
        separator(),
        opens("plot  3D", &M::plot_3D_menu, enabled, "Plot in a pseudo-3D mode"),
        separator(),
        item("&Frame width", 212, enabled, "Enter the frame width"),
        separator(),
        item("&Error bars", 213, greyed, "Plot the Y's sigma as error bars"),
        separator(),
        item("e&xcluded regions", 216, greyed, "Enter excluded regions"),
        item("excluded regions &color", 217, greyed, "Select a color for the excluded regions"),
        separator(),
        item("draw &horizontal line", 218, greyed, "Draw an horizontal line (Y constant)"),
        item("draw &vertical line", 219, greyed, "Draw an vertical line (X constant)"),
        separator(),
        item("selected (hkl) reflexion", 220, greyed, "Select and display (hkl) reflexion (single crystal data)"),
    }},
    {"plot_3D_menu", &M::plot_3D_menu, {
        item("plot  3D -", 207, greyed, "Plot in a pseudo-3D mode (default negative parameters)"),
        item("plot &3D +", 208, greyed, "Plot in a pseudo-3D mode (default positive parameters)"),
        item("&Hidden part", 209, greyed, "Plot or not the hidden parts"),
        item("&3d lines", 210, greyed, "Plot or not 3D lines"),
        item("&Reverse order", 211, greyed, "Reverse plot order"),
    }},
    {"option_menu", &M::option_menu, {
        opens("Y scale", &M::option_Y_scale_menu, enabled, "Change Y scale"),
        item("&Graduations", 306, greyed, "Select number of graduations"),
        item("Grid", 307, greyed, "Plot X,Y grid"),
        item("Patterns &Colors", 308, greyed, "Change the text colors"),
        item("Patterns &Markers", 309, greyed, "Select type and size of markers"),
        item("Patterns &Style", 310, greyed, "Select style plot"),
        item("Patterns &Pen width", 311, greyed, "Select the pen width"),
        opens("Background colors", &M::option_back_color_menu, enabled, "Change background colors"),
        item("Frame features", 316, greyed, "Change frame features"),
    }},
    {"option_Y_scale_menu", &M::option_Y_scale_menu, {
        item("Linear Y scale", 302, greyed, "Plot data with linear Y scale"),
        item("Log Y scale", 303, greyed, "Plot data with log Y scale"),
        item("SQRT(Y) scale", 304, greyed, "Plot data with SRQT(Y) scale"),
        item("I.Q2 scale", 305, greyed, "Plot data as a I(Q).Q2 curve"),
    }},
    {"option_back_color_menu", &M::option_back_color_menu, {
        item("Background &Screen color", 312, enabled, "Change the screen color in the background"),
        item("Background &Text color", 313, enabled, "Change the text color in the background"),
        item("Background &Plot color", 314, enabled, "Change the background plot color"),
        item("&Frame color", 315, enabled, "Change the frame color"),
    }},
    {"points_menu", &M::points_menu, {
        item("Automatic peak search", 401, greyed, "Search Bragg peaks on pattern"),
        item("Save peaks", 402, greyed, "Save results of the automatic peaks search"),
        item("Save peaks as .PRN file", 403, greyed, "Save results of the automatic peaks search in a .PRN file"),
        separator(),
        item("&Automatic background", 404, greyed, "Automatic search of background points"),
        item("&Select background points", 405, greyed, "Select background points"),
        item("Sa&Ve background points", 406, greyed, "Save background selected points"),
        separator(),
        item("&Select points", 407, greyed, "Select points"),
        item("Sa&Ve selected points", 408, greyed, "Save selected points"),
        opens("Save &as ...", &M::save_as_menu, greyed, "Save selected points as ... file"),
        separator(),
        item("&Add peaks/background points", 415, greyed, "Add reflexions to the automatic peaks list"),
        item("&Remove peaks/background points", 416, greyed, "Remove reflexions from the automatic peaks list"),
        item("Cancel display of peaks/background points", 417, greyed, "Cancel display of all peaks/background points"),
    }},
    {"save_as_menu", &M::save_as_menu, {
        item("Save points for DICVOL0&6", 410, greyed, "Save points in .DIC file for WinDICVOL06"),
        item("Save points for &TREOR", 411, greyed, "Save points in .INP file for WinTREOR90"),
        item("Save points for &ITO", 412, greyed, "Save points in .ITO file for WinITO"),
        item("Save points for &McMaille", 413, greyed, "Save points in .DAT file for McMaille (black box mode)"),
        item("Save points for &Lomerine", 414, greyed, "Save points in .SAT file for Lomerine"),
    }},
  };
}

// The X space, Calculations and Rietveld plot options menus.
std::vector<Menu_table> x_space_calculation_tables() {
  // In C++ a "\x" escape takes in every hexadecimal digit that follows. "\xC5)" and "\xC5-1" end
  // correctly because ")" and "-" are not such digits, but "\xC5d" would be read as one number,
  // 0xC5D, too large for a char. A text like that has to be split into two adjacent literals,
  // "\xC5" "d". Commands 501-512 have their routines in commands_x_space.cpp, so the numbers must
  // change in both places together: exchanging 508 and 510 here alone would make the W.H. row call
  // to_ass. Enabled from the start are 614, 615 and 623-627.
  return {
    {"Xspace_menu", &M::Xspace_menu, {
        item("&Enter wavelength (\xC5)", 501, greyed, "Enter wavelength (\xC5)"),
        item("Change X to &2Theta/T.O.F./Energy", 502, greyed, "Plot in 2Theta / time of flight or Energy space"),
        item("Change X to &Q (\xC5-1)", 503, greyed, "Plot in Q space"),
        item("Change X to &d (\xC5)", 504, greyed, "Plot in d(\xC5) space"),
        item("Change X to &sinTheta/l", 505, greyed, "Plot in sinTheta / lambda space"),
        item("Change X to s = 1/&d", 506, greyed, "Plot in 1/ d  space"),
        item("Change X_space from X1 to X2", 507, greyed, "Change X space"),
        separator(),
        item("&Change to W.H. plot", 508, greyed, "Display Williamson Hall plot [beta* = f(d*)]"),
        item("Save data as WHP file", 509, greyed, "Save data as Williamson Hall plot file [beta* = f(d*)]"),
        item("&Change to ASS plot", 510, greyed, "Display Average Size Strain plot [(beta*/d*)2 = f(beta*/d*2)]"),
        item("Save data as ASS file", 511, greyed, "Save data as Average Size Strain plot file [(beta*/d*)2 = f(beta*/d*2)]"),
        separator(),
        item("&Change wavelength", 512, greyed, "Display powder pattern with another wavelength"),
    }},
    {"calcul_menu", &M::calcul_menu, {
        item("&Summation", 601, greyed, "Plot the data summation"),
        item("&Difference", 602, greyed, "Plot the difference curve"),
        item("&Average", 603, greyed, "Plot the averaged curve"),
        item("&Multiply X and/or Y", 604, greyed, "Multiply X and Y values by a constant value"),
        item("&Derivative data", 605, greyed, "Derivative data calculation"),
        opens("&Smoothing", &M::DATA_SMOOTH_menu, enabled, "Smoothing data"),
        item("&Normalization", 608, greyed, "Plot normalized data"),
        item("&Constant time normalisation (UXD)", 609, greyed, "Create constant normalized data"),
        separator(),
        item("&Centroid", 610, greyed, "Centroid of points"),
        item("&Integration", 611, greyed, "Integration between selected_points"),
        separator(),
        item("&Profile fitting", 612, greyed, "Profile peaks fitting"),
        item("&Reload data file", 613, greyed, "Reload previous data file"),
        item("&Fit with CWL .PIK/.NEW", 614, enabled, "Profile fitting from a CWL PIK file"),
        item("&Fit with TOF .PIK/.NEW", 615, enabled, "Profile fitting from a TOF PIK file"),
        separator(),
        item("Fit &single peak", 616, greyed, "Fit automatically data with a single peak"),
        opens("Fit X-ray Ka doublet", &M::FIT_doublet_menu, enabled, "Fit automatically data with a single doublet"),
        separator(),
        opens("&Background substraction", &M::DATA_BG_menu, enabled, "Background substraction"),
        separator(),
        item("&FWHM (Caglioti)", 623, enabled, "Fwhm calculation (Caglioti formula)"),
        item("&I.R.F. (U,V,W,X,Y,Z) [IRESO=+1]", 624, enabled, "Instrumental Resolution Fonction"),
        item("&Read I.R.F. file", 625, enabled, "Read I.R.F. file"),
        separator(),
        item("&Linear fit", 626, enabled, "Lineat fit of the microstructural plot"),
        separator(),
        item("&Polymer crystallinity rate", 627, enabled, "Determination of the crystallinity rate of a polymer"),
    }},
    {"DATA_SMOOTH_menu", &M::DATA_SMOOTH_menu, {
        item("&Conventional Smoothing", 606, greyed, "Conventional Smoothing"),
        item("&Fourier Filtering", 607, greyed, "Smoothing with Fourier Filtering"),
    }},
    {"FIT_doublet_menu", &M::FIT_doublet_menu, {
        item("K_alpha Cu", 617, greyed, "Fit X-ray K_alpha Cupper doublet"),
        item("K_alpha Mo", 618, greyed, "Fit X-ray K_alpha Molydenum doublet"),
        item("K_alpha Co", 619, greyed, "Fit X-ray K_alpha Cobalt doublet"),
        item("K_alpha Fe", 620, greyed, "Fit X-ray K_alpha Iron doublet"),
    }},
    {"DATA_BG_menu", &M::DATA_BG_menu, {
        item("&Background points", 621, greyed, "Selection of background points"),
        item("&Data - background", 622, greyed, "Remove background contribution"),
    }},
    {"PRF_menu", &M::PRF_menu, {
        item("&(hkl) list", 701, greyed, "Bragg reflexions list"),
        item("&Zero difference", 702, greyed, "Plot Yobs-Ycalc = 0"),
        item("&Reload Rietveld file", 703, greyed, "Reload and plot the Rietveld file"),
        item("&Excluded regions", 704, greyed, "Plot or not in excluded regions"),
        item("&Tics and diff. curve positions", 705, greyed, "Manage tics and difference curve positions"),
        item("&Colored tics", 706, greyed, "Colored tics (yes//no)"),
        item("&Plot equi-F2 line", 707, greyed, "Plot or not the y = x line"),
        item("&Save as PRF template", 708, greyed, "Save as PRF template"),
        item("&Open PRF template file", 709, greyed, "Open PRF template file"),
    }},
  };
}

// The Text and External applications menus.
std::vector<Menu_table> text_command_tables() {
  // The items of the Text menu and its two drop-downs start greyed, those of the external
  // applications start enabled. Command 802 is addressed by number from commands_x_space.cpp:
  // to_2theta enables it when there are reflections on 2theta data and greys it otherwise, and a
  // completed change to Q, d, sin(Theta)/l or 1/d greys it, so renumbering it here alone would
  // break that link. In Command_edit_menu the seven items 903-909 take positions 0-6, which puts
  // the built rows at 7-10; a row inserted above them would shift those positions.
  return {
    {"text_menu", &M::text_menu, {
        item("&Open reflexions file", 800, greyed, "Open reflexions text file"),
        item("&Write reflexions text", 801, greyed, "Write reflexions text (hkl indices, positions)"),
        item("&Display reflexions list", 802, greyed, "Display reflexions list)"),
        item("&Filename (ON/OFF)", 803, greyed, "Write or not the filenames"),
        item("legend &Text", 804, greyed, "Enter legends"),
        item("&Write graduations", 805, greyed, "Write or not the X and Y graduations"),
        item("&Negative graduations", 806, greyed, "Write or not the Y negative graduations"),
        opens("text colors", &M::text_color_menu, enabled, "Change text colors (legend, graduations)"),
        opens("text fonts", &M::text_font_menu, enabled, "Change text fonts (legend, graduations)"),
        item("&Legends positions", 820, greyed, "Change positions and rotation values for legends"),
    }},
    {"text_color_menu", &M::text_color_menu, {
        item("main legend &Color", 807, greyed, "Change the main legend color"),
        item("X legend color", 808, greyed, "Change the X legend color"),
        item("Y legend color", 809, greyed, "Change the Y legend color"),
        item("X graduations color", 810, greyed, "Select X graduations color"),
        item("Y graduations color", 811, greyed, "Select Y graduations color"),
        item("Indices color", 812, greyed, "Select (hkl) indices color"),
    }},
    {"text_font_menu", &M::text_font_menu, {
        item("main legend &Font", 813, greyed, "Change the main legend font"),
        item("X legend font", 814, greyed, "Change the X legend font"),
        item("Y legend font", 815, greyed, "Change the Y legend font"),
        item("X graduations font", 816, greyed, "Select X graduations font"),
        item("Y graduations font", 817, greyed, "Select Y graduations font"),
        item("File name font", 818, greyed, "Select file name font"),
        item("(hkl) indices font", 819, greyed, "Select (hkl) indices font"),
    }},
    {"Command_menu", &M::Command_menu, {
        item("&DOS window", 901, enabled, "Open a DOS window"),
        item("&Explorer", 902, enabled, "Run the Windows explorer in the current folder"),
        opens("Edit a file", &M::Command_edit_menu, enabled, "Edit a file"),
        item("Run &Korvalin", 917, enabled, nullptr),
        item("Run &DICVOL", 923, enabled, "Run DICVOL program"),
        item("Run &TREOR", 924, enabled, "Run TREOR90 program"),
        item("Run &ITO", 925, enabled, "Run WinITO program"),
        item("Run &Lomerine", 926, enabled, "Run Lomerine program"),
        item("Run &Kedlo", 927, enabled, "Run Kedlo program (edition of PCR files)"),
        item("Run &Tervosin", 928, enabled, "Run Tervosin program (Distance/Angle/BVS calculations)"),
        item("Run &Nelvin", 929, enabled, "Run Nelvin program (Fourier Maps calculations)"),
        opens("Run user's programs", &M::Command_user_progr_menu, enabled, "Run programs defined by user"),
        item("Select EXE file", 942, enabled, "Select EXE file to run"),
        separator(),
        item("Define applications", 943, enabled, "Define system appplications (editor, PDF reader, PostScript viewer ...)"),
        item("Launch PDF reader", 944, enabled, "Run the PDF reader with a selected .pdf file "),
        item("Launch PostScript viewer", 945, enabled, "Run the PostScript viewer with a selected PS file "),
        item("Launch BMP viewer", 946, enabled, "Run the BMP viewer with a selected BMP file "),
        item("Launch HGL viewer", 947, enabled, "Run the HGL viewer with a selected HGL file "),
        item("Launch CIF viewer", 948, enabled, "Run the CIF viewer with a selected CIF file "),
        separator(),
        item("Run the Windows calculator", 949, enabled, "Run the Windows calculator"),
    }},
    {"Command_edit_menu", &M::Command_edit_menu, {
        item("*.* file", 903, enabled, "Edit a file"),
        item("*.&PCR file", 904, enabled, "Edit PCR file (input file for Korvalin)"),
        item("*.&PIK file", 905, enabled, "Edit PIK file (input file for profile fitting)"),
        item("*.&DIC file", 906, enabled, "Edit DIC file (input file for DicVol)"),
        item("*.&INP file", 907, enabled, "Edit IND file (input file for TREOR)"),
        item("*.I&TO file", 908, enabled, "Edit ITO file (input file for ITO)"),
        item("*.&SAT file", 909, enabled, "Edit SAT file (input file for Lomerine)"),
        built(),
        built(),
        built(),
        built(),
        separator(),
        item("Tavimore.set file", 914, enabled, "Edit the Tavimore.set settings file"),
        item("WDICVOL04.ini file", 915, enabled, "Edit the WDICVOL04.ini settings file"),
        item("WTREOR90.ini file", 916, enabled, "Edit the WTREOR90.ini settings file"),
    }},
    {"Command_user_progr_menu", &M::Command_user_progr_menu, {
        built(),
        built(),
        built(),
        built(),
        built(),
        built(),
        built(),
        built(),
        built(),
        built(),
        built(),
        built(),
    }},
  };
}

// The Tools and Help menus with the guides, news and links.
std::vector<Menu_table> tools_help_tables() {
  // Every row here starts enabled. Commands 1004-1008 are the ones served by tools_commands();
  // 1001-1003 are in the same menu but not in that table. The Help menu's own items begin at 1122
  // because 1101-1121 are used by the drop-downs listed above them, some of them a level further
  // down: 1101 is reached through Help, then the user's guides, then the Tavimore guide. The five
  // built rows of the links lie between 1132 and the About item, 1138.
  return {
    {"tools_menu", &M::tools_menu, {
        item("Create buffer file", 1001, enabled, "Create a buffer file with a particular extension"),
        item("Run a script", 1002, enabled, "Launch script (.bat) file"),
        item("Run Tavimore command file", 1003, enabled, "Run Tavimore command file"),
        separator(),
        item("&PCR space group info", 1004, enabled, "get info about space group in PCR file"),
        item("&Space groups info", 1005, enabled, "get info about space group"),
        item("hkl list generation", 1006, enabled, "Generation of hkl list"),
        item("Unit cell &volume calculation", 1007, enabled, "Calculation of the volume of a unit cell"),
        item("Molecular &weight calculation", 1008, enabled, "Calculation of molecular weight"),
    }},
    {"help_menu", &M::help_menu, {
        opens("&User's guides", &M::user_guide_menu, enabled, "Edit user's guides"),
        opens("Tavimore news?", &M::tavimore_news_menu, enabled, "What's new in Tavimore ?"),
        opens("Korvalin news?", &M::korvalin_news_menu, enabled, "What's new in Korvalin"),
        item("&Settings", 1122, enabled, "Tavimore.set"),
        item("&Environment variables", 1123, enabled, "TAVIMORE and KORVALIN Environment variables"),
        item("Help Files (ON/OFF)", 1124, enabled, "Display or not help files"),
        item("Tavimore Help file", 1125, enabled, "load the Tavimore.HLP file"),
        separator(),
        item("&Tavimore web site", 1126, enabled, "Internet access to the Tavimore web site"),
        item("&Download Tavimore", 1127, enabled, "Download Tavimore in the Tavimore web site"),
        item("&Korvalin Suite Web site", 1128, enabled, "Link to the Korvalin Suite web site at KVR"),
        item("Download &Korvalin Suite", 1129, enabled, "Download Korvalin Suite in the Korvalin web site"),
        separator(),
        opens("Links to", &M::links_to_menu, enabled, "Links to powder diffraction web sites"),
        separator(),
        item("&About", 1138, enabled, "What can you tell me about the program"),
    }},
    {"user_guide_menu", &M::user_guide_menu, {
        opens("Tavimore user's guide", &M::user_guide_menu_tavimore, enabled, "Edit Tavimore user's gide"),
        opens("Korvalin user's guide", &M::user_guide_menu_korvalin, enabled, "Edit Korvalin user's guide"),
        item("&DicVol user's guide", 1108, enabled, "Edit DicVol user's guide"),
        item("&Treor user's guide", 1109, enabled, "Edit Treor user's guide"),
        item("&ITO user's guide", 1110, enabled, "Edit ITO user's guide"),
        item("&Lomerine user's guide", 1111, enabled, "Edit Lomerine user's guide"),
        item("&Korvalin Studio user's guide", 1112, enabled, "Korvalin Studio user's guide"),
        opens("Vandrosk user's guide", &M::user_guide_menu_Vandrosk, enabled, "Edit Vandrosk user's guide"),
        opens("Pilvore user's guide", &M::user_guide_menu_Pilvore, enabled, "Edit Pilvore user's guide"),
    }},
    {"user_guide_menu_tavimore", &M::user_guide_menu_tavimore, {
        item("Tavimore user's guide (ASCII format)", 1101, enabled, "Edit Tavimore user's guide (ASCII document)"),
        item("&Tavimore user's guide (PDF format)", 1102, enabled, "Display Tavimore user's guide (Tavimore.pdf)"),
    }},
    {"user_guide_menu_korvalin", &M::user_guide_menu_korvalin, {
        item("Korvalin user's guide (ASCII format)", 1103, enabled, "Edit Korvalin user's guide"),
        item("&Korvalin manual (PDF format)", 1104, enabled, "Display Korvalin user's guide (Korvalin_manual.pdf)"),
        item("&Korvalin manual (HTML format)", 1105, enabled, "Display Korvalin user's guide (Kv_frame.HTML)"),
        item("&Korvalin and tof data treatmant", 1106, enabled, "Display 'Korvalin and TOF data' user's guide (TOF_korvalin.pdf)"),
        item("&Korvalin and microstructural effects", 1107, enabled, "Display 'Micro-structural effects and Korvalin (microstructural_effects.pdf)"),
    }},
    {"user_guide_menu_Vandrosk", &M::user_guide_menu_Vandrosk, {
        item("Vandrosk user's guide (ASCII format)", 1113, enabled, "Edit Vandrosk user's guide"),
        item("&Vandrosk manual (HTML format)", 1114, enabled, "Display Vandrosk user's guide (Vandrosk.htm)"),
    }},
    {"user_guide_menu_Pilvore", &M::user_guide_menu_Pilvore, {
        item("Pilvore user's guide (ASCII format)", 1115, enabled, "Edit Pilvore user's guide"),
        item("&Pilvore manual (HTML format)", 1116, enabled, "Display Pilvore user's guide (Pilvore.htm)"),
    }},
    {"tavimore_news_menu", &M::tavimore_news_menu, {
        item("Tavimore news? (ASCII format)", 1117, enabled, "What's new in Tavimore ? (ASCII document)"),
        item("Tavimore news? (HTML format)", 1118, enabled, "What's new in Tavimore ? (HTML document)"),
    }},
    {"korvalin_news_menu", &M::korvalin_news_menu, {
        item("Korvalin news? (ASCII format)", 1119, enabled, "What's new in Korvalin ? (ASCII document)"),
        item("Korvalin news? (HTML format)", 1120, enabled, "What's new in Korvalin ? (HTML document)"),
        item("Korvalin news? (KVH web site)", 1121, enabled, "What's new in Korvalin ? (link to KVH web site at KVR)"),
    }},
    {"links_to_menu", &M::links_to_menu, {
        item("CCP14", 1131, enabled, "Link to the CCP14 web site"),
        item("IUCr", 1132, enabled, "Link to the IUCr web site (powder commission)"),
        built(),
        built(),
        built(),
        built(),
        built(),
    }},
  };
}

}  // namespace

// Gives the whole menu description as one shared, read-only list. The first table is the menu bar,
// because the part that holds it is joined first; after it come the drop-downs, not strictly in
// depth order, so a reader finds a child by its member pointer and not by its place in the list.
// Being const, the list cannot take the texts of the built rows or a changed item state: those
// have to be kept elsewhere.
const std::vector<Menu_table>& menu_tables() {
  // A local static is set up on the first call and not at program start, so code that runs during
  // the start-up of another source file can already call this function. The language also
  // guarantees that two threads arriving together build it once, and that a build ended by an
  // exception is tried again on the next call. The lambda lets the vector be filled step by step
  // while the finished object is const.
  static const std::vector<Menu_table> tables = [] {
    // The working list grows as tables are added, and growth can move its elements, so no pointer
    // to a table may be taken before the list is complete.
    std::vector<Menu_table> all;
    // The braces form an initializer_list of function pointers, which works because the five
    // functions have exactly the same signature; one with another return type would not compile
    // here. Each part() returns a temporary vector that lives until the inner loop ends, and since
    // it is not const its tables can be moved out, rows included, instead of copied. The order of
    // the names sets the order of the result. A new part function has to be named here, or its
    // menus stay out of the list although rows may still point to them.
    for (auto part : {bar_and_file_tables, plot_option_point_tables, x_space_calculation_tables,
                      text_command_tables, tools_help_tables})
      for (Menu_table& t : part()) all.push_back(std::move(t));
    // By now the parts have given 6, 7, 6, 6 and 10 tables, 35 in all: the menu bar and one for
    // each drop-down that a row opens. The local vector is handed over to the static without
    // copying the tables.
    return all;
  }();
  // Later calls arrive here directly and give the same object, so a reference or pointer to a
  // table stays good from one call to the next, until the statics are destroyed at program exit.
  return tables;
}

}  // namespace tvm
