#!/usr/bin/env bash
# Fails when a file includes a header of a folder it may not use. The direction of the folders
# is layers.txt beside this script:
#   platform <- link/core <- common <- link <- devices | project | dali | timecontrol <- app
# Brivane (companion) and the simulator (tools/devsim) stand beside the shell and may use only
# the platform and the link core. Tests and the other tools may include anything.
#
# Every source file (.h .hpp .inl .cpp) is read, and every include, written with quotes or angle
# brackets, plain or as a relative path: a quoted name is looked up beside the including file
# first, as the compiler does, then from the root. A file in a folder the table does not place
# fails too. One grep and one awk over the whole tree.
#
# Usage: check-includes.sh [ROOT [EXCEPTIONS]]. EXCEPTIONS (default: include-exceptions.txt
# beside this script) lists wrong-way includes that are still being taken apart, one report
# line each; such a line is tolerated, and a listed line that no longer occurs fails too, so
# the list only shrinks.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=${1:-$(cd "$here/.." && pwd)}
exceptions=${2:-$here/include-exceptions.txt}
layers=$here/layers.txt
cd "$root" || exit 2

list_files() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files --cached --others --exclude-standard '*.h' '*.hpp' '*.inl' '*.cpp'
    else
        find . -mindepth 1 \( -path './.*' -o -path './build*' \) -prune -o \
            -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.inl' -o -name '*.cpp' \) -print | sed 's|^\./||'
    fi
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
list_files | while IFS= read -r f; do [ -f "$f" ] && printf '%s\n' "$f"; done > "$work/files"
tr '\n' '\0' < "$work/files" |
    xargs -0 -r grep -HE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' -- > "$work/includes"

awk -v layers="$layers" -v files="$work/files" '
function layer_of(p,    f, best) {
    best = ""
    for (f in allow)
        if (index(p, f "/") == 1 && length(f) > length(best))
            best = f
    return best
}
function norm(p,    n, i, parts, out, k) {
    n = split(p, parts, "/"); k = 0
    for (i = 1; i <= n; i++) {
        if (parts[i] == "" || parts[i] == ".") continue
        if (parts[i] == "..") { if (k > 0) k--; else return ""; continue }
        out[++k] = parts[i]
    }
    p = ""
    for (i = 1; i <= k; i++) p = p (i > 1 ? "/" : "") out[i]
    return p
}
BEGIN {
    while ((getline line < layers) > 0) {
        sub(/#.*/, "", line)
        n = split(line, w, /[[:space:]]+/)
        first = (w[1] == "") ? 2 : 1
        if (n < first) continue
        f = w[first]; ok = ""
        for (i = first + 2; i <= n; i++) if (w[i] != "" && w[i] != "-") ok = ok " " w[i]
        allow[f] = ok " "
        top[f ~ /\// ? substr(f, 1, index(f, "/") - 1) : f] = 1
    }
    while ((getline p < files) > 0) {
        have[p] = 1
        if (index(p, "/")) top[substr(p, 1, index(p, "/") - 1)] = 1
        if (layer_of(p) == "")
            print p ": in a folder not placed in the direction (scripts/layers.txt)"
    }
}
{
    file = $0; sub(/:.*/, "", file)
    line = substr($0, length(file) + 2)
    sub(/^[[:space:]]*#[[:space:]]*include[[:space:]]*/, "", line)
    open = substr(line, 1, 1); shut = (open == "<") ? ">" : "\""
    inc = substr(line, 2); if (!index(inc, shut)) next
    inc = substr(inc, 1, index(inc, shut) - 1)

    target = ""
    if (open == "\"") {
        dir = file; if (!sub(/\/[^\/]*$/, "", dir)) dir = ""
        beside = norm((dir == "" ? "" : dir "/") inc)
        if ((beside in have) || inc ~ /^\.\.?\//) target = beside
    }
    if (target == "") target = norm(inc)
    if (target == "" || !index(target, "/")) next
    if (!(substr(target, 1, index(target, "/") - 1) in top)) next   # a header of a library, not of ours

    from = layer_of(file); if (from == "" || allow[from] ~ / \* /) next
    to = layer_of(target); if (to == "") to = substr(target, 1, index(target, "/") - 1)
    if (to == from || index(allow[from], " " to " ")) next
    printf "%s: includes %s%s%s (%s may not use %s)\n", file, open, inc, shut, from, to
}' "$work/includes" > "$work/report" || { echo "include direction: the check itself failed"; exit 2; }
report=$(sort -u "$work/report")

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
