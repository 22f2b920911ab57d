// A program runner for tests: it records what the engine asks of it, answers whether a program
// is loaded and on which files the program can start, and stops the run on a given file.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "PC/offline/offline.h"

class RecordingRunner : public AutoProgramRunner {
public:
    struct Script {
        bool loaded = true;
        std::set<std::string> startable;  // stem.ext of the files the program can start on
        std::string stopOn;               // the file whose run the operator stops
        bool savesData = false;
    };
    RecordingRunner(std::vector<std::string>& log, Script script)
        : log_(log), script_(std::move(script)) {}

    bool Prepare(Automan&) override {
        log_.push_back("prepare");
        return script_.loaded;
    }
    bool BeginOutput(Automan& engine, const FileName& file) override {
        log_.push_back(std::string("begin ") + file.File().Name() + " " + engine.OutputName());
        return script_.startable.count(file.File().Name()) > 0;
    }
    void Run(Automan& engine) override {
        const std::string name = engine.DataFile().File().Name();
        log_.push_back("run " + name + (engine.Executing() ? "" : " (not executing)"));
        if (name == script_.stopOn) engine.RequestStop();
    }
    void Finish(Automan&) override { log_.push_back("finish"); }
    bool SavesModifiedData(const Automan&) override { return script_.savesData; }

private:
    std::vector<std::string>& log_;
    Script script_;
};
