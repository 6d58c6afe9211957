# Every dependency comes from a Debian package (scripts/debian-packages.txt).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(ZARVEL_PC REQUIRED IMPORTED_TARGET
    sdl2 epoxy bullet glm libcurl libsecret-1 freetype2 fontconfig harfbuzz fribidi
    libcrypto libssl tinygltf libpng libturbojpeg)
find_package(nlohmann_json REQUIRED)

add_library(zarvel_deps INTERFACE)
target_link_libraries(zarvel_deps INTERFACE
    PkgConfig::ZARVEL_PC nlohmann_json::nlohmann_json Threads::Threads)
# stb lives under /usr/include/stb.
target_include_directories(zarvel_deps SYSTEM INTERFACE /usr/include/stb)
target_compile_definitions(zarvel_deps INTERFACE GLM_FORCE_RADIANS GLM_ENABLE_EXPERIMENTAL)
