// The one process-wide connection to the controller board's driver, and the thin entry points
// the command layer reaches it through. Every request whose result is checked aborts with
// "DspLo error" when it fails or returns another number of bytes than its layout requires.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {
class DspDriver;
}

// Uses this backend for the next opens instead of the process-wide one (null: back to it).
void DspLoSetDriver(std::shared_ptr<platform::DspDriver> driver);

// Opens the driver. Aborts when already open. False when no backend is installed or the device
// is missing (silently), or when it is of another revision (after the "Incorrect version" box).
bool DspLoOpen();
// Aborts when not open. Stops the data stream and closes the device.
void DspLoClose();
bool DspLoIsOpen();
// The driver of the open link; null when closed.
std::shared_ptr<platform::DspDriver> DspLoDriver();

// One control request; false on failure. `returned` may be null.
bool DspLoIoctl(std::uint32_t code, const void* in, std::size_t inLen, void* out,
                std::size_t outLen, std::size_t* returned = nullptr);

void DspLoSetTimeout(std::uint32_t ms);
// Stores the first word (the RAM id) and returns true when the board-variant flag is non-zero.
bool DspLoMapDualPort(std::uint32_t* address);
void DspLoReset(int line, int value);
std::uint8_t DspLoReadLine(int line);
// n words out, m words back into reply (which may be words).
void DspLoCommand(const std::uint32_t* words, int n, std::uint32_t* reply, int m);
// n program words, each the low 24 bits of a word, sent as 3 bytes low byte first.
void DspLoDownload(int n, const std::uint32_t* words);
void DspLoWriteBytes(int n, const void* bytes);

// One peripheral byte register access of the stage axes.
struct DspBusItem {
    std::uint8_t address;
    std::uint8_t data;
};
// operation 0 reads, 1 writes; read data is copied back into the items.
void DspLoBusTransfer(int operation, int n, DspBusItem* items);

// Arms (kind 1: direction flag in bit 31, input in bits 0-7) or disarms (any other kind) the
// controller event; returns the result word, which the event read fills on the I/O thread.
volatile std::uint32_t* DspLoArmEvent(int kind, bool flag, int input);

// The dual-port RAM mapped at start-up (null before DspLoMapDualPort, or when closed).
volatile std::uint16_t* DspLoDualPort();
std::size_t DspLoDualPortWords();

// Forwarders of the command layer; line numbers count from 768.
void DspSetTimeout(int seconds);
void DspSetLine(int number, int value);
std::uint8_t DspReadLine(int number);
void DspSendWord(std::uint32_t word);
void DspSendWords(const std::uint32_t* words, int n);
std::uint32_t DspReadWord();
void DspDownloadWords(const std::uint32_t* words, int n);
void DspSendBytes(const void* bytes, int n);
