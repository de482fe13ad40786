#!/usr/bin/env bash
# Makes the demo's button click, content/audio/sounds/buttonClickCommon.ogg: a short 2.2 kHz blip
# with a fast decay, drawn by sox and encoded as Ogg Vorbis by oggenc. The result is committed and
# the build bundles content/audio/ as the demo's sound bundle; run this only to change the sound.
# Needs sox and vorbis-tools.
# Usage: tools/make-click-sound.sh
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out="$here/content/audio/sounds/buttonClickCommon.ogg"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$(dirname "$out")"
sox -n -r 44100 -c 1 -b 16 "$work/click.wav" synth 0.05 sine 2200 fade q 0.002 0.05 0.045 vol 0.7
oggenc --quiet --quality 4 -o "$out" "$work/click.wav"
echo "wrote $out"
