// The virtual instrument's controller board: a DspDriver backend that runs the command
// protocol of the controller's DSP program. It takes the firmware download and answers
// 0xAA0000, identifies itself in the dual-port RAM, keeps the register file and the four
// sequences, answers every command with its reply words and acknowledgement, and records every
// request so that tests can compare exact word lists.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/dsp/dspdriver.h"

namespace sim {

// Error paths the controller can be told to take.
enum class DspScenario {
    Normal,
    NoDevice,           // open fails: no such device
    VersionMismatch,    // open fails: driver of another revision
    BadFirmwareAnswer,  // the DSP answers something other than 0xAA0000 after the download
};

// Controller generation and model, as the identification text and the board-variant flag say.
enum class DspBoard {
    Gen1,      // plain text, flag 0
    Gen2,      // plain text, board-variant flag set
    Gen3,      // 'a' right after the prefix
    Gen3Plus,  // '+' one further on (the four-DSP model)
    Gen4,      // '4' right after the prefix
};

inline constexpr const char* kDspIdPrefix = "Corvane G03 SPM";
inline constexpr std::uint32_t kDspFirmwareAnswer = 0xAA0000;

// Byte offsets in the dual-port RAM.
inline constexpr std::size_t kDpStatusArea = 0x1F00;
inline constexpr std::size_t kDpBank256 = 0x1F70;
inline constexpr std::size_t kDpBank512 = 0x1F80;
inline constexpr std::size_t kDpBank1024 = 0x1E00;

// One request as the driver saw it. For command exchanges the words are the 32-bit words; for
// a download the 24-bit program words; for every other request each byte is one entry.
struct DspRequestRecord {
    std::uint32_t code = 0;
    std::vector<std::uint32_t> in;
    std::vector<std::uint32_t> out;
    bool ok = false;
};

// One DSP command as the controller assembled it from one or more exchanges.
struct DspCommandRecord {
    std::uint32_t number = 0;
    std::vector<std::uint32_t> words;    // the words after the number
    std::vector<std::uint8_t> bytes;     // raw bytes of a byte transfer (command 25)
    std::vector<std::uint32_t> replies;  // data words and acknowledgement
    bool known = true;                   // false: a number the DSP program does not have
};

// One entry of the controller's transcript: what the DSP program did, in the order it did it,
// with the time on the controller's clock (program seconds since the clock was set, so scaled
// with platform::TimeScale) at which it did it.
struct SimTranscriptEntry {
    enum class Kind {
        Command,   // number: the command; words: its words
        Register,  // a sequence's write: number the register, words {the word stored}
        Ramp,      // a ramp starts: number the register, words {start, target, steps, samples}
        RampDone,  // a ramp has reached its target: number the register, words {the word}
        Motor,     // the motor output bits (11-14 of register 0x204) changed: words {bits}
    };
    double time = 0;
    Kind kind = Kind::Command;
    std::uint32_t number = 0;
    std::vector<std::uint32_t> words;
};
// One line of text: the time in microseconds, the kind and the numbers in hex where they are
// DSP words ("  1234.5 ramp 513 0x000100 -> 0x00010F 10 x 7").
std::string SimTranscriptLine(const SimTranscriptEntry& entry);

// Acknowledgement of a command (0 for none) and its data reply count; -1 ack for unknown.
struct DspCommandInfo {
    int dataReplies;
    std::uint32_t ack;
    bool hasAck;
};
bool DspCommandKnown(std::uint32_t number);
DspCommandInfo DspCommandReplies(std::uint32_t number);

// The byte offset in the dual-port RAM of a register's word, or -1 for unknown registers.
long DspRegisterOffset(int reg);

// The Z output scale: the multiplying converter of the Z drive, read as a 16.16 factor of the
// 440 V span (0x10000 the whole span). The program writes it when it sets the Z range and reads
// it back to convert lift heights to counts; it powers up at 0.
inline constexpr int kSimRegZScale = 534;

// Firmware image rules: 3 bytes a word, low byte first; the last word is the XOR of all others.
enum class DspImageCheck { Ok, BadLength, BadCheckWord };
DspImageCheck CheckDspImage(const void* data, std::size_t size);

// The built-in firmware image of the virtual instrument (resources/dsp.bin).
const std::uint8_t* BuiltinDspImage(std::size_t* size);

// Told of what the DSP program does, for the microscope model behind it. Called with the
// controller's lock held: an observer keeps to its own state and never calls back.
class SimControllerObserver {
public:
    virtual ~SimControllerObserver() = default;
    virtual void OnCommand(const DspCommandRecord& command) = 0;
    virtual void OnRegister(int reg, std::uint32_t word) = 0;
};

class SimController : public platform::DspDriver {
public:
    explicit SimController(DspBoard board = DspBoard::Gen4);

    // platform::DspDriver
    std::uint32_t Open(const char* path) override;
    void Close() override;
    bool IsOpen() const override;
    bool Request(std::uint32_t code, const void* in, std::size_t inLen, void* out,
                 std::size_t outLen, std::size_t& returned) override;
    bool PostRead(void* buffer, std::size_t size, std::uint64_t offset,
                  const platform::ThreadRef& completionThread,
                  platform::DspReadCompletion completion) override;
    void CancelReads() override;
    volatile std::uint16_t* DualPort() override { return dualPort_.data(); }
    std::size_t DualPortWords() const override { return dualPort_.size(); }
    std::uint32_t LastError() const override;

    // Set-up.
    void SetScenario(DspScenario scenario);
    void SetBoard(DspBoard board);
    void SetIdText(const std::string& text, std::uint32_t boardVariant);
    void SetObserver(std::shared_ptr<SimControllerObserver> observer);
    // A faulty dual-port cell: the DSP's test pattern leaves `value` in word `word`.
    void SetStuckDualPortWord(std::size_t word, std::uint16_t value);

    // Where the input registers 256-263 come from: the signals In0, InDig and In1a-In1d. The DSP
    // samples them into the dual-port RAM all the time: on its own clock (SampleInputs, which
    // the virtual instrument's tick calls) and before every command it runs (command 7 asks for
    // exactly that). Register 257 carries the In1 signal that variable In1Mux (1038) selects,
    // 260 and 262 the converters in4 and in6.
    // Unset: the inputs read 0. The source is called with the controller's lock held: it keeps
    // to its own state.
    struct InputSignals {
        std::int16_t in0 = 0;               // deflection
        std::int16_t inDig = 0;             // digital word
        std::array<std::int16_t, 4> in1{};  // In1a-In1d
        std::int16_t in4 = 0, in6 = 0;      // the converters on 260 and 262
        // The loop's Z output as the Zscan register (0x200) shows it, when a model drives it.
        std::optional<std::int16_t> zscan;
        bool zLimit = false;  // |Z| has reached the Zlimit range
    };
    void SetInputSource(std::function<InputSignals()> source);
    // One sample of the inputs on the DSP's own clock, with no command exchanged.
    void SampleInputs();
    // The Zscan output register: the loop writes it on its own, so no observer hears of it.
    static constexpr int kZscanRegister = 0x200;
    // The DSP writing its status words 0x1F60-0x1F6E of the dual-port RAM (what the debug
    // window's watch reads); false for any other offset.
    bool WriteStatusWord(std::size_t byteOffset, std::uint16_t value);

    // The controller's clock in program seconds. Unset: the program's performance counter (so
    // scaled time). Sequences run on it: a ramp of n steps of q samples takes n x q sample
    // periods (register 518 in 0.1 us), a write to the Wait register (1025) holds the sequence
    // that many samples, and command 33 is acknowledged when its sequence has run, so a command
    // exchange that waits for that acknowledgement waits (in wall time, TimeScale faster) until
    // then, at most the driver's timeout. An injected clock is read under the controller's lock.
    void SetClock(std::function<double()> seconds);
    // Brings a running sequence up to the clock's present (every request and input sample does).
    void Advance();
    bool SequenceRunning() const;
    static constexpr int kWaitRegister = 1025;
    static constexpr int kSamplePeriodRegister = 518;
    static constexpr int kMotorRegister = 0x204;

    // What happened.
    std::vector<DspRequestRecord> Requests() const;
    std::vector<DspCommandRecord> Commands() const;
    // The commands as word lists {number, words...}, the form golden transcripts are written in.
    std::vector<std::vector<std::uint32_t>> CommandWords() const;
    // Every command, sequence write, ramp and motor output change in order, with its time.
    std::vector<SimTranscriptEntry> Transcript() const;
    std::string TranscriptText() const;
    // Clears the requests, commands and transcript.
    void ClearRecords();
    std::vector<std::uint32_t> DownloadedWords() const;
    int DownloadCount() const;
    // True when the last download carried exactly the built-in image's program words.
    bool DownloadMatchesBuiltinImage() const;
    std::vector<std::uint8_t> RequestList() const;
    std::uint32_t Timeout() const;
    bool Attached() const;
    bool Streaming() const;
    std::uint8_t LineValue(int index) const;

    // The register file: 24-bit DSP words; unknown registers read 0.
    std::uint32_t RegisterWord(int reg) const;
    void SetRegisterWord(int reg, std::uint32_t word);
    int RegisterAttribute(int reg) const;
    // The byte held by bus register `address` (stage axes).
    std::uint8_t BusByte(int address) const;
    void SetBusByte(int address, std::uint8_t value);
    // Words sent with the last command 39: set-point, table, sequence index, flag.
    std::vector<std::uint32_t> FeedbackPair() const;
    // Look-up table loaded by command 1 (index 1-6); empty when none.
    std::vector<std::uint32_t> LookupTable(int index) const;

    // Data stream: posted reads wait here until the test completes them.
    std::size_t PendingReads(bool eventReads = false) const;
    // Completes the oldest pending read of the kind with `data` (truncated to the read's size)
    // or with `error`. False when none is pending.
    bool CompleteRead(const void* data, std::size_t size, std::uint32_t error = 0,
                      bool eventRead = false);

private:
    struct Step {
        int kind;  // 34 write, 35 masked write, 36 ramp
        std::vector<std::uint32_t> words;
    };
    // The sequence command 33 started, while it runs.
    struct Run {
        int sequence = 0;
        std::size_t step = 0;     // the next step
        double at = 0;            // when the next step is due (after a wait: later than now)
        std::size_t command = 0;  // the command 33 record whose acknowledgement waits
        struct Ramp {
            int reg = 0;
            std::int64_t steps = 0, done = 0;
            std::int64_t start = 0, whole = 0, fraction = 0;
            double stepSeconds = 0, end = 0;
        };
        std::optional<Ramp> ramp;
    };
    struct PendingRead {
        void* buffer = nullptr;
        std::size_t size = 0;
        std::uint64_t offset = 0;
        platform::ThreadRef thread;
        platform::DspReadCompletion completion;
    };

    bool Fail(std::uint32_t error);
    bool DoRequest(std::unique_lock<std::mutex>& g, std::uint32_t code, const std::uint8_t* in,
                   std::size_t inLen, std::uint8_t* out, std::size_t outLen, std::size_t& returned);
    double Now() const;
    double SampleSeconds() const;
    void AdvanceLocked();
    void RunStep(const Step& step);
    void BeginRamp(const Step& step);
    void EndRun();
    // Waits (unlocked) while a running sequence still owes replies the exchange reads.
    bool AwaitReplies(std::unique_lock<std::mutex>& g, std::size_t words);
    void Note(SimTranscriptEntry::Kind kind, double time, std::uint32_t number,
              std::vector<std::uint32_t> words);
    void FeedWord(std::uint32_t word);
    void FeedBytes(const std::uint8_t* bytes, std::size_t n);
    long WordsNeeded() const;
    void Execute();
    void Reply(std::uint32_t word);
    void RunSequence(int seq, std::size_t commandIndex);
    void StoreRegister(int reg, std::uint32_t word);
    void WriteIdText();
    void TurnaroundReplies();
    void SampleInputsLocked();

    mutable std::mutex lock_;
    DspScenario scenario_ = DspScenario::Normal;
    std::string idText_;
    std::uint32_t boardVariant_ = 0;
    bool open_ = false;
    std::uint32_t lastError_ = 0;
    std::vector<std::uint16_t> dualPort_;

    std::vector<DspRequestRecord> requests_;
    std::vector<DspCommandRecord> commands_;
    std::deque<std::uint32_t> replies_;
    bool inCommand_ = false;
    DspCommandRecord current_;
    bool command0Mid_ = false;

    std::vector<std::uint32_t> downloaded_;
    int downloads_ = 0;
    std::vector<std::uint8_t> requestList_;
    std::uint32_t timeout_ = 0;
    bool attached_ = false;
    bool streaming_ = false;
    std::map<int, std::uint8_t> lines_;
    std::map<int, std::uint32_t> registers_;
    std::map<int, int> attributes_;
    std::map<int, std::uint8_t> bus_;
    std::map<int, std::vector<Step>> sequences_;
    std::vector<std::uint32_t> feedbackPair_;
    std::map<int, std::vector<std::uint32_t>> luts_;
    std::uint32_t syncWord_ = 0x000100;
    std::deque<PendingRead> reads_;
    std::shared_ptr<SimControllerObserver> observer_;
    std::map<std::size_t, std::uint16_t> stuckWords_;
    std::function<InputSignals()> inputSource_;
    std::function<double()> clock_;
    double origin_ = 0;
    double advanced_ = 0;  // the clock when the controller last caught up: commands' time
    std::optional<Run> run_;
    bool starting_ = false;  // inside command 33, before it answers
    std::vector<SimTranscriptEntry> transcript_;
    int motorBits_ = 0;
};

// Makes a simulated controller and installs it as the driver backend in use.
std::shared_ptr<SimController> InstallSimController(DspBoard board = DspBoard::Gen4);

}  // namespace sim
