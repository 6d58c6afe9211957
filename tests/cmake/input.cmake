# The end-to-end steering test: the whole game in a real window under Xvfb, driven by
# key events through SDL's own queue.
zarvel_add_windowed_test(input_windowed ${CMAKE_CURRENT_SOURCE_DIR}/game/Steering_windowed.cpp)
