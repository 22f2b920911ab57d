#include "PC/params/systemplist.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>

#include "PC/params/instrapi.h"
#include "System/debug.h"
#include "System/fatal.h"

system_plist* Psystem = nullptr;

namespace {

constexpr int kTextCapacity = 80;

// ---- number lists of the record-valued parameters ----

// One number after optional blanks; false (cursor unchanged) when there is none.
bool ReadNumber(const char*& cursor, long& out) {
    const char* c = cursor;
    while (*c == ' ' || *c == '\t') ++c;
    const char* digits = (*c == '-' || *c == '+') ? c + 1 : c;
    if (!std::isdigit(static_cast<unsigned char>(*digits))) return false;
    char* stop = nullptr;
    out = std::strtol(c, &stop, 10);
    cursor = stop;
    return true;
}

// Numbers are separated and followed by single blanks.
bool EmitNumber(char*& cursor, const char* end, long value) {
    char text[24];
    const int n = std::snprintf(text, sizeof text, "%ld ", value);
    if (cursor >= end || end - cursor <= n) {
        if (cursor < end) *cursor = '\0';
        return false;
    }
    std::memcpy(cursor, text, static_cast<std::size_t>(n) + 1);
    cursor += n;
    return true;
}

// Bytes go out as signed 8-bit numbers (240 is written -16); reading keeps the low 8 bits.
long SignedByte(std::uint8_t b) { return static_cast<std::int8_t>(b); }
std::uint8_t LowByte(long v) {
    return static_cast<std::uint8_t>(static_cast<unsigned long>(v) & 0xFFu);
}

// ---- password hashing: PBKDF2-HMAC-SHA256 ----

class Sha256 {
public:
    static constexpr std::size_t kDigest = 32;
    static constexpr std::size_t kBlock = 64;

    Sha256() { Reset(); }
    void Reset() {
        static constexpr std::uint32_t init[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                  0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
        std::copy(std::begin(init), std::end(init), state_);
        length_ = 0;
        used_ = 0;
    }
    void Update(const std::uint8_t* data, std::size_t n) {
        length_ += n;
        while (n > 0) {
            const std::size_t take = std::min(n, kBlock - used_);
            std::memcpy(block_ + used_, data, take);
            used_ += take;
            data += take;
            n -= take;
            if (used_ == kBlock) {
                Compress(block_);
                used_ = 0;
            }
        }
    }
    void Final(std::uint8_t (&out)[kDigest]) {
        const std::uint64_t bits = length_ * 8;
        const std::uint8_t pad = 0x80;
        Update(&pad, 1);
        const std::uint8_t zero = 0;
        while (used_ != 56) Update(&zero, 1);
        std::uint8_t len[8];
        for (int i = 0; i < 8; ++i) len[i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
        Update(len, 8);
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 4; ++j)
                out[4 * i + j] = static_cast<std::uint8_t>(state_[i] >> (24 - 8 * j));
    }

private:
    static std::uint32_t Rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
    void Compress(const std::uint8_t* p) {
        static constexpr std::uint32_t k[64] = {
            0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
            0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
            0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
            0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
            0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
            0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
            0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
            0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
            0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
            0xc67178f2};
        std::uint32_t w[64];
        for (int i = 0; i < 16; ++i)
            w[i] = std::uint32_t{p[4 * i]} << 24 | std::uint32_t{p[4 * i + 1]} << 16 |
                   std::uint32_t{p[4 * i + 2]} << 8 | std::uint32_t{p[4 * i + 3]};
        for (int i = 16; i < 64; ++i) {
            const std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
        std::uint32_t e = state_[4], f = state_[5], g = state_[6], h = state_[7];
        for (int i = 0; i < 64; ++i) {
            const std::uint32_t t1 =
                h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
            const std::uint32_t t2 =
                (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        state_[0] += a;
        state_[1] += b;
        state_[2] += c;
        state_[3] += d;
        state_[4] += e;
        state_[5] += f;
        state_[6] += g;
        state_[7] += h;
    }

    std::uint32_t state_[8];
    std::uint64_t length_;
    std::uint8_t block_[kBlock];
    std::size_t used_;
};

using Digest = std::uint8_t[Sha256::kDigest];

// HMAC with the key's inner and outer states computed once.
class HmacSha256 {
public:
    HmacSha256(const std::uint8_t* key, std::size_t n) {
        std::uint8_t k[Sha256::kBlock] = {};
        if (n > Sha256::kBlock) {
            Sha256 h;
            h.Update(key, n);
            Digest d;
            h.Final(d);
            std::memcpy(k, d, sizeof d);
        } else {
            std::memcpy(k, key, n);
        }
        std::uint8_t pad[Sha256::kBlock];
        for (std::size_t i = 0; i < Sha256::kBlock; ++i) pad[i] = k[i] ^ 0x36;
        inner_.Update(pad, sizeof pad);
        for (std::size_t i = 0; i < Sha256::kBlock; ++i) pad[i] = k[i] ^ 0x5c;
        outer_.Update(pad, sizeof pad);
        std::memset(k, 0, sizeof k);
    }
    void Mac(const std::uint8_t* data, std::size_t n, Digest& out) const {
        Sha256 in = inner_;
        in.Update(data, n);
        Digest d;
        in.Final(d);
        Sha256 outer = outer_;
        outer.Update(d, sizeof d);
        outer.Final(out);
    }

private:
    Sha256 inner_;
    Sha256 outer_;
};

constexpr std::size_t kSaltBytes = 16;

// One block of PBKDF2 is all the 32 bytes we keep.
void Pbkdf2(const std::string& password, const std::uint8_t (&salt)[kSaltBytes],
            std::uint32_t rounds, Digest& out) {
    const HmacSha256 mac(reinterpret_cast<const std::uint8_t*>(password.data()), password.size());
    std::uint8_t first[kSaltBytes + 4];
    std::memcpy(first, salt, kSaltBytes);
    first[kSaltBytes] = 0;
    first[kSaltBytes + 1] = 0;
    first[kSaltBytes + 2] = 0;
    first[kSaltBytes + 3] = 1;
    Digest u;
    mac.Mac(first, sizeof first, u);
    std::memcpy(out, u, sizeof u);
    for (std::uint32_t r = 1; r < rounds; ++r) {
        Digest next;
        mac.Mac(u, sizeof u, next);
        for (std::size_t i = 0; i < sizeof u; ++i) {
            u[i] = next[i];
            out[i] ^= next[i];
        }
    }
}

// Passwords compare without regard to letter case (Latin-1 letters included). New hashes are
// taken over the text folded to upper case; hashes of the first form ("$q5$") were taken over
// the lower-case fold and are still checked that way. Both folds join the same letter pairs.
std::string FoldCase(const char* text, bool upper) {
    std::string s = text != nullptr ? text : "";
    for (char& ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (upper) {
            if (c >= 'a' && c <= 'z')
                ch = static_cast<char>(c - 32);
            else if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
                ch = static_cast<char>(c - 32);
        } else {
            if (c >= 'A' && c <= 'Z')
                ch = static_cast<char>(c + 32);
            else if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
                ch = static_cast<char>(c + 32);
        }
    }
    return s;
}

// Stored form: "$q6$<rounds>$<salt>$<hash>", salt and hash in the crypt alphabet without padding
// (22 and 43 characters); at most 77 characters. "$q5$" is the same form over the lower-case fold.
constexpr const char* kHashPrefix = "$q6$";
constexpr const char* kLowerFoldPrefix = "$q5$";
constexpr const char kAlphabet[] =
    "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr std::uint32_t kMaxRounds = 999999;
std::uint32_t hashRounds = 100000;

std::string Encode(const std::uint8_t* data, std::size_t n) {
    std::string s;
    std::uint32_t acc = 0;
    int bits = 0;
    for (std::size_t i = 0; i < n; ++i) {
        acc = (acc << 8) | data[i];
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            s += kAlphabet[(acc >> bits) & 63];
        }
    }
    if (bits > 0) s += kAlphabet[(acc << (6 - bits)) & 63];
    return s;
}

bool Decode(const std::string& text, std::uint8_t* out, std::size_t n) {
    if (text.size() != (n * 8 + 5) / 6) return false;
    std::uint32_t acc = 0;
    int bits = 0;
    std::size_t k = 0;
    for (char ch : text) {
        const char* at = std::strchr(kAlphabet, ch);
        if (ch == '\0' || at == nullptr) return false;
        acc = (acc << 6) | static_cast<std::uint32_t>(at - kAlphabet);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            if (k < n) out[k++] = static_cast<std::uint8_t>(acc >> bits);
        }
    }
    return k == n;
}

struct HashedForm {
    bool upperFold = true;
    std::uint32_t rounds = 0;
    std::uint8_t salt[kSaltBytes] = {};
    Digest hash = {};
};

bool ParseHashed(const char* text, HashedForm& form) {
    if (text == nullptr) return false;
    if (std::strncmp(text, kHashPrefix, std::strlen(kHashPrefix)) == 0) {
        form.upperFold = true;
    } else if (std::strncmp(text, kLowerFoldPrefix, std::strlen(kLowerFoldPrefix)) == 0) {
        form.upperFold = false;
    } else {
        return false;
    }
    const std::string rest = text + std::strlen(kHashPrefix);
    const std::size_t d1 = rest.find('$');
    if (d1 == std::string::npos || d1 == 0 || d1 > 6) return false;
    const std::size_t d2 = rest.find('$', d1 + 1);
    if (d2 == std::string::npos) return false;
    std::uint32_t rounds = 0;
    for (std::size_t i = 0; i < d1; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(rest[i]))) return false;
        rounds = rounds * 10 + static_cast<std::uint32_t>(rest[i] - '0');
    }
    if (rounds == 0 || rounds > kMaxRounds) return false;
    form.rounds = rounds;
    return Decode(rest.substr(d1 + 1, d2 - d1 - 1), form.salt, kSaltBytes) &&
           Decode(rest.substr(d2 + 1), form.hash, sizeof form.hash);
}

std::string HashPassword(const char* password) {
    HashedForm form;
    form.rounds = hashRounds;
    std::random_device random;
    for (auto& b : form.salt) b = static_cast<std::uint8_t>(random());
    std::string folded = FoldCase(password, true);
    Pbkdf2(folded, form.salt, form.rounds, form.hash);
    std::fill(folded.begin(), folded.end(), '\0');
    return kHashPrefix + std::to_string(form.rounds) + "$" + Encode(form.salt, kSaltBytes) + "$" +
           Encode(form.hash, sizeof form.hash);
}

bool SameBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    std::uint8_t diff = 0;
    for (std::size_t i = 0; i < n; ++i) diff |= static_cast<std::uint8_t>(a[i] ^ b[i]);
    return diff == 0;
}

void Wipe(std::string& s) {
    std::fill(s.begin(), s.end(), '\0');
    s.clear();
}

// ---- the parameter classes ----

void SetupText(parm_text& p, const char* key, const char* label, const char* value) {
    p.SetLabelText(label != nullptr ? label : key);
    if (label != nullptr)
        p.SetTagText(key);
    else
        p.UseLabelAsTag();
    std::snprintf(p.GetText(), static_cast<std::size_t>(p.Length()) + 1, "%s",
                  value != nullptr ? value : "");
}

class SysText : public parm_text {
public:
    SysText(pi_list* list, const char* key, const char* value, const char* label = nullptr)
        : parm_text(list, kTextCapacity) {
        SetupText(*this, key, label, value);
    }
};

// A file name that lies in a fixed directory: a name read from the file that carries a
// directory or drive is dropped, so that it cannot lead outside that directory.
class SysBareName : public SysText {
public:
    using SysText::SysText;
    void ReadValue(const char*& cursor) override {
        parm_text::ReadValue(cursor);
        const char* text = buffer_;
        if (text[0] == '\0') return;
        const bool bare = std::strpbrk(text, "\\/:") == nullptr && std::strcmp(text, ".") != 0 &&
                          std::strcmp(text, "..") != 0;
        if (!bare) {
            Debug("System list: \"%s\" is not a plain file name, ignored\n", text);
            buffer_[0] = '\0';
        }
    }
};

class SysSelect : public parm_select {
public:
    SysSelect(pi_list* list, const char* key, const char* const* items, std::int32_t index,
              const char* label = nullptr)
        : parm_select(list) {
        SetLabelText(label != nullptr ? label : key);
        if (label != nullptr)
            SetTagText(key);
        else
            UseLabelAsTag();
        SetItems(items);
        SetIndexRaw(index);
    }
};

class SysLong : public parm_long {
public:
    SysLong(pi_list* list, const char* key, std::int32_t value, const char* label = nullptr)
        : parm_long(list) {
        SetLabelText(label != nullptr ? label : key);
        if (label != nullptr)
            SetTagText(key);
        else
            UseLabelAsTag();
        SetValueRaw(value);
    }
    SysLong(pi_list* list, const char* key, std::int32_t value, std::int32_t minimum,
            std::int32_t maximum, const char* label = nullptr)
        : SysLong(list, key, value, label) {
        SetLimits(minimum, maximum);
        SetSteps(0, 1, 1);
    }
    void SetStepDivisor(std::int16_t divisor) { stepDivisor_ = divisor; }
};

class SysFloat : public parm_float {
public:
    SysFloat(pi_list* list, const char* key, float value, float minimum, float maximum, float step,
             std::int16_t divisor)
        : parm_float(list) {
        SetLabelText(key);
        UseLabelAsTag();
        SetValueRaw(value);
        SetLimits(minimum, maximum);
        SetSteps(0, step, step);
        stepDivisor_ = divisor;
    }
};

// The printer controls grey out by the destination and the model.
std::int32_t ChoiceOf(const parm* self, std::int32_t tag) {
    auto* list = dynamic_cast<parmlist*>(self->OwningList());
    parm* p = list != nullptr ? list->FindTag(tag) : nullptr;
    auto* select = dynamic_cast<parm_select*>(p);
    return select != nullptr ? select->StoredIndex() : -1;
}

enum class Enable { UnlessTiff, UnlessFileOrTiff, OnlyPaperModels };

template <class Base>
class SysPrinter : public Base {
public:
    template <class... Args>
    explicit SysPrinter(Enable rule, Args&&... args)
        : Base(std::forward<Args>(args)...), rule_(rule) {}
    bool HasValue() const override {
        switch (rule_) {
        case Enable::UnlessTiff:
            return ChoiceOf(this, system_plist::kPrinterPort) != system_plist::kPortTiff;
        case Enable::UnlessFileOrTiff: {
            const std::int32_t port = ChoiceOf(this, system_plist::kPrinterPort);
            return port != system_plist::kPortFile && port != system_plist::kPortTiff;
        }
        case Enable::OnlyPaperModels: {
            const std::int32_t model = ChoiceOf(this, system_plist::kPrinter);
            return model == 5 || model == 6;  // "Co PS2 Leg", "Co PS2 Let"
        }
        }
        return true;
    }

private:
    Enable rule_;
};

// "Instr path": the recipe folder while the macro loader runs recipes from their folders.
system_plist::RecipeFolderSource recipeFolderSource = nullptr;

class SysInstrPath : public SysText {
public:
    using SysText::SysText;
    char* GetText() override {
        if (recipeFolderSource == nullptr || !recipeFolderSource()) return buffer_;
        auto* list = dynamic_cast<parmlist*>(OwningList());
        auto* folder = list != nullptr
                           ? dynamic_cast<parm_text*>(list->FindTag(system_plist::kRecipeFolder))
                           : nullptr;
        if (folder == nullptr) return buffer_;
        static FileName full;
        static char text[FileName::kPathMax + 1];
        DirName dir;
        dir.Set(folder->GetText());
        full = FileName(dir);
        std::snprintf(text, sizeof text, "%s", full.FullPath());
        return text;
    }
};

const char* const kWorkstationModes[] = {"Normal", "Workstation", nullptr};
const char* const kPrinterPorts[] = {"Par port 1", "Par port 2", "LPT1", "LPT2",
                                     "LPT3",       "File",       "TIFF", nullptr};
const char* const kLocations[] = {"Local", "Remote", nullptr};
const char* const kModes[] = {"Spooled", "Direct", nullptr};
const char* const kResolutions[] = {"High", "Low", nullptr};
const char* const kBackgrounds[] = {"Black", "White", nullptr};
const char* const kColors[] = {"B&W", "Color", nullptr};
const char* const kPapers[] = {"Medium", "Small", "Large", nullptr};
const char* const kDisabledEnabled[] = {"Disabled", "Enabled", nullptr};
const char* const kNoYes[] = {"No", "Yes", nullptr};
const char* const kUserInterfaces[] = {"Standard", "Kidstep", nullptr};
const char* const kFontSizes[] = {"Standard", "Medium", "Large", nullptr};

const char* MainParameterPathText() {
    if (Psystem == nullptr) return nullptr;
    auto* p = dynamic_cast<parm_text*>(Psystem->FindTag(system_plist::kMainParameterPath));
    return p != nullptr ? p->GetText() : nullptr;
}

const char* InstrPathText() {
    if (Psystem == nullptr) return nullptr;
    auto* p = dynamic_cast<parm_text*>(Psystem->FindTag(system_plist::kInstrPath));
    return p != nullptr ? p->GetText() : nullptr;
}

}  // namespace

// ---- "VGA palette" ----

const std::array<sys_palette_parm::Entry, sys_palette_parm::kEntries>&
sys_palette_parm::DefaultTable() {
    // Entries 7 and 8 are deliberately lighter than the usual greys.
    static const std::array<Entry, kEntries> table = {{
        {0, 0, 0},
        {0, 0, 42},
        {0, 42, 0},
        {0, 42, 42},
        {42, 0, 0},
        {42, 0, 42},
        {42, 21, 0},
        {48, 48, 48},
        {36, 36, 36},
        {21, 21, 63},
        {21, 63, 21},
        {21, 63, 63},
        {63, 21, 21},
        {63, 21, 63},
        {63, 63, 21},
        {63, 63, 63},
    }};
    return table;
}

sys_palette_parm::sys_palette_parm(pi_list* list) : parm(list), table_(DefaultTable()) {
    SetLabelText("VGA palette");
    UseLabelAsTag();
}

std::optional<sys_palette_parm::Entry> sys_palette_parm::entry(int index) const {
    if (index < 0 || index >= kEntries) return std::nullopt;
    return table_[static_cast<std::size_t>(index)];
}

void sys_palette_parm::set_entry(int index, Entry value) {
    if (index < 0 || index >= kEntries) return;
    table_[static_cast<std::size_t>(index)] = value;
    MarkChanged(1);
}

void sys_palette_parm::reset() {
    table_ = DefaultTable();
    MarkSet(false);
}

bool sys_palette_parm::WriteValue(char*& cursor, const char* end) {
    bool ok = true;
    if (cursor < end) *cursor = '\0';
    for (const Entry& e : table_) {
        ok = ok && EmitNumber(cursor, end, SignedByte(e.red)) &&
             EmitNumber(cursor, end, SignedByte(e.green)) &&
             EmitNumber(cursor, end, SignedByte(e.blue));
    }
    return ok;
}

void sys_palette_parm::ReadValue(const char*& cursor) {
    std::array<Entry, kEntries> read{};
    for (Entry& e : read) {
        long r = 0, g = 0, b = 0;
        if (!ReadNumber(cursor, r) || !ReadNumber(cursor, g) || !ReadNumber(cursor, b)) {
            reset();
            return;
        }
        e = {LowByte(r), LowByte(g), LowByte(b)};
    }
    table_ = read;
    MarkSet(true);
}

// ---- "GUI colors" ----

sys_gui_colors_parm::sys_gui_colors_parm(pi_list* list) : parm(list) {
    SetLabelText("GUI colors");
    UseLabelAsTag();
}

std::uint8_t sys_gui_colors_parm::entry(int index) const {
    if (index < 0 || index >= kEntries) return 0;
    return table_[static_cast<std::size_t>(index)];
}

void sys_gui_colors_parm::set_entry(int index, std::uint8_t value) {
    if (index < 0 || index >= kEntries) return;
    table_[static_cast<std::size_t>(index)] = value;
    MarkChanged(1);
}

void sys_gui_colors_parm::reset() {
    table_ = defaults_;
    MarkSet(false);
}

bool sys_gui_colors_parm::WriteValue(char*& cursor, const char* end) {
    if (cursor < end) *cursor = '\0';
    bool ok = EmitNumber(cursor, end, kFormat);
    for (std::uint8_t b : table_) ok = ok && EmitNumber(cursor, end, SignedByte(b));
    return ok;
}

void sys_gui_colors_parm::ReadValue(const char*& cursor) {
    MarkSet(true);
    long format = 0;
    // Another format number: the colours stay as they are.
    if (!ReadNumber(cursor, format) || format != kFormat) return;
    std::array<std::uint8_t, kEntries> read{};
    for (std::uint8_t& b : read) {
        long v = 0;
        if (!ReadNumber(cursor, v)) {
            reset();
            return;
        }
        b = LowByte(v);
    }
    table_ = read;
}

// ---- "Default piezo values" ----

sys_piezo_parm::sys_piezo_parm(pi_list* list) : parm(list) {
    SetLabelText("Default piezo values");
    UseLabelAsTag();
}

std::int32_t sys_piezo_parm::value(int index) const {
    if (index < 0 || index >= kValues) return 0;
    return values_[static_cast<std::size_t>(index)];
}

void sys_piezo_parm::set_value(int index, std::int32_t value) {
    if (index < 0 || index >= kValues) return;
    values_[static_cast<std::size_t>(index)] = value;
}

bool sys_piezo_parm::WriteValue(char*& cursor, const char* end) {
    if (cursor < end) *cursor = '\0';
    bool ok = true;
    for (std::int32_t v : values_) ok = ok && EmitNumber(cursor, end, v);
    return ok;
}

void sys_piezo_parm::ReadValue(const char*& cursor) {
    values_ = {};
    for (std::int32_t& v : values_) {
        long n = 0;
        if (!ReadNumber(cursor, n)) {
            MarkSet(false);
            return;
        }
        v = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned long>(n)));
    }
    MarkSet(true);
}

// ---- passwords ----

sys_password_parm::sys_password_parm(pi_list* list) : parm_text(list, kCapacity) {}

bool sys_password_parm::IsHashed() const {
    HashedForm form;
    return ParseHashed(buffer_, form);
}

void sys_password_parm::StorePassword(const char* password) {
    if (password == nullptr || password[0] == '\0') {
        buffer_[0] = '\0';
    } else {
        std::string stored = HashPassword(password);
        std::snprintf(buffer_, static_cast<std::size_t>(length_) + 1, "%s", stored.c_str());
    }
    MarkChanged(1);
}

bool sys_password_parm::Matches(const char* candidate) const {
    if (buffer_[0] == '\0') return candidate == nullptr || candidate[0] == '\0';
    HashedForm form;
    const bool hashed = ParseHashed(buffer_, form);
    std::string folded = FoldCase(candidate, !hashed || form.upperFold);
    bool match = false;
    if (hashed) {
        Digest computed;
        Pbkdf2(folded, form.salt, form.rounds, computed);
        match = SameBytes(computed, form.hash, sizeof computed);
    } else {
        // A clear text that has not been hashed yet.
        std::string stored = FoldCase(buffer_, true);
        match = stored.size() == folded.size() &&
                SameBytes(reinterpret_cast<const std::uint8_t*>(stored.data()),
                          reinterpret_cast<const std::uint8_t*>(folded.data()), stored.size());
        Wipe(stored);
    }
    Wipe(folded);
    return match;
}

void sys_password_parm::SetText(const char* text) { StorePassword(text); }

void sys_password_parm::Accept(const char* text) {
    if (text != nullptr) StorePassword(text);
}

void sys_password_parm::ReadValue(const char*& cursor) {
    parm_text::ReadValue(cursor);
    if (buffer_[0] == '\0' || IsHashed()) return;
    // A clear-text password from an older file: keep only its hash; the changed flag makes the
    // next save rewrite the file.
    std::string clear = buffer_;
    std::memset(buffer_, 0, static_cast<std::size_t>(length_) + 1);
    if (clear.size() > static_cast<std::size_t>(kEntryChars)) {
        char label[kParmTextSize];
        CopyLabel(label);
        Debug(
            "sys_password_parm: \"%s\" holds an older password longer than the %d characters a password "
            "field takes: it cannot be typed and must be set again\n",
            label, kEntryChars);
    }
    StorePassword(clear.c_str());
    Wipe(clear);
}

bool sys_password_parm::RestoreState(const char*& cursor, const char* end) {
    if (!parm_text::RestoreState(cursor, end)) return false;
    if (buffer_[0] != '\0' && !IsHashed()) {
        std::string clear = buffer_;
        StorePassword(clear.c_str());
        Wipe(clear);
    }
    return true;
}

void sys_password_parm::Format(char* valueText, int selector, char* unitsText, char* labelText) {
    if (valueText != nullptr) FormatValue(valueText, buffer_);
    if (unitsText != nullptr) UnitsText(unitsText, selector);
    if (labelText != nullptr) CopyLabel(labelText);
}

void sys_password_parm::FormatValue(char* destination, const char* text) {
    std::snprintf(destination, kParmTextSize, "%s",
                  text != nullptr && text[0] != '\0' ? "********" : "");
}

void sys_password_parm::DumpLine(char* buffer) {
    char label[kParmTextSize];
    CopyLabel(label);
    // "%-17s%13s     " with the value masked.
    std::string line = label;
    if (line.size() < 17) line.resize(17, ' ');
    const std::string value = IsEmpty() ? "" : "********";
    line += std::string(13 - value.size(), ' ') + value + "     ";
    const std::size_t n = std::min(line.size(), static_cast<std::size_t>(kParmTextSize - 1));
    std::memcpy(buffer, line.data(), n);
    buffer[n] = '\0';
}

// ---- the list ----

const char* const system_plist::kPrinterModels[21] = {
    "None",          "BW PS",           "BW PS2",    "XLI HP4+",   "Co PS",       "Co PS2 Leg",
    "Co PS2 Let",    "Co PS2 Mit",      "Mits P78U", "Mits CP110", "Mits CP200",  "Mits CP210",
    "CP200 Mono",    "CP210 Mono",      "Fargo T-W", "Fargo D-S",  "Fargo BW DS", "Fargo Pro T-W",
    "Fargo Pro D-S", "Fargo Pro BW DS", nullptr,
};

system_plist::system_plist(parmlist* parent)
    : parmlist(parent), directory_(DriveCurrentDir(CurrentDrive())) {
    SetKind(kKind);
    InstallPathSources();
}

system_plist::~system_plist() {
    if (Psystem == this) Psystem = nullptr;
}

void system_plist::InstallPathSources() {
    parmlist::SetMainParameterPathSource(&MainParameterPathText);
    SetInstrPathSource(&InstrPathText);
}

void system_plist::SetRecipeFolderSource(RecipeFolderSource source) { recipeFolderSource = source; }

void system_plist::Directory(DirName& out) { out = directory_; }

void system_plist::SetPasswordHashRounds(std::uint32_t rounds) {
    hashRounds = std::clamp<std::uint32_t>(rounds, 1, kMaxRounds);
}

std::uint32_t system_plist::PasswordHashRounds() { return hashRounds; }

void system_plist::SetPassword(sys_password_parm* p, const char* password) {
    if (p != nullptr) p->StorePassword(password);
}

bool system_plist::CheckPassword(sys_password_parm* p, const char* candidate) {
    return p != nullptr && p->Matches(candidate);
}

void system_plist::InitParms() {
    parmlist::InitParms();
    auto add = [this](std::int32_t tag, parm* p) {
        try {
            pi_insert(tag, p, false);
        } catch (...) {
            delete p;
            throw;
        }
    };
    const Near here(this);
    auto text = [&](std::int32_t tag, const char* key, const char* value = "",
                    const char* label = nullptr) {
        add(tag, new (here) SysText(this, key, value, label));
    };
    auto select = [&](std::int32_t tag, const char* key, const char* const* items,
                      std::int32_t index, const char* label = nullptr) {
        add(tag, new (here) SysSelect(this, key, items, index, label));
    };
    auto number = [&](std::int32_t tag, const char* key, std::int32_t value) {
        add(tag, new (here) SysLong(this, key, value));
    };
    auto limited = [&](std::int32_t tag, const char* key, std::int32_t value, std::int32_t minimum,
                       std::int32_t maximum) {
        add(tag, new (here) SysLong(this, key, value, minimum, maximum));
    };
    auto password = [&](std::int32_t tag, const char* key) {
        auto* p = new (here) sys_password_parm(this);
        p->SetLabelText(key);
        p->UseLabelAsTag();
        add(tag, p);
    };
    using PrinterSelect = SysPrinter<SysSelect>;
    using PrinterLong = SysPrinter<SysLong>;

    select(kWorkstationMode, "Workstation mode", kWorkstationModes, kModeNormal);
    text(kMainParameterPath, "Main parameter path", "par");
    text(kEquipmentParameterPath, "Equipment parameter path", "equip");
    text(kHelpPath, "Help path", "help");
    text(kHelpBmpPath, "Help bmp path", "help");
    add(kEquipmentFile, new (here) SysBareName(this, "Equipment file", ""));
    text(kOpenFile, "Open file");
    text(kCurrentCapturePath, "Current capture path", "c:\\capture");
    text(kCurrentDosPath, "Current dos path", "c:\\data");
    text(kCurrentDestinationDosPath, "Current destination dos path", "c:\\data");
    text(kCopyPath, "Copy path");
    text(kRenameName, "Rename name");
    add(kPrinter, new (here) PrinterSelect(Enable::UnlessTiff, this, "Printer", kPrinterModels, 0));
    select(kPrinterPort, "Printer port", kPrinterPorts, 0, "Destination");
    select(kPrinterLocation, "Printer location", kLocations, 0, "Location");
    add(kPrinterMode, new (here) PrinterSelect(Enable::UnlessFileOrTiff, this, "Printer mode",
                                               kModes, 0, "Mode"));
    add(kPrinterResolution, new (here) PrinterSelect(Enable::UnlessTiff, this, "Printer resolution",
                                                     kResolutions, 0, "Resolution"));
    select(kPrinterBackground, "Printer background", kBackgrounds, 0, "Background");
    add(kNumberOfPrints, new (here) PrinterLong(Enable::UnlessFileOrTiff, this, "Number of prints",
                                                1, 1, 10, "Number of copies"));
    select(kPrinterColor, "Printer color", kColors, 0, "Color mode");
    add(kPrinterPaper, new (here) PrinterSelect(Enable::OnlyPaperModels, this, "Printer paper",
                                                kPapers, 0, "Paper Size"));
    text(kDeviceName, "Device name");
    number(kOrientation, "Orientation", 2);
    number(kScale, "Scale", 100);
    number(kCopies, "Copies", 1);
    number(kColorMode, "Color mode", 2);
    text(kLastCapturedFileName, "Last captured file name", "", "Captured file name");
    text(kStaticImage, "Static Image");
    text(kAutoAnalysisPath, "Auto analysis path", "auto");
    text(kRecipeAutoAnalysisFile, "Recipe auto analysis file");
    text(kAutoAnalysisFile, "Auto analysis file");
    text(kAutoResultsFile, "Auto results file");
    add(kAutoProgramDelay,
        new (here) SysFloat(this, "AutoProgram Delay", 0.0f, 0.0f, 10.0f, 0.1f, 100));
    add(kVgaPalette, new (here) sys_palette_parm(this));
    add(kGuiColors, new (here) sys_gui_colors_parm(this));
    text(kLogDirectory, "Log directory", "log");
    limited(kLogFileSizeKb, "Log file size (KB)", 256, 1, 1024);
    limited(kLogFiles, "Log files", 10, 1, 999);
    text(kMacroPath, "Macro path", ".\\");
    text(kMacroInclude, "Macro include", "include");
    text(kMacroFile, "Macro file");
    text(kRecipeFolder, "Recipe folder", "recipes");
    text(kRecipeFile, "Recipe file");
    text(kRecipePath, "Recipe path", "macro");
    text(kCfgPath, "Cfg path", "Cfg");
    text(kStartupMacro, "Startup macro");
    password(kServicePassword, "Service Password");
    password(kAdministratorPassword, "Administrator Password");
    limited(kAdministratorPasswordOn, "Administrator Password on", 0, 0, 1);
    password(kTechnicianPassword, "Technician Password");
    limited(kPasswordLevel, "Password Level", 0, 0, 2);
    password(kUserInterfacePassword, "User Interface Password");
    add(kInstrPath, new (here) SysInstrPath(this, "Instr path", "instr"));
    text(kEditFile, "Edit file");
    text(kNavigatorPath, "Navigator path");
    text(kLocalBinFiles, "Local BIN files");
    select(kRuneline, "Runeline", kDisabledEnabled, kEnabled);
    select(kDefectReview, "Defect review", kDisabledEnabled, kDisabled);
    select(kHsg, "HSG", kDisabledEnabled, kDisabled);
    {
        auto* irq = new (here) SysLong(this, "DSP IRQ", 11, 1, 15);
        irq->SetStepDivisor(100);
        add(kDspIrq, irq);
    }
    select(kEquipCheck, "Equip check", kNoYes, kYes);
    add(kDefaultPiezoValues, new (here) sys_piezo_parm(this));
    select(kMailErrors, "Mail errors", kDisabledEnabled, kDisabled);
    text(kMailErrorsTo, "Mail errors to");
    text(kMailErrorsFromAddress, "Mail errors from address");
    text(kMailErrorsFromName, "Mail errors from name");
    text(kMailErrorsMailhost, "Mail errors mailhost");
    select(kUserInterface, "User Interface", kUserInterfaces, kUiStandard);
    text(kKidstepConfig, "Kidstep config");
    text(kLastRecipeMaster, "Last Recipe Master");
    text(kLastRecipeCloned, "Last Recipe Cloned");
    select(kTipWidthMode, "Tip width mode", kNoYes, kNo);
    select(kFontSize, "Font Size", kFontSizes, 0);
    text(kXyClosedLoopConfiguration, "XY Closed Loop Configuration");

    // Every parameter is written by the next save, read or not, except these ten: they appear
    // in the file only once read from it or set by the program.
    SetAllSet(true);
    vga_palette()->reset();
    gui_colors()->reset();
    for (std::int32_t tag : {kRuneline, kDefectReview, kHsg, kMailErrors, kMailErrorsTo,
                             kMailErrorsFromAddress, kMailErrorsFromName, kMailErrorsMailhost})
        search(tag, true)->MarkSet(false);
}

// ---- accessors ----

template <class T>
T* system_plist::get(std::int32_t tag) {
    parm* p = search(tag, true);
    auto* typed = dynamic_cast<T*>(p);
    if (typed == nullptr)
        sys_abortf("system_plist: parameter @%08X has another type", static_cast<unsigned>(tag));
    return typed;
}

parm_select* system_plist::workstation_mode() { return get<parm_select>(kWorkstationMode); }
parm_text* system_plist::main_parameter_path() { return get<parm_text>(kMainParameterPath); }
parm_text* system_plist::equipment_parameter_path() {
    return get<parm_text>(kEquipmentParameterPath);
}
parm_text* system_plist::help_path() { return get<parm_text>(kHelpPath); }
parm_text* system_plist::help_bmp_path() { return get<parm_text>(kHelpBmpPath); }
parm_text* system_plist::equipment_file() { return get<parm_text>(kEquipmentFile); }
parm_text* system_plist::open_file() { return get<parm_text>(kOpenFile); }
parm_text* system_plist::current_capture_path() { return get<parm_text>(kCurrentCapturePath); }
parm_text* system_plist::current_dos_path() { return get<parm_text>(kCurrentDosPath); }
parm_text* system_plist::current_destination_dos_path() {
    return get<parm_text>(kCurrentDestinationDosPath);
}
parm_text* system_plist::copy_path() { return get<parm_text>(kCopyPath); }
parm_text* system_plist::rename_name() { return get<parm_text>(kRenameName); }
parm_select* system_plist::printer() { return get<parm_select>(kPrinter); }
parm_select* system_plist::printer_port() { return get<parm_select>(kPrinterPort); }
parm_select* system_plist::printer_location() { return get<parm_select>(kPrinterLocation); }
parm_select* system_plist::printer_mode() { return get<parm_select>(kPrinterMode); }
parm_select* system_plist::printer_resolution() { return get<parm_select>(kPrinterResolution); }
parm_select* system_plist::printer_background() { return get<parm_select>(kPrinterBackground); }
parm_long* system_plist::number_of_prints() { return get<parm_long>(kNumberOfPrints); }
parm_select* system_plist::printer_color() { return get<parm_select>(kPrinterColor); }
parm_select* system_plist::printer_paper() { return get<parm_select>(kPrinterPaper); }
parm_text* system_plist::device_name() { return get<parm_text>(kDeviceName); }
parm_long* system_plist::orientation() { return get<parm_long>(kOrientation); }
parm_long* system_plist::scale() { return get<parm_long>(kScale); }
parm_long* system_plist::copies() { return get<parm_long>(kCopies); }
parm_long* system_plist::color_mode() { return get<parm_long>(kColorMode); }
parm_text* system_plist::last_captured_file_name() { return get<parm_text>(kLastCapturedFileName); }
parm_text* system_plist::static_image() { return get<parm_text>(kStaticImage); }
parm_text* system_plist::auto_analysis_path() { return get<parm_text>(kAutoAnalysisPath); }
parm_text* system_plist::recipe_auto_analysis_file() {
    return get<parm_text>(kRecipeAutoAnalysisFile);
}
parm_text* system_plist::auto_analysis_file() { return get<parm_text>(kAutoAnalysisFile); }
parm_text* system_plist::auto_results_file() { return get<parm_text>(kAutoResultsFile); }
parm_float* system_plist::autoprogram_delay() { return get<parm_float>(kAutoProgramDelay); }
sys_palette_parm* system_plist::vga_palette() { return get<sys_palette_parm>(kVgaPalette); }
sys_gui_colors_parm* system_plist::gui_colors() { return get<sys_gui_colors_parm>(kGuiColors); }
parm_text* system_plist::log_directory() { return get<parm_text>(kLogDirectory); }
parm_long* system_plist::log_file_size_kb() { return get<parm_long>(kLogFileSizeKb); }
parm_long* system_plist::log_files() { return get<parm_long>(kLogFiles); }
parm_text* system_plist::macro_path() { return get<parm_text>(kMacroPath); }
parm_text* system_plist::macro_include() { return get<parm_text>(kMacroInclude); }
parm_text* system_plist::macro_file() { return get<parm_text>(kMacroFile); }
parm_text* system_plist::recipe_folder() { return get<parm_text>(kRecipeFolder); }
parm_text* system_plist::recipe_file() { return get<parm_text>(kRecipeFile); }
parm_text* system_plist::recipe_path() { return get<parm_text>(kRecipePath); }
parm_text* system_plist::cfg_path() { return get<parm_text>(kCfgPath); }
parm_text* system_plist::startup_macro() { return get<parm_text>(kStartupMacro); }
sys_password_parm* system_plist::service_password() {
    return get<sys_password_parm>(kServicePassword);
}
sys_password_parm* system_plist::administrator_password() {
    return get<sys_password_parm>(kAdministratorPassword);
}
parm_long* system_plist::administrator_password_on() {
    return get<parm_long>(kAdministratorPasswordOn);
}
sys_password_parm* system_plist::technician_password() {
    return get<sys_password_parm>(kTechnicianPassword);
}
parm_long* system_plist::password_level() { return get<parm_long>(kPasswordLevel); }
sys_password_parm* system_plist::user_interface_password() {
    return get<sys_password_parm>(kUserInterfacePassword);
}
parm_text* system_plist::instr_path() { return get<parm_text>(kInstrPath); }
parm_text* system_plist::edit_file() { return get<parm_text>(kEditFile); }
parm_text* system_plist::navigator_path() { return get<parm_text>(kNavigatorPath); }
parm_text* system_plist::local_bin_files() { return get<parm_text>(kLocalBinFiles); }
parm_select* system_plist::runeline() { return get<parm_select>(kRuneline); }
parm_select* system_plist::defect_review() { return get<parm_select>(kDefectReview); }
parm_select* system_plist::hsg() { return get<parm_select>(kHsg); }
parm_long* system_plist::dsp_irq() { return get<parm_long>(kDspIrq); }
parm_select* system_plist::equip_check() { return get<parm_select>(kEquipCheck); }
sys_piezo_parm* system_plist::default_piezo_values() {
    return get<sys_piezo_parm>(kDefaultPiezoValues);
}
parm_select* system_plist::mail_errors() { return get<parm_select>(kMailErrors); }
parm_text* system_plist::mail_errors_to() { return get<parm_text>(kMailErrorsTo); }
parm_text* system_plist::mail_errors_from_address() {
    return get<parm_text>(kMailErrorsFromAddress);
}
parm_text* system_plist::mail_errors_from_name() { return get<parm_text>(kMailErrorsFromName); }
parm_text* system_plist::mail_errors_mailhost() { return get<parm_text>(kMailErrorsMailhost); }
parm_select* system_plist::user_interface() { return get<parm_select>(kUserInterface); }
parm_text* system_plist::kidstep_config() { return get<parm_text>(kKidstepConfig); }
parm_text* system_plist::last_recipe_master() { return get<parm_text>(kLastRecipeMaster); }
parm_text* system_plist::last_recipe_cloned() { return get<parm_text>(kLastRecipeCloned); }
parm_select* system_plist::tip_width_mode() { return get<parm_select>(kTipWidthMode); }
parm_select* system_plist::font_size() { return get<parm_select>(kFontSize); }
parm_text* system_plist::xy_closed_loop_configuration() {
    return get<parm_text>(kXyClosedLoopConfiguration);
}
