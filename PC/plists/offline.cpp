#include "PC/plists/offline.h"

#include "System/fatal.h"
#include "System/servicetrace.h"

OfflineParms* offlineParms = nullptr;

OfflineParms::OfflineParms(parmlist* parent) : parmlist(parent) {
    TraceServiceCall("OfflineParms::OfflineParms");
    SetKind(kKind);
}

OfflineParms::~OfflineParms() {
    if (offlineParms == this) offlineParms = nullptr;
}

void OfflineParms::InitParms() {
    parmlist::InitParms();
    plrows::BuildRows(*this, GroupA());
    InitLimitParms();
    InitExtraParms();
}

void OfflineParms::InitLimitParms() { plrows::BuildRows(*this, GroupB()); }

void OfflineParms::InitExtraParms() { plrows::BuildRows(*this, GroupC()); }

template <class T>
T* OfflineParms::Entry(std::int32_t tag) {
    return plrows::EntryAs<T>(*this, tag, "OfflineParms");
}

#define QUILL_OFFLINE_DEFINE(name, tag, type) \
    type* OfflineParms::name() { return Entry<type>(tag); }
QUILL_OFFLINE_GETTERS(QUILL_OFFLINE_DEFINE)
#undef QUILL_OFFLINE_DEFINE

namespace {

#define QUILL_OFFLINE_NAME(name, tag, type) {#name, tag},
const plrows::AccessorTag kAccessors[] = {QUILL_OFFLINE_GETTERS(QUILL_OFFLINE_NAME)};
#undef QUILL_OFFLINE_NAME

}  // namespace

std::span<const plrows::AccessorTag> OfflineParms::Accessors() { return kAccessors; }
