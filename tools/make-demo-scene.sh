#!/usr/bin/env bash
# Builds the demo's 3-D scene bundle, content/bundles/demo_scene.bundle, from content/scene/:
# the template, shaders, materials and the character's animator controller as they stand, plus
# the lit model (make-gltf.py), the animated character (make-character.py) and the two textures
# drawn here. Entries are written in a fixed order with fixed times, so the same
# sources give the same bundle.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/tools/make-gltf.py" lit "$work/Crate.glb"
python3 "$here/tools/make-character.py" "$work/Character.glb"
python3 - "$here/content/scene" "$work" "$here/content/bundles/demo_scene.bundle" <<'PY'
import importlib.util, math, os, sys, zipfile
source, work, out = sys.argv[1:4]
# The PNG writer of the model tool, so both draw their textures the same way.
found = importlib.util.spec_from_file_location("make_gltf", os.path.join(os.path.dirname(source), "..", "tools", "make-gltf.py"))
make_gltf = importlib.util.module_from_spec(found)
found.loader.exec_module(make_gltf)
png = make_gltf.png

def spark(x, y):
    # A soft round dot: white, alpha falling off from the centre.
    d = math.hypot(x - 15.5, y - 15.5) / 15.5
    a = max(0.0, 1.0 - d) ** 2
    return (255, 255, 255, int(round(a * 255)))

def terrain(x, y):
    # Grass in checks of two greens, with a darker rim.
    light = ((x // 16) + (y // 16)) % 2 == 0
    g = (96, 150, 70) if light else (78, 128, 58)
    if x < 3 or y < 3 or x > 124 or y > 124:
        g = (52, 88, 40)
    return g + (255,)

files = {
    "Spark.png": png(32, 32, spark),
    "Terrain.png": png(128, 128, terrain),
    "Crate.glb": open(os.path.join(work, "Crate.glb"), "rb").read(),
    "Character.glb": open(os.path.join(work, "Character.glb"), "rb").read(),
}
for name in sorted(os.listdir(source)):
    with open(os.path.join(source, name), "rb") as f:
        files[name] = f.read()
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
    for name in sorted(files):
        info = zipfile.ZipInfo(name, date_time=(2026, 12, 24, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        z.writestr(info, files[name])
PY
echo "wrote content/bundles/demo_scene.bundle"
