// Opening the store file while the window is being built. A large store takes about as long to read
// and index as the window takes to appear, so the two run side by side, each on a thread of its own.
#pragma once

#include "store/IniFiles32.h"

#include <future>
#include <memory>
#include <string>

namespace Platform {
class TFiles;
class TLocale;
} // namespace Platform

class TStoreOpening {
  public:
    /// Starts opening the store at Path as the window would (an empty file is made when there is none)
    /// on a thread of its own. Files must outlive the opening.
    TStoreOpening(std::string Path, Platform::TFiles& Files);
    /// Waits for an opening still running. A store never taken is written back when it goes, as any
    /// store is.
    ~TStoreOpening();
    TStoreOpening(const TStoreOpening&) = delete;
    TStoreOpening& operator=(const TStoreOpening&) = delete;

    /// Waits for the opening and hands over the store, or throws what the opening threw. Once only.
    /// The store compares text with a locale object of the opening's own (one serves one thread), so
    /// the opening must outlive it.
    std::unique_ptr<TIniFile32> Take();

  private:
    std::unique_ptr<Platform::TLocale> m_locale;
    std::future<std::unique_ptr<TIniFile32>> m_store;
};
