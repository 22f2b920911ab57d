// Firmware images and built-in configuration files, loaded into memory by name. A bare name
// comes from the program's built-in files (resources/), unless the local-file list names it:
// then the file of that name beside the program is read instead, so that a new firmware can be
// tried without a new program. A name with a path is always read from disk.
#pragma once
#include <cstddef>
#include <string>

// One built-in file: its name and its bytes, which stay where they are for the whole run.
struct BuiltinFile {
    const char* name;
    const void* data;
    std::size_t size;
};

// Adds a built-in file (a later one of the same name replaces it). Safe during static
// construction; the generated resource tables register themselves with BuiltinFileRegistration.
void RegisterBuiltinFile(const char* name, const void* data, std::size_t size);
void UnregisterBuiltinFile(const char* name);
// The built-in file of that name, compared without regard to case; null when there is none.
const BuiltinFile* FindBuiltinFile(const char* name);

struct BuiltinFileRegistration {
    BuiltinFileRegistration(const char* name, const void* data, std::size_t size) {
        RegisterBuiltinFile(name, data, size);
    }
};

// The names to read from the program's directory instead of the built-in files (the system
// parameter "Local BIN files"): kept in lower case and matched as a substring, so any separator
// serves. Null removes the list.
void SetLocalBinFiles(const char* list);

class BinFile {
public:
    explicit BinFile(const char* name);
    ~BinFile();
    BinFile(const BinFile&) = delete;
    BinFile& operator=(const BinFile&) = delete;

    // Replaces the name; a loaded image is kept.
    void SetName(const char* name);
    const char* Name() const { return name_.c_str(); }

    // Loads the image unless it is loaded already; on failure Data() stays null.
    void Load();
    // The image, a block of the default heap, or null.
    void* Data() const { return image_; }
    // The image's size (its heap block's size); 0 without an image.
    std::size_t Size() const;
    void Unload();

private:
    std::string name_;   // lower case
    std::string given_;  // as given: host paths keep their case
    void* image_ = nullptr;
};
