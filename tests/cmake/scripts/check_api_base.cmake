cmake_minimum_required(VERSION 3.20)
# Runs the configure check on each value: the good ones pass, every other one stops
# the configure step with a message that names the rule.
set(accepted
    "https://api.zarvel.invalid/api"
    "https://backend.example.com/api"
    "https://127.0.0.1:8443/api")
set(refused
    "http://backend.example.com/api"
    "https://backend.example.com"
    "https://backend.example.com/"
    "https://backend.example.com/api/"
    "https://backend.example.com/v2/api"
    "https://backend.example.com/api?x=1"
    "ftp://backend.example.com/api"
    "backend.example.com/api"
    "")
foreach(value IN LISTS accepted refused)
    execute_process(COMMAND ${CMAKE_COMMAND} "-DZARVEL_API_BASE=${value}" -P ${API_BASE_CHECK}
                    RESULT_VARIABLE result ERROR_VARIABLE message)
    if(value IN_LIST accepted)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "'${value}' was refused: ${message}")
        endif()
    elseif(result EQUAL 0)
        message(FATAL_ERROR "'${value}' was accepted")
    elseif(NOT message MATCHES "must be an https:// URL whose path is /api")
        message(FATAL_ERROR "'${value}' was refused without saying why: ${message}")
    endif()
endforeach()
