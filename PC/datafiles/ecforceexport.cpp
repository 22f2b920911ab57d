#include "PC/datafiles/ecforceexport.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "PC/accessories/ecscale.h"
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
constexpr std::int32_t kTagDataLength = 0x2001;
constexpr std::int32_t kTagScanSize = 0x2011;
constexpr std::int32_t kTagForceScanSize = 0x10005001;
constexpr std::int32_t kTagForceScanRate = 0x1000;  // in the force list, Hz
constexpr std::int32_t kForceCategory = 7;
constexpr std::string_view kHeaderTail = "        \r\n";

// Gathers text and writes it to the descriptor in pieces of the work buffer's size.
class DescriptorText {
public:
    explicit DescriptorText(int fd) : fd_(fd) {}
    bool Add(const char* text, std::size_t n) {
        text_.append(text, n);
        return text_.size() < kAsciiBufferBytes || Flush();
    }
    bool Add(const char* text) { return Add(text, std::strlen(text)); }
    bool Add(const std::string& text) { return Add(text.data(), text.size()); }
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

// "%8hd, " of each sample, `columns` per line, each line ended by CR LF. Formatted by hand: an
// image block is a quarter of a million of them.
bool AddImageRows(DescriptorText& out, const std::int16_t* samples, std::size_t count,
                  std::size_t columns) {
    std::string line;
    line.reserve(std::min(columns, std::size_t{4096}) * 10 + 2);
    for (std::size_t i = 0; i < count; ++i) {
        char digits[8];
        int n = 0;
        int v = samples[i];
        const bool negative = v < 0;
        unsigned u = negative ? static_cast<unsigned>(-v) : static_cast<unsigned>(v);
        do {
            digits[n++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u != 0);
        if (negative) digits[n++] = '-';
        line.append(static_cast<std::size_t>(std::max(0, 8 - n)), ' ');
        while (n > 0) line += digits[--n];
        line += ", ";
        if ((i + 1) % columns == 0 || i + 1 == count) {
            line += "\r\n";
            if (!out.Add(line)) return false;
            line.clear();
        }
    }
    return true;
}

// Seconds between rows: one ramp (extend and retract, n samples each) per period of the force
// list's "Scan rate"; 0 without a usable rate.
double ForceTimeStep(ListSet* set, std::size_t n) {
    parmlist* force = set->ListOfCategory(kForceCategory);
    parm* rate = force != nullptr ? force->search(kTagForceScanRate, false) : nullptr;
    const double hz = rate != nullptr ? rate->AsFloat() : 0;
    if (!(hz > 0) || n == 0) return 0;
    return 1.0 / (hz * static_cast<double>(n) * 2.0);
}

// The ramp's Z travel in nm: the force scan size, else the list's "Scan size".
double ForceScanSizeNm(parmlist* list) {
    parm* size = list->search(kTagForceScanSize, false);
    if (size == nullptr) size = list->search(kTagScanSize, false);
    auto* value = dynamic_cast<parm_float*>(size);
    if (value == nullptr) return size != nullptr ? size->AsFloat() : 0;
    return value->get_value(kUnitsMetric);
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

std::string ExportHeaderBlock(ListSet* set, bool spreadsheet) {
    if (set == nullptr) return {};
    std::vector<char> text(kAsciiBufferBytes, '\0');
    char* cursor = text.data();
    // A header too long for the buffer still gives what fitted; the terminator is put back below.
    set->WriteHeaderText(cursor, text.data(), text.data() + text.size());
    return HeaderBlockOfText(std::move(text), spreadsheet);
}

std::string HeaderBlockOfText(std::vector<char> text, bool spreadsheet) {
    text.resize(kAsciiBufferBytes, '\0');
    text.back() = '\0';
    text[0] = '?';
    auto ends = [](char c) { return c == '\0' || c == '\x1a'; };
    std::size_t length = 0;
    while (length < text.size() && !ends(text[length])) ++length;
    std::string out;
    if (spreadsheet) {
        // Room for the terminator: the rewritten text is cut one byte short of the buffer.
        const std::size_t limit = kAsciiBufferBytes - 1;
        out.reserve(length + 1024);
        std::size_t i = 0;
        while (i < length && out.size() < limit) {
            out += '"';
            for (; i < length && text[i] != '\r' && out.size() < limit; ++i) {
                // A quote inside a line (a note's text) is doubled so the cell stays one cell.
                if (text[i] == '"') out += '"';
                out += text[i];
            }
            out += '"';
            for (; i < length && (text[i] == '\r' || text[i] == '\n'); ++i) out += text[i];
        }
        if (out.size() > limit) out.resize(limit);
    } else {
        out.assign(text.data(), length);
    }
    // The tail of eight blanks and CR LF always fits: the text leaves room for it.
    if (out.size() > kAsciiBufferBytes - kHeaderTail.size() - 1)
        out.resize(kAsciiBufferBytes - kHeaderTail.size() - 1);
    out += kHeaderTail;
    return out;
}

std::string ExportCell(std::string_view text) {
    std::string cell(text.substr(0, kExportCellWidth));
    cell.resize(kExportCellWidth, ' ');
    return cell;
}

bool EcTextWriter::Write() {
    ListSet* set = file_.GetPlists();
    if (set == nullptr) return false;
    DescriptorText out(settings_.descriptor);
    if (settings_.header && !out.Add(ExportHeaderBlock(set, false))) return false;
    char text[64];
    if (settings_.ecData && set->DataListCount() >= 2) {
        if (!out.Add(ExportCell("X") + ExportCell("Y") + ExportCell("Potential") +
                     ExportCell("Current") + "\r\n"))
            return false;
        const std::vector<std::int16_t> potential = Samples(file_, set->DataList(1));
        const std::vector<std::int16_t> current = set->DataListCount() >= 3
                                                      ? Samples(file_, set->DataList(2))
                                                      : std::vector<std::int16_t>{};
        parm* length = set->DataList(1)->search(kTagDataLength, false);
        const std::size_t n =
            length != nullptr
                ? static_cast<std::size_t>(std::max<std::int32_t>(0, length->AsLong() / 2))
                : potential.size();
        const double volts = EcPotentialScale();
        constexpr double kAmpsPerCount = 10.0 / 32768.0;
        std::string row;
        for (std::size_t i = 0; i < n; ++i) {
            // A block shorter than its "Data length" says gives blank cells, not bytes past it.
            const bool hasP = i < potential.size(), hasC = i < current.size();
            const int p = hasP ? potential[i] : 0, c = hasC ? current[i] : 0;
            row.clear();
            std::snprintf(text, sizeof text, "%i", p);
            row += ExportCell(hasP ? text : "");
            std::snprintf(text, sizeof text, "%i", c);
            row += ExportCell(hasC ? text : "");
            std::snprintf(text, sizeof text, "%f", p * volts);
            row += ExportCell(hasP ? text : "");
            std::snprintf(text, sizeof text, "%f", c * kAmpsPerCount);
            row += ExportCell(hasC ? text : "");
            row += "\r\n";
            if (!out.Add(row)) return false;
        }
    }
    if (settings_.imageData) {
        if (!out.Add("\r\n" + ExportCell("Image Data") + "\r\n")) return false;
        const std::vector<std::int16_t> image = Samples(file_, set->DataList(0));
        const std::size_t m = static_cast<std::size_t>(std::max(0, SamplesPerLine(set)));
        const std::size_t count = std::min(image.size(), m * m);
        const std::size_t columns = static_cast<std::size_t>(std::max(1, settings_.columns));
        if (!AddImageRows(out, image.data(), count, columns)) return false;
    }
    return out.Flush();
}

bool ForceTextWriter::Write() {
    ListSet* set = file_.GetPlists();
    if (set == nullptr) return false;
    DescriptorText out(settings_.descriptor);
    if (settings_.header && !out.Add(ExportHeaderBlock(set, settings_.spreadsheet))) return false;
    // The channels: the data lists in order, at most three.
    struct Channel {
        std::vector<std::int16_t> samples;
        std::size_t half = 0;  // samples of one curve: extend first, retract after
        std::vector<double> factors;
    };
    std::vector<Channel> channels;
    std::string headings;
    if (settings_.time) headings += ExportCell("Time (S)");
    headings += ExportCell("Calculated Z (nm)");
    const int count = std::min({settings_.listCount, set->DataListCount(), 3});
    for (int k = 0; k < count; ++k) {
        parmlist* list = set->DataList(k);
        Channel channel;
        channel.samples = Samples(file_, list);
        parm* samps = list->search(kTagSamplesPerLine, false);
        channel.half =
            samps != nullptr ? static_cast<std::size_t>(std::max(0, samps->AsLong())) : 0;
        const std::string name = DataTypeName(list, k);
        const ForceUnitsOffer offer = ForceUnitsOf(list);
        const std::array<double, 3> all = ForceFactors(list);
        const std::size_t at = static_cast<std::size_t>(k);
        for (std::size_t row = 0; row < all.size(); ++row) {
            if (at >= settings_.units.size() || !settings_.units[at][row]) continue;
            // Units the channel cannot give have no column: headings and cells stay aligned.
            if (row >= offer.labels.size() || (row == 2 && all[row] == 0)) continue;
            channel.factors.push_back(row == 0 && all[0] == 0 ? 1.0 : all[row]);
            headings += ExportCell(name + " (" + offer.labels[row] + ")");
        }
        channels.push_back(std::move(channel));
    }
    headings += "\r\nExtend Data\r\n";
    if (!out.Add(headings)) return false;
    const std::size_t n = channels.empty() ? 0 : channels.front().half;
    const double dt = ForceTimeStep(set, n);
    const double dz =
        n > 0 && count > 0 ? ForceScanSizeNm(set->DataList(0)) / static_cast<double>(n) : 0;
    double t = 0;
    std::string row;
    char text[48];
    auto cell = [&](double value) {
        std::snprintf(text, sizeof text, "%e", value);
        row += ExportCell(text);
    };
    for (int section = 0; section < 2; ++section) {
        if (section == 1 && !out.Add("\r\nRetract Data\r\n")) return false;
        double z = 0;
        for (std::size_t r = 0; r < n; ++r) {
            row.clear();
            if (settings_.time) {
                cell(t);
                t += dt;
            }
            cell(z);
            for (const Channel& channel : channels) {
                // Extend rows run back from the last extend sample, retract rows forward from
                // the first retract sample.
                const bool inside = r < channel.half;
                const std::size_t at = section == 0 ? channel.half - 1 - r : channel.half + r;
                const bool has = inside && at < channel.samples.size();
                for (double factor : channel.factors) {
                    if (has)
                        cell(channel.samples[at] * factor);
                    else
                        row += ExportCell("");
                }
            }
            row += "\r\n";
            if (!out.Add(row)) return false;
            z += dz;
        }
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
    SetHeaderChoice(1);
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
    SetHeaderChoice(1);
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
