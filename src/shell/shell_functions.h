#pragma once

// The shell's own functions that the UI reaches through the command IPC
// (set the window title, the open and save dialogs, a pop-up menu; names and
// arguments in ipc.h), served over the Application interface so that every
// shell implementation offers them alike. The capability check has admitted
// the call before it gets here.

#include "shell/shell.h"

namespace zelo::shell {

// Serves the call when it names a shell function: answers it (at once, or
// when the dialog or menu closes) and returns true. Any other call is left
// untouched and the result is false.
bool serve_shell_function(Application& app, CommandCall& call);

}  // namespace zelo::shell
