#!/usr/bin/env bash
# Fails when a file includes a header of a folder above its own. The layers, lowest first:
#   platform <- link/core <- common <- link <- devices | project | dali | timecontrol <- app
# Brivane (companion) and the simulator (tools/devsim) stand beside the shell and may use only
# the platform and the link core. Tests and the other tools may include anything.
set -u
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 2

# The folders a file of the given folder may include, besides its own.
allowed() {
    case $1 in
        platform)              echo "platform" ;;
        link/core)             echo "link/core platform" ;;
        common)                echo "common link/core platform" ;;
        link)                  echo "link link/core common platform" ;;
        devices|project|dali|timecontrol) echo "$1 link link/core common platform" ;;
        app)                   echo "app devices project dali timecontrol link link/core common platform" ;;
        companion|tools/devsim) echo "$1 link/core platform" ;;
        *)                     echo "*" ;;
    esac
}

# The folder (layer) of a path: link/core before link.
layer_of() {
    case $1 in
        link/core/*) echo link/core ;;
        tools/devsim/demoproject/*) echo tools ;;
        tools/devsim/*) echo tools/devsim ;;
        */*) echo "${1%%/*}" ;;
        *) echo "" ;;
    esac
}

bad=0
while IFS= read -r file; do
    from=$(layer_of "$file")
    ok=$(allowed "$from")
    [ "$ok" = "*" ] && continue
    while IFS= read -r line; do
        inc=${line#*\"}; inc=${inc%%\"*}
        to=$(layer_of "$inc")
        [ -z "$to" ] && continue
        [ -d "$root/${inc%%/*}" ] || continue     # a header of a library, not of ours
        [ "$to" = "$from" ] && continue
        case " $ok " in *" $to "*) continue ;; esac
        echo "$file: includes \"$inc\" ($from may not use $to)"
        bad=1
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file")
done < <(git ls-files --cached --others --exclude-standard '*.h' '*.cpp' '*.hpp' 2>/dev/null || find . -name '*.h' -o -name '*.cpp')

if [ $bad -ne 0 ]; then
    echo "include direction: FAILED"
    exit 1
fi
echo "include direction: ok"
