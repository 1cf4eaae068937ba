#include "app/StoreClaim.h"

#include "base/Exception.h"
#include "platform/Files.h"
#include "text/LocaleText.h"

TStoreClaim::TStoreClaim(const std::string& StorePath, Platform::TFiles& Files,
                         const std::string& EarlierStore) {
    try {
        if (StorePath.empty())
            throw Exception("Cannot find the program's own file, beside which its notes are kept");
        // Made before the lock, whose name comes from the folder's resolved path. A folder that cannot be
        // made shows as the store's own opening error.
        if (const std::size_t Slash = StorePath.rfind('/'); Slash != std::string::npos && Slash > 0)
            Files.CreateFolder(StorePath.substr(0, Slash));
        m_instance = std::make_unique<Platform::TLocalSocketInstance>(StorePath);
        if (!m_instance->TryLock()) {
            m_state = m_instance->ActivateRunning(5000) ? TState::OtherCopyAnswered : TState::OtherCopySilent;
            return;
        }
        // Under the lock, so that only the start that makes the store tells about the earlier one.
        if (!EarlierStore.empty() && Files.KindOf(StorePath) == Platform::FileKind::Missing &&
            Files.KindOf(EarlierStore) == Platform::FileKind::Regular)
            m_earlierStore = EarlierStore;
        m_locale = std::make_unique<Platform::TLocale>();
        m_store = std::async(std::launch::async, [StorePath, &Files, &Locale = *m_locale] {
            return std::make_unique<TIniFile32>(StorePath, std::string(), Files, Locale);
        });
        m_state = TState::Opening;
    } catch (...) {
        m_failure = std::current_exception();
        m_state = TState::Failed;
    }
}

TStoreClaim::~TStoreClaim() {
    if (m_store.valid()) m_store.wait();
}

void TStoreClaim::ThrowIfFailed() const {
    if (m_failure) std::rethrow_exception(m_failure);
}

std::unique_ptr<TIniFile32> TStoreClaim::Take() {
    ThrowIfFailed();
    return m_store.get();
}
