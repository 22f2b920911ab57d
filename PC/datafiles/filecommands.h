// The data-file commands of the off-line menus and tool bar: the file browser and the TIFF,
// ASCII, JPEG and profile imports and exports. Each runs as a menu command in a fiber of its
// own, takes no arguments and its result is ignored.
//
// The picture commands (UserTiffExport, UserTiffImport, UserJpegExport) are those of
// picturecommands.h, in the library datafiles_pictures, and the ASCII commands (UserAsciiExport,
// UserAsciiImport) and the profile import (UserProfileImport, profileimport.h) those of the
// library datafiles_text.
#pragma once

// The "&Browse" tool button: the off-line file browse panel (the command installed by
// SetBrowseCommand; none installed: not available).
int UserBrowse();
void SetBrowseCommand(int (*command)());
// "Multi &View" of the file manager's File menu (the command installed by SetMultiViewCommand).
int UserMultiView();
void SetMultiViewCommand(int (*command)());
int UserTiffExport();
int UserTiffImport();
int UserAsciiExport();
int UserAsciiImport();
int UserJpegExport();
int UserProfileImport();

// What a command that is not built answers: the debug-log note (once per command), the call in
// the service trace and an error box naming what the operator asked for ("<what> is not
// available yet"). Answers 0.
int CommandNotAvailable(const char* command, const char* what);
