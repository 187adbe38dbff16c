#!/usr/bin/env bash
# Prepares a program folder (the current directory Ovelta and Brivane start in): the shipped
# catalogues, a settings file and whatever else the installation ships.
# The catalogues belong to the installation and are brought up to date; every other file
# (the settings, the project database) is copied only where the folder lacks it, so what a
# user changed stays.
set -euo pipefail
build="${1:-build}"
dir="${2:-run}"
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/resources/ovelta/programfolder"
mkdir -p "$dir"
for f in "$src"/*; do
  [ -e "$f" ] || continue
  name="$(basename "$f")"
  case "$name" in
    DeviceType.ini|ResourceEvent-En.ini|ResourceEvent.ini)
      cmp -s "$f" "$dir/$name" || cp "$f" "$dir/$name" ;;
    *)
      [ -e "$dir/$name" ] || cp "$f" "$dir/$name" ;;
  esac
done
if [ -x "$build/companion/Brivane" ] && [ ! -e "$dir/Brivane" ]; then
  ln -s "$(cd "$build/companion" && pwd)/Brivane" "$dir/Brivane"
fi
"$build/tools/dbcreate/ovelta-dbcreate" "$dir" > /dev/null  # secrets.ini and qrdb.mdb where missing
