#pragma once
// The byte's variance of byte_moments_of for the many channels of a
// picture, sooner. Where the samples' mean spreads over much of a step of
// the byte or more, the variance is near a smooth function of the smooth
// byte, 256 sqrt(mean), and of the logarithm of the spread: how it depends
// on where the mean falls between two edges is of the order of
// exp(-2 pi^2 w^2) for a spread of w steps (1e-6 at 0.84).
// There it is read from a table of that function, made when the program was
// built (byte_variance_grid.h); elsewhere it is byte_moments_of's own. See
// docs/design.md, "Is a port right when its random numbers differ?".

// byte_moments_of(mean, variance_of_mean).variance, within 0.15% of it or of
// a twelfth of a step squared, whichever is larger: below a twelfth, where a
// byte's variance is never taken, the table is not exact.
double table_byte_variance(double mean, double variance_of_mean);
