// Throughput of our RC4 and Base64 against OpenSSL's, on 1 MiB buffers, in one run: both run over a
// whole store file. (SHA-1 only hashes a passphrase, so its speed is not measured.) Prints "name value"
// lines: MB/s (10^6 bytes of the 1 MiB input per second of processor time; for decoding, of the 1 MiB
// it decodes to) and the ratio ours / OpenSSL. Each figure is the best of many runs, ours and
// OpenSSL's taking turns so that both see the same machine load.
#include "crypto/CryptBase64.h"
#include "crypto/CryptRc4.h"

#include <openssl/evp.h>
#include <openssl/rc4.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <ctime>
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
