// The subtract image that automation programs name: kept in the offline list only off-line.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PC/offline/offline.h"
#include "PC/params/parm.h"
#include "PC/realtime/datacontext.h"
#include "PC/recipes/subtractimage.h"

namespace {

struct OfflineList {
    OfflineList() {
        list.InitParms();
        offlineParms = &list;
    }
    ~OfflineList() { offlineParms = nullptr; }
    OfflineParms list;
};

TEST(SubtractImage, StoredOnlyOffLineIntoTheOfflineEntry) {
    OfflineList offline;
    parm_text* entry = offline.list.subtractImage();
    struct Case {
        const char* what;
        std::int32_t context;  // 0: none current
        const char* name;
        bool stored;
    };
    const Case cases[] = {
        {"no context", 0, "c:\\capture\\ref.001", false},
        {"real time", DataContext::RTCON, "c:\\capture\\ref.001", false},
        {"top level", DataContext::TOP, "c:\\capture\\ref.001", false},
        {"off-line, no name", DataContext::OL, nullptr, false},
        {"off-line", DataContext::OL, "c:\\capture\\ref.001", true},
        {"another off-line screen", DataContext::OL2, "ref.002", true},
    };
    for (const Case& c : cases) {
        entry->SetText(".");
        std::unique_ptr<DataContext> context;
        if (c.context != 0) context = std::make_unique<DataContext>(c.context);
        EXPECT_EQ(SetSubtractImage(c.name), c.stored) << c.what;
        EXPECT_EQ(std::string(entry->GetText()), c.stored ? c.name : ".") << c.what;
    }
}

TEST(SubtractImage, WithoutTheOfflineListNothingIsKept) {
    const DataContext context(DataContext::OL);
    EXPECT_FALSE(SetSubtractImage("ref.001"));
}

}  // namespace
