#include "actionvalue.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "fatal.h"

namespace {

[[noreturn]] void ActionError() { sys_abort("action error"); }

bool IsAddress(std::int32_t code) { return code == acPointer || code == acPointer2; }
bool IsOneByte(std::int32_t code) { return code == acChar || code == acUChar; }

// Truncation toward zero that stays defined for values out of range.
std::int64_t Truncate(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
    if (d <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
}

void RequireRange(std::int32_t code, std::int32_t low, std::int32_t high) {
    if (code < low || code > high) ActionError();
}

}  // namespace

std::size_t ActionCodeBlockSize(std::int32_t code) {
    if (code > 0) return (static_cast<std::size_t>(code) + 3) & ~std::size_t(3);
    switch (code) {
    case acNone: return 0;
    case acDouble: return 8;
    case acPointer:
    case acPointer2: return sizeof(void*);
    case acChar:
    case acUChar:
    case acShort:
    case acInt:
    case acLong:
    case acInt3: return 4;
    default: ActionError();
    }
}

std::size_t ActionCodeStorageSize(std::int32_t code) {
    // A record keeps its exact size; scalars take what they take in a block.
    return code > 0 ? static_cast<std::size_t>(code) : ActionCodeBlockSize(code);
}

ActionArgs ActionArgs::Build(std::int32_t result, const std::int32_t* codes) {
    std::size_t bytes = 0;
    for (const std::int32_t* c = codes; *c >= acNone; ++c) bytes += ActionCodeBlockSize(*c);
    return ActionArgs{result, static_cast<std::int32_t>(bytes), kActionTagList};
}

// ---------------------------------------------------------------------------------------------
// ActionValue

ActionValue::ActionValue() : storage_(inline_) {}

ActionValue::ActionValue(const ActionValue& other) : storage_(inline_) {
    SetType(other.code_);
    std::memcpy(storage_, other.storage_, Size());
    if (storage_ != inline_) std::memcpy(inline_, other.inline_, sizeof inline_);
}

ActionValue& ActionValue::operator=(const ActionValue& other) {
    if (this == &other) return *this;
    SetType(other.code_);
    std::memcpy(storage_, other.storage_, Size());
    if (storage_ != inline_) std::memcpy(inline_, other.inline_, sizeof inline_);
    return *this;
}

ActionValue::~ActionValue() {
    if (storage_ != inline_) HeapFree(storage_);
}

void ActionValue::SetType(std::int32_t code) {
    const std::size_t size = ActionCodeStorageSize(code);
    if (storage_ != inline_) HeapFree(storage_);
    storage_ = inline_;
    inline_[0] = inline_[1] = 0;  // a new code starts from zero (none always reads zero)
    code_ = code;
    if (size > sizeof inline_) storage_ = HeapNew(size, nullptr);
}

std::size_t ActionValue::Size() const { return ActionCodeStorageSize(code_); }

std::intptr_t ActionValue::Data() const {
    if (code_ > 0) return reinterpret_cast<std::intptr_t>(storage_);
    if (IsAddress(code_)) return reinterpret_cast<std::intptr_t>(AsPointer());
    return static_cast<std::int32_t>(inline_[0]);
}

bool ActionValue::AsBool() const {
    RequireRange(code_, acNone, acPointer);
    if (code_ == acDouble) return AsDouble() != 0.0;
    if (IsOneByte(code_)) return static_cast<std::int8_t>(inline_[0]) != 0;
    if (code_ == acShort) return static_cast<std::int16_t>(inline_[0]) != 0;
    return inline_[0] != 0 || inline_[1] != 0;
}

char ActionValue::AsChar() const {
    RequireRange(code_, acNone, acInt3);
    if (code_ == acDouble) return static_cast<char>(Truncate(AsDouble()));
    return static_cast<char>(inline_[0] & 0xff);
}

short ActionValue::AsShort() const {
    RequireRange(code_, acNone, acInt3);
    if (code_ == acDouble) return static_cast<short>(Truncate(AsDouble()));
    if (IsOneByte(code_)) return static_cast<std::int8_t>(inline_[0]);
    return static_cast<std::int16_t>(inline_[0]);
}

int ActionValue::AsInt() const {
    RequireRange(code_, acNone, acPointer);
    if (code_ == acDouble) return static_cast<int>(Truncate(AsDouble()));
    if (IsOneByte(code_)) return static_cast<std::int8_t>(inline_[0]);
    if (code_ == acShort) return static_cast<std::int16_t>(inline_[0]);
    return static_cast<std::int32_t>(inline_[0]);
}

long ActionValue::AsLong() const {
    RequireRange(code_, acNone, acInt3);
    return AsInt();
}

double ActionValue::AsDouble() const {
    RequireRange(code_, acChar, acInt3);
    switch (code_) {
    case acChar:
    case acUChar: return static_cast<signed char>(AsChar());
    case acShort: return AsShort();
    case acLong: return static_cast<std::int32_t>(AsLong());
    case acDouble: {
        double d;
        std::memcpy(&d, inline_, sizeof d);
        return d;
    }
    default: return AsInt();
    }
}

float ActionValue::AsFloat() const { return static_cast<float>(AsDouble()); }

void* ActionValue::AsPointer() const {
    if (code_ != acNone && !IsAddress(code_)) ActionError();
    void* p;
    std::memcpy(&p, inline_, sizeof p);
    return p;
}

void ActionValue::SetInt(int v) {
    if (code_ == acDouble) {
        SetDouble(v);
    } else if (IsAddress(code_)) {
        const std::int64_t w = v;
        std::memcpy(inline_, &w, sizeof w);
    } else {
        // Storage always has room for a word: the inline words, or a record block over 8 bytes.
        const std::int32_t w = v;
        std::memcpy(storage_, &w, sizeof w);
    }
}

void ActionValue::SetBool(bool v) { SetInt(v ? 1 : 0); }
void ActionValue::SetChar(char v) { SetInt(static_cast<signed char>(v)); }
void ActionValue::SetShort(short v) { SetInt(v); }

void ActionValue::SetPointer(const void* v) {
    if (code_ == acDouble) {
        SetDouble(static_cast<double>(reinterpret_cast<std::intptr_t>(v)));
    } else if (IsAddress(code_)) {
        std::memcpy(inline_, &v, sizeof v);
    } else {
        const auto w = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(v));
        std::memcpy(storage_, &w, sizeof w);
    }
}

void ActionValue::SetFloat(float v) { SetDouble(v); }

void ActionValue::SetDouble(double v) {
    if (code_ == acDouble) {
        std::memcpy(inline_, &v, sizeof v);
    } else {
        const std::int64_t w = Truncate(v);
        std::memcpy(inline_, &w, sizeof w);
    }
}

void ActionValue::SetBytes(const void* address) {
    if (IsAddress(code_)) {
        std::memcpy(inline_, &address, sizeof address);
    } else if (const std::size_t n = Size(); n && address != storage_) {
        std::memcpy(storage_, address, n);
    }
}

void ActionValue::SetFrom(std::intptr_t source, std::int32_t kind) {
    const void* address = reinterpret_cast<const void*>(source);
    if (kind == kActionTagNone || code_ == acDouble || code_ > 0) {
        if (const std::size_t n = Size(); n && address != storage_)
            std::memcpy(storage_, address, n);
    } else if (code_ != acNone) {
        const std::int64_t w = source;
        std::memcpy(inline_, &w, sizeof w);
    }
}

// ---------------------------------------------------------------------------------------------

void CallWithArgs(void* preObject, void (*preCall)(void*), void* object, const FnRef& fn,
                  const void* block, std::size_t n, void* storage, std::size_t size) {
    if (fn.IsNull()) return;
    const FnRef target = fn;  // the pre-call routine may free the block that holds fn
    // The copy lives in this frame (on the callee's fiber for fiber start-up), so the caller's
    // block may go away once the pre-call routine has run. A block shorter than the target's
    // parameters reads zeros for the missing ones rather than foreign memory.
    const std::size_t room = std::max(n, target.ArgBytes());
    alignas(16) std::byte local[256];
    std::unique_ptr<std::byte[]> big;
    std::byte* copy = local;
    if (room > sizeof local) {
        big = std::make_unique<std::byte[]>(room);
        copy = big.get();
    } else {
        std::memset(local, 0, room);
    }
    if (n) std::memcpy(copy, block, n);
    if (preCall) preCall(preObject);
    target.Invoke(object, copy, n, storage, size);
}
