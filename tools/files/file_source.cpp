/*
 * Opens a path or takes standard input, works out once how many bytes a regular file has left,
 * then serves reads straight from the descriptor and turns system errors into picture_error.
 */
#include "files/file_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pictures/picture_error.h"

namespace {

[[noreturn]] void fail(const char* what, int error_number) {
    throw picture_error(std::string(what) + ": " + std::strerror(error_number));
}

}  // namespace

file_source::file_source(const std::string& path) {
    if (path == "-") {
        fd = STDIN_FILENO;
    } else {
        do {
            fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) fail("cannot open", errno);
        owned = true;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        // close may change errno, so the cause is saved first; a constructor that throws runs no
        // destructor, so the descriptor is closed here.
        const int error_number = errno;
        if (owned) ::close(fd);
        fail("cannot read", error_number);
    }
    // A directory opens, and then fails at the first read with its own cause.
    if (S_ISREG(info.st_mode) && info.st_size >= 0) {
        // Standard input may stand anywhere in its file; only what follows counts.
        const off_t at = fd == STDIN_FILENO ? lseek(fd, 0, SEEK_CUR) : 0;
        // In a file of 100 bytes, an offset of 40 leaves 60; a failed lseek (-1) or an offset past
        // the end leaves the size unknown.
        if (at >= 0 && at <= info.st_size)
            known_size = static_cast<std::uint64_t>(info.st_size - at);
    }
}

file_source::~file_source() {
    if (owned) ::close(fd);
}

std::size_t file_source::read(unsigned char* into, std::size_t most) {
    for (;;) {
        const ssize_t count = ::read(fd, into, most);
        if (count >= 0) return static_cast<std::size_t>(count);
        if (errno != EINTR) fail("cannot read", errno);
    }
}
