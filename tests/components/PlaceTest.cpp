// The placement store over a window and hives in memory: what is stored at close, what is applied at
// start, and the failures it passes on or keeps quiet about.
#include "components/Place.h"

#include "platform/posix/FileHiveStore.h"
#include "platform/posix/FileIo.h"
#include "registry/Registry.h"
#include "tests/fakes/FakeHiveStore.h"
#include "tests/fakes/FakeWindowPlacement.h"
#include "tests/registry/RegistryTestSupport.h"
#include "tests/support/MessageOf.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Platform {
// Lies in namespace Platform so that GoogleTest finds it by argument-dependent lookup; a failed
// comparison then shows the fields instead of raw bytes.
void PrintTo(const WINDOWPLACEMENT& P, std::ostream* Out) {
    *Out << "{length " << P.length << ", flags " << P.flags << ", showCmd " << P.showCmd << ", min "
         << P.ptMinPosition.x << "," << P.ptMinPosition.y << ", max " << P.ptMaxPosition.x << ","
         << P.ptMaxPosition.y << ", normal " << P.rcNormalPosition.left << "," << P.rcNormalPosition.top
         << "," << P.rcNormalPosition.right << "," << P.rcNormalPosition.bottom << "}";
}
} // namespace Platform

namespace {

using namespace Platform;
using RegistryTest::HexBytes;

// The key's header as the hive text spells it, brackets included. It is the root, the default
// Registry path and the caption "Zivevide 2" joined, so tests that use it must keep that caption.
const std::string kKeyLine = "[HKEY_LOCAL_MACHINE\\Software\\QXV\\Place\\Zivevide 2]";

class PlaceTest : public testing::Test {
  protected:
    // Each test is a fresh program: the shared record starts at zero.
    PlaceTest() { TPlace::SharedPlacement() = {}; }

    // Replaces the whole machine hive with one key holding one value, so nothing stored earlier
    // survives. Line must already be in REGEDIT4 syntax, with the value's name quoted.
    void StoreValue(const std::string& Line) {
        Hives.Hives[HKEY_LOCAL_MACHINE] = "REGEDIT4\n\n" + kKeyLine + "\n" + Line + "\n";
    }

    // The stored placement, read as the next start would.
    WINDOWPLACEMENT Stored() {
        TRegistry Reg(Hives);
        Reg.SetRootKey(HKEY_LOCAL_MACHINE);
        // Starts as zeros, so a failed read decodes to an empty record. The checks here are EXPECT
        // because ASSERT cannot be used in a function that returns a value.
        TWindowPlacementBytes Bytes{};
        EXPECT_TRUE(Reg.OpenKey("\\Software\\QXV\\Place\\Zivevide 2", false));
        // 44 is the whole record: three 4-byte fields, two points of 8 bytes and a rectangle of
        // 16.
        EXPECT_EQ(Reg.ReadBinaryData("Placement", Bytes.data(), 44), 44);
        return DecodeWindowPlacement(Bytes);
    }

    TFakeHiveStore Hives;
    TFakeWindowPlacement Window;
    TPosixFiles Files;
};

TEST_F(PlaceTest, CreatedForAFormNamedAfterItsCaption) {
    TPlace Place(Window, Hives, "Zivevide 2");
    EXPECT_EQ(Place.Title, "Zivevide 2");
    EXPECT_EQ(Place.Registry, "\\Software\\QXV\\Place\\");
    EXPECT_TRUE(Place.Enabled);
    EXPECT_EQ(TPlace::SharedPlacement(), WINDOWPLACEMENT{});
}

TEST_F(PlaceTest, FirstStartFindsNothingAndWritesNothing) {
    TPlace Place(Window, Hives, "Zivevide 2");
    EXPECT_FALSE(Place.RestorePlacement());
    EXPECT_TRUE(Window.Applied.empty());
    EXPECT_TRUE(Hives.Hives.empty());
}

TEST_F(PlaceTest, MaximisedWindowComesBackMaximisedWithItsNormalRectangle) {
    Window.Current = {44, WPF_RESTORETOMAXIMIZED, SW_SHOWMAXIMIZED, {-1, -1}, {-8, -8}, {300, 200, 900, 650}};
    {
        TPlace Place(Window, Hives, "Zivevide 2");
        Place.SavePlacement();
    }
    // The fields are little-endian: 2c is the length 44, 02 is WPF_RESTORETOMAXIMIZED and 03 is
    // SW_SHOWMAXIMIZED. The searched text stops after the first byte of showCmd; the round trip
    // below covers the rest.
    EXPECT_NE(
        Hives.Hives[HKEY_LOCAL_MACHINE].find(kKeyLine + "\n\"Placement\"=hex:2c,00,00,00,02,00,00,00,03,"),
        std::string::npos)
        << Hives.Hives[HKEY_LOCAL_MACHINE];

    // The record is static and outlives the first TPlace. Zeroed, it cannot supply the old values,
    // so what reaches Next must come from the hive.
    TPlace::SharedPlacement() = {}; // the next start
    TFakeWindowPlacement Next;
    TPlace Place(Next, Hives, "Zivevide 2");
    EXPECT_TRUE(Place.RestorePlacement());
    ASSERT_EQ(Next.Applied.size(), 1u);
    EXPECT_EQ(Next.Applied[0], Window.Current);
}

TEST_F(PlaceTest, HiddenWindowIsStoredMinimised) {
    Window.Visible = false;
    TPlace Place(Window, Hives, "Zivevide 2");
    Place.SavePlacement();
    WINDOWPLACEMENT Expected = Window.Current;
    // Only showCmd differs from what the window reports; position, flags and rectangle are stored
    // as they are.
    Expected.showCmd = SW_SHOWMINIMIZED;
    EXPECT_EQ(Stored(), Expected);
}

// A window that cannot report where it is (a Wayland one) leaves the stored placement as it was, after a
// restore and without one, hidden or shown.
TEST_F(PlaceTest, PlacementTheWindowCannotReportIsNotStored) {
    // A full 44-byte record: showCmd 1, both points -1,-1 and the normal rectangle 100,50,740,554
    // (64, 32, 2e4 and 22a in hex). It differs from the rectangle set below, so a wrong save would
    // show.
    StoreValue("\"Placement\"=hex:2c,00,00,00,00,00,00,00,01,00,00,00,ff,ff,ff,ff,ff,ff,ff,ff,ff,ff,ff,ff,"
               "ff,ff,ff,ff,64,00,00,00,32,00,00,00,e4,02,00,00,2a,02,00,00");
    const std::string Before = Hives.Hives[HKEY_LOCAL_MACHINE];
    const WINDOWPLACEMENT Kept = Stored();
    // Affects saving only: the restore that follows still succeeds.
    Window.Reports = false;
    TPlace Place(Window, Hives, "Zivevide 2");
    EXPECT_TRUE(Place.RestorePlacement());
    Window.Current.rcNormalPosition = {0, 0, 872, 583}; // what a Wayland window would say
    for (bool Visible : {true, false}) {
        Window.Visible = Visible;
        Place.SavePlacement();
        EXPECT_EQ(Hives.Hives[HKEY_LOCAL_MACHINE], Before);
    }
    EXPECT_EQ(Stored(), Kept);

    Hives.Hives.clear(); // and nothing is made where nothing was
    Place.SavePlacement();
    EXPECT_TRUE(Hives.Hives.empty());
}

TEST_F(PlaceTest, ShortValueOverlaysTheZeroRecord) {
    // length 44, flags 0, showCmd 3, the minimised position -1,-1 and the maximised x: 20 bytes.
    StoreValue("\"Placement\"=hex:2c,00,00,00,00,00,00,00,03,00,00,00,ff,ff,ff,ff,ff,ff,ff,ff");
    TPlace Place(Window, Hives, "Zivevide 2");
    EXPECT_TRUE(Place.RestorePlacement());
    ASSERT_EQ(Window.Applied.size(), 1u);
    // The 20 bytes fill the three leading fields (12) and the minimised point (8). Everything from
    // byte 20 on, the maximised point and the normal rectangle, stays zero.
    EXPECT_EQ(Window.Applied[0], (WINDOWPLACEMENT{44, 0, SW_SHOWMAXIMIZED, {-1, -1}, {}, {}}));
    EXPECT_EQ(TPlace::SharedPlacement(), Window.Applied[0]);
}

// A value that exists but holds no bytes counts as nothing stored: the result is false, with no
// exception.
TEST_F(PlaceTest, EmptyValueIsNotApplied) {
    StoreValue("\"Placement\"=hex:");
    TPlace Place(Window, Hives, "Zivevide 2");
    EXPECT_FALSE(Place.RestorePlacement());
    EXPECT_TRUE(Window.Applied.empty());
}

TEST_F(PlaceTest, ValueOfTheWrongTypeOrTooLongFails) {
    std::string Long = "\"Placement\"=hex:2c";
    // One byte is there already and the loop adds 44, which makes 45, one more than the record
    // holds.
    for (int I = 1; I < 45; ++I)
        Long += ",00";
    // The dword's four bytes would fit into the record, so it is refused for its type and not its
    // size. All four cases give the same message.
    for (const std::string& Line :
         {Long, std::string("\"Placement\"=\"normal\""), std::string("\"Placement\"=hex(2):41,00"),
          std::string("\"Placement\"=dword:00000001")}) {
        StoreValue(Line);
        TPlace Place(Window, Hives, "Zivevide 2");
        EXPECT_EQ(MessageOf([&] { Place.RestorePlacement(); }), "Invalid data type for 'Placement'") << Line;
        EXPECT_TRUE(Window.Applied.empty());
    }
}

TEST_F(PlaceTest, UnwritableHiveStoresAndFindsNothingSilently) {
    StoreValue("\"Placement\"=hex:2c,00,00,00");
    const std::string Before = Hives.Hives[HKEY_LOCAL_MACHINE];
    Hives.ReadOnly = true;
    TPlace Place(Window, Hives, "Zivevide 2");
    EXPECT_NO_THROW(Place.SavePlacement());
    // The four bytes stored above are not empty, so the false result comes from the hive refusing
    // access and not from a missing value.
    EXPECT_FALSE(Place.RestorePlacement());
    EXPECT_TRUE(Window.Applied.empty());
    EXPECT_EQ(Hives.Hives[HKEY_LOCAL_MACHINE], Before);
}

TEST_F(PlaceTest, NewKeyThatCannotBeStoredIsSilentToo) {
    Hives.FailSave = true;
    TPlace Place(Window, Hives, "Zivevide 2");
    EXPECT_NO_THROW(Place.SavePlacement());
    EXPECT_TRUE(Hives.Hives.empty());
}

// Unlike the test before, the key already exists, so the failure comes at writing the value, and
// that one is passed on to the caller. The old four bytes must remain.
TEST_F(PlaceTest, ValueThatCannotBeStoredFails) {
    StoreValue("\"Placement\"=hex:2c,00,00,00");
    const std::string Before = Hives.Hives[HKEY_LOCAL_MACHINE];
    Hives.FailSave = true;
    TPlace Place(Window, Hives, "Zivevide 2");
    EXPECT_EQ(MessageOf([&] { Place.SavePlacement(); }), "Failed to set data for 'Placement'");
    EXPECT_EQ(Hives.Hives[HKEY_LOCAL_MACHINE], Before);
}

TEST_F(PlaceTest, CaptionsNameTheKeys) {
    TFakeWindowPlacement Second;
    Second.Current.rcNormalPosition = {10, 20, 30, 40};
    TPlace A(Window, Hives, "Zivevide 2");
    TPlace B(Second, Hives, "Diziravu");
    A.SavePlacement();
    B.SavePlacement();
    // Read after B has saved too: both objects use the same static record, yet each key keeps its
    // own window's placement.
    EXPECT_EQ(Stored(), Window.Current);
    TRegistry Reg(Hives);
    Reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(Reg.OpenKey("\\Software\\QXV\\Place\\Diziravu", false));
    EXPECT_EQ(Reg.GetDataSize("Placement"), 44);

    TPlace Same(Second, Hives, "Zivevide 2"); // the same caption shares the key
    Same.SavePlacement();
    EXPECT_EQ(Stored(), Second.Current);
}

TEST_F(PlaceTest, RegistryAndTitleMakeTheKeyPath) {
    TPlace Place(Window, Hives, "Zivevide 2");
    // Set after construction, so the path is put together when saving or restoring. This one has
    // no leading backslash and still leads to the key under the root.
    Place.Registry = "Software\\Elsewhere\\";
    Place.Title = "Main";
    Place.SavePlacement();
    TRegistry Reg(Hives);
    Reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(Reg.OpenKey("\\Software\\Elsewhere\\Main", false));
    EXPECT_EQ(Reg.GetDataSize("Placement"), 44);
    EXPECT_TRUE(Place.RestorePlacement());
}

TEST_F(PlaceTest, FolderThatTakesNoWritingStoresNothingSilently) {
    TTempFolder Dir;
    const std::string Folder = Dir.File("zivevide");
    RegistryTest::TUnwritableFolder Locked(Folder, {});
    // The checks below prove something only where writing is really refused, so the test is
    // skipped otherwise.
    if (!Locked.Ready()) GTEST_SKIP() << "cannot make a read-only folder here";
    TFileHiveStore Store(Files, Folder);
    TPlace Place(Window, Store, "Zivevide 2");
    EXPECT_NO_THROW(Place.SavePlacement());
    EXPECT_FALSE(Place.RestorePlacement());
    EXPECT_FALSE(std::filesystem::exists(Folder + "/system.reg"));
}

TEST_F(PlaceTest, StoredInTheMachineHiveFile) {
    TTempFolder Dir;
    TFileHiveStore Store(Files, Dir.File("zivevide"));
    Window.Current = {44, 0, SW_SHOWNORMAL, {-1, -1}, {-1, -1}, {191, 140, 1063, 723}};
    // The temporary is gone at the end of this statement, so the file read next holds what the
    // save alone has written.
    TPlace(Window, Store, "Zivevide 2").SavePlacement();
    // The value breaks after 21 bytes, where the line with its backslash reaches 80 characters;
    // the other 23 follow, indented by two spaces. The last 16 are the rectangle: 191 is bf, 140
    // is 8c, 1063 is 27,04 and 723 is d3,02.
    EXPECT_EQ(ReadBytes(Dir.File("zivevide/system.reg")),
              "REGEDIT4\n\n" + kKeyLine +
                  "\n\"Placement\"=hex:2c,00,00,00,00,00,00,00,01,00,00,00,ff,ff,ff,ff,ff,ff,ff,ff,ff,\\\n"
                  "  ff,ff,ff,ff,ff,ff,ff,bf,00,00,00,8c,00,00,00,27,04,00,00,d3,02,00,00\n");
    // Only the owner may read or write the hive file.
    EXPECT_EQ(FileMode(Dir.File("zivevide/system.reg")), 0600u);
}

} // namespace
