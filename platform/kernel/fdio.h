// Whole reads and writes on file descriptors (pipes, sockets), retried across signals.
#pragma once
#include <cstddef>

namespace platform {

// True when every byte was written.
bool WriteAll(int fd, const void* data, std::size_t length);
// 1: every byte read; 0: end of input before the first byte; -1: failure or a short read.
int ReadExact(int fd, void* data, std::size_t length);

}  // namespace platform
