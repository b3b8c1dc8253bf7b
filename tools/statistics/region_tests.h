#pragma once
// Where two renderers' pictures differ by more than chance: a test of every
// square of a grid, for grids of 4 pixels a side, 8, 16 and so on to one
// square that holds the whole picture, each channel on its own. A region's test sets the mean
// difference of its pixels' values against the variance of that mean, a Welch t-test whose degrees
// of freedom follow from those of each pixel's variance (Welch-Satterthwaite). The family-wise
// significance is shared equally between the sizes, and within a size between its tests
// (Bonferroni), so that the chance of any false alarm at all is at most the significance, as far
// as each test's p is what the model makes it. See
// docs/design.md, "Is a port right when its random numbers differ?".

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

// One channel of one pixel as the test takes it.
struct channel_evidence {
    double difference = 0;  // theirs minus ours, on the scale of 255
    double variance = 0;    // of that difference, estimated
    // The estimate's own uncertainty: its square over its degrees of
    // freedom; 0 for a variance known exactly.
    double variance_error = 0;
};
using pixel_evidence = std::array<channel_evidence, 3>;  // red, green, blue

// A region's test of one channel.
struct channel_test {
    double mean_difference = 0;  // over the region's pixels, on the scale of 255
    double deviation = 0;        // the standard error of that mean
    double degrees = 0;          // of freedom; infinite where the variance is exact
    // Student's t's p, kept where the test may be significant (its adjusted
    // p below 1) and in the region that nearest() gives; p() works it out
    // where it is not kept.
    std::optional<double> kept_p;
    double adjusted = 1;  // p times the tests it stands among, at most 1

    double p() const;  // two-sided, of this test alone
    // |t|, the mean difference over its standard error (infinite for a
    // difference without spread). The normal law's two-sided p there is a
    // bound below p(): Student's t is the normal over a random scale whose
    // square has mean 1 (docs/design.md, "Is a port right ...", the regions).
    double distance() const;
};

// A square region, its last row and column cut by the picture's edge.
struct region {
    std::size_t x_first, x_last, y_first, y_last;  // inclusive
    std::size_t side;                              // before the cut
    std::array<channel_test, 3> channels;

    // The channel of the smallest adjusted p, and of those, of the smallest p.
    std::size_t strongest_channel() const;
    // The smallest adjusted p of the three.
    double adjusted() const;
    // The smallest p of the three, and the largest distance.
    double least_p() const;
    double farthest() const;
};

struct region_level {
    std::size_t side;                                       // pixels
    std::size_t columns, rows;                              // of regions
    std::vector<region> regions;                            // row by row
    const region& at(std::size_t x, std::size_t y) const {  // the one holding pixel (x, y)
        return regions[(y / side) * columns + x / side];
    }
};

struct region_verdict {
    double significance;               // family-wise
    std::size_t tests;                 // over every size and channel
    std::vector<region_level> levels;  // from the finest; the last is the whole picture

    const region& whole() const { return levels.back().regions.front(); }
    bool differs() const;
    // The regions of every size below the significance.
    std::size_t differing_regions() const;
    // Up to `most` regions below the significance, none overlapping
    // another: the smallest first, and within a size the most significant
    // first. Where none is below it, the one region nearest to it (the
    // finest, where several are as near).
    std::vector<region> most_significant(std::size_t most) const;
    // The region nearest to differing: of the least adjusted p, then of the
    // least p, then the first (the finest), its p worked out.
    region nearest() const;
};

// The evidence of every pixel, gathered into the finest regions as it comes.
class region_tests {
public:
    static constexpr std::size_t finest_side = 4;

    region_tests(std::size_t width, std::size_t height);

    // Threads may add at once pixels of different finest regions: rows in
    // different bands of finest_side rows, for instance.
    void add(std::size_t x, std::size_t y, const pixel_evidence& evidence);

    // The tests of every region, at family-wise `significance`, once every
    // pixel has been added.
    region_verdict verdict(double significance) const;

private:
    struct sums {
        std::array<double, 3> difference{}, variance{}, variance_error{};
        std::size_t pixels = 0;
        void add(const sums& other);
    };
    static channel_test test_of(const sums& s, std::size_t channel);

    std::size_t width, height;
    std::size_t columns, rows;  // of the finest regions
    std::vector<sums> finest;
};
