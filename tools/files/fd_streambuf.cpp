/*
 * Gathers characters in a 64 KiB buffer that overflow and sync both empty through drain, which
 * writes to the attached descriptor and keeps the first errno until the next attach.
 */
#include "files/fd_streambuf.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace {
constexpr std::size_t buffer_size = 1 << 16;
}

fd_streambuf::fd_streambuf() : buffer(buffer_size) {
    setp(buffer.data(), buffer.data() + buffer.size());
}

void fd_streambuf::attach(int file_descriptor) {
    fd = file_descriptor;
    first_failure = 0;
    // Bytes still buffered for the previous descriptor are dropped, not written.
    setp(buffer.data(), buffer.data() + buffer.size());
}

fd_streambuf::int_type fd_streambuf::overflow(int_type ch) {
    if (!drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(ch);
        pbump(1);
    }
    // An eof argument brings no character to store, and not_eof turns it into a value that does
    // not read as failure.
    return traits_type::not_eof(ch);
}

int fd_streambuf::sync() { return drain() ? 0 : -1; }

bool fd_streambuf::drain() {
    if (fd < 0) {
        errno = EBADF;
        if (first_failure == 0) first_failure = errno;
        return false;
    }
    const char* next = pbase();
    while (next < pptr()) {
        // An interrupted write is not retried: only the stop signals'
        // handlers interrupt, and the render ends on them anyway.
        const ssize_t written = ::write(fd, next, static_cast<std::size_t>(pptr() - next));
        if (written < 0) {
            if (first_failure == 0) first_failure = errno;
            return false;
        }
        // write may take fewer bytes than asked, so the loop goes on from where it stopped.
        next += written;
    }
    setp(buffer.data(), buffer.data() + buffer.size());
    return true;
}
