#include "Quill/comserver.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/kernel/registry.h"

namespace {

constexpr char kClsidKey[] = "HKEY_CLASSES_ROOT\\CLSID\\{5B1E0A13-3C2D-4E8F-9A61-7D2C4B8E0F31}";

struct Args {
    explicit Args(std::vector<std::string> words) : words_(std::move(words)) {
        for (auto& w : words_) ptrs_.push_back(w.data());
        ptrs_.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(words_.size()); }
    char** argv() { return ptrs_.data(); }

private:
    std::vector<std::string> words_;
    std::vector<char*> ptrs_;
};

TEST(ServerSwitches, RegistrationTokensAfterDashOrSlashInAnyCase) {
    const struct {
        std::vector<std::string> args;
        ServerCommand expected;
    } cases[] = {
        {{"Quill"}, ServerCommand::None},
        {{"Quill", "/RegServer"}, ServerCommand::RegServer},
        {{"Quill", "-regserver"}, ServerCommand::RegServer},
        {{"Quill", "/UNREGSERVER"}, ServerCommand::UnregServer},
        {{"Quill", "RegServer"}, ServerCommand::None},    // no switch sign
        {{"Quill", "-RegServers"}, ServerCommand::None},  // whole token only
        {{"Quill", "-x", "/unregserver", "-regserver"},
         ServerCommand::UnregServer},  // first counts
        {{"Quill", "-RegServer", "/UnregServer"}, ServerCommand::RegServer},
    };
    for (const auto& c : cases) {
        Args a(c.args);
        EXPECT_EQ(ScanServerCommand(a.argc(), a.argv()), c.expected) << c.args.back();
    }
}

TEST(ServerSwitches, EmbeddingOrAutomationMeansServerOnly) {
    Args plain({"Quill", "-n2"});
    Args embedding({"Quill", "-Embedding"});
    Args automation({"Quill", "/AUTOMATION"});
    EXPECT_FALSE(StartedAsServer(plain.argc(), plain.argv()));
    EXPECT_TRUE(StartedAsServer(embedding.argc(), embedding.argv()));
    EXPECT_TRUE(StartedAsServer(automation.argc(), automation.argv()));
}

TEST(ServerRegistration, WritesBothScriptsAndRemovalKeepsTheSharedKeys) {
    platform::Registry reg("/nonexistent/quill.reg");
    reg.SetValue("HKEY_CLASSES_ROOT\\CLSID\\{other}", "", "someone else");
    RegisterServer(reg, "/opt/quill/bin/Quill");

    const std::string root = "HKEY_CLASSES_ROOT\\";
    EXPECT_EQ(reg.GetValue(root + "AppID\\{5B1E0A11-3C2D-4E8F-9A61-7D2C4B8E0F31}", ""), "Quill");
    EXPECT_EQ(reg.GetValue(root + "AppID\\Quill.EXE", "AppID"),
              "{5B1E0A11-3C2D-4E8F-9A61-7D2C4B8E0F31}");
    EXPECT_EQ(reg.GetValue(root + "Quill.ATL1.1", ""), "ATL1 Class");
    EXPECT_EQ(reg.GetValue(root + "Quill.ATL1.1\\CLSID", ""),
              "{5B1E0A13-3C2D-4E8F-9A61-7D2C4B8E0F31}");
    EXPECT_EQ(reg.GetValue(root + "Quill.ATL1", ""), "ATL1 Class");
    EXPECT_EQ(reg.GetValue(root + "Quill.ATL1\\CLSID", ""),
              "{5B1E0A13-3C2D-4E8F-9A61-7D2C4B8E0F31}");
    EXPECT_EQ(reg.GetValue(root + "Quill.ATL1\\CurVer", ""), "Quill.ATL1.1");
    const std::string cls = kClsidKey;
    EXPECT_EQ(reg.GetValue(cls, ""), "ATL1 Class");
    EXPECT_EQ(reg.GetValue(cls, "AppID"), "{5B1E0A11-3C2D-4E8F-9A61-7D2C4B8E0F31}");
    EXPECT_EQ(reg.GetValue(cls + "\\ProgID", ""), "Quill.ATL1.1");
    EXPECT_EQ(reg.GetValue(cls + "\\VersionIndependentProgID", ""), "Quill.ATL1");
    EXPECT_TRUE(reg.KeyExists(cls + "\\Programmable"));
    EXPECT_EQ(reg.GetValue(cls + "\\LocalServer32", ""), "/opt/quill/bin/Quill");
    EXPECT_EQ(reg.GetValue(cls + "\\TypeLib", ""), "{5B1E0A10-3C2D-4E8F-9A61-7D2C4B8E0F31}");

    UnregisterServer(reg);
    EXPECT_FALSE(reg.KeyExists(cls));
    EXPECT_FALSE(reg.KeyExists(root + "Quill.ATL1"));
    EXPECT_FALSE(reg.KeyExists(root + "Quill.ATL1.1"));
    EXPECT_FALSE(reg.KeyExists(root + "AppID\\Quill.EXE"));
    EXPECT_FALSE(reg.KeyExists(root + "AppID\\{5B1E0A11-3C2D-4E8F-9A61-7D2C4B8E0F31}"));
    EXPECT_TRUE(reg.KeyExists(root + "AppID"));
    EXPECT_TRUE(reg.KeyExists(root + "CLSID"));
    EXPECT_EQ(reg.GetValue(root + "CLSID\\{other}", ""), "someone else");
}

TEST(ServerRegistration, CommandGoesToTheFileInTheInstrumentDirectory) {
    char pattern[] = "/tmp/regserverXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    ASSERT_TRUE(ApplyServerCommand(ServerCommand::RegServer, dir, "/bin/Quill"));
    platform::Registry reg(platform::RegistryFilePath(dir));
    ASSERT_TRUE(reg.Load());
    EXPECT_EQ(reg.GetValue(std::string(kClsidKey) + "\\LocalServer32", ""), "/bin/Quill");

    ASSERT_TRUE(ApplyServerCommand(ServerCommand::UnregServer, dir, "/bin/Quill"));
    ASSERT_TRUE(reg.Load());
    EXPECT_FALSE(reg.KeyExists(kClsidKey));
    EXPECT_TRUE(reg.KeyExists("HKEY_CLASSES_ROOT\\AppID"));
    std::filesystem::remove_all(dir);
}

TEST(ServerRegistration, InstrumentDirectoryFromEnvironmentOrCurrentDirectory) {
    Args plain({"Quill"});
    Args current({"Quill", "-c"});
    setenv("QUILL_ROOT", "/srv/instrument", 1);
    EXPECT_EQ(InstrumentDirForArgs(plain.argc(), plain.argv()), "/srv/instrument");
    EXPECT_EQ(InstrumentDirForArgs(current.argc(), current.argv()),
              std::filesystem::current_path().string());
    Args absolute({"Quill", "-s\\srv\\inst\\my.par"});
    Args relative({"Quill", "-spar/my.par"});
    EXPECT_EQ(InstrumentDirForArgs(absolute.argc(), absolute.argv()), "/srv/inst");
    EXPECT_EQ(InstrumentDirForArgs(relative.argc(), relative.argv()),
              (std::filesystem::current_path() / "par").string());
    unsetenv("QUILL_ROOT");
    setenv("HOME", "/home/op", 1);
    EXPECT_EQ(InstrumentDirForArgs(plain.argc(), plain.argv()), "/home/op/.local/share/quill");
}

}  // namespace
