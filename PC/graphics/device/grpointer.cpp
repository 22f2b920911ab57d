#include "PC/graphics/device/grpointer.h"

#include "System/servicetrace.h"

namespace {

GrPointer* pointerCursor = nullptr;

GrPointer* ShownCursor() {
    if (pointerCursor == nullptr) {
        ServiceNoteOnce("GrPointerCursor",
                        "GrPointer: no graphic window list has installed its pointer cursor; "
                        "text and clears have no cursor to keep clear\n");
        return nullptr;
    }
    return pointerCursor->IsShown() ? pointerCursor : nullptr;
}

}  // namespace

GrPointer* GrPointerCursor() { return pointerCursor; }
void SetGrPointerCursor(GrPointer* pointer) { pointerCursor = pointer; }

GrPointerAside::GrPointerAside() : hidden_(ShownCursor()) {
    if (hidden_) hidden_->Hide();
}

GrPointerAside::GrPointerAside(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
    : hidden_(ShownCursor()) {
    if (hidden_ && !hidden_->Overlaps(x1, y1, x2, y2)) hidden_ = nullptr;
    if (hidden_) hidden_->Hide();
}

GrPointerAside::~GrPointerAside() {
    if (hidden_) hidden_->Show();
}
