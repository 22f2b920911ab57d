// The "IO Signal Map": a small operator window that shows, for each signal now on a real-time
// display channel, which controller input carries it, whether it belongs to the main or the
// interleaved scan, and whether it is the input of the feedback loop; on fourth-generation
// controllers also the connector of the signal breakout module it enters through. A group whose
// feedback input is on no channel gets a row of its own for that input.
//
// The window shows a snapshot: IOSignalMapRefresh rebuilds it after a change. At most one
// exists. What the channels show comes from a source the caller gives; the default reads the
// current capture set's data lists (CurrentIOSignalMapInput).
#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "PC/toolkit/dialog/dialog.h"

class DadiGroup;

// One display channel as the map needs it.
struct IOSignalChannel {
    bool present = false;     // the capture set has the channel's data list
    int soft = 93;            // the signal shown (its soft id); 93 "ImageOff" shows nothing
    bool interleave = false;  // the channel shows the interleaved (second-pass) scan
};

struct IOSignalMapInput {
    std::array<IOSignalChannel, 3> channels{};
    // The controller choice is 4 or 5: the breakout-module column and its footnote are shown.
    bool controllerGen4 = false;
};

using IOSignalMapSource = std::function<IOSignalMapInput()>;

// The channels of the current capture set (PFimage) and the equipment's controller. A data list
// without a channel selection gives no row (said once in the debug log); one without its own
// "Scan line" follows the real-time scan list's "Parameter select".
IOSignalMapInput CurrentIOSignalMapInput();

// One row of the map, its fields in column order.
struct IOSignalRow {
    std::string name;       // the element's display name
    std::string scan;       // "Main" / "Inter" for a channel, "Main " / "Inter" for a feedback row
    std::string input;      // the controller input ("ADC 0" ...)
    std::string connector;  // the breakout-module connector; empty on other controllers
    std::string channel;    // "1" to "3"; " " in a feedback row
    std::string feedback;   // "X" for the feedback input, else " "
    bool operator==(const IOSignalRow&) const = default;
};

// Column widths in characters, in the order of IOSignalRow's fields.
inline constexpr std::array<int, 6> kIOSignalColumnWidths = {15, 5, 6, 6, 1, 1};

// The header line of the table.
const char* IOSignalMapHeader(bool controllerGen4);
// The footnote lines under the rows on fourth-generation controllers.
inline constexpr const char* kIOSignalMapFootnote =
    "*Signal Breakout Module must be connected to front of CvG4";

// The controller input of a register (In1Mux chooses among the four inputs of register 257).
const char* IOSignalInputText(int reg, int in1Mux);
// The switched element (soft id) that routes a register to the breakout module; 0 for none.
int IOSignalSwitchedSoft(int reg);
// The connector of a register; switched: the group's element IOSignalSwitchedSoft(reg) exists
// and is selected.
const char* IOSignalConnectorText(int reg, int in1Mux, bool switched);

// The rows for those channels, from the loaded signal configuration (none without one).
std::vector<IOSignalRow> IOSignalMapRows(const IOSignalMapInput& input);

class IOSignalMapWindow : public Dialog {
public:
    // Builds the content from the source and puts the window up.
    explicit IOSignalMapWindow(IOSignalMapSource source);
    // Clears the program's pointer to the window.
    ~IOSignalMapWindow() override;

    // Replaces the table and the button row with new ones built from the source now, and lays
    // the window out again when it is shown.
    void Build();

    UI_WINDOW* Table() const { return table_; }
    UI_WINDOW* ButtonRow() const { return buttonRow_; }
    const std::vector<IOSignalRow>& Rows() const { return rows_; }
    bool ShowsConnectors() const { return gen4_; }

private:
    UI_WINDOW* MakeTable();

    IOSignalMapSource source_;
    UI_WINDOW* table_ = nullptr;
    UI_WINDOW* buttonRow_ = nullptr;
    std::vector<IOSignalRow> rows_;
    bool gen4_ = false;
};

// The open window, else null.
IOSignalMapWindow* CurrentIOSignalMap();

// Outside real time (no window open): "You must be in Realtime context". Otherwise opens the
// window unless one is open. The form with a source is for callers that know the channels.
void ShowIOSignalMap();
void ShowIOSignalMap(IOSignalMapSource source);
// Rebuilds the open window; nothing when none is open.
void IOSignalMapRefresh();
