# Good items and traps under simulated colour-vision deficiencies, and the track's contrast, in
# one X server.
zarvel_add_windowed_test(cues_windowed ${CMAKE_CURRENT_SOURCE_DIR}/game/ItemCues_windowed.cpp)
