# The credential store against a real Secret Service: a private D-Bus session with
# gnome-keyring-daemon, set up and torn down by the script.
add_test(NAME SecretService.TokensSurviveARestartAndClear
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/cmake/keyring_session.sh $<TARGET_FILE:zarvel_tests>)
set_tests_properties(SecretService.TokensSurviveARestartAndClear PROPERTIES TIMEOUT 120)
