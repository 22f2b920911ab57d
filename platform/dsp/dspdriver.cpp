#include "platform/dsp/dspdriver.h"

#include <atomic>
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

// The device does not exist, so nothing opens.
class NoBoardDriver final : public DspDriver {
public:
    std::uint32_t Open(const char*) override {
        lastError_ = kDspErrorNoDevice;
        return kDspErrorNoDevice;
    }
    void Close() override {}
    bool IsOpen() const override { return false; }
    bool Request(std::uint32_t, const void*, std::size_t, void*, std::size_t,
                 std::size_t& returned) override {
        returned = 0;
        lastError_ = kDspErrorNotOpen;
        return false;
    }
    bool PostRead(void*, std::size_t, std::uint64_t, const ThreadRef&, DspReadCompletion) override {
        lastError_ = kDspErrorNotOpen;
        return false;
    }
    void CancelReads() override {}
    volatile std::uint16_t* DualPort() override { return nullptr; }
    std::size_t DualPortWords() const override { return 0; }
    std::uint32_t LastError() const override { return lastError_; }

private:
    std::atomic<std::uint32_t> lastError_{kDspErrorNone};
};

}  // namespace

void SetDspDriverBackend(std::shared_ptr<DspDriver> backend) {
    std::lock_guard guard(RegistryLock());
    Installed() = std::move(backend);
}

std::shared_ptr<DspDriver> GetDspDriverBackend() {
    std::lock_guard guard(RegistryLock());
    return Installed();
}

DspDriver& GetDspDriver() {
    // The registry keeps the backend alive until it is replaced; callers must not hold the
    // reference across SetDspDriverBackend.
    if (DspDriver* backend = GetDspDriverBackend().get()) return *backend;
    return *NoDspBoard();
}

std::shared_ptr<DspDriver> NoDspBoard() {
    static const std::shared_ptr<DspDriver> none = std::make_shared<NoBoardDriver>();
    return none;
}

}  // namespace platform
