// Fuzz target: a help file. The bytes are read as a help file from memory and a few topics are
// looked up and their pages read; the bytes are also taken as a topic, a paragraph to wrap and a
// picture path.
#include <cstdint>
#include <string>

#include "PC/graphics/help/helpsystem.h"
#include "PC/params/instrfile.h"
#include "PC/params/instrhandle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const DirName pictures("c:\\help");

    InstrHandle file(InstrMemoryText{text.data(), text.size()});
    file.SetHeader(kInstrHelpHeader);
    if (file.Read() && !file.Error()) {
        for (const char* topic : {"Help", "Save", "File", "Save2", "Print"}) {
            HelpPage page;
            if (FindHelpTopic(file, topic)) ReadHelpPage(file, pictures, page);
        }
    }

    const std::string line = text.substr(0, text.find('\0'));
    HelpTopicName(line.c_str());
    WrapHelpText(line, 40, [](const std::string& s) { return static_cast<int>(s.size()) * 8; });
    FileName picture;
    HelpPicturePath(pictures, line.c_str(), picture);
    return 0;
}
