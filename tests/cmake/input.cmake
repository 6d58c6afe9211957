# The end-to-end steering test: the whole game in a real window under Xvfb, driven by
# key events through SDL's own queue.
add_executable(zarvel_input_windowed_tests
    ${CMAKE_CURRENT_SOURCE_DIR}/game/Steering_windowed.cpp)
target_link_libraries(zarvel_input_windowed_tests PRIVATE
    zarvel_test_support GTest::gtest_main zarvel_warnings)
find_program(ZARVEL_XVFB_RUN xvfb-run REQUIRED)
add_test(NAME input_windowed
    COMMAND ${ZARVEL_XVFB_RUN} -a -s "-screen 0 1280x1920x24"
            $<TARGET_FILE:zarvel_input_windowed_tests>
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
# Parallel xvfb-run -a calls can race for a display number.
set_tests_properties(input_windowed PROPERTIES
    TIMEOUT 120
    RESOURCE_LOCK xvfb
    ENVIRONMENT "GALLIUM_DRIVER=llvmpipe;SDL_VIDEODRIVER=x11")
