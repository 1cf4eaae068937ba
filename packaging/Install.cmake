# Install rules: the program, its desktop entry and its icon in the hicolor theme (the drawing as SVG, and
# PNG files rendered from the very icon the window and the tray show). The store lives beside the
# executable, so the default prefix is one the user owns: ~/.local.
include(GNUInstallDirs)

add_executable(zivevide-icons ${CMAKE_CURRENT_LIST_DIR}/IconPngs.cpp)
target_link_libraries(zivevide-icons PRIVATE zv_artwork)
set(ZV_ICON_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)
set(ZV_LOGO ${CMAKE_CURRENT_BINARY_DIR}/rendered/logo.argb32)
set(ZV_CARRIED ${ZV_LOGO})
foreach(size 16 32 48 64)
  list(APPEND ZV_CARRIED ${CMAKE_CURRENT_BINARY_DIR}/rendered/icon-${size}.argb32)
endforeach()
# The test of the carried pixels embeds the same files.
set_property(GLOBAL PROPERTY ZV_CARRIED_PIXELS ${ZV_CARRIED})
add_custom_command(OUTPUT ${ZV_ICON_DIR}/48x48/apps/zivevide.png ${ZV_CARRIED}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/rendered
                   COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:zivevide-icons> ${ZV_ICON_DIR} ${ZV_LOGO}
                   DEPENDS zivevide-icons
                   COMMENT "Rendering the program icon and logo")
add_custom_target(zivevide-icon-pngs ALL DEPENDS ${ZV_ICON_DIR}/48x48/apps/zivevide.png)
# The program shows the rendered logo and icon: drawing the logo would load a bold italic face at every
# start, drawing the icon would run the painter's path code, and decoding an image file would load the
# image format plugins. Stored uncompressed, the pixels are used in place.
qt_add_resources(zivevide "rendered" PREFIX "/zivevide" BASE ${CMAKE_CURRENT_BINARY_DIR}/rendered
                 OPTIONS --no-compress FILES ${ZV_CARRIED})

install(TARGETS zivevide RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Beside bin/, where the program looks for it (not the system's multiarch library folder).
install(TARGETS zivevide-print LIBRARY DESTINATION lib/zivevide)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/zivevide.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/zivevide.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(DIRECTORY ${ZV_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
