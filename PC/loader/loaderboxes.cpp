#include "PC/loader/loaderboxes.h"

#include <string>

#include "PC/toolkit/messages.h"

namespace {

class ToolkitBoxes final : public LoaderBoxes {
public:
    bool Ask(const char* title, const char* line1, const char* line2, const char* first,
             const char* second) override {
        const std::string text = std::string(line1) + "\n" + line2;
        constexpr int kSecond = 1;
        return AskBut(title, text.c_str(), kSecond, kSecond, first, second, nullptr, nullptr,
                      adtButtons) == 0;
    }
    void Say(const char* title, const char* text) override { SayMessage(title, "%s", text); }
    void Error(const char* text) override { SayError("%s", text); }
};

}  // namespace

LoaderBoxes& ToolkitLoaderBoxes() {
    static ToolkitBoxes boxes;
    return boxes;
}
