# The library as others find it: `cmake --install` (component "dev") puts the
# archive, the public headers under include/pelvane/, PelvaneConfig.cmake with
# its version file and the targets file (Pelvane::api), and pelvane.pc.
include(CMakePackageConfigHelpers)

set(PELVANE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Pelvane)
install(TARGETS pelvane_api EXPORT PelvaneTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
        FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pelvane COMPONENT dev
        FILE_SET generated DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pelvane COMPONENT dev)
# A stripping install (the package's) drops the archive's debug information,
# as it does the programs': it stays in the build tree.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:pelvane_api>\"
    COMMAND_ERROR_IS_FATAL ANY)
endif()" COMPONENT dev)
install(EXPORT PelvaneTargets NAMESPACE Pelvane:: DESTINATION ${PELVANE_CMAKE_DIR}
        COMPONENT dev)

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/PelvaneConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/PelvaneConfig.cmake
                              INSTALL_DESTINATION ${PELVANE_CMAKE_DIR})
# Minor versions add; a new major version may change what a program calls.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/PelvaneConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/PelvaneConfig.cmake
              ${PROJECT_BINARY_DIR}/PelvaneConfigVersion.cmake
        DESTINATION ${PELVANE_CMAKE_DIR} COMPONENT dev)

# pkg-config finds the prefix from where the file lies, so that the package
# (made for /usr) and an install into any other prefix both hold.
file(RELATIVE_PATH PELVANE_PC_TO_PREFIX
     /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" PELVANE_PC_TO_PREFIX "${PELVANE_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/pelvane.pc.in ${PROJECT_BINARY_DIR}/pelvane.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/pelvane.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT dev)

install(FILES ${PROJECT_SOURCE_DIR}/share/copyright ${PELVANE_CHANGELOG}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pelvane-dev COMPONENT dev)

# Built inside another project (add_subdirectory), find_package(Pelvane) finds
# the targets of this build instead of an installed copy.
if(NOT PROJECT_IS_TOP_LEVEL)
  file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/pelvane-config.cmake
       "# Pelvane is built as part of this project: Pelvane::api exists already.\n")
  write_basic_package_version_file(
    ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/pelvane-config-version.cmake
    COMPATIBILITY SameMajorVersion)
endif()
