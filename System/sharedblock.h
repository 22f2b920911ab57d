// The block of shared memory where the first and second instance of the program and the display
// host meet: window ids, run and purge requests, analysis results, a result table, the last
// site set-up and a display text, at fixed offsets that every process relies on.
//
// The block is a POSIX shared-memory object of the running user only (mode 0600), named
// "/<name>-<uid>"; its size is checked before it is mapped, so a block of another size is never
// used.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

// The layout of the block. Window handles are 32-bit ids here (the field keeps its width).
struct CorvMMFStruct {
    std::uint32_t firstInstanceWindow;
    std::uint32_t secondInstanceWindow;
    std::uint32_t displayWindow;
    std::int32_t runNumbers[4];  // first number, cassette, slot, site
    char runText1[128];
    char runText2[128];
    char runText3[256];
    char purgeName[128];
    std::uint8_t valid[9];  // one per analysis slot, in SharedAnalysis order
    std::uint8_t purgeRequest;
    std::uint8_t unused678[2];
    std::uint8_t bearing[80];
    std::uint8_t depth[16];
    std::uint8_t grainSize[48];
    std::uint8_t roughness[196];
    std::uint8_t section[96];
    std::uint8_t stepHeight[4];
    std::uint8_t width[20];
    std::uint8_t profiler[1064];
    std::uint8_t autoStep[256];
    char tableColumn1[256][32];
    char tableColumn2[256][24];
    char tableColumn3[256][8];
    char tableColumn4[256][16];
    char tableColumn5[256][16];
    char tableColumn6[256][16];
    char tableColumn7[256][16];
    std::int32_t tableColumn8[256];
    std::int32_t tableRowCount;
    char siteSetupText[128];
    std::int32_t siteSetupNumbers[4];  // two numbers, then slot and site
    std::uint32_t reservedWord;
    std::uint8_t unused36404[10244];
    char displayText[32384];
};

inline constexpr std::size_t kCorvMMFSize = 79032;
inline constexpr char kCorvMMFName[] = "CorvMMFStruct";

static_assert(std::is_standard_layout_v<CorvMMFStruct> &&
              std::is_trivially_copyable_v<CorvMMFStruct>);
static_assert(sizeof(CorvMMFStruct) == kCorvMMFSize);
static_assert(offsetof(CorvMMFStruct, firstInstanceWindow) == 0);
static_assert(offsetof(CorvMMFStruct, secondInstanceWindow) == 4);
static_assert(offsetof(CorvMMFStruct, displayWindow) == 8);
static_assert(offsetof(CorvMMFStruct, runNumbers) == 12);
static_assert(offsetof(CorvMMFStruct, runText1) == 28);
static_assert(offsetof(CorvMMFStruct, runText2) == 156);
static_assert(offsetof(CorvMMFStruct, runText3) == 284);
static_assert(offsetof(CorvMMFStruct, purgeName) == 540);
static_assert(offsetof(CorvMMFStruct, valid) == 668);
static_assert(offsetof(CorvMMFStruct, purgeRequest) == 677);
static_assert(offsetof(CorvMMFStruct, unused678) == 678);
static_assert(offsetof(CorvMMFStruct, bearing) == 680);
static_assert(offsetof(CorvMMFStruct, depth) == 760);
static_assert(offsetof(CorvMMFStruct, grainSize) == 776);
static_assert(offsetof(CorvMMFStruct, roughness) == 824);
static_assert(offsetof(CorvMMFStruct, section) == 1020);
static_assert(offsetof(CorvMMFStruct, stepHeight) == 1116);
static_assert(offsetof(CorvMMFStruct, width) == 1120);
static_assert(offsetof(CorvMMFStruct, profiler) == 1140);
static_assert(offsetof(CorvMMFStruct, autoStep) == 2204);
static_assert(offsetof(CorvMMFStruct, tableColumn1) == 2460);
static_assert(offsetof(CorvMMFStruct, tableColumn2) == 10652);
static_assert(offsetof(CorvMMFStruct, tableColumn3) == 16796);
static_assert(offsetof(CorvMMFStruct, tableColumn4) == 18844);
static_assert(offsetof(CorvMMFStruct, tableColumn5) == 22940);
static_assert(offsetof(CorvMMFStruct, tableColumn6) == 27036);
static_assert(offsetof(CorvMMFStruct, tableColumn7) == 31132);
static_assert(offsetof(CorvMMFStruct, tableColumn8) == 35228);
static_assert(offsetof(CorvMMFStruct, tableRowCount) == 36252);
static_assert(offsetof(CorvMMFStruct, siteSetupText) == 36256);
static_assert(offsetof(CorvMMFStruct, siteSetupNumbers) == 36384);
static_assert(offsetof(CorvMMFStruct, reservedWord) == 36400);
static_assert(offsetof(CorvMMFStruct, unused36404) == 36404);
static_assert(offsetof(CorvMMFStruct, displayText) == 46648);

// The analysis slots, in the order of their valid bytes.
enum class SharedAnalysis : int {
    AutoStep,
    Bearing,
    Depth,
    GrainSize,
    Roughness,
    Section,
    StepHeight,
    Width,
    Profiler,
};
inline constexpr int kSharedAnalysisCount = 9;
// Size of a slot (the size of the analysis record it holds).
std::size_t SharedAnalysisSize(SharedAnalysis kind);

// The shared-memory object's name for a block name: "/<name>-<uid>".
std::string SharedBlockObjectName(const char* name);

class SharedMemoryFile {
public:
    static constexpr int kErrorTextSize = 40;

    SharedMemoryFile();
    virtual ~SharedMemoryFile();
    SharedMemoryFile(const SharedMemoryFile&) = delete;
    SharedMemoryFile& operator=(const SharedMemoryFile&) = delete;

    virtual bool Create(std::size_t size, const char* name) = 0;
    virtual bool Open(const char* name) = 0;
    virtual void SetError(int code);
    virtual void ViewMapped(void* view);

    int ErrorCode() const { return error_; }
    // The text of an error code (0 to 5); "" for other codes.
    const char* ErrorText(int code) const;
    const char* ErrorText() const { return ErrorText(error_); }

protected:
    // Creates (or opens an existing) object and maps it; sets errors 1 and 3.
    bool CreateMapping(std::size_t size, const char* name);
    // Opens an existing object of exactly `size` bytes and maps it; sets errors 2 and 3.
    bool OpenMapping(std::size_t size, const char* name);
    void CloseMapping();
    bool HasView() const { return view_ != nullptr; }

    char errorTexts_[6][kErrorTextSize] = {};

private:
    bool MapView(std::size_t size);

    int handle_ = -1;  // the shared-memory object, -1 when closed
    void* view_ = nullptr;
    std::size_t viewSize_ = 0;
    std::string createdName_;  // the object this one created; removed again at close
    int error_ = 0;
};

class SharedBlock : public SharedMemoryFile {
public:
    // `name` other than the default serves tests and second sets of processes.
    explicit SharedBlock(const char* name = kCorvMMFName);
    ~SharedBlock() override;

    bool Create(std::size_t size, const char* name) override;
    // Opens the block under this object's name (whatever `name` says).
    bool Open(const char* name) override;
    void ViewMapped(void* view) override;
    void Close();

    bool CreateAndReset();
    bool OpenAndReset();
    void Reset();
    bool IsMapped() const { return block_ != nullptr; }
    const std::string& Name() const { return name_; }

    // Window ids.
    std::uint32_t FirstInstanceWindow() const;
    bool SetFirstInstanceWindow(std::uint32_t window);
    std::uint32_t SecondInstanceWindow() const;
    bool SetSecondInstanceWindow(std::uint32_t window);
    std::uint32_t DisplayWindow() const;
    bool SetDisplayWindow(std::uint32_t window);

    // Run request.
    bool RunNumbers(std::int32_t (&numbers)[4]) const;
    std::int32_t RunFirstNumber() const;
    std::int32_t RunCassette() const;
    std::int32_t RunSlot() const;
    std::int32_t RunSite() const;
    bool SetRunNumbers(std::int32_t first, std::int32_t cassette, std::int32_t slot,
                       std::int32_t site);
    // Texts are cut to 127, 127 and 255 characters. Without a block: false and error 5.
    bool RunTexts(std::string& text1, std::string& text2, std::string& text3);
    bool SetRunTexts(std::string_view text1, std::string_view text2, std::string_view text3);
    // The text (1 to 3) inside the block; null without a block or for another index.
    const char* RunTextPointer(int index) const;

    // Purge request: returns the request byte and copies the name out (up to 127 characters).
    std::uint8_t Request(std::string& name) const;
    bool SetRequest(std::uint8_t request, std::string_view name);

    // Analysis records, copied byte for byte; `size` must be the slot's size.
    bool SetAnalysis(SharedAnalysis kind, const void* record, std::size_t size);
    bool GetAnalysis(SharedAnalysis kind, void* record, std::size_t size) const;
    template <class Record>
    bool SetAnalysis(SharedAnalysis kind, const Record& record) {
        static_assert(std::is_trivially_copyable_v<Record>);
        return SetAnalysis(kind, &record, sizeof record);
    }
    template <class Record>
    bool GetAnalysis(SharedAnalysis kind, Record& record) const {
        static_assert(std::is_trivially_copyable_v<Record>);
        return GetAnalysis(kind, &record, sizeof record);
    }
    bool AnalysisValid(SharedAnalysis kind) const;

    // The result table: 256 rows of seven texts and a number.
    static constexpr int kTableRows = 256;
    static constexpr int kTableTexts = 7;
    static constexpr std::array<int, kTableTexts> kTableWidths = {32, 24, 8, 16, 16, 16, 16};
    std::int32_t TableRowCount() const;
    // Stores the count limited to 0..256; true when it was already in that range.
    bool SetTableRowCount(std::int32_t count);
    bool SetTableRow(int row, const std::array<std::string_view, kTableTexts>& texts,
                     std::int32_t number);
    bool GetTableRow(int row, std::array<std::string, kTableTexts>& texts,
                     std::int32_t& number) const;

    // Site set-up: the wafer name and four numbers (two numbers, then slot and site).
    bool SiteSetup(std::string& text, std::int32_t (&numbers)[4]) const;
    bool SetSiteSetup(const char* text, std::int32_t n1, std::int32_t n2, std::int32_t slot,
                      std::int32_t site);
    std::string SiteSetupText() const;

    // The word that Reset clears; nothing writes it.
    std::uint32_t ReservedWord() const;

    std::string DisplayText() const;
    // Cut to the field (32,383 characters). Without a block: false and error 5.
    bool SetDisplayText(std::string_view text);

private:
    std::string name_;
    CorvMMFStruct* block_ = nullptr;
};
