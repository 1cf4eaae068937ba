// The version library on real files: the version block of a PE file's resource directory or of an ELF
// file's version section (the build puts the program's own block there).
#pragma once

#include "platform/VersionResources.h"

namespace Platform {

class TLocale;

class TFileVersionResources final : public TVersionResources {
  public:
    /// Text values are converted to 8-bit text by Locale, which must outlive this object.
    explicit TFileVersionResources(const TLocale& Locale) : m_locale(Locale) {}
    std::uint32_t GetFileVersionInfoSize(const std::string& FileName) override;
    bool GetFileVersionInfo(const std::string& FileName, std::span<std::byte> Data) override;
    bool VerQueryValue(std::span<std::byte> Block, const std::string& SubBlock, const void*& Value,
                       std::uint32_t& Length) override;

  private:
    const TLocale& m_locale;
};

} // namespace Platform
