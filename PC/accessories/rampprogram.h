// The potentiostat ramp program's files: a program file holds the program list and its segment
// lists. Loading makes a program list the current program's element 0 and reads the file into
// it; saving writes element 0. Running a program comes with the electrochemistry screens.
#pragma once

namespace RampProgram {

// False (and "Error reading program file %s" shown) when the file cannot be read as a program.
bool Load(const char* name);
// False when the file could not be written or there is no program.
bool Save(const char* name);

}  // namespace RampProgram
