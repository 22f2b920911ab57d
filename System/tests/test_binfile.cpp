#include "System/binfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "System/filename.h"
#include "System/tests/instrumentroot.h"
#include "platform/kernel/dynlib.h"
#include "testsupport.h"

namespace fs = std::filesystem;

namespace {

const char kDspImage[] = "built-in dsp";
const char kGmserImage[] = "built-in gmser";

std::string Image(const BinFile& f) {
    return f.Data() != nullptr ? std::string(static_cast<const char*>(f.Data()), f.Size())
                               : "<none>";
}

class BinFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/binfile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        RegisterBuiltinFile("dsp.bin", kDspImage, sizeof kDspImage - 1);
        RegisterBuiltinFile("GmSer.bin", kGmserImage, sizeof kGmserImage - 1);
        RegisterBuiltinFile("empty.bin", kDspImage, 0);
        // A local file in the instrument directory, with a name no other test uses.
        localName_ = "bintest" + std::to_string(getpid()) + ".bin";
        instrument_.emplace("binfile");
        localPath_ = instrument_->String() + "/" + localName_;
        std::ofstream(localPath_, std::ios::binary) << "local image";
    }
    void TearDown() override {
        SetLocalBinFiles(nullptr);
        UnregisterBuiltinFile("dsp.bin");
        UnregisterBuiltinFile("gmser.bin");
        UnregisterBuiltinFile("empty.bin");
        UnregisterBuiltinFile(localName_.c_str());
        instrument_.reset();
        fs::remove_all(dir_);
    }

    std::string dir_;
    std::optional<ScopedInstrumentRoot> instrument_;
    std::string localName_;
    std::string localPath_;
};

TEST_F(BinFileTest, BareNamesComeFromTheBuiltInFiles) {
    BinFile gmser("GMSER.BIN");
    EXPECT_STREQ(gmser.Name(), "gmser.bin");
    EXPECT_EQ(gmser.Data(), nullptr);
    gmser.Load();
    EXPECT_EQ(Image(gmser), "built-in gmser");
    const void* first = gmser.Data();
    gmser.Load();  // already loaded: the same image
    EXPECT_EQ(gmser.Data(), first);
    EXPECT_NE(first, static_cast<const void*>(kGmserImage));  // a copy in the heap

    gmser.SetName("dsp.bin");  // the image stays
    EXPECT_EQ(gmser.Data(), first);
    gmser.Unload();
    EXPECT_EQ(gmser.Data(), nullptr);
    EXPECT_EQ(gmser.Size(), 0u);
    gmser.Load();
    EXPECT_EQ(Image(gmser), "built-in dsp");

    for (const char* missing : {"empty.bin", "nothing.bin"}) {
        BinFile none(missing);
        none.Load();
        EXPECT_EQ(none.Data(), nullptr) << missing;
    }
}

TEST_F(BinFileTest, ListedNamesAreReadFromTheInstrumentDirectory) {
    RegisterBuiltinFile(localName_.c_str(), kDspImage, sizeof kDspImage - 1);
    const std::string list = "DSP.BIN," + localName_ + ";tipx.bin";
    SetLocalBinFiles(list.c_str());

    // The current directory holds a file of the same name that must not be taken.
    const fs::path saved = fs::current_path();
    fs::current_path(dir_);
    std::ofstream(localName_, std::ios::binary) << "current directory";
    std::string text;
    BinFile local(localName_.c_str());
    BinFile dsp("dsp.bin");  // listed, but no such file in the instrument directory
    BinFile gmser("gmser.bin");
    {
        DebugCapture capture;
        local.Load();
        dsp.Load();
        gmser.Load();
        text = capture.Text();
    }
    fs::current_path(saved);

    EXPECT_EQ(Image(local), "local image");
    EXPECT_EQ(dsp.Data(), nullptr);
    EXPECT_EQ(Image(gmser), "built-in gmser");
    EXPECT_EQ(text, "Local bin files in use\nLocal bin file " + localName_ + " read from " +
                        localPath_ + "\nLocal bin files in use\n");

    SetLocalBinFiles(nullptr);
    BinFile builtin(localName_.c_str());
    builtin.Load();
    EXPECT_EQ(Image(builtin), "built-in dsp");
}

TEST_F(BinFileTest, NamesWithAPathAreReadFromDisk) {
    fs::create_directories(dir_ + "/Firmware");
    std::ofstream(dir_ + "/Firmware/DSP.bin", std::ios::binary) << "disk dsp";
    std::ofstream(dir_ + "/Firmware/empty.bin", std::ios::binary);
    SetLocalBinFiles("dsp.bin");
    SetDriveRoot('r', dir_);

    DebugCapture capture;
    BinFile stored("R:\\FIRMWARE\\dsp.bin");
    stored.Load();
    BinFile host((dir_ + "/Firmware/DSP.bin").c_str());
    host.Load();
    BinFile builtinWithPath("&:\\firmware\\GMSER.BIN");
    builtinWithPath.Load();
    BinFile missing((dir_ + "/Firmware/none.bin").c_str());
    missing.Load();
    BinFile empty((dir_ + "/Firmware/empty.bin").c_str());
    empty.Load();
    SetDriveRoot('r', "");

    EXPECT_EQ(Image(stored), "disk dsp");
    EXPECT_EQ(stored.Size(), 8u);
    EXPECT_EQ(Image(host), "disk dsp");
    EXPECT_EQ(Image(builtinWithPath), "built-in gmser");
    EXPECT_EQ(missing.Data(), nullptr);
    EXPECT_EQ(empty.Data(), nullptr);
    EXPECT_EQ(capture.Text(), "");  // the local-file list is not consulted
}

}  // namespace
