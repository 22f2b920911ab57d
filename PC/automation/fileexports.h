// The file exports of the automation interface that call the data-file utilities: the
// conversion of the captures not opened yet and the name of the last captured file.
#pragma once
#include "System/filename.h"

#define FILE_EXPORT extern "C" __attribute__((visibility("default")))

// Converts every capture of the capture directory that was not opened yet to the text form.
FILE_EXPORT void ConvertFiles();
// The name of the last captured file ("!:\" and its name), which is then forgotten, so each
// capture is reported once; an empty name when there is none.
FILE_EXPORT void LastCapturedFileName(FileName& result);
