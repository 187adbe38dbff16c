#!/bin/bash
# Every text a program hands to its translator has a finished Chinese entry.
# usage: check-translations.sh SOURCE_ROOT [QT_TOOL_DIR]
#
# For each program the toolkit's own tools do the work: lconvert joins the program's .ts files
# into one, lupdate reads the program's sources and merges the texts it finds into that file,
# and every entry then left unfinished is listed: a text the files lack (lupdate adds it
# unfinished) or an entry the files keep unfinished. A file's own wrapper of the translator
# (`QString Tr(const char* text) { return QCoreApplication::translate("Context", text); }`)
# is read as the call it makes, so that lupdate sees the texts passed to it. Texts chosen at
# run time from a table (a variable passed to the translator) are not seen.
# Exit 0 when nothing is listed, 1 otherwise.
set -u
ROOT=${1:?usage: check-translations.sh SOURCE_ROOT [QT_TOOL_DIR]}
BIN=${2:-/usr/lib/qt6/bin}
for tool in lupdate lconvert; do
  [ -x "$BIN/$tool" ] || { echo "check-translations: $BIN/$tool not found" >&2; exit 2; }
done
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# program, its translation folder, its source folders
PROGRAMS=(
  "ovelta resources/ovelta/translations app common link devices project dali timecontrol platform"
  "brivane resources/brivane/translations companion"
)

status=0
for entry in "${PROGRAMS[@]}"; do
  read -r name tsdir dirs <<<"$entry"
  shopt -s nullglob
  tsfiles=("$ROOT/$tsdir"/*.ts)
  shopt -u nullglob
  [ ${#tsfiles[@]} -gt 0 ] || continue
  src="$WORK/$name/src"
  mkdir -p "$src"
  # The sources, each with its own wrappers read as the translator's calls.
  present=()
  for d in $dirs; do [ -d "$ROOT/$d" ] && present+=("$d"); done
  (cd "$ROOT" && find "${present[@]}" \( -name '*.cpp' -o -name '*.h' \) -print) |
    perl -e '
      my ($root, $dest) = @ARGV;
      while (my $file = <STDIN>) {
        chomp $file;
        open(my $in, "<", "$root/$file") or die "$file: $!";
        local $/; my $text = <$in>; close $in;
        my %context;
        while ($text =~ /QString\s+(\w+)\s*\(\s*const\s+char\s*\*\s*\w+[^)]*\)\s*\{[^{}]*?translate\(\s*"([^"]+)"\s*,/g) {
          $context{$1} = $2;
        }
        for my $wrapper (keys %context) {
          my $c = $context{$wrapper};
          $text =~ s/(?<![\w:.>])$wrapper\(\s*"/QCoreApplication::translate("$c", "/g;
        }
        # A lambda that picks its context at run time: its texts belong to no one class, so they
        # are left out, from its definition to the end of the function.
        while ($text =~ /auto\s+(\w+)\s*=\s*\[[^\]]*\]\s*\(\s*const\s+char\s*\*\s*\w+\s*\)\s*\{\s*return\s+QCoreApplication::translate\(\s*[^"\s]/g) {
          my ($name, $from) = ($1, $-[0]);
          my $to = index($text, "\n}", $from);
          $to = length($text) if $to < 0;
          my $body = substr($text, $from, $to - $from);
          $body =~ s/(?<![\w:.>])$name\(/runTimeContext_$name(/g;
          substr($text, $from, $to - $from) = $body;
          pos($text) = $from + length($body);
        }
        (my $dir = "$dest/$file") =~ s{/[^/]*$}{};
        system("mkdir", "-p", $dir) unless -d $dir;
        open(my $out, ">", "$dest/$file") or die "$file: $!";
        print $out $text; close $out;
      }' "$ROOT" "$src"
  merged="$WORK/$name/all.ts"
  "$BIN/lconvert" -i "${tsfiles[@]}" -o "$merged" || { echo "check-translations: lconvert failed" >&2; exit 2; }
  (cd "$src" && find . \( -name '*.cpp' -o -name '*.h' \) -print >"$WORK/$name/files.txt" &&
     "$BIN/lupdate" -silent -locations absolute -I . "@$WORK/$name/files.txt" -ts "$merged" >"$WORK/$name/lupdate.txt" 2>&1) ||
    { cat "$WORK/$name/lupdate.txt" >&2; echo "check-translations: lupdate failed" >&2; exit 2; }
  # What is left unfinished, as the release tool would count it: one line per entry.
  "$BIN/lconvert" -i "$merged" -no-obsolete -no-finished -of po -o "$WORK/$name/open.po" ||
    { echo "check-translations: lconvert failed" >&2; exit 2; }
  count=$(perl -ne '
      BEGIN { $ref = ""; $ctx = ""; $n = 0 }
      if (/^#: (\S+)/) { $ref = $1; $ref =~ s{^.*?/src/}{}; }
      elsif (/^msgctxt "(.*?)\|?"/) { $ctx = $1; }
      elsif (/^msgid "(.+)"/) { print STDERR "  $ref: $ctx: \"$1\"\n"; $n++; $ref = ""; $ctx = ""; }
      END { print $n }' "$WORK/$name/open.po" 2>"$WORK/$name/open.txt")
  if [ "$count" -gt 0 ]; then
    echo "$name: $count text(s) without a finished Chinese entry in $tsdir:"
    cat "$WORK/$name/open.txt"
    status=1
  else
    echo "$name: every text found has a finished Chinese entry"
  fi
done
exit $status
