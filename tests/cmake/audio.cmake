# The effect check reads the WAV files that the real export tool writes.
add_dependencies(zarvel_tests export_audio)
target_compile_definitions(zarvel_tests PRIVATE
    ZARVEL_EXPORT_AUDIO="$<TARGET_FILE:export_audio>")
