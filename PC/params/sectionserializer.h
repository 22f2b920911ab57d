// Typed settings sections in instruction files: the owner builds a small tree of items whose
// layout is the file's (sections with child items, and records), and a serializer bound to an
// open handle writes the tree, reads it back, finds or removes it. Each item turns its value into
// the text the file holds and back.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "System/filename.h"

class Action;
class InstrHandle;
class parm;
class SectionItem;

enum SectionItemFlags : std::int32_t {
    siSection = 1,  // heads a section whose items are the children; otherwise one record
    siUnique = 2,   // writing changes the existing one of that name; reading takes the first
    siKeyed = 4,    // with siUnique: the section whose name and value both match
    siClear = 8,    // writing empties the section before the children go in
};

// An item's children in the order the owner appended them. Does not own them.
class SectionList {
public:
    void Append(SectionItem* item) { items_.push_back(item); }
    void Clear() { items_.clear(); }
    std::size_t Count() const { return items_.size(); }
    SectionItem* operator[](std::size_t i) const { return items_[i]; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<SectionItem*> items_;
};

class SectionItem {
public:
    SectionItem(const char* name, std::int32_t flags);
    virtual ~SectionItem() = default;
    SectionItem(const SectionItem&) = delete;
    SectionItem& operator=(const SectionItem&) = delete;

    virtual std::int32_t Flags() const { return flags_; }
    virtual const char* Name() const { return name_.c_str(); }
    virtual const char* Value() = 0;
    virtual void SetValue(const char* text) = 0;
    // Null for items that can have no children.
    virtual SectionList* Children() { return &children_; }
    virtual const SectionList* Children() const { return &children_; }

protected:
    void SetName(const char* name) { name_ = name ? name : ""; }

private:
    std::int32_t flags_;
    std::string name_;
    SectionList children_;
};

class SectionString : public SectionItem {
public:
    SectionString(const char* name, std::int32_t flags) : SectionItem(name, flags) {}
    const char* Value() override { return text_ ? text_->c_str() : ""; }
    void SetValue(const char* text) override;
    // Null until a text was set.
    const char* Text() const { return text_ ? text_->c_str() : nullptr; }

private:
    std::optional<std::string> text_;
};

class SectionFileName : public SectionItem {
public:
    SectionFileName(const char* name, std::int32_t flags) : SectionItem(name, flags) {}
    const char* Value() override { return file_.Name(); }
    void SetValue(const char* text) override { file_.Set(text ? text : ""); }
    void SetValue(const FileBase& file) { file_ = file; }
    const FileBase& File() const { return file_; }

private:
    FileBase file_;
};

class SectionFloat : public SectionItem {
public:
    SectionFloat(const char* name, std::int32_t flags);
    const char* Value() override { return text_; }
    void SetValue(const char* text) override;
    void SetValue(float value);
    float Get() const { return value_; }

private:
    float value_ = 0;
    char text_[64];
};

class SectionDouble : public SectionItem {
public:
    SectionDouble(const char* name, std::int32_t flags);
    const char* Value() override { return text_; }
    void SetValue(const char* text) override;
    void SetValue(double value);
    double Get() const { return value_; }

private:
    double value_ = 0;
    char text_[64];
};

class SectionInt : public SectionItem {
public:
    SectionInt(const char* name, std::int32_t flags);
    const char* Value() override { return text_; }
    void SetValue(const char* text) override;
    void SetValue(std::int32_t value);
    std::int32_t Get() const { return value_; }

private:
    std::int32_t value_ = 0;
    char text_[16];
};

class SectionBool : public SectionItem {
public:
    SectionBool(const char* name, std::int32_t flags) : SectionItem(name, flags) {}
    const char* Value() override { return value_ ? "true" : "false"; }
    void SetValue(const char* text) override { value_ = text && text[0] == 't'; }
    void SetValue(bool value) { value_ = value; }
    bool Get() const { return value_; }

private:
    bool value_ = false;
};

class SectionChoice : public SectionItem {
public:
    // table: texts ended by a null; it must outlive the item.
    SectionChoice(const char* name, const char* const* table, std::int32_t flags);
    const char* Value() override;
    // The first entry equal to the text ignoring case; 0 when none is.
    void SetValue(const char* text) override;
    void SetIndex(std::int32_t index) { index_ = index; }
    std::int32_t Index() const { return index_; }

private:
    const char* const* table_;
    std::int32_t count_ = 0;
    std::int32_t index_ = 0;
};

// Stands for a parameter: named by its tag, its value moved through a text buffer.
class SectionParm : public SectionItem {
public:
    static constexpr std::size_t kBufferSize = 256;

    // The action is the owner's; the item only keeps it.
    SectionParm(parm* parameter, Action* action, std::int32_t flags);
    const char* Value() override { return buffer_; }
    // Longer texts are cut to what the buffer holds.
    void SetValue(const char* text) override;
    SectionList* Children() override { return nullptr; }
    const SectionList* Children() const override { return nullptr; }

    void LoadFromParm();
    void StoreToParm();
    parm* Parameter() const { return parm_; }
    Action* GetAction() const { return action_; }

private:
    parm* parm_;
    Action* action_;
    char buffer_[kBufferSize] = {};
};

class SectionSerializer {
public:
    // The caller opens the file and positions the handle in the scope holding the items.
    explicit SectionSerializer(InstrHandle* handle) : handle_(handle) {}
    virtual ~SectionSerializer() = default;

    virtual void Rewind();
    virtual void Write(SectionItem* item);
    virtual bool Read(SectionItem* item);
    // True when the handle now stands on the item's section.
    virtual bool Find(SectionItem* item);
    virtual void Remove(SectionItem* item);

    InstrHandle* Handle() const { return handle_; }

private:
    // The item's section in the current scope (by name, and by value too when keyed).
    bool FindSection(SectionItem* item);
    void WriteChildren(SectionItem* item);
    void ReadChildren(SectionItem* item);

    InstrHandle* handle_;
};
