// The colour bar editor: the "&Color Table" command of the off-line Utility menu.
#pragma once

class ColorBarEditor {
public:
    // Opens the editor on the current image's colour table (a menu command in a fiber of its
    // own; the result is ignored).
    static int Open();
};
