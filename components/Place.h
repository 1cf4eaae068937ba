// Keeps a window's size, place and show state in the machine's registry hive between runs, under a
// key named after the window: the window restores it when it is created and stores it when it closes.
#pragma once

#include "platform/HiveStore.h"
#include "registry/WindowPlacement.h"

#include <string>

class TPlace final {
  public:
    /// A placement store for the window Window, whose caption is Caption: Title := Caption, Registry :=
    /// "\Software\QXV\Place\", Enabled := true. Window and Hives must outlive it.
    TPlace(Platform::TWindowPlacement& Window, Platform::THiveStore& Hives, std::string Caption);

    /// The name of the key that holds this window's placement.
    std::string Title;
    /// The path of the key's parent, ending with a backslash; a leading backslash starts at the hive's root.
    std::string Registry;
    /// Whether the window stores its placement when it closes; the owner reads it, TPlace never does.
    bool Enabled = true;

    /// Stores the window's current placement (a hidden window as minimised) as the 44-byte value
    /// "Placement" of the key Registry + Title in HKEY_LOCAL_MACHINE, creating the key when missing.
    /// Stores nothing, silently, when the system cannot report the placement (a Wayland session keeps
    /// window positions from the program) or the key cannot be opened or created: the stored one stays.
    /// Throws ERegistryException "Failed to set data for 'Placement'" when the value cannot be stored.
    void SavePlacement();

    /// Applies the stored placement to the window; a value shorter than 44 bytes overlays the start of
    /// the shared record. Returns true when a value was found and applied, false when there is none or
    /// its key cannot be opened. Throws ERegistryException "Invalid data type for 'Placement'" for a
    /// string, expandable string or 32-bit integer value, or one longer than 44 bytes.
    bool RestorePlacement();

    /// The one placement record all TPlace objects share; zero when the program starts.
    static Platform::WINDOWPLACEMENT& SharedPlacement();

  private:
    Platform::TWindowPlacement& m_window;
    Platform::THiveStore& m_hives;
};
