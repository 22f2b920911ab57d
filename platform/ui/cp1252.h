// The program's texts are single bytes of the Western code page (Latin-1 with printable
// characters in 0x80..0x9F), never UTF-8.
#pragma once
#include <cstdint>

namespace platform::ui {

// The character a byte stands for.
char16_t Cp1252ToUnicode(unsigned char byte);
// The byte of a character; -1 when the code page has none.
int UnicodeToCp1252(char32_t ch);

}  // namespace platform::ui
