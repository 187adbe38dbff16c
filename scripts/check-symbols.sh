#!/usr/bin/env bash
# Fails when a built library calls against the direction of the folders (layers.txt beside this
# script): every symbol a library leaves undefined must be defined in that library or in one of
# the libraries its folder may use. A call declared by hand, without an include (a local
# declaration of a function of the shell, say), is caught here where the include check cannot
# see it. A symbol that none of the libraries given defines is Qt's or the system's, for the
# linker of each program to find.
#
# Usage: check-symbols.sh [--exceptions=FILE] LIBRARY=ARCHIVE...   (LIBRARY as named in
# layers.txt, ARCHIVE its .a). FILE (default: symbol-exceptions.txt beside this script) lists
# wrong-way calls still being taken apart, one report line each, as include-exceptions.txt
# does for includes: tolerated, and failing once they no longer occur.
set -u
here=$(cd "$(dirname "$0")" && pwd)
layers=$here/layers.txt
exceptions=$here/symbol-exceptions.txt
case ${1:-} in --exceptions=*) exceptions=${1#--exceptions=}; shift ;; esac
[ $# -gt 0 ] || { echo "usage: $0 [--exceptions=FILE] LIBRARY=ARCHIVE..."; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
archives=()
for arg in "$@"; do
    lib=${arg%%=*}; archive=${arg#*=}
    [ -f "$archive" ] || { echo "symbol direction: no archive $archive for $lib"; exit 2; }
    printf '%s %s\n' "$lib" "$archive" >> "$work/libraries"
    archives+=("$archive")
done
# One line a symbol: library, D (defined) or U (undefined), the symbol. A weak undefined
# reference may stay unresolved and is left out. One nm over all archives.
nm -A -P -g "${archives[@]}" 2>/dev/null | awk -v libraries="$work/libraries" '
    BEGIN { while ((getline line < libraries) > 0) { i = index(line, " "); lib[substr(line, i + 1)] = substr(line, 1, i - 1) } }
    NF >= 3 {
        a = $1; sub(/\[[^]]*\]:$/, "", a); sub(/:$/, "", a)
        if (!(a in lib)) next
        if ($3 == "U") print lib[a], "U", $2
        else if ($3 != "w" && $3 != "v") print lib[a], "D", $2
    }' > "$work/symbols" || { echo "symbol direction: nm failed"; exit 2; }

awk -v layers="$layers" '
BEGIN {
    while ((getline line < layers) > 0) {
        sub(/#.*/, "", line)
        n = split(line, w, /[[:space:]]+/)
        first = (w[1] == "") ? 2 : 1
        if (n < first + 1 || w[first + 1] == "-") continue
        lib = w[first + 1]; folder[lib] = w[first]; uses[lib] = " "
        for (i = first + 2; i <= n; i++) if (w[i] != "" && w[i] != "-") uses[lib] = uses[lib] w[i] " "
    }
}
$2 == "D" { if (!index(def[$3], " " $1 " ")) def[$3] = def[$3] " " $1 " "; next }
$2 == "U" { need[$1 SUBSEP $3] = 1 }
END {
    for (k in need) {
        split(k, p, SUBSEP); lib = p[1]; sym = p[2]
        if (!(sym in def) || index(def[sym], " " lib " ")) continue
        n = split(def[sym], owners, " "); ok = 0; by = ""
        for (i = 1; i <= n; i++) {
            if (owners[i] == "") continue
            if (index(uses[lib], " " folder[owners[i]] " ")) { ok = 1; break }
            by = owners[i]
        }
        if (!ok) print lib, sym, by
    }
}' "$work/symbols" > "$work/wrong" || { echo "symbol direction: the check itself failed"; exit 2; }

report=$(awk '{ print $1 " uses " $2 ", defined in " $3 }' "$work/wrong" | c++filt)
. "$here/direction-verdict.sh"
direction_verdict "symbol direction" "$report" "$exceptions"
