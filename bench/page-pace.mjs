// SPDX-License-Identifier: GPL-2.0-or-later
// Measures the page's pace late in a game, in Debian's Chromium, headless: a game at a speed is
// played with the page's wall clock (Date.now, which the game's clock reads) moved forward so
// that the chasers take one, two, then three steps in every pass, as after three and six minutes
// of play; the monotonic clock the waits use is left alone. For each, the pass period from the
// frames in which the chasers moved (median and the 10 % and 90 % quantiles; the collision
// sequences, when the chasers stand still, are left out by the median), the page's time of day,
// and the period the speed asks for (its counts of 10 microseconds each).
//
//   node bench/page-pace.mjs [--page build-web/dotvore.html] [--speed 10000] [--seconds 4]
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';
import path from 'node:path';

const here = path.dirname(new URL(import.meta.url).pathname);
const { chromium } = createRequire(path.join(here, '..', 'tests', 'web', 'package.json'))('playwright-core');

const options = { page: path.join(here, '..', 'build-web', 'dotvore.html'), speed: '10000', seconds: '4' };
for (let i = 2; i < process.argv.length; i += 2) {
  const name = process.argv[i].replace(/^--/, '');
  if (!(name in options) || i + 1 >= process.argv.length) {
    console.error('usage: page-pace.mjs [--page FILE] [--speed N] [--seconds S]');
    process.exit(2);
  }
  options[name] = process.argv[i + 1];
}

const browser = await chromium.launch({ executablePath: '/usr/lib/chromium/chromium', headless: true, args: ['--no-sandbox'] });
try {
  const page = await (await browser.newContext({ viewport: { width: 1024, height: 800 } })).newPage();
  // The wall clock starts ten seconds into an hour, so that moving it on by minutes never
  // crosses an hour (where the game's reading falls back).
  await page.addInitScript(() => {
    const real = Date.now.bind(Date);
    let offset = 3600e3 - (real() % 3600e3) + 10e3;
    window.benchMoveClock = (seconds) => { offset += seconds * 1000; };
    Date.now = () => real() + offset;
  });
  await page.goto(pathToFileURL(path.resolve(options.page)).href);
  const row = (r) => page.evaluate((r) => window.dotvore.row(r).map((g) => String.fromCharCode(g)).join(''), r);
  while (!(await row(1)).startsWith('How fast')) await page.waitForTimeout(100);
  await page.keyboard.type(options.speed);
  await page.keyboard.press('Enter');
  while (!(await row(25)).startsWith('dots')) await page.waitForTimeout(100);
  // Every picture the game shows in which the chasers (the suits, glyphs 3 to 6) stand elsewhere
  // than in the one before: its time.
  await page.evaluate(() => {
    const show = Module.dotvorePage.show;
    let before = '';
    window.benchMoves = [];
    Module.dotvorePage.show = function (pixels, cells, ...rest) {
      let at = '';
      for (let i = 80; i < 24 * 80; ++i) if (cells[2 * i] >= 3 && cells[2 * i] <= 6) at += `${cells[2 * i]}@${i} `;
      if (before && at !== before) window.benchMoves.push(performance.now());
      before = at;
      return show.call(this, pixels, cells, ...rest);
    };
  });
  const asked = Number(options.speed) * 0.01;
  console.log(`speed ${options.speed}: a pass asks for ${asked.toFixed(1)} ms of counts, then the game's own work`);
  for (const [steps, move] of [[1, 0], [2, 200], [3, 200]]) {
    await page.evaluate((s) => { window.benchMoveClock(s); window.benchMoves = []; }, move);
    await page.waitForTimeout(Number(options.seconds) * 1000);
    const moves = await page.evaluate(() => window.benchMoves);
    const clock = await page.evaluate(() => new Date(Date.now()).toTimeString().slice(0, 8));
    const gaps = moves.slice(1).map((t, i) => t - moves[i]).sort((a, b) => a - b);
    const q = (f) => (gaps.length ? gaps[Math.floor(f * (gaps.length - 1))].toFixed(1) : '-');
    console.log(`${steps} chaser step${steps > 1 ? 's' : ''} a pass (the page's clock at ${clock}): ${moves.length} frames ` +
                `with the chasers moved; pass period median ${q(0.5)} ms (10 % ${q(0.1)}, 90 % ${q(0.9)})`);
  }
} finally {
  await browser.close();
}
