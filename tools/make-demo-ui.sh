#!/usr/bin/env bash
# Draws the heroes' avatars of the demo's second screen into content/list/ (Avatar0.png to
# Avatar3.png). They are committed beside the screen's template, and the build bundles the
# folder; run this only to change them. The same tool gives the same bytes.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
python3 - "$here" <<'PY'
import importlib.util, math, os, sys
here = sys.argv[1]
# The PNG writer of the model tool, so every demo texture is drawn the same way.
found = importlib.util.spec_from_file_location("make_gltf", os.path.join(here, "tools", "make-gltf.py"))
make_gltf = importlib.util.module_from_spec(found)
found.loader.exec_module(make_gltf)
png = make_gltf.png

def avatar(skin, hair):
    # A round face on a clear ground: hair on top, two eyes, a smile.
    def pixel(x, y):
        cx, cy, r = 31.5, 33.5, 26.0
        d = math.hypot(x - cx, y - cy)
        if d > r:
            return (0, 0, 0, 0)
        if y < 22 and d > r - 14:
            return hair + (255,)
        if math.hypot(x - 22, y - 30) < 3.5 or math.hypot(x - 41, y - 30) < 3.5:
            return (30, 30, 40, 255)
        if 38 < y < 46 and abs(math.hypot(x - cx, y - 31) - 13) < 2 and y > 40:
            return (150, 50, 50, 255)
        edge = max(0.0, min(1.0, r - d))
        return skin + (int(round(edge * 255)),)
    return png(64, 64, pixel)

looks = [((240, 200, 170), (90, 60, 30)), ((200, 150, 110), (20, 20, 20)),
         ((250, 220, 200), (230, 180, 60)), ((160, 110, 80), (200, 60, 40))]
for i, (skin, hair) in enumerate(looks):
    with open(os.path.join(here, "content", "list", "Avatar%d.png" % i), "wb") as f:
        f.write(avatar(skin, hair))
PY
echo "wrote Avatar0.png to Avatar3.png in content/list/"
