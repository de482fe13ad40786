#!/usr/bin/env bash
# Makes the demo's button click: a short 2.2 kHz blip with a fast decay, drawn by sox, encoded
# as Ogg Vorbis by oggenc and packed as "sounds/buttonClickCommon.ogg" into the demo's sound
# bundle, content/bundles/demo_audio.bundle (a zip archive, as every bundle is). The result is
# committed; run this only to change the sound. Needs sox, vorbis-tools and zip.
# Usage: tools/make-click-sound.sh
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out="$here/content/bundles/demo_audio.bundle"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/sounds"
sox -n -r 44100 -c 1 -b 16 "$work/click.wav" synth 0.05 sine 2200 fade q 0.002 0.05 0.045 vol 0.7
oggenc --quiet --quality 4 -o "$work/sounds/buttonClickCommon.ogg" "$work/click.wav"
rm -f "$out"
(cd "$work" && zip -q -X -r "$out" sounds)
echo "wrote $out"
