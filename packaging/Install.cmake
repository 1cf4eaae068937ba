# Install rules: the program, its desktop entry and its icon. The store lives beside the executable, so
# install to a prefix the user can write to (for example ~/.local).
include(GNUInstallDirs)
install(TARGETS zivevide RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/zivevide.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/zivevide.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
