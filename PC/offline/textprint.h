// The core's text printing service: a text is printed on the default printer by a thread of its
// own, through the platform's printing (never through a library loaded by name). One job runs at
// a time; a new one first ends the one before.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// Copies the text and starts its printing thread; false (with an error box) when no printer can
// be opened. Returns once the thread runs.
bool PrintTextStart(const char* text, std::size_t length);
// Ends a running printing thread (the job is cancelled at its next line) and waits for it;
// nothing when none runs.
void PrintTextStop();
// Waits until the running job has finished; answers whether it printed every page.
bool PrintTextWait();

// The text cut into printed lines: line ends (CR LF or LF) split, tabs become blanks to columns
// of 4, longer lines wrap at `columns` characters.
std::vector<std::string> PrintedLines(const std::string& text, int columns);
