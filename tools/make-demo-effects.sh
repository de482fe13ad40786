#!/usr/bin/env bash
# Builds the bundle of the demo's guide-mask effects, content/bundles/demo_effects.bundle, from
# content/effects/: the templates, the hollow shader and the materials as they stand, plus the
# particles' soft dot drawn here. Entries are written in a fixed order with fixed times, so the
# same sources give the same bundle.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
python3 - "$here/content/effects" "$here/tools/make-gltf.py" "$here/content/bundles/demo_effects.bundle" <<'PY'
import importlib.util, math, os, sys, zipfile
source, tool, out = sys.argv[1:4]
# The PNG writer of the model tool, so every demo texture is drawn the same way.
found = importlib.util.spec_from_file_location("make_gltf", tool)
make_gltf = importlib.util.module_from_spec(found)
found.loader.exec_module(make_gltf)

def dot(x, y):
    # White, its alpha falling off from the centre.
    d = math.hypot(x - 15.5, y - 15.5) / 15.5
    return (255, 255, 255, int(round(max(0.0, 1.0 - d) * 255)))

files = {"UISpark.png": make_gltf.png(32, 32, dot)}
for name in sorted(os.listdir(source)):
    with open(os.path.join(source, name), "rb") as f:
        files[name] = f.read()
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
    for name in sorted(files):
        info = zipfile.ZipInfo(name, date_time=(2026, 12, 24, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        z.writestr(info, files[name])
PY
echo "wrote content/bundles/demo_effects.bundle"
