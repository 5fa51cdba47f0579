# The Debian package: `cpack -G DEB` in a build directory (scripts/package.sh)
# makes pelvane_<version>_<arch>.deb from what share/ installs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Pelvane developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console for the Quillfern module of an automation server")
set(CPACK_PACKAGE_DESCRIPTION "Pelvane finds automation servers on the LAN, reads and writes the
settings of their Quillfern module and lists its online clients. The package
holds the desktop console pelvane, the command-line client pelvane-cli and the
stand-in server pelvane-sim.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Debug information stays in the build tree.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends: from the shared libraries the programs link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
