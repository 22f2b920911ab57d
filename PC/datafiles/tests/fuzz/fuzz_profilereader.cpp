// The profile reader over arbitrary files: the input is cut at "\n--\n" into the ".top" text, the
// ".mbd" text and the bytes every scan-line file holds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "PC/datafiles/datafiles.h"
#include "PC/datafiles/profileimport.h"
#include "PC/plists/install.h"

namespace {

class FuzzFiles : public ProfileFiles {
public:
    explicit FuzzFiles(std::string_view input) {
        std::string_view* parts[] = {&top_, &mbd_};
        for (std::string_view* part : parts) {
            const std::size_t cut = input.find("\n--\n");
            *part = input.substr(0, cut);
            input = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 4);
        }
        line_ = input;
    }
    bool Top(std::string& bytes) override { return Give(top_, bytes); }
    bool Mbd(std::string& bytes) override { return Give(mbd_, bytes); }
    bool Line(std::int64_t k, std::string& bytes) override {
        return k < 4096 && Give(line_, bytes);
    }

private:
    static bool Give(std::string_view from, std::string& bytes) {
        bytes.assign(from);
        return true;
    }
    std::string_view top_, mbd_, line_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool installed = [] {
        InstallDataListKinds();
        DataFileLayerInit();
        return true;
    }();
    (void)installed;
    FuzzFiles files(std::string_view(reinterpret_cast<const char*>(data), size));
    ProfileSet set;
    std::string why;
    ReadProfileSet(files, set, &why);
    return 0;
}
