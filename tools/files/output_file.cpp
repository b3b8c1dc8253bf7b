#include "files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "render/output_error.h"

namespace {

[[noreturn]] void fail_for(const std::string& name, int error_number) {
    throw output_error("cannot write the image to " + name + ": " + std::strerror(error_number));
}

// The folder part of a path ("." for a bare name) and the last name in it.
std::pair<std::string, std::string> split_path(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {".", path};
    if (slash == 0) return {"/", path.substr(1)};
    return {path.substr(0, slash), path.substr(slash + 1)};
}

// The permissions a new file of this name gets: the replaced file's, or
// what the umask leaves of rw-rw-rw-, as for any file a program creates.
mode_t permissions_for(const struct stat* existing) {
    if (existing != nullptr) return existing->st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// A symbolic link is followed, so that the picture replaces the file it
// names and the link stays a link.
std::string resolved(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) return path;
    std::string result(real);
    std::free(real);
    return result;
}

}  // namespace

output_file::output_file(std::string path) : given(std::move(path)), out(&buffer) {
    // A constructor that throws runs no destructor: whatever it had made
    // (a temporary file, a descriptor) goes here, for a failed call and for
    // memory that runs out alike.
    try {
        open_destination();
    } catch (...) {
        discard();
        throw;
    }
    buffer.attach(fd);
}

void output_file::open_destination() {
    struct stat info {};
    const bool exists = stat(given.c_str(), &info) == 0;
    if (!exists && errno != ENOENT) fail_for(given, errno);
    if (exists && S_ISDIR(info.st_mode)) fail_for(given, EISDIR);

    if (exists && !S_ISREG(info.st_mode)) {
        destination = given;
        fd = ::open(given.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) fail_for(given, errno);
    } else {
        destination = exists ? resolved(given) : given;
        const auto [folder, last] = split_path(destination);
        if (last.empty()) fail_for(given, EISDIR);

        // The name is made before the file, so that once the file exists
        // nothing is allocated before the name that removes it is kept.
        std::string name = folder + "/." + last + ".XXXXXX";
        fd = mkstemp(name.data());
        if (fd < 0) fail_for(given, errno);
        temporary = std::move(name);
        if (fchmod(fd, permissions_for(exists ? &info : nullptr)) != 0) fail(errno);
    }
}

output_file::~output_file() { discard(); }

void output_file::commit() {
    out.flush();
    if (!out) fail(buffer.failure() != 0 ? buffer.failure() : EIO);
    buffer.attach(-1);

    // A pipe or a terminal cannot be synced, and needs not be.
    if (is_replaced_whole() && fsync(fd) != 0) fail(errno);
    const int closing = fd;
    fd = -1;
    if (::close(closing) != 0) fail(errno);
    if (!is_replaced_whole()) return;

    // The rename is durable once the folder is synced too. The picture is in
    // place whatever this gives, so a failure here is not reported; and the
    // folder's name is made before, so that nothing can throw once the
    // picture is in place.
    const std::string folder_path = split_path(destination).first;
    if (std::rename(temporary.c_str(), destination.c_str()) != 0) fail(errno);
    temporary.clear();
    const int folder = ::open(folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        ::close(folder);
    }
}

int output_file::discard() {
    buffer.attach(-1);
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    if (temporary.empty()) return 0;
    const int result = ::unlink(temporary.c_str()) == 0 ? 0 : errno;
    temporary.clear();
    return result;
}

void output_file::fail(int error_number) {
    discard();
    fail_for(given, error_number);
}
