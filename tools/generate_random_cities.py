#!/usr/bin/env python3
"""Writes random valid city stages, for testing the road and the demolition on maps nobody drew.

Each city is a square grid of 6 to 40 cells per side round an empty centre (odd and even sides), with
0 to 60 % of its other cells empty: scattered holes, clustered parks, or whole sparse districts. Its
breakables come from content/breakables.json, a random theme's kinds: a mix, a single kind, or mostly
coin objects. The same seed always gives the same cities. The output folder gets a copy of the
breakables file and a stages/ folder, so the game's own tools read it as they read content/:

    python3 tools/generate_random_cities.py --out DIR [--count N] [--seed S] [--first K]
    build/debug/demolition --rehearse DIR/stages/*.json

--first K numbers the cities from K, so several runs of one seed can share out a long list.
"""

import argparse
import json
import os
import random
import shutil

THEMES = ["Plain", "Set1", "Set2", "Set3", "Set4", "Set5"]
# Map characters for kinds: anything visible but the empty cell '.'.
CHARS = [c for c in "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"]
HOLE_STYLES = ["scattered", "clusters", "districts", "mixed"]
KIND_STYLES = ["mixed", "single", "coins"]


def theme_kinds(kinds, theme):
    """Ids a stage of the theme may use: its own set's kinds, the plain trees and stones, the coins."""
    plain_nature = [k["id"] for k in kinds if k["id"].startswith(("tree_", "stone_"))]
    coins = [k["id"] for k in kinds if k["coin"]]
    if theme == "Plain":
        own = [k["id"] for k in kinds if k["id"].startswith("building_")]
    else:
        own = [k["id"] for k in kinds if k["id"].startswith(theme.lower() + "_")]
    return own, plain_nature, coins


def centre_bounds(centre):
    """Cell bounds of the centre square (x range, y range), as the game lays it out."""
    h = centre // 2
    if centre % 2 == 0:
        return (-h, h - 1), (-h, h - 1)
    return (-h, h), (-h - 1, h - 1)


def geometry(rng):
    side = rng.randint(6, 40)
    centres = [c for c in range(4, side - 1) if (side - c) % 2 == 0]
    # Small centres are the common case; a few large ones leave only a ring or two.
    weights = [1.0 / (1 + i) for i in range(len(centres))]
    return side, rng.choices(centres, weights)[0]


def holes(rng, side, in_centre, fraction, style):
    """The set of (row, column) cells outside the centre left empty, about `fraction` of them."""
    cells = [(r, c) for r in range(side) for c in range(side) if not in_centre(r, c)]
    want = int(round(fraction * len(cells)))
    empty = set()
    if style == "mixed":
        style = rng.choice(HOLE_STYLES[:3])
    if style == "scattered":
        empty.update(rng.sample(cells, want))
    elif style == "clusters":
        while len(empty) < want:
            r0, c0 = rng.choice(cells)
            radius = rng.randint(1, max(1, side // 6))
            for r in range(r0 - radius, r0 + radius + 1):
                for c in range(c0 - radius, c0 + radius + 1):
                    if 0 <= r < side and 0 <= c < side and not in_centre(r, c) and len(empty) < want:
                        if abs(r - r0) + abs(c - c0) <= radius + rng.randint(0, 1):
                            empty.add((r, c))
    else:  # districts: blocks of the city are sparse, the rest full
        block = rng.randint(3, max(3, side // 3))
        blocks = {(r // block, c // block) for r, c in cells}
        sparse = set(rng.sample(sorted(blocks), max(1, len(blocks) // 2)))
        in_sparse = [cell for cell in cells if (cell[0] // block, cell[1] // block) in sparse]
        rng.shuffle(in_sparse)
        empty.update(in_sparse[:want])
        rest = [cell for cell in cells if cell not in empty]
        empty.update(rng.sample(rest, max(0, want - len(empty))))
    return empty


def city(rng, kinds, index):
    side, centre = geometry(rng)
    rings = (side - centre) // 2
    (cx0, cx1), (cy0, cy1) = centre_bounds(centre)
    x_min, y_max = cx0 - rings, cy1 + rings

    def in_centre(r, c):
        x, y = x_min + c, y_max - r
        return cx0 <= x <= cx1 and cy0 <= y <= cy1

    theme = rng.choice(THEMES)
    own, nature, coins = theme_kinds(kinds, theme)
    kind_style = rng.choice(KIND_STYLES)
    if kind_style == "single":
        palette, weights = [rng.choice(own + nature + coins)], [1]
    elif kind_style == "coins":
        palette = coins + rng.sample(own, min(2, len(own)))
        weights = [8] * len(coins) + [1] * (len(palette) - len(coins))
    else:
        palette = rng.sample(own, min(len(own), rng.randint(1, 6))) + rng.sample(nature, 2) + coins
        weights = [1] * len(palette)

    hole_style = rng.choice(HOLE_STYLES)
    fraction = rng.uniform(0, 0.6)
    empty = holes(rng, side, in_centre, fraction, hole_style)
    chars = {kind: CHARS[i] for i, kind in enumerate(sorted(set(palette)))}
    rows = []
    for r in range(side):
        row = []
        for c in range(side):
            if in_centre(r, c) or (r, c) in empty:
                row.append(".")
            else:
                row.append(chars[rng.choices(palette, weights)[0]])
        rows.append("".join(row))
    used = {kind for kind in chars if chars[kind] in "".join(rows)}
    return {
        "name": f"Random {index} ({side}/{centre}, {hole_style} {round(fraction * 100)} % empty, {kind_style})",
        "theme": theme,
        "gridSide": side,
        "centreSide": centre,
        "legend": {chars[kind]: kind for kind in sorted(used, key=lambda k: chars[k])},
        "map": rows,
        "levelGridData": {
            "name": f"Random{index}_LayerData",
            "gridLayerData": [
                {"layerIndex": layer, "maxHealthMultiplier": 1.0, "collectableAmountMultiplier": 1.0}
                for layer in sorted({1, rings})
            ],
        },
    }


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True, help="folder to write breakables.json and stages/ into")
    parser.add_argument("--count", type=int, default=200)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--first", type=int, default=0, help="number of the first city written")
    parser.add_argument("--content", default=os.path.join(here, "..", "content"))
    args = parser.parse_args()

    catalog = os.path.join(args.content, "breakables.json")
    with open(catalog, encoding="utf-8") as f:
        kinds = json.load(f)["kinds"]
    os.makedirs(os.path.join(args.out, "stages"), exist_ok=True)
    shutil.copyfile(catalog, os.path.join(args.out, "breakables.json"))
    for index in range(args.first, args.first + args.count):
        # One random stream per city, so city k is the same whichever range it is written in.
        rng = random.Random(f"{args.seed}:{index}")
        path = os.path.join(args.out, "stages", f"city_{index:04d}.json")
        with open(path, "w", encoding="utf-8") as out:
            json.dump(city(rng, kinds, index), out, indent=2)
            out.write("\n")


if __name__ == "__main__":
    main()
