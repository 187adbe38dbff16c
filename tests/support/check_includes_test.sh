#!/usr/bin/env bash
# The include-direction check on a small tree: wrong-way includes fail, right-way ones and
# listed exceptions pass, and an exception that no longer occurs fails.
set -u
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/{platform,common,link/core,devices,app,companion}
touch "$tree"/platform/P.h "$tree"/common/C.h "$tree"/link/L.h "$tree"/link/core/K.h \
      "$tree"/devices/D.h "$tree"/app/A.h
printf '#include "link/L.h"\n#include "devices/D.h"\n#include <QString>\n' > "$tree"/app/A.cpp
printf '#include "common/C.h"\n#include "link/core/K.h"\n' > "$tree"/link/L.cpp
fail=0
expect() { # name, expected exit (0 or 1), expected text or "", exceptions file
    out=$(bash "$check" "$tree" "$4" 2>&1); rc=$?
    if [ "$rc" -ne "$2" ] || { [ -n "$3" ] && ! grep -qF "$3" <<<"$out"; }; then
        echo "FAIL $1: exit $rc, output:"; echo "$out"; fail=1
    else
        echo "ok   $1"
    fi
}
none=$tree/none.txt; : > "$none"
expect "right-way includes pass" 0 "include direction: ok" "$none"

printf '#include "app/A.h"\n' > "$tree"/link/Up.cpp
expect "link including the shell fails" 1 'link/Up.cpp: includes "app/A.h" (link may not use app)' "$none"
listed=$tree/listed.txt
echo 'link/Up.cpp: includes "app/A.h" (link may not use app)' > "$listed"
expect "a listed exception passes" 0 "include direction: ok" "$listed"
rm "$tree"/link/Up.cpp
expect "a stale exception fails" 1 "no longer occurs" "$listed"

printf '#include "link/L.h"\n' > "$tree"/link/core/Up.cpp
expect "the link core including the live link fails" 1 "(link/core may not use link)" "$none"
rm "$tree"/link/core/Up.cpp
printf '#include "common/C.h"\n' > "$tree"/companion/Up.cpp
expect "Brivane including the shared layer fails" 1 "(companion may not use common)" "$none"
rm "$tree"/companion/Up.cpp
printf '#include "devices/D.h"\n' > "$tree"/common/Up.h
expect "a header only included, never compiled, is checked too" 1 "common/Up.h" "$none"
exit $fail
