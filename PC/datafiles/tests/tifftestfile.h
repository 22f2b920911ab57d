// TIFF files made for the import's tests and fuzz seeds: an 8-bit palette picture in one or
// more strips, with or without the private marker and header block, any tag left out, either
// byte order.
//
//   TiffFileSpec file;  file.width = 200;  file.length = 100;  file.pixels = ...;
//   std::vector<std::uint8_t> bytes = MakeTiffFile(file);
//
// The file: "II"/"MM", 42, the directory at 8 (entries in tag order), then the colour map, the
// strip table, the header block and the strips: each strip width x length / strips bytes, or
// with rows per strip its whole rows (the last strip what is left).
#pragma once
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct TiffFileSpec {
    std::uint32_t width = 0;
    std::uint32_t length = 0;
    std::vector<std::uint8_t> pixels;   // width x length, the first row first
    std::vector<std::uint16_t> colors;  // 768 values; empty: entry i is (i, 255 - i, i / 2) * 257
    std::uint32_t strips = 1;
    bool bigEndian = false;
    bool longSides = false;        // width and length as LONG values
    bool marker = false;           // tag 32768 "OT"
    std::string header;            // the private header block's text (padded to 40960 bytes)
    std::set<std::uint16_t> omit;  // tags left out
    std::uint16_t compression = 1;
    std::uint32_t rowsPerStrip = 0;  // set: tag 278 and strips of whole rows (`strips` ignored)
};

inline std::vector<std::uint8_t> MakeTiffFile(const TiffFileSpec& spec) {
    std::vector<std::uint8_t> f;
    auto put16 = [&](std::uint32_t v) {
        if (spec.bigEndian) {
            f.push_back(static_cast<std::uint8_t>(v >> 8));
            f.push_back(static_cast<std::uint8_t>(v));
        } else {
            f.push_back(static_cast<std::uint8_t>(v));
            f.push_back(static_cast<std::uint8_t>(v >> 8));
        }
    };
    auto put32 = [&](std::uint32_t v) {
        if (spec.bigEndian) {
            put16(v >> 16);
            put16(v & 0xffff);
        } else {
            put16(v & 0xffff);
            put16(v >> 16);
        }
    };
    struct Entry {
        std::uint16_t tag, type;
        std::uint32_t count, value;  // a SHORT value stands in the field's first two bytes
    };
    const bool withHeader = !spec.header.empty();
    const std::size_t pixelCount = static_cast<std::size_t>(spec.width) * spec.length;
    const std::uint32_t rps = spec.rowsPerStrip;
    const std::uint32_t strips = rps != 0 ? (spec.length + rps - 1) / rps : spec.strips;
    const std::uint32_t share =
        static_cast<std::uint32_t>(rps != 0 ? std::size_t{rps} * spec.width : pixelCount / strips);
    // Strip k's bytes: an even share, or its rows (the last strip what is left).
    auto stripBytes = [&](std::uint32_t k) -> std::uint32_t {
        if (rps == 0) return share;
        const std::uint32_t rows = std::min(rps, spec.length - k * rps);
        return rows * spec.width;
    };

    std::vector<Entry> entries;
    auto add = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                   std::uint32_t value) {
        if (!spec.omit.count(tag)) entries.push_back({tag, type, count, value});
    };
    // Offsets after the directory.
    std::uint32_t n = 0;
    for (std::uint16_t tag : {256, 257, 258, 259, 262, 273, 277, 279, 320})
        n += spec.omit.count(tag) ? 0 : 1;
    n += rps != 0 ? 1 : 0;
    n += spec.marker ? 1 : 0;
    n += withHeader ? 1 : 0;
    const std::uint32_t mapAt = 8 + 2 + 12 * n + 4;
    const std::uint32_t tableAt = mapAt + 1536;
    const std::uint32_t countsAt = tableAt + 4 * strips;
    const std::uint32_t headerAt = countsAt + 4 * strips;
    const std::uint32_t pixelsAt = headerAt + (withHeader ? 40960 : 0);

    add(256, spec.longSides ? 4 : 3, 1, spec.width);
    add(257, spec.longSides ? 4 : 3, 1, spec.length);
    add(258, 3, 1, 8);
    add(259, 3, 1, spec.compression);
    add(262, 3, 1, 3);
    add(273, 4, strips, strips == 1 ? pixelsAt : tableAt);
    add(277, 3, 1, 1);
    if (rps != 0) add(278, 4, 1, rps);
    add(279, 4, strips, strips == 1 ? stripBytes(0) : countsAt);
    add(320, 3, 768, mapAt);
    if (spec.marker) add(32768, 7, 2, 0);
    if (withHeader) add(32769, 4, 1, headerAt);

    f.push_back(spec.bigEndian ? 'M' : 'I');
    f.push_back(spec.bigEndian ? 'M' : 'I');
    put16(42);
    put32(8);
    put16(static_cast<std::uint32_t>(entries.size()));
    for (const Entry& e : entries) {
        put16(e.tag);
        put16(e.type);
        put32(e.count);
        if (e.tag == 32768) {
            f.insert(f.end(), {'O', 'T', 0, 0});
        } else if (e.type == 3 && e.count == 1) {
            put16(e.value);
            put16(0);
        } else {
            put32(e.value);
        }
    }
    put32(0);
    f.resize(mapAt, 0);
    for (std::uint32_t i = 0; i < 768; ++i) {
        const std::uint32_t c = i % 256;
        const std::uint32_t v = !spec.colors.empty() ? spec.colors[i]
                                : i < 256            ? c * 257
                                : i < 512            ? (255 - c) * 257
                                                     : (c / 2) * 257;
        put16(v);
    }
    for (std::uint32_t k = 0; k < strips; ++k) put32(pixelsAt + share * k);
    for (std::uint32_t k = 0; k < strips; ++k) put32(stripBytes(k));
    if (withHeader) {
        f.insert(f.end(), spec.header.begin(), spec.header.end());
        f.resize(pixelsAt, 0);
    }
    f.insert(f.end(), spec.pixels.begin(), spec.pixels.end());
    return f;
}
