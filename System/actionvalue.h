// The value layer under Actions: call targets, type codes, argument descriptors, typed results,
// and the one routine that calls a function with a copied block of argument bytes.
//
// Argument blocks keep the slot rules of the stack they stand for: integers of up to four bytes
// (and bool, char, enums) take a 4-byte slot, doubles (and floats, promoted) 8 bytes, 64-bit
// integers and addresses 8 bytes (addresses are 64-bit here), records by value their size
// rounded up to 4. Slots follow each other without padding. A call target carries a typed
// invoker that unpacks the block by the same rules for its own parameter types.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

#include "heap.h"

// Type codes.
enum ActionCode : std::int32_t {
    acNone = -999,
    acChar = -998,
    acUChar = -997,
    acShort = -996,
    acInt = -995,
    acLong = -994,
    acDouble = -993,
    acInt3 = -992,
    acPointer = -991,
    acPointer2 = -990,
};
constexpr std::int32_t kActionTagList = -1998;
constexpr std::int32_t kActionTagNone = -2000;

// Bytes a code takes in an argument block, and bytes of result storage: none 0, double 8,
// addresses 8 (they are 64-bit here), other scalars 4, a record of n bytes n rounded up to 4 in
// a block and n in storage. Fatal ("action error") for an invalid code (-989 to 0, or a list
// terminator below -999).
std::size_t ActionCodeBlockSize(std::int32_t code);
std::size_t ActionCodeStorageSize(std::int32_t code);

namespace action_detail {

template <class T>
using Bare = std::remove_cv_t<std::remove_reference_t<T>>;

template <class T>
constexpr std::size_t SlotSize() {
    using U = Bare<T>;
    if constexpr (std::is_floating_point_v<U>)
        return 8;
    else if constexpr (std::is_pointer_v<U> || std::is_null_pointer_v<U>)
        return sizeof(void*);
    else if constexpr (std::is_integral_v<U> || std::is_enum_v<U>)
        return sizeof(U) <= 4 ? 4 : 8;
    else {
        static_assert(std::is_trivially_copyable_v<U>, "records pass by value as bytes");
        return (sizeof(U) + 3) & ~std::size_t(3);
    }
}

template <class... A>
constexpr std::size_t BlockSize() {
    return (std::size_t{0} + ... + SlotSize<A>());
}

template <class T>
void Put(std::byte*& p, const T& v) {
    using U = Bare<T>;
    if constexpr (std::is_floating_point_v<U>) {
        double d = static_cast<double>(v);
        std::memcpy(p, &d, 8);
    } else if constexpr (std::is_null_pointer_v<U>) {
        std::memset(p, 0, sizeof(void*));
    } else if constexpr (std::is_pointer_v<U>) {
        std::memcpy(p, &v, sizeof(U));
    } else if constexpr (std::is_integral_v<U> || std::is_enum_v<U>) {
        if constexpr (sizeof(U) <= 4) {
            std::int32_t w = static_cast<std::int32_t>(v);
            std::memcpy(p, &w, 4);
        } else {
            std::int64_t w = static_cast<std::int64_t>(v);
            std::memcpy(p, &w, 8);
        }
    } else {
        std::memset(p, 0, SlotSize<U>());
        std::memcpy(p, &v, sizeof(U));
    }
    p += SlotSize<U>();
}

template <class T>
Bare<T> Get(const std::byte*& p) {
    using U = Bare<T>;
    U out{};
    if constexpr (std::is_floating_point_v<U>) {
        double d;
        std::memcpy(&d, p, 8);
        out = static_cast<U>(d);
    } else if constexpr (std::is_pointer_v<U>) {
        std::memcpy(&out, p, sizeof(U));
    } else if constexpr (std::is_integral_v<U> || std::is_enum_v<U>) {
        if constexpr (sizeof(U) <= 4) {
            std::int32_t w;
            std::memcpy(&w, p, 4);
            out = static_cast<U>(w);
        } else {
            std::int64_t w;
            std::memcpy(&w, p, 8);
            out = static_cast<U>(w);
        }
    } else {
        std::memcpy(&out, p, sizeof(U));
    }
    p += SlotSize<U>();
    return out;
}

// Packs arguments into a block by the slot rules.
template <class... A>
struct Packed {
    alignas(16) std::byte bytes[BlockSize<A...>() == 0 ? 1 : BlockSize<A...>()];
    static constexpr std::size_t size = BlockSize<A...>();
    explicit Packed(const A&... a) {
        [[maybe_unused]] std::byte* p = bytes;
        (Put(p, a), ...);
    }
};

// Stores a callee's result into result storage of `size` bytes: floating results as float
// (size 4) or double (size 8); integer and address results in the first 32-bit word (sizes 4 to
// 8), with the high half of a 64-bit value in the second word when size is 8; records copied.
template <class R>
void StoreResult(const R& r, void* storage, std::size_t size) {
    if (!storage || size == 0) return;
    using U = Bare<R>;
    if constexpr (std::is_floating_point_v<U>) {
        if (size == 4) {
            float f = static_cast<float>(r);
            std::memcpy(storage, &f, 4);
        } else if (size == 8) {
            double d = static_cast<double>(r);
            std::memcpy(storage, &d, 8);
        }
    } else if constexpr (std::is_pointer_v<U> || std::is_integral_v<U> || std::is_enum_v<U>) {
        std::int64_t v;
        if constexpr (std::is_pointer_v<U>)
            v = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(r));
        else
            v = static_cast<std::int64_t>(r);
        if (size >= 4 && size <= 8) {
            std::uint32_t lo = static_cast<std::uint32_t>(v);
            std::memcpy(storage, &lo, 4);
            if (size == 8) {
                std::uint32_t hi = static_cast<std::uint32_t>(static_cast<std::uint64_t>(v) >> 32);
                std::memcpy(static_cast<std::byte*>(storage) + 4, &hi, 4);
            }
        }
    } else {
        static_assert(std::is_trivially_copyable_v<U>, "records return by value as bytes");
        std::memcpy(storage, &r, size < sizeof(U) ? size : sizeof(U));
    }
}

}  // namespace action_detail

// A call target: a plain function or a member function, with a typed invoker that unpacks an
// argument block for the function's own parameter types. The object pointer handed to a member
// target must already point at the member's class: callers that keep a derived object add the
// this-adjustment (Adjustment) to it, as the actions do.
class FnRef {
public:
    using Invoker = void (*)(const FnRef& self, void* object, const std::byte* args, std::size_t n,
                             void* storage, std::size_t size);

    FnRef() = default;
    FnRef(std::nullptr_t) {}

    template <class R, class... A>
    FnRef(R (*f)(A...), std::int32_t adjustment = 0)
        : adjustment_(adjustment),
          argBytes_(static_cast<std::uint32_t>(action_detail::BlockSize<A...>())) {
        if (!f) return;
        std::memcpy(target_, &f, sizeof f);
        invoke_ = &InvokePlain<R, A...>;
    }
    template <class C, class R, class... A>
    FnRef(R (C::*f)(A...), std::int32_t adjustment = 0)
        : adjustment_(adjustment),
          argBytes_(static_cast<std::uint32_t>(action_detail::BlockSize<A...>())) {
        if (!f) return;
        static_assert(sizeof f <= sizeof target_);
        std::memcpy(target_, &f, sizeof f);
        invoke_ = &InvokeMember<C, R (C::*)(A...), R, A...>;
    }
    template <class C, class R, class... A>
    FnRef(R (C::*f)(A...) const, std::int32_t adjustment = 0)
        : adjustment_(adjustment),
          argBytes_(static_cast<std::uint32_t>(action_detail::BlockSize<A...>())) {
        if (!f) return;
        static_assert(sizeof f <= sizeof target_);
        std::memcpy(target_, &f, sizeof f);
        invoke_ = &InvokeMember<const C, R (C::*)(A...) const, R, A...>;
    }
    // A lambda without captures, as its function.
    template <class F>
    requires(std::is_empty_v<F>&& std::is_class_v<F>&& requires(F f) { +f; })
        FnRef(F f, std::int32_t adjustment = 0)
        : FnRef(+f, adjustment) {}

    bool IsNull() const { return invoke_ == nullptr; }
    explicit operator bool() const { return invoke_ != nullptr; }
    std::int32_t Adjustment() const { return adjustment_; }
    // The code address of a plain function (the first word of a member target), for logs.
    const void* Address() const {
        const void* a;
        std::memcpy(&a, target_, sizeof a);
        return a;
    }
    // Bytes of argument block the target's parameters take by the slot rules (also known for a
    // null function of a given signature).
    std::size_t ArgBytes() const { return argBytes_; }
    bool operator==(const FnRef& o) const {
        return invoke_ == o.invoke_ && std::memcmp(target_, o.target_, sizeof target_) == 0;
    }

    // Calls the target on `args`, which must hold at least ArgBytes() bytes (CallWithArgs
    // guarantees it).
    void Invoke(void* object, const std::byte* args, std::size_t n, void* storage,
                std::size_t size) const {
        if (invoke_) invoke_(*this, object, args, n, storage, size);
    }

private:
    template <class R, class... A>
    static void InvokePlain(const FnRef& self, void*, const std::byte* args, std::size_t,
                            void* storage, std::size_t size) {
        R (*f)(A...);
        std::memcpy(&f, self.target_, sizeof f);
        Call<R>(
            storage, size, [&](auto&&... a) -> R { return f(std::forward<decltype(a)>(a)...); },
            args, static_cast<std::tuple<A...>*>(nullptr));
    }
    template <class C, class M, class R, class... A>
    static void InvokeMember(const FnRef& self, void* object, const std::byte* args, std::size_t,
                             void* storage, std::size_t size) {
        M f;
        std::memcpy(&f, self.target_, sizeof f);
        C* obj = static_cast<C*>(object);
        Call<R>(
            storage, size,
            [&](auto&&... a) -> R { return (obj->*f)(std::forward<decltype(a)>(a)...); }, args,
            static_cast<std::tuple<A...>*>(nullptr));
    }
    template <class R, class F, class... A>
    static void Call(void* storage, std::size_t size, F&& f, const std::byte* args,
                     std::tuple<A...>*) {
        [[maybe_unused]] const std::byte* p = args;
        // Braced initialisation keeps the unpacking in parameter order.
        std::tuple<action_detail::Bare<A>...> values{action_detail::Get<A>(p)...};
        if constexpr (std::is_void_v<R>) {
            std::apply(f, values);
        } else {
            R r = std::apply(f, values);
            action_detail::StoreResult(r, storage, size);
        }
    }

    Invoker invoke_ = nullptr;
    alignas(8) unsigned char target_[16] = {};
    std::int32_t adjustment_ = 0;
    std::uint32_t argBytes_ = 0;
};

// Descriptor of a call's result code and argument bytes.
struct ActionArgs {
    std::int32_t resultCode = acNone;
    std::int32_t byteCount = 0;
    std::int32_t tag = kActionTagNone;

    // Result code, then argument codes up to the first code below -999.
    template <class... Codes>
    static ActionArgs List(std::int32_t result, Codes... codes) {
        const std::int32_t list[] = {static_cast<std::int32_t>(codes)..., -1999};
        return Build(result, list);
    }
    static ActionArgs Tag(std::int32_t tag) { return ActionArgs{acNone, 0, tag}; }
    static ActionArgs ResultTag(std::int32_t result, std::int32_t tag) {
        return ActionArgs{result, 0, tag};
    }
    // Fatal ("action error") for an invalid code in the list.
    static ActionArgs Build(std::int32_t result, const std::int32_t* codes);
};

// A typed result: 8 bytes inline, or an owned block from "default" for records over 8 bytes.
// Readers accept the codes of their kind and are fatal ("action error") for any other; writers
// keep the code. Address codes hold a whole 64-bit address in the two inline words.
class ActionValue {
public:
    ActionValue();
    ActionValue(const ActionValue& other);
    ActionValue& operator=(const ActionValue& other);
    ~ActionValue();

    void SetType(std::int32_t code);
    std::int32_t Type() const { return code_; }
    std::size_t Size() const;
    void* Storage() { return storage_; }
    const void* Storage() const { return storage_; }
    // A scalar's value (or an address code's address); a record's storage address.
    std::intptr_t Data() const;

    bool AsBool() const;
    char AsChar() const;
    short AsShort() const;
    int AsInt() const;
    long AsLong() const;
    double AsDouble() const;
    float AsFloat() const;
    void* AsPointer() const;  // address codes (-991, -990)

    void SetBool(bool v);
    void SetChar(char v);
    void SetShort(short v);
    void SetInt(int v);
    void SetPointer(const void* v);
    void SetFloat(float v);
    void SetDouble(double v);
    void SetBytes(const void* address);
    void SetFrom(std::intptr_t source, std::int32_t kind);

private:
    std::uint32_t inline_[2] = {0, 0};
    void* storage_;
    std::int32_t code_ = acNone;
};

// Calls `fn` with a copy of the n argument bytes; `preCall` (when given) runs with `preObject`
// after the copy and before the call. Nothing happens for a null target.
void CallWithArgs(void* preObject, void (*preCall)(void*), void* object, const FnRef& fn,
                  const void* block, std::size_t n, void* storage, std::size_t size);
