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
# One bounded run: the test's name, the target in tests/fuzz, the seed directory, and
# any further -D settings of run_fuzz.cmake.
function(zarvel_add_fuzz_run name target seeds)
    add_test(NAME ${name}
        COMMAND ${CMAKE_COMMAND}
            -DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}/fuzz
            -DBUILD_DIR=${CMAKE_BINARY_DIR}/fuzz-run-${target}
            -DCLANGXX=${ZARVEL_FUZZ_CLANGXX}
            -DTARGET=${target}
            -DSEEDS=${seeds}
            -DSECONDS=20
            ${ARGN}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/run_fuzz.cmake)
    set_tests_properties(${name} PROPERTIES TIMEOUT 600)
endfunction()
if(ZARVEL_FUZZ_CLANGXX)
    zarvel_add_fuzz_run(ConfigFileFuzz.BoundedRun ConfigFile_fuzz
        ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/config_corpus)
    zarvel_add_fuzz_run(RequestBodyFuzz.BoundedRun RequestBody_fuzz
        ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/request_corpus)
    zarvel_add_fuzz_run(ReplayFuzz.BoundedRun Replay_fuzz
        ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/replay_corpus -DMAX_LEN=16384)
    # The model loader, images included, from seeds that the test support writes.
    add_executable(write_model_seeds ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/write_model_seeds.cpp)
    target_link_libraries(write_model_seeds PRIVATE zarvel_test_support)
    zarvel_add_fuzz_run(GltfLoaderFuzz.BoundedRun GltfLoader_fuzz
        ${CMAKE_BINARY_DIR}/fuzz-run-GltfLoader_fuzz/seeds
        -DSEED_WRITER=$<TARGET_FILE:write_model_seeds> -DMAX_LEN=65536)
else()
    message(WARNING "clang++ not found: the fuzz runs are not registered")
endif()
