#!/usr/bin/env python3
"""Writes content/breakables.json and the city maps of content/stages/.

The maps are laid out like small cities: a street plan of tree-lined boulevards with stone roundabouts
at the crossings, blocks of one or two building kinds between them, a few parks and plazas, and rare
coin objects. Output is deterministic (a fixed seed per stage), so re-running it changes nothing unless
this script changes. The game reads only the JSON files; edit them by hand freely, or change this script
and run it again (which overwrites them):

    python3 tools/generate_stages.py [--content DIR]
"""

import argparse
import json
import math
import os
import random

# --- Breakable kinds -------------------------------------------------------------------------------

PLAIN_BUILDINGS = [
    ("building_blue", "BuildingBlue"),
    ("building_brown", "BuildingBrown"),
    ("building_brown_dark", "BuildingBrownDark"),
    ("building_green", "BuildingGreen"),
    ("building_orange", "BuildingOrange"),
    ("building_orange_dungeon", "BuildingOrangeDungeon"),
    ("building_purple_blue", "BuildingPurpleBlue"),
    ("building_purple", "BuildingPurple"),
    ("building_red_claret", "BuildingRedClaret"),
    ("building_red", "BuildingRed"),
]
PLAIN_TREES = [
    ("tree_blue", "TreeBlue"),
    ("tree_green", "TreeGreen"),
    ("tree_turquoise", "TreeTurqoise"),  # the debris type keeps its historical spelling
    ("tree_yellow", "TreeYellow"),
]
PLAIN_STONES = [
    ("stone_brown", "StoneBrown"),
    ("stone_gray", "StoneGray"),
    ("stone_green", "StoneGreen"),
    ("stone_yellow", "StoneYellow"),
]

# Health of the n-th building of a set before the set's own scaling: a mix of small and tall houses.
BUILDING_HEALTH = [30, 36, 42, 48, 54, 60, 40, 50, 34, 58]


def set_scale(set_index):
    """Later sets are tougher: their stages come later, when the car hits harder."""
    return 1 + 0.35 * set_index


def building(kind_id, debris, set_index, n):
    return {
        "id": kind_id,
        "maxHealth": round(BUILDING_HEALTH[n % len(BUILDING_HEALTH)] * set_scale(set_index)),
        "collectableAmount": 8 + (n * 3) % 7,
        "collectablePrice": 2 + set_index + n % 3,
        "collectableType": debris,
        "damageStages": 4 if n % 2 == 0 else 3,
        "rotateTowardsCenter": True,
        "canRotateDiagonal": n % 3 == 0,
        "updateRotationOnPieceRemoval": False,
        "minRandomAngle": 0,
        "maxRandomAngle": 0,
        "coin": False,
    }


def tree(kind_id, debris, set_index, n):
    # Any turn suits a tree; a new one after each stage change makes a hit tree sway.
    return {
        "id": kind_id,
        "maxHealth": round((8 + 2 * n) * set_scale(set_index)),
        "collectableAmount": 3 + n % 2,
        "collectablePrice": 1 + set_index // 2,
        "collectableType": debris,
        "damageStages": 2,
        "rotateTowardsCenter": False,
        "canRotateDiagonal": False,
        "updateRotationOnPieceRemoval": True,
        "minRandomAngle": 0,
        "maxRandomAngle": 360,
        "coin": False,
    }


def stone(kind_id, debris, set_index, n, jitter=15):
    # A small symmetric range keeps the random quarter turns, with a little jitter on top.
    return {
        "id": kind_id,
        "maxHealth": round((12 + 2 * n) * set_scale(set_index)),
        "collectableAmount": 4 + n % 3,
        "collectablePrice": 1 + (set_index + 1) // 2,
        "collectableType": debris,
        "damageStages": 3,
        "rotateTowardsCenter": False,
        "canRotateDiagonal": False,
        "updateRotationOnPieceRemoval": True,
        "minRandomAngle": -jitter,
        "maxRandomAngle": jitter,
        "coin": False,
    }


def coin(kind_id, health, price, stages, faces_centre):
    return {
        "id": kind_id,
        "maxHealth": health,
        "collectableAmount": 10,
        "collectablePrice": price,
        "collectableType": "StoneYellow",
        "damageStages": stages,
        "rotateTowardsCenter": faces_centre,
        "canRotateDiagonal": faces_centre,
        "updateRotationOnPieceRemoval": False,
        "minRandomAngle": 0,
        "maxRandomAngle": 0 if faces_centre else 360,
        "coin": True,
    }


def breakable_kinds():
    kinds = []
    kinds += [building(k, d, 0, n) for n, (k, d) in enumerate(PLAIN_BUILDINGS)]
    kinds += [tree(k, d, 0, n) for n, (k, d) in enumerate(PLAIN_TREES)]
    kinds += [stone(k, d, 0, n) for n, (k, d) in enumerate(PLAIN_STONES)]
    for s in range(1, 6):
        kinds += [building(f"set{s}_building_{n + 1}", f"Set{s}_Building{n + 1}", s, n) for n in range(8)]
        if s == 2:
            kinds.append(stone("set2_cactus", "Set2_Cactus", s, 0, jitter=25))
            kinds.append(stone("set2_rock", "Set2_Rock", s, 2))
        if s == 3:
            kinds.append(stone("set3_stone", "StoneLightYellow", s, 1))
        if s in (4, 5):
            kinds.append(tree(f"set{s}_tree", f"Set{s}_Tree", s, 1))
            kinds.append(stone(f"set{s}_rock", f"Set{s}_Rock", s, 2))
    kinds.append(coin("coin_crystal", 40, 5, 3, False))
    kinds.append(coin("coin_vault", 90, 12, 4, True))
    return kinds


# --- Stages ----------------------------------------------------------------------------------------

BUILDING_CHARS = "ABCDEFGHIJ"


def set_buildings(set_index):
    if set_index == 0:
        return [k for k, _ in PLAIN_BUILDINGS]
    return [f"set{set_index}_building_{n + 1}" for n in range(8)]


# name, theme, grid side, centre side, trees, stones, block pitch, seed
# The sides set the pace: each city takes longer than the one before, at most about 1.5 times as long
# (tools/balance_report measures it).
STAGES = [
    ("01_harbour_blocks", "Harbour Blocks", 0, 13, 5,
     ["tree_green", "tree_yellow"], ["stone_gray", "stone_brown"], 4, 11),
    ("02_brick_quarter", "Brick Quarter", 1, 16, 4,
     ["tree_green", "tree_blue"], ["stone_gray"], 5, 22),
    ("03_desert_springs", "Desert Springs", 2, 21, 5,
     ["set2_cactus"], ["set2_rock", "stone_yellow"], 5, 33),
    ("04_sandstone_terraces", "Sandstone Terraces", 3, 25, 7,
     ["tree_turquoise", "tree_green"], ["set3_stone"], 5, 44),
    ("05_pine_hills", "Pine Hills", 4, 29, 7,
     ["set4_tree", "tree_green"], ["set4_rock", "stone_green"], 5, 55),
    ("06_neon_heights", "Neon Heights", 5, 36, 8,
     ["set5_tree", "tree_blue"], ["set5_rock", "stone_gray"], 6, 66),
]

THEMES = ["Plain", "Set1", "Set2", "Set3", "Set4", "Set5"]


def centre_bounds(centre):
    """Cell bounds of the centre square (x range, y range), as the game lays it out."""
    h = centre // 2
    if centre % 2 == 0:
        return (-h, h - 1), (-h, h - 1)
    return (-h, h), (-h - 1, h - 1)


def layer_table(name, rings):
    """Entries at the first ring and at about a quarter, half, three quarters and all of the way out."""
    layers = sorted({1, max(1, math.ceil(rings * 0.25)), max(1, math.ceil(rings * 0.5)),
                     max(1, math.ceil(rings * 0.75)), rings})
    return {
        "name": name,
        "gridLayerData": [
            {
                "layerIndex": layer,
                "maxHealthMultiplier": round(1 + 0.12 * (layer - 1), 2),
                "collectableAmountMultiplier": round(1 + 0.06 * (layer - 1), 2),
            }
            for layer in layers
        ],
    }


def city_map(side, centre, buildings, trees, stones, pitch, rng):
    """Rows of kind ids (None for empty) for a city of `side` cells round an empty centre."""
    rings = (side - centre) // 2
    (cx0, cx1), (cy0, cy1) = centre_bounds(centre)
    x_min, y_max = cx0 - rings, cy1 + rings
    grid = [[None] * side for _ in range(side)]

    offset_x, offset_y = rng.randrange(pitch), rng.randrange(pitch)

    def street_col(c):
        return (c + offset_x) % pitch == 0

    def street_row(r):
        return (r + offset_y) % pitch == 0

    # Boulevards: one tree kind per street, stones where streets cross.
    col_tree = {c: rng.choice(trees) for c in range(side)}
    row_tree = {r: rng.choice(trees) for r in range(side)}
    for r in range(side):
        for c in range(side):
            if street_row(r) and street_col(c):
                grid[r][c] = stones[0]
            elif street_col(c):
                grid[r][c] = col_tree[c]
            elif street_row(r):
                grid[r][c] = row_tree[r]

    # Blocks: the rectangles between streets.
    def runs(is_street):
        spans, start = [], None
        for i in range(side + 1):
            inside = i < side and not is_street(i)
            if inside and start is None:
                start = i
            if not inside and start is not None:
                spans.append((start, i))
                start = None
        return spans

    for r0, r1 in runs(street_row):
        for c0, c1 in runs(street_col):
            roll = rng.random()
            cells = [(r, c) for r in range(r0, r1) for c in range(c0, c1)]
            if roll < 0.12 and len(cells) >= 4:
                # A park: mostly trees, a pond of stones in the middle.
                kinds = trees * 3 + stones
                mid_r, mid_c = (r0 + r1 - 1) / 2, (c0 + c1 - 1) / 2
                for r, c in cells:
                    near_middle = abs(r - mid_r) < 1 and abs(c - mid_c) < 1
                    grid[r][c] = stones[-1] if near_middle else rng.choice(kinds)
            elif roll < 0.20 and len(cells) >= 4:
                # A plaza: paving stones with a coin vault at its heart.
                for r, c in cells:
                    grid[r][c] = stones[-1]
                grid[(r0 + r1 - 1) // 2][(c0 + c1 - 1) // 2] = "coin_vault"
            else:
                # Houses: one kind, or two facing each other across the block's middle.
                first = rng.choice(buildings)
                second = rng.choice(buildings) if rng.random() < 0.4 else first
                split_rows = rng.random() < 0.5
                for r, c in cells:
                    upper = (r - r0) < (r1 - r0) / 2 if split_rows else (c - c0) < (c1 - c0) / 2
                    grid[r][c] = first if upper else second

    # A crystal now and then in place of a house.
    for r in range(side):
        for c in range(side):
            if grid[r][c] in buildings and rng.random() < 0.012:
                grid[r][c] = "coin_crystal"

    # The centre stays empty: the road's first loop runs round its inside.
    for y in range(cy0, cy1 + 1):
        for x in range(cx0, cx1 + 1):
            grid[y_max - y][x - x_min] = None
    return grid


def stage_file(name, theme_index, side, centre, trees, stones, pitch, seed, file_stem):
    rng = random.Random(seed)
    buildings = set_buildings(theme_index)
    grid = city_map(side, centre, buildings, trees, stones, pitch, rng)

    chars = {}
    for i, kind in enumerate(buildings):
        chars[kind] = BUILDING_CHARS[i]
    for kind, char in zip(trees, "tuvw"):
        chars[kind] = char
    for kind, char in zip(stones, "srqp"):
        chars[kind] = char
    chars["coin_crystal"] = "$"
    chars["coin_vault"] = "&"

    used = {kind for row in grid for kind in row if kind is not None}
    legend = {chars[kind]: kind for kind in sorted(used, key=lambda k: chars[k])}
    rows = ["".join("." if kind is None else chars[kind] for kind in row) for row in grid]
    rings = (side - centre) // 2
    return {
        "name": name,
        "theme": THEMES[theme_index],
        "gridSide": side,
        "centreSide": centre,
        "legend": legend,
        "map": rows,
        "levelGridData": layer_table(f"Stage{file_stem[:2]}_LayerData", rings),
    }


def write_json(path, value):
    with open(path, "w", encoding="utf-8") as out:
        json.dump(value, out, indent=2)
        out.write("\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--content", default=os.path.join(here, "..", "content"))
    args = parser.parse_args()

    os.makedirs(os.path.join(args.content, "stages"), exist_ok=True)
    write_json(os.path.join(args.content, "breakables.json"), {"kinds": breakable_kinds()})
    for stem, name, theme, side, centre, trees, stones, pitch, seed in STAGES:
        stage = stage_file(name, theme, side, centre, trees, stones, pitch, seed, stem)
        write_json(os.path.join(args.content, "stages", stem + ".json"), stage)


if __name__ == "__main__":
    main()
