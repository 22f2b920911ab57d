// A window whose answers a test scripts, and a cursor that logs what is done to it.
#pragma once
#include <string>
#include <vector>

#include "PC/graphics/windows/grtrackable.h"
#include "PC/graphics/windows/grwindow.h"

class ScriptedWindow : public GrWindow {
public:
    ScriptedWindow(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, int status)
        : GrWindow(x1, y1, x2, y2, 243, 240), status(status) {}

    int HandleEvent() override {
        seen.push_back(GrEventState.buttons);
        return status;
    }
    void Draw() override { ++draws; }
    void Close(bool restore) override {
        ++closes;
        lastRestore = restore;
    }

    int status;
    std::vector<std::uint16_t> seen;
    int draws = 0;
    int closes = 0;
    bool lastRestore = false;
};

class LoggedCursor : public GrMarkCursor {
public:
    LoggedCursor(std::string name, std::vector<std::string>& log)
        : name_(std::move(name)), log_(log) {}
    void Draw() override {
        log_.push_back("draw " + name_);
        GrMarkCursor::Draw();
    }
    void Erase() override {
        log_.push_back("erase " + name_);
        GrMarkCursor::Erase();
    }

private:
    std::string name_;
    std::vector<std::string>& log_;
};
