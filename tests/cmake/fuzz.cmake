# The config store's parser, the replay reader and the model loader under libFuzzer. With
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
    # The model loader, images included, from seeds that the test support writes.
    add_executable(write_model_seeds ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/write_model_seeds.cpp)
    target_link_libraries(write_model_seeds PRIVATE zarvel_test_support)
    add_test(NAME GltfLoaderFuzz.BoundedRun
        COMMAND ${CMAKE_COMMAND}
            -DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}/fuzz
            -DBUILD_DIR=${CMAKE_BINARY_DIR}/fuzz-run-model
            -DCLANGXX=${ZARVEL_FUZZ_CLANGXX}
            -DTARGET=GltfLoader_fuzz
            -DSEED_WRITER=$<TARGET_FILE:write_model_seeds>
            -DSEEDS=${CMAKE_BINARY_DIR}/fuzz-run-model/seeds
            -DSECONDS=20
            -DMAX_LEN=65536
            -P ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/run_fuzz.cmake)
    set_tests_properties(GltfLoaderFuzz.BoundedRun PROPERTIES TIMEOUT 600)
else()
    message(WARNING "clang++ not found: the fuzz runs are not registered")
endif()
