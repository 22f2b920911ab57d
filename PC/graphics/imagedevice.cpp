#include "PC/graphics/imagedevice.h"

#include "PC/toolkit/core/uievent.h"

ImageDevice::ImageDevice(PointerPoller* reader) : reader_(reader) {}

void ImageDevice::Poll() {
    // Off (1280) or handed to another target (1282): the reader keeps its entries.
    if (deviceState != DC_CARET_ON || !reader_) return;
    reader_->Poll();
}

void ImageDevice::OnPointerInput(PointerRecord* input) {
    if (!input || !eventManager) return;
    UI_EVENT event(E_MOUSE, input->rawCode);
    event.modifiers = input->rawCode & 0x0F;
    event.data.position.x = input->x;
    event.data.position.y = input->y;
    eventManager->Put(event, Q_END);
    NoteActivity(event);
}
