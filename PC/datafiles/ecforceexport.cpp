#include "PC/datafiles/ecforceexport.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "PC/datafiles/asciicommands.h"
#include "PC/datafiles/exportdialogs.h"
#include "PC/datafiles/filehand.h"
#include "PC/datafiles/filemgr.h"
#include "PC/params/dynparm.h"
#include "PC/params/listset.h"
#include "PC/params/parm.h"
#include "PC/plists/datalist.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/messages.h"
#include "System/action.h"

namespace {

constexpr int kUnitsHard = 4;    // raw counts at the hard level: what the samples are
constexpr int kUnitsMetric = 6;  // nm
constexpr int kUnitsForce = 9;   // nN
constexpr int kUnitsVolts = 22;
constexpr int kTagSpringConstant = 0x2032;  // N/m
constexpr std::int32_t kTagSamplesPerLine = 0x200e;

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
    parm* p = first != nullptr ? first->search(kTagSamplesPerLine, false) : nullptr;
    return p != nullptr ? p->AsLong() : 1;
}

bool AddValue(DescriptorText& out, std::int16_t value) {
    char text[16];
    return out.Add(text, static_cast<std::size_t>(std::snprintf(text, sizeof text, "%8hd", value)));
}

// Whether the Z scale can give its value in the units kind. Only a measured value can say so
// without stopping the program over a kind it does not know; other scales have their raw counts.
// Every factor is taken against the raw counts, so a measured value needs its hard scale.
bool HasUnits(parm* scale, int kind) {
    auto* value = dynamic_cast<ParmValue*>(scale);
    if (kind == kUnitsHard)
        return value != nullptr ? value->HasHardScale()
                                : dynamic_cast<parm_float*>(scale) != nullptr;
    return value != nullptr && value->HasHardScale() && value->ScaleFor(UnitsOfIndex(kind)) != 5;
}

// The units kind's value of one raw count; 0 when the scale has no such units.
double PerCount(parm* scale, int kind) {
    if (!HasUnits(scale, kind)) return 0;
    auto* value = dynamic_cast<parm_float*>(scale);
    const double counts = value->get_value(kUnitsHard);
    return counts != 0 ? value->get_value(kind) / counts : 0;
}

// A scale without a name for its raw counts gives the box the ASCII export's name for them.
std::string UnitsLabel(parm* scale, int kind) {
    char text[kParmTextSize] = "";
    scale->UnitsText(text, kind);
    return *text ? std::string(text) : "Raw Units";
}

// The data-type selection of a data list: the built one, or the "@2:Image data" line a file's
// list was read with.
parm_select* DataTypeParm(parmlist* list) {
    if (list == nullptr) return nullptr;
    if (parm* p = list->search(data_plist::kTagImageData, false))
        return dynamic_cast<parm_select*>(p);
    const bool hashed = list->HasTagHash();
    if (!hashed) list->BuildTagHash();
    parm* p = list->HashLookup("Image data", 2);
    if (!hashed) list->DropTagHash();
    return dynamic_cast<parm_select*>(p);
}

// The name of a data list's data type ("Height", "Deflection"...).
std::string DataTypeName(parmlist* list, int index) {
    parm_select* type = DataTypeParm(list);
    char text[kParmTextSize] = "";
    if (type != nullptr) type->CurrentText(text);
    return *text ? std::string(text) : "Image " + std::to_string(index + 1);
}

// A check box's action: inverts the flag it was made for.
class ToggleFlag : public Action {
public:
    explicit ToggleFlag(bool& flag) : flag_(flag) {}
    void Do(const std::byte*, ActionValue&) override { flag_ = !flag_; }

private:
    bool& flag_;
};

Action* Toggle(bool& flag) { return new (ToolkitHeap()) ToggleFlag(flag); }

}  // namespace

ForceUnitsOffer ForceUnitsOf(parmlist* list) {
    ForceUnitsOffer offer;
    auto* image = dynamic_cast<data_plist*>(list);
    parm* scale = image != nullptr ? image->ZScaleOrNull() : nullptr;
    if (!HasUnits(scale, kUnitsHard)) return offer;
    offer.labels.push_back(
        UnitsLabel(scale, HasUnits(scale, kUnitsVolts) ? kUnitsVolts : kUnitsHard));
    if (HasUnits(scale, kUnitsMetric)) {
        offer.labels.push_back(UnitsLabel(scale, kUnitsMetric));
        offer.labels.push_back(UnitsName(kUnitsForce));
    }
    return offer;
}

std::array<double, 3> ForceFactors(parmlist* list) {
    auto* image = dynamic_cast<data_plist*>(list);
    parm* scale = image != nullptr ? image->ZScaleOrNull() : nullptr;
    const double volts = PerCount(scale, HasUnits(scale, kUnitsVolts) ? kUnitsVolts : kUnitsHard);
    const double metric = PerCount(scale, kUnitsMetric);
    parm* spring = list != nullptr ? list->search(kTagSpringConstant, false) : nullptr;
    const double force = spring != nullptr ? metric * spring->AsFloat() : 0;
    return {volts, metric, force};
}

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
    // Per curve the factors of the cells chosen, in the order volts, metric, force; none: raw.
    std::vector<std::vector<double>> factors;
    std::size_t longest = 0;
    for (int k = 0; k < count; ++k) {
        curves.push_back(Samples(file_, set->DataList(k)));
        longest = std::max(longest, curves.back().size());
        const std::array<double, 3> all = ForceFactors(set->DataList(k));
        std::vector<double> chosen;
        const std::size_t at = static_cast<std::size_t>(k);
        for (std::size_t row = 0; row < all.size(); ++row)
            if (at < settings_.units.size() && settings_.units[at][row] && all[row] != 0)
                chosen.push_back(all[row]);
        factors.push_back(std::move(chosen));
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
            if (factors[k].empty() && !put(std::snprintf(text, sizeof text, "%8hd", curves[k][i])))
                return false;
            for (double factor : factors[k])
                if (!put(std::snprintf(text, sizeof text, "%e", curves[k][i] * factor)))
                    return false;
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
    int columns = SamplesPerLine(File().GetPlists());
    bool header = false, ecData = true, imageData = false;
    auto* dialog = new (ToolkitHeap())
        EcExportDialog("Ascii Export", destination_, File().GetFileName(), columns);
    GroupBox* format = dialog->AddGroup("Format");
    dialog->AddCheckBox(format, "Header", Toggle(header), header);
    dialog->AddCheckBox(format, "EC Data", Toggle(ecData), ecData);
    dialog->AddCheckBox(format, "Image Data", Toggle(imageData), imageData);
    dialog->AddColumnsField();
    dialog->AddDestinationFields("Destination &Directory:");
    if (!dialog->Run()) return;
    KeepAsciiExportDestination(destination_);
    Export(header, columns, ecData, imageData);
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
    ListSet* set = File().GetPlists();
    bool spreadsheet = false, header = false, time = false;
    // Row r, data list k: the flags of the first three data lists.
    bool rows[3][3] = {};
    // The dialog shows these texts where they are; they live until it is gone.
    std::vector<std::string> titles;
    std::vector<ForceUnitsOffer> offers;
    for (int k = 0; k < dataLists_; ++k) {
        parmlist* list = set != nullptr ? set->DataList(k) : nullptr;
        titles.push_back(DataTypeName(list, k) + " units");
        offers.push_back(ForceUnitsOf(list));
    }
    auto* dialog = new (ToolkitHeap())
        SpreadsheetExportDialog("Ascii Export", destination_, File().GetFileName());
    GroupBox* format = dialog->AddGroup("Format");
    dialog->AddCheckBox(format, "Spreadsheet", Toggle(spreadsheet), false);
    dialog->AddCheckBox(format, "Header", Toggle(header), false);
    dialog->AddCheckBox(format, "Time", Toggle(time), false);
    for (std::size_t k = 0; k < offers.size(); ++k) {
        GroupBox* group = dialog->AddGroup(titles[k].c_str());
        const std::vector<std::string>& labels = offers[k].labels;
        for (std::size_t row = 0; row < labels.size(); ++row)
            dialog->AddCheckBox(group, labels[row].c_str(), k < 3 ? Toggle(rows[row][k]) : nullptr,
                                false);
    }
    dialog->AddDestinationFields();
    if (!dialog->Run()) return;
    std::vector<std::array<bool, 3>> units(static_cast<std::size_t>(std::min(dataLists_, 3)));
    for (std::size_t k = 0; k < units.size(); ++k) units[k] = {rows[0][k], rows[1][k], rows[2][k]};
    KeepAsciiExportDestination(destination_);
    Export(header, time, spreadsheet, units);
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
