#!/usr/bin/env python3
"""Grows the seeds of hostile shapes to about 300 KB each.

Usage: grow_seeds.py SEED_DIR OUT_DIR

Mutating seeds of a few kilobytes would take the fuzzer far too long to reach
these sizes, where what is linear in a small input and what is not differ by
seconds. Each seed of a shape is written again grown:
- items that refer to one value (href="#x"): that value's text made long and
  the items repeated, inputs that would build gigabytes if the readers copied
  shared values without charging them (NAME);
- prefixed attributes: declarations xmlns:pN repeated on the element that
  has them and attributes pN:LOCAL on every element that has them, inputs
  where a reader that looked up prefixes by scanning would take quadratic
  time (NAME.prefixed);
- flat variants, runs of empty items <i/>: one variant per four bytes
  (NAME.flat).
"""
import pathlib
import re
import sys

SIZE = 300_000  # below the long pass's -max_len of 307,200 bytes
TEXT = 65_536   # characters of each shared text

ITEM = re.compile(r'[ \t]*<item href="#\w+"/>\n')
SHARED_TEXT = re.compile(r'(<text id="\w+"[^>]*>)([^<]+)(</text>)')
DECLARATIONS = re.compile(r'(?: xmlns:p\d+="[^"]*")+')
PREFIXED = re.compile(r'(?: p\d+:(\w+)="[^"]*")+')
FLAT = re.compile(r'(?:<i/>){2,}')


def grow_shared(seed: str) -> str | None:
    items = ITEM.findall(seed)
    if not items:
        return None
    seed = SHARED_TEXT.sub(lambda m: m[1] + (m[2] * (TEXT // len(m[2]) + 1))[:TEXT] + m[3], seed)
    item = items[0]
    copies = max(1, (SIZE - len(seed)) // (len(item) * len(items)))
    return seed.replace(item, item * copies)


def grow_prefixed(seed: str) -> str | None:
    lists = len(PREFIXED.findall(seed))
    if not DECLARATIONS.search(seed) or not lists:
        return None
    # A third of the size for declarations, the rest for the attributes.
    prefixes = SIZE // 3 // len(' xmlns:p00000="urn:p00000"')
    per_element = min(prefixes, (SIZE - SIZE // 3) // (lists * len(' p00000:type="1"')))
    seed = DECLARATIONS.sub(
        "".join(f' xmlns:p{i}="urn:p{i}"' for i in range(prefixes)), seed, count=1)
    return PREFIXED.sub(
        lambda m: "".join(f' p{i}:{m[1]}="1"' for i in range(per_element)), seed)


def grow_flat(seed: str) -> str | None:
    runs = FLAT.findall(seed)
    if not runs:
        return None
    copies = max(1, (SIZE - len(seed)) // (len("<i/>") * len(runs)))
    return FLAT.sub("<i/>" * copies, seed)


def main() -> None:
    source, target = map(pathlib.Path, sys.argv[1:3])
    target.mkdir(parents=True, exist_ok=True)
    growers = {"": grow_shared, ".prefixed": grow_prefixed, ".flat": grow_flat}
    for path in sorted(source.iterdir()):
        seed = path.read_text(encoding="utf-8", errors="surrogateescape")
        for suffix, grow in growers.items():
            grown = grow(seed)
            if grown is not None:
                (target / (path.name + suffix)).write_text(
                    grown, encoding="utf-8", errors="surrogateescape")


if __name__ == "__main__":
    main()
