# The save file under injected I/O errors: a shim preloaded in front of the C library
# makes chosen open and read calls fail (EIO, EMFILE, ENOMEM, EINTR), as a flaky disk
# or a loaded system does, and the real store, services and binary meet them.
add_library(io_fault_shim SHARED ${CMAKE_CURRENT_SOURCE_DIR}/faults/IoFaultShim.cpp)
target_link_libraries(io_fault_shim PRIVATE ${CMAKE_DL_LIBS} zarvel_warnings)

file(GLOB ZARVEL_FAULT_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/faults/*_faults.cpp)
add_executable(io_faults_tests ${ZARVEL_FAULT_SOURCES})
target_link_libraries(io_faults_tests PRIVATE
    zarvel_test_support GTest::gtest_main ${CMAKE_DL_LIBS} zarvel_warnings)
add_dependencies(io_faults_tests io_fault_shim zarvel)
gtest_discover_tests(io_faults_tests
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120 ENVIRONMENT "LD_PRELOAD=$<TARGET_FILE:io_fault_shim>")
