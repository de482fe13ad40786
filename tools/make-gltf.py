#!/usr/bin/env python3
"""Writes the demo's glTF models (and the test and fuzz seeds made from them).

    tools/make-gltf.py lit OUTPUT [--steps N]      a bevelled box with normals, UVs, a base colour
                                                   and a checker texture drawn here
    tools/make-gltf.py skinned OUTPUT [--steps N]  a bar of N segments bent by two bones

OUTPUT ending in ".glb" writes the binary container with everything inside it; ending in
".gltf" writes the JSON with its buffer beside it as OUTPUT's stem + ".bin" (and the lit
model's texture as stem + ".png"), as a bundle holds them. Only the standard library is used.
"""
import argparse
import json
import math
import os
import struct
import sys
import zlib

FLOAT, UBYTE, USHORT = 5126, 5121, 5123
ARRAY_BUFFER, ELEMENT_ARRAY_BUFFER = 34962, 34963


def png(width, height, pixel):
    """An RGBA PNG whose pixel(x, y) gives (r, g, b, a), row 0 at the top."""
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


class Writer:
    """Collects buffer views and accessors into one buffer and the document beside it."""

    def __init__(self):
        self.doc = {"asset": {"version": "2.0", "generator": "quillmoor make-gltf.py"}}
        self.bin = bytearray()

    def view(self, data, target=None):
        while len(self.bin) % 4:
            self.bin.append(0)
        view = {"buffer": 0, "byteOffset": len(self.bin), "byteLength": len(data)}
        if target:
            view["target"] = target
        self.bin += data
        self.doc.setdefault("bufferViews", []).append(view)
        return len(self.doc["bufferViews"]) - 1

    def accessor(self, values, kind, width, component=FLOAT, target=ARRAY_BUFFER, bounds=False):
        code = {FLOAT: "f", UBYTE: "B", USHORT: "H"}[component]
        flat = [v for element in values for v in (element if width > 1 else [element])]
        accessor = {"bufferView": self.view(struct.pack("<%d%s" % (len(flat), code), *flat), target),
                    "componentType": component, "count": len(values), "type": kind}
        if bounds:  # glTF wants the box of the positions
            accessor["min"] = [min(v[i] for v in values) for i in range(width)]
            accessor["max"] = [max(v[i] for v in values) for i in range(width)]
        self.doc.setdefault("accessors", []).append(accessor)
        return len(self.doc["accessors"]) - 1

    def indices(self, values):
        return self.accessor(values, "SCALAR", 1, USHORT, ELEMENT_ARRAY_BUFFER)

    def write(self, path, image=None):
        """Writes .glb, or .gltf with the buffer (and image) beside it."""
        stem = os.path.splitext(path)[0]
        if path.endswith(".glb"):
            if image is not None:
                self.doc["images"] = [{"bufferView": self.view(image), "mimeType": "image/png"}]
            doc = json.loads(json.dumps(self.doc))
            doc["buffers"] = [{"byteLength": len(self.bin)}]
            text = json.dumps(doc, separators=(",", ":")).encode()
            text += b" " * (-len(text) % 4)
            data = bytes(self.bin) + b"\0" * (-len(self.bin) % 4)
            out = struct.pack("<4sII", b"glTF", 2, 12 + 8 + len(text) + 8 + len(data))
            out += struct.pack("<I4s", len(text), b"JSON") + text + struct.pack("<I4s", len(data), b"BIN\0") + data
            with open(path, "wb") as f:
                f.write(out)
        elif path.endswith(".gltf"):
            doc = json.loads(json.dumps(self.doc))
            name = os.path.basename(stem)
            doc["buffers"] = [{"byteLength": len(self.bin), "uri": name + ".bin"}]
            if image is not None:
                doc["images"] = [{"uri": name + ".png"}]
                with open(stem + ".png", "wb") as f:
                    f.write(image)
            with open(stem + ".bin", "wb") as f:
                f.write(self.bin)
            with open(path, "w") as f:
                json.dump(doc, f, indent=1)
        else:
            sys.exit("make-gltf.py: OUTPUT must end in .glb or .gltf")


def normalized(v):
    length = math.sqrt(sum(c * c for c in v))
    return [c / length for c in v] if length else list(v)


def bevelled_box(steps=8, radius=0.25):
    """A unit box (-0.5..0.5) whose edges and corners are rounded with `radius`: each face a grid
    of steps x steps quads, its points pulled onto the rounded surface."""
    positions, normals, uvs, triangles = [], [], [], []
    inner = 0.5 - radius
    faces = [((1, 0, 0), (0, 0, -1), (0, 1, 0)), ((-1, 0, 0), (0, 0, 1), (0, 1, 0)),
             ((0, 1, 0), (1, 0, 0), (0, 0, -1)), ((0, -1, 0), (1, 0, 0), (0, 0, 1)),
             ((0, 0, 1), (1, 0, 0), (0, 1, 0)), ((0, 0, -1), (-1, 0, 0), (0, 1, 0))]
    for n, u, v in faces:  # u x v = n: counter-clockwise seen from outside, as glTF's fronts are
        first = len(positions)
        for j in range(steps + 1):
            for i in range(steps + 1):
                s, t = i / steps - 0.5, j / steps - 0.5
                p = [0.5 * n[k] + s * u[k] + t * v[k] for k in range(3)]
                core = [max(-inner, min(inner, c)) for c in p]
                out = normalized([p[k] - core[k] for k in range(3)])
                positions.append([core[k] + radius * out[k] for k in range(3)])
                normals.append(out)
                uvs.append([i / steps, 1 - j / steps])  # glTF's v runs down the image
        for j in range(steps):
            for i in range(steps):
                a = first + j * (steps + 1) + i
                b, c, d = a + 1, a + steps + 2, a + steps + 1
                triangles += [a, b, c, a, c, d]
    return positions, normals, uvs, triangles


def lit(path, steps):
    w = Writer()
    positions, normals, uvs, triangles = bevelled_box(steps)
    attributes = {"POSITION": w.accessor(positions, "VEC3", 3, bounds=True),
                  "NORMAL": w.accessor(normals, "VEC3", 3), "TEXCOORD_0": w.accessor(uvs, "VEC2", 2)}
    w.doc["meshes"] = [{"name": "BevelBox", "primitives": [
        {"attributes": attributes, "indices": w.indices(triangles), "material": 0}]}]
    w.doc["materials"] = [{"name": "BevelBoxMaterial", "pbrMetallicRoughness": {
        "baseColorFactor": [0.95, 0.75, 0.45, 1.0], "baseColorTexture": {"index": 0}}}]
    w.doc["textures"] = [{"source": 0}]
    w.doc["nodes"] = [{"name": "BevelBox", "mesh": 0}]
    w.doc["scenes"] = [{"nodes": [0]}]
    w.doc["scene"] = 0
    checker = png(64, 64, lambda x, y: (255, 255, 255, 255) if (x // 8 + y // 8) % 2 else (170, 120, 90, 255))
    w.write(path, checker)


def skinned(path, steps, half=0.1, length=2.0):
    """A square bar standing on the origin, length high in `steps` segments, bound to a root bone
    at its foot and a tip bone at its middle; the upper half follows the tip bone."""
    segments = steps
    w = Writer()
    positions, normals, joints, weights, triangles = [], [], [], [], []
    sides = [((1, 0, 0), (0, 0, -1)), ((0, 0, -1), (-1, 0, 0)), ((-1, 0, 0), (0, 0, 1)), ((0, 0, 1), (1, 0, 0))]
    for n, u in sides:  # each side its own vertices, for flat normals
        first = len(positions)
        for ring in range(segments + 1):
            y = length * ring / segments
            tip = min(1.0, max(0.0, (y - length * 0.25) / (length * 0.5)))
            for edge in (-1, 1):
                positions.append([n[k] * half + u[k] * half * edge for k in range(3)])
                positions[-1][1] = y
                normals.append(list(n))
                joints.append([0, 1, 0, 0])
                weights.append([1 - tip, tip, 0, 0])
        for ring in range(segments):
            a = first + ring * 2
            triangles += [a, a + 1, a + 3, a, a + 3, a + 2]
    attributes = {"POSITION": w.accessor(positions, "VEC3", 3, bounds=True), "NORMAL": w.accessor(normals, "VEC3", 3),
                  "JOINTS_0": w.accessor(joints, "VEC4", 4, UBYTE), "WEIGHTS_0": w.accessor(weights, "VEC4", 4)}
    w.doc["meshes"] = [{"name": "Bar", "primitives": [
        {"attributes": attributes, "indices": w.indices(triangles), "material": 0}]}]
    w.doc["materials"] = [{"name": "BarMaterial", "pbrMetallicRoughness": {"baseColorFactor": [0.3, 0.6, 0.9, 1.0]}}]
    middle = length / 2
    # Column-major inverse bind matrices: the root bone at the origin, the tip bone at the middle.
    inverse_binds = [[1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1],
                     [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -middle, 0, 1]]
    w.doc["skins"] = [{"name": "BarSkin", "joints": [1, 2], "skeleton": 1,
                       "inverseBindMatrices": w.accessor(inverse_binds, "MAT4", 16, target=None)}]
    w.doc["nodes"] = [{"name": "Bar", "mesh": 0, "skin": 0},
                      {"name": "Root", "children": [2]},
                      {"name": "Tip", "translation": [0, middle, 0]}]
    w.doc["scenes"] = [{"nodes": [0, 1]}]
    w.doc["scene"] = 0
    w.write(path)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("model", choices=["lit", "skinned"])
    parser.add_argument("output", help="a .glb or .gltf path")
    parser.add_argument("--steps", type=int, default=None,
                        help="quads along a box face's edge (default 8) or segments of the bar (default 4)")
    args = parser.parse_args()
    if args.steps is not None and args.steps < 1:
        sys.exit("make-gltf.py: --steps must be at least 1")
    if args.model == "lit":
        lit(args.output, args.steps or 8)
    else:
        skinned(args.output, args.steps or 4)


if __name__ == "__main__":
    main()
