// Reading the ten text entries of a version resource into a record: from an executable the build gave
// the program's table, from PE files with a UK English and with only a US English table, from files
// without a resource, and through a version library whose copy fails.
#include "components/VersionInfo.h"
#include "tests/fakes/FakeVersionResources.h"
#include "tests/support/TempFolder.h"
#include "tests/version/VersionTestFiles.h"
#include "version/FileVersionResources.h"

#include "text/LocaleText.h"

#include <gtest/gtest.h>

namespace {

const Platform::TLocale& TestLocale() {
    static const Platform::TLocale Locale;
    return Locale;
}

using VersionTestFiles::MakePe;
using VersionTestFiles::Table;

std::vector<std::string> Fields(const TVersionInfo& I) {
    return {I.CompanyName,     I.FileDescription,  I.FileVersion, I.InternalName,   I.LegalCopyright,
            I.LegalTradeMarks, I.OriginalFilename, I.ProductName, I.ProductVersion, I.Comments};
}

// A record whose fields all hold something, to see which ones a read sets.
TVersionInfo Stale() {
    TVersionInfo Info;
    for (std::string* Field :
         {&Info.CompanyName, &Info.FileDescription, &Info.FileVersion, &Info.InternalName,
          &Info.LegalCopyright, &Info.LegalTradeMarks, &Info.OriginalFilename, &Info.ProductName,
          &Info.ProductVersion, &Info.Comments})
        *Field = "stale";
    return Info;
}

const std::vector<std::string> AllEmpty(10);

TEST(ReadVersionInfo, TheProgramsTable) {
    Platform::TFileVersionResources Resources{TestLocale()};
    TVersionInfo Info = Stale();
    ReadVersionInfo(ZV_VERSION_PROBE, Info, Resources);
    EXPECT_EQ(Fields(Info), (std::vector<std::string>{"QXV", "Note taker", "2.2.3.16", "", "", "", "",
                                                      "Zivevide 2", "2.0", "FREEWARE"}));
}

TEST(ReadVersionInfo, EachEntryGoesToItsField) {
    TTempFolder Folder;
    const std::vector<std::pair<std::string, std::string>> Entries = {
        {"Comments", "ten"},           {"ProductVersion", "nine"}, {"ProductName", "eight"},
        {"OriginalFilename", "seven"}, {"LegalTrademarks", "six"}, {"LegalCopyright", "five"},
        {"InternalName", "four"},      {"FileVersion", "three"},   {"FileDescription", "two"},
        {"CompanyName", "one"}};
    VersionTestFiles::WriteFile(Folder.File("uk.dll"),
                                MakePe(Platform::WriteVersionBlock(Table("080904E4", Entries)), false).Bytes);
    Platform::TFileVersionResources Resources{TestLocale()};
    TVersionInfo Info;
    ReadVersionInfo(Folder.File("uk.dll"), Info, Resources);
    EXPECT_EQ(Fields(Info), (std::vector<std::string>{"one", "two", "three", "four", "five", "six", "seven",
                                                      "eight", "nine", "ten"}));
}

TEST(ReadVersionInfo, OnlyAUsEnglishTableLeavesEveryFieldEmpty) {
    TTempFolder Folder;
    VersionTestFiles::WriteFile(Folder.File("us.dll"),
                                MakePe(Platform::WriteVersionBlock(Table(
                                           "040904B0", {{"FileVersion", "2.2.3.16"}, {"Comments", "US"}})),
                                       true, 1, 0x0409)
                                    .Bytes);
    Platform::TFileVersionResources Resources{TestLocale()};
    TVersionInfo Info = Stale();
    ReadVersionInfo(Folder.File("us.dll"), Info, Resources);
    EXPECT_EQ(Fields(Info), AllEmpty);
}

TEST(ReadVersionInfo, FilesWithoutAResourceLeaveTheRecordAlone) {
    TTempFolder Folder;
    WriteBytes(Folder.File("updates.ini"), "[zivevide2]\r\nlatest_version=2.2.3.16\r\n");
    Platform::TFileVersionResources Resources{TestLocale()};
    for (const std::string& Path :
         {Folder.File("updates.ini"), Folder.File("missing"), std::string("/proc/self/exe")}) {
        TVersionInfo Info = Stale();
        ReadVersionInfo(Path, Info, Resources);
        EXPECT_EQ(Fields(Info), Fields(Stale())) << Path;
    }
}

// The size was given but the copy failed (the file changed in between): the buffer stays zero and
// every field is set empty.
TEST(ReadVersionInfo, AFailedCopyEmptiesEveryField) {
    TFakeVersionResources Resources;
    Resources.SetText("zivevide", "StringFileInfo\\080904E4\\FileVersion", "2.2.3.16");
    TVersionInfo Info;
    ReadVersionInfo("zivevide", Info, Resources);
    EXPECT_EQ(Info.FileVersion, "2.2.3.16");
    Resources.FailCopies();
    Info = Stale();
    ReadVersionInfo("zivevide", Info, Resources);
    EXPECT_EQ(Fields(Info), AllEmpty);
}

} // namespace
