// The crash dump the last run left beside the program is offered at the next start. The dump
// file lies in the program's directory, so this test has a program (and a directory) of its own:
// no other start-up test can take the dump first.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "PC/core/coremain.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/manager/windowmanager.h"
#include "PC/toolkit/messages.h"
#include "System/sysdebug/bugreport.h"
#include "System/tests/coretest.h"
#include "platform/kernel/dynlib.h"

namespace {

// The body of a child: its failures go to standard error, its exit code says whether all held.
void ChildRun(const std::function<void()>& body) {
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
        body();
    }
    bool failed = false;
    for (int i = 0; i < results.size(); ++i) {
        const ::testing::TestPartResult& r = results.GetTestPartResult(i);
        if (!r.failed()) continue;
        failed = true;
        std::fprintf(stderr, "%s:%d: %s\n", r.file_name() ? r.file_name() : "?", r.line_number(),
                     r.message());
    }
    std::fflush(nullptr);
    std::_Exit(failed ? 1 : 0);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(LastDumpAtStart, TheDumpIsOfferedOnceInTheBugReport) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        ChildRun([] {
            const std::string program = platform::ProgramPath();
            const std::string dumpFile =
                program.substr(0, program.find_last_of('/') + 1) + "dump.tab";
            std::ofstream(dumpFile, std::ios::binary)
                << "stack of the crash\r\n@DumpSize: 00000014\r\n";
            SetMessageBoxAnswerHook([](const MessageBoxRequest& r) { return r.defaultAnswer; });
            std::string root = ::testing::TempDir() + "quilldump_XXXXXX";
            ASSERT_NE(mkdtemp(root.data()), nullptr);
            setenv("QUILL_ROOT", (root + "/i").c_str(), 1);
            char name[] = "quill";
            char* argv[] = {name, nullptr};
            coretest::RunOnCore([&] { CoreBoot(1, argv); });
            std::string shown;
            bool featureBox = true;
            coretest::RunOnCore([&] {
                for (UI_OBJECT* w = guiObject->WindowManager()->First(); w;
                     w = static_cast<UI_OBJECT*>(w->Next())) {
                    auto* report = dynamic_cast<BugReportDialog*>(w);
                    if (!report) continue;
                    featureBox = report->FeatureBox() != nullptr;
                    for (UI_OBJECT* o = report->First(); o; o = static_cast<UI_OBJECT*>(o->Next()))
                        if (auto* label = dynamic_cast<Label*>(o))
                            shown += label->Text() + std::string("|");
                }
            });
            EXPECT_EQ(shown, "&Name:|&Description:|&Abort Dump:|");
            EXPECT_FALSE(featureBox);
            // Taken: the size line is gone, so the next start offers nothing.
            EXPECT_EQ(ReadFile(dumpFile), "stack of the crash\r\n");
            std::filesystem::remove(dumpFile);
        }),
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
