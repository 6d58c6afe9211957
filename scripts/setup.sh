#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12; safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing_packages() {
    local pkg
    grep -v -E '^\s*(#|$)' scripts/debian-packages.txt | while read -r pkg; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
            echo "$pkg"
    done
}

install_packages() {
    local missing
    missing=$(missing_packages | tr '\n' ' ')
    [ -z "$missing" ] && return 0
    echo "setup: installing $missing"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
}

install_node() {
    command -v npm >/dev/null 2>&1 && return 0
    echo "setup: installing npm"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq npm
}

install_fonts() {
    local fonts=assets/fonts
    [ -s "$fonts/Vazir.ttf" ] && [ -s "$fonts/Vazir-Bold.ttf" ] && return 0
    install_node
    echo "setup: fetching the Vazirmatn fonts"
    local work
    work=$(mktemp -d)
    trap 'rm -rf "$work"' RETURN
    (cd "$work" && npm pack vazirmatn --silent >/dev/null && tar xzf vazirmatn-*.tgz)
    mkdir -p "$fonts"
    cp "$work/package/fonts/ttf/Vazirmatn-Regular.ttf" "$fonts/Vazir.ttf"
    cp "$work/package/fonts/ttf/Vazirmatn-Bold.ttf" "$fonts/Vazir-Bold.ttf"
}

install_packages
install_fonts
