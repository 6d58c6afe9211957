# The model-inspection tests run the real tool binary.
add_dependencies(zarvel_tests inspect_models)

# The model loader's tests once more under AddressSanitizer and UndefinedBehaviorSanitizer:
# the loader, its checks and its image decoder, the tests and their fixtures are built
# instrumented; the rest of the engine comes from the normal library.
option(ZARVEL_MODEL_SANITIZERS "Run the model loader's tests under ASan and UBSan" ON)
if(ZARVEL_MODEL_SANITIZERS)
    set(ZARVEL_SANITIZE -fsanitize=address,undefined -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    add_executable(model_loader_sanitized_tests
        ${CMAKE_CURRENT_SOURCE_DIR}/engine/assets/GltfLoader_test.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/engine/assets/GltfLoaderLimits_test.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/support/GlbWriter.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/support/ModelFixtures.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/support/TempDir.cpp
        ${CMAKE_SOURCE_DIR}/src/engine/assets/GltfLoader.cpp
        ${CMAKE_SOURCE_DIR}/src/engine/assets/GlbContainer.cpp
        ${CMAKE_SOURCE_DIR}/src/engine/assets/EmbeddedImage.cpp
        ${CMAKE_SOURCE_DIR}/src/engine/platform/LogText.cpp)
    target_include_directories(model_loader_sanitized_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_compile_options(model_loader_sanitized_tests PRIVATE ${ZARVEL_SANITIZE} -O1 -g)
    target_link_options(model_loader_sanitized_tests PRIVATE ${ZARVEL_SANITIZE})
    target_link_libraries(model_loader_sanitized_tests PRIVATE
        zarvel_engine GTest::gtest_main)
    add_test(NAME GltfLoader.TestsPassUnderAddressAndUndefinedBehaviorSanitizers
        COMMAND model_loader_sanitized_tests)
    set_tests_properties(GltfLoader.TestsPassUnderAddressAndUndefinedBehaviorSanitizers PROPERTIES
        ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"
        TIMEOUT 300)
endif()
