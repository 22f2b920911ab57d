// The Browse panel on the headless gui and a memory picture: the page fill's wait box and its
// "&Abort" pressed by an injected click, the marks taken off again, the names centred over the
// thumbnails, and the "Browse" dialog's colour and channel controls edited by keys.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PC/datafiles/browsedb.h"
#include "PC/datafiles/browsescreen.h"
#include "PC/datafiles/browsethumb.h"
#include "PC/datafiles/filehand.h"
#include "PC/datafiles/filemgr.h"
#include "PC/datafiles/filespanel.h"
#include "PC/datafiles/tests/datafixture.h"
#include "PC/graphics/device/colortables.h"
#include "PC/graphics/device/grdisplay.h"
#include "PC/params/controls/parmcontrol.h"
#include "PC/offline/offline.h"
#include "PC/plists/offline.h"
#include "PC/profiler/longscan.h"
#include "PC/toolkit/tests/toolkittestkit.h"

using namespace dftest;

namespace {

constexpr int kSide = kThumbnailSize;

// A data file of one 8 x 8 image of one value, or of two images (the second of another value).
std::string ImageFile(std::int16_t value, int images = 1) {
    const std::string block = Bytes(std::vector<std::int16_t>(64, value));
    std::string lists = std::string(kFileList) + kScanList + kScannerList;
    std::string data;
    for (int i = 0; i < images; ++i) {
        lists += ImageList(
            8, 8,
            "\\Data offset: " + std::to_string(40960 + 128 * i) + "\r\n\\Data length: 128\r\n");
        data += i == 0 ? block : Bytes(std::vector<std::int16_t>(64, value + 8192));
    }
    return HeaderRegion(lists) + data;
}

// The file manager's side over the names in c:\data, the first highlighted.
class ListedFiles : public BrowseFiles {
public:
    explicit ListedFiles(std::vector<std::string> names) : names_(std::move(names)) {}
    DirName CurrentDir() override { return DirName("c:\\data"); }
    std::vector<FileName> Files() override {
        std::vector<FileName> out;
        for (const std::string& n : names_) out.emplace_back(("c:\\data\\" + n).c_str());
        return out;
    }
    FileName HighlightedFile() override { return Files().front(); }

private:
    std::vector<std::string> names_;
};

// Called after every gui step (the gui's flush of the drawing device).
std::function<void()> afterStep;
void AfterStep() {
    if (afterStep) afterStep();
}

// Every object of a window's tree of type T, in order.
template <class T>
void Collect(UI_WINDOW* window, std::vector<T*>& out) {
    for (UI_OBJECT* o = window->First(); o; o = static_cast<UI_OBJECT*>(o->Next())) {
        if (T* t = dynamic_cast<T*>(o)) out.push_back(t);
        if (auto* w = dynamic_cast<UI_WINDOW*>(o)) Collect(w, out);
    }
}

class BrowsePanelTest : public tkt::DialogTest {
protected:
    void SetUp() override {
        ASSERT_NE(QGuiApplication::instance(), nullptr);
        InstallListKinds();
        fs::create_directories(root / "data");
        browseDb.Reset();
        device.Open();
        grDevice = &device;
        device.ClearAll(254);
        tables = std::make_unique<ColorTables>(FileName("c:\\nowhere\\color.par"));
        colorTables = tables.get();
        offline = std::make_unique<OfflineParms>();
        offline->InitParms();
        offlineParms = offline.get();
    }
    void TearDown() override {
        afterStep = nullptr;
        delete BrowseScreen::Current();
        SetBrowseFiles(nullptr);
        browseDb.Reset();
        offlineParms = nullptr;
        colorTables = nullptr;
        grDevice = nullptr;
    }

    // The gui of the test, with the step hook.
    void RunGui(const std::function<void()>& body) {
        Run([&] {
            GuiServiceHooks hooks;
            hooks.flushDrawing = &AfterStep;
            SetGuiServiceHooks(hooks);
            BecomeGuiFiber();
            body();
            afterStep = nullptr;
            delete BrowseScreen::Current();
        });
    }

    std::vector<std::string> MakeFiles(int count, std::int16_t value = 0, int images = 1) {
        std::vector<std::string> names;
        const std::string bytes = ImageFile(value, images);
        for (int i = 0; i < count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "img.%03d", i);
            Write(root / "data" / name, bytes);
            names.emplace_back(name);
        }
        SetBrowseFiles(std::make_unique<ListedFiles>(names));
        return names;
    }

    // The pixels of a slot's square with its frame and one pixel round it, row by row.
    std::vector<std::uint8_t> SlotPixels(int slot) const {
        std::vector<std::uint8_t> out;
        const int x = BrowseScreen::SlotX(slot), y = BrowseScreen::SlotY(slot);
        for (int row = y - 2; row <= y + kSide + 1; ++row)
            for (int col = x - 2; col <= x + kSide + 1; ++col)
                out.push_back(picture.Pixel(col, row));
        return out;
    }

    // The columns of the label's ink (colour 255) in the band over a slot's square.
    std::pair<int, int> InkColumns(int slot) const {
        const int x = BrowseScreen::SlotX(slot), y = BrowseScreen::SlotY(slot);
        int left = 1024, right = -1;
        for (int row = y + kSide + 1; row < y + kSide + 40; ++row)
            for (int col = x - 30; col < x + kSide + 30; ++col)
                if (picture.Pixel(col, row) == 255) {
                    left = std::min(left, col);
                    right = std::max(right, col);
                }
        return {left, right};
    }

    ScopedInstrumentRoot root{"quill_browsepanel"};
    MemoryDisplay picture;
    GrScreenDevice device{picture};
    std::unique_ptr<ColorTables> tables;
    std::unique_ptr<OfflineParms> offline;
};

TEST_F(BrowsePanelTest, AbortEndsThePageFillAndKeepsWhatWasDrawn) {
    MakeFiles(30, 0);
    RunGui([&] {
        auto* screen = new BrowseScreen;
        std::string message, button;
        bool pressed = false;
        afterStep = [&] {
            WaitBox* box = BrowseScreen::PageWaitBox();
            if (box == nullptr || pressed || screen->PageCount() < 5) return;
            message = box->Line(0)->Text();
            button = box->CancelButton()->Text();
            Click(box->CancelButton());
            pressed = true;
        };
        screen->ShowPage(FileName("c:\\data\\img.000"));
        EXPECT_TRUE(pressed);
        EXPECT_EQ(message, "Processing files");
        EXPECT_EQ(button, "&Abort");
        EXPECT_EQ(screen->PageCount(), 5);
        EXPECT_EQ(BrowseScreen::PageWaitBox(), nullptr);
        EXPECT_EQ(Front<WaitBox>(), nullptr);
        EXPECT_FALSE(screen->Busy());
        // The five thumbnails stay on the screen (colour 120 for zero), the sixth slot is empty.
        for (int slot = 0; slot < 5; ++slot)
            EXPECT_EQ(picture.Pixel(BrowseScreen::SlotX(slot) + 64, BrowseScreen::SlotY(slot) + 64),
                      120)
                << "slot " << slot;
        EXPECT_NE(picture.Pixel(BrowseScreen::SlotX(5) + 64, BrowseScreen::SlotY(5) + 64), 120);
        EXPECT_TRUE(fs::exists(root / "data" / "browse" / "img.004"));
        EXPECT_FALSE(fs::exists(root / "data" / "browse" / "img.005"));

        // The next fill starts afresh: the abort was latched for one fill only.
        afterStep = nullptr;
        screen->ShowPage(FileName("c:\\data\\img.000"));
        EXPECT_EQ(screen->PageCount(), 24);
    });
}

TEST_F(BrowsePanelTest, TheDatabaseCleaningShowsInTheWaitBox) {
    MakeFiles(2, 0);
    // A good list without records, and a browse file no record names.
    std::string list(1024, '\0');
    const std::uint32_t header[] = {0x12345678, 1, 52};
    std::memcpy(list.data(), header, sizeof header);
    fs::create_directories(root / "data" / "browse");
    Write(root / "data" / "browse" / "browse.dat", list);
    Write(root / "data" / "browse" / "stray.001", "stray");
    RunGui([&] {
        auto* screen = new BrowseScreen;
        std::vector<std::string> shown;
        afterStep = [&] {
            if (BrowseScreen::PageWaitBox() == nullptr) return;
            for (const DisplayCall& call : tkt::HeadlessGuiTest::display->Calls("DrawText"))
                shown.push_back(call.text);
        };
        screen->ShowPage(FileName("c:\\data\\img.000"));
        EXPECT_EQ(screen->PageCount(), 2);
        EXPECT_FALSE(fs::exists(root / "data" / "browse" / "stray.001"));
        // Shown while cleaning, then the box's own message again.
        const auto cleaning = std::find(shown.begin(), shown.end(), "Cleaning up database");
        ASSERT_NE(cleaning, shown.end());
        EXPECT_NE(std::find(cleaning, shown.end(), "Processing files"), shown.end());
    });
}

TEST_F(BrowsePanelTest, TakingAMarkOffPutsTheThumbnailBackAsItWas) {
    std::vector<std::string> names = MakeFiles(6, 4096);
    RunGui([&] {
        auto* screen = new BrowseScreen;
        screen->ShowPage(FileName("c:\\data\\img.000"));
        ASSERT_EQ(screen->PageCount(), 6);
        std::vector<std::vector<std::uint8_t>> clean;
        for (int slot = 0; slot < 6; ++slot) clean.push_back(SlotPixels(slot));

        struct Case {
            const char* what;
            std::function<void()> mark, unmark;
        } cases[] = {
            {"a click's toggle", [&] { screen->ToggleSlot(2); }, [&] { screen->ToggleSlot(2); }},
            {"Page then None", [&] { screen->SelectPage(); }, [&] { screen->SelectNone(); }},
            {"All after Page (marked twice)",
             [&] {
                 screen->SelectPage();
                 screen->SelectAll();
             },
             [&] { screen->SelectNone(); }},
            {"Invert twice", [&] { screen->SelectInvert(); }, [&] { screen->SelectInvert(); }},
        };
        for (const Case& c : cases) {
            c.mark();
            const int x = BrowseScreen::SlotX(2), y = BrowseScreen::SlotY(2);
            EXPECT_EQ(picture.Pixel(x + 10, y + 10), 243) << c.what;
            EXPECT_EQ(picture.Pixel(x + 64, y + 64), 243) << c.what;
            EXPECT_EQ(picture.Pixel(x + 118, y + 10), 243) << c.what;
            c.unmark();
            for (int slot = 0; slot < 6; ++slot)
                EXPECT_TRUE(SlotPixels(slot) == clean[static_cast<std::size_t>(slot)])
                    << c.what << ": slot " << slot;
            EXPECT_EQ(screen->Selection().Count(), 0) << c.what;
        }
    });
}

TEST_F(BrowsePanelTest, NamesAreCentredOverTheirThumbnails) {
    struct Case {
        const char* name;
        const char* shown;
    } cases[] = {
        {"a.dat", "a.dat"}, {"mwmw.wmw", "mwmw.wmw"}, {"abcdefghijklmnopqrst", "abcdef...qrst"}};
    std::vector<std::string> names;
    for (const Case& c : cases) {
        Write(root / "data" / c.name, ImageFile(0));
        names.emplace_back(c.name);
    }
    SetBrowseFiles(std::make_unique<ListedFiles>(names));
    picture.SetRecording(true);
    RunGui([&] {
        auto* screen = new BrowseScreen;
        screen->ShowPage(FileName("c:\\data\\a.dat"));
        ASSERT_EQ(screen->PageCount(), 3);
        for (int slot = 0; slot < 3; ++slot) {
            const Case& c = cases[slot];
            bool drawn = false;
            for (const MemoryDisplay::SentText& t : picture.Texts()) drawn |= t.text == c.shown;
            EXPECT_TRUE(drawn) << c.name;
            const auto [left, right] = InkColumns(slot);
            ASSERT_LE(left, right) << c.name << ": no label drawn";
            const int middle = BrowseScreen::SlotX(slot) + kSide / 2;
            // Half a pixel for an odd width, and one for the glyphs' side bearings.
            EXPECT_NEAR((left + right) / 2.0, middle, 1.0) << c.name;
            EXPECT_GT(right - left, 8 * (std::strlen(c.shown) - 1) / 3) << c.name;
        }
    });
}

TEST_F(BrowsePanelTest, TheDialogsColourControlsReloadThePaletteAndTheChannelRedrawsThePage) {
    MakeFiles(3, 0, 2);
    RunGui([&] {
        bool finished = false;
        tkt::Task task{[&] {
            OpenBrowser();
            finished = true;
        }};
        task.Start();
        Dialog* dialog = AwaitFront<Dialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_STREQ(dialog->GetTitle(), "Browse");
        BrowseScreen* screen = BrowseScreen::Current();
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->PageCount(), 3);

        std::vector<ParmControl*> controls;
        Collect(dialog, controls);
        std::vector<std::string> labels;
        for (ParmControl* c : controls)
            labels.emplace_back(
                c->LabelObject() && c->LabelObject()->Text() ? c->LabelObject()->Text() : "");
        ASSERT_EQ(labels, (std::vector<std::string>{"Color table:", "Color contrast:",
                                                    "Color offset:", "Browse Channel Pref:"}));

        // "Color offset" 30: the table moves in the palette; the thumbnails keep their indices.
        const int x = BrowseScreen::SlotX(0) + 64, y = BrowseScreen::SlotY(0) + 64;
        const std::uint8_t index = picture.Pixel(x, y);
        EXPECT_EQ(index, 120);
        const RGBColor before = device.GetPaletteEntry(index);
        UI_OBJECT* offset = controls[2]->ValueField();
        for (int key : {'3', '0'}) offset->Event(tkt::Key(key));
        offset->Event(tkt::Key(tkt::kEnter));
        ASSERT_TRUE(PumpUntil([&] { return colorTables->Offset() == 30; }));
        EXPECT_NE(device.GetPaletteEntry(index), before);
        EXPECT_EQ(picture.Pixel(x, y), index);

        // "Browse Channel Pref" 2: the page again from the second image (8192 more: colour 150).
        UI_OBJECT* channel = controls[3]->ValueField();
        channel->Event(tkt::Key('2'));
        channel->Event(tkt::Key(tkt::kEnter));
        ASSERT_TRUE(PumpUntil([&] { return picture.Pixel(x, y) == 150; }));
        EXPECT_EQ(screen->PageCount(), 3);

        // "&Quit" closes the browser and the command returns.
        PushButton* quit = nullptr;
        std::vector<PushButton*> buttons;
        Collect(dialog, buttons);
        for (PushButton* b : buttons)
            if (b->Text() && std::string(b->Text()) == "&Quit") quit = b;
        ASSERT_NE(quit, nullptr);
        Click(quit);
        EXPECT_TRUE(PumpUntil([&] { return finished; }));
        EXPECT_EQ(BrowseScreen::Current(), nullptr);
    });
}

TEST_F(BrowsePanelTest, TheDialogsPageKeysPageTheBrowser) {
    MakeFiles(30, 0);
    RunGui([&] {
        bool finished = false;
        tkt::Task task{[&] {
            OpenBrowser();
            finished = true;
        }};
        task.Start();
        Dialog* dialog = AwaitFront<Dialog>();
        ASSERT_NE(dialog, nullptr);
        BrowseScreen* screen = BrowseScreen::Current();
        ASSERT_NE(screen, nullptr);
        Post(tkt::Key(0x51E0));
        ASSERT_TRUE(PumpUntil([&] { return screen->FirstIndex() == 24 && !screen->Busy(); }));
        EXPECT_EQ(screen->PageCount(), 6);
        Post(tkt::Key(0x49E0));
        ASSERT_TRUE(PumpUntil([&] { return screen->FirstIndex() == 0 && !screen->Busy(); }));
        EXPECT_EQ(screen->PageCount(), 24);
        screen->Close();
        EXPECT_TRUE(PumpUntil([&] { return finished; }));
    });
}

TEST_F(BrowsePanelTest, TwoClicksOnASlotWithinHalfASecondOpenItsFileUnlessOthersAreSelected) {
    struct Case {
        const char* what;
        std::uint64_t gapUs;
        bool otherSelected;
        bool opens;
    } cases[] = {{"0.4 s apart", 400000, false, true},
                 {"0.5 s apart", 500000, false, true},
                 {"0.6 s apart", 600000, false, false},
                 {"another file selected", 100000, true, false}};
    MakeFiles(3, 0);
    RunGui([&] {
        for (const Case& c : cases) {
            auto* screen = new BrowseScreen;
            screen->ShowPage(FileName("c:\\data\\img.000"));
            if (c.otherSelected) screen->ToggleSlot(2);
            screen->OnClick(64, 168 * 3 + 64, 5000000);
            screen->OnClick(64, 168 * 3 + 64, 5000000 + c.gapUs);
            EXPECT_EQ(BrowseScreen::Current() == nullptr, c.opens) << c.what;
            if (c.opens) continue;
            // Toggled twice: slot 0 is as it was.
            EXPECT_FALSE(screen->Marked(0)) << c.what;
            EXPECT_EQ(screen->Selection().Count(), c.otherSelected ? 1 : 0) << c.what;
            delete screen;
        }
    });
}

TEST_F(BrowsePanelTest, NameAsksForAPatternWhileBusyAndSelectsTheMatchingFiles) {
    struct Case {
        const char* typed;
        bool ok;
        int selected, markedOnPage;
        const char* error;
    } cases[] = {{"img.01*", true, 10, 10, ""},
                 {"img.02?", true, 10, 4, ""},
                 {"x.*", true, 0, 0, "No files matching 'x.*'"},
                 {"img.*", false, 0, 0, ""}};
    MakeFiles(30, 0);
    RunGui([&] {
        for (const Case& c : cases) {
            auto* screen = new BrowseScreen;
            screen->ShowPage(FileName("c:\\data\\img.000"));
            std::string asked, error;
            bool busyWhileAsked = false;
            SetMessageBoxAnswerHook([&](const MessageBoxRequest& r) {
                if (r.entry == nullptr) {
                    error = r.text;
                    return true;
                }
                asked = r.title + " / " + r.text;
                busyWhileAsked = screen->Busy();
                *r.entry = c.typed;
                return c.ok;
            });
            screen->AskSelectByName();
            SetMessageBoxAnswerHook({});
            EXPECT_EQ(asked, "Select By Name / Files:") << c.typed;
            EXPECT_TRUE(busyWhileAsked) << c.typed;
            EXPECT_FALSE(screen->Busy()) << c.typed;
            EXPECT_EQ(screen->Selection().Count(), c.selected) << c.typed;
            int marked = 0;
            for (int slot = 0; slot < screen->PageCount(); ++slot) marked += screen->Marked(slot);
            EXPECT_EQ(marked, c.markedOnPage) << c.typed;
            EXPECT_EQ(error, c.error) << c.typed;
            delete screen;
        }
    });
}

TEST_F(BrowsePanelTest, InTheProfilerContextTheLongScanDisplayGivesTheScreenUpAndTakesItBack) {
    MakeFiles(2, 0);
    RunGui([&] {
        std::vector<std::int32_t> calls;
        tkt::LambdaAction display([&](const std::byte* args) {
            std::int32_t argument = -1;
            if (args) std::memcpy(&argument, args, sizeof argument);
            calls.push_back(argument);
            return 0;
        });
        LongScanAnalysis analysis{&display};
        AnLongScan = &analysis;
        OfflineContext context(DataContext::OLPROF);
        SetDataContext(&context);
        bool finished = false;
        tkt::Task task{[&] {
            OpenBrowser();
            finished = true;
        }};
        task.Start();
        ASSERT_NE(AwaitFront<Dialog>(), nullptr);
        EXPECT_EQ(calls, std::vector<std::int32_t>{0});
        BrowseScreen::Current()->Close();
        EXPECT_TRUE(PumpUntil([&] { return finished; }));
        EXPECT_EQ(calls, (std::vector<std::int32_t>{0, 1}));
        SetDataContext(nullptr);
        AnLongScan = nullptr;
    });
}

// ---- over the file manager ----------------------------------------------------------------------

class BrowseOverFilesWindow : public BrowsePanelTest {
protected:
    void SetUp() override {
        BrowsePanelTest::SetUp();
        fs::create_directories(root / "capture");
        SetCaptureDir(DirName("c:\\capture"));
        for (const char* n : {"b.001", "a.002", "c.000"}) Write(root / "data" / n, ImageFile(0));
        SetMessageBoxAnswerHook([this](const MessageBoxRequest& r) {
            said.push_back(r.title + ": " + r.text);
            return true;
        });
    }
    void TearDown() override {
        SetMessageBoxAnswerHook({});
        BrowsePanelTest::TearDown();
    }
    // The Files window on c:\data sorted by extension, then the browser in a fiber of its own.
    void Browse(const std::function<void(BrowseScreen&, const bool& finished)>& body) {
        RunGui([&] {
            Store("Offline file manager:", "Sort", "Extension");
            FileMgr::ShowWindow(FileName("c:\\data\\c.000"));
            ASSERT_NE(FileMgr::Panel(), nullptr);
            Pump();
            bool finished = false;
            tkt::Task task{[&] {
                OpenBrowser();
                finished = true;
            }};
            task.Start();
            ASSERT_TRUE(PumpUntil([] { return BrowseScreen::Current() != nullptr; }));
            ASSERT_TRUE(PumpUntil([] { return !BrowseScreen::Current()->Busy(); }));
            body(*BrowseScreen::Current(), finished);
            if (BrowseScreen::Current()) BrowseScreen::Current()->Close();
            EXPECT_TRUE(PumpUntil([&] { return finished; }));
            FileMgr::CloseWindow();
        });
    }
    std::vector<std::string> said;
};

TEST_F(BrowseOverFilesWindow, PagesFollowTheFilePaneAndDeletingEveryFileEndsTheBrowser) {
    Browse([&](BrowseScreen& screen, const bool& finished) {
        EXPECT_EQ(screen.PageFiles(), (std::vector<std::string>{"c.000", "b.001", "a.002"}));
        screen.SelectAll();
        screen.DeleteSelected();
        for (const char* n : {"b.001", "a.002", "c.000"})
            EXPECT_FALSE(fs::exists(root / "data" / n)) << n;
        ASSERT_FALSE(said.empty());
        EXPECT_EQ(said.back(), "Browse: No files left in directory");
        EXPECT_EQ(BrowseScreen::Current(), nullptr);
        EXPECT_TRUE(PumpUntil([&] { return finished; }));
    });
}

TEST_F(BrowseOverFilesWindow, ADoubleClickOpensTheFileAndHighlightsItInTheFilesWindow) {
    Browse([&](BrowseScreen& screen, const bool& finished) {
        // Slot 1 (b.001), in the thumbnail window's own coordinates.
        screen.OnClick(158 + 64, 168 * 3 + 64, 1000000);
        ASSERT_NE(BrowseScreen::Current(), nullptr);
        EXPECT_TRUE(screen.Marked(1));
        screen.OnClick(158 + 64, 168 * 3 + 64, 1400000);
        EXPECT_EQ(BrowseScreen::Current(), nullptr);
        EXPECT_TRUE(PumpUntil([&] { return finished; }));
        EXPECT_STREQ(FileMgr::CurrentFile().Name().File().Name(), "b.001");
        EXPECT_STREQ(FileMgr::HighlightedFile().File().Name(), "b.001");
    });
}

}  // namespace
