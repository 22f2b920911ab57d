// Fuzz target: the text-file editor's file loading. The bytes are written to a file and read by
// the editor's bounded reader, then their tabs are expanded.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "PC/graphics/dialogs/texteditor.h"
#include "tools/fuzzdriver/fuzzfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::Root().Put("edit/file.txt", data, size);
    const EditFileText read = ReadEditFile(path);
    if (read.status == EditLoad::loaded) {
        // What was taken holds no Ctrl-Z, fits the limit and is the start of the file.
        if (read.text.size() > kEditMaxFileBytes || read.text.find('\x1a') != std::string::npos)
            std::abort();
        if (read.text.compare(0, read.text.size(), reinterpret_cast<const char*>(data),
                              read.text.size()) != 0)
            std::abort();
        const std::string expanded = ExpandTabs(read.text);
        if (expanded.size() < read.text.size() || expanded.find('\t') != std::string::npos)
            std::abort();
    } else if (read.status != EditLoad::tooBig) {
        std::abort();  // the file exists and is readable
    }
    return 0;
}
