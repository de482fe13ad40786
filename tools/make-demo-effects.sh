#!/usr/bin/env bash
# Draws the particles' soft dot of the demo's guide-mask effects, content/effects/UISpark.png. It
# is committed beside the templates, the hollow shader and the materials, and the build bundles
# the folder; run this only to change it. The same tool gives the same bytes.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
python3 - "$here/tools/make-gltf.py" "$here/content/effects/UISpark.png" <<'PY'
import importlib.util, math, sys
tool, out = sys.argv[1:3]
# The PNG writer of the model tool, so every demo texture is drawn the same way.
found = importlib.util.spec_from_file_location("make_gltf", tool)
make_gltf = importlib.util.module_from_spec(found)
found.loader.exec_module(make_gltf)

def dot(x, y):
    # White, its alpha falling off from the centre.
    d = math.hypot(x - 15.5, y - 15.5) / 15.5
    return (255, 255, 255, int(round(max(0.0, 1.0 - d) * 255)))

with open(out, "wb") as f:
    f.write(make_gltf.png(32, 32, dot))
PY
echo "wrote content/effects/UISpark.png"
