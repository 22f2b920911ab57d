// Fuzz target: the instruction-file reader. The bytes are read as an instruction file from
// memory (with and without the data files' header); a tree read without error is written back
// and that text is read again.
#include <cstdint>
#include <string>

#include "PC/params/instrfile.h"
#include "PC/params/instrhandle.h"

namespace {

// Counts what the grammar builds, without keeping it.
class CountingSink : public InstrParseSink {
public:
    void Record(const char*, const char*, int) override { ++items; }
    void OpenSection(const char*, const char*, int) override { ++items; }
    void CloseSection() override {}
    int items = 0;
};

std::string WriteTree(const InstrSection& root) {
    InstrTextBuffer out;
    root.Write(out, 0);
    return out.UnreadableCount() == 0 ? out.Text() : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    // The grammar alone, without a header.
    std::string copy = text;
    CountingSink sink;
    InstrParse(copy.data(), nullptr, sink);

    // A handle on the text, with the data files' header and without one.
    InstrHandle withHeader(InstrMemoryText{text.data(), text.size()});
    withHeader.Read();
    InstrHandle h(InstrMemoryText{text.data(), text.size()});
    h.SetHeader(nullptr);
    if (!h.Read() || h.Root() == nullptr) return 0;
    const std::string written = WriteTree(*h.Root());
    if (written.empty()) return 0;

    InstrHandle again(InstrMemoryText{written.data(), written.size()});
    again.SetHeader(nullptr);
    if (again.Read() && again.Root() != nullptr) WriteTree(*again.Root());
    return 0;
}
