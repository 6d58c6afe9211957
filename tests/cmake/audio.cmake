# The effect check reads the WAV files that the real export tool writes.
add_dependencies(zarvel_tests export_audio)
target_compile_definitions(zarvel_tests PRIVATE
    ZARVEL_EXPORT_AUDIO="$<TARGET_FILE:export_audio>")

# The main thread and the device's callback thread under ThreadSanitizer: a small
# program of its own, built from the mixer and device sources only.
option(ZARVEL_AUDIO_TSAN "Build the audio hand-over check under ThreadSanitizer" ON)
if(ZARVEL_AUDIO_TSAN)
    add_executable(audio_device_tsan
        ${CMAKE_SOURCE_DIR}/tests/engine/audio/AudioDevice_tsan.cpp
        ${CMAKE_SOURCE_DIR}/src/engine/audio/AudioDevice.cpp
        ${CMAKE_SOURCE_DIR}/src/engine/audio/AudioStream.cpp
        ${CMAKE_SOURCE_DIR}/src/engine/audio/Mixer.cpp)
    target_include_directories(audio_device_tsan PRIVATE ${CMAKE_SOURCE_DIR}/src)
    target_compile_options(audio_device_tsan PRIVATE -fsanitize=thread -O1 -g)
    target_link_options(audio_device_tsan PRIVATE -fsanitize=thread)
    target_link_libraries(audio_device_tsan PRIVATE PkgConfig::ZARVEL_PC Threads::Threads
        zarvel_warnings)
    add_test(NAME AudioDevice.HandOverIsFreeOfDataRacesUnderThreadSanitizer
        COMMAND audio_device_tsan)
    set_tests_properties(AudioDevice.HandOverIsFreeOfDataRacesUnderThreadSanitizer PROPERTIES
        ENVIRONMENT "SDL_AUDIODRIVER=dummy;TSAN_OPTIONS=halt_on_error=1:exitcode=66"
        TIMEOUT 120)
endif()
