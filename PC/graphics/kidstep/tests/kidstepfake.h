// A scripted instrument and operator behind the simplified screen's services: every call that
// matters to a walk is written to a transcript, and the answers come from the fields and queues.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "PC/graphics/kidstep/kidstepservices.h"
#include "PC/graphics/kidstep/tipwizard.h"

namespace kidsteptest {

struct FakeInstrument {
    // Equipment and parameters.
    std::string mainPath = "c:\\";
    std::string configName = "main";
    std::string profile = "default";
    std::vector<std::string> profiles = {"default", "fast"};
    bool motorized = true;
    bool tipExchange = false;
    bool loader = true;
    bool wafer = false;
    bool peck = false;
    bool debug = false;
    // The tip: withdrawn, engaged or neither.
    bool withdrawn = true;
    bool engaged = false;
    // Results, oldest first; an empty queue answers the fixed value.
    std::deque<bool> laser;
    bool laserDefault = true;
    std::deque<bool> tune;
    bool tuneDefault = true;
    std::deque<int> unsafe;
    int stageError = 0;
    bool engageOk = true;
    bool captureOk = true;
    bool stillEngaged = false;
    bool collectAnswer = true;
    // Called inside the capture (the operator pressing the wait box's button, say).
    std::function<void()> duringCapture;
    // The operator's answers.
    std::deque<int> pages;
    std::deque<int> asks;

    std::vector<std::string> log;
    std::function<void()> waitBoxAbort;

    template <class T>
    static T Next(std::deque<T>& queue, T otherwise) {
        if (queue.empty()) return otherwise;
        T v = queue.front();
        queue.pop_front();
        return v;
    }

    static std::string PageName(const char* text) {
        const std::string t = text;
        if (t.rfind("Put a new", 0) == 0) return "new";
        if (t.find("front center of the cantilever") != std::string::npos) return "cant";
        if (t.find("center of the photodetector") != std::string::npos) return "photo";
        return "?" + t;
    }
    static std::string AskName(const char* text) {
        const std::string t = text;
        if (t.find("unsafe distance") != std::string::npos) return "unsafe";
        if (t.rfind("Laser signal is too weak", 0) == 0) return "laser";
        if (t.rfind("Auto tune failed", 0) == 0) return "tune";
        return "?" + t;
    }

    KidstepServices Services() {
        KidstepServices s;
        auto add = [this](std::string line) { log.push_back(std::move(line)); };
        s.mainParameterPath = [this] { return mainPath; };
        s.kidstepConfigName = [this] { return configName; };
        s.userInterface = [] { return 1; };
        s.profileName = [this] { return profile; };
        s.profileExists = [this](const char* name) {
            for (const std::string& p : profiles)
                if (p == name) return true;
            return false;
        };
        s.selectHardwareProfile = [this, add](const char* name) {
            add(std::string("profile ") + name);
            profile = name;
        };
        s.hasMotorizedStage = [this] { return motorized; };
        s.hasTipExchange = [this] { return tipExchange; };
        s.isPeckModeFlag = [this] { return peck; };
        s.debugMode = [this] { return debug; };
        s.tipIsWithdrawn = [this] { return withdrawn; };
        s.tipIsEngaged = [this] { return engaged; };
        s.setXYOffsetMode = [add](int mode) { add("xy " + std::to_string(mode)); };
        s.stageLoadUnload = [this, add](int which) {
            add("stage " + std::to_string(which));
            return stageError;
        };
        s.stageErrorText = [] { return std::string("Stage limit reached"); };
        s.moveToTipReplacePosition = [add](int ask) { add("to replace " + std::to_string(ask)); };
        s.tipReplaceZMove = [add] { add("z move"); };
        s.tipReplaceSetup = [add] { add("setup"); };
        s.liftForTipFocus = [add](double d) { add("lift " + std::to_string(static_cast<int>(d))); };
        s.moveToTipFocus = [add] { add("to focus"); };
        s.laserSignalGood = [this, add] {
            add("laser");
            return Next(laser, laserDefault);
        };
        s.stageMoveTo = [add] { add("move to"); };
        s.locateTip = [this, add] {
            add("locate");
            return Next(unsafe, 0);
        };
        s.loaderExists = [this] { return loader; };
        s.loadWafer = [this, add] {
            add("load wafer");
            wafer = true;
            return true;
        };
        s.unloadWafer = [this, add] {
            add("unload wafer");
            wafer = false;
            return true;
        };
        s.waferOnStage = [this] { return wafer; };
        s.changeTip = [add] { add("change tip"); };
        s.engage = [this, add] {
            add("engage");
            return engageOk;
        };
        s.withdraw = [add] { add("withdraw"); };
        s.isEngaged = [this] { return stillEngaged; };
        s.capture = [this, add] {
            add("capture");
            if (duringCapture) duringCapture();
            return captureOk;
        };
        s.autoCantileverTune = [this, add] {
            add("tune");
            return Next(tune, tuneDefault);
        };
        s.offLine = [add] { add("offline"); };
        s.openScreens = [add] { add("open screens"); };
        s.closeScreens = [add] { add("close screens"); };
        s.requestUpdate = [] {};
        s.wizardPage = [this, add](const char* title, const char* text, const UI_BITMAP*,
                                   int options) {
            EXPECT_STREQ(title, "Replace Tip");
            std::string line = "page " + PageName(text);
            if (options & kWizardNoBack) line += " nb";
            if (options & kWizardFinish) line += " fin";
            add(line);
            if (pages.empty()) {
                ADD_FAILURE() << "unexpected page " << text;
                return kWizardCancel;
            }
            return Next(pages, kWizardCancel);
        };
        s.askBut = [this, add](const char* title, const char* text, const char* b1, const char* b2,
                               const char* b3) {
            EXPECT_STREQ(title, "Replace Tip");
            add("ask " + AskName(text) + " " + b1 + "/" + b2 + (b3 ? std::string("/") + b3 : ""));
            if (asks.empty()) {
                ADD_FAILURE() << "unexpected question " << text;
                return 2;
            }
            return Next(asks, 2);
        };
        s.askCollectData = [this, add] {
            add("CollectData");
            return collectAnswer;
        };
        s.waitBoxUp = [this, add](const char* title, const char* text, const char* button,
                                  std::function<void()> onAbort) {
            add(std::string("wait ") + title + ": " + text + " [" + button + "]");
            waitBoxAbort = std::move(onAbort);
        };
        s.waitBoxDown = [add] { add("wait down"); };
        s.showMessage = [add](const char* title, const char* text) {
            add(std::string("message ") + title + ": " + text);
        };
        s.eraseMessage = [add] { add("erase"); };
        s.sayMessage = [add](const char* title, const char* text) {
            add(std::string("say ") + title + ": " + text);
        };
        s.sayError = [add](const char* text) { add(std::string("error ") + text); };
        return s;
    }
};

}  // namespace kidsteptest
