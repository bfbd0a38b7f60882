#pragma once

namespace zelo::app {

// The program: reads the command line, assembles the application on the GTK
// shell and runs it until the last window has closed. Ends the process with
// exit code 101 when the application cannot start.
void run(int argc, char** argv);

}  // namespace zelo::app
