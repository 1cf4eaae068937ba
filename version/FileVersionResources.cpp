/*
 * Gives the buffer size a file's version data needs, copies that data out and looks up values in a
 * caller's buffer. The size call and the copy each read the file anew through ReadVersionBlock and
 * keep nothing in between.
 */
#include "version/FileVersionResources.h"

#include "text/LocaleText.h"
#include "version/VersionBlock.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Platform {
namespace {

// The version block of a plain file; empty when there is none or the file cannot be read. A FIFO or a
// device is not read: opening does not wait and anything but a plain file counts as unreadable.
std::vector<std::byte> ReadVersionBlock(const std::string& FileName) {
    const int Fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (Fd < 0) return {};
    std::vector<std::byte> Block;
    struct stat Info;
    if (::fstat(Fd, &Info) == 0 && S_ISREG(Info.st_mode)) {
        // Fills all of Out or returns false, also when the file ends early. After a short read
        // both span and offset move on: of 100 bytes wanted at 40, getting 60 leaves 40 to read at
        // 100.
        const TReadAt Read = [Fd](std::uint64_t Offset, std::span<std::byte> Out) {
            while (!Out.empty()) {
                const ssize_t Got = ::pread(Fd, Out.data(), Out.size(), static_cast<off_t>(Offset));
                if (Got < 0 && errno == EINTR) continue;
                if (Got <= 0) return false;
                Out = Out.subspan(static_cast<std::size_t>(Got));
                Offset += static_cast<std::uint64_t>(Got);
            }
            return true;
        };
        // Runs before the close because Read uses the open descriptor.
        Block = ExtractVersionBlock(Read, static_cast<std::uint64_t>(Info.st_size));
    }
    ::close(Fd);
    return Block;
}

} // namespace

std::uint32_t TFileVersionResources::GetFileVersionInfoSize(const std::string& FileName) {
    const std::vector<std::byte> Block = ReadVersionBlock(FileName);
    return Block.empty() ? 0 : static_cast<std::uint32_t>(VersionInfoBufferSize(Block.size()));
}

bool TFileVersionResources::GetFileVersionInfo(const std::string& FileName, std::span<std::byte> Data) {
    const std::vector<std::byte> Block = ReadVersionBlock(FileName);
    // The file may have changed since its size was asked, so Data is measured against the block
    // just read.
    if (Block.empty() || Data.size() < VersionInfoBufferSize(Block.size())) return false;
    std::copy(Block.begin(), Block.end(), Data.begin());
    // Clears the rest of Data, so no old bytes follow the block.
    std::fill(Data.begin() + static_cast<std::ptrdiff_t>(Block.size()), Data.end(), std::byte{0});
    return true;
}

bool TFileVersionResources::VerQueryValue(std::span<std::byte> Block, const std::string& SubBlock,
                                          const void*& Value, std::uint32_t& Length) {
    return QueryVersionValue(Block, SubBlock, Value, Length, m_locale);
}

} // namespace Platform
