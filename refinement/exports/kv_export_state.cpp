// The single instance of the export writers' run state and its reset.
#include "refinement/exports/kv_export_state.h"

#include "runtime/registered_record.h"

namespace kv {

const fio::Registered_Record<ExportState> export_record{"kv::exports", fio::State_Scope::Run};

ExportState& export_state() { return export_record(); }

}  // namespace kv
