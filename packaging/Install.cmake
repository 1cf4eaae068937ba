# Install rules: the program, its desktop entry and its icon in the hicolor theme (the drawing as SVG, and
# PNG files the build renders from the drawing the program's own pixels come from). The store lives beside the
# executable, so the default prefix is one the user owns: ~/.local.
include(GNUInstallDirs)

set(ZV_ICON_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)
set(ZV_RENDERED ${CMAKE_BINARY_DIR}/app/rendered)
set(ZV_CARRIED ${ZV_RENDERED}/logo.argb32 ${ZV_RENDERED}/logo@2x.argb32)
foreach(size ${ZV_CARRIED_ICON_SIZES})
  list(APPEND ZV_CARRIED ${ZV_RENDERED}/icon-${size}.argb32)
endforeach()
# The test of the carried pixels embeds the same files.
set_property(GLOBAL PROPERTY ZV_CARRIED_PIXELS ${ZV_CARRIED})
add_custom_command(OUTPUT ${ZV_ICON_DIR}/48x48/apps/zivevide.png ${ZV_CARRIED}
                   COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
                           $<TARGET_FILE:zivevide-icons> ${ZV_ICON_DIR} ${ZV_RENDERED} ${ZV_CARRIED_ICON_SIZES}
                   DEPENDS zivevide-icons
                   COMMENT "Rendering the program icon and logo")
add_custom_target(zivevide-icon-pngs ALL DEPENDS ${ZV_ICON_DIR}/48x48/apps/zivevide.png)
# Stored uncompressed, the pixels are used in place.
qt_add_resources(zivevide "rendered" PREFIX "/zivevide" BASE ${ZV_RENDERED} OPTIONS --no-compress FILES ${ZV_CARRIED})

install(TARGETS zivevide RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/zivevide.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/zivevide.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(DIRECTORY ${ZV_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
