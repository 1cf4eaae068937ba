// The 44-byte placement record: every field at its offset, little-endian, signed where it is signed.
#include "registry/WindowPlacement.h"

#include "tests/registry/RegistryTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace Platform;

// The values make mistakes visible: 0x01020304 must come out as 04 03 02 01, and -32000, which is
// 0xffff8300, as 00 83 ff ff. Nearly all fields differ, so swapped ones show up.
TEST(WindowPlacement, EveryFieldAtItsOffset) {
    const WINDOWPLACEMENT P{44,       WPF_RESTORETOMAXIMIZED,    SW_SHOWMAXIMIZED, {-32000, -32000},
                            {-8, -9}, {191, 140, 0x01020304, -2}};
    const std::string Expected =
        RegistryTest::HexBytes("2c000000 02000000 03000000 0083ffff 0083ffff"
                               "f8ffffff f7ffffff bf000000 8c000000 04030201 feffffff");
    const TWindowPlacementBytes Bytes = EncodeWindowPlacement(P);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()), Expected);
    EXPECT_EQ(DecodeWindowPlacement(Bytes), P);
}

// The encoder writes the first field as given; it does not fill in 44 by itself.
TEST(WindowPlacement, ZeroRecordIsZeroBytes) {
    const TWindowPlacementBytes Bytes = EncodeWindowPlacement({});
    EXPECT_EQ(std::count(Bytes.begin(), Bytes.end(), std::byte{0}), 44);
    EXPECT_EQ(DecodeWindowPlacement(Bytes), WINDOWPLACEMENT{});
}

} // namespace
