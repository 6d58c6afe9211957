# The config store's parser and the replay reader under libFuzzer. With
# -DZARVEL_FUZZ=ON and clang as the compiler the targets join this build; `make test`
# always runs a short bounded session of each, built with clang in a directory of its own.
if(ZARVEL_FUZZ)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        add_subdirectory(${CMAKE_CURRENT_SOURCE_DIR}/fuzz ${CMAKE_BINARY_DIR}/fuzz-targets)
    else()
        message(WARNING "ZARVEL_FUZZ needs clang as the C++ compiler; fuzz targets skipped")
    endif()
endif()

find_program(ZARVEL_FUZZ_CLANGXX NAMES clang++ clang++-14)
if(ZARVEL_FUZZ_CLANGXX)
    add_test(NAME ConfigFileFuzz.BoundedRun
        COMMAND ${CMAKE_COMMAND}
            -DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}/fuzz
            -DBUILD_DIR=${CMAKE_BINARY_DIR}/fuzz-run
            -DCLANGXX=${ZARVEL_FUZZ_CLANGXX}
            -DSEEDS=${CMAKE_CURRENT_SOURCE_DIR}/fixtures/config_corpus
            -DSECONDS=20
            -P ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/run_fuzz.cmake)
    set_tests_properties(ConfigFileFuzz.BoundedRun PROPERTIES TIMEOUT 600)
    add_test(NAME RequestBodyFuzz.BoundedRun
        COMMAND ${CMAKE_COMMAND}
            -DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}/fuzz
            -DBUILD_DIR=${CMAKE_BINARY_DIR}/fuzz-run-request
            -DCLANGXX=${ZARVEL_FUZZ_CLANGXX}
            -DTARGET=RequestBody_fuzz
            -DSEEDS=${CMAKE_CURRENT_SOURCE_DIR}/fixtures/request_corpus
            -DSECONDS=20
            -P ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/run_fuzz.cmake)
    set_tests_properties(RequestBodyFuzz.BoundedRun PROPERTIES TIMEOUT 600)
    add_test(NAME ReplayFuzz.BoundedRun
        COMMAND ${CMAKE_COMMAND}
            -DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}/fuzz
            -DBUILD_DIR=${CMAKE_BINARY_DIR}/fuzz-run-replay
            -DCLANGXX=${ZARVEL_FUZZ_CLANGXX}
            -DTARGET=Replay_fuzz
            -DSEEDS=${CMAKE_CURRENT_SOURCE_DIR}/fixtures/replay_corpus
            -DSECONDS=20
            -DMAX_LEN=16384
            -P ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/run_fuzz.cmake)
    set_tests_properties(ReplayFuzz.BoundedRun PROPERTIES TIMEOUT 600)
else()
    message(WARNING "clang++ not found: the fuzz runs are not registered")
endif()
