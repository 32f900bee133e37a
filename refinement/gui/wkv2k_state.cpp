// The windowed build's state, reset at program start with the front end's, and its hooks.
#include "refinement/gui/wkv2k_state.h"

#include "refinement/state/kv_limits.h"  // reset_record
#include "runtime/state_registry.h"

// Made by the resource compiler from resources/wkv2k.kres.
const kit::ResourceSet& wkv2k_resources_set();

namespace wkv2k {

void GuiState::reset() { kv::reset_record(*this); }

GuiState& gui() {
  static GuiState s;
  return s;
}

std::fstream& dir_file() {
  static std::fstream f;
  return f;
}

GuiLinks& gui_links() {
  static GuiLinks l;
  return l;
}

const kit::ResourceSet& wkv2k_resources() { return ::wkv2k_resources_set(); }

namespace {
const fio::Registered_State gui_registration{"wkv2k::gui", fio::State_Scope::Program, [] {
                                               gui().reset();
                                               if (dir_file().is_open()) dir_file().close();
                                               dir_file().clear();
                                             }};
}  // namespace

}  // namespace wkv2k
