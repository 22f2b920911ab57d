// A carrier-ID read/write unit: answers framed commands (P setup, N reset, H carrier ID,
// X read page, W write page) on an 18-page tag. Frames whose check characters are wrong are
// dropped unanswered; an unknown command or a page above 17 gets an error answer.
#pragma once

#include <array>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "sim/serial/serialdevicesim.h"

namespace sim::serial {

class CidReaderSim final : public SerialDeviceSim {
public:
    static constexpr int kPages = 18;
    static constexpr int kPageSize = 16;

    CidReaderSim();
    ~CidReaderSim() override { Stop(); }

    // A whole frame for a letter and its data: 'S', length, letter, '0', data, CR, checks.
    static std::string Frame(char letter, const std::string& data);

    void SetCarrierId(unsigned id) { carrierId_ = id & 0xFFFF; }
    void SetPage(int page, const std::string& text);
    std::string Page(int page) const;
    // The next commands (times of them) get an error answer with this failure character.
    void FailNext(char failure, int times = 1);
    // These characters go out just before the next answer.
    void SetNoiseBeforeNext(const std::string& noise);
    // Command frames accepted so far (letter and data, e.g. "X01"), and frames dropped as bad.
    std::vector<std::string> Commands() const;
    int BadFrames() const { return badFrames_; }
    // Forgets a partly received frame (call while stopped).
    void ResetInput() { input_.clear(); }

protected:
    void OnBytes(const uint8_t* data, size_t n) override;

private:
    void Handle(char command, const std::string& data);
    void Answer(char letter, const std::string& data);

    std::string input_;
    mutable std::mutex mutex_;
    std::array<std::string, kPages> pages_;
    std::vector<std::string> commands_;
    std::string noise_;
    char failNext_ = 0;
    int failTimes_ = 0;
    std::atomic<unsigned> carrierId_{0x1234};
    std::atomic<int> badFrames_{0};
};

}  // namespace sim::serial
