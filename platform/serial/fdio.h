// Transfers and waits on the non-blocking descriptor of a terminal device (a real line or either
// side of a pseudo-terminal), shared by the ports built on one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace serial {

// Moves what the descriptor takes now, retried when a signal interrupts it; nothing moved and no
// failure when it would block. Answers 0, or the errno value of the failure (the caller maps it:
// a pseudo-terminal's EIO means no other side).
int ReadNow(int fd, uint8_t* buffer, size_t count, size_t& got);
int WriteNow(int fd, const uint8_t* buffer, size_t count, size_t& put);

// Waits up to ms milliseconds for events on the descriptor; ready when they came. An interrupted
// wait ends not ready; ErrorDeviceNotConnected when the device hung up or failed instead.
uint32_t WaitFd(int fd, short events, int ms, bool& ready);

}  // namespace serial
