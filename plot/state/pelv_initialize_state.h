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
  fio::FStr<200> Explorer_Prog;
  fio::FStr<200> Browser_Prog;
  fio::FStr<200> PDF_Viewer_Prog;
  fio::FStr<200> CIF_Viewer_Prog;
  fio::FStr<200> PS_Viewer_Prog;
  fio::FStr<200> Command_Prog;
  fio::FStr<200> Editor_Prog;
  fio::FStr<200> Compress_Prog;
  // The command put before a console program's command line. Kept in 200 characters like the
  // other program paths, so that a chosen path is never cut (the file has it trimmed).
  fio::FStr<200> Console_Prefix;
  // Executables of the suite and of the outside indexing programs. The refinement program
  // is a chosen path too and keeps 200 characters.
  fio::FStr<200> Prog_Refinement;
  fio::FStr<30> Prog_PCR_Editor;
  fio::FStr<30> Prog_Studio;
  fio::FStr<30> Prog_Bond_Valence;
  fio::FStr<30> Prog_Irreps;
  fio::FStr<30> Prog_Fourier;
  fio::FStr<30> Prog_Dicvol;
  fio::FStr<30> Prog_Propagation;
  fio::FStr<30> Prog_Treor;
  fio::FStr<30> Prog_Ito;
  fio::PathText Startup_Dir;           // current directory when the program started, kept whole
  fio::FStr<20> Pref_File_Name;        // "tvplot050.set"
  fio::FStr<20> Recent_File_Name;      // "tavimore.mlf"
  One_Based<fio::FStr<200>, Max_Recent_Files> Recent_Files;  // "-" marks an empty entry
  bool Clipboard_Shown = false;        // the clipboard dialog (128) is loaded
  fio::PathText Suite_Dir;             // the setting, KORVALIN or this program's folder; kept whole
  fio::PathText Settings_Dir;          // holds tkv.set, tavimore.dir and korvalin.dir; kept whole
  fio::FStr<512> Last_Dir;             // last working directory
  fio::FStr<512> Last_Job;             // last refinement job: its directory and job code
  fio::FStr<512> Run_Job_Path;         // job path of the refinement-run dialog

  void reset() { *this = Startup_Configuration{}; }
};
inline Startup_Configuration startup;
inline const fio::Registered_State startup_registration{"pelv_startup_configuration", fio::State_Scope::Program,
                                                        [] { startup.reset(); }};

}  // namespace pelv
