/*
 * Moves a window placement between the window and a binary registry value, with one static record
 * as the working copy in both directions. Whatever one save or restore leaves in that record is
 * the starting content for the next, even from another object.
 */
#include "components/Place.h"

#include "registry/Registry.h"

#include <utility>

namespace {

const std::string kValueName = "Placement";

} // namespace

TPlace::TPlace(Platform::TWindowPlacement& Window, Platform::THiveStore& Hives, std::string Caption)
    : Title(std::move(Caption)), Registry("\\Software\\QXV\\Place\\"), m_window(Window), m_hives(Hives) {}

Platform::WINDOWPLACEMENT& TPlace::SharedPlacement() {
    static Platform::WINDOWPLACEMENT Record;
    return Record;
}

void TPlace::SavePlacement() {
    Platform::WINDOWPLACEMENT& Record = SharedPlacement();
    Record.length = Platform::WindowPlacementSize;
    if (!m_window.GetWindowPlacement(Record)) return;
    // Must follow GetWindowPlacement, which fills showCmd itself.
    if (!m_window.IsWindowVisible()) Record.showCmd = Platform::SW_SHOWMINIMIZED;

    Platform::TRegistry Reg(m_hives);
    Reg.SetRootKey(Platform::HKEY_LOCAL_MACHINE);
    if (Reg.OpenKey(Registry + Title, true)) {
        const Platform::TWindowPlacementBytes Bytes = Platform::EncodeWindowPlacement(Record);
        Reg.WriteBinaryData(kValueName, Bytes.data(), static_cast<int>(Bytes.size()));
        Reg.CloseKey();
    }
}

bool TPlace::RestorePlacement() {
    Platform::WINDOWPLACEMENT& Record = SharedPlacement();
    Record.length = Platform::WindowPlacementSize;

    Platform::TRegistry Reg(m_hives);
    Reg.SetRootKey(Platform::HKEY_LOCAL_MACHINE);
    Reg.OpenKey(Registry + Title, false); // when it fails no key is open and nothing is read
    // Encoding the shared record first supplies the bytes a short value lacks: 12 stored bytes
    // replace bytes 0 to 11, and 12 to 43 keep the record's content.
    Platform::TWindowPlacementBytes Bytes = Platform::EncodeWindowPlacement(Record);
    const int Read = Reg.ReadBinaryData(kValueName, Bytes.data(), static_cast<int>(Bytes.size()));
    Record = Platform::DecodeWindowPlacement(Bytes);
    // With nothing read, the window is left untouched.
    if (Read > 0) m_window.SetWindowPlacement(Record);
    return Read > 0;
}
