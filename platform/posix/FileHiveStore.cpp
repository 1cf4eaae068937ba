/*
 * Ties each supported registry root key to one text file and moves that file's whole text in and
 * out through the files service. Load, CheckWritable and Save all start from HivePath, whose empty
 * answer ends them before any file is touched. System error codes come back as sentences in the
 * result. Load alone changes the store's state: a flag per hive limits the leftover sweep and the
 * size warning to its first call.
 */
#include "platform/posix/FileHiveStore.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Platform {
namespace {

std::string HomeFolder() {
    if (const char* Home = std::getenv("HOME"); Home && *Home) return Home;
    std::vector<char> Buffer(16384);
    passwd Entry{};
    passwd* Found = nullptr;
    if (::getpwuid_r(::getuid(), &Entry, Buffer.data(), Buffer.size(), &Found) == 0 && Found) {
        return Found->pw_dir;
    }
    return ".";
}

THiveResult Refused(const std::string& Path, int Error) {
    return {false, "Cannot write \"" + Path + "\". " + SystemErrorText(Error)};
}

} // namespace

TFileHiveStore::TFileHiveStore(TFiles& Files, std::string Folder, TLog* Log)
    : m_files(Files), m_folder(std::move(Folder)), m_log(Log) {
    // HivePath adds its own slash, so "/a/b//" is cut to "/a/b"; a lone "/" stays.
    while (m_folder.size() > 1 && m_folder.back() == '/')
        m_folder.pop_back();
}

std::string TFileHiveStore::DefaultFolder() {
    const char* Config = std::getenv("XDG_CONFIG_HOME");
    std::string Base = Config && Config[0] == '/' ? std::string(Config) : HomeFolder() + "/.config";
    return Base + "/zivevide";
}

std::string TFileHiveStore::HivePath(HKEY Root) const {
    switch (Root) {
    case HKEY_CURRENT_USER:
        return m_folder + "/user.reg";
    case HKEY_LOCAL_MACHINE:
        return m_folder + "/system.reg";
    default:
        return {};
    }
}

THiveText TFileHiveStore::Load(HKEY Root) {
    const std::string Path = HivePath(Root);
    if (Path.empty()) return {THiveText::TState::Failed, {}, "No hive for this root key"};
    // Other roots have already returned, so index 1 can only mean the machine's hive. The flag is
    // set before the read, so a failed first load still counts.
    bool& Loaded = m_loaded[Root == HKEY_CURRENT_USER ? 0 : 1];
    const bool First = !std::exchange(Loaded, true);
    if (First) m_files.RemoveLeftovers(Path, std::chrono::minutes(1));
    FileBytes Bytes;
    // The reading stops at its first piece when the file is larger than any hive of ours.
    bool TooLarge = false;
    const int E =
        m_files.ReadWholeFile(Path, Bytes, [&](const char*, std::size_t Read, std::size_t Expected) {
            // Taking the larger of the two also catches a file that grows during the read. Exactly
            // 1048576 bytes still passes.
            TooLarge = std::max(Read, Expected) > LargestHive;
            return !TooLarge;
        });
    if (E == ENOENT) return {THiveText::TState::Missing, {}, {}};
    if (E) return {THiveText::TState::Failed, {}, "Cannot read \"" + Path + "\". " + SystemErrorText(E)};
    // TPosixFiles returns 0 for a stopped read too, so only this flag keeps a cut-off text from
    // being returned as Found.
    if (TooLarge) {
        std::string Why = "\"" + Path + "\" is larger than any settings file of this program's; it is ignored";
        if (First && m_log) m_log->Warning(Why);
        return {THiveText::TState::Failed, {}, std::move(Why)};
    }
    return {THiveText::TState::Found, std::string(Bytes.Data.get(), Bytes.Size), {}};
}

THiveResult TFileHiveStore::CheckWritable(HKEY Root) {
    const std::string Path = HivePath(Root);
    if (Path.empty()) return {false, "No hive for this root key"};
    const ReplaceCheck Check = m_files.CheckReplaceable(Path);
    // Check.Path may be a folder above the hive, so the message names what blocks the write.
    if (Check.Error) return Refused(Check.Path, Check.Error);
    return {};
}

THiveResult TFileHiveStore::Save(HKEY Root, std::string_view Text) {
    const std::string Path = HivePath(Root);
    if (Path.empty()) return {false, "No hive for this root key"};
    if (int E = m_files.CreateFolder(m_folder)) return Refused(m_folder, E);
    const ReplaceResult R = m_files.ReplaceFile(Path, OnePiece(Text));
    if (R.Result != ReplaceResult::Outcome::Replaced) return Refused(Path, R.Error);
    return {};
}

} // namespace Platform
