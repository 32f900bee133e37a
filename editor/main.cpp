// The control-file editor kedlo.
#include "editor/kedlo_code_dialogs.h"
#include "editor/kedlo_dialogs.h"
#include "editor/kedlo_imports.h"
#include "editor/kedlo_refine.h"
#include "editor/kedlo_state.h"

int main(int argc, char** argv) {
  kedlo::bind_general_dialogs();
  kedlo::bind_code_dialogs();
  kedlo::bind_refinement_dialog();
  kedlo::bind_import_commands();
  kedlo::bind_program_starts();
  return kedlo::Editor_Main(argc, argv);
}
