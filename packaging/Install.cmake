# Install rules: the program, its desktop entry and its icon in the hicolor theme (the drawing as SVG, and
# PNG files the build renders from the drawing the program's own pixels come from), its AppStream data, its
# manual page, and its licence and changelog. The default prefix is one the user owns, ~/.local, where the
# store lives beside the executable; the Debian package (Package.cmake) installs to /usr.
include(GNUInstallDirs)

# The reverse-DNS name of the program (the maker's host, www.qxv.invalid): the desktop entry and the
# AppStream data are named after it.
set(ZV_APP_ID invalid.qxv.zivevide)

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
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${ZV_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${ZV_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/zivevide.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(DIRECTORY ${ZV_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

# The manual page and the changelog, compressed the way Debian wants them: gzip -9, without the name and
# time of the file, so that two builds make the same bytes.
set(ZV_DOCS ${CMAKE_BINARY_DIR}/packaging)
set(zv_compressed)
foreach(pair "zivevide.1|zivevide.1.gz" "debian/changelog|changelog.gz")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 target)
  add_custom_command(OUTPUT ${ZV_DOCS}/${target}
                     COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh ${CMAKE_CURRENT_LIST_DIR}/${source}
                             ${ZV_DOCS}/${target}
                     DEPENDS ${CMAKE_CURRENT_LIST_DIR}/${source}
                     VERBATIM)
  list(APPEND zv_compressed ${ZV_DOCS}/${target})
endforeach()
add_custom_target(zivevide-docs ALL DEPENDS ${zv_compressed})
install(FILES ${ZV_DOCS}/zivevide.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# A native package's changelog is changelog.gz (Debian Policy 12.7).
install(FILES ${ZV_DOCS}/changelog.gz ${CMAKE_CURRENT_LIST_DIR}/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zivevide)
