#pragma once

#include "config/embedded_assets.h"

namespace zelo::app {

// The program: reads the command line, assembles the application on the GTK
// shell with the front end of `ui_assets` and runs it until the last window
// has closed. Ends the process with exit code 101 when the application
// cannot start.
void run(int argc, char** argv, const config::EmbeddedAssetTable& ui_assets);

}  // namespace zelo::app
