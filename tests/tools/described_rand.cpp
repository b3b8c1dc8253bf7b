// The C library's rand as docs/design.md, section 5, describes it, coded
// from that text alone, as a port would code it: if these values are not
// the ones that `minipath-tools draws` lists, the text leaves a step out.
//
// described_rand COUNT: the sequence's values 0 to COUNT - 1, one a line,
// "INDEX VALUE DRAW", the draw (step 6) as %a shows every bit of it.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

class described_rand {
public:
    described_rand() {
        // Step 1 and 2: the seed 1, and 31 words of 16807 * r mod (2^31 - 1),
        // the product in 64 bits.
        r[0] = 1;
        for (int i = 1; i < 31; ++i)
            r[i] = static_cast<std::uint32_t>(std::uint64_t{16807} * r[i - 1] % 2147483647u);
        // Step 4: the first 310 outputs thrown away.
        for (int i = 0; i < 310; ++i) step();
    }

    // Step 3: the rear word added to the front word, the sum kept there and
    // shifted right by one bit; both indices move on round the ring.
    std::uint32_t step() {
        r[f] += r[b];
        const std::uint32_t output = r[f] >> 1;
        f = (f + 1) % 31;
        b = (b + 1) % 31;
        return output;
    }

private:
    std::uint32_t r[31];
    int f = 3;
    int b = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: described_rand COUNT\n");
        return 2;
    }
    const long count = std::strtol(argv[1], nullptr, 10);
    described_rand sequence;
    // Step 5: each step after those is one value; step 6: its draw.
    for (long n = 0; n < count; ++n) {
        const std::uint32_t value = sequence.step();
        std::printf("%ld %lu %a\n", n, static_cast<unsigned long>(value), value / 2147483648.0);
    }
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
