/*
 * Turns raw RGBA pixels into the bytes of a TIFF file by letting libtiff write a temporary file
 * and reading that back.
 */
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/Golden.h"

// TIFF files as particle editors write their textures (RGBA, alpha not multiplied in), written with
// libtiff itself.
namespace tifffixtures {

// The pixel vector must hold width * height * 4 bytes, top row first; its size isn't checked.
// Returns an empty vector if the file can't be opened for writing.
inline std::vector<uint8_t> encode(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba,
                                   uint16_t compression = COMPRESSION_NONE) {
    std::string path = testsupport::freshTempDir("tiff_fixture") + "f.tiff";
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff) return {};
    uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    // The whole image forms a single strip, filled row by row below.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
    for (uint32_t y = 0; y < height; ++y)
        TIFFWriteScanline(tiff, const_cast<uint8_t*>(rgba.data() + y * width * 4), y, 0);
    // Closing writes out the directory and pending data, so it must come before the read.
    TIFFClose(tiff);
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

}  // namespace tifffixtures
