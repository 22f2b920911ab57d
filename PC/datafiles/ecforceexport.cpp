#include "PC/datafiles/ecforceexport.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "PC/datafiles/asciicommands.h"
#include "PC/datafiles/filehand.h"
#include "PC/datafiles/filemgr.h"
#include "PC/graphics/dialogs/fileselect.h"
#include "PC/offline/fileset.h"
#include "PC/params/listset.h"
#include "PC/params/parm.h"
#include "PC/plists/datalist.h"
#include "PC/toolkit/messages.h"

namespace {

constexpr int kTagAscExport = 0x10d2;  // "Import/Export asc ex dest"
constexpr int kUnitsForce = 4;         // the Z scale's units kind the force values are given in

// Gathers text and writes it to the descriptor in pieces of the work buffer's size.
class DescriptorText {
public:
    explicit DescriptorText(int fd) : fd_(fd) {}
    bool Add(const char* text, std::size_t n) {
        text_.append(text, n);
        return text_.size() < kAsciiBufferBytes || Flush();
    }
    bool Add(const char* text) { return Add(text, std::strlen(text)); }
    bool Flush() {
        const char* at = text_.data();
        std::size_t left = text_.size();
        while (left > 0) {
            const ssize_t n = ::write(fd_, at, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                SayError(n < 0 && errno == EBADF ? "Disk I/O error" : "I/O error, disk full");
                return false;
            }
            at += n;
            left -= static_cast<std::size_t>(n);
        }
        text_.clear();
        return true;
    }

private:
    int fd_;
    std::string text_;
};

// The 16-bit samples of a data list's block; empty for a block that cannot be read.
std::vector<std::int16_t> Samples(filehand& file, parmlist* list) {
    std::vector<std::int16_t> samples;
    if (list == nullptr) return samples;
    file.SelectList(list);
    const void* block = file.GetData();
    if (block == nullptr) return samples;
    samples.resize(file.DataSize() / 2);
    std::memcpy(samples.data(), block, samples.size() * 2);
    return samples;
}

std::int32_t SamplesPerLine(ListSet* set) {
    parmlist* first = set != nullptr ? set->DataList(0) : nullptr;
    parm* p = first != nullptr ? first->search(0x200e, false) : nullptr;
    return p != nullptr ? p->AsLong() : 1;
}

bool AddValue(DescriptorText& out, std::int16_t value) {
    char text[16];
    return out.Add(text, static_cast<std::size_t>(std::snprintf(text, sizeof text, "%8hd", value)));
}

// Keeps the destination the operator chose as the offline list's export destination.
bool AskDestination(FileName& destination) {
    if (!FileSelectInto("Ascii Export", destination, FileBase("*.txt"),
                        fpbOverwriteWarn | fpbSuggestExt))
        return false;
    KeepOfflineTransferPath(kTagAscExport, destination);
    return true;
}

}  // namespace

int LimitEcColumns(int columns, int samplesPerLine) {
    return std::max(1, std::min(columns, std::max(1, samplesPerLine)));
}

bool EcTextWriter::Write() {
    ListSet* set = file_.GetPlists();
    if (set == nullptr) return false;
    DescriptorText out(settings_.descriptor);
    if (settings_.imageData) {
        const std::vector<std::int16_t> image = Samples(file_, set->DataList(0));
        const std::size_t columns = static_cast<std::size_t>(std::max(1, settings_.columns));
        for (std::size_t i = 0; i < image.size(); ++i) {
            if (!AddValue(out, image[i])) return false;
            if ((i + 1) % columns == 0 || i + 1 == image.size())
                if (!out.Add("\r\n")) return false;
        }
        if (!out.Add("\r\n")) return false;
    }
    if (settings_.ecData) {
        for (int k = 1; k <= settings_.listCount && k < set->DataListCount(); ++k) {
            for (std::int16_t value : Samples(file_, set->DataList(k)))
                if (!AddValue(out, value) || !out.Add("\r\n")) return false;
            if (!out.Add("\r\n")) return false;
        }
    }
    return out.Flush();
}

bool ForceTextWriter::Write() {
    ListSet* set = file_.GetPlists();
    if (set == nullptr) return false;
    const int count = std::min(settings_.listCount, set->DataListCount());
    std::vector<std::vector<std::int16_t>> curves;
    std::vector<float> factors;
    std::size_t longest = 0;
    for (int k = 0; k < count; ++k) {
        curves.push_back(Samples(file_, set->DataList(k)));
        longest = std::max(longest, curves.back().size());
        float factor = 0;
        auto* list = dynamic_cast<data_plist*>(set->DataList(k));
        auto* scale = list != nullptr ? dynamic_cast<parm_float*>(list->ZScaleOrNull()) : nullptr;
        const bool scaled = static_cast<std::size_t>(k) < settings_.units.size() &&
                            settings_.units[static_cast<std::size_t>(k)][0];
        if (scaled && scale != nullptr) factor = scale->get_value(kUnitsForce) / 65536.0f;
        factors.push_back(factor);
    }
    const char* separator = settings_.spreadsheet ? " ," : " ";
    DescriptorText out(settings_.descriptor);
    char text[48];
    for (std::size_t i = 0; i < longest; ++i) {
        bool first = true;
        auto put = [&](int n) {
            const bool ok =
                (first || out.Add(separator)) && out.Add(text, static_cast<std::size_t>(n));
            first = false;
            return ok;
        };
        if (settings_.time && !put(std::snprintf(text, sizeof text, "%zu", i))) return false;
        for (std::size_t k = 0; k < curves.size(); ++k) {
            if (i >= curves[k].size()) continue;
            const int n = factors[k] != 0
                              ? std::snprintf(text, sizeof text, "%e", curves[k][i] * factors[k])
                              : std::snprintf(text, sizeof text, "%8hd", curves[k][i]);
            if (!put(n)) return false;
        }
        if (!out.Add("\r\n")) return false;
    }
    return out.Flush();
}

EcAsciiExport::EcAsciiExport(filehand& file, const FileName& destination)
    : CustomAsciiExport(file, destination) {
    ListSet* set = file.GetPlists();
    dataLists_ = set != nullptr ? set->DataListCount() : 0;
}

void EcAsciiExport::Setup() {
    if (dataLists_ <= 1) return;
    if (!AskDestination(destination_)) return;
    Export(false, SamplesPerLine(File().GetPlists()), true, false);
}

bool EcAsciiExport::Export(bool header, int columns, bool ecData, bool imageData) {
    if (dataLists_ <= 1) return false;
    settings_.listCount = dataLists_ - 1;
    settings_.header = header;
    SetHeaderChoice(header ? 0 : 1);
    settings_.columns = LimitEcColumns(columns, SamplesPerLine(File().GetPlists()));
    settings_.ecData = ecData;
    settings_.imageData = imageData;
    if (!Run()) return false;
    File().SelectHeader(File().GetPlists());
    FileMgr::NoteNewFile(destination_);
    return true;
}

bool EcAsciiExport::WriteData() {
    settings_.descriptor = Descriptor();
    EcTextWriter writer(File(), settings_);
    return writer.Write();
}

ForceAsciiExport::ForceAsciiExport(filehand& file, const FileName& destination)
    : CustomAsciiExport(file, destination) {
    ListSet* set = file.GetPlists();
    dataLists_ = set != nullptr ? set->DataListCount() : 0;
}

void ForceAsciiExport::Setup() {
    if (!AskDestination(destination_)) return;
    Export(false, false, false, {});
}

bool ForceAsciiExport::Export(bool header, bool time, bool spreadsheet,
                              const std::vector<std::array<bool, 3>>& units) {
    settings_.listCount = dataLists_;
    settings_.header = header;
    settings_.time = time;
    settings_.spreadsheet = spreadsheet;
    settings_.units = units;
    settings_.units.resize(static_cast<std::size_t>(dataLists_));
    SetHeaderChoice(header ? 0 : 1);
    if (!Run()) return false;
    File().SelectHeader(File().GetPlists());
    FileMgr::NoteNewFile(destination_);
    return true;
}

bool ForceAsciiExport::WriteData() {
    settings_.descriptor = Descriptor();
    ForceTextWriter writer(File(), settings_);
    return writer.Write();
}
