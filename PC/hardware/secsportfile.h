// The SECS driver's own configuration file, ".\sdr\sdrcnfnt.cfg". The host-link driver takes
// its COM port and baud rate from this file, not from rs232.par, so the serial-port set-up
// windows read and rewrite it. The file and its grammar are the driver's: the program relies on
// two tokens only and keeps every other byte.
//   port token: the first "COM"; the decimal COM number (1-based) follows, after optional blanks.
//   baud token: "BAUD", exactly one separator character (blank, '=' or whatever the file has),
//               then the rate as one word ("19200").
// Paths are host paths or stored paths ("c:\dir\name"); see System/safefile.h.
#pragma once

class FileName;

// Where the driver keeps the file, relative to the current (instrument) directory.
inline constexpr const char* kSecsConfigFile = ".\\sdr\\sdrcnfnt.cfg";
// The file's name under the current directory of the current drive.
void SecsConfigFileName(FileName& name);

// The 0-based port (COM number - 1) that the first "COM" names; -1 when the file is missing or
// empty, holds no "COM", or no COM number of 1 or more follows it.
int ReadSecsPort(const char* path);

// The longest baud word kept; longer words are cut.
inline constexpr int kSecsBaudTextMax = 15;
// Copies the word behind the first "BAUD" into the shared baud text and returns that text. A
// missing or empty file, or one without "BAUD", leaves the text as it was ("" at start).
const char* ReadSecsBaud(const char* path);
// The shared baud text as it stands.
const char* SecsBaudText();
// Empties the shared baud text.
void ClearSecsBaudText();

// Rewrites the port and baud tokens. The port's line keeps its text up to and including "COM",
// then gets comNumber; the first line after it that holds "BAUD" keeps its text up to "BAUD" and
// the separator, then gets baudText. Text behind the new number and the new word on those two
// lines is dropped; every other byte is kept. Each rewritten line keeps its own line end (CR LF
// when it had none). A null baudText keeps the baud line as it stands and rewrites the port only.
// The new file replaces the old one whole, so a failed write leaves the old file.
// True when the file was rewritten. False, and the file unchanged, when it is missing or empty,
// has no "COM" or no line end behind it, has no "BAUD" with a separator on a later line (unless
// baudText is null), or when comNumber is negative or baudText is not a plain word of 1 to 15
// characters.
bool WriteSecsConfig(const char* path, int comNumber, const char* baudText);

// The index of text among the twelve baud choices of the port settings ("110" .. "115200",
// exact text), -1 when it is none of them.
int SecsBaudChoice(const char* text);
// The baud text that an accepted edit of the SECS port writes into the driver's file: chosen,
// unless the file's rate (fileBaud) is none of the twelve choices and the operator left the
// shown choice as it was; then null, so that WriteSecsConfig keeps the file's own rate instead
// of writing the choice that merely stood in for it.
const char* SecsBaudToWrite(const char* fileBaud, const char* shown, const char* chosen);
