#include <signal.h>

#include <csignal>
#include <cstddef>
#include <iterator>

#include "platform/stop_signal.h"

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t notedSignal = 0;

struct sigaction previousActions[std::size(kStopSignals)];
bool installed[std::size(kStopSignals)] = {};

extern "C" void NoteFromHandler(int signal) {
    NoteStopSignal(signal);
}

}  // namespace

StopSignalWatch::StopSignalWatch() {
    struct sigaction note {};
    note.sa_handler = NoteFromHandler;
    sigemptyset(&note.sa_mask);
    for (int signal : kStopSignals) sigaddset(&note.sa_mask, signal);
    // Restarted: a read or a wait that the note interrupts is no failure of
    // the run. A sleep is not restarted, so a wait in steps hears of it.
    note.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
        installed[i] = false;
        if (sigaction(kStopSignals[i], nullptr, &previousActions[i]) != 0) continue;
        if (previousActions[i].sa_handler == SIG_IGN) continue;
        installed[i] = sigaction(kStopSignals[i], &note, nullptr) == 0;
    }
}

StopSignalWatch::~StopSignalWatch() {
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
        if (installed[i]) sigaction(kStopSignals[i], &previousActions[i], nullptr);
}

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
        case SIGHUP:
            return "SIGHUP";
        default:
            return "a signal";
    }
}
