// The base of the relative motion devices (the trackball): callers poll them for motion since
// the last call, accumulated totals and a motion rate. All values are 32-bit signed.
#pragma once
#include <cstdint>

class MotionDevice {
public:
    MotionDevice() = default;
    MotionDevice(const MotionDevice&) = delete;
    MotionDevice& operator=(const MotionDevice&) = delete;
    virtual ~MotionDevice() = default;

    // Discards the input received so far.
    virtual void Flush() {}
    virtual void GetDelta(std::int32_t& x, std::int32_t& y) = 0;
    virtual void GetTotals(std::int32_t& x, std::int32_t& y) = 0;
    virtual void SetTotals(std::int32_t x, std::int32_t y) = 0;
    virtual void GetRate(std::int32_t& x, std::int32_t& y) = 0;
    virtual void Disable() = 0;
    virtual void Enable() = 0;
    virtual bool IsAsync() { return false; }
    virtual bool AsyncReady() { return false; }
    virtual bool IsOpen() = 0;
};
