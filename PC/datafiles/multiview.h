// The multi-view: up to six of the selected data files side by side on the graphics screen, each
// as a 256 x 256 image of the channel "Browse Channel Pref" chooses, with its name under it and
// an optional one-line comment. The comment is a caption kept in memory, never written to the
// files. It opens from the file manager's "Multi &View" and from the browse panel's "Multi".
#pragma once
#include <string>
#include <vector>

#include "System/filespec.h"

constexpr int kMultiViewMax = 6;
constexpr int kMultiViewImage = 256;
constexpr int kMultiViewComment = 50;  // the comment the operator types, at most

struct MultiViewSlot {
    int x, y;
};

// Where image `index` of `count` stands (screen coordinates of its lower left corner).
MultiViewSlot MultiViewPlace(int count, int index);
// The name under an image: longer than 29 characters, its first 14, "..." and its last 12.
std::string MultiViewName(const std::string& name);

class MultiViewState {
public:
    struct Shown {
        std::string name;
        MultiViewSlot at;
    };

    // Draws the images of the selection's files that hold one (at most six); false when none does.
    bool Draw(const FileSpec& files);
    void Redraw() { Draw(FileSpec(files_)); }
    // The comment dialog; on OK the whole view is drawn again with the new caption.
    void EditComment();
    const std::vector<Shown>& Images() const { return shown_; }
    const std::string& Comment() const { return comment_; }

private:
    FileSpec files_;
    std::string comment_;
    std::vector<Shown> shown_;
};

// The multi-view of a selection: "No files have been selected" for none; otherwise the view and
// its "Multi View" dialog (with "&Browse" when opened from the browse panel). False when
// nothing was shown.
bool ShowMultiView(const FileSpec& selection, bool withBrowse);
MultiViewState* CurrentMultiView();
// Installs the file manager's "Multi &View" command.
void InstallMultiView();
