#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The long run of a whole station: the real `tavo --headless`, set up by
`tavo --init`, against `satsim --tcp` on a loopback port, at a sped-up
satellite clock, with frame loss and neighbours asking for files too.

Every ROUND seconds the simulator is killed and started again with new files
(the last round's files stay, but for one that is no longer served); a
message waits for upload in each round but the last. The engine's
housekeeping runs every HOUSEKEEPING seconds ([TAVO] Housekeeping Seconds).
Each minute the engine's resident memory and open files are sampled. At the
end the engine gets SIGTERM, and every download is checked byte for byte
against the file served under its number (the items the satellite writes
itself, the number, the upload time, the uploader and the checksums and sizes
that follow from them, are checked for what they must be instead).

    soak.py BIN_DIR [MINUTES]

Prints one table; the exit status is 1 when any check failed.
"""
import os
import re
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

CALL = "N0SOAK"
ROUND = int(os.environ.get("CORVAN_SOAK_ROUND", "300"))
HOUSEKEEPING = int(os.environ.get("CORVAN_SOAK_HOUSEKEEPING", "120"))
SATSIM_OPTIONS = ["--loss", "0.1", "--neighbours", "3", "--time-factor", "4"]
# Items of a header the satellite writes: its number, upload time and
# uploader, and the size, body offset and checksum that follow from them.
SATELLITE_ITEMS = {0x01, 0x04, 0x0A, 0x0B, 0x11, 0x12}


# ---------------------------------------------------------------- headers

def pfh_items(data):
    """[(id, offset of the value, value)] and the end of the header, or None."""
    if len(data) < 2 or data[0] != 0xAA or data[1] != 0x55:
        return None
    items, pos = [], 2
    while pos + 3 <= len(data):
        ident, length = struct.unpack_from("<HB", data, pos)
        pos += 3
        if ident == 0 and length == 0:
            return items, pos
        if pos + length > len(data):
            return None
        items.append((ident, pos, data[pos:pos + length]))
        pos += length
    return None


def number_of(value):
    return int.from_bytes(value, "little")


def renumbered(data, number):
    """The file with item 1 set to number and its header checksum made good."""
    parsed = pfh_items(data)
    if not parsed:
        raise ValueError("not a PACSAT file")
    items, end = parsed
    out = bytearray(data)
    found = [(pos, v) for ident, pos, v in items if ident == 0x01 and len(v) == 4]
    if not found:
        raise ValueError("no 4-byte file number item")
    out[found[0][0]:found[0][0] + 4] = number.to_bytes(4, "little")
    body = body_offset(items, end, len(out))
    checksum = [pos for ident, pos, v in items if ident == 0x0A and len(v) == 2]
    if checksum:
        pos = checksum[0]
        out[pos:pos + 2] = b"\0\0"
        out[pos:pos + 2] = (sum(out[:body]) & 0xFFFF).to_bytes(2, "little")
    return bytes(out)


def with_body(data, body):
    """The file with another body, its size and checksums made good."""
    items, end = pfh_items(data)
    header = bytearray(data[:body_offset(items, end, len(data))])
    for ident, pos, v in items:
        if ident == 0x04 and len(v) == 4:
            header[pos:pos + 4] = (len(header) + len(body)).to_bytes(4, "little")
        if ident == 0x09 and len(v) == 2:
            header[pos:pos + 2] = (sum(body) & 0xFFFF).to_bytes(2, "little")
    return renumbered(bytes(header) + body, number_of(dict((i, v) for i, _, v in items)[0x01]))


def destination(data):
    return dict((i, v) for i, _, v in pfh_items(data)[0]).get(0x14, b"").rstrip(b" \0").decode("latin-1")


def body_offset(items, end, size):
    for ident, _, v in items:
        if ident == 0x0B:
            off = number_of(v)
            if end <= off <= size:
                return off
    return end


def check_download(got, source, number):
    """'' when the download is the served file, else what differs."""
    parsed, wanted = pfh_items(got), pfh_items(source)
    if not parsed or not wanted:
        return "no header"
    items, end = parsed
    body = body_offset(items, end, len(got))
    own = {ident: v for ident, _, v in items}
    if number_of(own.get(0x01, b"")) != number:
        return "file number %X in the header" % number_of(own.get(0x01, b""))
    if number_of(own.get(0x04, b"")) != len(got):
        return "file size item"
    sums = [pos for ident, pos, v in items if ident == 0x0A and len(v) == 2]
    if not sums or (sum(got[:body]) - got[sums[0]] - got[sums[0] + 1]) & 0xFFFF != number_of(own[0x0A]):
        return "header checksum"
    if (sum(got[body:]) & 0xFFFF) != number_of(own.get(0x09, b"\xff\xff\xff")):
        return "body checksum"
    src_items, src_end = wanted
    if got[body:] != source[body_offset(src_items, src_end, len(source)):]:
        return "body bytes"
    mine = [(i, v) for i, _, v in items if i not in SATELLITE_ITEMS]
    theirs = [(i, v) for i, _, v in src_items if i not in SATELLITE_ITEMS]
    if mine != theirs:
        return "header items"
    return ""


# ---------------------------------------------------------------- processes

def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Output(threading.Thread):
    """A program's lines, each with the time it arrived."""

    def __init__(self, stream, path):
        super().__init__(daemon=True)
        self.stream, self.lines, self.lock = stream, [], threading.Lock()
        self.file = open(path, "w", encoding="utf-8", errors="replace")
        self.start()

    def run(self):
        for raw in self.stream:
            line = raw.decode("utf-8", "replace").rstrip("\n")
            with self.lock:
                self.lines.append((time.time(), line))
            self.file.write("%.3f %s\n" % (time.time(), line))
            self.file.flush()

    def matching(self, pattern, since=0.0):
        rx = re.compile(pattern)
        with self.lock:
            return [(t, l) for t, l in self.lines if t >= since and rx.search(l)]


def rss_and_files(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            rss = next(int(l.split()[1]) for l in f if l.startswith("VmRSS:"))
        return rss, len(os.listdir("/proc/%d/fd" % pid))
    except (OSError, StopIteration):
        return None


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    bin_dir = os.path.abspath(sys.argv[1])
    minutes = float(sys.argv[2]) if len(sys.argv) > 2 else 30.0
    for prog in ("tavo", "satsim"):
        if not os.access(os.path.join(bin_dir, prog), os.X_OK):
            print("soak: %s/%s is missing; build first" % (bin_dir, prog), file=sys.stderr)
            return 2
    # Short paths: the engine keeps at most 39 characters of a satellite folder.
    work = tempfile.mkdtemp(prefix="corvan-soak.", dir="/tmp")
    home, data, run_dir = (os.path.join(work, d) for d in ("home", "data", "run"))
    for d in (home, run_dir):
        os.makedirs(d)
    env = dict(os.environ, CORVAN_HOME=home, CORVAN_RUNTIME=run_dir, TZ="UTC")
    env.pop("DISPLAY", None)
    port = free_port()
    tavo_bin, satsim_bin = os.path.join(bin_dir, "tavo"), os.path.join(bin_dir, "satsim")

    init = subprocess.run([tavo_bin, "--init", "--callsign", CALL, "--port", "tcp:127.0.0.1:%d" % port,
                           "--satellite", "PACSIM", "--data", data], env=env, capture_output=True, text=True)
    if init.returncode != 0:
        print("soak: tavo --init failed: " + init.stderr, file=sys.stderr)
        return 1
    sat = os.path.join(data, "PACSIM")
    ini_path = os.path.join(home, "CORVAN.INI")
    with open(ini_path) as f:
        ini = f.read()
    # The hourly KISS log shows the roll-over; the test period shows the sweep.
    ini = ini.replace("[Satellite 1]\n", "[Satellite 1]\nLog KISS=1\n", 1)
    ini += "\n[TAVO]\nHousekeeping Seconds=%d\n" % HOUSEKEEPING
    with open(ini_path, "w") as f:
        f.write(ini)

    # Templates of the files served: the sample set, and messages to ALL.
    templates = os.path.join(work, "templates")
    subprocess.run([satsim_bin, "--make-samples", templates, "--station", CALL], check=True,
                   capture_output=True)
    samples = [open(os.path.join(templates, n), "rb").read() for n in sorted(os.listdir(templates))]
    mail = next(f for f in samples if destination(f) == CALL)
    served = {}       # number -> the bytes served under it
    rounds = []       # the numbers of each round

    def new_round(k):
        folder = os.path.join(work, "files%d" % k)
        os.makedirs(folder)
        numbers = []
        msgs = []
        for which in "AB":
            m = os.path.join(work, "msg%d%s" % (k, which))
            subprocess.run([satsim_bin, "--make-message", m, "--station", "SK%d%s" % (k, which)], check=True,
                           capture_output=True)
            msgs.append(open(m, "rb").read())
        # Each round's numbers start a block of their own: the uploads of a
        # round take the numbers above its files, and no number serves twice.
        n = 0x200 + 0x40 * k
        # First a long message to this station, which it asks for: the next
        # round no longer serves it, so a partial download of it is refused.
        long_mail = with_body(mail, (b"A long message of round %d.\r\n" % k) * 30000)
        for template in [long_mail] + samples + msgs:
            served[n] = renumbered(template, n)
            numbers.append(n)
            n += 1
        # The last round's files stay on the satellite, but for its first.
        keep = rounds[-1][1:] if rounds else []
        for n in keep + numbers:
            with open(os.path.join(folder, "%X.PFH" % n), "wb") as f:
                f.write(served[n])
        rounds.append(keep + numbers)
        return folder

    def start_satsim(k):
        p = subprocess.Popen([satsim_bin, "--tcp", str(port), "--files", new_round(k), "--seed", str(k + 1)]
                             + SATSIM_OPTIONS, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
        out = Output(p.stdout, os.path.join(work, "satsim%d.log" % k))
        deadline = time.time() + 10
        while not out.matching(r"^TCP ") and time.time() < deadline:
            time.sleep(0.05)
        return p, out, time.time()

    def queue_upload(k):
        path = os.path.join(sat, "SOAK%d.OUT" % k)
        subprocess.run([satsim_bin, "--make-message", path, "--station", CALL], check=True, capture_output=True)
        uploads.append((k, path, open(path, "rb").read()))

    # A partial download of a file not heard for 40 days: the first sweep removes it.
    old = time.time() - 40 * 86400
    for ext in ("ACT", "HOL"):
        p = os.path.join(sat, "7FFF." + ext)
        with open(p, "wb") as f:
            f.write(b"x")
        os.utime(p, (old, old))

    uploads = []
    faults = []
    satsim, satsim_out, satsim_started = start_satsim(0)
    queue_upload(0)
    t0 = time.time()
    tavo = subprocess.Popen([tavo_bin, "--headless", "PACSIM"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            env=env, cwd=work)
    tavo_out = Output(tavo.stdout, os.path.join(work, "tavo.log"))
    samples_taken = []
    returns = []      # seconds from the simulator's return to "is back"
    end = t0 + minutes * 60
    next_sample, next_round, k = t0 + 60, t0 + ROUND, 0
    while time.time() < end and tavo.poll() is None:
        now = time.time()
        if now >= next_sample:
            s = rss_and_files(tavo.pid)
            if s:
                samples_taken.append((now - t0, s[0], s[1]))
            next_sample += 60
        if now >= next_round and end - now > 60:
            satsim.kill()
            satsim.wait()
            time.sleep(2)
            k += 1
            satsim, satsim_out, satsim_started = start_satsim(k)
            returns.append(satsim_started)
            if end - now > ROUND:
                queue_upload(k)
            next_round += ROUND
        time.sleep(0.5)
    engine_died = tavo.poll() is not None
    tavo.send_signal(signal.SIGTERM)
    try:
        status = tavo.wait(60)
    except subprocess.TimeoutExpired:
        tavo.kill()
        status = "killed after 60 s"
    satsim.terminate()
    satsim.wait()
    t_end = time.time()
    time.sleep(0.5)

    # ------------------------------------------------------------ checks
    rows = []

    def row(what, value, ok=True):
        rows.append((what, str(value), "ok" if ok else "FAULT"))
        if not ok:
            faults.append(what)

    row("minutes run", "%.1f" % ((t_end - t0) / 60))
    row("engine ran to the end", "yes" if not engine_died else "ended by itself", not engine_died)
    row("exit status on SIGTERM", status, status == 0)
    backs = tavo_out.matching(r"is back\.")
    delays = []
    for started in returns:
        after = [t for t, _ in backs if t >= started - 1]
        delays.append(after[0] - started if after else None)
    row("simulator restarts", len(returns))
    row("\"is back\" after each (s)", " ".join("%.1f" % d if d is not None else "never" for d in delays) or "-",
        all(d is not None and d < 70 for d in delays))
    requests = tavo_out.matching(r"Auto: Request fill of file ")
    row("file requests sent by the station", len(requests), len(requests) > 0)

    downloads = {}
    for folder in (sat, os.path.join(sat, "POSTED")):
        if os.path.isdir(folder):
            for name in os.listdir(folder):
                m = re.fullmatch(r"([0-9A-Fa-f]+)\.DL", name)
                if m:
                    downloads[int(m.group(1), 16)] = os.path.join(folder, name)
    bad = []
    foreign = []
    for number, path in sorted(downloads.items()):
        got = open(path, "rb").read()
        source = served.get(number)
        if source is None:
            foreign.append(number)  # an upload broadcast back: checked below
            continue
        why = check_download(got, source, number)
        if why:
            bad.append("%X: %s" % (number, why))
    row("downloads", len(downloads), len(downloads) > 0)
    row("downloads byte-identical to the served file", "%d of %d" % (len(downloads) - len(foreign) - len(bad),
                                                                      len(downloads) - len(foreign)),
        not bad)
    for b in bad[:5]:
        row("  differs", b, False)
    # A message sent leaves the queue as NUMBER.UL.
    uploaded = [u for u in uploads if not os.path.exists(u[1])]
    wanted_done = [u for u in uploads if u[0] < len(returns)]
    row("uploads done (queued a round before the end)", "%d of %d (%d queued)" % (
        len([u for u in uploaded if u in wanted_done]), len(wanted_done), len(uploads)),
        all(u in uploaded for u in wanted_done))
    # The satellite numbers an upload itself: its download is checked against
    # the message queued.
    unknown = [n for n in foreign if not any(check_download(open(downloads[n], "rb").read(), u[2], n) == ""
                                              for u in uploads)]
    row("downloads of our uploads, identical to the message", "%d of %d" % (len(foreign) - len(unknown),
                                                                           len(foreign)), not unknown)

    if samples_taken:
        rss = [s[1] for s in samples_taken]
        fds = [s[2] for s in samples_taken]
        settled = rss[min(2, len(rss) - 1)]
        row("resident memory MB (min-max)", "%.1f-%.1f" % (min(rss) / 1024, max(rss) / 1024),
            max(rss[len(rss) // 2:]) <= settled * 1.5 + 5 * 1024)
        row("open files (min-max)", "%d-%d" % (min(fds), max(fds)), max(fds) <= 64)
        row("samples (one a minute)", len(samples_taken))
    else:
        row("memory samples", 0, minutes < 1)

    record = open(os.path.join(sat, "TAVO.LOG"), errors="replace").read() if os.path.exists(
        os.path.join(sat, "TAVO.LOG")) else ""
    efficiencies = re.findall(r"Percent EFFICIENCY +(\S+)", record)
    rates = re.findall(r"sent in +(\d+) seconds\. UL rate is +(\S+)\.", record)
    untrue = [e for e in efficiencies if e != "n/a" and not 0 <= int(e) <= 100]
    untrue += ["%s in %s s" % (r, t) for t, r in rates if r != "n/a" and int(t) == 0 and int(r) > 100000]
    row("pass records (efficiency, upload rates)", "%d, %d" % (len(efficiencies), len(rates)),
        bool(efficiencies) and not untrue)
    anonymous = [l for _, l in tavo_out.matching(r"\.DL: (filed as|already filed as|kept \()")
                 if not l.startswith("postie: ")]
    named = tavo_out.matching(r"^postie: ")
    row("mail processor lines, each with its name", "%d, %d without" % (len(named), len(anonymous)),
        not anonymous)
    sweeps = tavo_out.matching(r"Removed the partial download of file 7FFF, not heard for")
    row("partial download 40 days old removed", "yes" if sweeps else "no", bool(sweeps)
        and not os.path.exists(os.path.join(sat, "7FFF.ACT")))
    refused = tavo_out.matching(r"Removed the partial download of file [0-9A-F]+, not on the satellite")
    row("partials of files no longer served removed", len(refused))
    left = [n for n in os.listdir(sat) if re.fullmatch(r"[0-9A-Fa-f]+\.ACT", n)]
    row("partial downloads left at the end", len(left))
    kss = sorted(n for n in os.listdir(sat) if re.fullmatch(r"\d{8}\.KSS", n, re.I))
    hours = sorted({time.strftime("%y%m%d%H", time.gmtime(t)) + ".KSS" for t in range(int(t0), int(t_end) + 1, 60)})
    row("KISS logs (one per hour of the run)", " ".join(kss) or "-", [n.upper() for n in kss] == hours)
    row("work folder", work)

    width = max(len(r[0]) for r in rows)
    print("%-*s  %-28s %s" % (width, "check", "figure", "result"))
    for what, value, result in rows:
        print("%-*s  %-28s %s" % (width, what, value, result))
    if faults:
        print("soak: %d check(s) failed; the programs' output is in %s" % (len(faults), work), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
