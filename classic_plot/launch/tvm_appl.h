// The programs of the desktop that the settings name: viewers of the hard-copy files, the
// CIF viewer, the PDF reader of the manuals and the web browser, each handed its file or
// address as one argument and never waited for (the viewers of a copy just exported are in
// utilities/export_viewers.h).
#pragma once

#include <string>

namespace tvm {

// Commands 944-948: kind "PDF", "POSTSCRIPT", "BITMAP", "HGL" or "CIF"; the viewer started
// on the kind's last file, or on one chosen when there is none.
void run_viewer(const std::string& kind);
// A PDF manual of the suite: its docs folder, then its tutorials folder.
void run_pdf_reader(const std::string& name);
// The page a key names (left-adjusted first): the suite's pages, its local manuals, or the
// key itself as an address.
void launch_browser(const std::string& key);
// The applications dialog: seven program paths, each with a Browse button; OK stores them all
// and sets click_on_ok.
void define_system_applications();

// The address a browser key names (the key itself when it names none).
std::string browser_target(const std::string& key);

}  // namespace tvm
