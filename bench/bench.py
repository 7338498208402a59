#!/usr/bin/env python3
"""Times `twinsweep-cli scan` against the floor program and the peer duplicate finders.

Run through bench/run.sh, which builds the tree generator and the floor program first.
Everything is measured in one run with hot caches: each command runs once to warm up and then
a few times in rounds (every command once per round, so that a burst of load from elsewhere
hits all of them alike), and the median wall time counts; each tree is timed on every
processor the process may use and again pinned to two of them (taskset). Peak memory is GNU
time's maximum resident set size (%M), in separate runs: a child forked from this script
would inherit the script's own resident size into that figure. The deep scan's time estimate
and the moment its first groups go out are read from its events (--events), and cold-cache
runs follow where the caches can be dropped.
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
# bench/results.md holds the last run's report above this heading and the history below it.
HISTORY_HEADING = "## History and analysis"
# The deep scan against the floor program, on every tree and set of processors; the quick
# scan against find on the trees named.
DEEP_FLOOR_TARGET = 1.2
QUICK_FIND_TARGET = 1.1
QUICK_FIND_TREES = ("source-like", "million")
# The estimate of the time left, from the first quarter of the reading on.
ESTIMATE_TARGET = 0.30
# The first groups after the reading began, on a whole drive.
FIRST_GROUPS_SECONDS = 5.0
# The deep scan of "/" with its protection check against the same scan without it.
PROTECTION_TARGET = 1.05
# Peak memory per file on the million-file tree, in bytes.
MEMORY_TARGETS = {"twinsweep deep": 150, "twinsweep quick": 300}
PEERS = ("jdupes -r", "rdfind -dryrun true", "fdupes -r", "rmlint", "dupeGuru engine")
# The peers that finish on a million files in reasonable time; the others (fdupes, rmlint,
# dupeGuru) take many minutes there.
MILLION_TOOLS = ("twinsweep deep", "twinsweep quick", "floor", "jdupes -r",
                 "rdfind -dryrun true", "find -printf")
# Pinned to two processors only these run: the targets there are against the floor and find,
# and jdupes is shown beside them.
PINNED_TOOLS = ("twinsweep deep", "twinsweep quick", "floor", "jdupes -r", "find -printf")


# --- trees -------------------------------------------------------------------------------


def tree_folder(kind, seed, default_seed):
    return kind if seed == default_seed else f"{kind}-seed{seed}"


def ensure_tree(work, generator, kind, seed, default_seed):
    """Generates the tree once and reuses it while the generator would write the same bytes."""
    root = os.path.join(work, tree_folder(kind, seed, default_seed))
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
# A peer slower than this counts its warm-up run as its only one (dupeGuru's engine takes
# minutes on the source-like tree).
VERY_SLOW_SECONDS = 60


def time_tools(tools, rounds, cwd):
    for tool in tools:  # warm-up, and a check that the command works at all
        warm = run_once(tool.command, cwd)
        if warm.returncode != 0:
            last_line = warm.stderr.splitlines()[-1] if warm.stderr else ""
            tool.failure = f"exit {warm.returncode}: {last_line}"
        # A peer that takes minutes per run would stretch the benchmark past any patience.
        tool.rounds = min(rounds, SLOW_ROUNDS) if warm.seconds > SLOW_SECONDS else rounds
        if warm.seconds > VERY_SLOW_SECONDS and not tool.failure:
            tool.runs.append(warm)
            tool.rounds = 0
    for round_number in range(rounds):
        for tool in tools:
            if tool.failure or round_number >= tool.rounds:
                continue
            run = run_once(tool.command, cwd)
            if run.returncode != 0:
                tool.failure = f"exit {run.returncode}: {run.stderr[-200:]}"
                continue
            tool.runs.append(run)


BENCH_DIR = os.path.dirname(os.path.abspath(__file__))
DUPEGURU_DRIVER = os.path.join(BENCH_DIR, "dupeguru_engine.py")


def dupeguru_usable():
    return os.path.isdir("/usr/share/dupeguru/core")


def peer_commands(cli, floor, root):
    commands = [
        ("twinsweep deep", [cli, "scan", "--deep", root]),
        ("twinsweep quick", [cli, "scan", root]),
        ("floor", [floor, root]),
        ("jdupes -r", ["jdupes", "-r", "-q", root]),
        ("rdfind -dryrun true", ["rdfind", "-dryrun", "true", "-makeresultsfile", "false", root]),
        ("fdupes -r", ["fdupes", "-r", "-q", root]),
        # Only duplicates, hidden files included, the list to stdout: no rmlint.sh or
        # rmlint.json is written anywhere.
        ("rmlint", ["rmlint", "-T", "df", "--hidden", "-o", "fdupes:stdout", root]),
        ("find -printf", ["find", root, "-type", "f", "-printf", "%s %f\\n"]),
    ]
    if dupeguru_usable():
        commands.insert(-1, ("dupeGuru engine", ["python3", DUPEGURU_DRIVER, root]))
    return commands


def pinned(command, cpus):
    """The command on the processors given (None: on all the process may use)."""
    if cpus is None:
        return command
    return ["taskset", "-c", ",".join(str(cpu) for cpu in cpus)] + command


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


def listed_groups(command, cwd):
    """Groups printed as paths, one a line, a blank line after each (jdupes, dupeGuru)."""
    output = subprocess.run(command, cwd=cwd, check=True, capture_output=True, text=True).stdout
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
        elif limit == float("inf"):
            verdict = "shown"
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
        """Replaces the last run's report and keeps the history written below it by hand."""
        history = ""
        if os.path.exists(path):
            with open(path) as existing:
                text = existing.read()
            at = text.find(HISTORY_HEADING)
            if at >= 0:
                history = "\n" + text[at:]
        with open(path, "w") as out:
            out.write("\n".join(self.lines) + "\n" + history)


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


def tree_heading(report, label, facts):
    report.add(f"### {label} tree")
    report.add()
    report.add(f"{facts.files} files, {mib(facts.bytes)}; a deep scan must hash "
               f"{mib(facts.bytes_to_hash)} (first min(size, 4096) bytes of every file whose "
               f"size another non-empty file shares, plus every file whose first 4 KiB match "
               f"another same-size file's); {len(facts.deep_groups)} content groups.")
    report.add()


def bench_tree(report, label, root, facts, cli, floor, rounds, cwd, cpus, cli_usable):
    """Times the tree's commands on the processors given (None: all) and checks the results."""
    cores = "all cores" if cpus is None else f"{len(cpus)} cores"
    report.add(f"#### {label}, {cores}")
    report.add()
    tools = [Tool(name, pinned(command, cpus)) for name, command in peer_commands(cli, floor, root)
             if (cli_usable or not name.startswith("twinsweep"))
             and (label != "million" or name in MILLION_TOOLS)
             and (cpus is None or name in PINNED_TOOLS)]
    time_tools(tools, rounds, cwd)
    by_name = {tool.label: tool for tool in tools}
    deep = by_name.get("twinsweep deep")
    quick = by_name.get("twinsweep quick")
    find = by_name["find -printf"]
    floor_tool = by_name["floor"]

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

    deep_ok = quick_ok = None
    if cpus is None:
        if cli_usable:
            found, problem = twinsweep_groups(cli, root, True, cwd)
            deep_ok, text = compare_groups(found, facts.deep_groups)
            report.add(f"- twinsweep deep result: {problem or text}")
            found, problem = twinsweep_groups(cli, root, False, cwd)
            quick_ok, text = compare_groups(found, facts.quick_groups)
            report.add(f"- twinsweep quick result: {problem or text}")
        floor_words = subprocess.run([floor, root], cwd=cwd, capture_output=True,
                                     text=True).stdout.split()
        floor_count = int(floor_words[1]) if len(floor_words) > 1 else -1
        report.add(f"- floor result: {floor_count} groups"
                   + (", as expected" if floor_count == len(facts.deep_groups) else
                      f", {len(facts.deep_groups)} expected"))
        peer_lists = [("jdupes", ["jdupes", "-r", "-q", root])]
        if "dupeGuru engine" in by_name:
            peer_lists.append(("dupeGuru engine", ["python3", DUPEGURU_DRIVER, root]))
        for name, command in peer_lists:
            _, text = compare_groups(listed_groups(command, cwd), facts.deep_groups)
            report.add(f"- {name} result: {text}")
        report.add()

    def ratio_target(name, ours, base, limit, note):
        if ours is None or not ours.ok or not base.ok:
            report.target(name, None, limit, "")
            return
        detail = f"{seconds_text(ours.median)} s / {seconds_text(base.median)} s = " \
                 f"{ours.median / base.median:.3f}x"
        report.target(name, ours.median / base.median, limit, detail, note,
                      ours.cpu_median / base.cpu_median if base.cpu_median > 0 else None)

    deep_note = "" if deep_ok is not False else "wrong result"
    ratio_target(f"{label}, {cores}: deep scan within {DEEP_FLOOR_TARGET}x of the floor", deep,
                 floor_tool, DEEP_FLOOR_TARGET, deep_note)
    if cpus is None:
        for peer in PEERS:
            if peer in by_name:
                ratio_target(f"{label}, {cores}: deep scan faster than {peer}", deep,
                             by_name[peer], 1.0, deep_note)
    elif "jdupes -r" in by_name and label.startswith("media-like"):
        ratio_target(f"{label}, {cores}: deep scan beside jdupes -r (no target)", deep,
                     by_name["jdupes -r"], float("inf"), deep_note)
    if label in QUICK_FIND_TREES:
        ratio_target(f"{label}, {cores}: quick scan within {QUICK_FIND_TARGET}x of find -printf",
                     quick, find, QUICK_FIND_TARGET, "" if quick_ok is not False else "wrong result")


def bench_estimate(report, rows, label, root, cli, cwd, excluded=()):
    """One deep scan with its events: when its first groups went out after the reading began,
    and how far its estimate of the time left was from the time that was left."""
    command = [cli, "scan", "--deep", "--events"]
    for folder in excluded:
        command += ["--exclude", folder]
    started = time.monotonic()
    process = subprocess.Popen(command + [root], cwd=cwd, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    reading_began = reading_ended = first_batch = None
    estimates = []  # (seconds since the start, seconds left as estimated)
    files = 0
    for line in process.stderr:
        now = time.monotonic() - started
        if line.startswith(b'{"event":"duplicates-batch"'):
            if first_batch is None:
                first_batch = now
            continue
        if not line.startswith(b'{"event":"scan-progress"'):
            continue
        payload = json.loads(line)["payload"]
        message = payload.get("current_file", "")
        files = payload.get("files_found", files)
        if message.startswith("Comparing ") and reading_began is None:
            reading_began = now
        elif message == "Sorting the groups...":
            reading_ended = now
        elif reading_began is not None and reading_ended is None \
                and payload.get("seconds_left") is not None:
            estimates.append((now, payload["seconds_left"]))
    process.wait()
    if reading_began is None or reading_ended is None or process.returncode != 0:
        rows.append([label, f"{files}", "failed", "", "", "", "", "", "", ""])
        return
    span = reading_ended - reading_began
    errors = []  # (share of the reading done, relative error)
    for at, left in estimates:
        real = reading_ended - at
        if real > 0:
            errors.append(((at - reading_began) / span, (left - real) / real))

    def error_at(share):
        later = [error for done, error in errors if done >= share]
        return f"{later[0] * 100:+.0f}%" if later else "—"

    from_quarter = [abs(error) for done, error in errors if done >= 0.25]
    worst = max(from_quarter) if from_quarter else None
    note = "" if estimates else "no estimate: the reading took less than the second an estimate waits for"
    first = None if first_batch is None else first_batch - reading_began
    rows.append([label, f"{files}", seconds_text(span),
                 "none" if first is None else seconds_text(max(first, 0.0)),
                 error_at(0.25), error_at(0.5), error_at(0.75), error_at(0.9),
                 "—" if worst is None else f"{worst * 100:.0f}%", note])
    if note:
        pass
    elif worst is not None:
        report.target(f"{label}: estimate within {ESTIMATE_TARGET * 100:.0f}% from the first "
                      f"quarter of the reading", worst / ESTIMATE_TARGET, 1.0,
                      f"worst {worst * 100:.0f}% over {len(from_quarter)} estimates")
    else:
        report.target(f"{label}: estimate within {ESTIMATE_TARGET * 100:.0f}% from the first "
                      f"quarter of the reading", None, 1.0, "")
    if label == "whole drive (/)":
        report.target(f"{label}: first groups within {FIRST_GROUPS_SECONDS:.0f} s of the start "
                      f"of the reading", None if first is None else first / FIRST_GROUPS_SECONDS,
                      1.0, "" if first is None else f"{first:.2f} s")


def drop_caches():
    subprocess.run(["sync"], check=False)
    try:
        with open("/proc/sys/vm/drop_caches", "w") as control:
            control.write("3\n")
        return True
    except OSError:
        return False


def bench_cold(report, roots, cli, floor, cwd):
    """One run of each command after the caches were dropped."""
    report.add("### Cold cache")
    report.add()
    if not drop_caches():
        report.add("Not measured: the caches cannot be dropped here (needs root).")
        report.add()
        return
    rows = []
    for label, tools in (("media-like", ("twinsweep deep", "floor", "jdupes -r", "rmlint")),
                         ("million", ("twinsweep deep", "floor", "jdupes -r"))):
        for name, command in peer_commands(cli, floor, roots[label]):
            if name not in tools:
                continue
            drop_caches()
            run = run_once(command, cwd)
            rows.append([label, name, "failed" if run.returncode else seconds_text(run.seconds),
                         seconds_text(run.cpu_seconds)])
    report.table(["tree", "command", "wall s", "CPU s"], rows)


def bench_memory(report, root, empty, cli, cwd, cli_usable):
    files = sum(len(names) for _, _, names in os.walk(root))
    report.add("### Memory on one million small files")
    report.add()
    report.add(f"{files} files. Peak resident set size of one run on the tree minus one run on "
               f"an empty folder, divided by the number of files.")
    report.add()
    commands = [(label, command) for label, command in peer_commands(cli, "floor", root)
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


def usable_cpus():
    return sorted(os.sched_getaffinity(0))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--generator", required=True)
    parser.add_argument("--floor", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--results", required=True)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--skip-memory", action="store_true")
    parser.add_argument("--skip-root", action="store_true")
    parser.add_argument("--cold", action="store_true")
    parser.add_argument("--protection-bench", default="",
                        help="bench/protection_cost.cpp built; empty leaves the scan of / out")
    args = parser.parse_args()

    os.makedirs(args.work, exist_ok=True)
    # label, generator kind, seed
    trees = [("media-like", "media", args.seed), ("media-like, seed 23", "media", 23),
             ("source-like", "source", args.seed)]
    if not args.skip_memory:
        trees.append(("million", "million", args.seed))
    roots = {label: ensure_tree(args.work, args.generator, kind, seed, args.seed)
             for label, kind, seed in trees}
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
    cpus = usable_cpus()
    core_sets = [None] + ([cpus[:2]] if len(cpus) > 2 else [])
    report.add(f"- Processors: {len(cpus)} usable; each tree timed on all of them and pinned "
               f"to two (taskset -c {','.join(map(str, cpus[:2]))})" if len(cpus) > 2 else
               f"- Processors: {len(cpus)} usable")
    report.add(f"- Single-core SHA-256 (openssl speed -evp sha256, 64 KiB blocks): "
               f"{sha256_rate() / 1e6:.0f} MB/s")
    report.add(f"- Wall times: median of {args.rounds} hot runs after one warm-up, "
               f"commands interleaved round by round; trees generated with seed {args.seed} "
               f"(and one media-like tree with seed 23)")
    report.add("- dupeGuru engine: " + (
        "Debian's dupeguru package driven without its window (bench/dupeguru_engine.py)"
        if dupeguru_usable() else "not installed (Debian's dupeguru package)"))
    if cli_problem:
        report.add(f"- twinsweep not measured: {cli_problem}")
    report.add()

    for label, _, _ in trees:
        facts = tree_facts(roots[label])
        tree_heading(report, label, facts)
        for core_set in core_sets:
            bench_tree(report, label, roots[label], facts, args.cli, args.floor, args.rounds,
                       cwd, core_set, not cli_problem)
    if not args.skip_memory:
        bench_memory(report, roots["million"], empty, args.cli, cwd, not cli_problem)
    if args.protection_bench:
        bench_protection(report, args.protection_bench, args.rounds, args.work)

    if not cli_problem:
        report.add("### The first groups and the estimate of the time left")
        report.add()
        report.add("One deep scan with its events, on all cores. The reading is the span from "
                   "the start of comparing to the end of reading; the error is (estimate - time "
                   "that was left) / time that was left, at the first estimate past each share "
                   "of the reading.")
        report.add()
        rows = []
        bench_estimate(report, rows, "media-like", roots["media-like"], args.cli, cwd)
        if "million" in roots:
            bench_estimate(report, rows, "million", roots["million"], args.cli, cwd)
        if not args.skip_root:
            bench_estimate(report, rows, "whole drive (/)", "/", args.cli, cwd,
                           excluded=[os.path.abspath(args.work)])
        report.table(["tree", "files", "reading s", "first groups after s", "error at 25%",
                      "at 50%", "at 75%", "at 90%", "worst from 25%", "note"], rows)
        if not args.skip_root:
            report.add(f"The whole drive leaves out the benchmark's own folder ({args.work}).")
            report.add()
        if args.cold and "million" in roots:
            bench_cold(report, roots, args.cli, args.floor, cwd)

    report.add("### Targets")
    report.add()
    report.add("Verdicts are on median wall time, as the targets are set. The last column gives "
               "the same ratio over median CPU time (user + system), which a loaded machine "
               "disturbs less; the floor, rmlint and twinsweep spread their work over several "
               "threads, so their CPU time exceeds their wall time.")
    report.add()
    report.table(["target", "measured", "verdict", "CPU-time ratio"],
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
