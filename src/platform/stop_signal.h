#pragma once

// An operator's Ctrl+C, a service manager's SIGTERM or a closed terminal's
// SIGHUP asks the exporter to stop, and a stop must leave nothing: not its
// private folder in the temporary folder, which holds a copy of the
// customer's deck, nor half an export in the transfer folder. So while a
// StopSignalWatch lives, these signals no longer end the process at once;
// the first one is noted, and the run looks at the note between its steps
// and between the files it writes, cleans up, and then ends by the signal.
//
// While a started program runs, the platform's runner relays the signals
// to it instead (ProcessOptions::PassOnStopSignals) and reports the one that
// came; the run notes that one here too (NoteStopSignal), so that one place
// says whether to stop. The runner restores this handler when it is done.

class StopSignalWatch {
  public:
    // Installs the handler for SIGINT, SIGTERM and SIGHUP; a signal that is
    // ignored (a run under nohup) stays ignored.
    StopSignalWatch();
    // Gives back the dispositions there were before.
    ~StopSignalWatch();
    StopSignalWatch(const StopSignalWatch&) = delete;
    StopSignalWatch& operator=(const StopSignalWatch&) = delete;
};

// The first stop signal noted in this process; 0 while none came.
int NotedStopSignal();

// Notes a stop signal that reached the process another way (reported by the
// runner); a signal noted before stays the one that counts. 0 is no signal.
void NoteStopSignal(int signal);

// Ends the process by the signal, as the signal would have ended it without
// the watch: its default disposition back, the signal raised. Returns
// 128 + signal should the process live on (the signal blocked), for the
// caller to exit with.
int EndByStopSignal(int signal);

// "SIGINT", "SIGTERM" or "SIGHUP"; "a signal" for any other number.
const char* StopSignalName(int signal);
