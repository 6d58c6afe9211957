# Installing into FHS places (`cmake --install`, `make install PREFIX=...`) and the .deb
# (`make package`). The program finds its data at ../share/zarvel beside itself, so an
# installed tree may be moved as a whole.
include(GNUInstallDirs)

set(ZARVEL_APP_ID io.zarvel.Zarvel)
# The day of the release that PROJECT_VERSION names.
set(ZARVEL_RELEASE_DATE 2026-12-30)
set(ZARVEL_DIST ${CMAKE_SOURCE_DIR}/dist/linux)
set(ZARVEL_DIST_OUT ${CMAKE_BINARY_DIR}/dist)

configure_file(${ZARVEL_DIST}/${ZARVEL_APP_ID}.metainfo.xml.in
    ${ZARVEL_DIST_OUT}/${ZARVEL_APP_ID}.metainfo.xml @ONLY)
configure_file(${ZARVEL_DIST}/zarvel.6.in ${ZARVEL_DIST_OUT}/zarvel.6 @ONLY)

# The 256 x 256 icon is drawn from the scalable one, so the two never differ.
find_program(ZARVEL_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(ZARVEL_GZIP gzip REQUIRED)
add_custom_command(
    OUTPUT ${ZARVEL_DIST_OUT}/${ZARVEL_APP_ID}.png
    COMMAND ${ZARVEL_RSVG_CONVERT} -w 256 -h 256 -o ${ZARVEL_DIST_OUT}/${ZARVEL_APP_ID}.png
        ${ZARVEL_DIST}/${ZARVEL_APP_ID}.svg
    DEPENDS ${ZARVEL_DIST}/${ZARVEL_APP_ID}.svg
    COMMENT "Drawing the 256x256 icon")
add_custom_command(
    OUTPUT ${ZARVEL_DIST_OUT}/zarvel.6.gz
    COMMAND ${ZARVEL_GZIP} -9nf -k ${ZARVEL_DIST_OUT}/zarvel.6
    DEPENDS ${ZARVEL_DIST_OUT}/zarvel.6)
add_custom_target(zarvel_dist ALL DEPENDS
    ${ZARVEL_DIST_OUT}/${ZARVEL_APP_ID}.png ${ZARVEL_DIST_OUT}/zarvel.6.gz)

install(TARGETS zarvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Fonts come from the set-up step; models and layouts are installed when the tree has them.
foreach(data_folder assets scenes)
    if(EXISTS ${CMAKE_SOURCE_DIR}/${data_folder})
        install(DIRECTORY ${CMAKE_SOURCE_DIR}/${data_folder}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/zarvel
            FILES_MATCHING PATTERN "*.ttf" PATTERN "*.otf" PATTERN "*.glb" PATTERN "*.json")
    endif()
endforeach()
install(FILES ${ZARVEL_DIST}/${ZARVEL_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ZARVEL_DIST_OUT}/${ZARVEL_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${ZARVEL_DIST}/${ZARVEL_APP_ID}.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${ZARVEL_DIST_OUT}/${ZARVEL_APP_ID}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
install(FILES ${ZARVEL_DIST_OUT}/zarvel.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The .deb: its dependencies are read off the libraries the program links
# (dpkg-shlibdeps); the GL driver is loaded at run time, so it is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zarvel)
set(CPACK_PACKAGE_VENDOR "The Zarvel developers")
set(CPACK_PACKAGE_CONTACT "The Zarvel developers <developers@zarvel.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "endless runner: a glowing ball on a neon track in space")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Steer a glowing ball along a three-lane neon track floating in space, dodge
obstacles, collect coins and power-ups, and throw the shield. Keyboard, mouse,
game controllers and touch. All of the game's text is Persian.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libegl1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, fonts-noto-core, gnome-keyring")
include(CPack)
