#!/usr/bin/env bash
# The headless web build under node plays the first city as the desktop build does: the same bot lines,
# byte for byte, against one services emulator (each run on its own data folder).
# Usage: node_bot_matches_native.sh DEMOLITION DEMOLITION_SERVICES DEMOLITION_NODE_JS CONTENT_DIR
set -euo pipefail
native="$1"
services="$2"
node_js="$3"
content="$4"
# The first city takes the bot a little over three simulated minutes; these frames reach into the second.
frames=12600

work="$(mktemp -d)"
pid=""
cleanup() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

"$services" --port 0 --config "$content/remote_config.json" --data "$work/services" > "$work/url" 2> "$work/services.log" &
pid=$!
for _ in $(seq 100); do [ -s "$work/url" ] && break; sleep 0.05; done
url="$(head -n 1 "$work/url")"
case "$url" in http://127.0.0.1:*) ;; *) echo "the services emulator did not start" >&2; exit 1 ;; esac

args=(--headless --autoplay --seed 1 --frames "$frames" --services "$url" --content "$content")
"$native" "${args[@]}" --data-dir "$work/native" > "$work/native.out" 2>&1
node --no-experimental-fetch "$node_js" "${args[@]}" --data-dir "$work/node" > "$work/node.out" 2>&1

grep '^\[bot\]' "$work/native.out" > "$work/native.bot" || true
grep '^\[bot\]' "$work/node.out" > "$work/node.bot" || true
if ! grep -q "Harbour Blocks' cleared\|stage 1 'Harbour Blocks' cleared\|cleared in" "$work/native.bot"; then
    echo "the desktop build's bot did not clear the first city in $frames frames:" >&2
    tail -n 5 "$work/native.out" >&2
    exit 1
fi
if ! diff -u "$work/native.bot" "$work/node.bot"; then
    echo "the web build's bot lines differ from the desktop build's (above); the node run ended with:" >&2
    tail -n 20 "$work/node.out" >&2
    exit 1
fi
echo "$(wc -l < "$work/node.bot") bot lines equal, first city cleared:"
grep "cleared in" "$work/node.bot"
