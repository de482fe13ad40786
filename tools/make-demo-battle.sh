#!/usr/bin/env bash
# Builds the demo's battle bundle, content/bundles/demo_battle.bundle, from content/battle/ (the
# arena's template and its effect materials, as they stand), the unit and after-image shaders and
# the unit's material of content/scene/, and the spark texture drawn here. Entries are written in
# a fixed order with fixed times, so the same sources give the same bundle.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
python3 - "$here" "$here/content/bundles/demo_battle.bundle" <<'PY'
import importlib.util, math, os, sys, zipfile
root, out = sys.argv[1:3]
# The PNG writer of the model tool, so every demo texture is drawn the same way.
found = importlib.util.spec_from_file_location("make_gltf", os.path.join(root, "tools", "make-gltf.py"))
make_gltf = importlib.util.module_from_spec(found)
found.loader.exec_module(make_gltf)

def spark(x, y):
    # A soft round dot: white, alpha falling off from the centre.
    d = math.hypot(x - 15.5, y - 15.5) / 15.5
    return (255, 255, 255, int(round(max(0.0, 1.0 - d) ** 2 * 255)))

files = {"Spark.png": make_gltf.png(32, 32, spark)}
battle = os.path.join(root, "content", "battle")
for name in sorted(os.listdir(battle)):
    with open(os.path.join(battle, name), "rb") as f:
        files[name] = f.read()
for name in ("Unit.glsl", "EUnlitOutline.glsl", "Unit.mat"):
    with open(os.path.join(root, "content", "scene", name), "rb") as f:
        files[name] = f.read()
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
    for name in sorted(files):
        info = zipfile.ZipInfo(name, date_time=(2026, 12, 24, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        z.writestr(info, files[name])
PY
echo "wrote content/bundles/demo_battle.bundle"
