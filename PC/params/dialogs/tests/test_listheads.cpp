// The header lines of equipment and scanner files as the selection dialogs read them.
#include "PC/params/dialogs/listheads.h"

#include <gtest/gtest.h>

#include <string>

TEST(ListHeads, EquipmentHeaders) {
    struct Case {
        const char* name;
        std::string text;
        bool valid;
        std::string description;
    };
    const std::string longText(200, 'd');
    const Case cases[] = {
        {"described", "\\*Equipment list\r\n\\Description:   Lattixed Wren\r\n", true,
         "Lattixed Wren"},
        {"LF only", "\\*Equipment list\n\\Description: Wren\n", true, "Wren"},
        {"no description line", "\\*Equipment list\r\n\\Controller: VARE\r\n", true,
         "No description"},
        {"empty description", "\\*Equipment list\r\n\\Description:\r\n", true, ""},
        {"another list", "\\*Scanner list\r\n\\Description: x\r\n", false, "No description"},
        {"empty file", "", false, "No description"},
        {"cut to 81", "\\*Equipment list\r\n\\Description: " + longText + "\r\n", true,
         longText.substr(0, 81)},
        // A first line longer than the line buffer: its rest is the second line.
        {"overlong first line", "\\*Equipment list" + std::string(300, ' ') + "\r\n", true,
         "No description"},
    };
    for (const Case& c : cases) {
        const EquipFileHead head = ParseEquipFileHead(c.text);
        EXPECT_EQ(head.valid, c.valid) << c.name;
        EXPECT_EQ(head.description, c.description) << c.name;
    }
}

TEST(ListHeads, ScannerHeaders) {
    struct Case {
        const char* name;
        std::string text;
        bool valid;
        int type;
        std::string serial;
    };
    const Case cases[] = {
        {"numbered", "\\*Scanner list\r\n\\Scanner type: 3\r\n\\Serial number: 12\r\n", true, 3,
         "12"},
        {"named", "\\*Scanner list\r\n\\Scanner type: Strata\r\n", true, 3, ""},
        // The longest name wins: "Strata Tip X" over "Strata".
        {"longest name", "\\*Scanner list\r\n\\Scanner type: Strata Tip X\r\n", true, 4, ""},
        {"Dadi Vuvi", "\\*Scanner list\r\n\\Scanner type: Dadi Vuvi\r\n", true, 7, ""},
        {"unknown type", "\\*Scanner list\r\n\\Scanner type: Fast\r\n", true, 0, ""},
        {"out of range", "\\*Scanner list\r\n\\Scanner type: 9\r\n", true, 0, ""},
        {"two digits", "\\*Scanner list\r\n\\Scanner type: 12\r\n", true, 0, ""},
        {"serial on the wrong line", "\\*Scanner list\r\n\\Serial number: 7\r\n", true, 0, ""},
        {"equipment list", "\\*Equipment list\r\n\\Scanner type: 3\r\n", false, 0, ""},
    };
    for (const Case& c : cases) {
        const ScannerFileHead head = ParseScannerFileHead(c.text);
        EXPECT_EQ(head.valid, c.valid) << c.name;
        EXPECT_EQ(head.type, c.type) << c.name;
        EXPECT_EQ(head.serial, c.serial) << c.name;
    }
}

TEST(ListHeads, ScannerDisplayTexts) {
    EXPECT_EQ(ScannerDisplayText("afm.scn", ""), "afm.scn");
    EXPECT_EQ(ScannerDisplayText("afm.scn", "SN 7"), "afm.scn   \bSN 7");
    EXPECT_EQ(ScannerDisplayText("afm.scn", std::string(100, 's')).size(), kScannerDisplayMax);
}
