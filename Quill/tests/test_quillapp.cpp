#include "Quill/quillapp.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "Quill/mainframe.h"
#include "platform/kernel/thread.h"

namespace {

QApplication& QtApp() {
    static int argc = 1;
    static char name[] = "quill_shell_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

std::uint32_t fakeTicks = 0;
std::uint32_t FakeTicks() { return fakeTicks; }

MemoryStatus fakeMemory{0, 0};
MemoryStatus FakeMemory() { return fakeMemory; }

std::vector<std::string> boxes;
void RecordBox(const char* caption, const std::string& text) {
    boxes.push_back(std::string(caption) + "|" + text);
}

class QuillAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        QtApp();
        boxes.clear();
        app_.SetTickSource(&FakeTicks);
        app_.SetMemorySource(&FakeMemory);
        app_.SetWarningBox(&RecordBox);
    }
    CQuillApp app_;
};

TEST_F(QuillAppTest, SplashGoesAtFirstIdleAfterTwoAndAHalfSecondsEvenAcrossTickWrap) {
    for (const std::uint32_t start : {1000u, 0xFFFFF000u}) {
        fakeTicks = start;
        ASSERT_TRUE(app_.CreateWindows(true));
        ASSERT_TRUE(app_.SplashUp());
        EXPECT_FALSE(app_.MainFrame()->isVisible());  // the core shows the frame, not the start-up
        fakeTicks = start + 2500;
        EXPECT_TRUE(app_.OnIdle(0));
        EXPECT_TRUE(app_.SplashUp());
        fakeTicks = start + 2501;
        EXPECT_FALSE(app_.OnIdle(1));
        EXPECT_FALSE(app_.SplashUp());
        EXPECT_FALSE(app_.OnIdle(2));
    }
}

TEST_F(QuillAppTest, NoSplashWhenStartedAsServer) {
    ASSERT_TRUE(app_.CreateWindows(false));
    EXPECT_FALSE(app_.SplashUp());
    EXPECT_FALSE(app_.OnIdle(0));
}

TEST_F(QuillAppTest, WarnsOnlyBelowFiveMegabytes) {
    fakeMemory = {8000, 5};
    app_.CheckMemory();
    EXPECT_TRUE(boxes.empty());
    fakeMemory = {8000, 4};
    app_.CheckMemory();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0],
              "Corvane Warning|"
              "The memory available after loading Corvane: 4 MB\n"
              "is less than the recommended amount: 5 MB.\n"
              "Your system has memory total: 8000 MB.\n"
              "\n"
              "You can continue, but Corvane may respond very slowly\n"
              "because it may be using virtual memory.\n"
              "\n"
              "We recommend that you determine what is using the memory.\n"
              "(The Windows Task Manager is a helpful tool.)\n"
              "\n"
              "Possibilities include:\n"
              "* Limited system memory. We recommended a minimum of 128 MB RAM.\n"
              "* Too many other programs open.\n"
              "* Corvane debug window Screen Buffer Size is set too big.\n"
              "  (Right click on debug window and see properties.)\n");
}

TEST_F(QuillAppTest, RealMemoryReadingIsPlausible) {
    const MemoryStatus m = ReadMemoryStatus();
    EXPECT_GT(m.totalMb, 0);
    EXPECT_GE(m.availableMb, 0);
    EXPECT_LE(m.availableMb, m.totalMb);
}

TEST_F(QuillAppTest, RegServerEndsTheStartUpBeforeAnyWindow) {
    char pattern[] = "/tmp/quillappXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    setenv("QUILL_ROOT", pattern, 1);
    std::string prog = "Quill", sw = "/regserver";
    char* argv[] = {prog.data(), sw.data(), nullptr};
    EXPECT_FALSE(app_.InitInstance(2, argv));
    EXPECT_EQ(app_.ExitCode(), 0);
    EXPECT_EQ(app_.MainFrame(), nullptr);
    EXPECT_FALSE(app_.CoreHandedOver());
    EXPECT_TRUE(std::filesystem::exists(std::string(pattern) + "/quill.reg"));
    unsetenv("QUILL_ROOT");
    std::filesystem::remove_all(pattern);
}

TEST_F(QuillAppTest, ServerOnlyStartMakesTheFrameButNeverStartsTheCore) {
    std::string prog = "Quill", sw = "-Embedding";
    char* argv[] = {prog.data(), sw.data(), nullptr};
    EXPECT_TRUE(app_.InitInstance(2, argv));
    EXPECT_NE(app_.MainFrame(), nullptr);
    EXPECT_FALSE(app_.SplashUp());
    EXPECT_FALSE(app_.CoreHandedOver());
    EXPECT_FALSE(app_.Initialized());
    ASSERT_EQ(app_.DocTemplates().size(), 3u);
    EXPECT_EQ(app_.DocTemplates()[1].resourceId, 131);
    EXPECT_STREQ(app_.DocTemplates()[2].docString,
                 "\nCorvane\nRecipe\n\n\nQuill.Document\nQuill Document");
    // Nothing to wait for at the end.
    EXPECT_EQ(app_.ExitInstance(), 0);
}

TEST_F(QuillAppTest, ActiveViewIsRecorded) {
    QWidget view;
    app_.SetActiveView(&view);
    EXPECT_EQ(app_.GetActiveView(), &view);
    app_.SetActiveView(nullptr);
    EXPECT_EQ(app_.GetActiveView(), nullptr);
    EXPECT_EQ(TheQuillApp(), &app_);
}

// The loop sleeps while idle (no polling timer): a call queued to this thread from another one
// must wake it, and the calls run in the order they were queued.
TEST_F(QuillAppTest, CallsQueuedFromAnotherThreadWakeTheIdleLoopInOrder) {
    const platform::ThreadRef gui = platform::CurrentThread();
    std::string ran;
    std::promise<void> loopBlocks;
    QMetaObject::Connection blocking;
    ASSERT_TRUE(platform::QueueApc(gui, [&] {
        ran += 'a';
        // Connected after the loop's own idle work: called once that has run and the loop is
        // about to sleep.
        blocking = QObject::connect(QAbstractEventDispatcher::instance(),
                                    &QAbstractEventDispatcher::aboutToBlock, [&] {
                                        QObject::disconnect(blocking);
                                        loopBlocks.set_value();
                                    });
    }));
    std::thread other([&] {
        loopBlocks.get_future().wait();
        platform::QueueApc(gui, [&] { ran += 'b'; });
        platform::QueueApc(gui, [&] { ran += 'c'; });
        platform::QueueApc(gui, [&] {
            ran += 'd';
            QCoreApplication::quit();
        });
    });
    app_.Run();
    other.join();
    EXPECT_EQ(ran, "abcd");
}

}  // namespace
