#include "PC/params/instrfile.h"

#include <cstring>

const char kInstrBadFile[] = "Bad file";
const char kInstrBadHeader[] = "Bad header";
const char kInstrSyntaxError[] = "Syntax error";
const char kInstrMismatchedBraces[] = "Mismatched braces";
const char kInstrMissingName[] = "Missing section name";
const char kInstrTagTooLong[] = "Tag too long";
const char kInstrNestedTooDeep[] = "Sections nested too deep";
const char kInstrUnreadableValue[] = "Unreadable value";

const char kInstrDataFileHeader[] = "Corvane Data File";
const char kInstrHelpHeader[] = "Corvane Help";
const char kInstrPanelStateHeader[] = "Panel state";

namespace {

char* TrimLeft(char* p) {
    while (InstrIsWhite(*p)) ++p;
    return p;
}

// Cuts trailing white space off [begin, end) by terminating it; returns begin.
char* TrimRight(char* begin, char* end) {
    while (end > begin && InstrIsWhite(end[-1])) --end;
    *end = 0;
    return begin;
}

}  // namespace

// ------------------------------------------------------------------------------- line reader

InstrLineReader::InstrLineReader(char* text) : pos_(text) {
    // A byte-order mark that an editor put in front of the first line.
    if (std::strncmp(pos_, "\xEF\xBB\xBF", 3) == 0) pos_ += 3;
    // A text without a single line feed was written with CR-only line ends.
    if (std::strchr(pos_, '\n') == nullptr) lineEnd_ = '\r';
}

char* InstrLineReader::ReadLine() {
    while (*pos_ == '#') {
        char* lf = std::strchr(pos_, lineEnd_);
        ++lineCount_;
        if (lf == nullptr) {
            pos_ += std::strlen(pos_);
            return nullptr;
        }
        pos_ = lf + 1;
    }
    if (*pos_ == 0) return nullptr;
    char* line = pos_;
    char* out = pos_;
    char* in = pos_;
    // Carriage returns that do not end lines are dropped wherever they stand; the line is
    // compacted in place.
    for (;;) {
        char* stop = std::strpbrk(in, "\r\n");
        if (stop == nullptr) {
            const std::size_t n = std::strlen(in);
            if (out != in) std::memmove(out, in, n);
            out += n;
            in += n;
            break;
        }
        const std::size_t n = static_cast<std::size_t>(stop - in);
        if (out != in) std::memmove(out, in, n);
        out += n;
        in = stop + 1;
        if (*stop == lineEnd_) break;
    }
    pos_ = in;
    *out = 0;
    ++lineCount_;
    return line;
}

char InstrLineReader::PeekChar() const {
    const char* p = pos_;
    while (InstrIsWhite(*p)) ++p;
    return *p;
}

char* InstrLineReader::AppendNextLine(char* end) {
    char* next = ReadLine();
    if (next == nullptr) return nullptr;
    // The next line lies behind this one in the same text, so it moves down over the gap.
    const std::size_t n = std::strlen(next);
    std::memmove(end, next, n + 1);
    return end + n;
}

// ------------------------------------------------------------------------------------- parse

InstrParseResult InstrParse(char* text, const char* header, InstrParseSink& sink) {
    InstrParseResult result;
    InstrLineReader reader(text);
    auto fail = [&](const char* word) {
        result.error = word;
        result.lineCount = reader.LineCount();
        return result;
    };

    if (header != nullptr) {
        const char* line = reader.ReadLine();
        if (line == nullptr || std::strncmp(line, header, std::strlen(header)) != 0)
            return fail(kInstrBadHeader);
    }

    while (char* line = reader.ReadLine()) {
        char* end = line + std::strlen(line);
        char* equals = std::strrchr(line, '=');
        char* keyEnd = equals != nullptr ? equals : end;
        const char* value = "";
        if (equals != nullptr) {
            // "key\=" continues the value on the following lines while the text ends in "\".
            if (equals > line && equals[-1] == '\\') {
                keyEnd = equals - 1;
                while (end > line && end[-1] == '\\') {
                    --end;
                    *end = 0;
                    char* joined = reader.AppendNextLine(end);
                    if (joined == nullptr) break;
                    end = joined;
                }
            }
            char* v = TrimLeft(equals + 1);
            value = TrimRight(v, end);
        }
        char* key = TrimLeft(line);
        if (key >= keyEnd) continue;
        TrimRight(key, keyEnd);
        if (*key == 0) continue;

        if (*key == '}') {
            if (key[1] != 0 || equals != nullptr) return fail(kInstrSyntaxError);
            if (result.depth == 0) return fail(kInstrMismatchedBraces);
            sink.CloseSection();
            --result.depth;
            continue;
        }
        if (reader.PeekChar() == '{') {
            if (*key == '{') return fail(kInstrMissingName);
            if (std::strlen(key) > static_cast<std::size_t>(kInstrNameMax))
                return fail(kInstrTagTooLong);
            if (result.depth >= kInstrDepthMax) return fail(kInstrNestedTooDeep);
            sink.OpenSection(key, value, reader.LineCount());
            ++result.depth;
            // The brace line: blank lines before it are passed over with it.
            while (char* brace = reader.ReadLine()) {
                if (*TrimLeft(brace) != 0) break;
            }
            continue;
        }
        if (equals != nullptr)
            sink.Record(key, value, reader.LineCount());
        else
            sink.Record("", key, reader.LineCount());
    }
    result.lineCount = reader.LineCount();
    if (result.depth != 0) result.error = kInstrMismatchedBraces;
    return result;
}

// ------------------------------------------------------------------------------------ writer

void InstrTextBuffer::StartItem(int level) {
    text_.append("\r\n");
    text_.append(static_cast<std::size_t>(level > 0 ? level : 0), '\t');
}

void InstrTextBuffer::Note(bool readsBack, const char* key) {
    if (readsBack) return;
    if (unreadable_++ == 0) firstUnreadable_ = key;
}

void InstrTextBuffer::WriteRecord(int level, const char* key, const char* value) {
    Note(InstrRecordReadsBack(key, value), key);
    StartItem(level);
    if (*key == 0) {
        text_.append(value);
        return;
    }
    text_.append(key);
    text_.append(" = ");
    text_.append(value);
}

void InstrTextBuffer::WriteSectionOpen(int level, const char* name, const char* value) {
    Note(InstrSectionReadsBack(name, value), name);
    StartItem(level);
    text_.append(name);
    if (value != nullptr && *value != 0) {
        text_.append(" = ");
        text_.append(value);
    }
    StartItem(level);
    text_.push_back('{');
}

void InstrTextBuffer::WriteSectionClose(int level) {
    StartItem(level);
    text_.push_back('}');
}

bool InstrRecordReadsBack(const char* key, const char* value) {
    return std::strpbrk(key, "\r\n") == nullptr && std::strpbrk(value, "=\r\n") == nullptr;
}

bool InstrSectionReadsBack(const char* name, const char* value) {
    if (value == nullptr) value = "";
    if (std::strlen(name) > static_cast<std::size_t>(kInstrNameMax)) return false;
    if (*value == 0 && std::strchr(name, '=') != nullptr) return false;
    return InstrRecordReadsBack(name, value);
}
