// Parameter lists: an ordered set of parameters held under integer tags (the item chain of
// pi_list), with a list kind whose name heads the list's text form. A list reads and writes
// itself as text ("\*" kind CR LF, then "\[@][idx:]tag: value" CR LF per parameter) or in the
// binary list form ("\&", kind, the program's time stamp, one state record per parameter),
// creates dynamic parameters while reading, loads and saves its own file, and can keep a text
// snapshot of itself.
//
// Cursors: a reader takes a cursor into a terminated text (or a byte block) that ends before
// `end`, and leaves it where it stopped; a writer appends at its cursor, never at or past `end`,
// and answers 1 when the list did not fit (the text written so far is terminated).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "PC/params/pilist.h"
#include "System/filename.h"
#include "System/sysutil.h"

class parm;

class parmlist : public pi_list {
public:
    // Dynamic parameters take tags from this number upward.
    static constexpr std::int32_t kFirstDynamicTag = 0x10000000;
    // The longest tag the text reader accepts.
    static constexpr int kMaxTagLength = 80;
    // What Save and Snapshot start with; they grow it when a list does not fit.
    static constexpr std::size_t kTextBufferSize = 40960;

    explicit parmlist(parmlist* parent = nullptr);
    ~parmlist() override;

    // ---- virtual operations ----
    // The parameter whose tag is exactly `tag` and whose Index() is index or index + 197.
    virtual parm* find(const char* tag, std::int32_t index);
    // The parameter of another list that takes a plain line whose key this list lacks (the
    // data lists read such lines into the scan or microscope list of their file); none here.
    virtual parm* FindForRead(const char*) { return nullptr; }
    // The integer tag a dynamic parameter of this tag text gets; 0: the next dynamic tag.
    virtual std::int32_t DynamicTag(const char* tag);
    virtual void InitExtra();
    // The base empties the chain and gives the list no dynamic tag range.
    virtual void InitParms();
    virtual void Init();
    // The live form of InitParms (the real-time start-up's); the base builds as InitParms does.
    virtual void InitParmsRealtime();
    virtual void CheckAll();
    virtual int WriteFile(char*& cursor, const char* start, const char* end);
    // ReadText, then every parameter is marked set.
    virtual int ReadFile(const char*& cursor, const char* start, const char* end);
    // 0 when read, 1 on a fault (the messages go to the debug log).
    virtual int ReadText(const char*& cursor, const char* start, const char* end);
    // Where Load and Save find the list's file.
    virtual void Directory(DirName& out);

    const char* KindName() const override;

    // ---- kind, parent, dynamic parameters ----
    std::int32_t Kind() const { return kind_; }
    void SetKind(std::int32_t kind) { kind_ = kind; }
    std::int32_t KindCategory() const;
    std::int32_t Category() const { return KindCategory(); }
    parmlist* Parent() const;
    // Lists that are parents of other lists: true when their child lists take dynamic
    // parameters.
    bool DynamicChildren() const { return dynamicChildren_ != 0; }
    void SetDynamicChildren(bool on) { dynamicChildren_ = on ? 1 : 0; }
    std::int32_t NextDynamicTag() const { return nextDynamicTag_; }
    void SetNextDynamicTag(std::int32_t tag) { nextDynamicTag_ = tag; }
    bool IsDynamic() const { return dynamic_ != 0; }
    void SetDynamic(bool on) { dynamic_ = on ? 1 : 0; }

    // ---- searches ----
    // The parameter under the tag; without it: null, or with abort fatal
    // "parmlist::search: Didn't find @%08X, in <kind>".
    parm* search(std::int32_t tag, bool abort);
    // The tag of the parameter; without it: 0, or with abort fatal
    // "parmlist::search: Didn't find <tag text>, in <kind>".
    std::int32_t search(const parm* p, bool abort);

    // ---- text and binary forms ----
    int WriteText(char*& cursor, const char* start, const char* end);
    int WriteBinary(char*& cursor, const char* start, const char* end);
    // 1 on a time-stamp mismatch, a dynamic record of no known type or a record cut by end.
    int ReadBinary(const char*& cursor, const char* start, const char* end);
    // One "@" line: finds the parameter or, when the list takes dynamic parameters, creates one
    // of the type the value's first letter names ("V", "C", "S").
    void DynamicParmInit(const char* tag, const char* value, std::int32_t index);

    // ---- files and snapshots ----
    // 0 when the file was read whole; 1 when it is missing, larger than kSettingsFileSizeLimit,
    // holds another kind of list, or its text could not be read to the end (values read before
    // the fault are kept). A byte-order mark and LF-only or CR-only line ends are read as CR LF.
    int Load(const char* name);
    // The host path of the named file in the list's directory; empty when the name is not valid.
    std::string HostFileOf(const char* name);
    // 0 when written; 1 when the file could not be written (the old file is then unchanged).
    int Save(const char* name);
    void Snapshot();
    void RestoreSnapshot();
    bool HasSnapshot() const { return hasSnapshot_; }

    // The list text as one string (what Save writes).
    std::string TextForm();
    // The list as a settings file of several lists holds it (WriteFile: a list set with the
    // lists of its own file and its end line).
    std::string FileForm();

    // ---- list-wide operations ----
    void AfterRead();
    bool IsModified();
    void SetAllSet(bool flag);
    void BuildTagHash();
    void DropTagHash();
    bool HasTagHash() const { return tagIndex_ != nullptr; }
    // The reader's lookup: tag compared without regard to case, index as given.
    parm* HashLookup(const char* tag, std::int32_t index) const;

    // ---- the program's time stamp in binary blocks ----
    // The stamp written into binary blocks and required of them: the program file's own
    // last-write time, unless a test fixed another.
    static DosTime TimeStamp();
    static void SetTimeStampForTest(DosTime stamp);
    static void UseProgramTimeStamp();
    // The command line's "-v": read binary blocks whatever their stamp.
    static void SetConversionOverride(bool on);
    static bool ConversionOverride();

    // Where the base Directory looks: the system list's main parameter path, given by a source
    // that the system list installs (null: the current directory of the current drive).
    using ParameterPathSource = const char* (*)();
    static void SetMainParameterPathSource(ParameterPathSource source);

private:
    // Writes the text (or the file form) into a buffer that grows until the list fits.
    std::string WriteTextGrowing(bool fileForm = false);
    parm* Resolved(parm* p, std::int32_t tag, bool* replaced);

    std::int32_t kind_ = 1;
    std::string snapshot_;
    bool hasSnapshot_ = false;
    // The reader's index of tags (lower case) and dynamic indexes, built for one read.
    class TagIndex;
    std::unique_ptr<TagIndex> tagIndex_;
    std::int32_t nextDynamicTag_ = -1;
    std::uint8_t dynamic_ = 0;
    std::uint8_t dynamicChildren_ = 0;
};
