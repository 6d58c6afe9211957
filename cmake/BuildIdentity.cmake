# The simulation's build identity: a digest of every source that decides how a run
# plays out, with the processor, the compiler and Bullet's version beside it. A replay
# carries it, and a build with another identity refuses the replay rather than playing
# it out differently. Rebuilt whenever one of those sources changes.
file(GLOB ZARVEL_SIMULATION_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/src/engine/core/*.cpp ${CMAKE_SOURCE_DIR}/src/engine/core/*.h
    ${CMAKE_SOURCE_DIR}/src/engine/physics/*.cpp ${CMAKE_SOURCE_DIR}/src/engine/physics/*.h
    ${CMAKE_SOURCE_DIR}/src/game/*.cpp ${CMAKE_SOURCE_DIR}/src/game/*.h
    ${CMAKE_SOURCE_DIR}/src/services/Global.cpp ${CMAKE_SOURCE_DIR}/src/services/Global.h
    ${CMAKE_SOURCE_DIR}/src/services/SignalBus.h)
list(SORT ZARVEL_SIMULATION_SOURCES)

set(ZARVEL_IDENTITY_DIR ${CMAKE_BINARY_DIR}/generated)
set(ZARVEL_IDENTITY_LIST ${ZARVEL_IDENTITY_DIR}/simulation_sources.txt)
set(ZARVEL_IDENTITY_HEADER ${ZARVEL_IDENTITY_DIR}/SimulationDigest.h)
file(MAKE_DIRECTORY ${ZARVEL_IDENTITY_DIR})
string(REPLACE ";" "\n" ZARVEL_IDENTITY_LINES "${ZARVEL_SIMULATION_SOURCES}")
file(CONFIGURE OUTPUT ${ZARVEL_IDENTITY_LIST} CONTENT "${ZARVEL_IDENTITY_LINES}\n")

add_custom_command(
    OUTPUT ${ZARVEL_IDENTITY_HEADER}
    COMMAND ${CMAKE_COMMAND}
        -DSOURCE_ROOT=${CMAKE_SOURCE_DIR}
        -DLIST=${ZARVEL_IDENTITY_LIST}
        -DOUTPUT=${ZARVEL_IDENTITY_HEADER}
        "-DPLATFORM=${CMAKE_SYSTEM_PROCESSOR} ${CMAKE_CXX_COMPILER_ID}-${CMAKE_CXX_COMPILER_VERSION}"
        -P ${CMAKE_SOURCE_DIR}/cmake/WriteSimulationDigest.cmake
    DEPENDS ${ZARVEL_SIMULATION_SOURCES} ${ZARVEL_IDENTITY_LIST}
        ${CMAKE_SOURCE_DIR}/cmake/WriteSimulationDigest.cmake
    COMMENT "Digest of the simulation sources"
    VERBATIM)
target_sources(zarvel_game PRIVATE ${ZARVEL_IDENTITY_HEADER})
target_include_directories(zarvel_game PRIVATE ${ZARVEL_IDENTITY_DIR})
