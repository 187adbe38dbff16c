#!/usr/bin/env bash
# Prepares a program folder: the shipped catalogues, a settings file and the project
# database, copied only where the folder does not have them yet (a user's files stay).
set -euo pipefail
build="${1:-build}"
dir="${2:-run}"
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/resources/ovelta/programfolder"
mkdir -p "$dir"
for f in "$src"/*; do
  [ -e "$f" ] || continue
  name="$(basename "$f")"
  [ -e "$dir/$name" ] || cp "$f" "$dir/$name"
done
if [ -x "$build/companion/Brivane" ] && [ ! -e "$dir/Brivane" ]; then
  ln -s "$(cd "$build/companion" && pwd)/Brivane" "$dir/Brivane"
fi
