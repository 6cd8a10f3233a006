// SPDX-License-Identifier: GPL-2.0-or-later
// A web page's basics: the face as its icon, inside the page; a description; and a live region
// that tells a screen reader the question, what the entry answered, the status row (dots and
// lives) as it changes in play, and the last line.
import { openPage, waitForScreen, shows, fail, rowText, dots, decodePng } from './lib.mjs';

const { page, errors } = await openPage(process.argv[2]);
await waitForScreen(page, (s) => shows(s, 1, 1, 'How fast (0-30000)? '), 'the question');
const said = () => page.evaluate(() => document.querySelector('[aria-live]')?.textContent ?? null);
async function hears(what, want) {
  try {
    await page.waitForFunction((w) => document.querySelector('[aria-live]')?.textContent === w, want, { timeout: 5000 });
  } catch {
    fail(`${what}: the live region says "${await said()}", not "${want}"`);
  }
}

// The icon: a PNG in the page itself, the face's grey on black.
const icon = await page.evaluate(() => document.querySelector('link[rel~=icon]')?.href ?? '');
if (!icon.startsWith('data:image/png;base64,')) fail(`the icon is "${icon.slice(0, 40)}"`);
const png = decodePng(Buffer.from(icon.slice(icon.indexOf(',') + 1), 'base64'));
let grey = 0, other = 0;
for (let i = 0; i < png.width * png.height; ++i) {
  const [r, g, b] = png.rgba.subarray(i * 4, i * 4 + 3);
  if (r === 0xaa && g === 0xaa && b === 0xaa) grey++;
  else if (r || g || b) other++;
}
if (!grey || other) fail(`the icon has ${grey} grey and ${other} other lit pixels`);
const description = await page.evaluate(() => document.querySelector('meta[name=description]')?.content ?? '');
if (description.length < 20) fail(`the description is "${description}"`);

await hears('at the question', 'How fast (0-30000)?');
await page.keyboard.type('abc');
await page.keyboard.press('Enter');
await hears('after "abc"', '?Redo from start Type the speed again.');
await page.keyboard.type('10000');
await page.keyboard.press('Enter');
await waitForScreen(page, (s) => /^dots/.test(rowText(s, 25)), 'the playfield', 20000);
await hears('at the start of play', 'dots 468, lives 3');
for (const key of ['ArrowLeft', 'ArrowRight']) {
  await page.keyboard.press(key);
  if (await waitForScreen(page, (s) => dots(s) < 466, 'dots eaten', 3000, false)) break;
}
await page.waitForFunction(() => /^dots (\d+), lives 3$/.test(document.querySelector('[aria-live]').textContent) &&
                                 Number(/\d+/.exec(document.querySelector('[aria-live]').textContent)[0]) < 466,
                           null, { timeout: 5000 }).catch(async () => fail(`in play the live region says "${await said()}"`));
await page.keyboard.press('Control+c');
await hears('at the end', '*Break*');
if (errors.length) fail('errors on the page: ' + errors.join('; '));
console.log('PASS');
process.exit(0);
