# The screenshot mode of the real program, in a window under Xvfb.
zarvel_add_windowed_test(shots_windowed ${CMAKE_CURRENT_SOURCE_DIR}/game/Shots_windowed.cpp)
add_dependencies(shots_windowed_tests zarvel)
