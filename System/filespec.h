// File sets (FileSpec) and directory iteration.
//
// A FileSpec names a set of files: one directory and an ordered list of name patterns (a name
// may hold "*" and "?"), together with the FileName it was made from. file_iter walks every
// file that matches a FileSpec, pattern after pattern; dir_iter walks sub-directories.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "System/dllist.h"
#include "System/filename.h"

// Matches every 8.3 name.
extern const char AllFilesPattern[];

// Attribute bits of a found entry, as a directory search reports them. Hidden: a dot name, or in
// the capture directory a capture not opened yet (its header still in binary form, "\&").
enum FileAttr : std::uint32_t {
    FileAttrHidden = 0x02,
    FileAttrSystem = 0x04,
    FileAttrDirectory = 0x10
};

class FileNameElt : public DLlistElt {
public:
    FileNameElt() = default;
    explicit FileNameElt(const FileBase& file) : file_(file) {}
    DLlistElt* DupElt(heap* h) const override;
    const FileBase& File() const { return file_; }

private:
    FileBase file_;
};

class FileNameList : public DLlist {
public:
    FileNameList() : DLlist(true) {}
    FileNameList(const FileNameList& other) : DLlist(other, true) {}
    FileNameList& operator=(const FileNameList& other) {
        DLlist::operator=(other);
        return *this;
    }

    void Add(const FileBase& file);
    // A copy of the index-th name; an empty one out of range.
    FileBase At(int index) const;
    FileNameElt* Find(const FileBase& file) const;
    int IndexOf(const FileBase& file) const;
    void Remove(const FileBase& file);
    using DLlist::Remove;
};

class FileNameIter : public DLlistIter {
public:
    FileNameIter() = default;
    explicit FileNameIter(FileNameList* list) : DLlistIter(list) {}
};

class FileSpec {
public:
    FileSpec() = default;
    explicit FileSpec(const FileName& name);
    explicit FileSpec(const DirName& dir);
    FileSpec(const DirName& dir, const FileBase& file);
    explicit FileSpec(const char* text);
    FileSpec(const FileSpec& other) = default;
    FileSpec& operator=(const FileSpec& other) = default;
    ~FileSpec() = default;

    void SetDir(const DirName& dir);
    void AddName(const FileBase& file);
    void RemoveName(const FileBase& file);
    void ClearNames();

    bool IsDirOnly() const;
    bool HasNames() const;
    bool HasWildcards() const;

    FileName NameAt(int index) const;
    FileName Find(const FileBase& file) const;
    FileName Find(const FileName& name) const;
    int IndexOf(const FileBase& file) const;
    int IndexOf(const FileName& name) const;
    bool Matches(const FileName& name) const;

    const DirName& Dir() const { return dir_; }
    const FileNameList& Names() const { return names_; }
    FileNameList& Names() { return names_; }
    const FileName& Name() const { return name_; }
    int Count() const { return names_.Count(); }

private:
    DirName dir_;
    FileNameList names_;
    FileName name_;
};

// A FileSpec on the "!" pseudo-drive takes the capture directory.
void ResolveCaptureDir(FileSpec& spec);

class FileSpecIter {
public:
    FileSpecIter() = default;
    explicit FileSpecIter(FileSpec* spec) { Init(spec); }
    void Init(FileSpec* spec);

    // Next / Prev move and return the current FileName: the directory joined with a name, the
    // directory alone once for a FileSpec without names, then an invalid FileName.
    const FileName& Next();
    const FileName& Prev();
    void Reset();
    void ResetBackward();
    FileName Find(const FileBase& file) const;
    FileName Find(const FileName& name) const;
    int Index() const;
    const FileName& Current() const { return current_; }

private:
    const FileName& Step(bool forward);

    FileName current_;
    FileNameIter iter_;
    FileSpec* spec_ = nullptr;
    bool dirServed_ = false;
};

struct HostSearch;

class file_iter {
public:
    file_iter();
    explicit file_iter(const FileSpec& spec) : file_iter() { Start(spec, 0); }
    file_iter(const FileSpec& spec, std::uint32_t attr) : file_iter() { Start(spec, attr); }
    file_iter(const file_iter&) = delete;
    file_iter& operator=(const file_iter&) = delete;
    virtual ~file_iter();

    void Start(const FileSpec& spec, std::uint32_t attr);
    virtual void Advance();

    const FileName& Next() {
        Advance();
        return current_;
    }
    bool Valid() const { return current_.IsValid(); }
    const FileName& Current() const { return current_; }
    bool IsDirectory() const { return (attrib_ & FileAttrDirectory) != 0; }
    bool IsHidden() const { return (attrib_ & FileAttrHidden) != 0; }
    std::uint32_t Attributes() const { return attrib_; }
    // The entry's last write time (local time), as a packed DosTime value.
    std::uint32_t WriteTime() const { return writeTime_; }
    std::uint32_t Mask() const { return attr_; }

    void Skip(int n);
    void SkipTo(const FileName& name);

protected:
    void CloseSearch();

    FileSpec spec_;
    FileSpecIter iter_;
    std::uint32_t attr_ = 0;
    FileName current_;
    DosTime writeTime_;
    std::uint32_t attrib_ = 0;
    bool nextPattern_ = false;
    bool noDrive_ = false;
    std::unique_ptr<HostSearch> search_;
};

class dir_iter : public file_iter {
public:
    dir_iter() = default;
    dir_iter(const char* dir, std::uint32_t attr) { Start(dir, attr); }
    void Start(const char* dir, std::uint32_t attr);
    void Advance() override;
};

// The host search's name test: "*" any run, "?" one character (or none before a dot or at the
// end), a dot also matching the end of a name when only wildcards follow it; case is ignored.
bool HostNameMatches(const char* pattern, const char* name);
