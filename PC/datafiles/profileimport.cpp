#include "PC/datafiles/profileimport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>

#include "PC/datafiles/asciicommands.h"
#include "PC/datafiles/datafiles.h"
#include "PC/datafiles/filecommands.h"
#include "PC/datafiles/filehand.h"
#include "PC/datafiles/filemgr.h"
#include "PC/graphics/dialogs/fileselect.h"
#include "PC/offline/squareimage.h"
#include "PC/params/parm.h"
#include "PC/plists/ibmlists.h"
#include "PC/toolkit/messages.h"
#include "System/heap.h"
#include "System/servicetrace.h"

namespace {

constexpr std::size_t kTopPiece = 39;  // the reader's line buffer holds 39 characters
constexpr std::int64_t kMostLines = 65535;
constexpr std::size_t kLineHeaderBytes = 9;
constexpr std::size_t kSampleCountOffset = 7;
constexpr std::int32_t kHeaderBytes = 8192;
constexpr std::int32_t kImageBytes = kProfileImageSide * kProfileImageSide * 2;
constexpr std::int32_t kContextOffline = 4;
constexpr int kUnitsMicrons = 5;  // "~m"
constexpr double kZMagnify = 0.1220703125;

bool Refuse(std::string* why, std::string text) {
    if (why != nullptr) *why = std::move(text);
    return false;
}

// The lines of the text as the 39-character line reader sees them, without their line ends.
std::vector<std::string> TopLines(std::string_view text, std::size_t most) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size() && lines.size() < most) {
        std::size_t n = 0;
        while (n < kTopPiece && pos + n < text.size() && text[pos + n] != '\n') ++n;
        if (n < kTopPiece && pos + n < text.size()) ++n;  // the line feed ends the piece
        std::string line(text.substr(pos, n));
        pos += n;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string QuotedPart(const std::string& line) {
    const std::size_t open = line.find('"');
    if (open == std::string::npos) return line;
    const std::size_t close = line.find('"', open + 1);
    return line.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

std::string FromSecond(const std::vector<std::string>& lines, std::size_t index) {
    return index < lines.size() && lines[index].size() > 1 ? lines[index].substr(1) : "";
}

std::uint16_t LittleEndian16(const char* bytes) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[0]) |
                                      static_cast<std::uint8_t>(bytes[1]) << 8);
}

// The files of a set on disk, read no further than the reader needs.
class DiskProfileFiles : public ProfileFiles {
public:
    explicit DiskProfileFiles(const FileName& source) : source_(source) {}
    bool Top(std::string& bytes) override {
        return Read(Named(source_.File().Stem(), "top"), 4096, bytes);
    }
    bool Mbd(std::string& bytes) override {
        return Read(Named(source_.File().Stem(), "mbd"), 4096, bytes);
    }
    bool Line(std::int64_t k, std::string& bytes) override {
        const std::string stem = source_.File().Stem() + std::to_string(k);
        return Read(Named(stem, source_.File().Ext()), kLineHeaderBytes + 2 * 65535, bytes);
    }

private:
    FileName Named(const std::string& stem, const char* ext) const {
        FileName name = source_;
        name.SetStem(stem.c_str());
        name.SetExt(ext);
        return name;
    }
    static bool Read(const FileName& name, std::size_t most, std::string& bytes) {
        if (!name.IsValid()) return false;
        std::ifstream in(name.HostPath(), std::ios::binary);
        if (!in) return false;
        bytes.assign(most, '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(most));
        bytes.resize(static_cast<std::size_t>(in.gcount()));
        return true;
    }
    FileName source_;
};

std::string LocalDate() {
    char text[81] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(text, sizeof text, "%I:%M:%S %p %a %b %d %Y", &local);
    return text;
}

void SetMicrons(parm* p) {
    p->SetUnitsIndex(kUnitsMicrons, 2);
    p->SetUnitsIndex(kUnitsMicrons, 3);
}

}  // namespace

bool ParseProfileTop(std::string_view text, ProfileTop& top, std::string* why) {
    const std::vector<std::string> lines = TopLines(text, 16);
    const std::string count = FromSecond(lines, 1);
    char* end = nullptr;
    const long long n = std::strtoll(count.c_str(), &end, 10);
    if (lines.size() < 2 || end == count.c_str())
        return Refuse(why, "The profile description gives no number of scan lines");
    if (n < 1 || n > kMostLines)
        return Refuse(why, "The profile description gives " + std::to_string(n) +
                               " scan lines; 1 to 65535 can be imported");
    top.lines = n;
    top.scanSize = std::strtod(FromSecond(lines, 2).c_str(), nullptr) * 1000;
    top.note.clear();
    for (std::size_t i = 13; i < 16 && i < lines.size(); ++i) top.note += QuotedPart(lines[i]);
    return true;
}

bool ParseProfileMbd(std::string_view text, double& zScale, std::string* why) {
    const std::string first(text.substr(0, text.find('\n')));
    char* end = nullptr;
    const long long c = std::strtoll(first.c_str(), &end, 10);
    if (end == first.c_str()) return Refuse(why, "The profile's .mbd file gives no Z count");
    zScale = static_cast<double>(c) * 65536 / 8000;
    return true;
}

bool ParseProfileSamples(std::string_view bytes, int& samples, std::string* why) {
    if (bytes.size() < kLineHeaderBytes)
        return Refuse(why, "The first scan-line file is too short to give its samples");
    samples = LittleEndian16(bytes.data() + kSampleCountOffset);
    if (samples < 1) return Refuse(why, "The first scan-line file gives 0 samples per line");
    return true;
}

bool ReadProfileSet(ProfileFiles& files, ProfileSet& set, std::string* why) {
    std::string bytes;
    if (!files.Top(bytes)) return Refuse(why, "Error opening file");
    if (!ParseProfileTop(bytes, set.top, why)) return false;
    if (!files.Mbd(bytes)) return Refuse(why, "Error opening file");
    if (!ParseProfileMbd(bytes, set.zScale, why)) return false;
    if (!files.Line(1, bytes)) return Refuse(why, "Error opening file");
    if (!ParseProfileSamples(bytes, set.samples, why)) return false;
    const auto samples = static_cast<std::uint64_t>(set.samples);
    const auto lines = static_cast<std::uint64_t>(set.top.lines);
    if (samples * lines > kMostProfileSamples || !FileHeapHasRoom(samples * lines * 2))
        return Refuse(why, "The profile is too large to import");
    set.values.assign(samples * lines, 0);
    for (std::int64_t k = 1; k <= set.top.lines; ++k) {
        if (k > 1 && !files.Line(k, bytes)) return Refuse(why, "Error opening file");
        if (bytes.size() < kLineHeaderBytes + 2 * samples)
            return Refuse(why, "Scan line " + std::to_string(k) + " holds fewer than " +
                                   std::to_string(samples) + " samples");
        std::int16_t* row = set.values.data() + (k - 1) * set.samples;
        for (std::uint64_t i = 0; i < samples; ++i)
            row[i] =
                static_cast<std::int16_t>(LittleEndian16(bytes.data() + kLineHeaderBytes + 2 * i));
    }
    return true;
}

file_ibm_plist* BuildProfileHeader(heap* h, const ProfileHeaderValues& values) {
    h->Reset();
    auto* set = new (h) file_ibm_plist();
    set->InitParms();
    auto* image = new (h) ibm_image_plist(set);
    image->InitParms();
    set->Add(image);

    set->data_length()->SetLong(kHeaderBytes);
    set->start_context()->SetLong(kContextOffline);
    set->date()->SetString(values.date.c_str());

    image->note()->SetString(values.note.c_str());
    image->data_offset()->SetLong(kHeaderBytes);
    image->start_context()->SetLong(kContextOffline);
    image->data_type()->SetLong(0);
    image->bytes_pixel()->SetLong(2);
    image->samps_line()->SetLong(kProfileImageSide);
    image->number_of_lines()->SetLong(kProfileImageSide);
    image->data_length()->SetLong(kImageBytes);
    parm* z = image->z_scale();
    z->SetFloat(static_cast<float>(values.zScale));
    SetMicrons(z);
    image->z_magnify()->SetFloat(static_cast<float>(kZMagnify));
    image->z_magnify()->CheckLimits();
    image->scan_size()->SetFloat(static_cast<float>(values.scanSize));
    SetMicrons(image->scan_size());
    if (auto* plane = dynamic_cast<PlaneFitParm*>(image->plane_fit()))
        plane->SetRaw(PlaneFitParm::Plane{});
    return set;
}

bool ProfileImport::Run() {
    DiskProfileFiles files(source_);
    ProfileSet profile;
    std::string why;
    if (!ReadProfileSet(files, profile, &why)) {
        SayError("%s", why.c_str());
        return false;
    }
    const std::string date = LocalDate();
    auto* block = static_cast<std::int16_t*>(FileHeapAlloc(kImageBytes));
    ResizeRotateImage(block, profile.values.data(), kProfileImageSide, kProfileImageSide,
                      profile.samples, static_cast<int>(profile.top.lines), 0, 0);
    profile.values = {};
    heap* h = new (heap::Default()) heap("import", heap::Growable);
    file_ibm_plist* set =
        BuildProfileHeader(h, {date, profile.top.note, profile.zScale, profile.top.scanSize});
    filehand handle(destination_);
    handle.Clear().SetPlists(set);
    handle.SelectList(set->DataList(0)).SetData(block);
    bool ok = handle.TakeError();
    if (ok && !handle.Save().TakeError()) {
        SayError("Could not write %s", destination_.FullPath());
        ok = false;
    }
    handle.Close();
    return ok;
}

namespace {

constexpr int kTagProfileSource = 0x10d5;       // "Import/Export pro src"
constexpr int kTagProfileDestination = 0x10d6;  // "Import/Export pro dest"

}  // namespace

int ImportProfile() {
    ProfileImport job{OfflineTransferPath(kTagProfileSource),
                      OfflineTransferPath(kTagProfileDestination)};
    if (!FileSelect("Profile Import", job.Source(), fpbMustExist)) return 0;
    if (!FileSelectInto("Profile Import Output", job.Destination(), FileBase("*.*"),
                        fpbOverwriteWarn))
        return 0;
    KeepOfflineTransferPath(kTagProfileSource, job.Source());
    KeepOfflineTransferPath(kTagProfileDestination, job.Destination());
    FileMgr::FileClose(true, false, false);
    if (job.Run())
        FileMgr::SelectFile(job.Destination());
    else
        FileOpen(true);
    return 0;
}

int UserProfileImport() {
    TraceServiceCall("UserProfileImport");
    return ImportProfile();
}
