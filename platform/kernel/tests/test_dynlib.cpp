#include "platform/kernel/dynlib.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

const std::string kLibDir = KERNEL_TEST_LIB_DIR;

TEST(KernelDynlib, ProgramPathIsThisExecutable) {
    const std::string path = platform::ProgramPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    EXPECT_EQ(access(path.c_str(), X_OK), 0);
    const std::string dir = platform::ProgramDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_EQ(path.compare(0, dir.size(), dir), 0);
}

TEST(KernelDynlib, DllNameResolvesToSharedObjectInGivenDirectory) {
    const std::string expected = kLibDir + "libKernelTestLib.so";
    EXPECT_EQ(platform::ResolveLibraryName("KernelTestLib.dll", {kLibDir}), expected);
    EXPECT_EQ(platform::ResolveLibraryName("KernelTestLib.DLL", {kLibDir}), expected);
    // A directory without its trailing slash, after one that lacks the library.
    std::string noSlash = kLibDir.substr(0, kLibDir.size() - 1);
    EXPECT_EQ(platform::ResolveLibraryName("KernelTestLib.dll", {"/nonexistent-dir/", noSlash}),
              expected);
    EXPECT_EQ(platform::ResolveLibraryName("libKernelTestLib.so", {kLibDir}), expected);
}

TEST(KernelDynlib, UnresolvableNamesGiveEmpty) {
    EXPECT_EQ(platform::ResolveLibraryName("NoSuchLibrary.dll", {kLibDir}), "");
    EXPECT_EQ(platform::ResolveLibraryName("KernelTestLib", {kLibDir}), "");
    EXPECT_EQ(platform::ResolveLibraryName("", {kLibDir}), "");
    // Relative directories are never searched.
    EXPECT_EQ(platform::ResolveLibraryName("KernelTestLib.dll", {"."}), "");
}

TEST(KernelDynlib, OpensByAbsolutePathAndFindsSymbol) {
    std::string error;
    auto lib = platform::DynamicLibrary::Open(
        platform::ResolveLibraryName("KernelTestLib.dll", {kLibDir}), &error);
    ASSERT_NE(lib, nullptr) << error;
    EXPECT_EQ(lib->Path(), kLibDir + "libKernelTestLib.so");
    using Add = int (*)(int, int);
    auto add = reinterpret_cast<Add>(lib->Symbol("KernelTestAdd"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(2, 40), 42);
    EXPECT_EQ(lib->Symbol("NoSuchSymbol"), nullptr);
}

TEST(KernelDynlib, RefusesRelativePathAndReportsFailures) {
    // Even with the library in the current directory.
    char* cwd = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(kLibDir.c_str()), 0);
    std::string error;
    auto bare = platform::DynamicLibrary::Open("libKernelTestLib.so", &error);
    auto dotted = platform::DynamicLibrary::Open("./libKernelTestLib.so");
    ASSERT_EQ(chdir(cwd), 0);
    free(cwd);
    EXPECT_EQ(bare, nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(dotted, nullptr);
    error.clear();
    EXPECT_EQ(platform::DynamicLibrary::Open(kLibDir + "libNoSuch.so", &error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(platform::DynamicLibrary::Open(""), nullptr);
}

}  // namespace
