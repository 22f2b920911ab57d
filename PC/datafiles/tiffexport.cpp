#include "PC/datafiles/tiffexport.h"

#include <cstring>

#include "PC/datafiles/replacingfile.h"
#include "PC/graphics/device/grdevice.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/messages.h"
#include "System/debug.h"

namespace {

enum TiffType : std::uint16_t { kAscii = 2, kShort = 3, kLong = 4, kRational = 5 };

constexpr std::uint32_t kDirectoryOffset = 8;
constexpr std::uint16_t kEntryCount = 18;
constexpr std::uint32_t kValueAreaStart = 512;
constexpr std::int32_t kStrips = kScreenHeight / TiffExport::kRowsPerStrip;
constexpr std::uint32_t kStripBytes = kScreenWidth * TiffExport::kRowsPerStrip;

// The header block as it is built: the directory grows from offset 10, the value area from 512.
// A value that would not fit marks the block overrun; nothing is written past its end.
class HeaderBlock {
public:
    HeaderBlock() : bytes_(TiffExport::kMaxHeaderBytes, 0) {
        Put16(0, 0x4949);
        Put16(2, 42);
        Put32(4, kDirectoryOffset);
        Put16(kDirectoryOffset, kEntryCount);
    }

    // One entry of count 1 with its value in the entry.
    void PutShortEntry(std::uint16_t tag, std::uint16_t value) {
        Entry(tag, kShort, 1);
        Put16(entry_ + 8, value);
        entry_ += 12;
    }
    void PutLongEntry(std::uint16_t tag, std::uint32_t value) {
        Entry(tag, kLong, 1);
        Put32(entry_ + 8, value);
        entry_ += 12;
    }
    // A text with its terminating zero: in the entry when it fits in four bytes.
    void PutTextEntry(std::uint16_t tag, const std::string& text) {
        const auto count = static_cast<std::uint32_t>(text.size() + 1);
        Entry(tag, kAscii, count);
        if (count <= 4) {
            std::memcpy(&bytes_[entry_ + 8], text.c_str(), count);
        } else if (const std::size_t at = Reserve(count); at != 0) {
            std::memcpy(&bytes_[at], text.c_str(), count);
            Put32(entry_ + 8, static_cast<std::uint32_t>(at));
        }
        entry_ += 12;
    }
    // Values in the value area; answers where they start (0 after an overrun).
    std::size_t PutArrayEntry(std::uint16_t tag, TiffType type, std::uint32_t count,
                              std::size_t bytes) {
        Entry(tag, type, count);
        const std::size_t at = Reserve(bytes);
        Put32(entry_ + 8, static_cast<std::uint32_t>(at));
        entry_ += 12;
        return at;
    }
    void PutRationalEntry(std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator) {
        if (const std::size_t at = PutArrayEntry(tag, kRational, 1, 8); at != 0) {
            Put32(at, numerator);
            Put32(at + 4, denominator);
        }
    }

    void Put16(std::size_t at, std::uint16_t v) {
        bytes_[at] = static_cast<std::uint8_t>(v);
        bytes_[at + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    void Put32(std::size_t at, std::uint32_t v) {
        Put16(at, static_cast<std::uint16_t>(v));
        Put16(at + 2, static_cast<std::uint16_t>(v >> 16));
    }

    // The block up to the end of its value area; empty after an overrun.
    std::vector<std::uint8_t> Finish() {
        Put32(entry_, 0);  // no next directory
        if (overrun_) return {};
        bytes_.resize(valueEnd_);
        return std::move(bytes_);
    }
    std::size_t ValueEnd() const { return valueEnd_; }

private:
    void Entry(std::uint16_t tag, TiffType type, std::uint32_t count) {
        Put16(entry_, tag);
        Put16(entry_ + 2, type);
        Put32(entry_ + 4, count);
    }
    // Room for bytes (padded to even) in the value area.
    std::size_t Reserve(std::size_t bytes) {
        const std::size_t padded = (bytes + 1) & ~std::size_t{1};
        if (overrun_ || padded > bytes_.size() - valueEnd_) {
            overrun_ = true;
            return 0;
        }
        const std::size_t at = valueEnd_;
        valueEnd_ += padded;
        return at;
    }

    std::vector<std::uint8_t> bytes_;
    std::size_t entry_ = kDirectoryOffset + 2;
    std::size_t valueEnd_ = kValueAreaStart;
    bool overrun_ = false;
};

bool WriteFailed(ReplacingFile& file) {
    SayError("%s", file.WriteErrorText());
    file.Discard();
    return false;
}

}  // namespace

std::vector<std::uint8_t> TiffScreenHeader(const std::string& description,
                                           const ScreenPalette& palette) {
    HeaderBlock h;
    h.PutLongEntry(254, 0);
    h.PutShortEntry(256, kScreenWidth);
    h.PutShortEntry(257, kScreenHeight);
    h.PutShortEntry(258, 8);
    h.PutShortEntry(259, 1);
    h.PutShortEntry(262, 3);
    h.PutTextEntry(270, description);
    h.PutTextEntry(271, "Ostrand");
    h.PutTextEntry(272, "Corvane G03");
    const std::size_t offsets = h.PutArrayEntry(273, kLong, kStrips, 4 * kStrips);
    h.PutShortEntry(277, 1);
    h.PutShortEntry(278, TiffExport::kRowsPerStrip);
    const std::size_t counts = h.PutArrayEntry(279, kShort, kStrips, 2 * kStrips);
    h.PutRationalEntry(282, 72, 1);
    h.PutRationalEntry(283, 72, 1);
    h.PutShortEntry(284, 1);
    h.PutShortEntry(296, 2);
    const std::size_t map = h.PutArrayEntry(320, kShort, 768, 2 * 768);
    if (map != 0) {
        for (std::size_t i = 0; i < 256; ++i) {
            h.Put16(map + 2 * i, static_cast<std::uint16_t>(palette[i].red * 256));
            h.Put16(map + 512 + 2 * i, static_cast<std::uint16_t>(palette[i].green * 256));
            h.Put16(map + 1024 + 2 * i, static_cast<std::uint16_t>(palette[i].blue * 256));
        }
        const auto pixelStart = static_cast<std::uint32_t>(h.ValueEnd());
        for (std::uint32_t k = 0; k < kStrips; ++k) {
            h.Put32(offsets + 4 * k, pixelStart + kStripBytes * k);
            h.Put16(counts + 2 * k, kStripBytes);
        }
    }
    return h.Finish();
}

std::string TiffScreenDescription(bool secondFileOpen, const std::string& note) {
    return secondFileOpen ? "Corvane dual image screen dump" : note;
}

bool TiffExport::Run() {
    if (guiObject != nullptr) guiObject->BeginBusy();
    bool ok = false;
    if (!screen_)
        Debug("TiffExport: only the screen is written; nothing asked\n");
    else if (ScreenReadable(grDevice))
        ok = WriteScreen(*grDevice);
    if (guiObject != nullptr) guiObject->EndBusy();
    return ok;
}

bool TiffExport::WriteScreen(GrDevice& device) {
    ReplacingFile file;
    if (!file.Open(destination_)) {
        SayError("Error opening file");
        return false;
    }
    const std::vector<std::uint8_t> header =
        TiffScreenHeader(description_, ReadScreenPalette(device, reverse_));
    if (header.empty()) {
        SayError("Buffer overrun in data translation");
        return false;
    }
    if (!file.Write(header.data(), header.size())) return WriteFailed(file);

    std::vector<std::uint8_t> rows(static_cast<std::size_t>(kScreenWidth) * kRowsPerWrite);
    std::int32_t y = kScreenHeight - 1;
    while (y >= 0) {
        for (std::int32_t r = 0; r < kRowsPerWrite; ++r, --y) {
            device.SetColor(1);
            device.ReadRowRaw(0, y, &rows[static_cast<std::size_t>(r) * kScreenWidth],
                              kScreenWidth);
        }
        if (!file.Write(rows.data(), rows.size())) return WriteFailed(file);
    }
    if (!file.Commit()) return WriteFailed(file);
    return true;
}
