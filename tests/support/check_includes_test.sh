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
rm "$tree"/common/Up.h

# The forms a wrong-way include may take, each in a file of its own; a quoted name is looked up
# beside the including file first, then from the root.
printf '#include "K.h"\n' > "$tree"/link/core/Near.cpp
expect "a quoted name beside the file is its own folder" 0 "include direction: ok" "$none"
mkdir -p "$tree"/devices/sub "$tree"/extras
while IFS='|' read -r name file text report; do
    printf '%s\n' "$text" > "$tree/$file"
    expect "$name" 1 "$report" "$none"
    rm "$tree/$file"
done <<'CASES'
angle brackets|link/Up.cpp|#include <app/A.h>|link/Up.cpp: includes <app/A.h> (link may not use app)
a relative path up|devices/Up.cpp|#include "../app/A.h"|devices/Up.cpp: includes "../app/A.h" (devices may not use app)
a relative path from a subfolder|devices/sub/Up.h|#  include "../../app/A.h"|devices/sub/Up.h: includes "../../app/A.h" (devices may not use app)
a relative path to the folder above|link/core/Up.cpp|#include "../L.h"|link/core/Up.cpp: includes "../L.h" (link/core may not use link)
a relative path into a sibling|devices/Up.cpp|#include "./../dali/X.h"|(devices may not use dali)
an inline file|common/Up.inl|#include "devices/D.h"|common/Up.inl: includes "devices/D.h" (common may not use devices)
a file in a new top-level folder|extras/E.cpp|#include "common/C.h"|extras/E.cpp: in a folder not placed in the direction
CASES
mkdir -p "$tree"/dali; touch "$tree"/dali/X.h
printf '#include <QString>\n#include <vector>\n#include "devices/D.h"\n' > "$tree"/app/B.cpp
expect "library headers in angle brackets and right-way includes pass" 0 "include direction: ok" "$none"
exit $fail
