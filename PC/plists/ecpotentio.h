// The electrochemistry potentiostat lists: the settings of an experiment run with the
// microscope (plots shown, voltammetry and temporal windows and ranges, ramp, feedback mode,
// cell, sample rate, electrode area, program file) in three kinds: 7 the base, 10 the tunnelling
// variant with the tip and bias potentials and measured values, 11 the atomic-force variant.
// The signal-bound build adds the potentiostat's channel parameters 0x10007000-0x10007006.
//
// The real-time start-up keeps one list as the current potentiostat list; destroying any list
// puts that list's temporal window back to its whole time range.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "PC/params/parmlist.h"
#include "PC/plists/rows.h"

#define QUILL_EC_POTENTIO_ACCESSORS(X)     \
    X(image_displayed, 0x4000)             \
    X(voltam_displayed, 0x4001)            \
    X(temporal_displayed, 0x4002)          \
    X(voltam_current_range, 0x4003)        \
    X(voltam_volt_max, 0x4004)             \
    X(voltam_volt_min, 0x4005)             \
    X(temporal_time_range, 0x4007)         \
    X(temporal_volt_range, 0x4008)         \
    X(temporal_current_range, 0x4009)      \
    X(temporal_time_start, 0x400a)         \
    X(temporal_time_end, 0x400b)           \
    X(temporal_volt_function, 0x400d)      \
    X(work_potential, 0x400e)              \
    X(tip_potential, 0x400f)               \
    X(tip_reference, 0x4010)               \
    X(bias_potential, 0x4011)              \
    X(sample_rate, 0x4012)                 \
    X(ramping, 0x4013)                     \
    X(c_voltam, 0x4014)                    \
    X(feedback, 0x4015)                    \
    X(cell_mode, 0x4016)                   \
    X(cell_current, 0x4017)                \
    X(ramp_rate, 0x4018)                   \
    X(ramp_max, 0x4019)                    \
    X(ramp_min, 0x401a)                    \
    X(ramp_electrode, 0x401b)              \
    X(potentiostat_electrode_area, 0x401c) \
    X(cell_potential, 0x401d)              \
    X(tip_pot_input, 0x401e)               \
    X(bias_pot_input, 0x401f)              \
    X(cell_i_input, 0x4020)                \
    X(tip_current, 0x4021)                 \
    X(program_file, 0x4022)                \
    X(ec_current_input, 0x10007000)        \
    X(ec_pot_input, 0x10007001)            \
    X(ec_pot_output, 0x10007002)           \
    X(ec_galv_output, 0x10007003)          \
    X(ec_bias, 0x10007004)                 \
    X(ec_tip, 0x10007005)                  \
    X(secpm_tip, 0x10007006)

class ec_potentio_plist : public parmlist {
public:
    static constexpr std::int32_t kKind = 7;
    static constexpr std::int32_t kChannelTagBase = 0x10007000;

    explicit ec_potentio_plist(parmlist* parent = nullptr, std::int32_t kind = kKind);
    ~ec_potentio_plist() override;

    // The list, then its parent's scan list, then its parent's scanner list.
    parm* find(const char* tag, std::int32_t index) override;
    // A soft-channel name: 0x10001000 + its id; a channel name (any case): 0x10007000 + its
    // place; else 0.
    std::int32_t DynamicTag(const char* tag) override;
    void InitParms() override;
    // The entries and the channel parameters bound to the loaded signal configuration.
    void InitParmsRealtime() override;

    virtual void BuildParms();
    virtual void BuildChannelParms();
    // Five value lines (the base writes none).
    virtual std::string ReadoutText();
    virtual parm* voltam_function() { return search(0x4006, true); }
    virtual parm* temporal_function() { return search(0x400c, true); }

#define QUILL_EC_ACCESSOR(name, tag) parm* name();
    QUILL_EC_POTENTIO_ACCESSORS(QUILL_EC_ACCESSOR)
#undef QUILL_EC_ACCESSOR

    static std::span<const plrows::Row> BaseRows();
    static std::span<const plrows::Row> StmRows();
    static std::span<const plrows::Row> AfmRows();
    static std::span<const plrows::AccessorTag> Accessors();

protected:
    // One channel parameter of the keyword, when the configuration has its element.
    bool BuildChannel(int keyword, std::int32_t tag, const char* key);
};

class ec_potentio_stm_plist : public ec_potentio_plist {
public:
    static constexpr std::int32_t kKind = 10;
    explicit ec_potentio_stm_plist(parmlist* parent = nullptr);
    ~ec_potentio_stm_plist() override;
    void BuildParms() override;
    void BuildChannelParms() override;
    std::string ReadoutText() override;
};

class ec_potentio_afm_plist : public ec_potentio_plist {
public:
    static constexpr std::int32_t kKind = 11;
    explicit ec_potentio_afm_plist(parmlist* parent = nullptr);
    ~ec_potentio_afm_plist() override;
    void BuildParms() override;
    std::string ReadoutText() override;
};

// The current potentiostat list (null when the instrument has none). Not owned.
ec_potentio_plist* CurrentPotentioList();
void SetCurrentPotentioList(ec_potentio_plist* list);
