#include "platform/dsp/dspdriver.h"

#include <mutex>

namespace platform {

namespace {

std::mutex& RegistryLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<DspDriver>& Installed() {
    static std::shared_ptr<DspDriver> backend;
    return backend;
}

}  // namespace

void SetDspDriverBackend(std::shared_ptr<DspDriver> backend) {
    std::lock_guard guard(RegistryLock());
    Installed() = std::move(backend);
}

std::shared_ptr<DspDriver> GetDspDriverBackend() {
    std::lock_guard guard(RegistryLock());
    auto& backend = Installed();
    if (!backend) backend = CreateDefaultDspDriver();
    return backend;
}

DspDriver& GetDspDriver() {
    // The registry keeps the backend alive until it is replaced; callers must not hold the
    // reference across SetDspDriverBackend.
    return *GetDspDriverBackend();
}

}  // namespace platform
