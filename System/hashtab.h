// A hash table of polymorphic elements, chained in buckets that are intrusive lists. The table
// owns what is inserted, keeps its load below one half by doubling, and allocates its bucket
// array, buckets and bucket elements in the heap that holds the table.
#pragma once
#include <cstdint>

#include "dllist.h"
#include "heap.h"

class HashElt : public HeapAllocated {
public:
    HashElt() = default;
    virtual ~HashElt() = default;
    virtual void Print() const {}
    virtual std::int32_t Hash() const { return 0; }
    virtual bool Equal(const HashElt& other) const {
        (void)other;
        return false;
    }
};

// A copy of a text, kept in the heap that holds the element.
class HashString : public HashElt {
public:
    explicit HashString(const char* text);
    HashString(const HashString& other);
    HashString& operator=(const HashString&) = delete;
    ~HashString() override;

    // Writes the text to standard output.
    void Print() const override;
    // Two 8-bit running sums; "abc" hashes to 10024, "" to 0.
    std::int32_t Hash() const override;
    bool Equal(const HashElt& other) const override;

    const char* Text() const { return text_; }
    static std::int32_t Hash(const char* text);

private:
    char* text_ = nullptr;
};

class HashBucketElt : public DLlistElt {
public:
    explicit HashBucketElt(HashElt* element) : element_(element) {}
    HashElt* Element() const { return element_; }

private:
    HashElt* element_;  // not owned: the table deletes it
};

class HashBucket : public DLlist {
public:
    HashBucket() : DLlist(true) {}
};

class HashTab : public HeapAllocated {
public:
    HashTab() : HashTab(8) {}
    explicit HashTab(std::int32_t buckets);
    HashTab(const HashTab&) = delete;
    HashTab& operator=(const HashTab&) = delete;
    // Deletes every stored element.
    ~HashTab();

    // The stored element equal to the probe, or null.
    HashElt* Find(const HashElt* probe) const;
    // Takes ownership. A duplicate is fatal ("HashTab::Insert HashElt already exists").
    void Insert(HashElt* element);
    void PrintAll() const;

    std::int32_t Count() const { return count_; }
    std::int32_t BucketCount() const { return bucketCount_; }

private:
    std::int32_t BucketOf(const HashElt* element) const;
    // Appends to its bucket and counts it; no duplicate check, no growth.
    void Place(HashElt* element);
    void Grow();

    heap* home_;  // the heap that holds the table: its array, buckets and bucket elements go there
    HashBucket** buckets_ = nullptr;
    std::int32_t bucketCount_ = 0;
    std::int32_t count_ = 0;
};
