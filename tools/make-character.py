#!/usr/bin/env python3
"""Writes the demo's animated character: a jointed figure of boxes on a skeleton of twelve bones,
with a blend shape and two looping animations.

    tools/make-character.py OUTPUT

OUTPUT ends in ".glb" (everything inside it) or ".gltf" (the buffer beside it as stem + ".bin").

The figure stands on the origin, about 1.8 high, facing glTF's +Z (the engine's -Z). Each box
follows one bone (shirt, trousers and skin are three primitives of the one skinned mesh). The
head's blend shape "Puff" swells it. The animations:
    Idle  2 s: breathing (the hips rise and fall a little, the chest leans), the arms sway, the
          head puffs up and back (weights, cubic spline)
    Walk  1 s: legs and arms swing in turn, the shins bend, the hips bob twice (linear keys)
Only the standard library is used; the document writer is make-gltf.py's.
"""
import importlib.util
import math
import os
import struct
import sys

here = os.path.dirname(os.path.abspath(__file__))
found = importlib.util.spec_from_file_location("make_gltf", os.path.join(here, "make-gltf.py"))
make_gltf = importlib.util.module_from_spec(found)
found.loader.exec_module(make_gltf)
Writer, FLOAT, UBYTE = make_gltf.Writer, make_gltf.FLOAT, make_gltf.UBYTE

# name, parent, place relative to the parent (no bone is turned at rest)
BONES = [
    ("Hips", None, (0, 0.95, 0)),
    ("Spine", "Hips", (0, 0.12, 0)),
    ("Chest", "Spine", (0, 0.25, 0)),
    ("Head", "Chest", (0, 0.3, 0)),
    ("ArmL", "Chest", (0.24, 0.22, 0)),
    ("ForearmL", "ArmL", (0, -0.3, 0)),
    ("ArmR", "Chest", (-0.24, 0.22, 0)),
    ("ForearmR", "ArmR", (0, -0.3, 0)),
    ("LegL", "Hips", (0.1, -0.05, 0)),
    ("ShinL", "LegL", (0, -0.42, 0)),
    ("LegR", "Hips", (-0.1, -0.05, 0)),
    ("ShinR", "LegR", (0, -0.42, 0)),
]
INDEX = {name: i for i, (name, _, _) in enumerate(BONES)}


def world(name):
    x = y = z = 0.0
    while name:
        _, parent, (dx, dy, dz) = BONES[INDEX[name]]
        x, y, z = x + dx, y + dy, z + dz
        name = parent
    return (x, y, z)


# bone, part (shirt, trousers or skin), box centre relative to the bone, box size
BOXES = [
    ("Hips", "trousers", (0, 0.02, 0), (0.34, 0.16, 0.2)),
    ("Spine", "shirt", (0, 0.12, 0), (0.36, 0.26, 0.2)),
    ("Chest", "shirt", (0, 0.14, 0), (0.44, 0.3, 0.24)),
    ("Head", "skin", (0, 0.14, 0), (0.22, 0.26, 0.22)),
    ("ArmL", "shirt", (0.02, -0.14, 0), (0.11, 0.3, 0.11)),
    ("ForearmL", "skin", (0, -0.15, 0), (0.09, 0.3, 0.09)),
    ("ArmR", "shirt", (-0.02, -0.14, 0), (0.11, 0.3, 0.11)),
    ("ForearmR", "skin", (0, -0.15, 0), (0.09, 0.3, 0.09)),
    ("LegL", "trousers", (0, -0.2, 0), (0.14, 0.42, 0.14)),
    ("ShinL", "trousers", (0, -0.2, 0.02), (0.12, 0.44, 0.16)),
    ("LegR", "trousers", (0, -0.2, 0), (0.14, 0.42, 0.14)),
    ("ShinR", "trousers", (0, -0.2, 0.02), (0.12, 0.44, 0.16)),
]
PARTS = [("shirt", (0.25, 0.45, 0.85, 1)), ("trousers", (0.22, 0.22, 0.3, 1)), ("skin", (0.93, 0.76, 0.6, 1))]

# The six faces of a box: normal, and two edges with u x v = n (counter-clockwise from outside).
FACES = [((1, 0, 0), (0, 0, -1), (0, 1, 0)), ((-1, 0, 0), (0, 0, 1), (0, 1, 0)),
         ((0, 1, 0), (1, 0, 0), (0, 0, -1)), ((0, -1, 0), (1, 0, 0), (0, 0, 1)),
         ((0, 0, 1), (1, 0, 0), (0, 1, 0)), ((0, 0, -1), (-1, 0, 0), (0, 1, 0))]


def box(centre, size):
    """The 24 corners (4 a face, with the face's normal) and 12 triangles of a box."""
    positions, normals, triangles = [], [], []
    half = [s / 2 for s in size]
    for n, u, v in FACES:
        first = len(positions)
        for a, b in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
            positions.append([centre[k] + half[k] * (n[k] + a * u[k] + b * v[k]) for k in range(3)])
            normals.append(list(n))
        triangles += [first, first + 1, first + 2, first, first + 2, first + 3]
    return positions, normals, triangles


def quaternion(axis, degrees):
    s = math.sin(math.radians(degrees) / 2)
    return [axis[0] * s, axis[1] * s, axis[2] * s, math.cos(math.radians(degrees) / 2)]


def figure(w):
    primitives = []
    puff_head = None
    for part, _ in PARTS:
        positions, normals, joints, weights, triangles, puff = [], [], [], [], [], []
        for bone, box_part, centre, size in BOXES:
            if box_part != part:
                continue
            origin = world(bone)
            p, n, t = box([origin[k] + centre[k] for k in range(3)], size)
            triangles += [len(positions) + i for i in t]
            positions += p
            normals += n
            joints += [[INDEX[bone], 0, 0, 0]] * len(p)
            weights += [[1, 0, 0, 0]] * len(p)
            # "Puff" pushes the head's corners out from its centre by a third of its size.
            for corner in p:
                if bone == "Head":
                    puff.append([(corner[k] - origin[k] - centre[k]) * 0.35 for k in range(3)])
                else:
                    puff.append([0, 0, 0])
        attributes = {"POSITION": w.accessor(positions, "VEC3", 3, bounds=True),
                      "NORMAL": w.accessor(normals, "VEC3", 3),
                      "JOINTS_0": w.accessor(joints, "VEC4", 4, UBYTE),
                      "WEIGHTS_0": w.accessor(weights, "VEC4", 4)}
        target = {"POSITION": w.accessor(puff, "VEC3", 3, bounds=True)}
        primitives.append({"attributes": attributes, "indices": w.indices(triangles),
                           "material": [name for name, _ in PARTS].index(part), "targets": [target]})
    w.doc["meshes"] = [{"name": "Figure", "primitives": primitives, "weights": [0],
                        "extras": {"targetNames": ["Puff"]}}]
    w.doc["materials"] = [{"name": name.capitalize(), "pbrMetallicRoughness": {"baseColorFactor": list(colour)}}
                          for name, colour in PARTS]


def skeleton(w):
    nodes = [{"name": "Figure", "mesh": 0, "skin": 0}]
    for name, parent, place in BONES:
        node = {"name": name, "translation": list(place)}
        children = [i + 1 for i, (_, p, _) in enumerate(BONES) if p == name]
        if children:
            node["children"] = children
        nodes.append(node)
    w.doc["nodes"] = nodes
    inverse_binds = []
    for name, _, _ in BONES:
        x, y, z = world(name)
        inverse_binds.append([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -x, -y, -z, 1])
    w.doc["skins"] = [{"name": "FigureSkin", "joints": [i + 1 for i in range(len(BONES))], "skeleton": 1,
                       "inverseBindMatrices": w.accessor(inverse_binds, "MAT4", 16, target=None)}]
    w.doc["scenes"] = [{"nodes": [0, 1]}]
    w.doc["scene"] = 0


class Animation:
    """Collects the channels of one animation, each over its own key times."""

    def __init__(self, w, name):
        self.w, self.doc = w, {"name": name, "samplers": [], "channels": []}

    def channel(self, bone, path, times, values, interpolation="LINEAR"):
        kind, width = {"translation": ("VEC3", 3), "rotation": ("VEC4", 4), "weights": ("SCALAR", 1)}[path]
        sampler = {"input": self.w.accessor(times, "SCALAR", 1, target=None, bounds=False),
                   "output": self.w.accessor(values, kind, width, target=None), "interpolation": interpolation}
        accessor = self.w.doc["accessors"][sampler["input"]]
        accessor["min"], accessor["max"] = [min(times)], [max(times)]  # glTF wants the range of key times
        self.doc["samplers"].append(sampler)
        self.doc["channels"].append({"sampler": len(self.doc["samplers"]) - 1,
                                     "target": {"node": 1 + INDEX[bone] if bone else 0, "path": path}})


def walk(w):
    a = Animation(w, "Walk")
    steps = 16
    times = [i / steps for i in range(steps + 1)]
    phase = [2 * math.pi * t for t in times]
    hips = world("Hips")
    a.channel("Hips", "translation", times, [[hips[0], hips[1] + 0.035 * abs(math.cos(p)) - 0.02, hips[2]] for p in phase])
    # A positive turn about x takes a hanging limb's end backwards (towards -z).
    for side, sign in (("L", 1), ("R", -1)):
        swing = [sign * math.sin(p) for p in phase]  # 1: this side's leg at its most forward
        a.channel("Leg" + side, "rotation", times, [quaternion((1, 0, 0), -28 * s) for s in swing])
        # The knee bends while the leg swings through and is straight when the foot is planted.
        a.channel("Shin" + side, "rotation", times, [quaternion((1, 0, 0), 40 * max(0.0, s)) for s in swing])
        a.channel("Arm" + side, "rotation", times, [quaternion((1, 0, 0), 24 * s) for s in swing])
        a.channel("Forearm" + side, "rotation", times, [quaternion((1, 0, 0), -20 - 8 * s) for s in swing])
    return a.doc


def idle(w):
    a = Animation(w, "Idle")
    steps = 8
    times = [2.0 * i / steps for i in range(steps + 1)]
    phase = [math.pi * t for t in times]
    hips = world("Hips")
    a.channel("Hips", "translation", times, [[hips[0], hips[1] - 0.012 * (1 - math.cos(p)), hips[2]] for p in phase])
    a.channel("Chest", "rotation", times, [quaternion((1, 0, 0), 3 * math.sin(p)) for p in phase])
    for side, sign in (("L", 1), ("R", -1)):
        a.channel("Arm" + side, "rotation", times, [quaternion((0, 0, 1), sign * (6 + 3 * math.sin(p))) for p in phase])
    # The head puffs up and back once a cycle: cubic keys, each in-tangent, value, out-tangent.
    a.channel("", "weights", [0.0, 1.0, 2.0], [0, 0, 0, 0, 0.8, 0, 0, 0, 0], "CUBICSPLINE")
    return a.doc


def main():
    if len(sys.argv) != 2 or not sys.argv[1].endswith((".glb", ".gltf")):
        sys.exit("usage: tools/make-character.py OUTPUT.glb|OUTPUT.gltf")
    w = Writer()
    figure(w)
    skeleton(w)
    w.doc["animations"] = [idle(w), walk(w)]
    w.write(sys.argv[1])


if __name__ == "__main__":
    main()
