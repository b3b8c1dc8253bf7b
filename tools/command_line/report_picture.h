#pragma once
// A picture that a comparison draws for a person to look at (where two
// pictures differ, or where they differ by more than chance), written whole
// or not at all, as render writes its own, even when a stop signal comes
// meanwhile.

#include <functional>
#include <string>

#include "pictures/difference_picture.h"

// Makes the picture and writes it to `path`, in the format that its name
// asks for (PNG for .png, raw PPM otherwise). From here on SIGINT, SIGTERM
// and SIGPIPE are noted rather than fatal, so that the temporary file is
// removed before the process ends by the signal; until here there is
// nothing to remove, and they end it at once. Gives whether it was written;
// where it was not, one line on standard error says why, and names the
// picture as `what` ("the difference picture").
//
// The picture and its PNG take memory beyond the pictures compared: running
// out of it is reported as a failure to write it, with nothing allocated
// for the report, and the temporary file is gone by then.
bool write_report_picture(const std::function<rgb_picture()>& make, const std::string& path,
                          const char* what);
