# The comfort settings drawn in real windows: the flashes a player sees, and every screen at
# each text size. Apart from the UI tests, whose X server run is long already.
zarvel_add_windowed_test(comfort_windowed ${CMAKE_CURRENT_SOURCE_DIR}/game/Flashes_windowed.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/game/TextSize_windowed.cpp)
