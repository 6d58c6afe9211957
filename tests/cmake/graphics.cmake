# A graphics driver that cannot draw the game: the real binary in a window under Xvfb
# with Mesa told to offer less, and a scene whose program does not build.
zarvel_add_windowed_test(graphics_windowed ${CMAKE_CURRENT_SOURCE_DIR}/app/BadGraphics_windowed.cpp)
