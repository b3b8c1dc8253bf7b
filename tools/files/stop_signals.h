#pragma once
// The signals that stop a render early: SIGINT (Ctrl-C), SIGTERM, and SIGPIPE
// (a reader of the picture or of the progress text went away). Their handlers
// only note the signal; the render checks the note at every pixel, stops,
// removes what it had not finished, and then ends the process by the same
// signal, so that its parent sees the usual status (130, 143, 141).

#include <exception>

// Thrown where a render notices a stop signal.
class render_stopped : public std::exception {
public:
    const char* what() const noexcept override { return "render stopped by a signal"; }
};

// Installs the handlers. A signal that was ignored when the program started
// stays ignored: a shell ignores SIGINT for background jobs, nohup SIGHUP,
// and a parent that ignores SIGPIPE asks for failed writes instead.
// Interrupted system calls are not restarted, so that a blocked open or
// write returns and the render notices the signal.
void install_stop_signals();

// The signal noted since install_stop_signals (the last one if several),
// or 0.
int pending_stop_signal();

// Throws render_stopped if a stop signal is pending.
void throw_if_stop_pending();

// Ends the process by `signal_number` with its default action, as if the
// handler had never been installed. Does not return.
[[noreturn]] void end_by_signal(int signal_number);
