// Parameters: a named value with limits, display label, file tag, dynamic index, units choice,
// optional link and a few flags. Concrete parameters derive from one of the value types
// (parm_long, parm_hex, parm_float, parm_select, parm_string, parm_text) and configure the
// fields in their constructor. Lists (pi_list / parmlist) hold parameters by reference count.
//
// Text buffers passed to the display operations are the caller's. Unless said otherwise they
// must hold kParmTextSize bytes (text types: also length + 1); every write is bounded by that.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "System/heap.h"

class Action;
class Units;
class Meas;
class pi_list;  // parmlist derives from pi_list; a parameter keeps its lists as pi_list pointers

// Size every display buffer must have (value, units, label, DumpLine).
constexpr int kParmTextSize = 256;

// The units-name table: 76 texts by units index ("" outside 0..75). Latin-1 texts.
constexpr int kUnitsNameCount = 76;
const char* UnitsName(int index);
// The units index of the first table entry whose Units equal the given ones; 0 for none.
int LookupUnitsIndex(const Units& units);
// The units index of a Units value; fatal "Parm: no conversion for <units>" when it has none.
int UnitsIndexOf(const Units& units);

// A parameter's tag or label text, kept in the heap that holds the parameter: a list read into a
// named heap (a data file's header) is freed with the heap, without destructors, and its texts go
// with it. A text with static storage (a literal, a row table's) is kept without a copy; it is
// copied only when it has to be cut.
class ParmText {
public:
    explicit ParmText(const void* owner) : owner_(owner) {}
    ~ParmText() { HeapFree(owned_); }
    ParmText(const ParmText&) = delete;
    ParmText& operator=(const ParmText&) = delete;

    void Set(const char* text) {
        char* copy = StrDupNear(owner_, text != nullptr ? text : "");
        HeapFree(owned_);
        owned_ = copy;
        text_ = copy;
    }
    // The text must outlive the parameter (a literal or a static table's).
    void Keep(const char* text) {
        HeapFree(owned_);
        owned_ = nullptr;
        text_ = text;
    }
    // Another text's: kept when that one is static, else copied.
    void SetFrom(const ParmText& other) {
        if (other.owned_ == nullptr)
            Keep(other.text_);
        else
            Set(other.text_);
    }
    const char* c_str() const { return text_ != nullptr ? text_ : ""; }
    // Cuts the text at the first `c`; true when it was there.
    bool CutAt(char c) {
        const char* hit = text_ != nullptr ? std::strchr(text_, c) : nullptr;
        if (hit == nullptr) return false;
        if (owned_ != nullptr) {
            owned_[hit - owned_] = '\0';
            return true;
        }
        // A static text is not written: its part before the cut becomes a copy.
        const auto n = static_cast<std::size_t>(hit - text_);
        auto* copy = static_cast<char*>(HeapNewNear(n + 1, owner_));
        std::memcpy(copy, text_, n);
        owned_ = copy;
        text_ = copy;
        return true;
    }

private:
    const void* owner_;
    const char* text_ = nullptr;
    char* owned_ = nullptr;  // text_ when it is a copy of ours
};

class parm : public HeapAllocated {
public:
    // A handle of kHandleBase or more stands for the dynamic index handle - kHandleBase.
    static constexpr std::int32_t kHandleBase = 197;

    explicit parm(pi_list* list);
    virtual ~parm();
    parm(const parm&) = delete;
    parm& operator=(const parm&) = delete;

    // ---- virtual operations, overridden per kind ----
    virtual Meas Get(const Units& units);
    virtual void Set(const Meas& value);
    // The parameter that stands in for this one under a list tag, or none.
    virtual parm* Resolve(std::int32_t tag, int flag);
    virtual int Type()
        const;  // 0 parm, 1 long/hex, 2 float, 3 select, 4 text, 5 string, 6/7 dynamic
    virtual std::int32_t Index() const;  // the handle as stored
    virtual std::int32_t Handle() const;
    virtual bool HasValue() const;
    virtual void AfterLoad();
    virtual void CheckLimits();
    virtual int UnitsIndex(int selector);
    virtual void UnitsText(char* buffer, int selector);
    virtual void SetUnitsIndex(int index, int selector);
    virtual void set_units();
    virtual const char* Label() const;
    virtual void CopyLabel(char* buffer) const;
    // List-text value: appended at cursor, never at or past end (room for a terminator is kept;
    // the text is terminated). Answers false when it had to be cut.
    virtual bool WriteValue(char*& cursor, const char* end);
    // Parses a (terminated) value text at cursor, advances past what it used, sets the set flag.
    virtual void ReadValue(const char*& cursor);
    // State record of the binary list form (value part, then the 20-byte base part), little-endian.
    // SaveState answers false (writing nothing) when the record does not fit before end;
    // RestoreState answers false when the record runs past end (then nothing is changed).
    virtual bool SaveState(char*& cursor, const char* end);
    virtual bool RestoreState(const char*& cursor, const char* end);
    // Ends the text at its first letter (so "12.5 nm" keeps "12.5 "); answers 0.
    virtual int CutUnits(char* text);
    virtual void Format(char* valueText, int selector, char* unitsText, char* labelText);
    virtual void FormatTemp(char* valueText, int selector, char* unitsText, char* labelText);
    // With a text: parse it and set the value (the text is not changed); null: commit the
    // temporary value.
    virtual void Accept(const char* text);
    virtual void DumpLine(char* buffer);
    virtual bool StepInput(char* valueText, int mode, std::int16_t amount, char* unitsText,
                           char* labelText);
    virtual void SetTemporary(bool on);
    virtual void TempStep(std::int32_t steps);
    virtual void SetString(const char* text);
    virtual void SetFloat(float value);
    virtual void SetLong(std::int32_t value);
    virtual void SetInt(std::int32_t value);
    virtual void GetString(char*& out);
    virtual void GetFloat(float& out);
    virtual void GetLong(std::int32_t& out);
    virtual void GetInt(std::int32_t& out);
    virtual std::int32_t AsLong();
    virtual std::int32_t AsInt();
    virtual float AsFloat();

    // ---- tag and label ----
    // The tag and label texts are copied into storage the parameter owns. The tag is the tag
    // text up to its first colon; the first Tag() cuts the stored text there (and the label too
    // when the label serves as tag), so "Gain:fast" answers "Gain". Null when there is no tag
    // text.
    const char* Tag() {
        if (!tagCut_) return CutTag();
        return hasTag_ ? tag_.c_str() : nullptr;
    }
    void CopyTag(char* buffer);           // the tag, or an empty text
    void SetTagText(const char* text);    // null: no tag
    void SetLabelText(const char* text);  // null: no label
    // The same for texts with static storage (literals, row tables): kept without a copy.
    void SetStaticTagText(const char* text);
    void SetStaticLabelText(const char* text);
    void UseLabelAsTag();
    const char* StoredTagText() const;  // the tag text as stored now (null: none)

    // ---- flags and fields ----
    void MarkChanged(int selector = 1);  // sets changed and set flags
    void MarkSet(bool flag) { set_ = flag; }
    void ClearChanged() { changed_ = false; }
    void SetHandle(std::int32_t handle) { handle_ = handle; }
    // The dynamic index: Index() reduced by kHandleBase when it is kHandleBase or more.
    std::int32_t DynamicIndex() const;
    bool IsSet() const { return set_; }
    bool IsChanged() const { return changed_; }
    bool IsHidden() const { return hidden_; }
    void SetHidden(bool on) { hidden_ = on; }
    bool IsLinked() const { return linked_; }
    void SetLinked(bool on) { linked_ = on; }
    bool IsTemporary() const { return temporary_; }
    bool NeedsRefresh() const { return refresh_; }
    void SetRefresh(bool on) { refresh_ = on; }
    parm* LinkTarget() const { return linkTarget_; }
    void SetLinkTarget(parm* target) { linkTarget_ = target; }
    std::uint32_t StateWord() const { return stateWord_; }
    void SetStateWord(std::uint32_t word) { stateWord_ = word; }
    Action* Formatter() const { return formatter_; }
    void SetFormatter(Action* action);  // takes ownership, deletes the previous one
    int AccessSelector() const { return accessSelector_; }
    void SetAccessSelector(int selector) { accessSelector_ = selector; }
    int UnitsIndexA() const { return unitsA_; }
    int UnitsIndexB() const { return unitsB_; }
    std::int16_t StepDivisor() const { return stepDivisor_; }
    // The input counts per step (the knob's wheel): 20 for numbers, 100 for selections.
    void SetStepDivisor(std::int16_t counts) { stepDivisor_ = counts; }
    std::int16_t StepRemainder() const { return stepRemainder_; }
    pi_list* OwningList() const { return list_; }
    pi_list* RootList() const { return root_; }
    [[noreturn]] void UnimplementedUnits(int index);

    // Reference count: the number of list items that hold the parameter (kept by pi_list).
    std::int16_t RefCount() const { return refCount_; }
    void AddRef() { ++refCount_; }
    std::int16_t Release() { return --refCount_; }  // the caller deletes at 0

    // ---- one parameter's part of the list forms (used by parmlist) ----
    // One text line: clears the changed flag; nothing more when hidden or not set; else
    // "\\[@][idx:]tag: value\r\n". Answers false when cut at end.
    bool WriteLine(char*& cursor, const char* end);
    // Clears the changed flag; "@tag\0" for types 6 and 7; then SaveState.
    bool WriteBinaryRecord(char*& cursor, const char* end);
    // Clears the changed flag; RestoreState.
    bool ReadBinaryRecord(const char*& cursor, const char* end);

protected:
    // Tag()'s first call since the tag text was set.
    const char* CutTag();
    // The shared StepInput of the numeric and selection types.
    bool StepInputSteps(char* valueText, int mode, std::int16_t amount, char* unitsText,
                        char* labelText);
    // The shared 20-byte base part of the state record.
    bool SaveBase(char*& cursor, const char* end);
    bool RestoreBase(const char*& cursor, const char* end);
    // The value part of the list text of the numeric types: "<number>" or "<number> linked" read
    // with the scanf conversion `number` into a Scanned, stored into value when it is there.
    // Defined and used in parm.cpp only.
    template <class Scanned, class Value>
    void ReadLinkedNumber(const char*& cursor, const char* number, Value& value);
    // The state record of the one-word values: the value's 32 bits, then the base part.
    bool SaveWord(char*& cursor, const char* end, std::uint32_t word);
    bool RestoreWord(const char*& cursor, const char* end, std::uint32_t& word);
    static constexpr std::size_t kBaseRecordSize = 20;

    parm* linkTarget_ = nullptr;
    std::int16_t refCount_ = 0;
    std::uint32_t stateWord_ = 0;
    bool refresh_ = false;
    bool linked_ = false;
    bool hasTag_ = false;
    bool hasLabel_ = false;
    bool tagIsLabel_ = false;
    bool tagCut_ = false;  // Tag() has cut the tag text since it was set
    ParmText tag_{this};
    ParmText label_{this};
    std::int32_t handle_ = kHandleBase;
    std::int32_t unitsA_ = 1;
    std::int32_t unitsB_ = 1;
    std::int16_t stepDivisor_ = 0;
    std::int16_t stepRemainder_ = 0;
    bool set_ = false;
    bool changed_ = false;
    bool temporary_ = false;
    bool hidden_ = false;
    pi_list* list_ = nullptr;
    pi_list* root_ = nullptr;
    std::int32_t accessSelector_ = 1;
    Action* formatter_ = nullptr;
};

// Integer value.
class parm_long : public parm {
public:
    explicit parm_long(pi_list* list);

    Meas Get(const Units& units) override;
    void Set(const Meas& value) override;
    int Type() const override { return 1; }
    void AfterLoad() override;
    void CheckLimits() override;
    int UnitsIndex(int selector) override;
    bool WriteValue(char*& cursor, const char* end) override;
    void ReadValue(const char*& cursor) override;
    bool SaveState(char*& cursor, const char* end) override;
    bool RestoreState(const char*& cursor, const char* end) override;
    void Format(char* valueText, int selector, char* unitsText, char* labelText) override;
    void FormatTemp(char* valueText, int selector, char* unitsText, char* labelText) override;
    void Accept(const char* text) override;
    void DumpLine(char* buffer) override;
    bool StepInput(char* valueText, int mode, std::int16_t amount, char* unitsText,
                   char* labelText) override;
    // Starting also takes the current value as the pending one.
    void SetTemporary(bool on) override;
    void TempStep(std::int32_t steps) override;
    void SetLong(std::int32_t value) override;
    void SetInt(std::int32_t value) override;
    void GetLong(std::int32_t& out) override;
    void GetInt(std::int32_t& out) override;
    std::int32_t AsLong() override;
    std::int32_t AsInt() override;
    float AsFloat() override;

    virtual std::int32_t Increment();
    virtual double Rate();
    virtual std::int32_t MinStep();
    virtual std::int32_t Quantum();
    virtual std::int32_t Max();
    virtual std::int32_t Min();
    virtual std::int32_t get_value(int selector);
    virtual void set_value(std::int32_t value, int selector, int clamp);
    virtual void FormatValue(char* buffer, std::int32_t value);
    virtual void FormatPlain(char* valueText, char* unitsText, int selector);

    void SetValueRaw(std::int32_t value) { value_ = value; }
    std::int32_t StoredValue() const { return value_; }
    std::int32_t TempValue() const { return temp_; }
    void SetLimits(std::int32_t minimum, std::int32_t maximum) {
        min_ = minimum;
        max_ = maximum;
    }
    // A new maximum; the value is not brought within it.
    void SetMax(std::int32_t maximum) { max_ = maximum; }
    void SetSteps(double rate, std::int32_t increment, std::int32_t minStep) {
        rate_ = rate;
        increment_ = increment;
        minStep_ = minStep;
    }
    void SetQuantum(std::int32_t quantum) { quantum_ = quantum; }

protected:
    std::int32_t value_ = 0;
    std::int32_t min_ = 0;
    std::int32_t max_ = 0x10000;
    double rate_ = 0;
    std::int32_t increment_ = 0;
    std::int32_t minStep_ = 0;
    std::int32_t quantum_ = 0;
    std::int32_t temp_ = 0;
};

// Integer shown in hexadecimal ("0x%x").
class parm_hex : public parm_long {
public:
    explicit parm_hex(pi_list* list) : parm_long(list) {}
    bool WriteValue(char*& cursor, const char* end) override;
    void ReadValue(const char*& cursor) override;
    void Accept(const char* text) override;
    void FormatValue(char* buffer, std::int32_t value) override;
};

// Real value (32-bit float).
class parm_float : public parm {
public:
    explicit parm_float(pi_list* list);
    // The text is both label and tag.
    parm_float(const char* text, pi_list* list);

    Meas Get(const Units& units) override;
    void Set(const Meas& value) override;
    int Type() const override { return 2; }
    void AfterLoad() override;
    void CheckLimits() override;
    int UnitsIndex(int selector) override;
    bool WriteValue(char*& cursor, const char* end) override;
    void ReadValue(const char*& cursor) override;
    bool SaveState(char*& cursor, const char* end) override;
    bool RestoreState(const char*& cursor, const char* end) override;
    void Format(char* valueText, int selector, char* unitsText, char* labelText) override;
    void FormatTemp(char* valueText, int selector, char* unitsText, char* labelText) override;
    void Accept(const char* text) override;
    void DumpLine(char* buffer) override;
    bool StepInput(char* valueText, int mode, std::int16_t amount, char* unitsText,
                   char* labelText) override;
    // Starting also takes the current value as the pending one.
    void SetTemporary(bool on) override;
    void TempStep(std::int32_t steps) override;
    void SetFloat(float value) override;
    void GetFloat(float& out) override;
    std::int32_t AsLong() override;
    std::int32_t AsInt() override;
    float AsFloat() override;

    virtual float Increment();
    virtual float Rate();
    virtual float MinStep();
    virtual float Quantum();
    virtual float Max();
    virtual float Min();
    // Subclasses that scale their display write the matching units; the base empties them.
    virtual void ScaledUnitsText(char*& cursor, int selector, char* unitsText);
    virtual float get_value(int selector);
    virtual void set_value(float value, int selector, int clamp);
    virtual void FormatValue(char* buffer, float value);
    virtual void FormatPlain(char* valueText, char* unitsText, int selector);

    void SetValueRaw(float value) { value_ = value; }
    float StoredValue() const { return value_; }
    float TempValue() const { return temp_; }
    void SetLimits(float minimum, float maximum) {
        min_ = minimum;
        max_ = maximum;
    }
    void SetSteps(float rate, float increment, float minStep) {
        rate_ = rate;
        increment_ = increment;
        minStep_ = minStep;
    }
    void SetQuantum(float quantum) { quantum_ = quantum; }
    std::int32_t Digits() const { return digits_; }
    void SetDigits(std::int32_t digits) { digits_ = digits; }

protected:
    float value_ = 0;
    float min_ = 0;
    float max_ = 65536.0f;
    float rate_ = 0;
    float increment_ = 0;
    float minStep_ = 0;
    float quantum_ = 0;
    float temp_ = 0;
    std::int32_t digits_ = 3;
};

// One of a list of item texts. The item array is the subclass's (not owned) and ends at the
// first null pointer or empty text.
class parm_select : public parm {
public:
    explicit parm_select(pi_list* list);

    Meas Get(const Units& units) override;
    int Type() const override { return 3; }
    bool WriteValue(char*& cursor, const char* end) override;
    void ReadValue(const char*& cursor) override;
    bool SaveState(char*& cursor, const char* end) override;
    bool RestoreState(const char*& cursor, const char* end) override;
    void Format(char* valueText, int selector, char* unitsText, char* labelText) override;
    void FormatTemp(char* valueText, int selector, char* unitsText, char* labelText) override;
    void Accept(const char* text) override;
    void DumpLine(char* buffer) override;
    bool StepInput(char* valueText, int mode, std::int16_t amount, char* unitsText,
                   char* labelText) override;
    void SetTemporary(bool on) override;
    void TempStep(std::int32_t steps) override;
    void SetLong(std::int32_t value) override;
    void SetInt(std::int32_t value) override;
    void GetFloat(float& out) override;
    void GetLong(std::int32_t& out) override;
    void GetInt(std::int32_t& out) override;
    std::int32_t AsLong() override;
    std::int32_t AsInt() override;

    virtual float IndexAsFloat(int selector);
    virtual std::int32_t get_value();
    virtual std::int32_t SelectQueryA() { return 0; }
    virtual std::int32_t SelectQueryB() { return 0; }
    virtual void set_value(std::int32_t index);
    virtual void FormatValue(char* buffer, std::int32_t index);
    virtual void CurrentText(char* buffer);

    int Count() const;
    // The item text of an index, "" outside the items.
    const char* ItemText(std::int32_t index) const;
    void SetItems(const char* const* items) { items_ = items; }
    const char* const* Items() const { return items_; }
    std::int32_t StoredIndex() const { return index_; }
    std::int32_t TempIndex() const { return tempIndex_; }
    void SetIndexRaw(std::int32_t index) { index_ = index; }

protected:
    std::int32_t index_ = 0;
    const char* const* items_ = nullptr;
    std::int32_t tempIndex_ = 0;
};

// A text of at most length characters, in a buffer allocated in the parameter's heap.
class parm_string : public parm {
public:
    parm_string(pi_list* list, std::int32_t length);
    ~parm_string() override;

    int Type() const override { return 5; }
    bool WriteValue(char*& cursor, const char* end) override;
    void ReadValue(const char*& cursor) override;
    bool SaveState(char*& cursor, const char* end) override;
    bool RestoreState(const char*& cursor, const char* end) override;
    void Format(char* valueText, int selector, char* unitsText, char* labelText) override;
    void Accept(const char* text) override;
    void DumpLine(char* buffer) override;
    void SetString(const char* text) override;
    void GetString(char*& out) override;

    virtual char* GetText();
    virtual void SetText(const char* text);
    // Destination must hold Length() + 1 bytes (and at least kParmTextSize with a formatter).
    virtual void FormatValue(char* destination, const char* text);

    std::int32_t Length() const { return length_; }

protected:
    char* buffer_ = nullptr;
    std::int32_t length_ = 0;
};

class parm_text : public parm_string {
public:
    parm_text(pi_list* list, std::int32_t length) : parm_string(list, length) {}
    int Type() const override { return 4; }
};
