#!/usr/bin/env python3
"""dupeGuru's engine without its window: a content scan of ROOT, the groups to stdout.

usage: dupeguru_engine.py ROOT

Debian's dupeguru package ships the engine (core/) beside its Qt window (qt/) in
/usr/share/dupeguru; this drives the engine's own collection (Directories.get_files) and its
scanner (Scanner.get_dupe_groups with ScanType.CONTENTS) as the window does, with files of
different extensions allowed in one group, and prints each group's paths, a blank line after
each. Digests are cached in memory only, so that every run hashes afresh.
"""

import sys

ENGINE = "/usr/share/dupeguru"


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    sys.path.insert(0, ENGINE)
    from pathlib import Path

    from core import fs
    from core.directories import Directories
    from core.scanner import Scanner, ScanType

    # The window keeps digests in a cache file between scans; a cache in memory starts empty
    # each run, so every run hashes what it needs.
    fs.filesdb.connect(":memory:")
    directories = Directories()
    directories.add_path(Path(sys.argv[1]))
    scanner = Scanner()
    scanner.scan_type = ScanType.CONTENTS
    scanner.mix_file_kind = True
    groups = scanner.get_dupe_groups(list(directories.get_files()))
    out = []
    for group in groups:
        out.extend(str(file.path) for file in group)
        out.append("")
    sys.stdout.write("\n".join(out) + ("\n" if out else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
