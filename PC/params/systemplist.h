// The system parameter list: the settings of the workstation itself (directories, last files,
// printer, debug-log limits, passwords and access level, error mailer, palette and colours,
// feature switches). One instance, Psystem, built at boot before every other list and kept in
// "system.par" in its own directory (the other lists live under "Main parameter path").
//
// Every parameter has a fixed tag; the accessors find it through parmlist::search with the
// abort flag, so a missing one is a broken invariant. Callers use the value type's operations:
// the text of a parm_text (GetText / SetText), the index of a parm_select (AsLong / SetLong),
// the value of a number (AsLong / SetLong, AsFloat / SetFloat).
//
// Passwords are stored as salted one-way hashes only; store and test them through
// SetPassword / CheckPassword. Their values are never shown (DumpLine, Format) nor logged.
#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "PC/params/parm.h"
#include "PC/params/parmlist.h"
#include "System/filename.h"

// "VGA palette": 16 colours of three 6-bit components (0..63).
class sys_palette_parm : public parm {
public:
    static constexpr int kEntries = 16;
    struct Entry {
        std::uint8_t red = 0;
        std::uint8_t green = 0;
        std::uint8_t blue = 0;
        bool operator==(const Entry&) const = default;
    };
    static const std::array<Entry, kEntries>& DefaultTable();

    explicit sys_palette_parm(pi_list* list);

    // None for an index outside 0..15.
    std::optional<Entry> entry(int index) const;
    // Ignored outside 0..15; marks the parameter changed.
    void set_entry(int index, Entry value);
    // Back to the default table; clears the set flag.
    void reset();

    bool WriteValue(char*& cursor, const char* end) override;
    void ReadValue(const char*& cursor) override;

private:
    std::array<Entry, kEntries> table_{};
};

// "GUI colors": one colour index per element class of the window toolkit, written after the
// format number 1. The default is the toolkit's own scheme, handed over when the GUI starts
// (all zeros before).
class sys_gui_colors_parm : public parm {
public:
    static constexpr int kEntries = 23;
    static constexpr int kFormat = 1;

    explicit sys_gui_colors_parm(pi_list* list);

    // 0 for an index outside 0..22.
    std::uint8_t entry(int index) const;
    // Ignored outside 0..22; marks the parameter changed.
    void set_entry(int index, std::uint8_t value);
    // Back to the default table; clears the set flag.
    void reset();
    // The toolkit's scheme, captured at GUI start; takes effect at the next reset.
    void SetDefaults(const std::array<std::uint8_t, kEntries>& table) { defaults_ = table; }
    const std::array<std::uint8_t, kEntries>& Defaults() const { return defaults_; }

    bool WriteValue(char*& cursor, const char* end) override;
    void ReadValue(const char*& cursor) override;

private:
    std::array<std::uint8_t, kEntries> table_{};
    std::array<std::uint8_t, kEntries> defaults_{};
};

// "Default piezo values": three 32-bit signed integers.
class sys_piezo_parm : public parm {
public:
    static constexpr int kValues = 3;

    explicit sys_piezo_parm(pi_list* list);

    // 0 for an index outside 0..2.
    std::int32_t value(int index) const;
    // Ignored outside 0..2; does not mark the parameter changed.
    void set_value(int index, std::int32_t value);

    bool WriteValue(char*& cursor, const char* end) override;
    void ReadValue(const char*& cursor) override;

private:
    std::array<std::int32_t, kValues> values_{};
};

// A password parameter: a text of 80 characters holding the salted hash ("" = no password).
// Whatever is set through the generic text operations is taken as a new password and hashed;
// a clear-text value read from an older file is hashed on reading and the parameter marked
// changed, so the next save rewrites it.
class sys_password_parm : public parm_text {
public:
    static constexpr int kCapacity = 80;
    // The longest password the password fields take.
    static constexpr int kEntryChars = 8;

    explicit sys_password_parm(pi_list* list);

    bool IsEmpty() const { return buffer_[0] == '\0'; }
    // True when the stored text is in the hashed form.
    bool IsHashed() const;

    void SetText(const char* text) override;
    void Accept(const char* text) override;
    void ReadValue(const char*& cursor) override;
    bool RestoreState(const char*& cursor, const char* end) override;
    void Format(char* valueText, int selector, char* unitsText, char* labelText) override;
    void FormatValue(char* destination, const char* text) override;
    void DumpLine(char* buffer) override;

private:
    friend class system_plist;
    // Hashes the password (case folded) with a new salt and stores it; null or "" clears.
    void StorePassword(const char* password);
    bool Matches(const char* candidate) const;
};

class system_plist : public parmlist {
public:
    static constexpr std::int32_t kKind = 4;
    static constexpr const char* kFileName = "system.par";
    static constexpr int kParameterCount = 74;

    // The fixed tags (0x1020, 0x103d and 0x103e are not used).
    enum Tag : std::int32_t {
        kWorkstationMode = 0x1000,
        kMainParameterPath = 0x1001,
        kEquipmentParameterPath = 0x1002,
        kHelpPath = 0x1003,
        kHelpBmpPath = 0x1004,
        kEquipmentFile = 0x1005,
        kOpenFile = 0x1006,
        kCurrentCapturePath = 0x1007,
        kCurrentDosPath = 0x1008,
        kCurrentDestinationDosPath = 0x1009,
        kCopyPath = 0x100a,
        kRenameName = 0x100b,
        kPrinter = 0x100c,
        kPrinterPort = 0x100d,
        kPrinterLocation = 0x100e,
        kPrinterMode = 0x100f,
        kPrinterResolution = 0x1010,
        kPrinterBackground = 0x1011,
        kNumberOfPrints = 0x1012,
        kPrinterColor = 0x1013,
        kPrinterPaper = 0x1014,
        kDeviceName = 0x1015,
        kOrientation = 0x1016,
        kScale = 0x1017,
        kCopies = 0x1018,
        kColorMode = 0x1019,
        kLastCapturedFileName = 0x101a,
        kStaticImage = 0x101b,
        kAutoAnalysisPath = 0x101c,
        kAutoAnalysisFile = 0x101d,
        kRecipeAutoAnalysisFile = 0x101e,
        kAutoResultsFile = 0x101f,
        kAutoProgramDelay = 0x1021,
        kVgaPalette = 0x1022,
        kGuiColors = 0x1023,
        kLogDirectory = 0x1024,
        kLogFileSizeKb = 0x1025,
        kLogFiles = 0x1026,
        kMacroPath = 0x1027,
        kMacroInclude = 0x1028,
        kMacroFile = 0x1029,
        kRecipeFolder = 0x102a,
        kRecipeFile = 0x102b,
        kRecipePath = 0x102c,
        kCfgPath = 0x102d,
        kStartupMacro = 0x102e,
        kServicePassword = 0x102f,
        kAdministratorPassword = 0x1030,
        kAdministratorPasswordOn = 0x1031,
        kTechnicianPassword = 0x1032,
        kPasswordLevel = 0x1033,
        kUserInterfacePassword = 0x1034,
        kInstrPath = 0x1035,
        kEditFile = 0x1036,
        kNavigatorPath = 0x1037,
        kLocalBinFiles = 0x1038,
        kRuneline = 0x1039,
        kDefectReview = 0x103a,
        kHsg = 0x103b,
        kDspIrq = 0x103c,
        kEquipCheck = 0x103f,
        kDefaultPiezoValues = 0x1040,
        kMailErrors = 0x1041,
        kMailErrorsTo = 0x1042,
        kMailErrorsFromAddress = 0x1043,
        kMailErrorsFromName = 0x1044,
        kMailErrorsMailhost = 0x1045,
        kUserInterface = 0x1046,
        kKidstepConfig = 0x1047,
        kLastRecipeMaster = 0x1048,
        kLastRecipeCloned = 0x1049,
        kTipWidthMode = 0x104a,
        kFontSize = 0x104b,
        kXyClosedLoopConfiguration = 0x104c,
    };

    // Choice indices that callers test.
    static constexpr std::int32_t kModeNormal = 0, kModeWorkstation = 1;
    static constexpr std::int32_t kPortFile = 5, kPortTiff = 6;
    static constexpr std::int32_t kDisabled = 0,
                                  kEnabled = 1;       // Runeline, Defect review, HSG, Mail errors
    static constexpr std::int32_t kNo = 0, kYes = 1;  // Equip check, Tip width mode
    static constexpr std::int32_t kUiStandard = 0, kUiKidstep = 1;  // User Interface
    static constexpr std::int32_t kLevelEngineer = 0, kLevelTechnician = 1, kLevelOperator = 2;

    // The 20 printer models in index order, then a null terminator (the selection's item table).
    static const char* const kPrinterModels[21];

    // Records the current directory of the current drive and installs the path sources.
    explicit system_plist(parmlist* parent = nullptr);
    ~system_plist() override;

    // Creates the 74 parameters in table order (see the .cpp for which start unset).
    void InitParms() override;
    // A copy of the directory member.
    void Directory(DirName& out) override;
    void SetDirectory(const DirName& dir) { directory_ = dir; }

    // Points parmlist's main parameter path and InstrDir's "Instr path" at Psystem. Idempotent;
    // the constructor calls it.
    static void InstallPathSources();

    // The macro loader's recipe-folder state (recipes kept one per folder, and the last recipe
    // run or taught from its folder): while the source answers true, "Instr path" reads the
    // directory named by "Recipe folder". Installed by the macro loader; none: false.
    using RecipeFolderSource = bool (*)();
    static void SetRecipeFolderSource(RecipeFolderSource source);

    // ---- passwords: the only way to store and test them ----
    // Stores a new salted hash of the password (letter case folded); null or "" removes it.
    void SetPassword(sys_password_parm* p, const char* password);
    // True when the candidate matches (without regard to letter case). With no password set,
    // only an empty candidate matches.
    static bool CheckPassword(sys_password_parm* p, const char* candidate);
    // The work factor of new hashes (tests lower it); stored hashes carry their own.
    static void SetPasswordHashRounds(std::uint32_t rounds);
    static std::uint32_t PasswordHashRounds();

    // ---- accessors, one per parameter (table order) ----
    parm_select* workstation_mode();
    parm_text* main_parameter_path();
    parm_text* equipment_parameter_path();
    parm_text* help_path();
    parm_text* help_bmp_path();
    parm_text* equipment_file();
    parm_text* open_file();
    parm_text* current_capture_path();
    parm_text* current_dos_path();
    parm_text* current_destination_dos_path();
    parm_text* copy_path();
    parm_text* rename_name();
    parm_select* printer();
    parm_select* printer_port();
    parm_select* printer_location();
    parm_select* printer_mode();
    parm_select* printer_resolution();
    parm_select* printer_background();
    parm_long* number_of_prints();
    parm_select* printer_color();
    parm_select* printer_paper();
    parm_text* device_name();
    parm_long* orientation();
    parm_long* scale();
    parm_long* copies();
    parm_long* color_mode();
    parm_text* last_captured_file_name();
    parm_text* static_image();
    parm_text* auto_analysis_path();
    parm_text* recipe_auto_analysis_file();
    parm_text* auto_analysis_file();
    parm_text* auto_results_file();
    parm_float* autoprogram_delay();
    sys_palette_parm* vga_palette();
    sys_gui_colors_parm* gui_colors();
    parm_text* log_directory();
    parm_long* log_file_size_kb();
    parm_long* log_files();
    parm_text* macro_path();
    parm_text* macro_include();
    parm_text* macro_file();
    parm_text* recipe_folder();
    parm_text* recipe_file();
    parm_text* recipe_path();
    parm_text* cfg_path();
    parm_text* startup_macro();
    sys_password_parm* service_password();
    sys_password_parm* administrator_password();
    parm_long* administrator_password_on();
    sys_password_parm* technician_password();
    parm_long* password_level();
    sys_password_parm* user_interface_password();
    // GetText() answers the instruction-file directory (the recipe folder's full path while the
    // macro loader runs recipes from their folders).
    parm_text* instr_path();
    parm_text* edit_file();
    parm_text* navigator_path();
    parm_text* local_bin_files();
    parm_select* runeline();
    parm_select* defect_review();
    parm_select* hsg();
    parm_long* dsp_irq();
    parm_select* equip_check();
    sys_piezo_parm* default_piezo_values();
    parm_select* mail_errors();
    parm_text* mail_errors_to();
    parm_text* mail_errors_from_address();
    parm_text* mail_errors_from_name();
    parm_text* mail_errors_mailhost();
    parm_select* user_interface();
    parm_text* kidstep_config();
    parm_text* last_recipe_master();
    parm_text* last_recipe_cloned();
    parm_select* tip_width_mode();
    parm_select* font_size();
    parm_text* xy_closed_loop_configuration();

private:
    template <class T>
    T* get(std::int32_t tag);

    DirName directory_;
};

// The one system list; set by the core main right after construction.
extern system_plist* Psystem;
