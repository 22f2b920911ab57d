#include "PC/graphics/kidstep/kidstepconfig.h"

#include <strings.h>

#include <cstring>

#include "PC/params/instrhandle.h"
#include "PC/params/profiles.h"
#include "PC/params/sectionserializer.h"
#include "System/debug.h"
#include "System/filename.h"

namespace {

const char* const kLoadingChoices[] = {"none", "shuttle", "loader", nullptr};
const char* const kNavigationChoices[] = {"none", "tackball", "navigator", nullptr};

// A choice whose text is not one of the table's keeps the value it had (the serializer's own
// choice falls back to the first entry, which would turn a misspelt "loader" into "none").
class KeepingChoice : public SectionChoice {
public:
    KeepingChoice(const char* name, const char* const* table, int initial)
        : SectionChoice(name, table, siUnique), table_(table) {
        SetIndex(initial);
    }
    void SetValue(const char* text) override {
        for (int i = 0; text && table_[i]; ++i)
            if (strcasecmp(table_[i], text) == 0) {
                SetIndex(i);
                return;
            }
        Debug("kidstep.par: \"%s\" is not a choice of \"%s\"; kept \"%s\"\n", text ? text : "",
              Name(), Value());
    }

private:
    const char* const* table_;
};

// The section and its records, with the defaults as their values.
struct ConfigSection {
    explicit ConfigSection(const char* name)
        : section("kidstep config", siSection | siUnique | siKeyed) {
        section.SetValue(name);
        KidstepConfig d;
        shortName.SetValue(d.profileShortName.c_str());
        profile.SetValue(d.profile.c_str());
        adjust.SetValue(d.preEngageAdjust);
        for (SectionItem* item :
             {static_cast<SectionItem*>(&shortName), static_cast<SectionItem*>(&profile),
              static_cast<SectionItem*>(&loading), static_cast<SectionItem*>(&navigation),
              static_cast<SectionItem*>(&adjust)})
            section.Children()->Append(item);
    }

    SectionString section;
    SectionString shortName{"profile short name", siUnique};
    SectionString profile{"profile", siUnique};
    KeepingChoice loading{"loading", kLoadingChoices, static_cast<int>(KidstepLoading::loader)};
    KeepingChoice navigation{"navigation", kNavigationChoices,
                             static_cast<int>(KidstepNavigation::tackball)};
    SectionBool adjust{"pre-engage adjust", siUnique};
};

void ReadShortName(const std::string& shortName,
                   const std::function<bool(const char*)>& profileExists, KidstepConfig& config) {
    if (KidstepProfileNameAcceptable(shortName, profileExists)) {
        config.profileShortName = shortName;
        return;
    }
    Debug(
        "kidstep.par: profile short name \"%.80s\" refused (a bare name of an existing "
        "profile, at most 35 characters); \"%s\" kept\n",
        shortName.c_str(), config.profileShortName.c_str());
}

}  // namespace

bool KidstepProfileNameAcceptable(const std::string& name,
                                  const std::function<bool(const char*)>& profileExists) {
    if (name.size() > KidstepConfig::kProfileNameMax) return false;
    if (name.find("..") != std::string::npos) return false;
    if (!IsBareProfileName(name.c_str())) return false;
    return profileExists && profileExists(name.c_str());
}

KidstepConfig ReadKidstepConfig(const FileName& file, const char* configName,
                                const std::function<bool(const char*)>& profileExists) {
    KidstepConfig config;
    InstrHandle handle(file);
    if (!handle.Read(IHReadNone)) {
        Debug("kidstep.par: %s not read (%s); defaults kept\n", file.FullPath(),
              handle.ErrorText() ? handle.ErrorText() : "no file");
        return config;
    }
    ConfigSection items(configName ? configName : "");
    SectionSerializer reader(&handle);
    if (!reader.Read(&items.section)) {
        Debug("kidstep.par: no section \"kidstep config\" = \"%s\"; defaults kept\n",
              configName ? configName : "");
        return config;
    }
    if (const char* text = items.shortName.Text()) ReadShortName(text, profileExists, config);
    if (items.profile.Text()) config.profile = items.profile.Text();
    config.loading = static_cast<KidstepLoading>(items.loading.Index());
    config.navigation = static_cast<KidstepNavigation>(items.navigation.Index());
    config.preEngageAdjust = items.adjust.Get();
    return config;
}
