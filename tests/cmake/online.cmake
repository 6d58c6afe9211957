# The loopback HTTPS backend of the online tests.
pkg_check_modules(ZARVEL_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
target_link_libraries(zarvel_test_support PUBLIC PkgConfig::ZARVEL_HTTPLIB)

# The configure step refuses a backend URL that is not https://host[:port]/api.
add_test(NAME ApiBase.TheConfigureStepRefusesAnythingButAnHttpsApiUrl
         COMMAND ${CMAKE_COMMAND} -DAPI_BASE_CHECK=${PROJECT_SOURCE_DIR}/cmake/ApiBase.cmake
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/scripts/check_api_base.cmake)
