// The controller extender: the module between controller and microscope that reports status
// words (`tndext_extender::Word`).
//
// Header-only so that the hardware layer can ask it without linking the accessories library.
// There is no extender driver yet: `Cextender` is null unless something (tests) installs one, and
// an installed extender reports the words stored with SetWord.
#pragma once
#include <array>
#include <cstdint>

#include "System/servicetrace.h"

class tndext_extender {
public:
    static constexpr int kWordCount = 8;
    virtual ~tndext_extender() = default;
    // The reported word at the index; 0 outside the table.
    virtual std::uint16_t Word(int index) const {
        static const bool noted =
            (ServiceNoteOnce("extender",
                             "extender: no extender driver yet; its words are the stored ones"),
             true);
        (void)noted;
        return index >= 0 && index < kWordCount ? words_[static_cast<std::size_t>(index)] : 0;
    }
    void SetWord(int index, std::uint16_t value) {
        if (index >= 0 && index < kWordCount) words_[static_cast<std::size_t>(index)] = value;
    }

private:
    std::array<std::uint16_t, kWordCount> words_{};
};

// The extender present (not owned); null when there is none.
inline tndext_extender* Cextender = nullptr;
