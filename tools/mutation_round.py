#!/usr/bin/env python3
"""A round of planted faults: does the test suite notice each one?

Each mutation of tools/mutations.txt replaces one exact piece of text in one
source file. For each in turn the script plants it, rebuilds vh_tests (and the
tools it runs) in a build directory of its own, runs the suite without its
end-to-end tests (ctest -E '^e2e\\.'), records whether a test failed (caught),
none did (missed) or the build failed, and puts the file back with
`git checkout` before the next one -- also when the round is interrupted.
A file with changes of its own is never touched: commit them first.

    tools/mutation_round.py [--build-dir DIR] [--only NAME ...] [--report FILE]

Standard library only; a developer tool, not part of tools/test.sh.
"""

import argparse
import os
import re
import signal
import stat
import subprocess
import sys
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_LIST = os.path.join(TOP, "tools", "mutations.txt")


class Mutation:
    def __init__(self, name, path, line):
        self.name = name
        self.path = path
        self.line = line  # where it starts in the list
        self.old = []
        self.new = []
        self.equivalent = ""  # why it cannot be told apart, when it cannot

    @property
    def old_text(self):
        return "\n".join(self.old)

    @property
    def new_text(self):
        return "\n".join(self.new)


def read_list(path):
    """The mutations of the list file.

    @ NAME FILE        starts a mutation of FILE (relative to the top)
    - TEXT             a line of the original text (after "- "; "-" alone: an empty line)
    + TEXT             a line of the replacement (none at all: the text is deleted)
    = REASON           the mutation is equivalent: no test can tell it apart
    # ...              a comment; blank lines separate nothing and are ignored
    """
    mutations = []
    current = None
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            kind, text = line[0], line[2:]
            if len(line) > 1 and line[1] != " ":
                sys.exit(f"{path}:{number}: a blank is expected after {kind!r}")
            if kind == "@":
                parts = text.split()
                if len(parts) != 2:
                    sys.exit(f"{path}:{number}: '@ NAME FILE' expected")
                current = Mutation(parts[0], parts[1], number)
                mutations.append(current)
            elif current is None:
                sys.exit(f"{path}:{number}: a mutation starts with '@ NAME FILE'")
            elif kind == "-":
                current.old.append(text)
            elif kind == "+":
                current.new.append(text)
            elif kind == "=":
                current.equivalent = text
            else:
                sys.exit(f"{path}:{number}: unknown line kind {kind!r}")
    names = [m.name for m in mutations]
    for name in set(names):
        if names.count(name) > 1:
            sys.exit(f"{path}: the name {name} is used twice")
    for m in mutations:
        if not m.old:
            sys.exit(f"{path}:{m.line}: {m.name} has no original text")
    return mutations


def git(*args, check=True):
    return subprocess.run(["git", "-C", TOP, *args], check=check, capture_output=True, text=True)


def restore(path):
    git("checkout", "--", path)


class Interrupted(Exception):
    pass


def on_signal(number, _frame):
    raise Interrupted(signal.Signals(number).name)


def run(command, log, timeout):
    with open(log, "w", encoding="utf-8") as out:
        try:
            return subprocess.run(command, stdout=out, stderr=subprocess.STDOUT, timeout=timeout).returncode
        except subprocess.TimeoutExpired:
            return -1


def build(build_dir, jobs, log):
    return run(["cmake", "--build", build_dir, "-j", str(jobs), "--target", "vh_tests"], log, 1800) == 0


def failed_tests(log):
    """The tests ctest lists as failed in its log."""
    with open(log, encoding="utf-8", errors="replace") as f:
        text = f.read()
    section = text.split("The following tests FAILED:", 1)
    if len(section) < 2:
        return []
    return re.findall(r"^\s*\d+\s+-\s+(\S+)", section[1], re.MULTILINE)


def run_suite(build_dir, jobs, log):
    status = run(["ctest", "--test-dir", build_dir, "-j", str(jobs), "-E", r"^e2e\.", "--timeout", "120"],
                 log, 1800)
    return status, failed_tests(log)


# The devices tests link to or read; a planted fault that replaced one would
# break every later run on the machine, not only this round.
DEVICES = ("/dev/null", "/dev/full", "/dev/zero")


def devices_intact():
    try:
        return all(stat.S_ISCHR(os.stat(path).st_mode) for path in DEVICES if os.path.lexists(path))
    except OSError:
        return False


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--list", default=DEFAULT_LIST, help="the mutations (tools/mutations.txt)")
    parser.add_argument("--build-dir", default=os.path.join(TOP, "build-mutation"))
    parser.add_argument("--jobs", type=int, default=4, help="build jobs (4)")
    parser.add_argument("--test-jobs", type=int, default=6, help="ctest jobs (6)")
    parser.add_argument("--only", nargs="*", help="run only these mutations, by name")
    parser.add_argument("--report", help="also write the results as a Markdown table to this file")
    args = parser.parse_args()

    mutations = read_list(args.list)
    if args.only:
        unknown = set(args.only) - {m.name for m in mutations}
        if unknown:
            sys.exit("no such mutation: " + ", ".join(sorted(unknown)))
        mutations = [m for m in mutations if m.name in args.only]

    # Every file must be as committed: restoring it is a checkout.
    paths = sorted({m.path for m in mutations})
    for path in paths:
        if not os.path.isfile(os.path.join(TOP, path)):
            sys.exit(f"{path}: no such file")
        if git("diff", "--quiet", "HEAD", "--", path, check=False).returncode != 0:
            sys.exit(f"{path} has changes that are not committed; commit or stash them first")

    for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(number, on_signal)

    build_dir = os.path.abspath(args.build_dir)
    logs = os.path.join(build_dir, "mutation-logs")
    results = []
    planted = None
    try:
        if not os.path.isdir(os.path.join(build_dir, "CMakeFiles")):
            if run(["cmake", "-S", TOP, "-B", build_dir, "-DVH_WERROR=OFF"],
                   os.path.join(TOP, ".mutation-configure.log"), 600) != 0:
                sys.exit("the build directory could not be configured")
        os.makedirs(logs, exist_ok=True)
        if not devices_intact():
            sys.exit(f"one of {', '.join(DEVICES)} is not a device: the tests would not be sound")
        print(f"building the unchanged tree in {build_dir} ...", flush=True)
        if not build(build_dir, args.jobs, os.path.join(logs, "baseline-build.log")):
            sys.exit(f"the unchanged tree does not build: see {logs}/baseline-build.log")
        status, failed = run_suite(build_dir, args.test_jobs, os.path.join(logs, "baseline-tests.log"))
        if status != 0:
            sys.exit("the unchanged tree fails tests: " + (", ".join(failed) or f"see {logs}/baseline-tests.log"))

        for i, m in enumerate(mutations, 1):
            full = os.path.join(TOP, m.path)
            with open(full, encoding="utf-8") as f:
                source = f.read()
            count = source.count(m.old_text)
            if count != 1:
                results.append((m, "not applied", f"the original text is found {count} times", 0.0))
                print(f"[{i}/{len(mutations)}] {m.name}: not applied ({count} matches)", flush=True)
                continue
            started = time.monotonic()
            planted = m.path
            with open(full, "w", encoding="utf-8") as f:
                f.write(source.replace(m.old_text, m.new_text, 1))
            if not build(build_dir, args.jobs, os.path.join(logs, m.name + "-build.log")):
                outcome, detail = "build failed", f"{logs}/{m.name}-build.log"
            else:
                status, failed = run_suite(build_dir, args.test_jobs, os.path.join(logs, m.name + "-tests.log"))
                if status == 0:
                    outcome, detail = "missed", m.equivalent and "equivalent: " + m.equivalent
                else:
                    outcome = "caught"
                    detail = ", ".join(failed[:3]) + (f" and {len(failed) - 3} more" if len(failed) > 3 else "")
                    detail = detail or f"ctest status {status}"
            restore(m.path)
            planted = None
            seconds = time.monotonic() - started
            results.append((m, outcome, detail, seconds))
            print(f"[{i}/{len(mutations)}] {m.name}: {outcome} ({seconds:.0f} s) {detail}", flush=True)
            if not devices_intact():
                print(f"{m.name} replaced a device of /dev ({', '.join(DEVICES)}): the round stops; "
                      "put the device back (mknod) before running tests again", file=sys.stderr)
                break
    except Interrupted as why:
        print(f"interrupted ({why}); the planted file is put back", file=sys.stderr)
    finally:
        for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            signal.signal(number, signal.SIG_IGN)
        if planted is not None:
            restore(planted)
        # The files the round touched are as committed again.
        left = git("diff", "--name-only", "HEAD", "--", *paths, check=False).stdout.split()
        if left:
            print("STILL CHANGED: " + ", ".join(left), file=sys.stderr)

    tally = {}
    for _, outcome, _, _ in results:
        tally[outcome] = tally.get(outcome, 0) + 1
    missed_real = sum(1 for m, o, _, _ in results if o == "missed" and not m.equivalent)
    tried = sum(1 for _, o, _, _ in results if o in ("caught", "missed"))
    summary = (f"{tally.get('caught', 0)} of {tried} caught; {missed_real} missed, "
               f"{tally.get('missed', 0) - missed_real} equivalent; "
               f"{tally.get('build failed', 0)} did not build, {tally.get('not applied', 0)} not applied")
    print(summary)
    if args.report:
        with open(args.report, "w", encoding="utf-8") as out:
            out.write("| mutation | file | outcome | detail |\n|---|---|---|---|\n")
            for m, outcome, detail, _ in results:
                shown = "equivalent" if outcome == "missed" and m.equivalent else outcome
                out.write(f"| {m.name} | {m.path} | {shown} | {detail.replace('|', '/')} |\n")
            out.write(f"\n{summary}\n")
    return 0 if missed_real == 0 and len(results) == len(mutations) else 1


if __name__ == "__main__":
    sys.exit(main())
