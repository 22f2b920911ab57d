#include "PC/plists/forcetip.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "PC/params/instrhandle.h"
#include "PC/plists/forceterms.h"
#include "PC/toolkit/messages.h"

namespace {

constexpr std::int32_t kTagTipType = 0x1028;
// Item texts of the tip types are compared on their first 19 characters.
constexpr std::size_t kNameLength = 19;

}  // namespace

ForceTipFactorParm::ForceTipFactorParm(pi_list* list) : parm_float(list) {
    for (Meas& factor : factors_) factor = Meas(0.0, "N/m/kHz/kHz/kHz");
}

int ForceTipFactorParm::TipIndex() const {
    parm_select* type = forceterms::OwnChoice(*this, kTagTipType);
    const std::int32_t index = type != nullptr ? type->get_value() : -1;
    return index >= 0 && index < kFactorCount ? index : -1;
}

float ForceTipFactorParm::get_value(int) {
    const int index = TipIndex();
    return index >= 0 ? static_cast<float>(factors_[static_cast<std::size_t>(index)].Value())
                      : value_;
}

void ForceTipFactorParm::set_value(float value, int kind, int clamp) {
    parm_float::set_value(value, kind, clamp);
    if (const int index = TipIndex(); index >= 0)
        factors_[static_cast<std::size_t>(index)].SetValue(value_);
}

void ForceTipFactorParm::FormatValue(char* buffer, float value) {
    std::snprintf(buffer, kParmTextSize, "%g", static_cast<double>(value));
}

void ForceTipFactorParm::Accept(const char* text) {
    if (text != nullptr) {
        temporary_ = false;
        float number = 0;
        if (std::sscanf(text, "%g", &number) == 1) set_value(number, 1, 1);
        return;
    }
    if (temporary_) set_value(temp_, 1, 1);
    temporary_ = false;
}

void ForceTipFactorParm::LoadCantileverFile(FileName file) {
    file_ = file;
    // The tip types by index (the factor of a type sits at its index).
    std::array<std::string, kFactorCount> names;
    if (parm_select* type = forceterms::OwnChoice(*this, kTagTipType)) {
        const int count = std::min(type->Count(), kFactorCount);
        for (int i = 0; i < count; ++i)
            names[static_cast<std::size_t>(i)] =
                std::string(type->ItemText(i)).substr(0, kNameLength);
    }
    InstrHandle handle(file_);
    if (!handle.Read(IHReadMustExist)) {
        SayWarning("Cantilever file %s not found, error %s", file_.FullPath(),
                   handle.ErrorText() != nullptr ? handle.ErrorText() : "");
        return;
    }
    const char* key = nullptr;
    const char* value = nullptr;
    for (InstrType item = handle.NextItem(key, value);
         item == InstrItemSection || item == InstrItemRecord; item = handle.NextItem(key, value)) {
        if (item != InstrItemSection || !handle.Seek(InstrDown)) continue;
        const char* nameKey = nullptr;
        const char* name = nullptr;
        const char* factorKey = nullptr;
        const char* factor = nullptr;
        const bool both = handle.NextItem(nameKey, name) == InstrItemRecord &&
                          handle.NextItem(factorKey, factor) == InstrItemRecord;
        float number = 0;
        if (both && name != nullptr && factor != nullptr &&
            std::sscanf(factor, "%g", &number) == 1) {
            for (std::size_t i = 0; i < names.size(); ++i)
                if (!names[i].empty() && names[i] == name) factors_[i].SetValue(number);
        }
        handle.Seek(InstrUp);
    }
}
