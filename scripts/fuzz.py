#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Fuzzes every libFuzzer target of a fuzz build for MINUTES across JOBS
cores, then merges what was found back into the seed corpora.

    fuzz.py BIN_DIR MINUTES [JOBS] [TARGET...]

A target is every program of BIN_DIR that has a `<name>_replay` beside it
(the build makes both for each target), so a new target is picked up
without a change here. The cores go where the inputs are dear: a short probe
measures each target's inputs per second; a target that cannot reach GOAL
inputs (CORVAN_FUZZ_GOAL, a million) on one core in half the time runs with
libFuzzer's -fork on as many jobs as it needs, the others take one job each,
dearest first, and every target stops at GOAL and hands its jobs on. Once all
have reached it, the free jobs go to the target with the fewest inputs so
far until the time is up. New inputs collect in a scratch corpus per target;
at the end `-merge=1` adds to fuzz/corpus/<target>/ only those that reach
code its corpus does not. A crash, hang or memory overrun is kept in
BUILD/fuzz-findings/<target>/ and fails the run.

Prints one line per target: its inputs run, inputs per second, libFuzzer's
coverage (cov: edges, ft: features), the inputs merged and the result.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

GOAL = int(os.environ.get("CORVAN_FUZZ_GOAL", "1000000"))
PROBE_SECONDS = 8
OPTIONS = ["-max_len=8192", "-timeout=10", "-rss_limit_mb=2048", "-print_final_stats=1"]
STATS = re.compile(r"#(\d+).*?cov: (\d+) ft: (\d+)")


def targets_in(bin_dir):
    found = []
    for name in sorted(os.listdir(bin_dir)):
        if name.endswith("_replay"):
            target = name[: -len("_replay")]
            if os.access(os.path.join(bin_dir, target), os.X_OK):
                found.append(target)
    return found


class Run:
    """One libFuzzer process of a target, its log read as it goes."""

    def __init__(self, target, bin_dir, work, jobs, seconds, seeds):
        self.target, self.jobs = target, jobs
        self.log_path = os.path.join(work, "%s.%d.log" % (target, int(time.time() * 1000)))
        self.log = open(self.log_path, "w")
        corpus = os.path.join(work, target, "corpus")
        artifacts = os.path.join(work, target, "artifacts") + "/"
        os.makedirs(corpus, exist_ok=True)
        os.makedirs(artifacts, exist_ok=True)
        args = [os.path.join(bin_dir, target), "-fork=%d" % jobs, "-ignore_crashes=1", "-ignore_ooms=1",
                "-ignore_timeouts=1", "-max_total_time=%d" % max(1, int(seconds)),
                "-artifact_prefix=" + artifacts] + OPTIONS + [corpus] + seeds
        self.started = time.time()
        # Its own process group: a stop reaches the fork jobs too.
        self.proc = subprocess.Popen(args, stdout=self.log, stderr=subprocess.STDOUT, cwd=os.path.join(work, target),
                                     start_new_session=True)

    def text(self):
        with open(self.log_path, errors="replace") as f:
            return f.read()

    def progress(self):
        """(inputs run, cov, ft) from the latest status line."""
        last = None
        for m in STATS.finditer(self.text()):
            last = m
        return (int(last.group(1)), int(last.group(2)), int(last.group(3))) if last else (0, 0, 0)

    def stop(self):
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGINT)
            try:
                self.proc.wait(30)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, signal.SIGKILL)
                self.proc.wait()
        self.log.close()


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    bin_dir = os.path.abspath(sys.argv[1])
    seconds = float(sys.argv[2]) * 60
    jobs = int(sys.argv[3]) if len(sys.argv) > 3 else os.cpu_count()
    targets = sys.argv[4:] or targets_in(bin_dir)
    if not targets:
        print("fuzz: no fuzz targets in " + bin_dir, file=sys.stderr)
        return 2
    work = tempfile.mkdtemp(prefix="corvan-fuzz-")
    findings = os.path.join(os.path.dirname(bin_dir), "fuzz-findings")
    seeds = {t: [os.path.join(top, "fuzz", "corpus", t)] for t in targets}
    for t in targets:
        os.makedirs(seeds[t][0], exist_ok=True)
    t_start = time.time()

    # The probe: each target a few seconds on one job, `jobs` at a time.
    rate = {}
    totals = {t: [0, 0, 0] for t in targets}  # inputs, cov, ft
    pending = list(targets)
    running = []
    while pending or running:
        while pending and len(running) < jobs:
            t = pending.pop(0)
            running.append(Run(t, bin_dir, work, 1, PROBE_SECONDS, seeds[t]))
        time.sleep(0.5)
        for r in list(running):
            if r.proc.poll() is not None:
                r.stop()
                runs, cov, ft = r.progress()
                rate[r.target] = max(1, int(runs / max(1.0, time.time() - r.started)))
                totals[r.target] = [runs, cov, ft]
                running.remove(r)

    # The main run. A target that cannot reach the goal on one job in half
    # the time gets the jobs it needs (a fifth more, for the load); the others
    # take one job each, dearest first; each stops at the goal and gives its
    # jobs on. Once every target has reached it, the jobs free go to the
    # target with the fewest inputs so far until the time is up.
    left = seconds - (time.time() - t_start) - 30  # the merge needs a little
    need = {t: max(0, GOAL - totals[t][0]) / rate[t] for t in targets}  # core-seconds
    share = {}
    for t in sorted(targets, key=lambda t: -need[t]):
        if need[t] > left / 2 and sum(share.values()) < jobs - 1:
            share[t] = min(jobs - 1 - sum(share.values()), max(1, int(need[t] * 1.2 / left) + 1))
    queue = sorted((t for t in targets if need[t] > 0), key=lambda t: (t not in share, -need[t]))
    deadline = time.time() + left
    running = []
    jobs_of = {}
    while time.time() < deadline:
        free = jobs - sum(r.jobs for r in running)
        busy = {r.target for r in running}
        while free > 0 and time.time() < deadline:
            if queue:
                t = queue.pop(0)
                n = min(free, share.get(t, 1))
                until_goal = True
            else:
                idle = [t for t in targets if t not in busy]
                if not idle:
                    break
                t = min(idle, key=lambda t: totals[t][0])
                n, until_goal = free, False
            r = Run(t, bin_dir, work, n, deadline - time.time(), seeds[t])
            r.until_goal = until_goal
            running.append(r)
            busy.add(t)
            jobs_of[t] = max(jobs_of.get(t, 1), n)
            free -= n
        time.sleep(2)
        for r in list(running):
            reached = r.until_goal and totals[r.target][0] + r.progress()[0] >= GOAL
            if r.proc.poll() is not None or reached or time.time() >= deadline:
                r.stop()
                runs, cov, ft = r.progress()
                totals[r.target][0] += runs
                totals[r.target][1:] = [max(totals[r.target][1], cov), max(totals[r.target][2], ft)]
                running.remove(r)
    for r in running:
        r.stop()
        runs, cov, ft = r.progress()
        totals[r.target][0] += runs
        totals[r.target][1:] = [max(totals[r.target][1], cov), max(totals[r.target][2], ft)]

    # Merge: only the inputs that reach new code join the seed corpus.
    failed = False
    print("%-30s %12s %9s %6s %6s %5s %s" % ("target", "inputs", "inputs/s", "cov", "ft", "new", "result"))
    for t in targets:
        corpus = seeds[t][0]
        before = len(os.listdir(corpus))
        scratch = os.path.join(work, t, "corpus")
        merge = subprocess.run([os.path.join(bin_dir, t), "-merge=1", "-max_len=8192", "-timeout=10",
                                "-rss_limit_mb=2048", corpus, scratch], cwd=os.path.join(work, t),
                               capture_output=True, text=True)
        added = len(os.listdir(corpus)) - before
        artifacts = [a for a in os.listdir(os.path.join(work, t, "artifacts"))]
        result = "ok"
        if artifacts or merge.returncode != 0:
            failed = True
            result = "FOUND %d (kept in %s)" % (len(artifacts), os.path.join(findings, t)) if artifacts else \
                "merge failed"
            os.makedirs(os.path.join(findings, t), exist_ok=True)
            for a in artifacts:
                shutil.copy(os.path.join(work, t, "artifacts", a), os.path.join(findings, t))
        runs, cov, ft = totals[t]
        jobs_used = jobs_of.get(t, 1)
        print("%-30s %12d %9d %6d %6d %5d %s%s" % (t, runs, rate[t], cov, ft, added, result,
                                                  "" if jobs_used == 1 else " (%d jobs)" % jobs_used))
    print("fuzz: %.1f minutes on %d jobs; logs in %s" % ((time.time() - t_start) / 60, jobs, work))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
