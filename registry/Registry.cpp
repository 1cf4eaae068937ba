/*
 * Keeps one open key as a path plus a parsed copy of its whole hive. Opening a key loads and
 * parses the hive's text, and the lookups that follow search that copy. A write changes a second
 * copy, saves its text and then lets it replace the first, so memory does not run ahead of the
 * store. The open flag, the path and the copy are set together and cleared together.
 */
#include "registry/Registry.h"

#include <cstring>
#include <vector>

namespace Platform {
namespace {

// The names of Key, or nothing when it names no key (two backslashes in a row).
std::optional<std::vector<std::string>> SplitKey(std::string_view Key) {
    std::vector<std::string> Names;
    // An empty key gives an empty list, which OpenKey turns into the key it starts from.
    if (Key.empty()) return Names;
    // One closing backslash is dropped, so "A\B\" gives A and B, while "A\\B" meets an empty name
    // and gives nothing.
    if (Key.back() == '\\') Key.remove_suffix(1);
    while (true) {
        auto Slash = Key.find('\\');
        std::string_view Name = Key.substr(0, Slash);
        if (Name.empty()) return std::nullopt;
        Names.emplace_back(Name);
        if (Slash == std::string_view::npos) return Names;
        Key.remove_prefix(Slash + 1);
    }
}

TRegDataType DataTypeOf(std::uint32_t Type) {
    switch (Type) {
    case REG_SZ:
        return TRegDataType::rdString;
    case REG_EXPAND_SZ:
        return TRegDataType::rdExpandString;
    case REG_DWORD:
        return TRegDataType::rdInteger;
    case REG_BINARY:
        return TRegDataType::rdBinary;
    // REG_NONE and the types not listed end here; ReadBinaryData accepts them as plain bytes.
    default:
        return TRegDataType::rdUnknown;
    }
}

} // namespace

std::string RootKeyName(HKEY Root) {
    switch (Root) {
    case HKEY_CURRENT_USER:
        return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE:
        return "HKEY_LOCAL_MACHINE";
    default:
        return {};
    }
}

TRegistry::TRegistry(THiveStore& Hives) : m_hives(Hives) {}

TRegistry::~TRegistry() {
    CloseKey();
}

void TRegistry::SetRootKey(HKEY Root) {
    // The path and the hive copy belong to the old root, so they go before the root changes.
    CloseKey();
    m_root = Root;
}

void TRegistry::CloseKey() {
    m_open = false;
    m_path.clear();
    m_hive.reset();
}

std::optional<TRegHive> TRegistry::LoadHive() const {
    const std::string RootName = RootKeyName(m_root);
    if (RootName.empty()) return std::nullopt;
    THiveText Loaded = m_hives.Load(m_root);
    if (Loaded.State == THiveText::TState::Failed) return std::nullopt;
    TRegHive Hive(RootName);
    if (!Hive.Load(Loaded.Text).Ok) return std::nullopt;
    return Hive;
}

bool TRegistry::OpenKey(const std::string& Key, bool CanCreate) {
    const bool Absolute = !Key.empty() && Key.front() == '\\';
    auto Names = SplitKey(Absolute ? std::string_view(Key).substr(1) : std::string_view(Key));
    if (!Names) return false;
    // With "Soft\App" open, "Main" leads to "Soft\App\Main" and "\Main" to "Main". The path is
    // built in a local, because a failure below must leave m_path alone.
    std::string Path = Absolute || !m_open ? std::string() : m_path;
    for (const auto& Name : *Names)
        Path += (Path.empty() ? "" : "\\") + Name;

    if (!m_hives.CheckWritable(m_root).Ok) return false;
    std::optional<TRegHive> Hive = LoadHive();
    if (!Hive) return false;
    if (!Hive->KeyExists(Path)) {
        if (!CanCreate) return false;
        Hive->AddKey(Path);
        if (!m_hives.Save(m_root, Hive->Text()).Ok) return false;
    }
    m_open = true;
    m_path = std::move(Path);
    m_hive = std::move(Hive);
    return true;
}

const TRegValue* TRegistry::FindValue(const std::string& Name) const {
    // The pointer leads into m_hive, so it holds until the key is closed, another is opened or a
    // value is written.
    return m_open ? m_hive->FindValue(m_path, Name) : nullptr;
}

bool TRegistry::ValueExists(const std::string& Name) const {
    return FindValue(Name) != nullptr;
}

TRegDataType TRegistry::GetDataType(const std::string& Name) const {
    auto Value = FindValue(Name);
    return Value ? DataTypeOf(Value->Type) : TRegDataType::rdUnknown;
}

int TRegistry::GetDataSize(const std::string& Name) const {
    auto Value = FindValue(Name);
    return Value ? static_cast<int>(Value->Data.size()) : -1;
}

int TRegistry::ReadBinaryData(const std::string& Name, void* Buffer, int BufSize) {
    const TRegValue* Value = FindValue(Name);
    if (!Value) return 0;
    const TRegDataType Type = DataTypeOf(Value->Type);
    const bool Bytes = Type == TRegDataType::rdBinary || Type == TRegDataType::rdUnknown;
    // The sign is tested before the cast, which would turn a negative size into a huge one.
    if (!Bytes || BufSize < 0 || Value->Data.size() > static_cast<std::size_t>(BufSize)) {
        throw ERegistryException("Invalid data type for '" + Name + "'");
    }
    // An empty value skips the copy, so Buffer may then be null.
    if (!Value->Data.empty()) std::memcpy(Buffer, Value->Data.data(), Value->Data.size());
    return static_cast<int>(Value->Data.size());
}

void TRegistry::WriteBinaryData(const std::string& Name, const void* Buffer, int BufSize) {
    const ERegistryException Failed("Failed to set data for '" + Name + "'");
    if (!m_open || BufSize < 0) throw Failed;
    // The change is made on a copy: when the save fails, m_hive still holds what it held before
    // the call.
    TRegHive Hive = *m_hive;
    TRegValue Value{REG_BINARY, {}};
    if (BufSize > 0) Value.Data.assign(static_cast<const char*>(Buffer), static_cast<std::size_t>(BufSize));
    Hive.SetValue(m_path, Name, Value);
    if (!m_hives.Save(m_root, Hive.Text()).Ok) throw Failed;
    m_hive = std::move(Hive);
}

} // namespace Platform
