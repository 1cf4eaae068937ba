// A plugin as another user could plant it beside the executable: loading it leaves a mark file (named by
// ZV_PLANTED_MARK), before any of its code is asked for.
#include <QObject>
#include <QtPlugin>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

__attribute__((constructor)) void LeaveMark() {
    const char* Mark = std::getenv("ZV_PLANTED_MARK");
    if (!Mark) return;
    const int Fd = ::open(Mark, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (Fd >= 0) ::close(Fd);
}

} // namespace

// Offers itself as the input method "zvplanted", which the platform plugin loads at start when the
// user's environment names it.
class TPlantedPlugin : public QObject {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QPlatformInputContextFactoryInterface.5.1" FILE "planted.json")
};

#include "PlantedPlugin.moc"
