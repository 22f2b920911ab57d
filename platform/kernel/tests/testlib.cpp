// Loaded by the dynamic-library tests by absolute path.
extern "C" __attribute__((visibility("default"))) int KernelTestAdd(int a, int b) { return a + b; }
