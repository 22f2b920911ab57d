// The registry stand-in: a key/value store in one text file under the instrument directory.
// Keys are backslash-separated paths ("HKEY_CLASSES_ROOT\AppID\Quill.EXE"), compared without
// regard to case like the system's registry; each key holds named string values, the empty name
// being the key's default value. A key exists once created, even without values.
//
// File form (UTF-8 free, bytes kept as they are): a line "[key path]" opens a key; the lines
// after it are "name=value" with the name "@" for the default value. Backslash, '=', '[', '@'
// at the start of a name, and line breaks are escaped with a backslash so any text round-trips.
// Saving writes a temporary file in the same directory, syncs it and renames it over the old one.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Registry {
public:
    // `filePath`: the store's file; nothing is read until Load.
    explicit Registry(std::string filePath);

    // Reads the file; a missing file is an empty store. False (store left empty) when the file
    // exists but cannot be read or does not parse.
    bool Load();
    // Replaces the file (creating its directory when missing); false when any step fails, in
    // which case the old file is untouched.
    bool Save() const;

    const std::string& FilePath() const { return path_; }

    // Creates the key and every key above it.
    void CreateKey(const std::string& key);
    bool KeyExists(const std::string& key) const;
    // Sets a value, creating its key. An empty name is the default value.
    void SetValue(const std::string& key, const std::string& name, const std::string& value);
    std::optional<std::string> GetValue(const std::string& key, const std::string& name) const;
    // False when there was no such value.
    bool DeleteValue(const std::string& key, const std::string& name);
    // Removes the key with its values and every key below it; false when it did not exist.
    bool DeleteKey(const std::string& key);
    // Names of the keys directly below `key` (in their stored spelling, sorted without case).
    std::vector<std::string> SubKeys(const std::string& key) const;
    // Names of the values of `key` ("" for the default value).
    std::vector<std::string> ValueNames(const std::string& key) const;

private:
    struct NoCase {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    struct Key {
        std::string spelling;  // as first created
        std::map<std::string, std::pair<std::string, std::string>, NoCase>
            values;  // name -> (spelling, value)
    };

    static std::string Normalise(const std::string& key);

    std::string path_;
    std::map<std::string, Key, NoCase> keys_;
};

// The store's file in an instrument directory.
std::string RegistryFilePath(const std::string& instrumentDir);

}  // namespace platform
