#include "pictures/png_reader.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "pictures/libpng_call.h"
#include "pictures/picture_error.h"

namespace {

// Deflate gives at most 1032 bytes for each byte it reads (a match of 258
// bytes in two bits), so a file of L bytes holds at most 1032 L bytes of
// image data, whatever its chunks.
constexpr std::uint64_t deflate_most_per_byte = 1032;

// What libpng's callbacks read from and leave behind. They are called from
// within libpng, and may fail only by png_error, which jumps back over
// libpng's frames to call_libpng: they hold nothing with a destructor, and
// keep what went wrong in fixed storage.
struct png_input {
    const unsigned char* bytes;
    std::size_t length;
    std::size_t at = 0;          // the next byte that libpng reads
    bool truncated = false;      // libpng asked for bytes beyond the last
    bool out_of_memory = false;  // an allocation of libpng's own failed
    char chunk[5] = "";          // the chunk that a truncation cut, where known
    char message[200] = "";      // libpng's first error
};

void read_bytes(png_structp png, png_bytep into, std::size_t count) {
    auto* const input = static_cast<png_input*>(png_get_io_ptr(png));
    if (count > input->length - input->at) {
        input->truncated = true;
        const png_uint_32 state = png_get_io_state(png);
        if ((state & (PNG_IO_CHUNK_DATA | PNG_IO_CHUNK_CRC)) != 0) {
            const png_uint_32 type = png_get_io_chunk_type(png);
            for (int k = 0; k < 4; ++k)
                input->chunk[k] = static_cast<char>((type >> (24 - 8 * k)) & 0xff);
        } else if ((state & PNG_IO_SIGNATURE) != 0) {
            std::memcpy(input->chunk, "sig", 4);
        }
        png_error(png, "truncated");
    }
    std::memcpy(into, input->bytes + input->at, count);
    input->at += count;
}

void on_error(png_structp png, png_const_charp message) {
    auto* const input = static_cast<png_input*>(png_get_error_ptr(png));
    if (input->message[0] == '\0')
        std::snprintf(input->message, sizeof input->message, "%s", message);
    png_longjmp(png, 1);
}

// What libpng warns of (an ancillary chunk it skips, a colour profile it
// doubts) changes no value that is read.
void on_warning(png_structp, png_const_charp) {}

png_voidp allocate(png_structp png, png_alloc_size_t size) {
    void* const memory = std::malloc(size);
    if (memory == nullptr) static_cast<png_input*>(png_get_mem_ptr(png))->out_of_memory = true;
    return memory;
}

void release(png_structp, png_voidp memory) { std::free(memory); }

// libpng's structures for one read, destroyed however the read ends.
class png_reading {
public:
    explicit png_reading(png_input& input)
        : png(png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &input, on_error, on_warning, &input,
                                       allocate, release)) {
        if (png != nullptr) info = png_create_info_struct(png);
    }
    ~png_reading() {
        if (png != nullptr)
            png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    }
    png_reading(const png_reading&) = delete;
    png_reading& operator=(const png_reading&) = delete;

    png_structp png;
    png_infop info = nullptr;
};

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

[[noreturn]] void fail(const png_input& input) {
    if (input.out_of_memory) throw std::bad_alloc();
    if (!input.truncated) throw picture_error(std::string("damaged PNG: ") + input.message);
    std::string what = "truncated PNG: it ends after " + std::to_string(input.length) +
                       (input.length == 1 ? " byte" : " bytes");
    if (std::strcmp(input.chunk, "sig") == 0) {
        what += ", inside the signature";
    } else if (is_letter(input.chunk[0]) && is_letter(input.chunk[1]) &&
               is_letter(input.chunk[2]) && is_letter(input.chunk[3])) {
        what += std::string(", inside its ") + input.chunk + " chunk";
    }
    throw picture_error(what);
}

// The header's fields that decide what the image data holds.
struct png_header {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bit_depth = 0;
    int channels = 0;  // in the file: 1 grey or palette, 2 grey and alpha, 3 RGB, 4 RGBA
    // After the transforms: what each row holds.
    int read_channels = 0;
    int read_depth = 0;
    std::size_t row_bytes = 0;
};

// Every PNG becomes 16-bit RGB rows, the layout of ppm_image's samples: a
// palette's colours and grey are expanded to RGB, alpha is left out, and 8
// bits are widened to 16 by repeating the byte (v becomes 257 v), which
// read_png undoes.
void set_transforms(png_structp png) {
    png_set_expand(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_set_expand_16(png);
    png_set_interlace_handling(png);
}

}  // namespace

bool starts_as_png(const unsigned char* bytes, std::size_t length) {
    return length >= 1 && length <= 8 && png_sig_cmp(bytes, 0, length) == 0;
}

ppm_image read_png(const unsigned char* bytes, std::size_t length) {
    png_input input{bytes, length};
    png_reading reading(input);
    if (reading.png == nullptr || reading.info == nullptr) {
        if (input.out_of_memory) throw std::bad_alloc();
        throw picture_error("libpng could not start");
    }
    png_structp const png = reading.png;
    png_infop const info = reading.info;
    png_set_read_fn(png, &input, read_bytes);

    png_header header;
    const bool header_read = call_libpng(png, [&] {
        png_read_info(png, info);
        header.width = png_get_image_width(png, info);
        header.height = png_get_image_height(png, info);
        header.bit_depth = png_get_bit_depth(png, info);
        header.channels = png_get_channels(png, info);
        set_transforms(png);
        png_read_update_info(png, info);
        header.read_channels = png_get_channels(png, info);
        header.read_depth = png_get_bit_depth(png, info);
        header.row_bytes = png_get_rowbytes(png, info);
    });
    if (!header_read) fail(input);
    const std::size_t width = header.width;
    const std::size_t height = header.height;
    if (header.read_channels != 3 || header.read_depth != 16 || header.row_bytes != 6 * width)
        throw picture_error("libpng read the PNG other than as 16-bit RGB");

    // A header that asks for more image data than the file can hold, even
    // at deflate's best, is refused before the picture's storage is made.
    // libpng holds width and height to 1000000 each (its default limits),
    // so the bits stay below 2^46.
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * height;
    const std::uint64_t least_data =
        (pixels * static_cast<std::uint64_t>(header.channels * header.bit_depth) + 7) / 8;
    if (least_data > deflate_most_per_byte * length)
        throw picture_error("damaged PNG: " + std::to_string(width) + " x " +
                            std::to_string(height) + " pixels take at least " +
                            std::to_string(least_data) + " bytes of image data, more than its " +
                            std::to_string(length) + " bytes can hold");

    ppm_image image;
    image.width = width;
    image.height = height;
    image.maxval = header.bit_depth == 16 ? 65535 : 255;
    image.samples.resize(3 * pixels);
    std::vector<png_bytep> rows(height);
    for (std::size_t y = 0; y < height; ++y)
        rows[y] = reinterpret_cast<png_bytep>(&image.samples[image.first_sample(0, y)]);
    png_bytepp const row_pointers = rows.data();
    const bool image_read = call_libpng(png, [&] {
        png_read_image(png, row_pointers);
        png_read_end(png, nullptr);
    });
    if (!image_read) fail(input);
    if (input.at != length)
        throw picture_error("more after the PNG's last chunk (IEND): byte " +
                            std::to_string(input.at + 1) + " of " + std::to_string(length) +
                            " (a file holds one picture)");

    // The rows hold each value as PNG stores it, most significant byte first.
    const unsigned widened = image.maxval == 255 ? 257 : 1;
    for (std::uint16_t& sample : image.samples) {
        unsigned char stored[2];
        std::memcpy(stored, &sample, 2);
        sample = static_cast<std::uint16_t>((stored[0] << 8 | stored[1]) / widened);
    }
    return image;
}
