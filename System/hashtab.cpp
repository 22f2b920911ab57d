#include "hashtab.h"

#include <cstdio>
#include <cstring>

#include "fatal.h"

namespace {

// The heap that holds p, or "default" for objects outside the named heaps (stack, statics).
heap* HeapOf(const void* p) {
    heap* h = heap::Owner(p);
    return h ? h : heap::Default();
}

char* CopyTextNear(const void* self, const char* text) {
    if (!text) text = "";
    std::size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(HeapNew(n, HeapOf(self)));
    std::memcpy(copy, text, n);
    return copy;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// HashString

HashString::HashString(const char* text) : text_(CopyTextNear(this, text)) {}

HashString::HashString(const HashString& other)
    : HashElt(other), text_(CopyTextNear(this, other.text_)) {}

HashString::~HashString() { HeapFree(text_); }

void HashString::Print() const {
    for (const char* p = text_; *p; ++p) std::putchar(static_cast<unsigned char>(*p));
}

std::int32_t HashString::Hash(const char* text) {
    unsigned a = 1, b = 1;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        // Sums modulo 256 with the carry folded back in.
        a += *p;
        if (a > 0xff) a = (a + 1) & 0xff;
        b += a;
        if (b > 0xff) b = (b + 1) & 0xff;
    }
    a = (a - 1) & 0xff;
    b = (b - 1) & 0xff;
    return static_cast<std::int32_t>(a * 255 + b);
}

std::int32_t HashString::Hash() const { return Hash(text_); }

bool HashString::Equal(const HashElt& other) const {
    auto* s = dynamic_cast<const HashString*>(&other);
    return s && std::strcmp(text_, s->text_) == 0;
}

// ---------------------------------------------------------------------------------------------
// HashTab

HashTab::HashTab(std::int32_t buckets)
    : home_(HeapOf(this)), bucketCount_(buckets < 1 ? 1 : buckets) {
    buckets_ = static_cast<HashBucket**>(HeapNew(sizeof(HashBucket*) * bucketCount_, home_));
    std::memset(buckets_, 0, sizeof(HashBucket*) * bucketCount_);
}

HashTab::~HashTab() {
    for (std::int32_t i = 0; i < bucketCount_; ++i) {
        HashBucket* bucket = buckets_[i];
        if (!bucket) continue;
        for (DLlistElt* e = bucket->Head(); e; e = e->Next())
            delete static_cast<HashBucketElt*>(e)->Element();
        delete bucket;
    }
    HeapFree(buckets_);
}

std::int32_t HashTab::BucketOf(const HashElt* element) const {
    std::int32_t r = element->Hash() % bucketCount_;
    // A negative hash from an element class would index before the array.
    return r < 0 ? r + bucketCount_ : r;
}

HashElt* HashTab::Find(const HashElt* probe) const {
    if (!probe) return nullptr;
    HashBucket* bucket = buckets_[BucketOf(probe)];
    if (!bucket) return nullptr;
    for (DLlistElt* e = bucket->Head(); e; e = e->Next()) {
        HashElt* stored = static_cast<HashBucketElt*>(e)->Element();
        if (stored->Equal(*probe)) return stored;
    }
    return nullptr;
}

void HashTab::Place(HashElt* element) {
    HashBucket*& bucket = buckets_[BucketOf(element)];
    if (!bucket) bucket = new (home_) HashBucket;
    bucket->Append(new (home_) HashBucketElt(element));
    ++count_;
}

void HashTab::Insert(HashElt* element) {
    if (!element) return;
    if (Find(element)) sys_abort("HashTab::Insert HashElt already exists");
    Place(element);
    if (count_ >= bucketCount_ / 2) Grow();
}

void HashTab::Grow() {
    HashBucket** old = buckets_;
    std::int32_t oldCount = bucketCount_;
    bucketCount_ *= 2;
    count_ = 0;
    buckets_ = static_cast<HashBucket**>(HeapNew(sizeof(HashBucket*) * bucketCount_, home_));
    std::memset(buckets_, 0, sizeof(HashBucket*) * bucketCount_);
    // Re-placed in bucket order and list order; the old elements were distinct already, and
    // half as many as the new buckets, so this cannot grow again.
    for (std::int32_t i = 0; i < oldCount; ++i) {
        HashBucket* bucket = old[i];
        if (!bucket) continue;
        for (DLlistElt* e = bucket->Head(); e; e = e->Next())
            Place(static_cast<HashBucketElt*>(e)->Element());
        delete bucket;
    }
    HeapFree(old);
}

void HashTab::PrintAll() const {
    for (std::int32_t i = 0; i < bucketCount_; ++i) {
        HashBucket* bucket = buckets_[i];
        if (!bucket) continue;
        for (DLlistElt* e = bucket->Head(); e; e = e->Next())
            static_cast<HashBucketElt*>(e)->Element()->Print();
    }
}
