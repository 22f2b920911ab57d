#include "PC/datafiles/tiffimport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "PC/datafiles/datahooks.h"
#include "PC/datafiles/filehand.h"
#include "PC/datafiles/filemgr.h"
#include "PC/datafiles/picturecommands.h"
#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grpen.h"
#include "PC/graphics/dialogs/fileselect.h"
#include "PC/offline/offline.h"
#include "PC/params/listfiles.h"
#include "PC/params/listset.h"
#include "PC/params/parm.h"
#include "PC/toolkit/messages.h"
#include "System/debug.h"
#include "System/heap.h"

namespace {

constexpr std::uint16_t kTagWidth = 256;
constexpr std::uint16_t kTagLength = 257;
constexpr std::uint16_t kTagBitsPerSample = 258;
constexpr std::uint16_t kTagCompression = 259;
constexpr std::uint16_t kTagStripOffsets = 273;
constexpr std::uint16_t kTagSamplesPerPixel = 277;
constexpr std::uint16_t kTagRowsPerStrip = 278;
constexpr std::uint16_t kTagColorMap = 320;
constexpr std::uint16_t kTagMarker = 32768;
constexpr std::uint16_t kTagPrivateHeader = 32769;
constexpr std::uint16_t kTypeShort = 3;
// The image list entries the picture must agree with.
constexpr std::int32_t kTagDataLength = 0x2001;
constexpr std::int32_t kTagBytesPixel = 0x2002;
constexpr std::int32_t kTagSampsLine = 0x200e;
constexpr std::int32_t kTagLines = 0x200f;
constexpr std::size_t kColorMapBytes = 768 * 2;
// "TIFF Import" in the off-line command table.
constexpr int kTiffImportCommand = 57;

std::uint16_t Get16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t Get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(Get16(p)) | (static_cast<std::uint32_t>(Get16(p + 2)) << 16);
}

bool Refuse(std::string* why, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool Refuse(std::string* why, const char* format, ...) {
    if (why != nullptr) {
        char text[200];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        *why = text;
    }
    return false;
}

// One directory entry as read.
struct Entry {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    const std::uint8_t* value;  // the 4-byte value field

    std::uint32_t Number() const { return type == kTypeShort ? Get16(value) : Get32(value); }
};

// What the directory says.
struct Directory {
    bool width = false, length = false, strips = false, colorMap = false, headerTag = false;
    std::uint32_t stripCount = 0;
    std::uint32_t rowsPerStrip = 0;  // 0: not given
    std::uint16_t stripType = 0;
    std::uint32_t stripField = 0;
    std::uint32_t colorMapOffset = 0;
    std::uint32_t headerOffset = 0;
};

// Takes one entry; false (with the reason) for a kind of image the import does not read.
bool TakeEntry(const Entry& e, Directory& d, TiffPicture& picture, std::string* why) {
    switch (e.tag) {
    case kTagWidth:
    case kTagLength: {
        const std::uint32_t n = e.Number();
        if (n == 0 || n > static_cast<std::uint32_t>(TiffPicture::kMostSide))
            return Refuse(why, "image side %u out of range", n);
        (e.tag == kTagWidth ? picture.width : picture.length) = static_cast<std::int32_t>(n);
        (e.tag == kTagWidth ? d.width : d.length) = true;
        return true;
    }
    case kTagBitsPerSample:
        if (e.count != 1 || e.Number() != 8) return Refuse(why, "not 8 bits per sample");
        return true;
    case kTagCompression:
        if (e.Number() != 1) return Refuse(why, "compressed (%u)", e.Number());
        return true;
    case kTagSamplesPerPixel:
        if (e.Number() != 1) return Refuse(why, "%u samples per pixel", e.Number());
        return true;
    case kTagStripOffsets:
        d.strips = true;
        d.stripCount = e.count == 0 ? 1 : e.count;
        d.stripType = e.type;
        d.stripField = Get32(e.value);
        return true;
    case kTagRowsPerStrip: d.rowsPerStrip = e.Number(); return true;
    case kTagColorMap:
        d.colorMap = true;
        d.colorMapOffset = Get32(e.value);
        return true;
    case kTagMarker: picture.marker = e.value[0] == 'O' && e.value[1] == 'T'; return true;
    case kTagPrivateHeader:
        d.headerTag = true;
        d.headerOffset = Get32(e.value);
        return true;
    default: return true;
    }
}

bool ReadDirectory(TiffSource& source, Directory& d, TiffPicture& picture, std::string* why) {
    std::uint8_t head[8];
    if (!source.ReadAt(0, head, sizeof head)) return Refuse(why, "no file header");
    if (Get16(head) != 0x4949) return Refuse(why, "not little-endian");
    if (Get16(head + 2) != 42) return Refuse(why, "not a TIFF file");
    const std::uint32_t at = Get32(head + 4);
    std::uint8_t countBytes[2];
    if (!source.ReadAt(at, countBytes, 2)) return Refuse(why, "no directory at %u", at);
    const std::uint16_t count = Get16(countBytes);
    if (std::uint64_t{at} + 2 + 12u * count > source.Size())
        return Refuse(why, "directory of %u entries cut short", count);
    std::vector<std::uint8_t> entries(static_cast<std::size_t>(count) * 12);
    if (!source.ReadAt(std::uint64_t{at} + 2, entries.data(), entries.size()))
        return Refuse(why, "directory of %u entries cut short", count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = &entries[i * 12];
        if (!TakeEntry({Get16(p), Get16(p + 2), Get32(p + 4), p + 8}, d, picture, why))
            return false;
    }
    if (!d.width || !d.length || !d.strips || !d.colorMap)
        return Refuse(why, "a required tag is missing");
    if (picture.marker && !d.headerTag) return Refuse(why, "marker without header block");
    return true;
}

// The strip offsets: in the value field when they fit there, else in the table it points at.
bool ReadStripOffsets(TiffSource& source, const Directory& d, std::vector<std::uint64_t>& offsets,
                      std::string* why) {
    const std::size_t size = d.stripType == kTypeShort ? 2 : 4;
    const std::size_t bytes = size * d.stripCount;
    if (bytes > source.Size()) return Refuse(why, "strip table larger than the file");
    std::vector<std::uint8_t> table(bytes);
    if (bytes <= 4) {
        std::uint8_t field[4];
        for (int i = 0; i < 4; ++i) field[i] = static_cast<std::uint8_t>(d.stripField >> (8 * i));
        std::memcpy(table.data(), field, bytes);
    } else if (!source.ReadAt(d.stripField, table.data(), bytes)) {
        return Refuse(why, "strip table cut short");
    }
    offsets.resize(d.stripCount);
    for (std::size_t k = 0; k < d.stripCount; ++k)
        offsets[k] = size == 2 ? Get16(&table[2 * k]) : Get32(&table[4 * k]);
    return true;
}

bool ReadPixels(TiffSource& source, const Directory& d, TiffPicture& picture, std::string* why) {
    const std::int64_t total = std::int64_t{picture.width} * picture.length;
    if (total > TiffPicture::kMostPixels)
        return Refuse(why, "%lld pixels", static_cast<long long>(total));
    if (d.stripCount > total) return Refuse(why, "%u strips", d.stripCount);
    // Every pixel comes from the file: a file too short for them is refused before the
    // pixel block is made.
    if (static_cast<std::uint64_t>(total) > source.Size())
        return Refuse(why, "%lld pixels in a file of %llu bytes", static_cast<long long>(total),
                      static_cast<unsigned long long>(source.Size()));
    std::vector<std::uint64_t> offsets;
    if (!ReadStripOffsets(source, d, offsets, why)) return false;
    // Every strip holds whole rows, the last one what is left. Without the rows-per-strip tag
    // the rows are shared out evenly.
    const std::uint64_t rows = static_cast<std::uint64_t>(picture.length);
    const std::uint64_t perStrip = d.rowsPerStrip != 0
                                       ? std::min<std::uint64_t>(d.rowsPerStrip, rows)
                                       : (rows + d.stripCount - 1) / d.stripCount;
    if ((rows + perStrip - 1) / perStrip != d.stripCount)
        return Refuse(why, "%u strips for %llu rows of %llu", d.stripCount,
                      static_cast<unsigned long long>(rows),
                      static_cast<unsigned long long>(perStrip));
    picture.pixels.assign(static_cast<std::size_t>(total), 0);
    const std::size_t width = static_cast<std::size_t>(picture.width);
    for (std::size_t k = 0; k < offsets.size(); ++k) {
        const std::uint64_t first = k * perStrip;
        const std::size_t bytes =
            static_cast<std::size_t>(std::min(perStrip, rows - first)) * width;
        if (!source.ReadAt(offsets[k], &picture.pixels[static_cast<std::size_t>(first) * width],
                           bytes)) {
            picture.pixels.clear();
            return Refuse(why, "strip %zu cut short", k);
        }
    }
    return true;
}

// A file read through its descriptor.
class FileTiffSource : public TiffSource {
public:
    explicit FileTiffSource(const std::string& path)
        : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        struct stat st {};
        if (fd_ >= 0 && fstat(fd_, &st) == 0 && S_ISREG(st.st_mode))
            size_ = static_cast<std::uint64_t>(st.st_size);
    }
    ~FileTiffSource() override {
        if (fd_ >= 0) close(fd_);
    }
    FileTiffSource(const FileTiffSource&) = delete;
    FileTiffSource& operator=(const FileTiffSource&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    bool ReadAt(std::uint64_t offset, void* to, std::size_t count) override {
        auto* p = static_cast<std::uint8_t*>(to);
        while (count > 0) {
            const ssize_t n = pread(fd_, p, count, static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            p += n;
            offset += static_cast<std::uint64_t>(n);
            count -= static_cast<std::size_t>(n);
        }
        return true;
    }

    std::uint64_t Size() const override { return size_; }

private:
    int fd_;
    std::uint64_t size_ = 0;
};

// The header lists read from the private header block, freed with their heap unless a handle
// took them over.
class ImportedLists {
public:
    explicit ImportedLists(const std::vector<char>& block)
        : heap_(new (heap::Default()) heap("import", heap::Growable)), text_(block) {
        text_.push_back('\0');
        char* cursor = text_.data();
        set_ = ReadFileHeader(heap_, cursor, text_.data(), text_.data() + block.size());
    }
    ~ImportedLists() {
        if (set_ != nullptr) DeleteHeaderLists(set_);
        delete heap_;
    }
    ImportedLists(const ImportedLists&) = delete;
    ImportedLists& operator=(const ImportedLists&) = delete;

    ListSet* Set() const { return set_; }
    // The handle owns the lists and their heap from now on.
    void HandOver() {
        set_ = nullptr;
        heap_ = nullptr;
    }

private:
    heap* heap_;
    std::vector<char> text_;
    ListSet* set_ = nullptr;
};

std::int64_t Number(parmlist* list, std::int32_t tag) {
    parm* p = list->search(tag, false);
    return p != nullptr ? p->AsLong() : -1;
}

// The first image list of the set, when it describes the picture's block of 16-bit samples.
bool FindPictureList(ListSet& set, const TiffPicture& picture, parmlist*& image, std::string* why) {
    image = nullptr;
    for (int i = 0; i < set.Count() && image == nullptr; ++i)
        if (IsImageListKind(set.DataList(i)->Kind())) image = set.DataList(i);
    if (image == nullptr) return Refuse(why, "the header has no image list");
    const std::int64_t samples = Number(image, kTagSampsLine);
    const std::int64_t lines = Number(image, kTagLines);
    const std::int64_t bytesPixel = Number(image, kTagBytesPixel);
    const std::int64_t length = Number(image, kTagDataLength);
    const std::int64_t block = std::int64_t{2} * picture.width * picture.length;
    if (samples == picture.width && lines == picture.length && bytesPixel == 2 && length == block)
        return true;
    return Refuse(why,
                  "the image list has %lld x %lld samples of %lld bytes in %lld, the "
                  "picture %d x %d",
                  static_cast<long long>(samples), static_cast<long long>(lines),
                  static_cast<long long>(bytesPixel), static_cast<long long>(length), picture.width,
                  picture.length);
}

// The picture as 16-bit samples: the last row of the picture first.
std::vector<std::int16_t> PictureSamples(const TiffPicture& picture) {
    const auto width = static_cast<std::size_t>(picture.width);
    const auto length = static_cast<std::size_t>(picture.length);
    std::vector<std::int16_t> samples(width * length);
    for (std::size_t r = 0; r < length; ++r) {
        const std::uint8_t* from = &picture.pixels[(length - 1 - r) * width];
        std::int16_t* to = &samples[r * width];
        for (std::size_t x = 0; x < width; ++x)
            to[x] = static_cast<std::int16_t>((from[x] - 128) * 256);
    }
    return samples;
}

bool WritePictureFile(const TiffPicture& picture, const FileName& destination, std::string* why) {
    if (picture.header.size() != TiffPicture::kHeaderBytes || picture.width != picture.length)
        return Refuse(why, "not a square picture with a header block");
    ImportedLists lists(picture.header);
    if (lists.Set() == nullptr) return Refuse(why, "its header block does not read");
    parmlist* image = nullptr;
    if (!FindPictureList(*lists.Set(), picture, image, why)) return false;
    lists.Set()->Add(image);
    const std::vector<std::int16_t> samples = PictureSamples(picture);
    filehand file(destination);
    file.Clear().SetPlists(lists.Set());
    if (file.TakeFailed()) return Refuse(why, "the handle did not take the header");
    lists.HandOver();
    file.SelectList(image).SetData(samples.data(), samples.size() * sizeof(std::int16_t));
    const bool saved = file.Save().TakeError();
    file.Close();
    return saved || Refuse(why, "the file was not saved");
}

}  // namespace

bool MemoryTiffSource::ReadAt(std::uint64_t offset, void* to, std::size_t count) {
    if (offset > size_ || count > size_ - offset) return false;
    if (count > 0) std::memcpy(to, bytes_ + offset, count);
    return true;
}

bool ReadTiff(TiffSource& source, TiffPicture& picture, std::string* why) {
    picture = TiffPicture{};
    Directory d;
    if (!ReadDirectory(source, d, picture, why)) return false;
    std::uint8_t map[kColorMapBytes];
    if (!source.ReadAt(d.colorMapOffset, map, sizeof map))
        return Refuse(why, "colour map cut short");
    for (std::size_t i = 0; i < picture.palette.size(); ++i) picture.palette[i] = map[2 * i + 1];
    if (picture.marker) {
        picture.header.resize(TiffPicture::kHeaderBytes);
        if (!source.ReadAt(d.headerOffset, picture.header.data(), picture.header.size())) {
            picture.header.clear();
            return Refuse(why, "header block cut short");
        }
    }
    return ReadPixels(source, d, picture, why);
}

TiffPlacement CentredPlacement(std::int32_t width, std::int32_t length) {
    return {(1024 - width) / 2, 767 - (768 - length) / 2};
}

bool TiffImport::ReadFile() {
    FileTiffSource source(source_.HostPath());
    std::string why = "cannot open it";
    if (source.IsOpen() && ReadTiff(source, picture_, &why)) return true;
    Debug("TiffImport: %s: %s\n", source_.FullPath(), why.c_str());
    return false;
}

bool TiffImport::Run() {
    if (!ReadFile()) {
        SayWarning("Error reading tiff file");
        return false;
    }
    if (picture_.width == picture_.length && picture_.marker) {
        if (!ToDataFile()) {
            SayError("TIFF import failed");
            return false;
        }
        return true;
    }
    if (grDevice == nullptr || !grDevice->IsOpen()) {
        Debug("TiffImport: no screen to show %s on\n", source_.FullPath());
        return false;
    }
    Show(*grDevice);
    return true;
}

void TiffImport::Show(GrDevice& device) {
    if (picture_.width > 1024 || picture_.length > 768) {
        SayWarning("Image too big to display");
        return;
    }
    GrPort port(0, 0);
    GrPen pen(port, 255);
    pen.Apply();
    for (std::int32_t i = 0; i < 256; ++i)
        device.SetPaletteEntry(
            i, {picture_.palette[i], picture_.palette[256 + i], picture_.palette[512 + i]});
    device.SetColor(1);
    const TiffPlacement at = CentredPlacement(picture_.width, picture_.length);
    for (std::int32_t r = 0; r < picture_.length; ++r)
        device.WriteRowRaw(at.x, at.firstRow - r,
                           &picture_.pixels[static_cast<std::size_t>(r) * picture_.width],
                           picture_.width);
    if (auto* offline = dynamic_cast<OfflineContext*>(GetDataContext()))
        offline->setCurrentCommand(kTiffImportCommand);
}

bool TiffImport::ToDataFile() {
    FileName destination(OfflinePathEntry(kTagTiffDestination).FullPath());
    if (!FileSelect("TIFF Import Output", destination, fpbOverwriteWarn)) return false;
    SetOfflinePathEntry(kTagTiffDestination, destination.Dir().Str());
    FileMgr::SaveOrRevert();
    return WriteDataFile(destination);
}

bool TiffImport::WriteDataFile(const FileName& destination) {
    destination_ = destination;
    std::string why;
    if (WritePictureFile(picture_, destination, &why)) return true;
    Debug("TiffImport: %s not written: %s\n", destination.FullPath(), why.c_str());
    return false;
}
