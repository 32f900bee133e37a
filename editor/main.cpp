// The control-file editor kedlo.
#include <iostream>

#include "editor/kedlo_code_dialogs.h"
#include "editor/kedlo_dialogs.h"
#include "editor/kedlo_imports.h"
#include "editor/kedlo_refine.h"
#include "editor/kedlo_state.h"
#include "runtime/errors.h"
#include "runtime/program_main.h"

int main(int argc, char** argv) {
  return fio::program_entry([&] {
    kedlo::bind_general_dialogs();
    kedlo::bind_code_dialogs();
    kedlo::bind_refinement_dialog();
    kedlo::bind_import_commands();
    kedlo::bind_program_starts();
    // A stop of the kit (a test script that ends while a box waits) or of the engine ends the
    // editor with its status and message, not with an uncaught exception.
    return fio::run_main([&] { return kedlo::Editor_Main(argc, argv); }, std::cerr);
  });
}
