# Replays recorded in a real window under Xvfb, verified by the headless binary; and
# pictures of a daily run racing its ghost.
zarvel_add_windowed_test(replays_windowed ${CMAKE_CURRENT_SOURCE_DIR}/game/ReplayRecording_windowed.cpp)
