#include "PC/graphics/graphicsstartup.h"

#include <memory>

#include "PC/graphics/device/colortables.h"
#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grdisplay.h"
#include "PC/toolkit/gui.h"
#include "System/debug.h"
#include "System/fatal.h"
#include "System/filename.h"
#include "System/heap.h"
#include "System/safefile.h"
#include "System/servicetrace.h"
#include "resources/colorresources.h"

namespace {

// The display the device draws through, kept until the device is gone.
std::unique_ptr<GrDisplay> deviceDisplay;

void FlushDrawingDevice() {
    if (grDevice) grDevice->Flush();
}

}  // namespace

bool WriteBuiltinColorPar(const DirName& parameterDir) {
    const FileName file(parameterDir, FileBase("color.par"));
    const BuiltinFile* builtin = BuiltinColorPar();
    const FilePart parts[] = {{builtin->data, 0, static_cast<std::uint32_t>(builtin->size)},
                              {nullptr, 0, 0}};
    if (!SafeWriteFile(file.HostPath().c_str(), parts, 0)) {
        Debug("Could not write the built-in colour tables to %s\n", file.FullPath());
        return false;
    }
    return true;
}

void OpenColorTables(const FileName& file) {
    colorTables = new (heap::Main()) ColorTables(file);
    if (colorTables->Error()) sys_abortfQuiet("\nError opening %s\n\n", file.FullPath());
}

void OpenDrawingDevice() {
    if (GuiThreadRunning()) {
        deviceDisplay = std::make_unique<NativeGrDisplay>();
    } else {
        deviceDisplay = std::make_unique<MemoryDisplay>();
        ServiceNoteOnce("OpenDrawingDevice",
                        "OpenDrawingDevice: no window system; the image window is drawn "
                        "in memory only\n");
    }
    auto* device = new (heap::Main()) GrScreenDevice(*deviceDisplay);
    grDevice = device;
    device->Open();
    GuiServiceHooks hooks = GetGuiServiceHooks();
    hooks.flushDrawing = &FlushDrawingDevice;
    SetGuiServiceHooks(hooks);
}

void CloseDrawingDevice() {
    GuiServiceHooks hooks = GetGuiServiceHooks();
    hooks.flushDrawing = nullptr;
    SetGuiServiceHooks(hooks);
    if (grDevice) {
        grDevice->Close();
        delete grDevice;
        grDevice = nullptr;
    }
    deviceDisplay.reset();
}
