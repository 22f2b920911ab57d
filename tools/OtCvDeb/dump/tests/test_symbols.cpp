#include "tools/OtCvDeb/dump/symbols.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Map addresses: alpha 1000, beta 1100, _base_registration 1200, gamma 1300, end 1400.
std::string MapText(const char* eol = "\r\n") {
    const std::string e = eol;
    return " prog" + e + e + "  Address         Publics by Value" + e + e +
           " 0001:00001000       alpha" + e + " 0001:00001100       beta(int,char)" + e +
           " 0001:00001200       _base_registration" + e +
           "  0001:00001300  gamma   extra columns" + e + " 0001:00001400       _end_of_text" + e +
           e + " entry point at        0001:00000000" + e;
}

// Relocated so that _base_registration lands on 0x40201200: every address moves by 0x40200000.
constexpr std::uint32_t kBase = 0x40201200;

TEST(Symbols, MapIsReadAndRelocatedByTheAnchor) {
    for (const char* eol : {"\r\n", "\n"}) {
        SymbolTable t;
        ASSERT_TRUE(t.LoadMapText(MapText(eol), kBase)) << eol;
        EXPECT_EQ(t.Count(), 5u);  // the lines after the blank line are not symbols
        const auto hit = t.LookupSymbol(0x40201305);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->name, "gamma");
        EXPECT_EQ(hit->distance, 5u);
    }
}

TEST(Symbols, RelocationWrapsModulo32Bits) {
    SymbolTable t;
    ASSERT_TRUE(t.LoadMapText(MapText(), 0x00000100));  // every address moves by -0x1100
    auto hit = t.LookupSymbol(0x00000010);              // beta: 0x1100 - 0x1100
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->name, "beta(int,char)");
    EXPECT_EQ(hit->distance, 0x10u);
    hit = t.LookupSymbol(0x00000204);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->name, "gamma");
}

TEST(Symbols, MapWithoutTheAnchorLoadsNothing) {
    std::string text = MapText();
    text.replace(text.find("_base_registration"), 18, "_base_reg");
    SymbolTable t;
    EXPECT_FALSE(t.LoadMapText(text, kBase));
    EXPECT_FALSE(t.Loaded());
    EXPECT_EQ(t.Count(), 0u);
    EXPECT_FALSE(t.LookupSymbol(0x1100));
    EXPECT_EQ(t.SymboliseText("at @00001100 here"), "at @00001100 here");
    // Nor a text without the heading.
    EXPECT_FALSE(t.LoadMapText(" 0001:00001200       _base_registration\r\n", kBase));
}

TEST(Symbols, LookupBounds) {
    SymbolTable t;
    ASSERT_TRUE(t.LoadMapText(MapText(), kBase));
    struct Case {
        std::uint32_t address;
        const char* name;  // null: no symbol
        std::uint32_t distance;
    } cases[] = {
        {0x40200FFF, nullptr, 0},  // below the first
        {0x40201000, "alpha", 0},  // the first itself
        {0x402010FF, "alpha", 0xFF}, {0x40201100, "beta(int,char)", 0},
        {0x402013FF, "gamma", 0xFF},  // just below the last
        {0x40201400, nullptr, 0},     // the last only closes the range
        {0x50000000, nullptr, 0},
    };
    for (const Case& c : cases) {
        const auto hit = t.LookupSymbol(c.address);
        if (!c.name) {
            EXPECT_FALSE(hit) << std::hex << c.address;
            continue;
        }
        ASSERT_TRUE(hit) << std::hex << c.address;
        EXPECT_EQ(hit->name, c.name);
        EXPECT_EQ(hit->distance, c.distance);
    }
    t.ReleaseSymbols();
    EXPECT_FALSE(t.LookupSymbol(0x40201000));
}

TEST(Symbols, SymboliseTextReplacesEveryAddress) {
    SymbolTable t;
    ASSERT_TRUE(t.LoadMapText(MapText(), kBase));
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"no addresses", "no addresses"},
        {"@40201000", "alpha"},  // at the start: no distance
        {"x @4020101F y", "x alpha+1F y"},
        {"@4020130a", "gamma+A"},           // lower-case digits
        {"@40200000 out", "40200000 out"},  // below the symbols: digits only
        {"@40201400", "40201400"},          // at the end: digits only
        {"mail @ home", "mail  home"},      // no digits: the @ goes
        {"@@40201100", "beta(int,char)"},
        {"end@", "end"},
        {"12345678@40201004\r\n00FF @40201104\r\n", "12345678alpha+4\r\n00FF beta(int,char)+4\r\n"},
        {"@0000000040201008", "alpha+8"},  // the low 32 bits of a longer number
    };
    for (const Case& c : cases) EXPECT_EQ(t.SymboliseText(c.in), c.out) << c.in;
}

TEST(Symbols, PendingAddressAtTheEndOfAPiece) {
    EXPECT_EQ(SymbolTable::PendingAddressStart("text @4020"), 5u);
    EXPECT_EQ(SymbolTable::PendingAddressStart("@4020100"), 0u);
    EXPECT_EQ(SymbolTable::PendingAddressStart("@40201000"), std::string_view::npos);  // complete
    EXPECT_EQ(SymbolTable::PendingAddressStart("@40201000 and more"), std::string_view::npos);
    EXPECT_EQ(SymbolTable::PendingAddressStart("no address"), std::string_view::npos);
    EXPECT_EQ(SymbolTable::PendingAddressStart("x@"), 1u);
}

TEST(Symbols, MapFileBesideTheProgram) {
    EXPECT_EQ(SymbolTable::MapPathFor("/opt/q/Quill"), "/opt/q/Quill.map");
    EXPECT_EQ(SymbolTable::MapPathFor("C:\\q\\QUILL.EXE"), "C:\\q\\QUILL.map");

    const fs::path dir = fs::temp_directory_path() / ("symbols_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string program = (dir / "Quill").string();
    SymbolTable t;
    EXPECT_FALSE(t.ReadMapFile(program, kBase));  // no map file
    {
        std::ofstream out(program + ".map", std::ios::binary);
        out << MapText();
    }
    EXPECT_TRUE(t.ReadMapFile(program, kBase));
    EXPECT_EQ(t.Count(), 5u);
    // A later read replaces the table; a failing one leaves none.
    fs::remove(program + ".map");
    EXPECT_FALSE(t.ReadMapFile(program, kBase));
    EXPECT_EQ(t.Count(), 0u);
    fs::remove_all(dir);
}

TEST(Symbols, PostLinkMapOfARealProgramLoads) {
    // Written by quill_write_map after linking the crash-dump tests' child program.
    SymbolTable t;
    ASSERT_TRUE(t.ReadMapFile(DUMP_CHILD_PATH, 0x10000000));
    EXPECT_GT(t.Count(), 100u);
    std::ifstream in(std::string(DUMP_CHILD_PATH) + ".map", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Publics by Value\r\n\r\n 0001:"), std::string::npos);
    EXPECT_NE(text.find("       _base_registration\r\n"), std::string::npos);
    // The anchor lands where the program said it is.
    const auto hit = t.LookupSymbol(0x10000000);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->name, "_base_registration");
    EXPECT_EQ(hit->distance, 0u);
}

TEST(Symbols, ServerTableIsOne) { EXPECT_EQ(&ServerSymbols(), &ServerSymbols()); }

}  // namespace
