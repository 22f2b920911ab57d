// The pointer cursor as the drawing port sees it. Text and full-screen clears draw past the
// cursor that the graphic window list steers in the picture: they ask whether it is shown and
// where it stands, take it away for the drawing and put it back afterwards. The window list
// installs its cursor here; until it does, no cursor is shown and nothing has to be kept clear.
#pragma once
#include <cstdint>

class GrPointer {
public:
    virtual ~GrPointer() = default;
    // The cursor is shown in the picture.
    virtual bool IsShown() = 0;
    // Its area meets the rectangle (device pixels, corners inclusive).
    virtual bool Overlaps(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) = 0;
    virtual void Hide() = 0;
    virtual void Show() = 0;
    // A trace polyline (vertex i at x0 + step * i, y0 + values[i]) was just drawn in colour with
    // operation while the cursor stayed on: the cursor paints itself over it again.
    virtual void RepaintProfile(const std::int16_t* values, std::int32_t x0, std::int32_t y0,
                                std::int32_t step, std::int32_t n, std::int32_t colour,
                                std::int32_t operation) = 0;
};

// The cursor of the graphic window list; null while there is none.
GrPointer* GrPointerCursor();
void SetGrPointerCursor(GrPointer* pointer);

// Keeps the pointer cursor out of one drawing: hidden on construction when it is shown (and,
// with a rectangle, only when it meets it), shown again on destruction.
class GrPointerAside {
public:
    GrPointerAside();
    GrPointerAside(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
    ~GrPointerAside();
    GrPointerAside(const GrPointerAside&) = delete;
    GrPointerAside& operator=(const GrPointerAside&) = delete;
    bool Hidden() const { return hidden_ != nullptr; }

private:
    GrPointer* hidden_ = nullptr;
};
