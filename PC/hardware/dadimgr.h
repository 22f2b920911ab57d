// The signal-configuration manager: one object for the whole run (dadi_mgr), in its slot of the
// device-manager table. It owns every element of the loaded configuration and the state of the
// loader and of the mode update.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "PC/core/devicemgr.h"

class DadiElt;
class DadiGroup;
class DadiIO;
class InstrHandle;

class Dadi_mgr : public DeviceMgr {
public:
    Dadi_mgr();
    ~Dadi_mgr() override;

    // startup: busy display around a forced mode update; shutdown: sets the shutting-down flag
    // and updates; update: DadiUpdateModes; reset: DadiForceUpdateModes.
    void startup() override;
    void shutdown() override;
    void update() override;
    void reset() override;

    // Releases the whole configuration (every element made, clones included) and returns to the
    // empty state: error text "Uninitialized", next serial 324, no flags, no constants.
    void Reset();

    bool HasError() const { return errorText.has_value(); }
    // The error text; null after a successful load.
    const char* ErrorText() const { return errorText ? errorText->c_str() : nullptr; }
    bool IsLoaded() const { return !errorText && defaultGroup != nullptr; }
    int Engage() const { return engage; }

    bool HasFlag(int id) const;
    void SetFlag(int id, bool on = true);
    std::uint32_t FlagBits() const { return flags; }

    // Hands out the next serial number.
    int NextSerial() { return nextSerial++; }
    // The last serial number handed out (323 when none).
    int LastSerial() const { return nextSerial - 1; }

    // Takes ownership of an element made for the configuration and returns it.
    template <class T>
    T* Adopt(std::unique_ptr<T> e) {
        T* raw = e.get();
        elements.emplace_back(std::move(e));
        return raw;
    }
    // Number of elements owned (for leak checks).
    std::size_t ElementCount() const { return elements.size(); }

    // The developer "Enhanced Features" switch (set from the developer menu).
    bool EnhancedFeatures() const { return enhancedFeatures; }
    void SetEnhancedFeatures(bool on) { enhancedFeatures = on; }

    // ---- configuration state (the loader and the mode update work on it directly)
    std::uint32_t flags = 0;  // bit id - 73
    int engage = 0;           // current engage kind
    bool forced = false;
    bool shuttingDown = false;
    bool whatIf = false;
    int nextSerial = 324;

    std::optional<std::string> fileList;
    std::vector<std::unique_ptr<InstrHandle>> openFiles;
    InstrHandle* currentFile = nullptr;
    std::unique_ptr<std::vector<DadiElt*>> loadList;
    std::vector<std::pair<std::string, double>> constants;
    std::optional<std::string> errorText;
    DadiGroup* defaultGroup = nullptr;
    std::unique_ptr<std::array<DadiGroup*, 8>> requiredGroups;
    std::vector<DadiElt*> serialTable;  // by serial number - 324

private:
    std::vector<std::unique_ptr<DadiElt>> elements;
    bool enhancedFeatures = false;
};

extern Dadi_mgr dadi_mgr;

// ---- global lookups
// 197..204 give the required group, any other id DadiGroup::Elt of the default group.
DadiElt* DadiGetElt(int id);
bool DadiDefined(int id);
DadiGroup* DadiRequiredGroup(int id);
// An element of the loaded configuration as the real-time screens use it: ImageMainGroup's own
// where that group has one, else the global one; null while nothing is loaded.
DadiElt* DadiMainElt(int id);
DadiIO* DadiMainIO(int id);
bool IsContactModeFlag();
bool IsPeckModeFlag();
bool IsStmModeFlag();
bool IsScmModeFlag();
bool IsAfmModeFlag();
bool DadiEnhancedFeatures();

// ---- mode update
void DadiUpdateModes();
void DadiForceUpdateModes();
void DadiRefreshAll();
