#!/usr/bin/env python3
"""Times `twinsweep-cli scan` against the peer duplicate finders on generated trees.

Run through bench/run.sh, which builds the tree generator first. Everything is measured in
one run with hot caches: each command runs once to warm up and then a few times in rounds
(every command once per round, so that a burst of load from elsewhere hits all of them
alike), and the median wall time counts. Peak memory is GNU time's maximum resident set
size (%M), in separate runs: a child forked from this script would inherit the script's own
resident size into that figure.
"""

import argparse
import datetime
import hashlib
import json
import os
import platform
import resource
import statistics
import subprocess
import sys
import tempfile
import time
from collections import defaultdict
from dataclasses import dataclass, field

PREFIX_SIZE = 4096
# The deep scan against its floor, per tree; the quick scan against find.
DEEP_FLOOR_TARGETS = {"media-like": 1.15, "source-like": 1.3, "million": 1.3}
QUICK_FIND_TARGET = 1.3
# The deep scan of "/" with its protection check against the same scan without it.
PROTECTION_TARGET = 1.05
# Peak memory per file on the million-file tree, in bytes.
MEMORY_TARGETS = {"twinsweep deep": 150, "twinsweep quick": 300}
# The peers that finish on a million files in reasonable time; the others (fdupes, rmlint)
# take many minutes there.
MILLION_TOOLS = ("twinsweep deep", "twinsweep quick", "jdupes -r", "rdfind -dryrun true",
                 "find -type f")


# --- trees -------------------------------------------------------------------------------


def ensure_tree(work, generator, kind, seed):
    """Generates the tree once and reuses it while the generator would write the same bytes."""
    root = os.path.join(work, kind)
    stamp = root + ".stamp"
    plan = subprocess.run([generator, "--plan-digest", kind, str(seed)], check=True,
                          capture_output=True, text=True).stdout.strip()
    fingerprint = f"{kind} seed={seed} plan={plan}\n"
    if os.path.isdir(root) and os.path.exists(stamp):
        with open(stamp) as existing:
            if existing.read() == fingerprint:
                return root
    print(f"generating the {kind} tree ...", flush=True)
    if os.path.exists(stamp):
        os.remove(stamp)
    # Deleting a large tree takes many minutes on some disks; an old tree is moved aside and
    # left for the user to remove when convenient.
    stale_dir = os.path.join(work, "stale")
    for stale in (root, root + ".partial"):
        if os.path.lexists(stale):
            os.makedirs(stale_dir, exist_ok=True)
            moved = os.path.join(stale_dir, f"{os.path.basename(stale)}-{time.time_ns()}")
            os.rename(stale, moved)
            print(f"  moved the old tree to {moved} (remove it when convenient)")
    started = time.monotonic()
    subprocess.run([generator, kind, str(seed), root + ".partial"], check=True)
    os.rename(root + ".partial", root)
    with open(stamp, "w") as out:
        out.write(fingerprint)
    print(f"  took {time.monotonic() - started:.1f} s", flush=True)
    return root


def walk_files(root):
    """Regular files below root with their sizes, links to folders not entered, as the scan walks."""
    files = []
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            try:
                info = os.stat(path)
            except OSError:
                continue
            if not os.path.isdir(path):
                files.append((path, info.st_size))
    return files


def read_prefix(path, size):
    with open(path, "rb") as f:
        return f.read(min(size, PREFIX_SIZE))


def whole_digest(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        while chunk := f.read(1 << 20):
            digest.update(chunk)
    return digest.digest()


@dataclass
class TreeFacts:
    files: int = 0
    bytes: int = 0
    bytes_to_hash: int = 0
    deep_groups: set = field(default_factory=set)
    quick_groups: set = field(default_factory=set)


def tree_facts(root, with_groups=True):
    """What a deep scan must hash, and the groups a correct deep and quick scan form."""
    facts = TreeFacts()
    files = walk_files(root)
    facts.files = len(files)
    facts.bytes = sum(size for _, size in files)

    by_size = defaultdict(list)
    for path, size in files:
        if size > 0:
            by_size[size].append(path)
    for size, paths in by_size.items():
        if len(paths) < 2:
            continue
        by_prefix = defaultdict(list)
        for path in paths:
            facts.bytes_to_hash += min(size, PREFIX_SIZE)
            by_prefix[read_prefix(path, size)].append(path)
        for same_prefix in by_prefix.values():
            if len(same_prefix) < 2:
                continue
            facts.bytes_to_hash += size * len(same_prefix)
            if with_groups:
                by_digest = defaultdict(list)
                for path in same_prefix:
                    by_digest[whole_digest(path)].append(path)
                facts.deep_groups.update(
                    frozenset(group) for group in by_digest.values() if len(group) > 1)

    if with_groups:
        grouped = set()
        for size, paths in by_size.items():
            by_name = defaultdict(list)
            for path in paths:
                by_name[os.path.basename(path)].append(path)
            for group in by_name.values():
                if len(group) > 1:
                    facts.quick_groups.add(frozenset(group))
                    grouped.update(group)
        by_name = defaultdict(list)
        for path, size in files:
            if size > 0 and path not in grouped:
                by_name[os.path.basename(path)].append(path)
        facts.quick_groups.update(frozenset(g) for g in by_name.values() if len(g) > 1)
    return facts


# --- running commands ---------------------------------------------------------------------


@dataclass
class Run:
    seconds: float
    cpu_seconds: float
    peak_kib: int
    returncode: int
    stderr: str


def children_cpu_seconds():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def run_once(command, cwd, measure_memory=False):
    with tempfile.TemporaryFile() as errors, tempfile.NamedTemporaryFile("r") as memory:
        if measure_memory:
            command = ["/usr/bin/time", "-f", "%M", "-o", memory.name] + command
        cpu_before = children_cpu_seconds()
        started = time.perf_counter()
        done = subprocess.run(command, cwd=cwd, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=errors)
        seconds = time.perf_counter() - started
        cpu_seconds = children_cpu_seconds() - cpu_before
        errors.seek(0)
        text = errors.read().decode(errors="replace").strip()
        peak_kib = 0
        if measure_memory:
            # GNU time writes "Command exited with non-zero status N" before the figure.
            lines = memory.read().split()
            peak_kib = int(lines[-1]) if lines and lines[-1].isdigit() else 0
    return Run(seconds, cpu_seconds, peak_kib, done.returncode, text)


@dataclass
class Tool:
    label: str
    command: list
    runs: list = field(default_factory=list)
    failure: str = ""
    rounds: int = 0

    @property
    def ok(self):
        return not self.failure and bool(self.runs)

    @property
    def median(self):
        return statistics.median(run.seconds for run in self.runs)

    @property
    def cpu_median(self):
        return statistics.median(run.cpu_seconds for run in self.runs)


SLOW_SECONDS = 20
SLOW_ROUNDS = 3


def time_tools(tools, rounds, cwd):
    for tool in tools:  # warm-up, and a check that the command works at all
        warm = run_once(tool.command, cwd)
        if warm.returncode != 0:
            last_line = warm.stderr.splitlines()[-1] if warm.stderr else ""
            tool.failure = f"exit {warm.returncode}: {last_line}"
        # A peer that takes minutes per run would stretch the benchmark past any patience.
        tool.rounds = min(rounds, SLOW_ROUNDS) if warm.seconds > SLOW_SECONDS else rounds
    for round_number in range(rounds):
        for tool in tools:
            if tool.failure or round_number >= tool.rounds:
                continue
            run = run_once(tool.command, cwd)
            if run.returncode != 0:
                tool.failure = f"exit {run.returncode}: {run.stderr[-200:]}"
                continue
            tool.runs.append(run)


def peer_commands(cli, root):
    return [
        ("twinsweep deep", [cli, "scan", "--deep", root]),
        ("twinsweep quick", [cli, "scan", root]),
        ("jdupes -r", ["jdupes", "-r", "-q", root]),
        ("rdfind -dryrun true", ["rdfind", "-dryrun", "true", "-makeresultsfile", "false", root]),
        ("fdupes -r", ["fdupes", "-r", "-q", root]),
        # Only duplicates, hidden files included, the list to stdout: no rmlint.sh or
        # rmlint.json is written anywhere.
        ("rmlint", ["rmlint", "-T", "df", "--hidden", "-o", "fdupes:stdout", root]),
        ("find -type f", ["find", root, "-type", "f", "-printf", "%s\\n"]),
    ]


def sha256_rate():
    """Single-core SHA-256 throughput in bytes per second over 64 KiB blocks."""
    output = subprocess.run(
        ["openssl", "speed", "-evp", "sha256", "-bytes", "65536", "-seconds", "3", "-mr"],
        check=True, capture_output=True, text=True).stdout
    for line in output.splitlines():
        if line.startswith("+F:"):
            return float(line.split(":")[-1])
    raise RuntimeError("openssl speed printed no rate")


# --- checking results -----------------------------------------------------------------------


def twinsweep_groups(cli, root, deep, cwd):
    command = [cli, "scan"] + (["--deep"] if deep else []) + ["--json", root]
    done = subprocess.run(command, cwd=cwd, capture_output=True, text=True)
    if done.returncode != 0:
        return None, f"exit {done.returncode}: {done.stderr.strip()[-200:]}"
    try:
        result = json.loads(done.stdout)
        groups = {frozenset(f["full_path"] for f in g["files"]) for g in result["groups"]}
    except (ValueError, KeyError, TypeError) as error:
        return None, f"unreadable --json output ({error})"
    return groups, ""


def jdupes_groups(root, cwd):
    output = subprocess.run(["jdupes", "-r", "-q", root], cwd=cwd, check=True,
                            capture_output=True, text=True).stdout
    groups, current = set(), []
    for line in output.splitlines() + [""]:
        if line:
            current.append(line)
        elif current:
            groups.add(frozenset(current))
            current = []
    return groups


def compare_groups(found, expected):
    if found is None:
        return False, "no result"
    if found == expected:
        return True, f"{len(found)} groups, as expected"
    missing = expected - found
    extra = found - expected
    return False, f"{len(found)} groups, {len(expected)} expected: {len(missing)} missing, " \
                  f"{len(extra)} wrong"


# --- report ---------------------------------------------------------------------------------


def seconds_text(value):
    return f"{value:.3f}" if value < 10 else f"{value:.2f}"


def mib(value):
    return f"{value / 1048576:.1f} MiB"


class Report:
    """Collects the lines once and prints them to the terminal and bench/results.md."""

    def __init__(self):
        self.lines = []
        self.targets = []

    def add(self, text=""):
        self.lines.append(text)
        print(text, flush=True)

    def table(self, header, rows):
        self.add("| " + " | ".join(header) + " |")
        self.add("|" + "|".join("---" for _ in header) + "|")
        for row in rows:
            self.add("| " + " | ".join(row) + " |")
        self.add()

    def target(self, name, ratio, limit, detail, note="", cpu_ratio=None):
        """Met when ratio <= limit; ratio None: not measured. The verdict is on wall time;
        cpu_ratio, the same ratio over CPU time, tells what a loaded machine hides."""
        if ratio is None:
            verdict = "not measured"
        elif note:
            verdict = f"target missed ({note})"
        elif ratio <= limit:
            verdict = "target met"
        else:
            verdict = "target missed"
        cpu_text = ""
        if ratio is not None and cpu_ratio is not None:
            cpu_text = f"{cpu_ratio:.3f}x ({'within' if cpu_ratio <= limit else 'over'})"
        self.targets.append((name, detail, verdict, cpu_text))

    def write(self, path):
        with open(path, "w") as out:
            out.write("\n".join(self.lines) + "\n")


def machine_lines():
    cpu = "unknown CPU"
    with open("/proc/cpuinfo") as info:
        for line in info:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    versions = []
    for command in (["jdupes", "-v"], ["rdfind", "-v"], ["fdupes", "-v"], ["rmlint", "--version"],
                    ["openssl", "version"]):
        done = subprocess.run(command, capture_output=True, text=True)
        text = (done.stdout or done.stderr).strip().splitlines()
        first = text[0] if text else ""
        versions.append(first if command[0] in first.lower() else f"{command[0]} {first}")
    with open("/proc/sys/fs/dentry-state") as state:
        dentries = int(state.read().split()[0])
    with open("/proc/cmdline") as cmdline:
        buckets = [word.split("=", 1)[1] for word in cmdline.read().split()
                   if word.startswith("dhash_entries=")]
    # Every path component an open or stat resolves is a lookup in this cache; with far more
    # entries than hash buckets each lookup walks a long chain, and deep paths pay per level.
    dcache = f"- Dentry cache: {dentries} entries" + (
        f" in {buckets[0]} hash buckets (dhash_entries)" if buckets else "")
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    commit = subprocess.run(["git", "-C", repo, "log", "-1", "--format=%h %s"],
                            capture_output=True, text=True).stdout.strip() or "unknown"
    edited = subprocess.run(["git", "-C", repo, "status", "--porcelain", "--", "src"],
                            capture_output=True, text=True).stdout.strip()
    return [
        f"- Date: {datetime.datetime.now(datetime.timezone.utc):%Y-%m-%d %H:%M} UTC",
        f"- Source: commit {commit}" + (" (src/ has uncommitted edits)" if edited else ""),
        f"- Machine: {cpu}, {os.cpu_count()} cores, Linux {platform.release()}, "
        f"load average at start {os.getloadavg()[0]:.2f}",
        "- Peers: " + "; ".join(versions),
        dcache,
    ]


# --- the benchmark --------------------------------------------------------------------------


def bench_tree(report, label, root, cli, rounds, cwd, sha_rate, cli_usable):
    facts = tree_facts(root)
    report.add(f"### {label} tree")
    report.add()
    report.add(f"{facts.files} files, {mib(facts.bytes)}; a deep scan must hash "
               f"{mib(facts.bytes_to_hash)} (first min(size, 4096) bytes of every file whose "
               f"size another non-empty file shares, plus every file whose first 4 KiB match "
               f"another same-size file's); {len(facts.deep_groups)} content groups.")
    report.add()

    tools = [Tool(name, command) for name, command in peer_commands(cli, root)
             if (cli_usable or not name.startswith("twinsweep"))
             and (label != "million" or name in MILLION_TOOLS)]
    time_tools(tools, rounds, cwd)
    by_name = {tool.label: tool for tool in tools}
    deep = by_name.get("twinsweep deep")
    quick = by_name.get("twinsweep quick")
    find = by_name["find -type f"]

    rows = []
    for tool in tools:
        if not tool.ok:
            rows.append([tool.label, "failed", "", "", "", "", tool.failure.replace("|", "/")])
            continue
        times = [run.seconds for run in tool.runs]
        vs_deep = f"{tool.median / deep.median:.2f}" if deep and deep.ok else ""
        rows.append([tool.label, seconds_text(tool.median), seconds_text(min(times)),
                     seconds_text(max(times)), seconds_text(tool.cpu_median), vs_deep,
                     f"{len(times)} runs"])
    report.table(["command", "median s", "min s", "max s", "CPU s (median)",
                  "÷ twinsweep deep", "note"], rows)

    if find.ok:
        hashing = facts.bytes_to_hash / sha_rate
        report.add(f"Deep-scan floor: {mib(facts.bytes_to_hash)} / {sha_rate / 1e6:.0f} MB/s = "
                   f"{seconds_text(hashing)} s of hashing, + find {seconds_text(find.median)} s "
                   f"= {seconds_text(hashing + find.median)} s.")
    report.add()

    deep_ok = quick_ok = None
    if cli_usable:
        found, problem = twinsweep_groups(cli, root, True, cwd)
        deep_ok, text = compare_groups(found, facts.deep_groups)
        report.add(f"- twinsweep deep result: {problem or text}")
        found, problem = twinsweep_groups(cli, root, False, cwd)
        quick_ok, text = compare_groups(found, facts.quick_groups)
        report.add(f"- twinsweep quick result: {problem or text}")
    _, text = compare_groups(jdupes_groups(root, cwd), facts.deep_groups)
    report.add(f"- jdupes result: {text}")
    report.add()

    def ratio_target(name, ours, base, limit, note, floor_bytes=0):
        """ours / base on wall and CPU time; floor_bytes adds their hashing time to base."""
        if ours is None or not ours.ok or not base.ok:
            report.target(name, None, limit, "")
            return
        hashing = floor_bytes / sha_rate
        wall_base = base.median + hashing
        cpu_base = base.cpu_median + hashing
        detail = f"{seconds_text(ours.median)} s / {seconds_text(wall_base)} s = " \
                 f"{ours.median / wall_base:.3f}x"
        report.target(name, ours.median / wall_base, limit, detail, note,
                      ours.cpu_median / cpu_base if cpu_base > 0 else None)

    deep_note = "" if deep_ok else "wrong result"
    floor_target = DEEP_FLOOR_TARGETS[label]
    ratio_target(f"{label}: deep scan within {floor_target}x of its floor", deep, find,
                 floor_target, deep_note, facts.bytes_to_hash)
    peers = [name for name in ("jdupes -r", "rdfind -dryrun true", "fdupes -r", "rmlint")
             if name in by_name and (name != "jdupes -r" or label != "media-like")]
    for peer in peers:
        ratio_target(f"{label}: deep scan faster than {peer}", deep, by_name[peer], 1.0,
                     deep_note)
    ratio_target(f"{label}: quick scan within {QUICK_FIND_TARGET}x of find", quick, find,
                 QUICK_FIND_TARGET, "" if quick_ok else "wrong result")


def bench_memory(report, root, empty, cli, cwd, cli_usable):
    files = sum(len(names) for _, _, names in os.walk(root))
    report.add("### Memory on one million small files")
    report.add()
    report.add(f"{files} files. Peak resident set size of one run on the tree minus one run on "
               f"an empty folder, divided by the number of files.")
    report.add()
    commands = [(label, command) for label, command in peer_commands(cli, root)
                if label in ("twinsweep deep", "twinsweep quick", "jdupes -r",
                             "rdfind -dryrun true")
                and (cli_usable or not label.startswith("twinsweep"))]
    per_file = {}
    rows = []
    for label, command in commands:
        on_empty = run_once([empty if part == root else part for part in command], cwd, True)
        on_tree = run_once(command, cwd, True)
        if on_tree.returncode != 0 or on_empty.returncode != 0:
            rows.append([label, "failed", "", "", "", on_tree.stderr[-200:].replace("|", "/")])
            continue
        per_file[label] = (on_tree.peak_kib - on_empty.peak_kib) * 1024 / files
        rows.append([label, seconds_text(on_tree.seconds), mib(on_empty.peak_kib * 1024),
                     mib(on_tree.peak_kib * 1024), f"{per_file[label]:.0f}", ""])
    report.table(["command", "time s", "peak RSS, empty", "peak RSS, tree", "bytes per file",
                  "note"], rows)
    report.add("Every file name of this tree recurs in each of its thousand folders, so the quick "
               "scan's answer holds name-only groups of nearly every file; the peers compare "
               "contents, as the deep scan does.")
    report.add()
    for label, limit in MEMORY_TARGETS.items():
        measured = label in per_file
        report.target(f"memory: {label} below {limit} bytes per file",
                      per_file[label] / limit if measured else None, 1.0,
                      f"{per_file[label]:.0f} bytes per file" if measured else "")
    ours = "twinsweep deep"
    for peer in ("jdupes -r", "rdfind -dryrun true"):
        measured = ours in per_file and peer in per_file
        report.target(f"memory: {ours} below {peer}",
                      per_file[ours] / per_file[peer] if measured else None, 1.0,
                      f"{per_file[ours]:.0f} vs {per_file[peer]:.0f} bytes per file"
                      if measured else "")


def bench_protection(report, program, rounds, work):
    """Deep scans of "/" with and without the protection check, interleaved in one process
    (bench/protection_cost.cpp); the benchmark's own trees are left out of the scan."""
    report.add("### Protection check on a deep scan of /")
    report.add()
    done = subprocess.run([program, "/", str(rounds), work], capture_output=True, text=True)
    if done.returncode != 0:
        report.add(f"- not measured: exit {done.returncode}: {done.stderr.strip()[-200:]}")
        report.add()
        report.target(f"protection check within {PROTECTION_TARGET}x of the same deep scan of /",
                      None, PROTECTION_TARGET, "")
        return
    figures = json.loads(done.stdout)
    report.add(f"{figures['groups']} groups holding {figures['files_in_groups']} files, "
               f"{figures['protected_files']} of them protected. Hot cache, one warm-up scan, then "
               f"{figures['rounds']} rounds of one scan with the check and one without, in turns; "
               f"{work} left out.")
    report.add()
    rows = []
    for label, key in (("with the check", "with"), ("without it", "without")):
        walls = figures[f"{key}_wall"]
        rows.append([label, seconds_text(statistics.median(walls)), seconds_text(min(walls)),
                     seconds_text(max(walls)), seconds_text(statistics.median(figures[f"{key}_cpu"]))])
    report.table(["deep scan of /", "median s", "min s", "max s", "CPU s (median)"], rows)
    stage = statistics.median(figures["stage_wall"])
    report.add(f"The stage alone on the groups of each scan without it (the package lists read, "
               f"not overlapped with a walk): median {seconds_text(stage)} s, "
               f"{100 * figures['stage_share']:.1f}% of the scan.")
    report.add()
    detail = f"{seconds_text(figures['median_with_wall'])} s / " \
             f"{seconds_text(figures['median_without_wall'])} s = {figures['wall_ratio']:.3f}x"
    report.target(f"protection check within {PROTECTION_TARGET}x of the same deep scan of /",
                  figures["wall_ratio"], PROTECTION_TARGET, detail, cpu_ratio=figures["cpu_ratio"])


def check_cli(cli):
    if not os.access(cli, os.X_OK):
        return f"{cli} is not built"
    with tempfile.TemporaryDirectory() as empty:
        done = subprocess.run([cli, "scan", "--deep", empty], capture_output=True, text=True)
    if done.returncode != 0:
        return f"twinsweep-cli scan fails: {done.stderr.strip()[-200:]}"
    return ""


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--generator", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--results", required=True)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--skip-memory", action="store_true")
    parser.add_argument("--protection-bench", default="",
                        help="bench/protection_cost.cpp built; empty leaves the scan of / out")
    args = parser.parse_args()

    os.makedirs(args.work, exist_ok=True)
    trees = [("media-like", "media"), ("source-like", "source")]
    if not args.skip_memory:
        trees.append(("million", "million"))
    roots = {kind: ensure_tree(args.work, args.generator, kind, args.seed)
             for _, kind in trees}
    empty = os.path.join(args.work, "empty")
    os.makedirs(empty, exist_ok=True)
    # Peers that write files next to their working folder (rmlint, rdfind) write them here.
    cwd = os.path.join(args.work, "cwd")
    os.makedirs(cwd, exist_ok=True)

    cli_problem = check_cli(args.cli)
    report = Report()
    report.add("## Scan benchmark")
    report.add()
    for line in machine_lines():
        report.add(line)
    sha_rate = sha256_rate()
    report.add(f"- Single-core SHA-256 (openssl speed -evp sha256, 64 KiB blocks): "
               f"{sha_rate / 1e6:.0f} MB/s")
    report.add(f"- Wall times: median of {args.rounds} hot runs after one warm-up, "
               f"commands interleaved round by round; trees generated with seed {args.seed}")
    if cli_problem:
        report.add(f"- twinsweep not measured: {cli_problem}")
    report.add()

    for label, kind in trees:
        bench_tree(report, label, roots[kind], args.cli, args.rounds, cwd, sha_rate,
                   not cli_problem)
    if not args.skip_memory:
        bench_memory(report, roots["million"], empty, args.cli, cwd, not cli_problem)
    if args.protection_bench:
        bench_protection(report, args.protection_bench, args.rounds, args.work)

    report.add("### Targets")
    report.add()
    report.add("Verdicts are on median wall time, as the targets are set. The last column gives "
               "the same ratio over median CPU time (user + system; for the floor, the hashing "
               "time plus find's CPU time), which a loaded machine disturbs less; rmlint "
               "spreads its work over several threads, so its CPU time exceeds its wall time.")
    report.add()
    report.table(["target", "measured (wall)", "verdict", "CPU-time ratio"],
                 [list(target) for target in report.targets])
    report.add(f"Load average at the end: {os.getloadavg()[0]:.2f}.")
    report.add()
    leftovers = os.listdir(cwd)
    if leftovers:
        report.add(f"Warning: peers left files in their working folder: {leftovers}")
    report.write(args.results)
    print(f"written to {args.results}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
