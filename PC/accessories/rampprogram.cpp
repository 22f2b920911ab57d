#include "PC/accessories/rampprogram.h"

#include <memory>

#include "PC/plists/ecprogram.h"
#include "PC/toolkit/messages.h"

namespace RampProgram {

bool Load(const char* name) {
    auto program = std::make_unique<ec_program_plist>(nullptr);
    program->InitParms();
    if (program->Load(name) != 0) {
        SayError("Error reading program file %s", name != nullptr ? name : "");
        return false;
    }
    CurrentRampProgram().ClearFrom(0);
    CurrentRampProgram().Put(0, std::move(program));
    return true;
}

bool Save(const char* name) {
    parmlist* program = CurrentRampProgram().At(0);
    return program != nullptr && program->Save(name) == 0;
}

}  // namespace RampProgram
