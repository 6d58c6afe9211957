# Tests that draw real frames: they run in a window under Xvfb (Mesa llvmpipe gives
# GL 4.5 core and GLES 3 in software), all in one X server.
file(GLOB ZARVEL_RENDER_WINDOWED_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/engine/render/*_windowed.cpp)
add_executable(zarvel_render_windowed_tests ${ZARVEL_RENDER_WINDOWED_SOURCES})
target_link_libraries(zarvel_render_windowed_tests PRIVATE
    zarvel_test_support GTest::gtest_main zarvel_warnings)
find_program(ZARVEL_XVFB_RUN xvfb-run REQUIRED)
add_test(NAME render_windowed
    COMMAND ${ZARVEL_XVFB_RUN} -a -s "-screen 0 1280x1920x24"
            $<TARGET_FILE:zarvel_render_windowed_tests>
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
# Parallel xvfb-run -a calls can race for a display number.
set_tests_properties(render_windowed PROPERTIES
    TIMEOUT 120
    RESOURCE_LOCK xvfb
    ENVIRONMENT "GALLIUM_DRIVER=llvmpipe;SDL_VIDEODRIVER=x11")
