#!/usr/bin/env bash
# Checks that no folder of core/ or ui/ includes a file from a folder that stands at its own
# level or above it in the order below, so that every folder builds on the ones beneath it
# and none reaches up into one that uses it. Prints each include that breaks the order and
# fails; a new folder needs its place in the order first. main.cpp, tests/ and bench/ may
# include anything.
#
#   scripts/check-layers.sh
set -euo pipefail
cd "$(dirname "$0")/.."

# Lowest first. A folder includes its own files and those of the folders on the lines above
# its own; folders on one line are peers and include nothing of each other. Every folder of
# ui/ stands above every folder of core/, so the core never includes a window.
layers=(
    "core/range"
    "core/output core/probe"
    "core/lookup core/activity_log"
    "core/sweep"
    "core/sequential core/parallel core/status core/probe_link core/devices"
    "core/engine_run core/probe_client"
    "core/session core/probe_service"
    "ui/face ui/widgets"
    "ui/results ui/dialogs"
    "ui/main_window"
)

declare -A level
for i in "${!layers[@]}"; do
    for folder in ${layers[$i]}; do
        level[$folder]=$i
    done
done

mapfile -d '' files < <(git ls-files -z --cached --others --exclude-standard \
    'core/*.cpp' 'core/*.h' 'core/*.h.in' 'ui/*.cpp' 'ui/*.h' 'ui/*.h.in')

broken=0
for file in "${files[@]}"; do
    from=${file%/*}
    if [ -z "${level[$from]+set}" ]; then
        echo "$file: the folder $from has no place in the order of $0"
        broken=1
    fi
done
# One grep over every file, as file:line:included; a process per file or per include would
# make the check take many seconds.
while IFS=: read -r file line included; do
    from=${file%/*}
    [ -n "${level[$from]+set}" ] || continue # its folder is named above
    to=.
    [[ $included != */* ]] || to=${included%/*}
    if [ -z "${level[$to]+set}" ]; then
        echo "$file:$line: \"$included\" is in no folder of the order"
        broken=1
    elif [ "$to" != "$from" ] && [ "${level[$to]}" -ge "${level[$from]}" ]; then
        echo "$file:$line: $from may not include \"$included\": $to is not below it"
        broken=1
    fi
done < <(grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' -- "${files[@]}" |
    sed 's/^\([^:]*\):\([0-9]*\):[^"]*"\([^"]*\)".*/\1:\2:\3/')

if [ "$broken" -ne 0 ]; then
    echo "An include breaks the order of the folders (see $0)." >&2
    exit 1
fi
