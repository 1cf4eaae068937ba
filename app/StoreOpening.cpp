/*
 * Opens a store on another thread and keeps the locale that thread uses alive until the opening
 * ends.
 */
#include "app/StoreOpening.h"

#include "platform/LocaleText.h"

TStoreOpening::TStoreOpening(std::string Path, Platform::TFiles& Files)
    : m_locale(std::make_unique<Platform::TLocale>()) {
    m_store = std::async(std::launch::async, [Path = std::move(Path), &Files, &Locale = *m_locale] {
        return std::make_unique<TIniFile32>(Path, std::string(), Files, Locale);
    });
}

TStoreOpening::~TStoreOpening() {
    if (m_store.valid()) m_store.wait();
}

std::unique_ptr<TIniFile32> TStoreOpening::Take() {
    // Leaves the future invalid, so the destructor has nothing to wait for.
    return m_store.get();
}
