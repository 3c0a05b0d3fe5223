#pragma once

// An operator's Ctrl+C, a service manager's SIGTERM or a closed terminal's
// SIGHUP asks a program of the product to stop, and a stop must leave
// nothing behind: no half export, no private folder, no program still
// running. This is the one place that knows of such a signal:
// - while a StopSignalWatch lives, these signals no longer end the process
//   at once; the first one is noted, and the program looks at the note
//   between its steps, cleans up, and then ends by the signal
//   (EndByStopSignal);
// - while a started program runs (ProcessOptions::PassOnStopSignals), the
//   platform's runner takes such a signal instead, passes it on to the
//   program and notes it here too, so that one place says whether to stop.
// The installer holds no watch: outside its archiver's run a stop signal
// ends it as it always has.
//
// Windows has no such signals; there nothing is ever noted.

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

// Notes a stop signal that reached the process another way; a signal noted
// before stays the one that counts. 0 is no signal. Safe in a signal
// handler.
void NoteStopSignal(int signal);

// Ends the process by the signal, as the signal would have ended it without
// the watch: its default disposition back, the signal raised. Returns
// 128 + signal should the process live on (the signal blocked), for the
// caller to exit with.
int EndByStopSignal(int signal);

// "SIGINT", "SIGTERM" or "SIGHUP"; "a signal" for any other number.
const char* StopSignalName(int signal);
