# A graphics driver that cannot draw the game: the real binary in a window under Xvfb
# with Mesa told to offer less, and a scene whose program does not build.
zarvel_add_windowed_test(graphics_windowed ${CMAKE_CURRENT_SOURCE_DIR}/app/BadGraphics_windowed.cpp)

# The frame benchmark still runs: a few frames of the running game, not a measurement.
if(ZARVEL_BENCH)
    add_test(NAME frame_bench_smoke
        COMMAND ${ZARVEL_XVFB_RUN} -a -s "-screen 0 1280x1920x24" $<TARGET_FILE:frame_bench>
            --frames=3 --benchmark_filter=BM_RunningGame/phone:1
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(frame_bench_smoke PROPERTIES
        TIMEOUT 120 RESOURCE_LOCK xvfb ENVIRONMENT "GALLIUM_DRIVER=llvmpipe;SDL_VIDEODRIVER=x11"
        FAIL_REGULAR_EXPRESSION "ERROR OCCURRED")
endif()
