#pragma once

// The signals that would otherwise leave a program's new files broken: SIGXFSZ, which ends a process whose
// write passes the file size limit (ulimit -f, systemd's LimitFSIZE=), and the stop signals SIGTERM, SIGINT
// and SIGHUP (a pod's eviction, Ctrl+C, a closed terminal), which end it between a temporary file's creation
// and its rename.

#include <functional>

namespace zorvanta {

// Called once, first thing in main, before any thread starts. From then on a write past the file size limit
// fails with EFBIG (Status::FileTooLarge) instead of ending the process, and a stop signal removes the
// temporary files being written (AbandonTemporaryFiles), then calls `onStop` with the signal on a thread of
// its own while the other threads may still run. When `onStop` is empty or returns, the process ends by the
// signal as it would have without this. A stop signal that the process was started with ignored (nohup, a
// script's background job) stays ignored; a second one during the clean-up ends the process at once.
//
// The handler only writes the signal's number to a pipe, and a thread of its own does the rest: the signal
// mask stays as it was, so programs started from this one (the update check, the desktop's opener of links)
// get the usual one, and removing the files may take the lock that their creation and rename take.
void HandleWriteSignals(std::function<void(int signal)> onStop = {});

} // namespace zorvanta
