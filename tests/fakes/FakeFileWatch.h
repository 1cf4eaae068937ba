// A file watch for tests: it remembers what is watched and reports a change only when the test says one
// happened (Fire), so that a test decides exactly when the window hears of a file.
#pragma once

#include "platform/FileWatch.h"

#include <string>

class TFakeFileWatch final : public Platform::TFileWatch {
  public:
    std::string Folder;
    /// errno value Watch fails with (0: it succeeds).
    int FailWatch = 0;

    int Watch(const std::string& Watched, NameFilter Concerns, std::function<void()> OnChange) override {
        if (FailWatch) return FailWatch;
        Folder = Watched;
        m_concerns = std::move(Concerns);
        m_onChange = std::move(OnChange);
        return 0;
    }
    void Stop() override {
        Folder.clear();
        m_concerns = nullptr;
        m_onChange = nullptr;
    }
    /// Plays a change of the entry Name in the watched folder, as the real watch reports it. Returns
    /// whether the watcher was told.
    bool Fire(const std::string& Name) {
        if (!m_onChange || !m_concerns || !m_concerns(Name)) return false;
        m_onChange();
        return true;
    }

  private:
    NameFilter m_concerns;
    std::function<void()> m_onChange;
};
