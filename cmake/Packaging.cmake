# The Debian packages: `cpack -G DEB` in a build directory (scripts/package.sh)
# makes pelvane_<version>_<arch>.deb from what share/ installs (the programs'
# component) and pelvane-dev_<version>_<arch>.deb from the library's
# component "dev" (cmake/Install.cmake). Each description starts with its
# summary line.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${PELVANE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Debug information stays in the build tree.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL programs dev)

set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME pelvane)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PROGRAMS_DESCRIPTION
    "console for the Quillfern module of an automation server
Pelvane finds automation servers on the LAN, reads and writes the
settings of their Quillfern module and lists its online clients. The package
holds the desktop console pelvane, the command-line client pelvane-cli and the
stand-in server pelvane-sim.")
# Depends: from the shared libraries the programs link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_DEV_PACKAGE_NAME pelvane-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_DESCRIPTION
    "client library for the SOAP API of an automation server
The library behind Pelvane as a static archive with its headers: every
service, operation and type of the server's API and of its Quillfern module,
connections to several servers at once, tracing and message sessions. Found
with find_package(Pelvane) as Pelvane::api, or with pkg-config as pelvane.")
# The archive is linked into the user's program together with what it calls.
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libcurl4-gnutls-dev, libgnutls28-dev")

include(CPack)
