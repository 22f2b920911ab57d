// A record of the service calls that start-up and shutdown make, in order, so that their tests
// can check the sequence; and the one-time notes by which a service that is not finished says
// what it leaves out.
#pragma once
#include <string>
#include <vector>

// Appends the name to the trace (thread-safe).
void TraceServiceCall(const char* name);
// The names recorded since the last ClearServiceTrace, oldest first.
std::vector<std::string> ServiceTrace();
void ClearServiceTrace();

// Writes the text to the debug log the first time a note of that key is given (per process,
// until ResetServiceNotes); later notes of the same key are dropped.
void ServiceNoteOnce(const char* key, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// Forgets which notes were given (tests).
void ResetServiceNotes();
