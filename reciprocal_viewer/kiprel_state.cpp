// Start values of the viewer's state record.
#include "reciprocal_viewer/kiprel_state.h"
#include "reciprocal_viewer/kiprel.h"

// Resets the shared viewer record by replacing it whole, and passes on the resource set of a
// function declared at global scope.
const kit::ResourceSet& kiprel_resources_set();

namespace kiprel {

void Set_Viewer_Defaults() {
  Viewer_State fresh;
  // Fields not copied here fall back to their initialisers in Viewer_State, so one that must
  // outlive a reset needs its own line.
  fresh.os_code = viewer.os_code;
  fresh.dir_separator = viewer.dir_separator;
  fresh.suite_dir = viewer.suite_dir;
  fresh.settings_path = viewer.settings_path;
  fresh.start_dir = viewer.start_dir;
  fresh.last_dir = viewer.last_dir;
  viewer = std::move(fresh);
}

const kit::ResourceSet& kiprel_resources() { return kiprel_resources_set(); }

}  // namespace kiprel
