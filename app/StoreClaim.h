// The program's claim on its store file, made before the window exists: the single-copy lock, then the
// opening of the store on a thread of its own. A large store takes about as long to read and index as the
// window takes to appear, so the two run side by side.
#pragma once

#include "platform/posix/LocalSocketInstance.h"
#include "store/IniFiles32.h"

#include <exception>
#include <future>
#include <memory>
#include <string>

namespace Platform {
class TFiles;
class TLocale;
} // namespace Platform

class TStoreClaim {
  public:
    enum class TState {
        Opening,           ///< the lock is ours and the store is being opened
        OtherCopyAnswered, ///< another copy runs on the store and brought its window forward
        OtherCopySilent,   ///< another copy holds the lock but did not answer
        Failed             ///< the lock could not be made; ThrowIfFailed() throws why
    };

    /// Makes the folder of the store at StorePath when missing (empty path: the program's own file is
    /// unknown), takes the store's single-copy lock and starts opening the store (an empty file is made
    /// when there is none; new folders and files are readable by their owner only). When another copy
    /// holds the lock, asks it to show its window, waiting up to five seconds. EarlierStore names the
    /// store of an earlier install, told about when this claim makes the store file. Throws nothing;
    /// Files must outlive the claim.
    TStoreClaim(const std::string& StorePath, Platform::TFiles& Files, const std::string& EarlierStore = {});
    /// Waits for an opening still running. A store never taken is written back when it goes, as any
    /// store is.
    ~TStoreClaim();
    TStoreClaim(const TStoreClaim&) = delete;
    TStoreClaim& operator=(const TStoreClaim&) = delete;

    TState State() const { return m_state; }
    /// Throws why the claim failed; nothing when it holds.
    void ThrowIfFailed() const;
    /// The single-copy guard, for the window to answer later starts. Only while the state is Opening.
    Platform::TSingleInstance& Instance() { return *m_instance; }
    /// The earlier store to tell the user about: EarlierStore when it is a file and this claim found no
    /// store file at StorePath; empty otherwise.
    const std::string& EarlierStoreToTell() const { return m_earlierStore; }

    /// Waits for the opening and hands over the store, or throws what the opening threw. Once only.
    /// The store compares text with a locale object of the claim's own (one serves one thread), so the
    /// claim must outlive the store.
    std::unique_ptr<TIniFile32> Take();

  private:
    TState m_state = TState::Failed;
    std::exception_ptr m_failure;
    std::string m_earlierStore;
    std::unique_ptr<Platform::TLocalSocketInstance> m_instance;
    std::unique_ptr<Platform::TLocale> m_locale;
    std::future<std::unique_ptr<TIniFile32>> m_store;
};
