// How many threads `render` takes by default, and what --stats says of them.

#include <gtest/gtest.h>
#include <sched.h>

#include <cstddef>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "command_line/render_command.h"

namespace {

// The default follows this thread's affinity mask, set here to one CPU and
// then to two of those it may use: a count of the machine's cores, or of
// the online ones, gives the same number whatever the mask.
TEST(cores_available, counts_the_cpus_of_the_affinity_mask) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    std::vector<std::size_t> cpus;
    for (std::size_t cpu = 0; cpu < CPU_SETSIZE && cpus.size() < 2; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) cpus.push_back(cpu);
    if (cpus.size() < 2) GTEST_SKIP() << "this process may run on one CPU only";

    // On a thread of its own, so that the test's thread keeps its mask.
    std::thread([&] {
        for (std::size_t n = 1; n <= cpus.size(); ++n) {
            cpu_set_t chosen;
            CPU_ZERO(&chosen);
            for (std::size_t k = 0; k < n; ++k) CPU_SET(cpus[k], &chosen);
            ASSERT_EQ(sched_setaffinity(0, sizeof chosen, &chosen), 0);
            EXPECT_EQ(cores_available(), static_cast<int>(n)) << "on " << n << " of the CPUs";
        }
    }).join();
}

struct stats_case {
    const char* label;
    int threads;
    parallel_stats stats;
    const char* expected;
};

void PrintTo(const stats_case& c, std::ostream* out) { *out << c.label; }

class stats_report : public ::testing::TestWithParam<stats_case> {};

TEST_P(stats_report, says_what_the_threads_did) {
    const stats_case& c = GetParam();
    std::ostringstream out;
    write_stats(out, c.stats, c.threads, 50);
    EXPECT_EQ(out.str(), c.expected);
}

// The figures as the full picture has them: 40500000 samples of 50 a pixel.
INSTANTIATE_TEST_SUITE_P(
    cases, stats_report,
    ::testing::Values(
        stats_case{"one thread",
                   1,
                   {40500000, 0, 0, 0, 0, 0, 0, 0},
                   "threads: 1 (no helpers: the main thread traced every sample)\n"
                   "samples: 40500000\n"},
        stats_case{"one helper",
                   2,
                   {40500000, 10570500, 23490000, 1000, 0.000415, 6.5, 6.0, 5.0},
                   "threads: 2 (1 helper)\n"
                   "samples taken ready-made: 26.1% of 40500000\n"
                   "helper traces per picture sample: 0.58\n"
                   "main thread's own samples per pixel: 36.95\n"
                   "main thread's time: 6.50 s: its own samples 6.00 s, the rest (helpers' "
                   "results, adding, writing) 0.50 s\n"
                   "main thread's time per sample of its own: 200.5 ns\n"
                   "helpers' time per sample traced: 212.9 ns\n"
                   "main thread's time per sample in pixels taken whole: 8.3 ns\n"},
        stats_case{"many helpers",
                   15,
                   {40500000, 28350000, 107325000, 400000, 0.436, 3.0, 1.5, 30.0},
                   "threads: 15 (14 helpers)\n"
                   "samples taken ready-made: 70.0% of 40500000\n"
                   "helper traces per picture sample: 2.65\n"
                   "main thread's own samples per pixel: 15.00\n"
                   "main thread's time: 3.00 s: its own samples 1.50 s, the rest (helpers' "
                   "results, adding, writing) 1.50 s\n"
                   "main thread's time per sample of its own: 123.5 ns\n"
                   "helpers' time per sample traced: 279.5 ns\n"
                   "main thread's time per sample in pixels taken whole: 21.8 ns\n"},
        // Not timed: no times, and helpers that never got a whole pixel
        // ready in time: no time to divide.
        stats_case{
            "no pixel taken whole",
            64,
            {40500000, 405000, 1215000, 0, 0, 0, 0, 0},
            "threads: 64 (63 helpers)\n"
            "samples taken ready-made: 1.0% of 40500000\n"
            "helper traces per picture sample: 0.03\n"
            "main thread's own samples per pixel: 49.50\n"
            "main thread's time per sample in pixels taken whole: no pixel was taken whole\n"},
        // Nothing traced by the main thread: no time per sample of its own.
        stats_case{"every sample ready-made",
                   8,
                   {40500000, 40500000, 81000000, 810000, 0.81, 1.0, 0, 20.0},
                   "threads: 8 (7 helpers)\n"
                   "samples taken ready-made: 100.0% of 40500000\n"
                   "helper traces per picture sample: 2.00\n"
                   "main thread's own samples per pixel: 0.00\n"
                   "main thread's time: 1.00 s: its own samples 0.00 s, the rest (helpers' "
                   "results, adding, writing) 1.00 s\n"
                   "helpers' time per sample traced: 246.9 ns\n"
                   "main thread's time per sample in pixels taken whole: 20.0 ns\n"}));

}  // namespace
