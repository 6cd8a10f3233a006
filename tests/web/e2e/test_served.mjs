// SPDX-License-Identifier: GPL-2.0-or-later
// The page from a plain static server (no special headers) on this machine: it plays as from
// disk, its sound output runs once a key is typed, and Ctrl-Break stops the program.
import http from 'node:http';
import { readFileSync } from 'node:fs';
import { openPage, waitForScreen, shows, fail, untilSoundRan } from './lib.mjs';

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
await waitForScreen(page, (s) => shows(s, 1, 1, 'How fast (0-30000)? '), 'the question');
await page.keyboard.type('5');
await untilSoundRan(page);
// The sound output plays the intro's tune (silence is not sent: the output sleeps while nothing
// sounds).
await page.keyboard.press('Enter');
await page.waitForFunction(() => window.dotvore.stats().played > 0, null, { timeout: 5000 });
// Ctrl-Break (Ctrl with Pause on this keyboard) stops the program as Ctrl-C does.
await page.keyboard.press('Control+Pause');
await page.waitForFunction(() => window.dotvore.state().ended, null, { timeout: 5000 });
const last = await page.evaluate(() => window.dotvore.state().lastLine);
if (last !== '*Break*') fail(`Ctrl-Break ended the program with "${last}"`);
if (errors.length) fail('errors on the page: ' + errors.join('; '));
console.log('PASS');
process.exit(0);
