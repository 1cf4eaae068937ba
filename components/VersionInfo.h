// The text entries of an executable's version resource in one record. The About box shows the running
// program's file version from it and the update check compares that with the one the maker offers.
#pragma once

#include "platform/VersionResources.h"

#include <string>

/// The ten text entries of a version resource, each holding the entry of the same name; a new record
/// has ten empty strings.
struct TVersionInfo {
    std::string CompanyName;
    std::string FileDescription;
    std::string FileVersion;
    std::string InternalName;
    std::string LegalCopyright;
    std::string LegalTradeMarks;
    std::string OriginalFilename;
    std::string ProductName;
    std::string ProductVersion;
    std::string Comments;
};

/// Fills Info from the version resource of the executable FileName through Resources: each field from
/// the UK English, Windows Latin-1 string table ("StringFileInfo\080904E4\" + the field's name), empty
/// when the table or the entry is missing. A file without a version resource, or one that cannot be
/// read, leaves Info as it was. Throws only std::bad_alloc.
void ReadVersionInfo(const std::string& FileName, TVersionInfo& Info, Platform::TVersionResources& Resources);
