// SPDX-License-Identifier: GPL-3.0-or-later
// corvan-web in a real browser: Debian's chromium, headless, on a station
// folder made by a simulated pass with the engine running.
//   node --test web_view.test.mjs   (CORVAN_BIN_DIR: the build's bin folder)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, symlinkSync, mkdirSync, existsSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';
import { Station, launchChromium, closeChromium, tavoInfStatus } from './station.mjs';

const bin = process.env.CORVAN_BIN_DIR;
const HOSTILE_TITLE = '<script>window.__pwned=1</script><img src=x onerror="window.__pwned=2">';
let station, browser, page;
const problems = [];

async function json(path) {
  return (await fetch(`${station.url}${path}`)).json();
}

async function until(what, fn, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise(r => setTimeout(r, 200));
  }
}

async function open(path) {
  await page.goto(`${station.url}${path}`, { waitUntil: 'domcontentloaded' });
  await page.waitForSelector('body[data-ready]', { timeout: 15000 });
  return page.evaluate(() => document.body.dataset.ready);
}

before(async () => {
  assert.ok(bin, 'CORVAN_BIN_DIR names the build\'s bin folder');
  station = new Station(bin);
  await station.startSatellite();
  station.writeConfig();
  station.addKeps();
  station.startEngine();
  await station.startWeb();
  // The pass: the whole directory (the four samples and the hostile file),
  // and the messages filed.
  await until('the whole directory', async () => {
    const d = await json('/api/directory?size=500');
    return d.directory >= 5 && d.entries.find(e => e.title === HOSTILE_TITLE);
  }, 90000);
  await until('the filed messages', async () => (await json('/api/files')).files.some(f => f.path.startsWith('MSG/')), 60000);
  browser = await launchChromium(puppeteer);
  page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 900 });
  page.on('pageerror', e => problems.push(`page error: ${e.message}`));
  page.on('console', m => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
  page.on('dialog', d => { problems.push(`dialog: ${d.message()}`); d.dismiss(); });
});

after(async () => {
  await closeChromium(browser);
  if (station) await station.stop();
});

test('every page loads, held by the security headers', async () => {
  for (const name of ['now', 'directory', 'messages', 'history', 'passes']) {
    assert.equal(await open(`/${name}`), name, `${name} page`);
  }
  const r = await fetch(`${station.url}/directory`);
  const csp = r.headers.get('content-security-policy');
  assert.match(csp, /script-src 'self'/);
  assert.match(csp, /frame-ancestors 'none'/);
  assert.doesNotMatch(csp, /unsafe-inline/);
  assert.equal(r.headers.get('x-content-type-options'), 'nosniff');
  assert.deepEqual(problems, []);
});

test('the directory lists the pass, pages and searches', async () => {
  await open('/directory');
  const rows = await page.$$eval('#dir-list tbody tr', trs => trs.map(tr => [...tr.cells].map(c => c.textContent)));
  assert.ok(rows.length >= 5, JSON.stringify(rows));
  assert.ok(rows.some(r => r[8] === 'Keplerian elements of the simulator'));
  await page.type('#dir-title', 'keplerian');
  await page.click('form.search button[type=submit]');
  await page.waitForFunction(() => document.querySelectorAll('#dir-list tbody tr').length === 1);
  assert.match(await page.$eval('#dir-note', n => n.textContent), /^Search: 1 of/);
});

test('a title from the air shows as text and runs nothing', async () => {
  await open('/directory');
  const seen = await page.$$eval('#dir-list tbody td', tds => tds.map(td => td.textContent));
  assert.ok(seen.includes(HOSTILE_TITLE), 'the title is shown as it came');
  assert.ok(seen.includes('<b onmouseover=alert(1)>KEYS</b>'), 'the keywords too');
  const inPage = await page.evaluate(() => ({
    pwned: typeof window.__pwned,
    scripts: [...document.scripts].map(s => s.getAttribute('src')),
    images: document.querySelectorAll('main img').length,
    bold: document.querySelectorAll('main b').length,
  }));
  assert.deepEqual(inPage, { pwned: 'undefined', scripts: ['/assets/app.js'], images: 0, bold: 0 });

  // Its body, read on the messages page.
  await open('/messages');
  const files = await json('/api/files');
  const hostile = files.files.find(f => f.title === HOSTILE_TITLE);
  assert.ok(hostile, 'the hostile message was filed');
  const row = await page.$$('#main tbody tr');
  let clicked = false;
  for (const tr of row) {
    if ((await tr.$eval('td', td => td.textContent)) === hostile.path) { await (await tr.$('button')).click(); clicked = true; break; }
  }
  assert.ok(clicked);
  await page.waitForSelector('#message-text');
  const body = await page.$eval('#message-text', p => p.textContent);
  assert.match(body, /<script>window.__pwned=3<\/script>/);
  assert.equal(await page.evaluate(() => typeof window.__pwned), 'undefined');
  assert.equal(await page.evaluate(() => document.querySelectorAll('#reader img, #reader script, #reader b').length), 0);
  assert.deepEqual(problems, []);
});

test('the live log shows a line the engine writes within a second', async t => {
  assert.equal(await open('/now'), 'now');
  await page.waitForSelector('body[data-live=open]', { timeout: 10000 });
  assert.equal(await page.$eval('#now-links', n => n.textContent.includes('TNC') && n.textContent.includes('up')), true);
  // The satellite goes off the air: the engine writes a line of its own.
  const gone = station.nextEngineLine(l => l.text.includes('has gone away'));
  await station.stopSatellite();
  const line = await gone;
  await page.waitForFunction(text => [...document.querySelectorAll('#live-log div')].some(d => d.textContent === text),
    { timeout: 5000, polling: 20 }, line.text);
  const delay = Date.now() - line.at;
  t.diagnostic(`the engine's line was on the page ${delay} ms after it wrote it`);
  assert.ok(delay < 1000, `shown ${delay} ms after the engine wrote it`);
  // The link row follows: the engine tries the port again.
  await page.waitForFunction(() => document.querySelector('#now-links .state-retrying')?.textContent === 'retrying',
    { timeout: 5000 });
});

test('the coming passes come from the controller, with a polar plot', async () => {
  assert.equal(await open('/passes'), 'passes');
  const rows = await page.$$eval('#main tbody tr', trs => trs.map(tr => tr.cells[0].textContent));
  assert.ok(rows.length > 0 && rows.every(r => r === 'PACSIM'), JSON.stringify(rows));
  // The track fills in as the controller is asked, a sample a minute.
  await until('the pass\'s track', async () => (await (await fetch(`${station.url}/chart/polar.svg`)).text()).includes('<polyline'), 20000);
  await page.reload();
  await page.waitForFunction(() => document.getElementById('polar')?.complete && document.getElementById('polar').naturalWidth > 0);
  const now = await json('/api/now');
  assert.equal(now.pass?.satellite, 'PACSIM');
});

test('marking files goes through the request table', async () => {
  const entries = (await json('/api/directory?size=500')).entries;
  const hostile = entries.find(e => e.title === HOSTILE_TITLE);
  const keps = entries.find(e => e.title === 'Keplerian elements of the simulator');
  await open('/directory');
  // With the engine running: its table, saved to TAVO.INF when it ends.
  const answer = page.waitForResponse(r => r.url().endsWith('/api/mark'));
  await page.click(`button.mark[data-file="${hostile.number}"][data-status=PRIORITY]`);
  const marked = await (await answer).json();
  assert.deepEqual(marked, { file: hostile.number, status: 'PRIORITY', engine: true });
  await station.stopEngine();
  const afterEngine = readFileSync(join(station.sat, 'TAVO.INF'));
  assert.equal(tavoInfStatus(afterEngine, parseInt(hostile.number, 16)) & 0x1f, 0x19, 'PRIORITY, requested');

  // Without the engine: TAVO.INF itself.
  await open('/directory');
  const second = page.waitForResponse(r => r.url().endsWith('/api/mark'));
  await page.click(`button.mark[data-file="${keps.number}"][data-status=NEVER]`);
  assert.equal((await (await second).json()).engine, false);
  const now = readFileSync(join(station.sat, 'TAVO.INF'));
  assert.equal(tavoInfStatus(now, parseInt(keps.number, 16)) & 0x0f, 1, 'NEVER');
  assert.equal(tavoInfStatus(now, parseInt(hostile.number, 16)) & 0x1f, 0x19, 'the first mark stays');
  await page.waitForFunction(n => [...document.querySelectorAll('#dir-list tbody tr')]
    .some(tr => tr.cells[0].textContent === n && tr.cells[1].textContent === 'N'), {}, keps.number);
});

test('the history shows the pass the engine logged at its end', async () => {
  // The engine was stopped by the marking test: its pass record is written.
  const h = await json('/api/history');
  assert.equal(h.passes.length, 1);
  assert.ok(h.passes[0].bytes > 0 && h.passes[0].files >= 1, JSON.stringify(h.passes[0]));
  assert.equal(await open('/history'), 'history');
  assert.equal(await page.$$eval('#main tbody tr', trs => trs.length), 1);
  const bars = await (await fetch(`${station.url}/chart/files.svg`)).text();
  assert.equal((bars.match(/<rect /g) || []).length, 1);
  assert.ok(await page.$$eval('img.chart', imgs => imgs.every(i => i.complete && i.naturalWidth > 0)));
});

test('a change without the CSRF token is refused', async () => {
  await open('/directory');
  const before = readFileSync(join(station.sat, 'TAVO.INF'));
  const codes = await page.evaluate(async () => {
    const send = headers => fetch('/api/mark', { method: 'POST', headers: { 'Content-Type': 'application/x-www-form-urlencoded', ...headers }, body: 'file=100&status=PRIORITY' }).then(r => r.status);
    return [await send({}), await send({ 'X-CSRF-Token': 'not-the-token' })];
  });
  assert.deepEqual(codes, [403, 403]);
  assert.deepEqual(readFileSync(join(station.sat, 'TAVO.INF')), before, 'the table is as it was');
});

test('names with .., absolute paths and links out are refused', async () => {
  const msg = join(station.sat, 'MSG');
  if (!existsSync(msg)) mkdirSync(msg);
  symlinkSync('/etc/passwd', join(msg, 'OUT.TXT'));
  const tries = ['MSG/../TAVO.INF', 'MSG/%2e%2e/TAVO.INF', '/etc/passwd', '%2Fetc%2Fpasswd', 'MSG/./../../home/CORVAN.INI',
    'MSG\\..\\TAVO.INF', 'TAVO.INF', 'MSG/OUT.TXT', '../sat/MSG/x'];
  for (const t of tries) {
    for (const route of ['/download', '/api/message']) {
      const r = await fetch(`${station.url}${route}?path=${t}`);
      assert.equal(r.status, 403, `${route} ${t}`);
    }
  }
  // A file of the station's folders comes as a download under a safe name.
  const file = (await json('/api/files')).files.find(f => f.path.startsWith('MSG/'));
  const r = await fetch(`${station.url}/download?path=${encodeURIComponent(file.path)}`);
  assert.equal(r.status, 200);
  assert.equal(r.headers.get('content-type'), 'application/octet-stream');
  assert.match(r.headers.get('content-disposition'), /^attachment; filename="[A-Za-z0-9._-]+"$/);
  // A page of another site reaching the port by a name of its own gets nothing.
  const port = new URL(station.url).port;
  const evil = await new Promise(resolve => {
    import('node:http').then(({ request }) => {
      const q = request({ host: '127.0.0.1', port, path: '/api/session', headers: { Host: `rebound.example:${port}` } }, res => resolve(res.statusCode));
      q.end();
    });
  });
  assert.equal(evil, 421);
  assert.ok(readdirSync(msg).length > 0);
});
