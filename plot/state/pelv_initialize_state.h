// The start-up configuration (initialize/pelv_initialize.h): identity texts, the system's
// tool programs, the suite's programs, the settings files and directories.
// Each record has reset() and one instance, registered with the runtime's state registry, so
// that fio::reset_states(fio::State_Scope::Program) puts it back.
#pragma once

#include <cstdint>

#include "plot/state/pelv_profile_slots_state.h"
#include "runtime/fstr.h"
#include "runtime/path_text.h"
#include "runtime/state_registry.h"

namespace pelv {

inline constexpr int32_t Max_Recent_Files = 5;

struct Startup_Configuration {
  fio::FStr<30> Program_Name;
  fio::FStr<30> Program_Version;
  fio::FStr<30> Program_Date;
  fio::FStr<100> About_Text1;
  fio::FStr<100> About_Text2;
  fio::FStr<100> Home_Page_Address;
  fio::FStr<100> Download_Page_Address;
  int32_t Main_Width = 0;
  int32_t Main_Height = 0;
  int32_t Main_Back_Colour = 0;
  int32_t Main_Text_Colour = 0;
  bool Confirm_Exit = false;
  fio::FStr<4> OS_Word;   // "WIND", "LINU", "MACO" or "UNKN"
  fio::FStr<1> Path_Sep;
  fio::FStr<2> Line_End;  // carriage return and line feed on every system
  // Outside programs started by the menus.
  fio::PathText Explorer_Prog;
  fio::PathText Browser_Prog;
  fio::PathText PDF_Viewer_Prog;
  fio::PathText CIF_Viewer_Prog;
  fio::PathText PS_Viewer_Prog;
  fio::PathText Command_Prog;
  fio::PathText Editor_Prog;
  fio::PathText Compress_Prog;
  // The command put before a console program's command line, kept whole like the other
  // program paths (the file has it trimmed).
  fio::PathText Console_Prefix;
  // Executables of the suite and of the outside indexing programs: names or chosen paths,
  // kept whole as every path of this record.
  fio::PathText Prog_Refinement;
  fio::PathText Prog_PCR_Editor;
  fio::PathText Prog_Studio;
  fio::PathText Prog_Bond_Valence;
  fio::PathText Prog_Irreps;
  fio::PathText Prog_Fourier;
  fio::PathText Prog_Dicvol;
  fio::PathText Prog_Propagation;
  fio::PathText Prog_Treor;
  fio::PathText Prog_Ito;
  fio::PathText Startup_Dir;           // current directory when the program started, kept whole
  fio::PathText Pref_File_Name;        // "tvplot050.set", the program's name and ".set"
  fio::PathText Recent_File_Name;      // "tavimore.mlf"
  One_Based<fio::PathText, Max_Recent_Files> Recent_Files;  // "-" marks an empty entry
  bool Clipboard_Shown = false;        // the clipboard dialog (128) is loaded
  fio::PathText Suite_Dir;             // the setting or KORVALIN, blank without either; kept whole
  fio::PathText Settings_Dir;          // holds tkv.set and tavimore.dir (and korvalin.dir on Windows); kept whole
  fio::PathText Last_Dir;              // last working directory
  fio::PathText Last_Job;              // last refinement job: its directory and job code
  fio::PathText Run_Job_Path;          // job path of the refinement-run dialog

  void reset() { *this = Startup_Configuration{}; }
};
inline Startup_Configuration startup;
inline const fio::Registered_State startup_registration{"pelv_startup_configuration", fio::State_Scope::Program,
                                                        [] { startup.reset(); }};

}  // namespace pelv
