// The registry object the program reads and writes its settings with: choose a root hive, open a key
// (optionally creating it), read and write values, close the key. Each change reaches the hive's
// store before the call returns.
#pragma once

#include "base/Exception.h"
#include "platform/HiveStore.h"
#include "registry/RegHive.h"

#include <optional>
#include <string>

namespace Platform {

/// A value's type as the registry object reports it.
enum class TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

/// A value of the wrong type or size, or a value that could not be stored.
class ERegistryException : public Exception {
  public:
    using Exception::Exception;
};

class TRegistry final {
  public:
    /// A registry object over the hives Hives keeps, with the root HKEY_CURRENT_USER and no key open.
    explicit TRegistry(THiveStore& Hives);
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    /// The root hive the keys are opened in.
    HKEY RootKey() const { return m_root; }
    /// Chooses the root hive and closes the open key. Throws nothing.
    void SetRootKey(HKEY Root);

    /// Opens the key Key: below the root when Key begins with a backslash, otherwise below the open key
    /// (below the root when none is open). A missing key is created when CanCreate is true. Keys are
    /// opened with full access, so a hive that cannot be written, cannot be read or is not a readable
    /// REGEDIT4 text opens nothing. The hive is read here, once: the reads and writes of the open key work
    /// on what was read. Returns true when the key is open; on false the key open before stays open.
    /// Throws nothing but std::bad_alloc.
    bool OpenKey(const std::string& Key, bool CanCreate);

    /// Closes the open key, if any. Throws nothing.
    void CloseKey();

    /// Whether a key is open.
    bool HasCurrentKey() const { return m_open; }
    /// The open key's path below the root, names joined by backslashes ("" for the root or none open).
    const std::string& CurrentPath() const { return m_path; }

    /// Whether the open key has a value Name ("" for its default value); false when no key is open.
    bool ValueExists(const std::string& Name) const;

    /// The type of the value Name of the open key; rdUnknown when it is missing or of another type.
    TRegDataType GetDataType(const std::string& Name) const;

    /// The size in bytes of the value Name of the open key (a string counts its closing NUL); -1 when
    /// it is missing.
    int GetDataSize(const std::string& Name) const;

    /// Copies the value Name of the open key into Buffer and returns its size; 0 when the value is
    /// missing or no key is open. Throws ERegistryException "Invalid data type for 'Name'" when the
    /// value is a string, an expandable string or a 32-bit integer, or longer than BufSize.
    int ReadBinaryData(const std::string& Name, void* Buffer, int BufSize);

    /// Sets the value Name of the open key to the BufSize bytes at Buffer, of type REG_BINARY,
    /// replacing any earlier value, and stores the hive. Throws ERegistryException
    /// "Failed to set data for 'Name'" when no key is open or the hive cannot be stored.
    void WriteBinaryData(const std::string& Name, const void* Buffer, int BufSize);

  private:
    std::optional<TRegHive> LoadHive() const;
    const TRegValue* FindValue(const std::string& Name) const;

    THiveStore& m_hives;
    HKEY m_root = HKEY_CURRENT_USER;
    bool m_open = false;
    std::string m_path;
    // The hive of the open key, as read when it was opened and changed since by this object.
    std::optional<TRegHive> m_hive;
};

/// The name a hive file gives the root Root ("HKEY_CURRENT_USER"); "" for a root the program does not use.
std::string RootKeyName(HKEY Root);

} // namespace Platform
