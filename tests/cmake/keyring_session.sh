#!/bin/sh
# Runs the Secret Service tests in a private D-Bus session whose keyring daemon is
# unlocked with an empty password: first a process that writes, then a fresh one
# that reads back and clears. Everything lives in a temporary home, removed after.
set -eu
tests="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/data" "$work/config" "$work/run"
chmod 700 "$work/run"
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
export XDG_RUNTIME_DIR="$work/run" ZARVEL_KEYRING_SESSION=1
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS || true

dbus-run-session -- sh -eu -c '
    # An empty line is the empty password; no input at all creates no login keyring.
    printf "\n" | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
    daemon=$!
    trap "kill $daemon 2>/dev/null || true" EXIT
    tries=0
    until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
            grep -q "boolean true"; do
        tries=$((tries + 1))
        if [ "$tries" -ge 200 ]; then echo "the keyring daemon did not come up"; exit 1; fi
        sleep 0.05
    done
    for phase in WritesTheThreeTokens ReadsThemBackAfterARestartAndClearsThem TakesTheTokensOfAnOlderFile; do
        out=$("$0" --gtest_filter="SecretService.$phase" 2>&1) || { echo "$out"; exit 1; }
        echo "$out"
        echo "$out" | grep -q "\[  PASSED  \] 1 test" || { echo "SecretService.$phase did not run"; exit 1; }
    done
' "$tests"
