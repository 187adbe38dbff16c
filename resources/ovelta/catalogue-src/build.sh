#!/usr/bin/env bash
# Builds the shipped catalogue files of a program folder from their UTF-8 sources here:
# CR LF line ends (the last line ended too); the Chinese event catalogue in code page 936.
# Run it after editing a source and commit the results in ../programfolder.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
dest="$here/../programfolder"
crlf() { sed -e 's/\r$//' -e 's/$/\r/' "$1"; }
crlf "$here/DeviceType.ini" > "$dest/DeviceType.ini"
crlf "$here/ResourceEvent-En.ini" > "$dest/ResourceEvent-En.ini"
crlf "$here/ResourceEvent.ini" | iconv -f UTF-8 -t GBK > "$dest/ResourceEvent.ini"
