# Configures and builds a fuzz target (TARGET, by default the config parser's) with
# clang in its own build directory, then runs it for a bounded time on a copy of the
# seed corpus: committed, or written first by SEED_WRITER when one is given. Any
# crash, leak or sanitizer report fails the test.
foreach(required SOURCE_DIR BUILD_DIR CLANGXX SEEDS SECONDS)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "run_fuzz.cmake needs -D${required}=...")
    endif()
endforeach()
if(NOT DEFINED TARGET)
    set(TARGET ConfigFile_fuzz)
endif()
if(NOT DEFINED MAX_LEN)
    set(MAX_LEN 8192)
endif()

execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR} -G Ninja
            -DCMAKE_CXX_COMPILER=${CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
    RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "configuring the fuzz build failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "building the fuzz target failed")
endif()

if(DEFINED SEED_WRITER)
    execute_process(COMMAND ${SEED_WRITER} ${SEEDS} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "writing the seeds failed")
    endif()
endif()

# New inputs go to a scratch corpus; the seeds are only read.
set(corpus ${BUILD_DIR}/corpus)
file(REMOVE_RECURSE ${corpus})
file(MAKE_DIRECTORY ${corpus})
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env
            ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
            UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
            ${BUILD_DIR}/${TARGET} -max_total_time=${SECONDS} -timeout=10
            -rss_limit_mb=2048 -max_len=${MAX_LEN} -print_final_stats=1 ${corpus} ${SEEDS}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the fuzzer found a problem (exit ${result}); see the report above")
endif()
