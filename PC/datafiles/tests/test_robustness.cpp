// Damaged data files: the golden file cut short, bytes flipped (fixed seed), offsets and lengths
// planted that point anywhere, too many lists, and captures of another program build. Every read
// either yields the lists with every block inside the file or fails with its reason in the debug
// log; none crashes, hangs or reads past what it was given.
#include <gtest/gtest.h>

#include <random>

#include "PC/datafiles/filehand.h"
#include "PC/datafiles/tests/datafixture.h"
#include "PC/params/parm.h"

namespace {

using namespace dftest;

constexpr std::size_t kImageBytes = 256 * 64 * 2;

std::string Golden() { return Read(fs::path(DATAFILES_GOLDEN_DIR) / "two_images.dat"); }

// The end of the golden header's text: the byte after its Ctrl-Z.
std::size_t TextEnd(const std::string& file) { return file.find('\x1a') + 1; }

// The reasons a read may give, one of which ends every failed read's log.
bool HasReason(const std::string& log) {
    static const char* const reasons[] = {
        "get_header failed!\n",
        "bad file plist!\n",
        "made by later version of program!\n",
        "Header too large!\n",
        "couldn't read sub plists!\n",
        "Couldn't build plists!\n",
        "bad size in data plist #",
        "its block lies past the end of the file\n",
        "parms imply read past end of buffer\n",
        "do not fit the file heap\n",
        "can't read",
    };
    for (const char* reason : reasons)
        if (log.find(reason) != std::string::npos) return true;
    return false;
}

// The header reader on a region made of the bytes (zeros after them, as a short file reads).
struct HeaderRead {
    explicit HeaderRead(const std::string& bytes) {
        std::string region = bytes.substr(0, std::min(bytes.size(), kDataFileHeaderSize));
        region.resize(kDataFileHeaderSize, '\0');
        DebugLines::Text().clear();
        char* cursor = region.data();
        set = ReadFileHeader(&h, cursor, region.data(), region.data() + region.size());
        log = DebugLines::Take();
        inside = cursor >= region.data() && cursor <= region.data() + region.size();
    }
    ~HeaderRead() { DeleteHeaderLists(set); }
    HeaderRead(const HeaderRead&) = delete;
    HeaderRead& operator=(const HeaderRead&) = delete;
    heap h{"robust header", heap::Growable};
    ListSet* set = nullptr;
    std::string log;
    bool inside = false;
};

// The handle on a file of the bytes: the lists or the reason.
struct FileRead {
    FileRead(const fs::path& dir, const std::string& bytes) {
        Write(dir / "robust.001", bytes);
        DebugLines::Text().clear();
        filehand h(FileName("c:\\robust.001"));
        ListSet* set = h.Open().GetPlists();
        read = set != nullptr;
        for (int i = 0; read && i < set->Count(); ++i)
            read = h.ImageBlock(i) != nullptr && h.SamplesPerLine(i) > 0;
        failed = h.TakeFailed();
        log = DebugLines::Take();
    }
    bool read = false;
    bool failed = false;
    std::string log;
};

using Robustness = DataFileTest;

TEST_F(Robustness, TheHeaderCutAtEveryLength) {
    const std::string golden = Golden();
    ASSERT_EQ(golden.size(), 106496u);
    const std::size_t end = TextEnd(golden);
    std::size_t readWhole = 0;
    for (std::size_t length = 0; length <= end + 1; ++length) {
        HeaderRead r(golden.substr(0, length));
        ASSERT_TRUE(r.inside) << length;
        if (r.set == nullptr) {
            ASSERT_TRUE(HasReason(r.log)) << length << ":\n" << r.log;
        } else {
            // A cut in the second image list reads the first alone.
            EXPECT_GE(r.set->Count(), 1) << length;
            readWhole += r.set->Count() == 2;
        }
    }
    EXPECT_GT(readWhole, 0u);
}

TEST_F(Robustness, TheFileCutAroundEachBoundaryAndAtAStride) {
    const std::string golden = Golden();
    const std::size_t end = TextEnd(golden);
    std::vector<std::size_t> lengths;
    for (std::size_t boundary : {end, kDataFileHeaderSize, std::size_t{73728}, golden.size()})
        for (std::size_t l = boundary - 8; l <= std::min(boundary + 8, golden.size()); ++l)
            lengths.push_back(l);
    for (std::size_t l = 0; l < golden.size(); l += 997) lengths.push_back(l);
    for (std::size_t length : lengths) {
        const FileRead r(root.Path(), golden.substr(0, length));
        if (length == golden.size()) {
            EXPECT_TRUE(r.read) << r.log;
            continue;
        }
        EXPECT_FALSE(r.read) << length;
        EXPECT_TRUE(r.failed) << length;
        EXPECT_TRUE(HasReason(r.log)) << length << ":\n" << r.log;
    }
}

TEST_F(Robustness, FlippedBytesReadOrFailWithTheirReason) {
    const std::string golden = Golden();
    const std::size_t end = TextEnd(golden);
    std::mt19937 random(28);
    std::uniform_int_distribution<std::size_t> at(0, end);
    std::uniform_int_distribution<int> count(1, 4);
    std::uniform_int_distribution<int> byte(0, 255);
    int refused = 0;
    for (int round = 0; round < 400; ++round) {
        std::string bytes = golden;
        for (int k = count(random); k > 0; --k) bytes[at(random)] = static_cast<char>(byte(random));
        // The header reader on most, the whole handle (blocks and windows) on every tenth.
        if (round % 10 != 0) {
            HeaderRead r(bytes);
            ASSERT_TRUE(r.inside) << round;
            if (r.set == nullptr) {
                ++refused;
                EXPECT_TRUE(HasReason(r.log)) << round << ":\n" << r.log;
            }
            continue;
        }
        const FileRead r(root.Path(), bytes);
        if (!r.read) {
            ++refused;
            EXPECT_TRUE(r.failed) << round;
            EXPECT_TRUE(HasReason(r.log)) << round << ":\n" << r.log;
        }
    }
    EXPECT_GT(refused, 0);
}

TEST_F(Robustness, PlantedOffsetsLengthsAndSizesAreRefused) {
    const std::string golden = Golden();
    const std::string header = golden.substr(0, kDataFileHeaderSize);
    const std::string blocks = golden.substr(kDataFileHeaderSize);
    struct Case {
        const char* what;
        const char* from;  // in the first image list
        const char* to;
        const char* reason;  // null: whichever the number read gives
    };
    const Case cases[] = {
        {"a negative offset", "Data offset: 40960", "Data offset: -1",
         "its block lies past the end of the file\n"},
        {"an offset past the file", "Data offset: 40960", "Data offset: 2147483647",
         "its block lies past the end of the file\n"},
        {"a huge length", "Data length: 32768", "Data length: 2147483647",
         "its block lies past the end of the file\n"},
        {"a length past the number range", "Data length: 32768", "Data length: 99999999999",
         nullptr},
        {"a zero length", "Data length: 32768", "Data length: 0", "bad size in data plist #0\n"},
        {"a negative length", "Data length: 32768", "Data length: -5",
         "bad size in data plist #0\n"},
        {"huge lines", "Number of lines: 64", "Number of lines: 2147483647",
         "parms imply read past end of buffer\n"},
        {"negative lines", "Number of lines: 64", "Number of lines: -3",
         "parms imply read past end of buffer\n"},
        {"no bytes per pixel", "Bytes/pixel: 2", "Bytes/pixel: 0",
         "parms imply read past end of buffer\n"},
        {"huge bytes per pixel", "Bytes/pixel: 2", "Bytes/pixel: 1000000",
         "parms imply read past end of buffer\n"},
        {"a window past the frame", "Number of lines: 64",
         "Number of lines: 64\r\n\\Valid data start Y: 60\r\n\\Valid data len Y: 2147483647",
         "parms imply read past end of buffer\n"},
        {"a header claiming more", "\\Data length: 40960", "\\Data length: 2147483647",
         "Header too large!\n"},
    };
    for (const Case& c : cases) {
        std::string text = header.substr(0, header.find('\x1a'));
        const std::size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.what;
        text.replace(at, std::strlen(c.from), c.to);
        std::string region = text + '\x1a';
        region.resize(kDataFileHeaderSize, '\0');
        const FileRead r(root.Path(), region + blocks);
        EXPECT_FALSE(r.read) << c.what;
        if (c.reason == nullptr) {
            EXPECT_TRUE(HasReason(r.log)) << c.what << ":\n" << r.log;
        } else {
            EXPECT_NE(r.log.find(c.reason), std::string::npos) << c.what << ":\n" << r.log;
        }
    }
}

TEST_F(Robustness, ExtraDataListsStopAtTheTwelfthList) {
    const std::string golden = Golden();
    std::string text = golden.substr(0, golden.find("\\*File list end"));
    const std::size_t image = text.find("\\*Dadi image list");
    const std::string list = text.substr(image, text.find("\\*Dadi image list", image + 1) - image);
    for (int lists = 2; lists <= 9; ++lists) {
        text += list;
        std::string region = text + "\\*File list end\r\n\x1a";
        region.resize(kDataFileHeaderSize, '\0');
        const FileRead r(root.Path(), region + golden.substr(kDataFileHeaderSize));
        if (lists + 1 <= 8) {
            // Each extra list names the first block: every block lies in the file.
            EXPECT_TRUE(r.read) << lists + 1 << " data lists:\n" << r.log;
        } else {
            EXPECT_FALSE(r.read) << lists + 1 << " data lists";
            EXPECT_NE(r.log.find("max number of plists read in\n"), std::string::npos)
                << lists + 1 << " data lists:\n"
                << r.log;
        }
    }
}

TEST_F(Robustness, ACaptureOfAnotherBuildIsRefused) {
    // A capture's binary header made with one build's stamp, read with another's.
    ListSet* set = ReadSet(TwoImageLists());
    ASSERT_NE(set, nullptr);
    for (int i = 0; i < 2; ++i) {
        set->DataList(i)->search(0x2000, true)->SetLong(40960 + i * 32768);
        set->DataList(i)->search(0x2001, true)->SetLong(32768);
    }
    std::string header(kDataFileHeaderSize, '\0');
    char* cursor = header.data();
    ASSERT_EQ(set->WriteHeaderBinary(cursor, header.data(), header.data() + header.size() - 1), 0);
    FreeSet(set);
    const std::string blocks(2 * kImageBytes, 'b');
    {
        const FileRead same(root.Path(), header + blocks);
        EXPECT_TRUE(same.read) << same.log;
    }
    parmlist::SetTimeStampForTest(DosTime::FromFields(2022, 1, 1, 0, 0, 0));
    const FileRead other(root.Path(), header + blocks);
    EXPECT_FALSE(other.read);
    EXPECT_EQ(other.log.rfind("mismatched timestamp!\nFile list::get_buf_header failed\n"
                              "get_header failed!\n",
                              0),
              0u)
        << other.log;
    // A stamp planted in a later list: the lists before it are read, the file list refuses.
    std::string mixed = header;
    parmlist::SetTimeStampForTest(DosTime::FromFields(2021, 12, 31, 23, 59, 0));
    const std::size_t second = mixed.find("\\&", 2);
    ASSERT_NE(second, std::string::npos);
    mixed[second + 6] ^= 0x55;
    const FileRead planted(root.Path(), mixed + blocks);
    EXPECT_FALSE(planted.read);
    EXPECT_NE(planted.log.find("mismatched timestamp!\n"), std::string::npos) << planted.log;
    EXPECT_TRUE(HasReason(planted.log)) << planted.log;
}

}  // namespace
