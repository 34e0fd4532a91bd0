// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of each page of the web view, at a phone's width and at a
// desktop's, from a station that has just worked a simulated pass.
//   node screenshots.mjs OUT_DIR   (CORVAN_BIN_DIR: the build's bin folder)
import { mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import puppeteer from 'puppeteer-core';
import { Station, launchChromium, closeChromium } from './station.mjs';

const out = resolve(process.argv[2] || 'screenshots');
mkdirSync(out, { recursive: true });
const station = new Station(process.env.CORVAN_BIN_DIR);
let browser;
try {
  await station.startSatellite();
  station.writeConfig();
  station.addKeps();
  station.startEngine();
  await station.startWeb();
  const deadline = Date.now() + 90000;
  for (;;) {
    const files = await (await fetch(`${station.url}/api/files`)).json();
    const dir = await (await fetch(`${station.url}/api/directory`)).json();
    if (dir.directory >= 5 && files.files.length >= 3) break;
    if (Date.now() > deadline) throw new Error('the pass brought too little');
    await new Promise(r => setTimeout(r, 300));
  }
  // A track for the polar plot.
  for (let i = 0; i < 60 && !(await (await fetch(`${station.url}/chart/polar.svg`)).text()).includes('<polyline'); i++)
    await new Promise(r => setTimeout(r, 300));
  browser = await launchChromium(puppeteer);
  const page = await browser.newPage();
  const sizes = { phone: { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
    desktop: { width: 1280, height: 900 } };
  const shoot = async names => {
  for (const [size, viewport] of Object.entries(sizes)) {
    await page.setViewport(viewport);
    for (const name of names) {
      await page.goto(`${station.url}/${name}`, { waitUntil: 'networkidle0' });
      await page.waitForSelector('body[data-ready]');
      if (name === 'messages') {
        const read = await page.$('#main tbody button');
        if (read) {
          await read.click();
          await page.waitForSelector('#message-text');
          await page.evaluate(() => { document.querySelectorAll('.scroll').forEach(s => { s.scrollLeft = 0; }); window.scrollTo(0, 0); });
        }
      }
      const file = join(out, `web-${name}-${size}.png`);
      await page.screenshot({ path: file, fullPage: true });
      console.log(file);
    }
  }
  };
  await shoot(['now', 'directory', 'messages', 'passes']);
  // The engine's end writes this pass's record; the weeks before it are
  // made up, a pass every half day, for the charts to have a history.
  await station.stopEngine();
  station.addEarlierPasses(40);
  await shoot(['history']);
} finally {
  await closeChromium(browser);
  await station.stop();
}
