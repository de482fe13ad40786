#!/usr/bin/env bash
# Draws the made sources of the demo's 3-D scene bundle into content/scene/: the lit model
# (make-gltf.py), the animated character (make-character.py) and the two textures drawn here.
# They are committed beside the template, shaders and materials, and the build bundles the folder;
# run this only to change them. The same tools give the same bytes.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
scene="$here/content/scene"
python3 "$here/tools/make-gltf.py" lit "$scene/Crate.glb"
python3 "$here/tools/make-character.py" "$scene/Character.glb"
python3 - "$here/tools/make-gltf.py" "$scene" <<'PY'
import importlib.util, math, os, sys
tool, scene = sys.argv[1:3]
# The PNG writer of the model tool, so every demo texture is drawn the same way.
found = importlib.util.spec_from_file_location("make_gltf", tool)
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

for name, data in (("Spark.png", png(32, 32, spark)), ("Terrain.png", png(128, 128, terrain))):
    with open(os.path.join(scene, name), "wb") as f:
        f.write(data)
PY
echo "wrote Crate.glb, Character.glb, Spark.png and Terrain.png in content/scene/"
