/*
 * Converts a window placement to its 44 bytes and back, one 32-bit field at a time, so the layout
 * does not follow the host's own byte order. Encoding and decoding have to agree on the same
 * eleven offsets.
 */
#include "registry/WindowPlacement.h"

#include "registry/LittleEndian.h"

namespace Platform {

TWindowPlacementBytes EncodeWindowPlacement(const WINDOWPLACEMENT& P) {
    TWindowPlacementBytes B{};
    const std::int32_t Fields[] = {static_cast<std::int32_t>(P.length),
                                   static_cast<std::int32_t>(P.flags),
                                   static_cast<std::int32_t>(P.showCmd),
                                   P.ptMinPosition.x,
                                   P.ptMinPosition.y,
                                   P.ptMaxPosition.x,
                                   P.ptMaxPosition.y,
                                   P.rcNormalPosition.left,
                                   P.rcNormalPosition.top,
                                   P.rcNormalPosition.right,
                                   P.rcNormalPosition.bottom};
    static_assert(sizeof Fields == WindowPlacementSize);
    for (std::size_t I = 0; I < std::size(Fields); ++I)
        StoreLE32(&B[4 * I], Fields[I]);
    return B;
}

WINDOWPLACEMENT DecodeWindowPlacement(std::span<const std::byte, WindowPlacementSize> B) {
    WINDOWPLACEMENT P;
    // The stored length is passed on as it is, without a comparison with 44.
    P.length = LoadLE32(&B[0]);
    P.flags = LoadLE32(&B[4]);
    P.showCmd = LoadLE32(&B[8]);
    P.ptMinPosition = {LoadSignedLE32(&B[12]), LoadSignedLE32(&B[16])};
    P.ptMaxPosition = {LoadSignedLE32(&B[20]), LoadSignedLE32(&B[24])};
    P.rcNormalPosition = {LoadSignedLE32(&B[28]), LoadSignedLE32(&B[32]), LoadSignedLE32(&B[36]),
                          LoadSignedLE32(&B[40])};
    return P;
}

} // namespace Platform
