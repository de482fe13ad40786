#!/usr/bin/env bash
# Puts the demo content as the build makes it (BUILD/demo-content: the scripts, their bundles and
# the manifest) into a data directory the way a first start would find it after extraction:
# DATA/quillmoor/ holds the manifest, the version, the scripts and the bundles.
# Usage: tools/stage-demo.sh DATA_DIR DEMO_CONTENT_DIR
set -euo pipefail
usage="usage: stage-demo.sh DATA_DIR DEMO_CONTENT_DIR"
data=${1:?$usage}
content=${2:?$usage}
rm -rf "$data/quillmoor"
mkdir -p "$data/quillmoor"
cp -R "$content/." "$data/quillmoor/"
