#include "PC/hardware/cidreader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "System/debug.h"
#include "System/processman.h"
#include "System/timer.h"

namespace {

double charTimeout = 2.0;
std::unique_ptr<IdReader> readers[2];

int HexValue(const char* text, int digits) {
    char part[8] = {};
    std::memcpy(part, text, static_cast<size_t>(digits));
    return static_cast<int>(std::strtol(part, nullptr, 16));
}

}  // namespace

void IdReaderSetCharTimeout(double seconds) { charTimeout = seconds; }
double IdReaderCharTimeout() { return charTimeout; }

// ---- IdReader ----

IdReader::IdReader(int equipType)
    : equipType_(equipType), serComm_(std::make_unique<SerComm>(equipType)) {
    openFailed_ = serComm_->Open(0);
}

IdReader::~IdReader() {
    if (serComm_->IsOpen()) serComm_->Close();
}

bool IdReader::OpenFailed() { return openFailed_; }

bool IdReader::ReadChar(char& c) {
    Deadline deadline;
    deadline.Set(charTimeout);
    bool ready = false;
    while (!deadline.Expired()) {
        if (serComm_->CharReady()) {
            ready = true;
            break;
        }
        Yield();
    }
    // One last look: the character may have come while the deadline ran out.
    if (!ready && !serComm_->CharReady()) {
        Debug(dtAlways, "ID port timed out, port %d.\n", serComm_->PortIndex());
        return true;
    }
    if (serComm_->GetChar(c)) {
        const char* rx = serComm_->RxError();
        std::snprintf(errorText_, sizeof errorText_, "%s", rx ? rx : "");
        Debug(dtAlways, "- rs232man error: %s", errorText_);
        return true;
    }
    return false;
}

// ---- CarrierIdReader ----

CarrierIdReader::CarrierIdReader(bool unitB)
    : IdReader(unitB ? kSerialEquipCarrierIdB : kSerialEquipCarrierIdA) {
    Setup();
}

CarrierIdReader::~CarrierIdReader() = default;

void CarrierIdReader::Setup() {
    if (!openFailed_) Transact('P', 'p', "401", 3);
}

int CarrierIdReader::BuildMessage(char command, const char* data, int length) {
    std::memset(send_, 0, sizeof send_);
    std::snprintf(send_, sizeof send_, "%c%.2X%c%.1X", 'S', (length + 2) & 0xFF, command, 0);
    int n = 5;
    // Built as text: a zero character ends the data early.
    for (int i = 0; i < length && data && data[i] != '\0'; ++i) send_[n++] = data[i];
    send_[n++] = '\r';
    unsigned x = 0, sum = 0;
    for (int i = 0; i < n; ++i) {
        x ^= static_cast<unsigned char>(send_[i]);
        sum += static_cast<unsigned char>(send_[i]);
    }
    std::snprintf(send_ + n, sizeof send_ - static_cast<size_t>(n), "%.2X%.2X", x & 0xFF,
                  sum & 0xFF);
    return n + 4;
}

bool CarrierIdReader::Transact(char command, char answer, const char* data, int length) {
    int size = BuildMessage(command, length ? data : nullptr, length);
    bool failed = true;
    for (int attempt = 0; attempt < 3 && failed; ++attempt) {
        serComm_->Flush();
        int count = size;
        serComm_->Put(send_, count);  // a failed send shows as a failed receive
        failed = Receive(answer);
    }
    return failed;
}

bool CarrierIdReader::Receive(char expected) {
    std::memset(receive_, 0, sizeof receive_);
    failureCode_ = '0';
    char c = 0;
    do {
        if (ReadChar(c)) return true;
    } while (c != 'S');
    receive_[0] = c;
    bool failed = false;
    for (int i = 1; i <= 2; ++i) {
        c = 0;
        failed = ReadChar(c);
        receive_[i] = c;
    }
    int length = HexValue(receive_ + 1, 2);
    for (int i = 3; i <= length + 7; ++i) {
        c = 0;
        failed = ReadChar(c);
        receive_[i] = c;
    }
    int check = HexValue(receive_ + length + 4, 4);
    unsigned x = 0, sum = 0;
    for (int i = 0; i <= length + 3; ++i) {
        x ^= static_cast<unsigned char>(receive_[i]);
        sum += static_cast<unsigned char>(receive_[i]);
    }
    if (static_cast<unsigned>((check >> 8) & 0xFF) != (x & 0xFF) ||
        static_cast<unsigned>(check & 0xFF) != (sum & 0xFF))
        return true;
    if (receive_[3] == expected) return failed;
    if (receive_[3] == 'e') failureCode_ = receive_[5];
    return true;
}

bool CarrierIdReader::ReadPage(char* data, int page) {
    if (!data || page < 0 || page > kMaxPage) return true;
    char number[8];
    std::snprintf(number, sizeof number, "%.2d", page);
    bool failed = Transact('X', 'x', number, 2);
    std::memcpy(data, receive_ + 7, kPageSize);
    data[kPageSize] = '\0';
    return failed;
}

bool CarrierIdReader::WritePage(const char* data, int page) {
    if (!data || page < 0 || page > kMaxPage) return true;
    char message[2 + kPageSize + 1] = {};
    std::snprintf(message, 3, "%.2d", page);
    std::strncpy(message + 2, data, kPageSize);
    return Transact('W', 'w', message, 2 + kPageSize);
}

bool CarrierIdReader::ReadCarrierId(unsigned* id) {
    if (!id) return true;
    bool failed = Transact('H', 'h', nullptr, 0);
    *id = static_cast<unsigned>(HexValue(receive_ + 5, 4)) & 0xFFFF;
    return failed;
}

bool CarrierIdReader::Reset() { return Transact('N', 'n', nullptr, 0); }

// ---- the unit slots ----

IdReader* IdReaderOf(int unit) { return unit == 0 || unit == 1 ? readers[unit].get() : nullptr; }

void IdReaderCreate(int /*value*/, int unit) {
    if (unit != 0 && unit != 1) return;
    readers[unit].reset();  // closes the port before the new reader opens it again
    readers[unit] = std::make_unique<CarrierIdReader>(unit == 1);
}

bool IdReaderReset(int unit) {
    IdReader* r = IdReaderOf(unit);
    return r ? r->Reset() : true;
}
bool IdReaderReadCarrierId(int unit, unsigned* id) {
    IdReader* r = IdReaderOf(unit);
    return r ? r->ReadCarrierId(id) : true;
}
bool IdReaderReadPage(int unit, char* data, int page) {
    IdReader* r = IdReaderOf(unit);
    return r ? r->ReadPage(data, page) : true;
}
bool IdReaderWritePage(int unit, const char* data, int page) {
    IdReader* r = IdReaderOf(unit);
    return r ? r->WritePage(data, page) : true;
}
char IdReaderFailureCode(int unit) {
    IdReader* r = IdReaderOf(unit);
    return r ? r->FailureCode(1) : '0';
}
bool IdReaderOpenFailed(int unit) {
    IdReader* r = IdReaderOf(unit);
    return r ? r->OpenFailed() : true;
}
void IdReaderDestroyAll() {
    readers[0].reset();
    readers[1].reset();
}
