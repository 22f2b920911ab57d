// The icon: a 32 x 32 picture with an optional title. It stands alone in a window, sits in a
// list, or stands for its parent window while that window is minimized (the minimize icon): it
// then shows only while the parent is minimized, drags the parent about when pressed and
// restores it when pressed twice within the double-click interval.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "PC/toolkit/window/uiwindow.h"

// ---- Icon flags (16-bit) --------------------------------------------------------------------
constexpr std::uint16_t ICF_DOUBLE_CLICK =
    0x0001;  // a second release within the interval is a double click
constexpr std::uint16_t ICF_MINIMIZE_ICON = 0x0002;  // the parent window's minimized form
constexpr std::uint16_t ICF_KEEP_PIXELS =
    0x0400;  // the pixel image is never turned into a display icon

// The picture's width and height in pixels.
constexpr int kIconSize = 32;

// Information requests of icons: the pixel image (one colour number a byte, row after row).
// 263 answers the image (also stored where data points); when only a display icon is left the
// display reads it back (a display that does so hands over a block made with new[], which the
// icon then owns). 264 copies width x height bytes from data (null: no image) and drops the
// display icon so that it is made again.
constexpr int I_GET_ICON_IMAGE = 263;
constexpr int I_SET_ICON_IMAGE = 264;

// What the icon needs of the list that holds it. The list box fills the hook when it exists;
// until then an icon in a list is drawn without the list's item indent (noted once in the
// debug log).
struct IconListHooks {
    // The indent the list gives its items (its item offset; 0 for a list that has none).
    int (*itemOffset)(const UI_WINDOW* list) = nullptr;
};
extern IconListHooks iconListHooks;

class UI_ICON : public UI_OBJECT {
public:
    // An object at (left, top), in cells, without a size: S_INITIALIZE sizes it. Icon flag
    // ICF_MINIMIZE_ICON and the support flag (OF_SUPPORT) each imply the other. With
    // OF_BORROWED_TEXT the title is the caller's text, else a copy; the name is always copied.
    UI_ICON(int left, int top, const char* iconName, const char* title = nullptr,
            std::uint16_t icFlags = 0, std::uint16_t woFlags = 0,
            UI_USER_FUNCTION userFunction = nullptr);
    ~UI_ICON() override;

    // Type ID 0 stands for icon (5): requests 3-5 under 0 or 5 act on the icon flags; 11, 12
    // and 15 on the title; 263 and 264 on the image; everything else is the object's.
    void* Information(int request, void* data, std::int16_t typeID = 0) override;
    int Event(const UI_EVENT& event) override;
    int DrawItem(const UI_EVENT& event, int code) override;

    // Null removes the title. Shown, the title is centred under the picture (the region widens
    // to hold it) and the icon redrawn.
    void SetTitle(const char* text);
    const char* Title() const { return title_; }
    const char* Name() const { return name_.c_str(); }
    // The pixel image (null once the display has made a display icon of it, or when none).
    const std::int8_t* Image() const { return image_.get(); }
    bool HasDisplayIcon() const { return iconHandles[0] != nullptr || iconHandles[1] != nullptr; }
    bool IsMinimizeIcon() const { return (icFlags & ICF_MINIMIZE_ICON) != 0; }

    // Forgets the last click on any icon (tests).
    static void ResetClickMemory();

    std::uint16_t icFlags;
    std::int32_t iconWidth = kIconSize;
    std::int32_t iconHeight = kIconSize;
    // The display's icon made from the image (a display may fill both).
    void* iconHandles[2] = {nullptr, nullptr};
    // Screen rectangles of the picture and of the title, computed when the icon is placed.
    Region iconRegion{};
    Region titleRegion{};

private:
    bool HasTitle() const { return title_ && *title_; }
    bool HasPicture() const { return image_ || HasDisplayIcon(); }
    bool ParentMinimized() const;
    int TitleWidth() const;
    int TitleHeight() const;
    // The request-6 steps shared by requests 0 and 6.
    void ChangedFlags(int request, std::int16_t typeID);
    void DropDisplayIcon();
    void MakeDisplayIcon();

    int Size(const UI_EVENT& event, int code);
    int Place(const UI_EVENT& event, int code);
    int DefineRegions(const UI_EVENT& event, int code);
    int DisplayState(const UI_EVENT& event, int code);
    int Press(const UI_EVENT& event, int code);
    int Release(const UI_EVENT& event, int code);
    bool OnPicture(const UI_EVENT& event) const;

    int DrawInList(int code);
    int DrawAlone(int code);

    const char* title_ = nullptr;
    std::string ownedTitle_;
    std::string name_;
    std::unique_ptr<std::int8_t[]> image_;
};
