// Throughput of our SHA-1, RC4 and Base64 against OpenSSL's, on 1 MiB buffers, in one run. Prints
// "name value" lines: MB/s (10^6 bytes of the 1 MiB input per second of processor time; for decoding,
// of the 1 MiB it decodes to) and the ratio ours / OpenSSL; for SHA-1 also whether our code used the
// SHA instructions and, if it did, the figures of its portable code. Each figure is the best of many
// runs, ours and OpenSSL's taking turns so that both see the same machine load.
#include "crypto/CryptBase64.h"
#include "crypto/CryptRc4.h"
#include "crypto/CryptSha1.h"

#include <openssl/evp.h>
#include <openssl/rc4.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t BufferSize = 1 << 20;
constexpr int Samples = 400;

using TOperation = std::function<void()>;

// Processor time of one run of Operation, in seconds: on a machine shared with other work this is
// steadier than the wall clock.
double CpuSeconds(const TOperation& Operation) {
    const std::clock_t Start = std::clock();
    Operation();
    return static_cast<double>(std::clock() - Start) / CLOCKS_PER_SEC;
}

// Times both operations over Bytes bytes in turns, so that both see the same load, and prints the
// best throughput of each and their ratio.
void Compare(const char* Name, const TOperation& Ours, const TOperation& Theirs, std::size_t Bytes) {
    double BestOurs = 1e9, BestTheirs = 1e9;
    for (int Sample = 0; Sample < Samples; ++Sample) {
        BestOurs = std::min(BestOurs, CpuSeconds(Ours));
        BestTheirs = std::min(BestTheirs, CpuSeconds(Theirs));
    }
    const double MbOurs = static_cast<double>(Bytes) / BestOurs / 1e6;
    const double MbTheirs = static_cast<double>(Bytes) / BestTheirs / 1e6;
    std::printf("%s_ours_mbps %.1f\n", Name, MbOurs);
    std::printf("%s_openssl_mbps %.1f\n", Name, MbTheirs);
    std::printf("%s_ratio %.3f\n", Name, MbOurs / MbTheirs);
}

bool CpuHasShaNi() {
    std::ifstream CpuInfo("/proc/cpuinfo");
    std::string Word;
    while (CpuInfo >> Word)
        if (Word == "sha_ni") return true;
    return false;
}

// Whether OpenSSL's SHA-1 uses the SHA instructions: the CPU has them and OPENSSL_ia32cap does not
// take them away. Its second field covers CPUID leaf 7, where EBX bit 29 is SHA; "~" clears bits.
bool OpenSslUsesShaNi() {
    const char* Cap = std::getenv("OPENSSL_ia32cap");
    const std::string Value = Cap != nullptr ? Cap : "";
    const auto Colon = Value.find(':');
    if (Colon == std::string::npos) return CpuHasShaNi();
    std::string Field = Value.substr(Colon + 1);
    const bool Clear = !Field.empty() && Field[0] == '~';
    if (Clear) Field.erase(0, 1);
    const auto Bits = std::strtoull(Field.c_str(), nullptr, 0);
    const bool ShaBit = (Bits >> 29 & 1) != 0;
    return Clear ? CpuHasShaNi() && !ShaBit : ShaBit;
}

} // namespace

int main() {
    std::mt19937_64 Random(20240601);
    std::vector<std::byte> Data(BufferSize);
    for (auto& B : Data)
        B = static_cast<std::byte>(Random() & 0xFF);
    // OpenSSL takes unsigned char pointers to the same bytes.
    const auto* Raw = reinterpret_cast<const unsigned char*>(Data.data());
    std::vector<std::byte> Out(Base64EncodedSize(BufferSize));
    auto* RawOut = reinterpret_cast<unsigned char*>(Out.data());
    std::array<std::byte, 20> Digest{};

    std::printf("cpu_sha_ni %d\n", CpuHasShaNi() ? 1 : 0);
    std::printf("openssl_sha_ni %d\n", OpenSslUsesShaNi() ? 1 : 0);
    std::printf("ours_sha_ni %d\n", CryptSha1HardwareAvailable() ? 1 : 0);

    TCryptSha1 Sha1(nullptr);
    const auto OurSha1 = [&] {
        Sha1.BeginDigest();
        Sha1.AddData(Data);
        Sha1.EndDigest(Digest);
    };
    const auto OpenSslSha1 = [&] { SHA1(Raw, BufferSize, reinterpret_cast<unsigned char*>(Digest.data())); };
    Compare("sha1", OurSha1, OpenSslSha1, BufferSize);
    // Our portable code as well, when the SHA instructions did the work above.
    if (CryptSha1HardwareAvailable()) {
        CryptSha1UseHardware(false);
        Compare("sha1_portable", OurSha1, OpenSslSha1, BufferSize);
        CryptSha1UseHardware(true);
    }

    std::array<std::byte, 20> Key{};
    std::copy_n(Data.begin(), Key.size(), Key.begin());
    TCryptRc4 Rc4(nullptr);
    Rc4.InitWithKey(Key, 160);
    RC4_KEY OpenSslKey;
    RC4_set_key(&OpenSslKey, 20, Raw);
    Compare(
        "rc4", [&] { Rc4.EncryptBuffer(Data, Out); }, [&] { RC4(&OpenSslKey, BufferSize, Raw, RawOut); },
        BufferSize);

    Compare(
        "base64_encode",
        [&] { EncodeBase64Buffer(Data, std::span(reinterpret_cast<char*>(Out.data()), Out.size())); },
        [&] { EVP_EncodeBlock(RawOut, Raw, BufferSize); }, BufferSize);

    const std::string Encoded =
        EncodeBase64Text(std::string_view(reinterpret_cast<const char*>(Raw), BufferSize));
    const auto* RawEncoded = reinterpret_cast<const unsigned char*>(Encoded.data());
    Compare(
        "base64_decode", [&] { DecodeBase64Buffer(Encoded, Out); },
        [&] { EVP_DecodeBlock(RawOut, RawEncoded, static_cast<int>(Encoded.size())); }, BufferSize);
    return 0;
}
