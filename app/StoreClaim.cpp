#include "app/StoreClaim.h"

#include "base/Exception.h"
#include "text/LocaleText.h"

TStoreClaim::TStoreClaim(const std::string& StorePath, Platform::TFiles& Files) {
    try {
        if (StorePath.empty())
            throw Exception("Cannot find the program's own file, beside which its notes are kept");
        m_instance = std::make_unique<Platform::TLocalSocketInstance>(StorePath);
        if (!m_instance->TryLock()) {
            m_state = m_instance->ActivateRunning(5000) ? TState::OtherCopyAnswered : TState::OtherCopySilent;
            return;
        }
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
