/*
 * Keeps the last stop signal in one flag that the handler sets and ordinary code polls, throwing
 * render_stopped when it is set; the process can then be ended by a signal's default action.
 */
#include "files/stop_signals.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <initializer_list>

namespace {

// The handler may run between any two instructions, so the flag has a type that is stored in one
// piece and is volatile, to be read afresh at each check.
volatile std::sig_atomic_t pending = 0;

extern "C" void note_stop_signal(int signal_number) { pending = signal_number; }

void install_unless_ignored(int signal_number) {
    struct sigaction previous {};
    if (sigaction(signal_number, nullptr, &previous) != 0) return;
    if (previous.sa_handler == SIG_IGN) return;

    struct sigaction action {};
    action.sa_handler = note_stop_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: see the header
    sigaction(signal_number, &action, nullptr);
}

}  // namespace

void install_stop_signals() {
    for (const int signal_number : {SIGINT, SIGTERM, SIGPIPE})
        install_unless_ignored(signal_number);
}

int pending_stop_signal() { return pending; }

void throw_if_stop_pending() {
    if (pending != 0) throw render_stopped();
}

void end_by_signal(int signal_number) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);

    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    // While blocked, the raised signal would only stay pending and raise would return, so it is
    // unblocked first.
    sigprocmask(SIG_UNBLOCK, &only, nullptr);

    raise(signal_number);
    // Only a signal whose default action does not end the process gets here.
    _exit(128 + signal_number);
}
