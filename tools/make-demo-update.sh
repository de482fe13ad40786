#!/usr/bin/env bash
# Builds a demo release for the content hot update from the demo content as the build makes it
# (BUILD/demo-content: content/ with its bundles):
#   OUT/packaged/  the packaged content of the application (the demo content packed at its version)
#   OUT/update/    the next content version on the "server": the same files and one new one, packed,
#                  with OUT/update/update_control.txt pointing at the folder through a file URL
#                  (or at BASE_URL when given, for a web server serving OUT/update/)
# Usage: tools/make-demo-update.sh OUT QUILLMOOR_PROGRAM DEMO_CONTENT_DIR [BASE_URL]
set -euo pipefail
usage="usage: make-demo-update.sh OUT QUILLMOOR_PROGRAM DEMO_CONTENT_DIR [BASE_URL]"
out=${1:?$usage}
program=${2:?$usage}
content=${3:?$usage}
here=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
base=${4:-file://$out/update}

version=$(tr -d ' \r\n' < "$here/content/version.txt")
IFS=. read -r a b c d <<< "$version"
next="$a.$b.$c.$((d + 1))"

rm -rf "$out/packaged" "$out/update"
mkdir -p "$out/packaged" "$out/update"
cp -R "$content/." "$out/packaged/"
"$program" pack "$out/packaged" --version "$version"

cp -R "$content/." "$out/update/"
mkdir -p "$out/update/lua/update"
printf -- '-- Shipped by the demo content update %s.\nreturn { version = "%s" }\n' "$next" "$next" \
  > "$out/update/lua/update/notice.lua"
"$program" pack "$out/update" --version "$next"
# Android lines 0 and 2 are what the desktop reads; the iOS lines and package addresses complete it.
printf '%s\n%s\n%s\n%s\n\n\n' "$next" "$next" "$base" "$base" > "$out/update/update_control.txt"
echo "demo update: packaged $version in $out/packaged, update $next at $base"
