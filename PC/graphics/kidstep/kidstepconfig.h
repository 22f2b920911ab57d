// The configurations of the simplified operator screen, read from "kidstep.par" in the main
// parameter directory. The file is an instruction file holding sections "kidstep config", one per
// configuration, each valued by the configuration's name; the first whose value equals the system
// parameter "Kidstep config" is used. Its records, with their defaults:
//
//   "profile short name"  text                          "default"
//   "profile"             text                          "Default"
//   "loading"             "none", "shuttle", "loader"   "loader"
//   "navigation"          "none", "tackball", "navigator" (spelt so)   "tackball"
//   "pre-engage adjust"   "true" or "false"             false
//
// A missing file, section or record leaves the default; so does a value that is not one of the
// choices. The profile short name names a hardware-profile file, so only a bare name of at most
// 35 characters, without "..", of a profile that exists is taken; anything else keeps the
// default and says why in the debug log.
#pragma once
#include <functional>
#include <string>

class FileName;

enum class KidstepLoading { none = 0, shuttle = 1, loader = 2 };
enum class KidstepNavigation { none = 0, tackball = 1, navigator = 2 };

struct KidstepConfig {
    static constexpr std::size_t kProfileNameMax = 35;

    std::string profileShortName = "default";
    std::string profile = "Default";
    KidstepLoading loading = KidstepLoading::loader;
    KidstepNavigation navigation = KidstepNavigation::tackball;
    bool preEngageAdjust = false;
};

// True when the name may be used as the profile short name: a bare file name of at most 35
// characters without "..", for which profileExists answers true.
bool KidstepProfileNameAcceptable(const std::string& name,
                                  const std::function<bool(const char*)>& profileExists);

// Reads the configuration named `configName` from the file. profileExists tells whether a
// hardware profile of that short name exists.
KidstepConfig ReadKidstepConfig(const FileName& file, const char* configName,
                                const std::function<bool(const char*)>& profileExists);
