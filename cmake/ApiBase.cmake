# The backend's base URL is the one value the build must supply. Refuse anything
# that is not TLS or that points at another path, so a typo cannot ship.
if(NOT ZARVEL_API_BASE MATCHES "^https://[A-Za-z0-9.-]+(:[0-9]+)?/api$")
    message(FATAL_ERROR
        "ZARVEL_API_BASE must be an https:// URL whose path is /api "
        "(for example https://backend.example.com/api), not '${ZARVEL_API_BASE}'")
endif()
