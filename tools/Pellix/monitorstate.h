// The content of the external monitor window: up to ten lines, each a labelled number with its
// units or a free text that stands in for them, and the window's title. The setters run on the
// program's threads while the window thread paints, so every access goes through one mutex and
// a paint works on a copy taken at once (a paint never shows a line half updated).
#pragma once
#include <array>
#include <mutex>
#include <string>

namespace pellix {

inline constexpr int kLines = 10;
// Texts keep at most this many characters.
inline constexpr int kTextMax = 19;
inline constexpr const char* kDefaultTitle = "Monitor";

struct MonitorLine {
    double value = 0.0;
    std::string label;
    std::string units;
    std::string free;  // when not empty, shown in place of label, value and units
};

// The decimals of a shown value: the integer part (towards zero) of 2.999999 - log10|value|,
// limited to 0..3; 0 shows none, and so does a value that is not a number.
int ValueDecimals(double value);
// "%s %5.*f %s" with label, value and units, or the free text when there is one.
std::string LineText(const MonitorLine& line);

struct MonitorSnapshot {
    int lines = 0;
    std::string title;
    std::array<MonitorLine, kLines> line;
};

class MonitorState {
public:
    // Clears the values of lines 0..n-1 (n limited to 0..10) and sets the title to "Monitor".
    void Start(int lines);
    // Empties the label, units and free texts of the first lines (when the window is made).
    void ClearTexts();
    int Lines() const;

    // Lines outside 0..9 are ignored. A null label or units text counts as empty; a null or
    // empty free text clears it.
    void SetValue(int line, double value);
    void SetLabel(int line, const char* text);
    void SetUnits(int line, const char* text);
    void SetString(int line, const char* text);
    void SetTitle(const char* text);

    // 0.0 outside 0..9.
    double Value(int line) const;
    // Null outside 0..9. The text stays valid until the line's next SetString.
    const char* FreeText(int line) const;

    MonitorSnapshot Snapshot() const;

private:
    static bool InRange(int line) { return line >= 0 && line < kLines; }

    mutable std::mutex mutex_;
    int lines_ = 0;
    std::string title_ = kDefaultTitle;
    std::array<MonitorLine, kLines> line_;
    // What GetString hands out: a copy that stays put while the line's text changes.
    mutable std::array<std::array<char, kTextMax + 1>, kLines> freeOut_{};
};

}  // namespace pellix
