# The loopback HTTPS backend of the online tests.
pkg_check_modules(ZARVEL_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
target_link_libraries(zarvel_test_support PUBLIC PkgConfig::ZARVEL_HTTPLIB)
