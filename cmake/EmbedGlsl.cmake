# Every src/<layer>/shaders/NAME.glsl becomes the header <layer>/shaders/NAME.glsl.h in
# the build tree, holding the source as `shaders::NAME` (a std::string_view), so the
# renderer and the tests' GLSL probe compile the very same text. The headers are
# written at configure time; editing or adding a .glsl file reconfigures.
file(GLOB ZARVEL_GLSL_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/src/*/shaders/*.glsl ${CMAKE_SOURCE_DIR}/src/*/*/shaders/*.glsl)
set(ZARVEL_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
foreach(glsl ${ZARVEL_GLSL_SOURCES})
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR}/src ${glsl})
    get_filename_component(name ${glsl} NAME_WE)
    file(READ ${glsl} ZARVEL_GLSL_TEXT)
    if(ZARVEL_GLSL_TEXT MATCHES "\\)glsl\"")
        message(FATAL_ERROR "${glsl} holds the raw-string end )glsl\"")
    endif()
    set(ZARVEL_GLSL_NAME ${name})
    file(CONFIGURE OUTPUT ${ZARVEL_GENERATED_DIR}/${relative}.h
        CONTENT "// Written by the build from src/${relative}.\n#pragma once\n\n#include <string_view>\n\nnamespace shaders {\ninline constexpr std::string_view @ZARVEL_GLSL_NAME@ = R\"glsl(@ZARVEL_GLSL_TEXT@)glsl\";\n}  // namespace shaders\n"
        @ONLY)
    set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${glsl})
endforeach()
