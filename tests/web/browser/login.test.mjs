// SPDX-License-Identifier: GPL-3.0-or-later
// corvan-web behind its login and TLS, in Debian's chromium: the settings
// that are not safe are refused, a session cookie is HttpOnly, Secure and
// SameSite=Strict, failed logins are limited, the live log comes over wss.
//   node login.test.mjs   (CORVAN_BIN_DIR: the build's bin folder)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync, execFileSync } from 'node:child_process';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';
import { Station, launchChromium, closeChromium } from './station.mjs';

const bin = process.env.CORVAN_BIN_DIR;
const PASSWORD = 'a good password';
let station, browser, page, cert, key;

function web(args, input) {
  return spawnSync(join(bin, 'corvan-web'), args, { env: station.env, input, encoding: 'utf8', timeout: 20000 });
}

before(async () => {
  station = new Station(bin);
  cert = join(station.work, 'cert.pem');
  key = join(station.work, 'key.pem');
  execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', key, '-out', cert, '-days', '1',
    '-subj', '/CN=127.0.0.1', '-addext', 'subjectAltName=IP:127.0.0.1'], { stdio: 'ignore' });
});

after(async () => {
  await closeChromium(browser);
  await station.stop();
});

test('settings that are not safe are refused before anything listens', () => {
  station.writeConfig();
  let r = web(['--listen', '0.0.0.0', '--port', '0']);
  assert.equal(r.status, 2);
  assert.match(r.stderr, /Certificate File and Key File/);
  station.writeConfig(`[Web]\nCertificate File=${cert}\nKey File=${key}\n`);
  r = web(['--listen', '0.0.0.0', '--port', '0']);
  assert.equal(r.status, 2);
  assert.match(r.stderr, /--set-password/);
  assert.equal(web(['--set-password'], 'short\n').status, 1);
  r = web(['--set-password'], `${PASSWORD}\n`);
  assert.equal(r.status, 0, r.stderr);
  const mode = execFileSync('stat', ['-c', '%a', join(station.home, 'corvan-web.pw')], { encoding: 'utf8' }).trim();
  assert.equal(mode, '600');
});

test('a login over TLS gives a strict session cookie, and the pages work behind it', async () => {
  station.writeConfig(`[Web]\nLogin=1\nCertificate File=${cert}\nKey File=${key}\n`);
  const url = await station.startWeb();
  assert.match(url, /^https:\/\/127\.0\.0\.1:\d+$/);
  browser = await launchChromium(puppeteer, { acceptInsecureCerts: true });
  page = await browser.newPage();
  await page.goto(`${url}/directory`);
  assert.equal(new URL(page.url()).pathname, '/login');
  await page.type('#password', 'not it');
  await Promise.all([page.waitForNavigation(), page.click('button[type=submit]')]);
  assert.equal(await page.$eval('#login-note', n => n.textContent), 'Wrong password.');
  await page.type('#password', PASSWORD);
  await Promise.all([page.waitForNavigation(), page.click('button[type=submit]')]);
  await page.waitForSelector('body[data-ready]');
  assert.equal(await page.evaluate(() => document.body.dataset.ready), 'now');
  const cookie = (await page.cookies()).find(c => c.name === 'corvan_session');
  assert.ok(cookie);
  assert.deepEqual([cookie.httpOnly, cookie.secure, cookie.sameSite], [true, true, 'Strict']);
  assert.equal(await page.evaluate(() => document.cookie.includes('corvan_session')), false);
  // The live log opens over wss with the session's ticket.
  await page.waitForSelector('body[data-live=open]', { timeout: 10000 });
  // Out again: the session is gone.
  await Promise.all([page.waitForNavigation(), page.click('#logout')]);
  assert.equal(new URL(page.url()).pathname, '/login');
  assert.equal(await page.evaluate(() => fetch('/api/session').then(r => r.status)), 401);
});

test('failed logins are limited, whoever tries', async () => {
  const statuses = await page.evaluate(async right => {
    const login = password => fetch('/login', { method: 'POST', redirect: 'manual',
      headers: { 'Content-Type': 'application/x-www-form-urlencoded' }, body: new URLSearchParams({ password }) })
      .then(r => r.status);
    const out = [];
    for (let i = 0; i < 5; i++) out.push(await login('guess'));
    out.push(await login(right));
    return out;
  }, PASSWORD);
  // Five wrong in a row lock the login: the right password is refused then.
  assert.ok(statuses.slice(0, 4).every(s => s === 403), JSON.stringify(statuses));
  assert.equal(statuses[5], 429, JSON.stringify(statuses));
});
