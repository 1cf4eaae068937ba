// The font configuration a start reads before its first text is laid out.
#pragma once

namespace Platform {

/// Makes fontconfig's current configuration, read from the system's and the user's configuration files
/// as the first use of fontconfig would read it, and the fonts they name. Unlike that first use it does
/// not also read fontconfig's folder of configuration templates, which only lists what could be switched
/// on and plays no part in choosing fonts: that reading is about a third of the time. When the files
/// cannot be read it leaves the choice to fontconfig's own start (its built-in fallback configuration).
/// Call it once, before anything else uses fontconfig; afterwards fontconfig's own start keeps this one.
void LoadFontConfiguration();

} // namespace Platform
