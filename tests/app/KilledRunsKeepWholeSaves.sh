#!/bin/sh
# A headless run killed without warning (SIGKILL: no flush, no destructor), three times over at different
# moments, leaves every save file whole: none empty or cut short, and the next run loads them all without
# a load error and plays on from them.
#   KilledRunsKeepWholeSaves.sh DEMOLITION
game=$1
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
for seconds in 2 3 4; do
    "$game" --headless --autoplay --seed 1 --data-dir "$d/data" >"$d/run" 2>&1 &
    pid=$!
    sleep "$seconds"
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null
    if ! grep -q "opened stage" "$d/run"; then
        echo "the run killed after ${seconds} s never reached a stage:"
        cat "$d/run"
        exit 1
    fi
    count=0
    for file in "$d"/data/*.pelko; do
        [ -e "$file" ] || continue
        count=$((count + 1))
        # A record is one JSON object: a file cut short does not end with its closing brace.
        if [ "$(tail -c 1 "$file")" != "}" ]; then
            echo "after a kill at ${seconds} s, $file is not whole:"
            cat "$file"
            exit 1
        fi
    done
    if [ "$count" -eq 0 ]; then
        echo "the run killed after ${seconds} s left no save file"
        exit 1
    fi
done
"$game" --headless --frames 240 --data-dir "$d/data" >"$d/again" 2>&1
rc=$?
if grep "errored out" "$d/again"; then
    exit 1
fi
grep "opened stage" "$d/again" | head -n 1
echo "saves whole after 3 kills: $count files, rc=$rc"
exit $rc
