#!/usr/bin/env python3
"""Sizes of the built asset folder: bytes on disk in total, and per scene the memory its
textures take once decoded (width * height * 4 bytes for every PNG that the scene's
sprites, materials and particles name). Exits 1 when a budget is exceeded or a scene
names a picture that is not in the folder and --require-pictures is given (otherwise
such pictures are listed as warnings: the scene then draws its fallback shapes).

usage: asset_report.py ASSETS_DIR [--total-budget-mb N] [--scene-budget-mb N] [--require-pictures]
"""
import argparse
import json
import os
import struct
import sys

MB = 1024 * 1024
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def folder_bytes(root):
    """Bytes on disk per top-level entry of `root` (links followed) and the file count."""
    sizes = {}
    for entry in sorted(os.listdir(root)):
        path = os.path.join(root, entry)
        total, count = 0, 0
        if os.path.isdir(path):
            for folder, _, files in os.walk(path, followlinks=True):
                for f in files:
                    total += os.path.getsize(os.path.join(folder, f))
                    count += 1
        else:
            total, count = os.path.getsize(path), 1
        sizes[entry] = (total, count)
    return sizes


def read_json(path):
    try:
        with open(path) as f:
            return json.load(f)
    except (OSError, json.JSONDecodeError) as e:
        sys.exit(f"error: {path}: {e}")


def png_size(path):
    """(width, height) from the PNG header; raises ValueError for anything else."""
    with open(path, "rb") as f:
        head = f.read(24)
    if len(head) < 24 or head[:8] != PNG_SIGNATURE or head[12:16] != b"IHDR":
        raise ValueError(f"{path}: not a PNG file")
    return struct.unpack(">II", head[16:24])


def scene_pictures(scene):
    """Every PNG path (relative to the asset folder) that a scene file names."""
    names = set()
    for sprites in scene.get("collections", {}).values():
        names.update(s["image"] for s in sprites if s.get("image"))
    names.update(m["texture"] for m in scene.get("materials", {}).values() if m.get("texture"))
    stack = list(scene.get("objects", []))
    while stack:
        obj = stack.pop()
        image = obj.get("particles", {}).get("image")
        if image:
            names.add(image)
        stack.extend(obj.get("children", []))
    return sorted(names)


def mb(n):
    return f"{n / MB:6.2f} MB"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("assets", help="the built asset folder, e.g. build/dev/assets")
    ap.add_argument("--total-budget-mb", type=float, default=12)
    ap.add_argument("--scene-budget-mb", type=float, default=16)
    ap.add_argument("--require-pictures", action="store_true",
                    help="a picture named by a scene but not built is an error")
    a = ap.parse_args()

    problems, missing = [], []
    sizes = folder_bytes(a.assets)
    total = sum(b for b, _ in sizes.values())
    print(f"Built assets in {a.assets}: {mb(total)} on disk (budget {a.total_budget_mb:g} MB)")
    for entry, (b, count) in sizes.items():
        print(f"  {entry:<10} {mb(b)}  {count} files")
    if total > a.total_budget_mb * MB:
        problems.append(f"built assets take {mb(total).strip()}, over {a.total_budget_mb:g} MB")

    build = read_json(os.path.join(a.assets, "scenes", "build.json"))
    print(f"Textures per scene, decoded (budget {a.scene_budget_mb:g} MB each):")
    for entry in build["scenes"]:
        scene = read_json(os.path.join(a.assets, entry["file"]))
        texture_bytes, pictures = 0, scene_pictures(scene)
        for rel in pictures:
            path = os.path.join(a.assets, rel)
            if not os.path.isfile(path):
                missing.append(f"{entry['file']}: picture {rel} is not in the asset folder")
                continue
            try:
                w, h = png_size(path)
            except ValueError as e:
                problems.append(str(e))
                continue
            texture_bytes += w * h * 4
        print(f"  {entry['name']:<10} {mb(texture_bytes)}  {len(pictures)} pictures")
        if texture_bytes > a.scene_budget_mb * MB:
            problems.append(f"scene {entry['name']}: textures take {mb(texture_bytes).strip()}, "
                            f"over {a.scene_budget_mb:g} MB")

    if a.require_pictures:
        problems += missing
    else:
        for m in missing:
            print(f"warning: {m}", file=sys.stderr)
    for p in problems:
        print(f"error: {p}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
