// A main window with the real registry hives (in the fixture's folder) and the real placement service,
// the other services fakes: for the tests of where the window is put and what is stored of it.
#pragma once

#include "platform/posix/FileHiveStore.h"
#include "platform/qt/QtWindowPlacement.h"
#include "tests/support/WindowFixture.h"

struct TPlacementFixture : TWindowFixture {
    Platform::TFileHiveStore Hives{Services.DiskFiles,
                                   Dir.filePath(QStringLiteral("config/zivevide")).toStdString()};
    Platform::TQtWindowPlacements Placements;

    TPlacementFixture() {
        Services.Hives = &Hives;
        Services.Placements = &Placements;
    }
    // The window goes before the hives and the placement service it uses.
    ~TPlacementFixture() override { Form.reset(); }
};
