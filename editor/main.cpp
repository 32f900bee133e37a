// The control-file editor kedlo.
#include "editor/kedlo_code_dialogs.h"
#include "editor/kedlo_dialogs.h"
#include "editor/kedlo_imports.h"
#include "editor/kedlo_refine.h"
#include "editor/kedlo_state.h"

int main(int argc, char** argv) {
  kedlo::Bind_General_Dialogs();
  kedlo::Bind_Code_Dialogs();
  kedlo::Bind_Refinement_Dialog();
  kedlo::Bind_Import_Commands();
  kedlo::Bind_Program_Starts();
  return kedlo::Editor_Main(argc, argv);
}
