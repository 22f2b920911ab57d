#include "tools/Pellix/monitorstate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace pellix {

namespace {

std::string Bounded(const char* text) {
    if (text == nullptr) return {};
    return std::string(text, strnlen(text, kTextMax));
}

}  // namespace

int ValueDecimals(double value) {
    // log10 of 0 is -inf and of a NaN a NaN: neither has an integer part.
    const double d = 2.999999 - std::log10(std::fabs(value));
    if (!std::isfinite(d)) return 0;
    return static_cast<int>(std::clamp(std::trunc(d), 0.0, 3.0));
}

std::string LineText(const MonitorLine& line) {
    if (!line.free.empty()) return line.free;
    char number[400];
    std::snprintf(number, sizeof number, "%5.*f", ValueDecimals(line.value), line.value);
    return line.label + " " + number + " " + line.units;
}

void MonitorState::Start(int lines) {
    std::lock_guard lock(mutex_);
    lines_ = std::clamp(lines, 0, kLines);
    for (int i = 0; i < lines_; ++i) line_[i].value = 0.0;
    title_ = kDefaultTitle;
}

void MonitorState::ClearTexts() {
    std::lock_guard lock(mutex_);
    for (int i = 0; i < lines_; ++i) {
        line_[i].label.clear();
        line_[i].units.clear();
        line_[i].free.clear();
    }
}

int MonitorState::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

void MonitorState::SetValue(int line, double value) {
    if (!InRange(line)) return;
    std::lock_guard lock(mutex_);
    line_[line].value = value;
}

void MonitorState::SetLabel(int line, const char* text) {
    if (!InRange(line)) return;
    std::lock_guard lock(mutex_);
    line_[line].label = Bounded(text);
}

void MonitorState::SetUnits(int line, const char* text) {
    if (!InRange(line)) return;
    std::lock_guard lock(mutex_);
    line_[line].units = Bounded(text);
}

void MonitorState::SetString(int line, const char* text) {
    if (!InRange(line)) return;
    std::lock_guard lock(mutex_);
    line_[line].free = Bounded(text);
}

void MonitorState::SetTitle(const char* text) {
    std::lock_guard lock(mutex_);
    title_ = Bounded(text);
}

double MonitorState::Value(int line) const {
    if (!InRange(line)) return 0.0;
    std::lock_guard lock(mutex_);
    return line_[line].value;
}

const char* MonitorState::FreeText(int line) const {
    if (!InRange(line)) return nullptr;
    std::lock_guard lock(mutex_);
    auto& out = freeOut_[line];
    std::snprintf(out.data(), out.size(), "%s", line_[line].free.c_str());
    return out.data();
}

MonitorSnapshot MonitorState::Snapshot() const {
    std::lock_guard lock(mutex_);
    return MonitorSnapshot{lines_, title_, line_};
}

}  // namespace pellix
