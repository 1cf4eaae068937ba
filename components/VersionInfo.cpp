#include "components/VersionInfo.h"

#include <cstring>
#include <vector>

namespace {

struct TEntry {
    const char* Name;
    std::string TVersionInfo::*Field;
};

// In the record's order. The resource itself may spell a name in another letter case
// ("LegalTrademarks"); the lookup ignores it.
constexpr TEntry Entries[] = {
    {"CompanyName", &TVersionInfo::CompanyName},
    {"FileDescription", &TVersionInfo::FileDescription},
    {"FileVersion", &TVersionInfo::FileVersion},
    {"InternalName", &TVersionInfo::InternalName},
    {"LegalCopyright", &TVersionInfo::LegalCopyright},
    {"LegalTradeMarks", &TVersionInfo::LegalTradeMarks},
    {"OriginalFilename", &TVersionInfo::OriginalFilename},
    {"ProductName", &TVersionInfo::ProductName},
    {"ProductVersion", &TVersionInfo::ProductVersion},
    {"Comments", &TVersionInfo::Comments},
};

} // namespace

void ReadVersionInfo(const std::string& FileName, TVersionInfo& Info,
                     Platform::TVersionResources& Resources) {
    const std::uint32_t Size = Resources.GetFileVersionInfoSize(FileName);
    if (Size == 0) return;
    std::vector<std::byte> Buffer(Size);
    Resources.GetFileVersionInfo(FileName, Buffer); // a failure leaves zeros: every entry is then empty
    for (const TEntry& Entry : Entries) {
        const void* Value = nullptr;
        std::uint32_t Length = 0;
        Resources.VerQueryValue(Buffer, std::string("StringFileInfo\\080904E4\\") + Entry.Name, Value,
                                Length);
        // The text ends at its NUL, which Length counts; never read past Length.
        const char* Text = static_cast<const char*>(Value);
        Info.*Entry.Field = Length > 0 ? std::string(Text, ::strnlen(Text, Length)) : std::string();
    }
}
