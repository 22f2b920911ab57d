// The signal-configuration language's helpers: error reporting, names, numbers and constants.
#pragma once
#include <exception>

class DadiElt;

// Thrown by DadiError; the message is the manager's error text.
struct GrokError : std::exception {
    const char* what() const noexcept override { return "GrokError"; }
};

// Formats the message (prefixed "%s (%d) : " with the file and line while a file is read),
// makes it the configuration's error text and throws GrokError.
[[noreturn]] void DadiError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Skips blanks, copies the run of letters, digits and "_" (at most 32 characters, else "Name
// too long") into dest (at least 33 characters) and advances pos past it; at the end of the
// text dest is empty.
void DadiReadName(char* dest, const char*& pos);

// A number when the text starts with a digit, ".", "-" or "+"; otherwise a constant's name
// (up to the first blank, any case), else "Could not find constant \"%s\"". end, when given,
// receives the end of the number or the character after the name.
double DadiConstantValue(const char* text, const char** end = nullptr);

// The constants table (at most 500, names compared without regard to case).
void DadiDefineConstant(const char* name, double value);
void DadiDefineConstantText(const char* name, const char* text);
bool DadiFindConstant(const char* name, double& value);

// The element whose description has this name (load list, exact comparison); null for a null
// name; "Missing description: %s" for an unknown one.
DadiElt* DadiFindDescription(const char* name);
