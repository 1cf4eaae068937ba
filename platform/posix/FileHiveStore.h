// The hives as files in one folder: user.reg for HKEY_CURRENT_USER and system.reg for
// HKEY_LOCAL_MACHINE, each replaced atomically and readable by its owner only. The files are read and
// written through the files service, so a test can make a write fail as a full disk would.
#pragma once

#include "platform/Files.h"
#include "platform/HiveStore.h"
#include "platform/Log.h"

#include <string>

namespace Platform {

class TFileHiveStore final : public THiveStore {
  public:
    /// The largest hive file that is read: a megabyte.
    static constexpr std::size_t LargestHive = std::size_t{1} << 20;

    /// Keeps the hives in Folder, which Save creates (readable by its owner only) when missing, reading
    /// and writing them through Files, which must outlive the store, as must Log where given.
    TFileHiveStore(TFiles& Files, std::string Folder, TLog* Log = nullptr);

    /// The user's folder: $XDG_CONFIG_HOME/zivevide, or ~/.config/zivevide when that is unset or not
    /// an absolute path. Throws nothing.
    static std::string DefaultFolder();

    /// The file that holds the hive of Root, or "" for a root without one. Throws nothing.
    std::string HivePath(HKEY Root) const;

    /// A hive file larger than LargestHive is not one this program wrote (it holds a few settings): it
    /// is Failed without being read whole, so it is never parsed and never written over; the first
    /// load says so in the log. The first load of a hive also removes the temporary files that killed
    /// writes of it left, once they are a minute old: every copy of the program shares the hives, and
    /// a younger one may be another copy's write in flight.
    THiveText Load(HKEY Root) override;
    THiveResult CheckWritable(HKEY Root) override;
    THiveResult Save(HKEY Root, std::string_view Text) override;

  private:
    TFiles& m_files;
    std::string m_folder;
    TLog* m_log;
    bool m_loaded[2] = {false, false}; ///< for the user's hive, the machine's

};

} // namespace Platform
