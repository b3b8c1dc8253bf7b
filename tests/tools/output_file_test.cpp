// The file named by --output holds a complete picture or what it held
// before, never a part, and nothing else is left in its folder.

#include "files/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>

#include "render/output_error.h"
#include "scratch_folder.h"

namespace {

using output_file_test = scratch_folder;

const std::string picture = "P3\n2 1\n 255\n0 0 0\n255 255 255\n";

mode_t permissions_of(const std::string& file) {
    struct stat info {};
    EXPECT_EQ(stat(file.c_str(), &info), 0);
    return info.st_mode & 07777;
}

// Whether the name is new or replaces a file, and whether the picture is
// committed: only a committed picture is ever seen under the name.
struct outcome_case {
    const char* label;
    bool existing;
    bool committed;
};

void PrintTo(const outcome_case& c, std::ostream* out) { *out << c.label; }

class output_file_outcome : public scratch_folder,
                            public ::testing::WithParamInterface<outcome_case> {};

TEST_P(output_file_outcome, leaves_the_whole_picture_or_what_was_there) {
    const outcome_case c = GetParam();
    const std::string target = path("picture.ppm");
    const std::string before = "the earlier picture";
    if (c.existing) write_file(target, before);
    {
        output_file file(target);
        ASSERT_TRUE(file.is_replaced_whole());
        file.stream() << picture;
        // While it is written the name shows what was there, and the bytes
        // go to a file of the same folder (a rename cannot cross file systems).
        EXPECT_EQ(std::filesystem::path(file.temporary_path()).parent_path(), folder);
        EXPECT_EQ(names().size(), c.existing ? 2u : 1u);
        if (c.existing) {
            EXPECT_EQ(contents(target), before);
        }
        if (c.committed) file.commit();
    }
    if (c.committed) {
        EXPECT_EQ(contents(target), picture);
        EXPECT_EQ(names(), std::set<std::string>{"picture.ppm"});
    } else if (c.existing) {
        EXPECT_EQ(contents(target), before);
        EXPECT_EQ(names(), std::set<std::string>{"picture.ppm"});
    } else {
        EXPECT_TRUE(names().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(cases, output_file_outcome,
                         ::testing::Values(outcome_case{"new_committed", false, true},
                                           outcome_case{"new_discarded", false, false},
                                           outcome_case{"existing_committed", true, true},
                                           outcome_case{"existing_discarded", true, false}),
                         [](const auto& test) { return std::string(test.param.label); });

// mkstemp makes its file readable by its owner alone; the picture must not
// keep that.
TEST_F(output_file_test, a_new_file_gets_the_permissions_the_umask_gives) {
    const mode_t saved = umask(027);
    {
        output_file file(path("new.ppm"));
        file.stream() << picture;
        file.commit();
    }
    umask(saved);
    EXPECT_EQ(permissions_of(path("new.ppm")), 0640u);
}

TEST_F(output_file_test, a_replaced_file_keeps_its_permissions) {
    write_file(path("old.ppm"), "old");
    ASSERT_EQ(chmod(path("old.ppm").c_str(), 0604), 0);
    {
        output_file file(path("old.ppm"));
        file.stream() << picture;
        file.commit();
    }
    EXPECT_EQ(permissions_of(path("old.ppm")), 0604u);
}

TEST_F(output_file_test, a_symbolic_link_stays_and_its_file_gets_the_picture) {
    std::filesystem::create_directory(folder / "real");
    write_file(path("real/picture.ppm"), "old");
    std::filesystem::create_symlink("real/picture.ppm", folder / "link.ppm");
    {
        output_file file(path("link.ppm"));
        file.stream() << picture;
        file.commit();
    }
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.ppm"));
    EXPECT_EQ(contents(path("real/picture.ppm")), picture);
    EXPECT_EQ(names(), (std::set<std::string>{"link.ppm", "real"}));
}

// A named pipe (like a device) is written to, not replaced by a plain file.
TEST_F(output_file_test, a_named_pipe_is_written_directly) {
    const std::string pipe = path("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    {
        output_file file(pipe);
        EXPECT_FALSE(file.is_replaced_whole());
        file.stream() << picture;
        file.commit();
    }
    std::string received(picture.size() + 1, '\0');
    const ssize_t got = ::read(reader, received.data(), received.size());
    ::close(reader);
    ASSERT_GE(got, 0);
    received.resize(static_cast<std::size_t>(got));
    EXPECT_EQ(received, picture);
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
    EXPECT_EQ(names(), std::set<std::string>{"pipe"});
}

// Names that cannot take a picture: the message names the file as given and
// says why, and nothing is created.
struct unusable_case {
    const char* label;
    const char* name;  // in the scratch folder
    int cause;
};

void PrintTo(const unusable_case& c, std::ostream* out) { *out << c.label; }

class output_file_unusable : public scratch_folder,
                             public ::testing::WithParamInterface<unusable_case> {};

TEST_P(output_file_unusable, is_refused_with_its_cause) {
    const unusable_case c = GetParam();
    write_file(path("plain"), "a file");
    std::filesystem::create_directory(folder / "folder");
    const std::string target = path(c.name);
    try {
        output_file file(target);
        FAIL() << "opened " << target;
    } catch (const output_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "cannot write the image to " + target + ": " + std::strerror(c.cause));
    }
    EXPECT_EQ(names(), (std::set<std::string>{"folder", "plain"}));
    EXPECT_EQ(contents(path("plain")), "a file");
}

INSTANTIATE_TEST_SUITE_P(
    cases, output_file_unusable,
    ::testing::Values(unusable_case{"missing_folder", "missing/picture.ppm", ENOENT},
                      unusable_case{"file_as_folder", "plain/picture.ppm", ENOTDIR},
                      unusable_case{"a_folder", "folder", EISDIR},
                      unusable_case{"trailing_slash", "new/", EISDIR}),
    [](const auto& test) { return std::string(test.param.label); });

// A folder that cannot be written; root may write anywhere, so there it is
// shown by a process that gives up root first.
TEST_F(output_file_test, a_folder_that_cannot_be_written_is_refused) {
    std::filesystem::create_directory(folder / "locked");
    ASSERT_EQ(chmod(path("locked").c_str(), 0555), 0);
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes any folder; the executable's test runs this as another user";
    const std::string target = path("locked/picture.ppm");
    try {
        output_file file(target);
        FAIL() << "opened " << target;
    } catch (const output_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "cannot write the image to " + target + ": " + std::strerror(EACCES));
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder / "locked"));
}

// A write refused midway (a disk that fills, here a file size limit): the
// cause is the first failed write's, and the half-written file is removed.
TEST_F(output_file_test, a_failed_write_is_reported_and_removes_the_file) {
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limited = saved;
    limited.rlim_cur = 100000;
    void (*const saved_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

    std::string message;
    {
        output_file file(path("big.ppm"));
        const std::string line(1000, 'x');
        for (int k = 0; k < 1000; ++k) file.stream() << line;
        try {
            file.commit();
        } catch (const output_error& error) {
            message = error.what();
        }
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, saved_handler);

    EXPECT_EQ(message,
              "cannot write the image to " + path("big.ppm") + ": " + std::strerror(EFBIG));
    EXPECT_TRUE(names().empty());
}

}  // namespace
