// The control-file editor kedlo.
#include "editor/kedlo_state.h"

int main(int argc, char** argv) { return kedlo::Editor_Main(argc, argv); }
