// The carrier-ID read/write units A and B on their serial ports: the reader objects, their
// framed exchange, and the plain functions of the two unit slots that the test dialog drives.
#pragma once

#include <cstdint>
#include <memory>

#include "PC/hardware/rs232.h"

// Equipment types of the two units in the port assignment.
constexpr int kSerialEquipCarrierIdA = 12;
constexpr int kSerialEquipCarrierIdB = 13;

// A serial ID-reader device. Every bool operation answers true on failure.
class IdReader {
public:
    explicit IdReader(int equipType);
    virtual ~IdReader();
    IdReader(const IdReader&) = delete;
    IdReader& operator=(const IdReader&) = delete;

    virtual bool Unsupported1(int) = 0;
    virtual char FailureCode(int) = 0;
    virtual bool Unsupported0() = 0;
    virtual bool ReadPage(char* data, int page) = 0;
    virtual bool ReadCarrierId(unsigned* id) = 0;
    virtual bool Reset() = 0;
    virtual bool WritePage(const char* data, int page) = 0;
    virtual bool OpenFailed();
    // One character within the character time-out (2 s); yields while it waits.
    virtual bool ReadChar(char& c);

    int EquipType() const { return equipType_; }
    const char* ErrorText() const { return errorText_; }
    SerComm& Port() { return *serComm_; }

protected:
    std::int32_t equipType_;
    std::unique_ptr<SerComm> serComm_;
    bool openFailed_ = true;
    char errorText_[80] = {};
};

class CarrierIdReader final : public IdReader {
public:
    static constexpr int kBufferSize = 266;
    static constexpr int kPageSize = 16;
    static constexpr int kMaxPage = 17;

    explicit CarrierIdReader(bool unitB);
    ~CarrierIdReader() override;

    bool Unsupported1(int) override { return true; }
    char FailureCode(int) override { return failureCode_; }
    bool Unsupported0() override { return true; }
    bool ReadPage(char* data, int page) override;
    bool ReadCarrierId(unsigned* id) override;
    bool Reset() override;
    bool WritePage(const char* data, int page) override;

    // The frame last built (length + 10 characters) and the answer last received.
    const char* SendBuffer() const { return send_; }
    const char* ReceiveBuffer() const { return receive_; }
    // Builds the frame of a command into the send buffer; answers its length.
    int BuildMessage(char command, const char* data, int length);

private:
    void Setup();
    bool Transact(char command, char answer, const char* data, int length);
    bool Receive(char expected);

    char send_[kBufferSize] = {};
    char receive_[kBufferSize] = {};
    char failureCode_ = '0';
};

// How long ReadChar waits for each character (2 s); tests shorten it.
void IdReaderSetCharTimeout(double seconds);
double IdReaderCharTimeout();

// The two unit slots (0 = A, 1 = B). A unit without a reader, or an index outside 0..1, fails
// every operation, answers '0' as its failure code and counts as failed to open.
void IdReaderCreate(int value, int unit);
bool IdReaderReset(int unit);
bool IdReaderReadCarrierId(int unit, unsigned* id);
bool IdReaderReadPage(int unit, char* data, int page);
bool IdReaderWritePage(int unit, const char* data, int page);
char IdReaderFailureCode(int unit);
bool IdReaderOpenFailed(int unit);
void IdReaderDestroyAll();
// The unit's reader, null when there is none.
IdReader* IdReaderOf(int unit);
