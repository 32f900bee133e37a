// The crystallographic tools' entries in the program's services table.
#pragma once


namespace tvm {

// Binds the crystallographic tools in the program's services table.
void bind_processing_services();

}  // namespace tvm
