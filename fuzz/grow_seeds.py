#!/usr/bin/env python3
"""Grows the seeds that share values by reference to about 300 KB each.

Usage: grow_seeds.py SEED_DIR OUT_DIR

Each seed whose list items refer to one value (href="#x") is written again
with that value's text made long and the items repeated until the document
is near the fuzzer's long-input limit: inputs that would build gigabytes if
the readers copied shared values without charging them. Mutating seeds of a
few kilobytes would take the fuzzer far too long to get there.
"""
import pathlib
import re
import sys

SIZE = 300_000  # below the long pass's -max_len of 307,200 bytes
TEXT = 65_536   # characters of each shared text

ITEM = re.compile(r'[ \t]*<item href="#\w+"/>\n')
SHARED_TEXT = re.compile(r'(<text id="\w+"[^>]*>)([^<]+)(</text>)')


def grow(seed: str) -> str | None:
    items = ITEM.findall(seed)
    if not items:
        return None
    seed = SHARED_TEXT.sub(lambda m: m[1] + (m[2] * (TEXT // len(m[2]) + 1))[:TEXT] + m[3], seed)
    item = items[0]
    copies = max(1, (SIZE - len(seed)) // (len(item) * len(items)))
    return seed.replace(item, item * copies)


def main() -> None:
    source, target = map(pathlib.Path, sys.argv[1:3])
    target.mkdir(parents=True, exist_ok=True)
    for path in sorted(source.iterdir()):
        grown = grow(path.read_text(encoding="utf-8", errors="surrogateescape"))
        if grown is not None:
            (target / path.name).write_text(grown, encoding="utf-8", errors="surrogateescape")


if __name__ == "__main__":
    main()
