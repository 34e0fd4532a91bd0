// SPDX-License-Identifier: GPL-3.0-or-later
// A station for the browser tests: the simulator on a new pty with its
// sample files and one hostile file, the engine headless working the pass,
// the mail processor filing, and corvan-web serving it all on a free
// loopback port. Each process is stopped by its own pid.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, writeFileSync, readFileSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';

export const CALLSIGN = 'N0WEB';

function waitForLine(child, pattern, timeoutMs, what) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`${what}: no line matching ${pattern} in ${timeoutMs} ms`)), timeoutMs);
    const lines = createInterface({ input: child.stdout });
    lines.on('line', line => {
      const m = line.match(pattern);
      if (m) { clearTimeout(timer); lines.close(); resolve(m); }
    });
    child.once('exit', code => { clearTimeout(timer); reject(new Error(`${what} ended (${code}) before ${pattern}`)); });
  });
}

export function stopProcess(child, signal = 'SIGTERM') {
  return new Promise(resolve => {
    if (!child || child.exitCode !== null || child.signalCode !== null) { resolve(); return; }
    const timer = setTimeout(() => { try { process.kill(child.pid, 'SIGKILL'); } catch { /* gone */ } }, 10000);
    child.once('exit', () => { clearTimeout(timer); resolve(); });
    try { process.kill(child.pid, signal); } catch { clearTimeout(timer); resolve(); }
  });
}

export class Station {
  constructor(bin) {
    this.bin = bin;
    // Short: the engine keeps at most 39 characters of the satellite folder.
    this.work = mkdtempSync(join(tmpdir(), 'cw-'));
    this.home = join(this.work, 'home');
    this.sat = join(this.work, 'sat');
    this.files = join(this.work, 'files');
    this.run = join(this.work, 'run');
    for (const d of [this.home, this.sat, this.files]) mkdirSync(d, { recursive: true });
    this.env = { ...process.env, CORVAN_HOME: this.home, CORVAN_RUNTIME: this.run, TZ: 'UTC' };
    this.engineLines = [];
    this.lineWaiters = [];
  }

  async startSatellite() {
    execFileSync(join(this.bin, 'satsim'), ['--make-samples', this.files, '--station', CALLSIGN], { env: this.env, stdio: 'ignore' });
    execFileSync(join(this.bin, 'web_hostile_file'), [join(this.files, '5-hostile.pfh')], { env: this.env });
    this.satsim = spawn(join(this.bin, 'satsim'), ['--pty', '--files', this.files], { env: this.env, stdio: ['ignore', 'pipe', 'ignore'] });
    const [, pty] = await waitForLine(this.satsim, /^PTY (.+)$/, 10000, 'satsim');
    this.pty = pty;
  }

  writeConfig(extra = '') {
    writeFileSync(join(this.home, 'CORVAN.INI'), `[General]
Corvan Directory=${this.home}
Satellites=1
Comms Settings=1

[Station]
Callsign=${CALLSIGN}
Latitude=52.37
Longitude=4.89
Height=10

[Ports]
COM1=${this.pty ?? '/dev/null'}

[Satellite 1]
Name=PACSIM
Satellite Directory=${this.sat}
Comms Setting=SIM
BBS Callsign=PACSIM-12
Bdcst Callsign=PACSIM-11
Use Clock=0
Run Postie=1
AOS Delay=0
Auto Load CB=0
Maximise Upload=0

[Comms 1]
Name=SIM
Port=1
Speed=9600
TNC Type=8
${extra}`);
  }

  // The satellite's keps (the set of its sample bulletin) in the station's
  // keps store, through the keps updater, for the controller's passes.
  addKeps() {
    const bulletin = readFileSync(join(this.files, '3-keps.pfh')).toString('latin1');
    const l1 = bulletin.match(/1 [0-9]{5}U.{61}/)?.[0];
    const l2 = bulletin.match(/2 [0-9]{5} .{61}/)?.[0];
    if (!l1 || !l2) throw new Error('no keps in the sample bulletin');
    const text = [`Satellite: PACSIM`, `Catalog number: ${Number(l1.slice(2, 7))}`, `Epoch time: ${l1.slice(18, 32)}`,
      `Element set: ${Number(l1.slice(64, 68))}`, `Inclination: ${l2.slice(8, 16)} deg`, `RA of node: ${l2.slice(17, 25)} deg`,
      `Eccentricity: 0.${l2.slice(26, 33)}`, `Arg of perigee: ${l2.slice(34, 42)} deg`, `Mean anomaly: ${l2.slice(43, 51)} deg`,
      `Mean motion: ${l2.slice(52, 63)} rev/day`, `Decay rate: ${l1.slice(33, 43)} rev/day^2`, `Epoch rev: ${Number(l2.slice(63, 68))}`, ''].join('\n');
    writeFileSync(join(this.work, 'PACSIM.TXT'), text);
    const env = { ...this.env, QT_QPA_PLATFORM: 'offscreen' };
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    execFileSync(join(this.bin, 'orrery'), [`F~${join(this.work, 'PACSIM.TXT')} K~A`], { env, stdio: 'ignore' });
  }

  // The engine, headless; every message-log line it prints is kept with the
  // moment it was read.
  startEngine() {
    this.engine = spawn(join(this.bin, 'tavo'), ['--headless', 'PACSIM'], { env: this.env, stdio: ['ignore', 'pipe', 'pipe'] });
    const lines = createInterface({ input: this.engine.stdout });
    lines.on('line', text => {
      // Monitor ("| ") and status ("= ") lines are not message-log lines.
      if (text.startsWith('| ') || text.startsWith('= ')) return;
      const line = { text, at: Date.now() };
      this.engineLines.push(line);
      this.lineWaiters = this.lineWaiters.filter(w => !(w.test(line) && (w.resolve(line), true)));
    });
    this.engine.stderr.resume();
  }

  // The next engine line for which test holds.
  nextEngineLine(test, timeoutMs = 20000) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('the engine wrote no such line')), timeoutMs);
      this.lineWaiters.push({ test, resolve: l => { clearTimeout(timer); resolve(l); } });
    });
  }

  // Made-up pass records before this one in TAVO.LOG, as the engine writes
  // them (local time, here UTC), one every twelve hours going back.
  addEarlierPasses(count) {
    const log = join(this.sat, 'TAVO.LOG');
    const now = existsSync(log) ? readFileSync(log, 'latin1') : '';
    const month = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
    const clock = t => {
      const d = new Date(t * 1000);
      const p = n => String(n).padStart(2, '0');
      return `${p(d.getUTCHours())}:${p(d.getUTCMinutes())}:${p(d.getUTCSeconds())} ${p(d.getUTCDate())} ${month[d.getUTCMonth()]} ${d.getUTCFullYear()}`;
    };
    let text = '';
    const start = Math.floor(Date.now() / 1000) - count * 43200;
    for (let i = 0; i < count; i++) {
      const t = start + i * 43200;
      const bytes = 20000 + ((i * 7919) % 61) * 1500;
      text += `Session started at ${clock(t)}\nTOTAL bytes received ${String(bytes).padStart(8)}\n` +
        `Average BPS          ${String(Math.round(bytes / 600)).padStart(5)}\nPercent EFFICIENCY   ${String(80 + (i % 17)).padStart(3)}\n` +
        `Session closed at ${clock(t + 600)}\n\n`;
    }
    writeFileSync(log, text + now);
  }

  async stopEngine() { await stopProcess(this.engine); }
  async stopSatellite() { await stopProcess(this.satsim); }

  async startWeb(args = []) {
    this.web = spawn(join(this.bin, 'corvan-web'), ['--port', '0', ...args], { env: this.env, stdio: ['ignore', 'pipe', 'pipe'] });
    let errors = '';
    this.web.stderr.on('data', d => { errors += d; });
    try {
      const [, url] = await waitForLine(this.web, /serving (\S+)$/, 10000, 'corvan-web');
      this.url = url.replace(/\/$/, '');
    } catch (e) {
      throw new Error(`${e.message}\n${errors}`);
    }
    return this.url;
  }

  async stop() {
    await stopProcess(this.web);
    await stopProcess(this.engine);
    await stopProcess(this.satsim);
    if (!process.env.CORVAN_KEEP_WORK) rmSync(this.work, { recursive: true, force: true });
  }
}

// Debian's chromium, headless, with nothing of its own on the network and a
// new empty profile; without its sandbox only where the tests run as root
// (it refuses to start otherwise).
export async function launchChromium(puppeteer, options = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'cw-chromium-'));
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.CORVAN_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args,
    userDataDir: profile,
    ...options,
  });
  browser.profileDir = profile;
  return browser;
}

export async function closeChromium(browser) {
  if (!browser) return;
  await browser.close();
  if (existsSync(browser.profileDir)) rmSync(browser.profileDir, { recursive: true, force: true });
}

// The status byte of a file in TAVO.INF (9-byte records: number, time, status).
export function tavoInfStatus(bytes, fileNumber) {
  for (let at = 0; at + 9 <= bytes.length; at += 9) {
    if (bytes.readUInt32LE(at) === fileNumber) return bytes[at + 8];
  }
  return undefined;
}
