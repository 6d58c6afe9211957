# The reference backend's tests link the server's library, and the tests that start
# the real binary find it here.
target_link_libraries(zarvel_test_support PUBLIC zarvel_server_core)
target_compile_definitions(zarvel_test_support PUBLIC
    ZARVEL_SERVER_BINARY="$<TARGET_FILE:zarvel-server>")
add_dependencies(zarvel_tests zarvel-server)
target_compile_definitions(zarvel_test_support PUBLIC
    ZARVEL_SERVER_LOAD_BINARY="$<TARGET_FILE:zarvel-server-load>")
add_dependencies(zarvel_tests zarvel-server-load)
target_compile_definitions(zarvel_test_support PUBLIC
    ZARVEL_REPLAY_CHECK_BINARY="$<TARGET_FILE:zarvel-replay-check>")
add_dependencies(zarvel_tests zarvel-replay-check)
