// The base bodies of the capture-buffer interface.
#include "PC/graphics/plots/bufferbase.h"

#include "System/heap.h"
#include "System/processman.h"

BufferBase::~BufferBase() = default;

std::uint8_t* BufferBase::CurrentLine(std::int32_t&, std::int32_t&) { return nullptr; }
std::int32_t BufferBase::LinesWritten() { return 0; }
std::uint8_t* BufferBase::BeginLine(std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                    std::int32_t, std::int32_t) {
    return nullptr;
}
std::int32_t BufferBase::EndLine(std::int32_t, std::int32_t) { return 0; }
std::uint8_t* BufferBase::ReadLine(std::int32_t&, std::int32_t&, std::int32_t&, std::int32_t&,
                                   std::int32_t&, std::int32_t&) {
    return nullptr;
}
void BufferBase::NextLine() {}
void BufferBase::SetRewind(bool) {}
void BufferBase::ArmCapture() {}
void BufferBase::MarkOtherHalf() {}
void BufferBase::DisarmCapture() {}
bool BufferBase::CancelCapture() { return false; }
bool BufferBase::IsCaptured() { return false; }
void BufferBase::SetFrameIntact() {}
void BufferBase::ClearFrameState() {}
bool BufferBase::IsFrameIntact() { return false; }
std::uint8_t* BufferBase::TakeMarked(std::int32_t&) { return nullptr; }
std::uint8_t* BufferBase::CurrentFrame(std::int32_t&, std::int32_t&) { return nullptr; }
std::uint8_t* BufferBase::TakeMarkedIfIntact(std::int32_t&, std::int32_t&) { return nullptr; }
void BufferBase::ClearCaptured() {}

void ProcessHeapFree::operator()(std::uint8_t* block) const { HeapFree(block); }

ProcessHeapBlock AllocProcessBlock(std::size_t bytes) {
    return ProcessHeapBlock(static_cast<std::uint8_t*>(HeapNew(bytes, processman.ProcessHeap())));
}
