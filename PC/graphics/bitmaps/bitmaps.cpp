#include "PC/graphics/bitmaps/bitmaps.h"

#include "System/servicetrace.h"

const ButtonImages* ToolButtonImages(const char* buttonText) {
    (void)buttonText;
    ServiceNoteOnce("ToolButtonImages",
                    "ToolButtonImages: the built-in pictures are not drawn yet\n");
    return nullptr;
}
const ButtonImages* MainPullDownImages(bool profiler) {
    (void)profiler;
    return nullptr;
}
const UI_BITMAP* PictureBitmap(Picture which) {
    (void)which;
    return nullptr;
}
