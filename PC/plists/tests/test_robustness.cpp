// The value readers of the header lists fed truncated, oversized and random texts (fixed seed):
// each reads within its text, keeps its units text bounded and ends.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "PC/params/listclasses.h"
#include "PC/params/listset.h"
#include "PC/plists/datalist.h"
#include "PC/plists/datatypes.h"
#include "PC/plists/ecprogram.h"
#include "PC/plists/imagelist.h"
#include "PC/plists/install.h"
#include "PC/plists/microscope.h"

namespace {

std::vector<std::string> Texts() {
    std::vector<std::string> texts = {"",
                                      " ",
                                      "1",
                                      "1 2",
                                      "1 2 3",
                                      "1 2 3 4",
                                      "1e39 -1e39 nan inf 5",
                                      "2147483647 2147483647 2147483647 2147483647 1",
                                      "-2147483648 -2147483648 -2147483648 -2147483648 -1",
                                      "250 " + std::string(500, 'u') + " (3)",
                                      "1 1 " + std::string(1000, 'n'),
                                      "Disabled",
                                      "Aux",
                                      "Ampl/Phase",
                                      std::string(4000, '9')};
    std::mt19937 random(20240626);
    for (int i = 0; i < 300; ++i) {
        std::string t(random() % 200, ' ');
        for (char& c : t) c = static_cast<char>(1 + random() % 255);
        texts.push_back(t);
    }
    return texts;
}

}  // namespace

TEST(HeaderReaders, SurviveTruncatedOversizedAndRandomTexts) {
    InstallDataListKinds();
    ListSet file;
    old_image_plist image(&file, 34);
    image.InitParms();
    const std::int32_t tags[] = {0x2007, 0x2011, 0x2017,     0x201c,    0x201d,
                                 0x201f, 0x2024, 0x100010cd, 0x10003001};
    for (const std::string& text : Texts()) {
        for (std::int32_t tag : tags) {
            parm* p = image.search(tag, true);
            const char* cursor = text.c_str();
            p->ReadValue(cursor);
            EXPECT_LE(cursor, text.c_str() + text.size()) << std::hex << tag;
            std::vector<char> out(4096);
            char* o = out.data();
            p->WriteValue(o, out.data() + out.size());
            EXPECT_LT(o, out.data() + out.size());
        }
        auto* z = static_cast<ZScaleParm*>(image.z_scale_range());
        EXPECT_LE(std::strlen(z->OwnUnits()), 79u);
        // The program read takes any text and ends.
        ec_program_plist program;
        program.InitParms();
        const std::string block = "\\*EC Program list\r\n\\Volt range: " + text + "\r\n" +
                                  "\\*EC Segment list\r\n\\Segment type: " + text + "\r\n";
        const char* cursor = block.c_str();
        program.ReadFile(cursor, block.c_str(), block.c_str() + block.size());
        EXPECT_LE(cursor, block.c_str() + block.size());
        EXPECT_NE(DataTypeFromName(text.c_str(), &image), 0);
    }
    CurrentRampProgram().ClearFrom(0);
}

TEST(HeaderReaders, InputSensitivitiesAndUnitsNamesStayBounded) {
    microscope_plist micro;
    micro.InitParms();
    for (const std::string& text : Texts()) {
        for (std::int32_t tag : {0x604a, 0x6057}) {
            auto* sens = static_cast<parm_in_sens*>(micro.search(tag, true));
            const char* cursor = text.c_str();
            sens->ReadValue(cursor);
            EXPECT_LE(cursor, text.c_str() + text.size()) << std::hex << tag;
            EXPECT_LE(std::strlen(sens->UnitsNameText()), 79u);
            std::vector<char> out(4096);
            char* o = out.data();
            sens->WriteValue(o, out.data() + out.size());
            EXPECT_LT(o, out.data() + out.size());
        }
        micro.aux_d_units()->Accept(text.c_str());
        EXPECT_LE(std::strlen(micro.in_sen_aux_d()->UnitsNameText()), 7u);
        EXPECT_LE(std::strlen(micro.aux_d_units()->GetText()), 80u);
    }
}
