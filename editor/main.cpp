// The control-file editor kedlo.
#include <iostream>

#include "editor/kedlo_code_dialogs.h"
#include "editor/kedlo_dialogs.h"
#include "editor/kedlo_imports.h"
#include "editor/kedlo_refine.h"
#include "editor/kedlo_state.h"
#include "runtime/errors.h"
#include "runtime/program_main.h"
#include "runtime/program_options.h"

namespace {

constexpr fio::ProgramUsage usage{
    "kedlo", "[[dir/]job[.pcr]]",
    "The control-file editor: opens the job (the working folder moves beside it), edits it in\n"
    "dialogs and starts the refinement and plot programs on it.\n"};

}  // namespace

int main(int argc, char** argv) {
  return fio::program_entry(usage, argc, argv, [&] {
    kedlo::bind_general_dialogs();
    kedlo::bind_code_dialogs();
    kedlo::bind_refinement_dialog();
    kedlo::bind_import_commands();
    kedlo::bind_program_starts();
    // A stop of the kit (a test script that ends while a box waits) or of the engine ends the
    // editor with its status and message, not with an uncaught exception.
    return fio::finish_program(usage, fio::run_main([&] { return kedlo::Editor_Main(argc, argv); }, std::cerr));
  });
}
