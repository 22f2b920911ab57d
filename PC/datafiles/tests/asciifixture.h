// What the ASCII tests share: a data file of one or two images on the private instrument
// directory, opened in a handle, and the texts of the boxes shown while a test runs.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PC/datafiles/filehand.h"
#include "PC/datafiles/tests/datafixture.h"
#include "PC/toolkit/messages.h"

namespace asciitest {

using namespace dftest;

// The texts of the boxes shown while it lives; questions are answered Yes.
class Boxes {
public:
    Boxes() {
        SetMessageBoxAnswerHook([this](const MessageBoxRequest& r) {
            texts.push_back(r.text);
            return true;
        });
    }
    ~Boxes() { SetMessageBoxAnswerHook({}); }
    Boxes(const Boxes&) = delete;
    Boxes& operator=(const Boxes&) = delete;
    std::string All() const {
        std::string all;
        for (const std::string& t : texts) all += t + "\n";
        return all;
    }
    std::vector<std::string> texts;
};

// A data file of the lists, a block of the sample pattern for each data list.
inline void SaveDataFile(const char* name, const std::string& lists,
                         const std::vector<std::size_t>& blocks) {
    ListSet* set = ReadSet(lists);
    ASSERT_NE(set, nullptr) << DebugLines::Take();
    filehand out{FileName(name)};
    out.Clear().SetPlists(set);
    for (std::size_t i = 0; i < blocks.size(); ++i)
        out.SelectList(set->DataList(static_cast<int>(i)))
            .SetData(HeapBlock(Bytes(Samples(static_cast<int>(i), blocks[i] / 2))));
    ASSERT_TRUE(out.Save().TakeError()) << DebugLines::Take();
}

// The lists of a file of one image of samples x lines.
inline std::string OneImageLists(int samples, int lines, const std::string& more = "") {
    return std::string(kFileList) + kScanList + kScannerList +
           ImageList(samples, lines,
                     "\\Data length: " + std::to_string(samples * lines * 2) + "\r\n" + more);
}

class AsciiTest : public DataFileTest {
protected:
    // Opens the file in a new handle (its lists and blocks read).
    std::unique_ptr<filehand> OpenFile(const char* name) {
        auto handle = std::make_unique<filehand>(FileName(name));
        handle->Open();
        EXPECT_NE(handle->GetPlists(), nullptr) << DebugLines::Take();
        return handle;
    }
    std::string HostFile(const char* name) { return Read(FileName(name).HostPath()); }
    Boxes boxes;
};

}  // namespace asciitest
