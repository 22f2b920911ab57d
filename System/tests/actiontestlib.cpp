// A small library that the Win32CFunction tests bind to by name.
#include <cstdint>

extern "C" {

__attribute__((visibility("default"))) int ActionTestAdd(int a, int b) { return a + b; }

__attribute__((visibility("default"))) double ActionTestScale(double x, int k) { return x * k; }

__attribute__((visibility("default"))) std::int64_t ActionTestWide() {
    return 0x0102030405060708LL;
}
}
