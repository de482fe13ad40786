#!/usr/bin/env bash
# Builds a demo release for the content hot update from the repository's content/ folder:
#   OUT/packaged/  the packaged content of the application (content/ packed at its version)
#   OUT/update/    the next content version on the "server": the same files and one new one, packed,
#                  with OUT/update/update_control.txt pointing at the folder through a file URL
#                  (or at BASE_URL when given, for a web server serving OUT/update/)
# Usage: tools/make-demo-update.sh OUT QUILLMOOR_PROGRAM [BASE_URL]
set -euo pipefail
out=${1:?usage: make-demo-update.sh OUT QUILLMOOR_PROGRAM [BASE_URL]}
program=${2:?usage: make-demo-update.sh OUT QUILLMOOR_PROGRAM [BASE_URL]}
here=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
base=${3:-file://$out/update}

version=$(tr -d ' \r\n' < "$here/content/version.txt")
IFS=. read -r a b c d <<< "$version"
next="$a.$b.$c.$((d + 1))"

rm -rf "$out/packaged" "$out/update"
mkdir -p "$out/packaged" "$out/update"
cp -R "$here/content/." "$out/packaged/"
"$program" pack "$out/packaged" --version "$version"

cp -R "$here/content/." "$out/update/"
mkdir -p "$out/update/lua/update"
printf -- '-- Shipped by the demo content update %s.\nreturn { version = "%s" }\n' "$next" "$next" \
  > "$out/update/lua/update/notice.lua"
"$program" pack "$out/update" --version "$next"
# Android lines 0 and 2 are what the desktop reads; the iOS lines and package addresses complete it.
printf '%s\n%s\n%s\n%s\n\n\n' "$next" "$next" "$base" "$base" > "$out/update/update_control.txt"
echo "demo update: packaged $version in $out/packaged, update $next at $base"
