# Tests that draw real frames with the GL renderer, all in one X server.
file(GLOB ZARVEL_RENDER_WINDOWED_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/engine/render/*_windowed.cpp)
zarvel_add_windowed_test(render_windowed ${ZARVEL_RENDER_WINDOWED_SOURCES})
