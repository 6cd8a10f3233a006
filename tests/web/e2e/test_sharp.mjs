// SPDX-License-Identifier: GPL-2.0-or-later
// Sharp pixels: a screenshot of the speed question, which the game draws in grey on black,
// holds only the text palette's colours (no blend of a smoothed scaling) at device pixel ratios
// 1, 1.5 and 2, and on a phone at 3; the shown canvas covers whole device pixels.
import { openPage, waitForScreen, shows, fail, screenshotPixels, palette } from './lib.mjs';

const cases = [
  { width: 1024, height: 800, deviceScaleFactor: 1 },
  { width: 1024, height: 800, deviceScaleFactor: 1.5 },
  { width: 1024, height: 800, deviceScaleFactor: 2 },
  { width: 1000, height: 700, deviceScaleFactor: 1.25 },
  { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
];
for (const view of cases) {
  const what = `${view.width} x ${view.height} at ratio ${view.deviceScaleFactor}`;
  const { browser, page, errors } = await openPage(process.argv[2], view);
  await waitForScreen(page, (s) => shows(s, 1, 1, 'How fast (0-30000)? '), 'the question');
  await page.waitForTimeout(300);  // the frame drawn, and a blink turn of the cursor
  const r = await page.evaluate(() => {
    const c = document.getElementById('screen'), b = c.getBoundingClientRect(), d = devicePixelRatio;
    return { x: b.left, y: b.top, w: b.width, h: b.height, cw: c.width, ch: c.height, d };
  });
  if (Math.abs(r.w * r.d - r.cw) > 0.05 || Math.abs(r.h * r.d - r.ch) > 0.05)
    fail(`${what}: the canvas holds ${r.cw} x ${r.ch} pixels shown on ${r.w * r.d} x ${r.h * r.d} device pixels`);
  // The canvas's own pixels, a CSS pixel in from its edge.
  const shot = await screenshotPixels(page, { x: r.x + 1, y: r.y + 1, width: Math.floor(r.w) - 2, height: Math.floor(r.h) - 2 });
  const seen = new Map();
  for (let i = 0; i < shot.width * shot.height; ++i) {
    const hex = Array.from(shot.rgba.subarray(i * 4, i * 4 + 3), (v) => v.toString(16).padStart(2, '0')).join('');
    seen.set(hex, (seen.get(hex) || 0) + 1);
  }
  const foreign = [...seen].filter(([hex]) => !palette.includes(hex)).sort((a, b) => b[1] - a[1]);
  if (foreign.length)
    fail(`${what}: ${foreign.length} colours outside the palette in the ${shot.width} x ${shot.height} screenshot, ` +
         `e.g. ${foreign.slice(0, 5).map(([h, n]) => `#${h} (${n})`).join(', ')}`);
  if (!seen.has('aaaaaa') || !seen.has('000000')) fail(`${what}: the question's grey on black is not in the screenshot`);
  if (errors.length) fail('errors on the page: ' + errors.join('; '));
  await browser.close();
}
console.log('PASS');
process.exit(0);
