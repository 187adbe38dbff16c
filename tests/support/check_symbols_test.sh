#!/usr/bin/env bash
# The symbol-direction check on a few small libraries built here: calls down the direction, into
# a library's own files and into the system pass; a call up or sideways fails, also when it is
# declared by hand without an include.
set -u
check=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
cxx=${2:-c++}
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
cd "$tree" || exit 2
lib() { # library, source text: builds lib<library>.a from the text
    printf '%s\n' "$2" > "$1.cpp" && "$cxx" -c -O0 "$1.cpp" -o "$1.o" && rm -f "lib$1.a" && ar rcs "lib$1.a" "$1.o"
}
lib ovelta_platform 'int PlatformValue() { return 1; }'
lib ovelta_common 'int PlatformValue(); namespace common { int Value() { return PlatformValue() + 1; } }'
lib ovelta_project 'namespace project { int Open() { return 3; } }'
lib ovelta_shell 'namespace users { bool CheckAdministrator() { return true; } }'
lib brivane_lib 'int PlatformValue(); int Companion() { return PlatformValue(); }'
libs=(ovelta_platform ovelta_common ovelta_project ovelta_devices ovelta_shell brivane_lib)
none=$tree/none.txt; : > "$none"
args() { printf '%s\n' "--exceptions=$1"; for l in "${libs[@]}"; do printf '%s=%s\n' "$l" "$tree/lib$l.a"; done; }

fail=0
while IFS='|' read -r name library text rc report listed; do
    lib "$library" "$text" || { echo "FAIL $name: does not compile"; fail=1; continue; }
    exceptions=$none
    [ -n "$listed" ] && { exceptions=$tree/listed.txt; printf '%s\n' "$listed" > "$exceptions"; }
    out=$(mapfile -t a < <(args "$exceptions"); bash "$check" "${a[@]}" 2>&1); got=$?
    if [ "$got" -ne "$rc" ] || ! grep -qF "$report" <<<"$out"; then
        echo "FAIL $name: exit $got, output:"; echo "$out"; fail=1
    else
        echo "ok   $name"
    fi
done <<'CASES'
a call down passes|ovelta_devices|namespace common { int Value(); } int Device() { return common::Value(); }|0|symbol direction: ok
a call into the system passes|ovelta_devices|extern "C" int puts(const char*); int Device() { return puts("device"); }|0|symbol direction: ok
a hand-declared call up fails|ovelta_devices|namespace users { bool CheckAdministrator(); } bool Device() { return users::CheckAdministrator(); }|1|ovelta_devices uses users::CheckAdministrator(), defined in ovelta_shell
a listed wrong-way call passes|ovelta_devices|namespace users { bool CheckAdministrator(); } bool Device() { return users::CheckAdministrator(); }|0|symbol direction: ok|ovelta_devices uses users::CheckAdministrator(), defined in ovelta_shell
a listed call that no longer occurs fails|ovelta_devices|int Device() { return 4; }|1|no longer occurs|ovelta_devices uses users::CheckAdministrator(), defined in ovelta_shell
a call sideways fails|ovelta_devices|namespace project { int Open(); } int Device() { return project::Open(); }|1|ovelta_devices uses project::Open(), defined in ovelta_project
Brivane calling the shared layer fails|brivane_lib|namespace common { int Value(); } int Companion() { return common::Value(); }|1|brivane_lib uses common::Value(), defined in ovelta_common
CASES
exit $fail
