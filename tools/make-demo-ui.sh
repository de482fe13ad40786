#!/usr/bin/env bash
# Builds the demo's screen bundles from their readable sources: content/bundles/demo_ui.bundle
# holds content/ui/ as written (the first screen), content/bundles/demo_list.bundle holds
# content/list/ as written (the second screen: the hero list and its tabs) plus the heroes'
# avatars drawn here. Entries are written in a fixed order with fixed times, so the same sources
# give the same bundles.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
python3 - "$here" <<'PY'
import importlib.util, math, os, sys, zipfile
here = sys.argv[1]
# The PNG writer of the model tool, so both draw their textures the same way.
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

def bundle(out, files):
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for name in sorted(files):
            info = zipfile.ZipInfo(name, date_time=(2026, 12, 24, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, files[name])

def sources(folder):
    path = os.path.join(here, "content", folder)
    return {name: open(os.path.join(path, name), "rb").read() for name in sorted(os.listdir(path))}

bundle(os.path.join(here, "content", "bundles", "demo_ui.bundle"), sources("ui"))
heroes = sources("list")
looks = [((240, 200, 170), (90, 60, 30)), ((200, 150, 110), (20, 20, 20)),
         ((250, 220, 200), (230, 180, 60)), ((160, 110, 80), (200, 60, 40))]
for i, (skin, hair) in enumerate(looks):
    heroes["Avatar%d.png" % i] = avatar(skin, hair)
bundle(os.path.join(here, "content", "bundles", "demo_list.bundle"), heroes)
PY
echo "wrote content/bundles/demo_ui.bundle and content/bundles/demo_list.bundle"
