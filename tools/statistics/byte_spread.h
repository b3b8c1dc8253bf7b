#pragma once
// How far one channel's byte would move if its pixel were rendered again
// from other random numbers: what lies between a pixel's samples and the
// value that a picture holds (the gamma, the clamp and the quantisation),
// applied to the spread of the samples' mean.
//
// The byte is 256 * sqrt(mean), clamped and truncated, so it is at least b
// exactly when the mean is at least (b / 256)^2, for b from 1 to 255. With
// the mean taken as normal, of the samples' mean and of the variance of that
// mean, each of those events has a normal tail's probability, and the
// byte's mean and variance follow from them exactly: the byte is the count
// of the events that hold. See docs/design.md, "Is a port right when its
// random numbers differ?".

struct byte_moments {
    double mean = 0;      // on the scale of 255
    double variance = 0;  // of the byte, in steps squared
};

// The byte's moments for a channel whose samples' mean is `mean` (linear,
// before the gamma) and the variance of that mean `variance_of_mean` (the
// samples' variance over their count). A variance of 0, or a mean or
// variance that is not finite, gives the byte that the mean itself writes,
// with no spread.
byte_moments byte_moments_of(double mean, double variance_of_mean);
