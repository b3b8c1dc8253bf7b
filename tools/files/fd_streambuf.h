#pragma once
// An output stream buffer over a POSIX file descriptor that it does not own,
// so that the picture can go through a std::ostream (as ppm_writer needs)
// into a file that is then synced and renamed by its descriptor.

#include <streambuf>
#include <vector>

// A write that fails leaves its cause in errno, where the writer reporting it
// reads it, and makes the stream bad. Nothing is written on destruction: the
// owner syncs the stream when the picture is complete, and a picture that
// is not is thrown away.
class fd_streambuf final : public std::streambuf {
public:
    fd_streambuf();

    // The descriptor written from now on; -1 detaches. Forgets any failure.
    void attach(int file_descriptor);

    // The errno of the first write that failed since attach, or 0: a stream
    // made bad by one write skips the later ones, which leave errno alone.
    int failure() const { return first_failure; }

protected:
    int_type overflow(int_type ch) override;
    int sync() override;

private:
    // Writes every buffered byte; false, with errno set, at the first failure.
    bool drain();

    int fd = -1;
    int first_failure = 0;
    std::vector<char> buffer;
};
