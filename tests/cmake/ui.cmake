# Tests that draw the UI with the GL renderer, all in one X server.
file(GLOB ZARVEL_UI_WINDOWED_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/engine/ui/*_windowed.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/game/ui/*_windowed.cpp)
zarvel_add_windowed_test(ui_windowed ${ZARVEL_UI_WINDOWED_SOURCES})
