#include "PC/hardware/dsplink.h"
#include "PC/hardware/dspstream.h"

#include <vector>

#include "PC/toolkit/messages.h"
#include "System/debug.h"
#include "System/fatal.h"
#include "System/processman.h"
#include "platform/dsp/dspdriver.h"

namespace {

struct LinkState {
    bool open = false;
    std::shared_ptr<platform::DspDriver> driver;
    volatile std::uint16_t* dualPort = nullptr;
    std::size_t dualPortWords = 0;
};
LinkState dspLink;

[[noreturn]] void LinkFailure() { sys_abort("DspLo error"); }

void Require(bool ok) {
    if (!ok) LinkFailure();
}

// The attach request runs on the I/O thread; its result is not checked.
void Attach(std::uintptr_t) {
    const std::uint32_t words[2] = {0, 18};
    std::size_t returned = 0;
    if (dspLink.driver)
        dspLink.driver->Request(platform::kDspIoAttach, words, sizeof words, nullptr, 0, returned);
}

}  // namespace

namespace {

std::shared_ptr<platform::DspDriver> driverOverride;

std::shared_ptr<platform::DspDriver> AcquireDriver() {
    if (driverOverride) return driverOverride;
    return platform::GetDspDriverBackend();
}

}  // namespace

void DspLoSetDriver(std::shared_ptr<platform::DspDriver> driver) {
    driverOverride = std::move(driver);
}

bool DspLoOpen() {
    if (dspLink.open) LinkFailure();
    auto driver = AcquireDriver();
    if (!driver) return false;
    const std::uint32_t error = driver->Open(platform::kDspDevicePath);
    if (error != platform::kDspErrorNone) {
        if (error == platform::kDspErrorRevisionMismatch)
            AskOk("OtCv56K.sys", "%s", "Incorrect version");
        return false;
    }
    dspLink.driver = std::move(driver);
    dspLink.open = true;
    if (thread* io = processman.IoThread())
        io->queue(&Attach, 0);
    else
        Attach(0);
    return true;
}

void DspLoClose() {
    if (!dspLink.open) LinkFailure();
    // Handlers must not run on into a closed link.
    if (DspLoStreamRunning()) DspLoStopData();
    std::size_t returned = 0;
    dspLink.driver->Request(platform::kDspIoStopStream, nullptr, 0, nullptr, 0, returned);
    dspLink.driver->CancelReads();
    dspLink.driver->Close();
    dspLink.driver.reset();
    dspLink.dualPort = nullptr;
    dspLink.dualPortWords = 0;
    dspLink.open = false;
}

bool DspLoIsOpen() { return dspLink.open; }

std::shared_ptr<platform::DspDriver> DspLoDriver() {
    return dspLink.open ? dspLink.driver : nullptr;
}

bool DspLoIoctl(std::uint32_t code, const void* in, std::size_t inLen, void* out,
                std::size_t outLen, std::size_t* returned) {
    std::size_t local = 0;
    std::size_t& count = returned ? *returned : local;
    count = 0;
    if (!dspLink.open || !dspLink.driver) return false;
    return dspLink.driver->Request(code, in, inLen, out, outLen, count);
}

namespace {

// A request that must return exactly `expected` bytes.
void Exact(std::uint32_t code, const void* in, std::size_t inLen, void* out, std::size_t outLen,
           std::size_t expected) {
    std::size_t returned = 0;
    Require(DspLoIoctl(code, in, inLen, out, outLen, &returned) && returned == expected);
}

}  // namespace

void DspLoSetTimeout(std::uint32_t ms) { Exact(platform::kDspIoSetTimeout, &ms, 4, nullptr, 0, 0); }

bool DspLoMapDualPort(std::uint32_t* address) {
    std::uint32_t out[2] = {0, 0};
    Exact(platform::kDspIoMapDualPort, nullptr, 0, out, sizeof out, sizeof out);
    if (address) *address = out[0];
    // A 64-bit address does not fit the request's word: the RAM is reached through the driver.
    dspLink.dualPort = dspLink.driver->DualPort();
    dspLink.dualPortWords = dspLink.driver->DualPortWords();
    return out[1] != 0;
}

void DspLoReset(int line, int value) {
    const std::uint8_t in[3] = {static_cast<std::uint8_t>(line & 0xFF),
                                static_cast<std::uint8_t>((line >> 8) & 0xFF),
                                static_cast<std::uint8_t>(value & 0xFF)};
    Exact(platform::kDspIoSetLine, in, sizeof in, nullptr, 0, 0);
}

std::uint8_t DspLoReadLine(int line) {
    const std::uint8_t in[2] = {static_cast<std::uint8_t>(line & 0xFF),
                                static_cast<std::uint8_t>((line >> 8) & 0xFF)};
    std::uint8_t state = 0;
    Exact(platform::kDspIoReadLine, in, sizeof in, &state, 1, 1);
    return state;
}

void DspLoCommand(const std::uint32_t* words, int n, std::uint32_t* reply, int m) {
    if (n < 0 || m < 0) LinkFailure();
    // The reply may overwrite the words: send from a copy.
    std::vector<std::uint32_t> out(words, words + n);
    std::vector<std::uint32_t> back(static_cast<std::size_t>(m));
    Exact(platform::kDspIoCommand, out.data(), out.size() * 4, back.data(), back.size() * 4,
          back.size() * 4);
    for (int i = 0; i < m; ++i) reply[i] = back[i];
}

void DspLoDownload(int n, const std::uint32_t* words) {
    if (n < 0) LinkFailure();
    std::vector<std::uint8_t> packed(static_cast<std::size_t>(n) * 3);
    for (int i = 0; i < n; ++i) {
        packed[3 * i] = words[i] & 0xFF;
        packed[3 * i + 1] = (words[i] >> 8) & 0xFF;
        packed[3 * i + 2] = (words[i] >> 16) & 0xFF;
    }
    Exact(platform::kDspIoDownload, packed.data(), packed.size(), nullptr, 0, 0);
}

void DspLoWriteBytes(int n, const void* bytes) {
    if (n < 0) LinkFailure();
    Exact(platform::kDspIoWriteBytes, bytes, static_cast<std::size_t>(n), nullptr, 0, 0);
}

void DspLoBusTransfer(int operation, int n, DspBusItem* items) {
    if (n < 0) LinkFailure();
    std::vector<std::uint8_t> block(4 + 4 * static_cast<std::size_t>(n));
    const auto count = static_cast<std::uint32_t>(n);
    for (int b = 0; b < 4; ++b) block[b] = (count >> (8 * b)) & 0xFF;
    for (int i = 0; i < n; ++i) {
        std::uint8_t* item = &block[4 + 4 * i];
        const auto address = static_cast<std::int16_t>(static_cast<std::int8_t>(items[i].address));
        item[0] = static_cast<std::uint8_t>(operation);
        item[1] = items[i].data;
        item[2] = static_cast<std::uint16_t>(address) & 0xFF;
        item[3] = (static_cast<std::uint16_t>(address) >> 8) & 0xFF;
    }
    Exact(platform::kDspIoBusTransfer, block.data(), block.size(), block.data(), block.size(),
          block.size());
    for (int i = 0; i < n; ++i) items[i].data = block[4 + 4 * i + 1];
}

namespace {

volatile std::uint32_t eventResult = 0;
std::uint32_t eventBuffer = 0;

}  // namespace

volatile std::uint32_t* DspLoArmEvent(int kind, bool flag, int input) {
    if (!dspLink.open) LinkFailure();
    const std::uint32_t request =
        kind == 1 ? (flag ? 0x80000000u : 0u) | (static_cast<std::uint32_t>(input) & 0xFF) : 0;
    if (request != 0) eventResult = 0;
    eventBuffer = 0;
    thread* io = processman.IoThread();
    const platform::ThreadRef target = io ? io->Handle() : platform::CurrentThread();
    const std::uint64_t offset = request | (std::uint64_t{1} << 32);
    dspLink.driver->PostRead(&eventBuffer, sizeof eventBuffer, offset, target,
                             [request](std::uint32_t error, std::size_t bytes) {
                                 if (error == 0 && request != 0 && bytes == sizeof eventBuffer)
                                     eventResult = eventBuffer;
                             });
    return &eventResult;
}

volatile std::uint16_t* DspLoDualPort() { return dspLink.dualPort; }
std::size_t DspLoDualPortWords() { return dspLink.dualPortWords; }

void DspSetTimeout(int seconds) { DspLoSetTimeout(static_cast<std::uint32_t>(seconds) * 1000u); }
void DspSetLine(int number, int value) {
    DspLoReset(number - 768, static_cast<std::int8_t>(value));
}
std::uint8_t DspReadLine(int number) { return DspLoReadLine(number - 768); }
void DspSendWord(std::uint32_t word) { DspLoCommand(&word, 1, nullptr, 0); }
void DspSendWords(const std::uint32_t* words, int n) { DspLoCommand(words, n, nullptr, 0); }
std::uint32_t DspReadWord() {
    std::uint32_t word = 0;
    DspLoCommand(nullptr, 0, &word, 1);
    return word & 0xFFFFFF;
}
void DspDownloadWords(const std::uint32_t* words, int n) { DspLoDownload(n, words); }
void DspSendBytes(const void* bytes, int n) { DspLoWriteBytes(n, bytes); }
