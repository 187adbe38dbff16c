# Sourced by the direction checks: direction_verdict NAME REPORT EXCEPTIONS prints the report
# lines that EXCEPTIONS (one report line each, # comments) does not list and the listed lines
# that no longer occur (so the list only shrinks), then "NAME: ok" or "NAME: FAILED"; returns
# 0 or 1.
direction_verdict() {
    local name=$1 report=$2 exceptions=$3 known="" new gone bad=0
    [ -f "$exceptions" ] && known=$(grep -vE '^\s*(#|$)' "$exceptions" | sort -u)
    new=$(comm -23 <(printf '%s\n' "$report" | sed '/^$/d' | sort -u) <(printf '%s\n' "$known" | sed '/^$/d'))
    gone=$(comm -13 <(printf '%s\n' "$report" | sed '/^$/d' | sort -u) <(printf '%s\n' "$known" | sed '/^$/d'))
    if [ -n "$new" ]; then
        printf '%s\n' "$new"
        bad=1
    fi
    if [ -n "$gone" ]; then
        printf 'no longer occurs, remove it from %s: %s\n' "$(basename "$exceptions")" "$gone"
        bad=1
    fi
    if [ $bad -ne 0 ]; then
        echo "$name: FAILED"
        return 1
    fi
    echo "$name: ok"
}
