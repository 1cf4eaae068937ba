#include "platform/FontConfiguration.h"

#include <fontconfig/fontconfig.h>

namespace Platform {

namespace {

// Whether Config names a folder for fontconfig's caches. Fontconfig's own start adds a default one
// when the files name none.
bool NamesCacheFolder(FcConfig* Config) {
    FcStrList* Folders = FcConfigGetCacheDirs(Config);
    if (!Folders) return false;
    const bool Names = FcStrListNext(Folders) != nullptr;
    FcStrListDone(Folders);
    return Names;
}

} // namespace

void LoadFontConfiguration() {
    if (FcConfig* Config = FcConfigCreate()) {
        // The default file name (nullptr) honours FONTCONFIG_FILE and FONTCONFIG_PATH as fontconfig does.
        // Quietly: when the files are missing, fontconfig's own start below says so once.
        const bool Made = FcConfigParseAndLoad(Config, nullptr, FcFalse) && NamesCacheFolder(Config) &&
                          FcConfigBuildFonts(Config) && FcConfigSetCurrent(Config);
        // The current configuration holds a reference of its own.
        FcConfigDestroy(Config);
        if (Made) return;
    }
    FcInit();
}

} // namespace Platform
