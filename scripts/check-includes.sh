#!/usr/bin/env bash
# Fails when a file includes a header of a folder above its own. The layers, lowest first:
#   platform <- link/core <- common <- link <- devices | project | dali | timecontrol <- app
# Brivane (companion) and the simulator (tools/devsim) stand beside the shell and may use only
# the platform and the link core. Tests and the other tools may include anything.
#
# Usage: check-includes.sh [ROOT [EXCEPTIONS]]. EXCEPTIONS (default: include-exceptions.txt
# beside this script) lists wrong-way includes that are still being taken apart, one report
# line each; such a line is tolerated, and a listed line that no longer occurs fails too, so
# the list only shrinks.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=${1:-$(cd "$here/.." && pwd)}
exceptions=${2:-$here/include-exceptions.txt}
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

list_files() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files --cached --others --exclude-standard '*.h' '*.cpp' '*.hpp'
    else
        find . \( -name '*.h' -o -name '*.cpp' -o -name '*.hpp' \) -print | sed 's|^\./||'
    fi
}

report=$(while IFS= read -r file; do
    [ -f "$file" ] || continue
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
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file")
done < <(list_files) | sort -u)

known=""
[ -f "$exceptions" ] && known=$(grep -vE '^\s*(#|$)' "$exceptions" | sort -u)
bad=0
new=$(comm -23 <(printf '%s\n' "$report" | sed '/^$/d') <(printf '%s\n' "$known" | sed '/^$/d'))
gone=$(comm -13 <(printf '%s\n' "$report" | sed '/^$/d') <(printf '%s\n' "$known" | sed '/^$/d'))
if [ -n "$new" ]; then
    printf '%s\n' "$new"
    bad=1
fi
if [ -n "$gone" ]; then
    printf 'no longer occurs, remove it from %s: %s\n' "$(basename "$exceptions")" "$gone"
    bad=1
fi

if [ $bad -ne 0 ]; then
    echo "include direction: FAILED"
    exit 1
fi
echo "include direction: ok"
