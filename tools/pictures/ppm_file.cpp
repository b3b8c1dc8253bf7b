/*
 * Writes a P6 header, then the samples straight from memory, one byte each as maxval 255 allows,
 * and commits the file last.
 */
#include "pictures/ppm_file.h"

#include <string>

#include "files/output_file.h"

void write_ppm_file(const rgb_picture& picture, const std::string& path) {
    output_file file(path);
    std::ostream& out = file.stream();
    out << "P6\n" << picture.width << ' ' << picture.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(picture.values.data()),
              static_cast<std::streamsize>(picture.values.size()));
    file.commit();
}
