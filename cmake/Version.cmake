# The version (the project's) and the source revision for `zarvel --version`.
set(ZARVEL_GENERATED ${CMAKE_BINARY_DIR}/generated)
add_custom_target(zarvel_revision
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
        -DOUTPUT=${ZARVEL_GENERATED}/SourceRevision.h -P ${CMAKE_SOURCE_DIR}/cmake/WriteRevision.cmake
    BYPRODUCTS ${ZARVEL_GENERATED}/SourceRevision.h
    COMMENT "Reading the source revision")
add_dependencies(zarvel_app zarvel_revision)
target_include_directories(zarvel_app PRIVATE ${ZARVEL_GENERATED})
target_compile_definitions(zarvel_app PRIVATE ZARVEL_VERSION="${PROJECT_VERSION}")
