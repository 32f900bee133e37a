// The control-file editor kedlo.
#include "editor/kedlo_dialogs.h"
#include "editor/kedlo_state.h"

int main(int argc, char** argv) {
  kedlo::Bind_General_Dialogs();
  return kedlo::Editor_Main(argc, argv);
}
