# GLSL functions run on the GPU one pixel per case (support/GlslProbe): every
# *_probe.cpp below tests/ joins one windowed program.
file(GLOB_RECURSE ZARVEL_PROBE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_probe.cpp)
zarvel_add_windowed_test(glsl_probe ${ZARVEL_PROBE_SOURCES})
