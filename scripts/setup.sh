#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12; safe to run again.
# Every step that needs the network has a time limit; when one fails, one line says what
# failed and how to do it by hand, and the script exits non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."

# Seconds each network step may take; ZARVEL_SETUP_TIMEOUT overrides them all.
APT_UPDATE_SECONDS=300
APT_INSTALL_SECONDS=1200
FONT_FETCH_SECONDS=180

LOG=$(mktemp -t zarvel-setup.XXXXXX.log)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

AS_ROOT=()
[ "$(id -u)" -eq 0 ] || AS_ROOT=(sudo)

# Runs a network step with its time limit, its output kept in $LOG. On failure prints
# "setup: <what> failed (<why>); <how to do it by hand>" and exits.
network_step() {
    local what=$1 by_hand=$2 seconds=${ZARVEL_SETUP_TIMEOUT:-$3}
    shift 3
    local status=0
    timeout --kill-after=10 "$seconds" "$@" >>"$LOG" 2>&1 || status=$?
    [ "$status" -eq 0 ] && return 0
    local why="exit status $status"
    case $status in 124 | 137) why="no answer within $seconds s" ;; esac
    echo "setup: $what failed ($why, details in $LOG); $by_hand" >&2
    exit 1
}

missing_packages() {
    local pkg
    grep -v -E '^\s*(#|$)' scripts/debian-packages.txt | while read -r pkg; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
            echo "$pkg"
    done
}

apt_install() {
    local packages=$1 by_hand="install them by hand: sudo apt-get update && sudo apt-get install $1"
    network_step "apt-get update" "$by_hand" "$APT_UPDATE_SECONDS" \
        "${AS_ROOT[@]}" apt-get update -qq -o Acquire::Retries=2 -o Acquire::http::Timeout=30
    # shellcheck disable=SC2086 # the list is split into package names on purpose
    network_step "installing the Debian packages $packages" "$by_hand" "$APT_INSTALL_SECONDS" \
        "${AS_ROOT[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
        --no-install-recommends -o Acquire::Retries=2 -o Acquire::http::Timeout=30 $packages
}

install_packages() {
    local missing
    missing=$(missing_packages | tr '\n' ' ' | sed 's/ $//')
    [ -z "$missing" ] && return 0
    echo "setup: installing $missing"
    apt_install "$missing"
}

install_fonts() {
    local fonts=assets/fonts
    [ -s "$fonts/Vazir.ttf" ] && [ -s "$fonts/Vazir-Bold.ttf" ] && return 0
    command -v npm >/dev/null 2>&1 || {
        echo "setup: installing npm"
        apt_install npm
    }
    echo "setup: fetching the Vazirmatn fonts"
    local by_hand="fetch them by hand: npm pack vazirmatn && tar xzf vazirmatn-*.tgz"
    by_hand+=" && cp package/fonts/ttf/Vazirmatn-Regular.ttf $fonts/Vazir.ttf"
    by_hand+=" && cp package/fonts/ttf/Vazirmatn-Bold.ttf $fonts/Vazir-Bold.ttf"
    network_step "fetching the npm package vazirmatn" "$by_hand" "$FONT_FETCH_SECONDS" \
        npm pack vazirmatn --silent --fetch-timeout=30000 --fetch-retries=2 \
        --pack-destination "$WORK"
    local archive
    archive=$(find "$WORK" -maxdepth 1 -name 'vazirmatn-*.tgz' | head -n 1)
    if [ -z "$archive" ] || ! tar xzf "$archive" -C "$WORK" >>"$LOG" 2>&1 ||
        [ ! -s "$WORK/package/fonts/ttf/Vazirmatn-Regular.ttf" ] ||
        [ ! -s "$WORK/package/fonts/ttf/Vazirmatn-Bold.ttf" ]; then
        echo "setup: the npm package vazirmatn has no fonts/ttf/Vazirmatn-Regular.ttf and -Bold.ttf; $by_hand" >&2
        exit 1
    fi
    mkdir -p "$fonts"
    cp "$WORK/package/fonts/ttf/Vazirmatn-Regular.ttf" "$fonts/Vazir.ttf"
    cp "$WORK/package/fonts/ttf/Vazirmatn-Bold.ttf" "$fonts/Vazir-Bold.ttf"
}

install_packages
install_fonts
rm -f "$LOG"
