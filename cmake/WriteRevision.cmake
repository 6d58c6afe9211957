# Run at every build (cmake -P): writes OUTPUT with the source revision of SOURCE_DIR,
# empty when it is no git checkout, and touches the file only when the text changes.
set(revision "")
find_program(GIT git)
if(GIT)
    execute_process(
        COMMAND ${GIT} -C ${SOURCE_DIR} describe --always --dirty --abbrev=12
        OUTPUT_VARIABLE revision OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_QUIET RESULT_VARIABLE failed)
    if(failed)
        set(revision "")
    endif()
endif()
file(WRITE ${OUTPUT}.new "#pragma once\n#define ZARVEL_REVISION \"${revision}\"\n")
configure_file(${OUTPUT}.new ${OUTPUT} COPYONLY)
file(REMOVE ${OUTPUT}.new)
