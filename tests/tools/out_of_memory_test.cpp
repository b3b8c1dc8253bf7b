// Each subcommand, run as main runs it, with its allocations made to fail
// from the n-th on (as memory that has run out) or at the n-th alone, for
// every n up to the run's last allocation: it ends with one line on
// standard error and the status its --help gives a failure, and leaves no
// file behind. This is what out_of_memory.sh shows with ulimit -v, where
// the sanitizers do not let it run.

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <set>
#include <streambuf>
#include <string>
#include <vector>

#include "command_line/compare_command.h"
#include "command_line/render_command.h"
#include "command_line/subcommand.h"
#include "command_line/trace_command.h"
#include "failing_allocations.h"
#include "pictures/png_file.h"
#include "scratch_folder.h"

namespace {

// Text kept in a fixed room, so that capturing it allocates nothing; what
// does not fit is dropped.
class fixed_text final : public std::streambuf {
public:
    fixed_text() { setp(room, room + sizeof room); }
    std::string text() const { return std::string(pbase(), pptr()); }

protected:
    int_type overflow(int_type ch) override { return traits_type::not_eof(ch); }

private:
    char room[8192];
};

struct outcome {
    int status;
    std::string err;
    long long failed;  // allocations that threw
};

enum class failing { from_n_on, n_alone };

// Parses `arguments` for a new `command`, then runs it as main does with
// allocation n failing (and every later one, for from_n_on).
template <typename command_type>
outcome run_failing(const std::vector<std::string>& arguments, failing how, long long n) {
    CLI::App tools("minipath-tools under test", "minipath-tools");
    auto command = std::make_unique<command_type>();
    command->add_to(tools);
    tools.parse(std::vector<std::string>(arguments.rbegin(), arguments.rend()));

    fixed_text out, err;
    std::streambuf* const old_out = std::cout.rdbuf(&out);
    std::streambuf* const old_err = std::cerr.rdbuf(&err);
    if (how == failing::from_n_on)
        failing_allocations::fail_from(n);
    else
        failing_allocations::fail_only(n);
    const int status = run_reporting_failure(*command);
    failing_allocations::disarm();
    std::cout.rdbuf(old_out);
    std::cerr.rdbuf(old_err);
    std::cout.clear();
    std::cerr.clear();
    return {status, err.text(), failing_allocations::failed()};
}

bool is_one_line(const std::string& text) {
    return text.rfind("minipath-tools: ", 0) == 0 && text.find('\n') == text.size() - 1;
}

// The next n to try: every one at first, then ever sparser, for a run
// that allocates thousands of times.
long long next_after(long long n) { return n + 1 + n / 16; }

class compare_out_of_memory : public scratch_folder,
                              public ::testing::WithParamInterface<failing> {};

TEST_P(compare_out_of_memory, fails_in_one_line_with_status_2_and_leaves_no_file) {
    // Two small pictures, one pixel apart; the first as a PNG too, whose
    // libpng structures must go however its read ends.
    std::string values(3 * 40 * 30, '\x20');
    const std::string header = "P6\n40 30\n255\n";
    write_file(path("a.ppm"), header + values);
    rgb_picture png;
    png.width = 40;
    png.height = 30;
    png.values.assign(values.begin(), values.end());
    write_png_file(png, path("a.png"));
    values[3 * (40 * 12 + 17)] = '\x70';
    write_file(path("b.ppm"), header + values);
    const std::set<std::string> inputs = {"a.ppm", "a.png", "b.ppm"};

    for (const char* first : {"a.ppm", "a.png"}) {
        SCOPED_TRACE(first);
        const std::vector<std::string> arguments = {"compare", path(first), path("b.ppm"),
                                                    "--diff-image", path("where.png")};
        long long failures = 0;
        for (long long n = 0;; ++n) {
            ASSERT_LT(n, 1000000) << "the run never got through";
            const outcome run = run_failing<compare_command>(arguments, GetParam(), n);
            if (run.failed == 0) {
                // Past the last allocation: the run as it is without failures.
                EXPECT_EQ(run.status, 1);
                EXPECT_EQ(run.err, "");
                EXPECT_EQ(names(), (std::set<std::string>{"a.ppm", "a.png", "b.ppm", "where.png"}));
                break;
            }
            ++failures;
            if (run.status == 1 && GetParam() == failing::n_alone) {
                // A failure that the library recovers from (a sort falls back
                // to less memory): then the whole picture.
                EXPECT_EQ(run.err, "") << "allocation " << n;
                EXPECT_EQ(names().count("where.png"), 1u) << "allocation " << n;
                std::filesystem::remove(path("where.png"));
                continue;
            }
            EXPECT_EQ(run.status, 2) << "allocation " << n << ": " << run.err;
            EXPECT_TRUE(is_one_line(run.err)) << "allocation " << n << ": " << run.err;
            EXPECT_EQ(names(), inputs) << "allocation " << n << ": " << run.err;
        }
        EXPECT_GT(failures, 0);
        std::filesystem::remove(path("where.png"));
    }
}

INSTANTIATE_TEST_SUITE_P(cases, compare_out_of_memory,
                         ::testing::Values(failing::from_n_on, failing::n_alone),
                         [](const ::testing::TestParamInfo<failing>& param_info) {
                             return std::string(param_info.param == failing::from_n_on ? "from_n_on"
                                                                                       : "n_alone");
                         });

// render into /dev/full, written directly, so that a run whose allocations
// all succeed fails at its first write, in a moment: status 1 either way.
// (That a temporary file goes when memory runs out is compare's case above
// and out_of_memory.sh's.) On eight threads a helper's allocation fails
// too, and fails the render.
class render_out_of_memory : public ::testing::TestWithParam<const char*> {};

TEST_P(render_out_of_memory, fails_in_one_line_with_status_1) {
    const std::vector<std::string> arguments = {"render", "--threads", GetParam(),
                                                "-q",     "-o",        "/dev/full"};
    long long failures = 0;
    for (long long n = 0;; n = next_after(n)) {
        ASSERT_LT(n, 10000000) << "the run never got through";
        const outcome run = run_failing<render_command>(arguments, failing::from_n_on, n);
        EXPECT_EQ(run.status, 1) << "allocation " << n << ": " << run.err;
        EXPECT_TRUE(is_one_line(run.err)) << "allocation " << n << ": " << run.err;
        if (run.failed == 0) {
            EXPECT_EQ(
                run.err,
                "minipath-tools: cannot write the image to /dev/full: No space left on device\n");
            break;
        }
        ++failures;
    }
    EXPECT_GT(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(threads, render_out_of_memory, ::testing::Values("1", "8"),
                         [](const ::testing::TestParamInfo<const char*>& param_info) {
                             return std::string("threads_") + param_info.param;
                         });

TEST(trace_out_of_memory, fails_in_one_line_with_status_1) {
    long long failures = 0;
    for (long long n = 0;; n = next_after(n)) {
        ASSERT_LT(n, 10000000) << "the run never got through";
        const outcome run = run_failing<trace_command>({"trace", "0", "0"}, failing::from_n_on, n);
        if (run.failed == 0) {
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.err, "");
            break;
        }
        ++failures;
        EXPECT_EQ(run.status, 1) << "allocation " << n << ": " << run.err;
        EXPECT_TRUE(is_one_line(run.err)) << "allocation " << n << ": " << run.err;
    }
    EXPECT_GT(failures, 0);
}

}  // namespace
