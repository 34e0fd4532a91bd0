#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# How long tavo takes from the TCP connection of a software TNC to its first
# KISS frame: scripts/first_frame_delay.py BUILD/bin/tavo
import os, socket, subprocess, sys, tempfile, time
tavo = sys.argv[1]
root = tempfile.mkdtemp(prefix='cvf-')
os.makedirs(root + '/sat', exist_ok=True)
s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(1); port = s.getsockname()[1]
open(root + '/CORVAN.INI', 'w').write(f"""[General]
Satellites=1
Comms Settings=1
[Station]
Callsign=N0TEST
[Ports]
COM1=tcp:127.0.0.1:{port}
[Satellite 1]
Name=PACSIM
Satellite Directory={root}/sat
Comms Setting=SIM
Bdcst Callsign=PACSIM-11
BBS Callsign=PACSIM-12
Run Postie=0
[Comms 1]
Name=SIM
Port=1
TNC Type=8
Test SMACK=0
""")
env = dict(os.environ, CORVAN_HOME=root, CORVAN_RUNTIME=root + '/run')
p = subprocess.Popen([tavo, '--headless', 'PACSIM'], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
c, _ = s.accept(); t0 = time.monotonic()
c.settimeout(20)
data = c.recv(64); t1 = time.monotonic()
p.terminate(); p.wait()
print(f"{(t1 - t0) * 1000:.0f} ms to the first KISS frame: {data[:5].hex()}")
subprocess.run(['rm', '-rf', root])
