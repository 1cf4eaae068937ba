# The Debian package of a release build: `cpack -G DEB` in the build folder makes
# zivevide_<version>_<arch>.deb, installed to /usr. A plain `cmake --install` keeps its own prefix
# (~/.local by default).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zivevide)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "QXV")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop note keeper with groups, search and clipboard capture")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${CMAKE_CURRENT_LIST_DIR}/debian/description)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Zivevide 2 developers <zivevide@qxv.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# What the executable links (Qt, ICU, the C++ runtime) comes from dpkg-shlibdeps. What it needs without
# linking is declared here; tests/packaging/check_package.sh holds this list against the libraries the
# executable loads with dlopen.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(ZV_DEB_DEPENDS
    # libcurl.so.4: loaded with dlopen at the first "Check" (platform/posix/CurlUrlDownload.cpp);
    # Debian 13 names the package libcurl4t64.
    "libcurl4 | libcurl4t64"
    # xdg-email hands a note to the user's mail client ("EMail", "EFile").
    "xdg-utils"
    # The designed window font is Arial: fontconfig gives Liberation Sans, its metric twin, in its place.
    "fonts-liberation2"
    # The status bar's MS Sans Serif and every family the system lacks fall back to the sans-serif
    # default, DejaVu Sans.
    "fonts-dejavu-core")
list(JOIN ZV_DEB_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)

include(CPack)
