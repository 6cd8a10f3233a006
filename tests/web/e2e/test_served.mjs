// SPDX-License-Identifier: GPL-2.0-or-later
// The page from a plain static server (no special headers) on this machine: it plays as from
// disk, its sound output runs once a key is typed, Ctrl-Break stops the program, and once the
// program has ended the output is suspended (also when the end came while it was starting).
import http from 'node:http';
import { readFileSync } from 'node:fs';
import { openPage, waitForScreen, shows, fail, untilSoundRan, soundStart } from './lib.mjs';

const body = readFileSync(process.argv[2]);
const server = http.createServer((req, res) => {
  if (req.url !== '/dotvore.html') { res.writeHead(404); res.end(); return; }
  res.writeHead(200, { 'Content-Type': 'text/html' });
  res.end(body);
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const address = `http://127.0.0.1:${server.address().port}/dotvore.html`;
process.on('exit', () => server.close());

const { page, errors } = await openPage(address);

// Ctrl-Break (Ctrl with Pause on this keyboard) stops the program as Ctrl-C does; after the end
// nothing sounds, and the output stays suspended.
async function breakAndEnd(what) {
  await page.keyboard.press('Control+Pause');
  await page.waitForFunction(() => window.dotvore.state().ended, null, { timeout: 5000 });
  const last = await page.evaluate(() => window.dotvore.state().lastLine);
  if (last !== '*Break*') fail(`Ctrl-Break ${what} ended the program with "${last}"`);
  await untilSoundRan(page);
  await page.waitForFunction(() => window.dotvore.state().audio === 'suspended', null, { timeout: soundStart })
    .catch(() => fail(`the sound output still runs after the program ended (Ctrl-Break ${what})`));
  await page.waitForTimeout(1000);
  const audio = await page.evaluate(() => window.dotvore.state().audio);
  if (audio !== 'suspended') fail(`the sound output was ${audio} a second after the end (Ctrl-Break ${what})`);
}

// The first key starts the output, and the program ends at once, before Firefox's output has
// opened.
await waitForScreen(page, (s) => shows(s, 1, 1, 'How fast (0-30000)? '), 'the question');
await page.keyboard.type('5');
await breakAndEnd('right after the first key');

// Started again, the output plays the intro's tune (silence is not sent: the output sleeps while
// nothing sounds).
await page.keyboard.press('Enter');
await waitForScreen(page, (s) => shows(s, 1, 1, 'How fast (0-30000)? '), 'the question again');
const played = await page.evaluate(() => window.dotvore.stats().played);
await page.keyboard.type('5');
await page.keyboard.press('Enter');
await page.waitForFunction((p) => window.dotvore.stats().played > p, played, { timeout: soundStart })
  .catch(() => fail('the sound output did not play the intro\'s tune'));
await breakAndEnd('in the intro');
if (errors.length) fail('errors on the page: ' + errors.join('; '));
console.log('PASS');
process.exit(0);
