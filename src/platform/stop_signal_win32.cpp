#include <csignal>

#include "platform/stop_signal.h"

// A console's Ctrl+C reaches every process on it by itself, and nothing
// here takes it: no stop signal is ever noted on Windows.

namespace {

volatile std::sig_atomic_t notedSignal = 0;

}  // namespace

StopSignalWatch::StopSignalWatch() = default;

StopSignalWatch::~StopSignalWatch() = default;

int NotedStopSignal() {
    return notedSignal;
}

void NoteStopSignal(int signal) {
    if (notedSignal == 0) notedSignal = signal;
}

int EndByStopSignal(int signal) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return 128 + signal;
}

const char* StopSignalName(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        default:
            return "a signal";
    }
}
