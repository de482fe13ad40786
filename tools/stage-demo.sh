#!/usr/bin/env bash
# Puts the packaged demo content into a data directory the way a first start would find it
# after extraction: DATA/quillmoor/ holds the manifest, the version and the scripts.
# Usage: tools/stage-demo.sh DATA_DIR
set -euo pipefail
data=${1:?usage: stage-demo.sh DATA_DIR}
here=$(cd "$(dirname "$0")/.." && pwd)
rm -rf "$data/quillmoor"
mkdir -p "$data/quillmoor"
cp -R "$here/content/." "$data/quillmoor/"
