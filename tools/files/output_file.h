#pragma once
// The file named by --output, written so that it only ever holds a complete
// picture: the bytes go to a new temporary file in the same folder, which
// commit renames over the name when every byte is written and synced. A
// picture that is not committed leaves nothing behind.
//
// A name that is neither a regular file nor new (a device such as /dev/null,
// a named pipe) is written directly: renaming over it would replace the
// device or the pipe with a plain file.

#include <ostream>
#include <string>

#include "files/fd_streambuf.h"

class output_file {
public:
    // Opens the destination. Throws output_error naming `path` with the
    // cause when it cannot be created.
    explicit output_file(std::string path);

    // Discards the picture unless committed.
    ~output_file();

    output_file(const output_file&) = delete;
    output_file& operator=(const output_file&) = delete;

    // Where the picture's bytes go.
    std::ostream& stream() { return out; }

    // Whether the bytes go to a temporary file (false: to the name itself).
    bool is_replaced_whole() const { return !temporary.empty(); }

    // The temporary file, while there is one; empty otherwise.
    const std::string& temporary_path() const { return temporary; }

    // Flushes, syncs and closes the file, then renames the temporary file
    // over the name. Throws output_error naming the file and the cause; the
    // temporary file is then removed all the same.
    void commit();

    // Closes the file and removes the temporary one, if any. Returns 0, or
    // the errno of a removal that failed.
    int discard();

private:
    // The constructor's work: the descriptor, and the temporary file if any.
    void open_destination();
    [[noreturn]] void fail(int error_number);

    std::string given;        // as on the command line
    std::string destination;  // what the temporary file is renamed to
    std::string temporary;    // empty when writing to `destination` itself
    int fd = -1;
    fd_streambuf buffer;
    std::ostream out;
};
