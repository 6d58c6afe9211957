# The installed tree and its desktop files: the validators the desktops themselves use.
find_program(ZARVEL_DESKTOP_FILE_VALIDATE desktop-file-validate REQUIRED)
find_program(ZARVEL_APPSTREAMCLI appstreamcli REQUIRED)
add_test(NAME DesktopEntry.PassesDesktopFileValidate
    COMMAND ${ZARVEL_DESKTOP_FILE_VALIDATE} ${ZARVEL_DIST}/${ZARVEL_APP_ID}.desktop)
add_test(NAME AppStream.PassesAppstreamcliValidate
    COMMAND ${ZARVEL_APPSTREAMCLI} validate --no-net
        ${ZARVEL_DIST_OUT}/${ZARVEL_APP_ID}.metainfo.xml)
# Warnings count as failures: a desktop shows what they warn about.
set_tests_properties(DesktopEntry.PassesDesktopFileValidate AppStream.PassesAppstreamcliValidate
    PROPERTIES FAIL_REGULAR_EXPRESSION "[Ww]arning|[Ee]rror|W:|E:")

# The install tests run `cmake --install` and cpack on this build, into temporary
# folders; the command-line tests check the version the binary prints.
find_program(ZARVEL_DPKG_DEB dpkg-deb REQUIRED)
target_compile_definitions(zarvel_test_support PUBLIC ZARVEL_CMAKE_COMMAND="${CMAKE_COMMAND}")
target_compile_definitions(zarvel_tests PRIVATE
    ZARVEL_CPACK_COMMAND="${CMAKE_CPACK_COMMAND}"
    ZARVEL_DPKG_DEB="${ZARVEL_DPKG_DEB}"
    ZARVEL_VERSION="${PROJECT_VERSION}")
