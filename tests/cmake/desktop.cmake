# The desktop side of the game in a real window under Xvfb: controllers plugged in and
# out, keys by place on the Persian layout (real X key presses through XTest), F11 and
# F12, and the installed game's windowed autotest.
pkg_check_modules(ZARVEL_XTEST REQUIRED IMPORTED_TARGET x11 xtst)
zarvel_add_windowed_test(desktop_windowed ${CMAKE_CURRENT_SOURCE_DIR}/app/Desktop_windowed.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/app/XKeyboard.cpp)
target_link_libraries(desktop_windowed_tests PRIVATE PkgConfig::ZARVEL_XTEST)
add_dependencies(desktop_windowed_tests zarvel zarvel_dist)
