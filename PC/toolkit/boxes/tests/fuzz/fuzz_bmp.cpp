// Fuzz target: button pictures. The bytes are decoded as a BMP file, and stored as an image of
// the toolkit's storage file ("~UI_BITMAP", class 21: width, height, pixels) that UI_BITMAP
// then loads.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "PC/toolkit/boxes/buttonimages.h"
#include "PC/toolkit/storage.h"
#include "tools/fuzzdriver/fuzzfiles.h"

namespace {

constexpr std::uint16_t kBitmapClass = 21;

// One writable storage for the whole run, with the image directory made.
UI_STORAGE& ImageStorage() {
    static const std::unique_ptr<UI_STORAGE> storage = [] {
        fuzz::Root().Clear("ui");
        const std::string path = (fuzz::Root().Path() / "ui" / "images.dat").string();
        auto s = std::make_unique<UI_STORAGE>(path.c_str(), UIS_READWRITE | UIS_CREATE);
        s->MkDir("UI_BITMAP");
        return s;
    }();
    return *storage;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const BmpImage image = DecodeBmp(data, size);
    if (!image.Empty() && image.pixels.size() != static_cast<std::size_t>(image.width) *
                                                     static_cast<std::size_t>(image.height))
        std::abort();  // the decoder's answer must hold what it says

    UI_STORAGE& s = ImageStorage();
    {
        StorageObject object(&s, "~UI_BITMAP~fuzz", kBitmapClass, UIS_CREATE);
        object.Write(data, static_cast<int>(size));
    }
    s.ClearError();
    UI_STORAGE* const saved = uiStorage;
    uiStorage = &s;
    UI_BITMAP bitmap;
    bitmap.Load("fuzz");
    uiStorage = saved;
    return 0;
}
