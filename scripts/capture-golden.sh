#!/bin/sh
# Writes the golden captures of the scripted modes afresh from a built binary:
# tests/fixtures/golden/{autotest,soak}/seed_NN.txt for seeds 1 to 20.
# Run it only when a change of the printed lines is meant, and read the diff.
#   scripts/capture-golden.sh [BUILD_DIR]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
binary="${1:-$root/build}/zarvel"
[ -x "$binary" ] || { echo "no binary at $binary; run make build first" >&2; exit 1; }
for mode in autotest soak; do
    mkdir -p "$root/tests/fixtures/golden/$mode"
    for seed in $(seq 1 20); do
        data_home=$(mktemp -d)
        XDG_DATA_HOME="$data_home" "$binary" --headless --seed "$seed" "--$mode" \
            > "$root/tests/fixtures/golden/$mode/seed_$(printf %02d "$seed").txt"
        rm -rf "$data_home"
    done
done
