// compare reads a PNG as libpng reads it: every colour type and depth
// gives the RGB values it stands for, exactly, on the maxval of its depth
// (65535 at 16 bits, else 255); alpha and gamma change no value; and a file
// that is cut, damaged or followed by more is refused with one line. The
// files are written here with libpng itself. The format is told by the
// first bytes, however they arrive.

#include "pictures/png_reader.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "pictures/libpng_call.h"
#include "pictures/picture_error.h"
#include "pictures/picture_reader.h"
#include "pictures/ppm_reader.h"

namespace {

// A PNG to write: its samples as the file stores them, a channel a value
// (a palette index for a palette), rows from the top.
struct png_fixture {
    png_uint_32 width = 1;
    png_uint_32 height = 1;
    int bit_depth = 8;
    int colour_type = PNG_COLOR_TYPE_RGB;
    std::vector<std::uint16_t> values;
    std::vector<png_color> palette;
    std::vector<png_byte> palette_alpha;  // a tRNS chunk for a palette
    // Works only for an RGB fixture with at least one pixel, since encode takes the colour from
    // values[0], values[1] and values[2].
    bool transparent_colour = false;      // a tRNS chunk naming the first pixel's colour
    bool interlaced = false;
    double gamma = 0;  // a gAMA chunk where above 0
};

// Called by libpng for each piece of output. The pointer given to png_set_write_fn comes back
// through png_get_io_ptr and must be a std::string that lives until the writing is over.
void append_bytes(png_structp png, png_bytep data, std::size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), length);
}

// Writes the fixture to memory and returns the file's bytes. The samples are laid out as rows of
// bytes first, then all the writing calls run inside one call_libpng. The values must fill width x
// height x channels, or the row pointers would lead past the end of rows.
std::string encode(const png_fixture& f) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::string bytes;
    png_set_write_fn(png, &bytes, append_bytes, nullptr);

    // Grey and palette pictures fall to the last case, one value a pixel: a grey level or an
    // index.
    const png_uint_32 channels = f.colour_type == PNG_COLOR_TYPE_RGB          ? 3
                                 : f.colour_type == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                                 : f.colour_type == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                              : 1;
    // One byte a value at 8 bits or fewer (packed by libpng), two at 16,
    // the most significant first.
    const std::size_t per_row = f.width * channels;
    std::vector<png_byte> rows;
    for (const std::uint16_t value : f.values) {
        // 258 at 16 bits becomes the bytes 1 and 2; at 8 bits or fewer only the low byte is kept,
        // so a value must fit the depth.
        if (f.bit_depth == 16) rows.push_back(static_cast<png_byte>(value >> 8));
        rows.push_back(static_cast<png_byte>(value & 0xff));
    }
    std::vector<png_bytep> row_pointers;
    const std::size_t row_bytes = per_row * (f.bit_depth == 16 ? 2 : 1);
    // The pointers are taken once rows is complete, because a later push_back could move its
    // storage and leave them dangling. For 9 x 9 RGB at 16 bits a row is 27 values, so they lie 54
    // bytes apart.
    for (png_uint_32 y = 0; y < f.height; ++y) row_pointers.push_back(&rows[y * row_bytes]);

    png_color_16 transparent{};
    // libpng's default error handling leaves a failed call by longjmp, which runs no destructors.
    // Objects that own memory, such as rows and row_pointers, therefore belong outside the lambda.
    const bool written = call_libpng(png, [&] {
        png_set_IHDR(png, info, f.width, f.height, f.bit_depth, f.colour_type,
                     f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (!f.palette.empty())
            png_set_PLTE(png, info, f.palette.data(), static_cast<int>(f.palette.size()));
        if (!f.palette_alpha.empty())
            png_set_tRNS(png, info, f.palette_alpha.data(),
                         static_cast<int>(f.palette_alpha.size()), nullptr);
        if (f.transparent_colour) {
            transparent.red = f.values[0];
            transparent.green = f.values[1];
            transparent.blue = f.values[2];
            png_set_tRNS(png, info, nullptr, 0, &transparent);
        }
        if (f.gamma > 0) png_set_gAMA(png, info, f.gamma);
        png_write_info(png, info);
        // The rows hold one value a byte, and without this libpng would take them as packed
        // already. With it, the 2-bit indices 3, 2, 1, 0 go out as the single byte 0xE4.
        if (f.bit_depth < 8) png_set_packing(png);
        png_write_image(png, row_pointers.data());
        png_write_end(png, nullptr);
    });
    // Reached whether or not the writing succeeded, so the structures are released in both cases.
    png_destroy_write_struct(&png, &info);
    // An EXPECT, because gtest's ASSERT macros return without a value and cannot stand in a
    // function that returns a string. After a failure the caller still gets the bytes written so
    // far.
    EXPECT_TRUE(written) << "libpng could not write the fixture";
    return bytes;
}

ppm_image read(const std::string& bytes) {
    return read_png(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// The message read_png gives, or "" when it reads a picture.
std::string error_of(const std::string& bytes) {
    // Only a picture_error becomes text; an exception of another type passes through and fails the
    // test that called.
    try {
        read(bytes);
    } catch (const picture_error& error) {
        return error.what();
    }
    return "";
}

// The samples expected are three a pixel whatever the file's colour type, so a grey or palette
// file has more of them than values, and an RGBA file fewer.
struct reading_case {
    const char* label;
    png_fixture file;
    unsigned maxval;
    std::vector<std::uint16_t> samples;  // red, green, blue for each pixel
};

// Sets what every case needs; the palette, transparency, interlacing and gamma keep their defaults
// until a test changes them on the result.
png_fixture fixture(png_uint_32 width, png_uint_32 height, int depth, int type,
                    std::vector<std::uint16_t> values) {
    png_fixture f;
    f.width = width;
    f.height = height;
    f.bit_depth = depth;
    f.colour_type = type;
    f.values = std::move(values);
    return f;
}

// A 9 x 9 picture, so that interlacing's seven passes each hold pixels.
std::vector<std::uint16_t> pattern(std::size_t values, unsigned maxval) {
    std::vector<std::uint16_t> result;
    // The large step sets neighbouring values far apart, so that misplaced pixels or channels
    // show, and the remainder keeps each within 0 to maxval. With maxval 255 the first four are 0,
    // 239, 222 and 206; with 65535 they are 0, 7919, 15838 and 23758.
    for (std::size_t k = 0; k < values; ++k)
        result.push_back(static_cast<std::uint16_t>((k * 7919 + k / 3) % (maxval + 1)));
    return result;
}

TEST(png_reader, reads_every_colour_type_as_the_rgb_it_stands_for) {
    png_fixture interlaced_8 = fixture(9, 9, 8, PNG_COLOR_TYPE_RGB, pattern(243, 255));
    interlaced_8.interlaced = true;
    png_fixture interlaced_16 = fixture(9, 9, 16, PNG_COLOR_TYPE_RGB, pattern(243, 65535));
    interlaced_16.interlaced = true;

    png_fixture palette = fixture(3, 1, 8, PNG_COLOR_TYPE_PALETTE, {2, 0, 1});
    palette.palette = {{10, 20, 30}, {40, 50, 60}, {255, 0, 128}};
    // Shorter than the palette on purpose: entries without an alpha are opaque, so pixels of both
    // sorts are read.
    palette.palette_alpha = {0, 128};  // the first two entries partly or wholly transparent
    // Only the index is 2 bits deep; the palette's colours are 8-bit, so the maxval is 255 and
    // nothing is scaled. Index 3 gives 250, 251, 252.
    png_fixture palette_2_bits = fixture(4, 1, 2, PNG_COLOR_TYPE_PALETTE, {3, 2, 1, 0});
    palette_2_bits.palette = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {250, 251, 252}};

    png_fixture transparent_colour =
        fixture(2, 1, 16, PNG_COLOR_TYPE_RGB, {1000, 2000, 3000, 4, 5, 6});
    // Names 1000, 2000, 3000, the first pixel's colour, as transparent; that pixel must still come
    // back with these values.
    transparent_colour.transparent_colour = true;
    // A file gamma would change every middle value if it were applied.
    png_fixture with_gamma = fixture(2, 1, 8, PNG_COLOR_TYPE_RGB, {0, 64, 128, 200, 254, 255});
    with_gamma.gamma = 1.0;

    const std::vector<std::uint16_t> interlaced_8_values = interlaced_8.values;
    const std::vector<std::uint16_t> interlaced_16_values = interlaced_16.values;
    const reading_case cases[] = {
        {"8-bit RGB",
         fixture(2, 1, 8, PNG_COLOR_TYPE_RGB, {0, 1, 128, 254, 255, 7}),
         255,
         {0, 1, 128, 254, 255, 7}},
        // Each value's two bytes differ, so that a swap of them shows.
        {"16-bit RGB",
         fixture(2, 1, 16, PNG_COLOR_TYPE_RGB, {1, 256, 258, 65535, 0, 12345}),
         65535,
         {1, 256, 258, 65535, 0, 12345}},
        {"8-bit RGB, interlaced", interlaced_8, 255, interlaced_8_values},
        {"16-bit RGB, interlaced", interlaced_16, 65535, interlaced_16_values},
        {"8-bit RGBA: the alpha left out, transparent or not",
         fixture(2, 1, 8, PNG_COLOR_TYPE_RGB_ALPHA, {10, 20, 30, 0, 200, 100, 50, 128}),
         255,
         {10, 20, 30, 200, 100, 50}},
        {"16-bit RGBA",
         fixture(1, 1, 16, PNG_COLOR_TYPE_RGB_ALPHA, {513, 1027, 65535, 1}),
         65535,
         {513, 1027, 65535}},
        {"a transparent colour changes nothing",
         transparent_colour,
         65535,
         {1000, 2000, 3000, 4, 5, 6}},
        {"8-bit grey: the grey in every channel",
         fixture(2, 1, 8, PNG_COLOR_TYPE_GRAY, {0, 77}),
         255,
         {0, 0, 0, 77, 77, 77}},
        {"16-bit grey",
         fixture(1, 1, 16, PNG_COLOR_TYPE_GRAY, {40000}),
         65535,
         {40000, 40000, 40000}},
        {"1-bit grey: 0 and full",
         fixture(2, 1, 1, PNG_COLOR_TYPE_GRAY, {1, 0}),
         255,
         {255, 255, 255, 0, 0, 0}},
        {"2-bit grey: v of 3 as 85 v of 255",
         fixture(2, 1, 2, PNG_COLOR_TYPE_GRAY, {1, 2}),
         255,
         {85, 85, 85, 170, 170, 170}},
        {"4-bit grey: v of 15 as 17 v of 255",
         fixture(2, 1, 4, PNG_COLOR_TYPE_GRAY, {1, 14}),
         255,
         {17, 17, 17, 238, 238, 238}},
        {"8-bit grey and alpha",
         fixture(1, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, {99, 0}),
         255,
         {99, 99, 99}},
        {"a palette: each entry's colour, its transparency left out",
         palette,
         255,
         {255, 0, 128, 10, 20, 30, 40, 50, 60}},
        {"a palette of 2 bits", palette_2_bits, 255, {250, 251, 252, 7, 8, 9, 4, 5, 6, 1, 2, 3}},
        {"a gamma chunk is not applied", with_gamma, 255, {0, 64, 128, 200, 254, 255}},
    };
    for (const reading_case& c : cases) {
        SCOPED_TRACE(c.label);
        const ppm_image image = read(encode(c.file));
        EXPECT_EQ(image.width, c.file.width);
        EXPECT_EQ(image.height, c.file.height);
        EXPECT_EQ(image.maxval, c.maxval);
        // Comparing whole vectors checks the length too, so an alpha left among the samples would
        // fail here.
        EXPECT_EQ(image.samples, c.samples);
    }
}

// A chunk of a PNG in the file: where it starts, its length and type.
struct chunk_at {
    std::size_t start;  // of its length field
    std::uint32_t length;
    std::string type;
};

// Reads the four bytes from `at`, most significant first: 0, 0, 0, 13 give 13. The cast matters
// where char is signed: a byte above 0x7f would otherwise set all the higher bits.
std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t k = at; k < at + 4; ++k)
        value = value << 8 | static_cast<unsigned char>(bytes[k]);
    return value;
}

// Walks the chunks from just after the 8-byte signature. Each takes 12 bytes beside its data: 4 of
// length, 4 of type and 4 of CRC. IHDR starts at 8 with 13 bytes of data, so the next chunk starts
// at 33. The lengths are taken as they stand, so the bytes must be a well-formed PNG.
std::vector<chunk_at> chunks_of(const std::string& bytes) {
    std::vector<chunk_at> chunks;
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        const std::uint32_t length = big_endian(bytes, at);
        chunks.push_back({at, length, bytes.substr(at + 4, 4)});
        at += 12 + length;
    }
    return chunks;
}

// Returns the first chunk of the type, as a reference into `chunks`, which must outlive it.
const chunk_at& chunk_named(const std::vector<chunk_at>& chunks, const std::string& type) {
    for (const chunk_at& chunk : chunks)
        if (chunk.type == type) return chunk;
    throw std::logic_error("no " + type + " chunk");
}

// Sets the chunk's CRC right for its type and data as they are now.
void mend_crc(std::string& bytes, const chunk_at& chunk) {
    // The CRC covers the type and the data but not the length field, hence the start 4 bytes in
    // and the 4 added to the length.
    const auto* const data = reinterpret_cast<const Bytef*>(bytes.data() + chunk.start + 4);
    const uLong crc = crc32(crc32(0, nullptr, 0), data, 4 + chunk.length);
    for (std::size_t k = 0; k < 4; ++k)
        bytes[chunk.start + 8 + chunk.length + k] = static_cast<char>((crc >> (24 - 8 * k)) & 0xff);
}

// Overwrites four bytes in place: 1000000 goes in as 00 0F 42 40. The chunk's CRC no longer
// matches afterwards, until mend_crc is called.
void put_big_endian(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t k = 0; k < 4; ++k)
        bytes[at + k] = static_cast<char>((value >> (24 - 8 * k)) & 0xff);
}

TEST(png_reader, refuses_a_cut_damaged_or_extended_file_in_one_line) {
    const std::string good = encode(fixture(9, 9, 8, PNG_COLOR_TYPE_RGB, pattern(243, 255)));
    const std::vector<chunk_at> chunks = chunks_of(good);
    const chunk_at& header = chunk_named(chunks, "IHDR");
    const chunk_at& data = chunk_named(chunks, "IDAT");
    ASSERT_EQ(header.start, 8u);

    std::string header_crc = good;
    // Flips one bit of the stored CRC and leaves the data alone, so the checksum is the only thing
    // wrong.
    header_crc[header.start + 8 + header.length] ^= 1;
    std::string no_width = good;
    put_big_endian(no_width, header.start + 8, 0);
    // With the CRC right again, the refusal has to come from the width itself and not from the
    // checksum.
    mend_crc(no_width, header);
    // Compressed data that does not start as zlib's stream does.
    std::string bad_stream = good;
    // The first data byte of IDAT opens the zlib stream, and its low four bits are 8 for deflate;
    // the flip makes them 7. The first two bytes, read as one number, must be a multiple of 31.
    // Taking 1 from the first lowers that number by 256, which is no such multiple, so the header
    // check fails.
    bad_stream[data.start + 8] ^= 0x0f;
    mend_crc(bad_stream, data);
    // A header that asks for far more pixels than the file could hold.
    std::string huge = good;
    put_big_endian(huge, header.start + 8, 1000000);
    // The height follows the width's four bytes. At 8-bit RGB the picture would take 1000000 x
    // 1000000 x 3 bytes, the 3000000000000 of the message.
    put_big_endian(huge, header.start + 12, 1000000);
    mend_crc(huge, header);

    const std::string size = std::to_string(good.size());
    struct refusal {
        const char* label;
        std::string bytes;
        std::string message;
    };
    // A cut between two chunks gives the byte count alone, while a cut within one also names the
    // chunk. The end chunk has no data and so is 12 bytes long: dropping 12 removes it whole,
    // dropping 2 leaves half its CRC.
    const refusal cases[] = {
        {"inside the signature", good.substr(0, 5),
         "truncated PNG: it ends after 5 bytes, inside the signature"},
        {"after the header's chunk", good.substr(0, 8 + 25),
         "truncated PNG: it ends after 33 bytes"},
        {"inside the image data", good.substr(0, data.start + 8 + data.length / 2),
         "truncated PNG: it ends after " + std::to_string(data.start + 8 + data.length / 2) +
             " bytes, inside its IDAT chunk"},
        {"before the end chunk", good.substr(0, good.size() - 12),
         "truncated PNG: it ends after " + std::to_string(good.size() - 12) + " bytes"},
        {"inside the end chunk's CRC", good.substr(0, good.size() - 2),
         "truncated PNG: it ends after " + std::to_string(good.size() - 2) +
             " bytes, inside its IEND chunk"},
        {"a wrong CRC", header_crc, "damaged PNG: IHDR: CRC error"},
        {"a width of 0", no_width, "damaged PNG: Invalid IHDR data"},
        {"compressed data that is not", bad_stream, "damaged PNG: IDAT: incorrect header check"},
        {"more pixels than the bytes can hold", huge,
         "damaged PNG: 1000000 x 1000000 pixels take at least 3000000000000 bytes of image data, "
         "more than its " +
             size + " bytes can hold"},
        {"a second picture after the first", good + good,
         "more after the PNG's last chunk (IEND): byte " + std::to_string(good.size() + 1) +
             " of " + std::to_string(2 * good.size()) + " (a file holds one picture)"},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(error_of(c.bytes), c.message);
    }
    // The undamaged file reads without error, so each refusal above is due to its own change.
    EXPECT_EQ(error_of(good), "");
}

// Reads through read_picture, which picks the format itself, where `read` goes straight to the PNG
// reader.
ppm_image read_through(const std::string& bytes, bool size_known, std::size_t chunk) {
    memory_source source(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                         size_known, chunk);
    return read_picture(source);
}

std::string error_through(const std::string& bytes, bool size_known, std::size_t chunk) {
    try {
        read_through(bytes, size_known, chunk);
    } catch (const picture_error& error) {
        return error.what();
    }
    return "";
}

TEST(picture_reader, tells_png_from_ppm_by_the_first_bytes_however_they_arrive) {
    const png_fixture file = fixture(9, 9, 16, PNG_COLOR_TYPE_RGB, pattern(243, 65535));
    const std::string png = encode(file);
    // The same picture as a PPM, two bytes a value.
    std::string ppm = "P6\n9 9\n65535\n";
    for (const std::uint16_t value : file.values) {
        // Most significant byte first, as encode lays out its 16-bit rows: 7919 becomes 0x1E and
        // 0xEF.
        ppm += static_cast<char>(value >> 8);
        ppm += static_cast<char>(value & 0xff);
    }
    // 1, 3 and 7 are all below the signature's 8 bytes, so it arrives in pieces; SIZE_MAX sets no
    // limit.
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{7}, SIZE_MAX}) {
        // The size changes what the PPM reader can say of a short file. Knowing it, the reader
        // compares the 3 bytes with the 12 samples needed; otherwise it finds the end only by
        // reading up to it. Sample 3 is then the first one missing: pixel 1, red.
        for (const bool size_known : {true, false}) {
            SCOPED_TRACE(std::to_string(chunk) + " bytes at a time, size " +
                         (size_known ? "known" : "unknown"));
            for (const std::string& bytes : {png, ppm}) {
                const ppm_image image = read_through(bytes, size_known, chunk);
                EXPECT_EQ(image.width, 9u);
                EXPECT_EQ(image.maxval, 65535u);
                // Both files are held to the same values, so the two formats must agree with each
                // other as well.
                EXPECT_EQ(image.samples, file.values);
            }
            // The PPM reader still sees the whole input and its whole size.
            EXPECT_EQ(error_through("P6 4 1 255\n\001\002\003", size_known, chunk),
                      size_known ? "truncated: 4 x 1 pixels are 12 samples, but the 3 bytes after "
                                   "the header hold at most 3"
                                 : "truncated: it ends after 3 of 12 samples, before sample 3 (x=1 "
                                   "y=0, red)");
        }
    }

    const std::string signature = png.substr(0, 8);
    struct telling {
        const char* label;
        std::string bytes;
        std::string message;
    };
    // Bytes that match the signature as far as they go count as a cut PNG, even a single one. The
    // third case matches for four bytes, then has the line feed and carriage return the wrong way
    // round, so it goes to the PPM reader, whose message still shows the first two bytes. Empty
    // input goes there as well.
    const telling cases[] = {
        {"one byte of the signature", signature.substr(0, 1),
         "truncated PNG: it ends after 1 byte, inside the signature"},
        {"the whole signature alone", signature, "truncated PNG: it ends after 8 bytes"},
        {"a signature that parts from a PNG's", "\x89PNG\n\r\x1a\n" + png.substr(8),
         "wrong magic number byte 0x89 'P': not a PPM picture (P3 or P6)"},
        {"empty", "", "empty: not a PPM picture"},
        {"a short PPM", "P3", "truncated: it ends before the width"},
    };
    for (const telling& c : cases) {
        SCOPED_TRACE(c.label);
        // One byte at a time, so the format is never decided from a single full read.
        EXPECT_EQ(error_through(c.bytes, true, 1), c.message);
    }
}

}  // namespace
