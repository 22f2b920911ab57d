// The instruction-file text: a tree of named sections (name line, "{" line, items, "}" line) and
// records ("key = value", or a value alone). This is the grammar and the layout only: the tree
// and the handles that read and write it are in instrhandle.h.
//
// The format has no quoting: a line splits at its last "=", so a value holding "=" or a line
// break cannot be read back. The writer keeps the format and counts such texts so that the
// caller can report them.
#pragma once
#include <cstddef>
#include <string>

// The reader's error words.
extern const char kInstrBadFile[];           // "Bad file"
extern const char kInstrBadHeader[];         // "Bad header"
extern const char kInstrSyntaxError[];       // "Syntax error"
extern const char kInstrMismatchedBraces[];  // "Mismatched braces"
extern const char kInstrMissingName[];       // "Missing section name"
extern const char kInstrTagTooLong[];        // "Tag too long"
extern const char kInstrNestedTooDeep[];     // "Sections nested too deep"
// The writer's word for a tree holding texts that would not read back as written.
extern const char kInstrUnreadableValue[];  // "Unreadable value"

// Header texts in use.
extern const char kInstrDataFileHeader[];    // "Corvane Data File", every handle's default
extern const char kInstrHelpHeader[];        // "Corvane Help"
extern const char kInstrPanelStateHeader[];  // "Panel state"

// Longest section name the reader accepts.
constexpr int kInstrNameMax = 32;
// Deepest nesting of sections the reader accepts. Real files nest a few levels; the cap keeps
// every walk over a tree that was read (freeing, copying, writing) within a fiber's stack.
constexpr int kInstrDepthMax = 100;

// What the parser builds. Texts are valid only during the call.
class InstrParseSink {
public:
    virtual ~InstrParseSink() = default;
    virtual void Record(const char* key, const char* value, int line) = 0;
    virtual void OpenSection(const char* name, const char* value, int line) = 0;
    virtual void CloseSection() = 0;
};

// Lines of a text that is parsed in place: comment lines ("#" in the first column) are skipped
// and counted, carriage returns dropped, each line terminated where it ends. Lines end at LF
// (CR LF alike); a text without any LF was written with CR-only line ends, and its lines end at
// CR. A leading UTF-8 byte-order mark is passed over. A zero byte ends the text.
class InstrLineReader {
public:
    explicit InstrLineReader(char* text);
    // The next line that is not a comment, or null at the end of the text.
    char* ReadLine();
    // The first character at the read position that is not white space (line ends included), or
    // 0 at the end of the text.
    char PeekChar() const;
    // Appends the next line (comments skipped) directly at `end`, the terminator of a line
    // already taken; returns the new end, or null when there is no further line.
    char* AppendNextLine(char* end);
    int LineCount() const { return lineCount_; }

private:
    char* pos_;
    char lineEnd_ = '\n';
    int lineCount_ = 0;
};

struct InstrParseResult {
    const char* error = nullptr;  // one of the error words, or null
    int lineCount = 0;            // lines taken when the parse stopped
    int depth = 0;                // sections still open
};

// Parses `text` in place. With a header, the first non-comment line must begin with it. The
// first error stops the parse; what was built before it stays built.
InstrParseResult InstrParse(char* text, const char* header, InstrParseSink& sink);

// White space as the reader trims it: blank, tab, line feed, vertical tab, form feed, carriage
// return. Bytes of 128 and above are text.
inline bool InstrIsWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The writer's text, built whole before the single write.
class InstrTextBuffer {
public:
    static constexpr std::size_t kInitialCapacity = 4096;
    InstrTextBuffer() { text_.reserve(kInitialCapacity); }

    void Append(const char* text) { text_.append(text); }
    void Append(char c) { text_.push_back(c); }
    // CR LF and one tab per nesting level: the start of every item.
    void StartItem(int level);

    // A record: "key = value", the value alone when the key is empty, "key = " when the value is
    // empty. A section's name line, its "{" and its "}" each start an item of their own.
    void WriteRecord(int level, const char* key, const char* value);
    void WriteSectionOpen(int level, const char* name, const char* value);
    void WriteSectionClose(int level);

    const char* Data() const { return text_.c_str(); }
    std::size_t Length() const { return text_.size(); }
    const std::string& Text() const { return text_; }

    // Items written whose texts will not read back as they are, and the first such key.
    int UnreadableCount() const { return unreadable_; }
    const std::string& FirstUnreadableKey() const { return firstUnreadable_; }

private:
    void Note(bool readsBack, const char* key);

    std::string text_;
    int unreadable_ = 0;
    std::string firstUnreadable_;
};

// True when an item of this key (or section name) and value, written as one line, reads back as
// the same key and value: no line break in either, no "=" in the value, and for a section no
// "=" in a name written without value and a name of at most 32 characters.
bool InstrRecordReadsBack(const char* key, const char* value);
bool InstrSectionReadsBack(const char* name, const char* value);
