// SPDX-License-Identifier: GPL-2.0-or-later
// Measures the web page in Debian's Chromium, headless: the page's size (the WebAssembly inside
// it and the whole page, plain and gzipped), the time from opening it to the question, the CPU
// share of one core of all of a browser's processes while the question waits and while a game
// plays at a speed (with sound, then muted), side by side in the same run with browsers showing
// an empty page (one with a 10 ms timer loop, one with a requestAnimationFrame loop, and three
// that only blink the cursor's cell on a canvas of the game's size, each another way: the least
// a page showing the question can do), each browser's context switches a second, and the page's
// own counts over that game: waits that woke more than 4 ms late, and times the sound output ran
// dry.
//
//   node bench/page-figures.mjs [--page build-web/dotvore.html] [--speed 10000] [--seconds 60]
//                               [--screenshot FILE]
import { createRequire } from 'node:module';
import { readFileSync, readdirSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { pathToFileURL } from 'node:url';
import path from 'node:path';

const here = path.dirname(new URL(import.meta.url).pathname);
const { chromium } = createRequire(path.join(here, '..', 'tests', 'web', 'package.json'))('playwright-core');

const options = { page: path.join(here, '..', 'build-web', 'dotvore.html'), speed: '10000', seconds: '60',
                  screenshot: '' };
for (let i = 2; i < process.argv.length; i += 2) {
  const name = process.argv[i].replace(/^--/, '');
  if (!(name in options) || i + 1 >= process.argv.length) {
    console.error('usage: page-figures.mjs [--page FILE] [--speed N] [--seconds S] [--screenshot FILE]');
    process.exit(2);
  }
  options[name] = process.argv[i + 1];
}
const seconds = Number(options.seconds);
const kb = (n) => (n / 1024).toFixed(1) + ' KB';

// ---- Size ----
const html = readFileSync(options.page);
const base64 = /data:application\/octet-stream;base64,([A-Za-z0-9+/=]+)/.exec(html.toString('latin1'));
const wasm = base64 ? Buffer.from(base64[1], 'base64') : Buffer.alloc(0);
console.log(`page: ${kb(html.length)}, gzipped ${kb(gzipSync(html, { level: 9 }).length)}`);
console.log(`WebAssembly inside: ${kb(wasm.length)}, gzipped ${kb(gzipSync(wasm, { level: 9 }).length)}`);

// ---- CPU of the browser's processes, from /proc ----
const tick = 100;  // USER_HZ on Linux
function processes(root) {
  const all = [];
  for (const d of readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = readFileSync(`/proc/${d}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      // Chromium's processes may set their command line as one line of text.
      const cmd = readFileSync(`/proc/${d}/cmdline`, 'utf8').replace(/\0/g, ' ');
      const type = (/--type=(\S+)/.exec(cmd) || [, 'browser'])[1];
      const sub = (/--utility-sub-type=(\S+)/.exec(cmd) || [, ''])[1];
      // Its own time and that of its children it has reaped: a process that ends within a window
      // hands its time to its parent instead of taking it out of the browser's sum.
      const ticks = Number(fields[11]) + Number(fields[12]) + Number(fields[13]) + Number(fields[14]);
      all.push({ pid: Number(d), ppid: Number(fields[1]), ticks,
                 kind: sub ? `${type} (${sub})` : type, chromium: cmd.includes('chrom') });
    } catch { /* gone meanwhile */ }
  }
  const mine = new Set([root]);
  for (let grew = true; grew;) {
    grew = false;
    for (const p of all) if (!mine.has(p.pid) && mine.has(p.ppid)) { mine.add(p.pid); grew = true; }
  }
  return all.filter((p) => mine.has(p.pid) && p.pid !== root && p.chromium);
}
function ticksByKind(root) {
  const by = new Map();
  for (const p of processes(root)) by.set(p.kind, (by.get(p.kind) || 0) + p.ticks);
  return by;
}
async function cpuOver(root, ms, during) {
  const before = ticksByKind(root);
  const start = Date.now();
  const work = during ? during(start + ms) : null;
  await new Promise((r) => setTimeout(r, ms));
  await work;
  const after = ticksByKind(root);
  const elapsed = (Date.now() - start) / 1000;
  const out = [];
  for (const [kind, t] of after) {
    const share = ((t - (before.get(kind) || 0)) / tick / elapsed) * 100;
    out.push(`${kind} ${share.toFixed(2)} %`);
  }
  return out.join(', ');
}
// Each thread's time on a CPU (schedstat, nanoseconds) and its context switches, by process
// type and thread name: what a page's figure is made of. A thread that ends meanwhile drops out.
function threadsOf(root) {
  const by = new Map();
  for (const p of processes(root)) {
    let tasks = [];
    try { tasks = readdirSync(`/proc/${p.pid}/task`); } catch { continue; }
    for (const t of tasks) {
      try {
        const ns = Number(readFileSync(`/proc/${p.pid}/task/${t}/schedstat`, 'utf8').split(' ')[0]);
        const status = readFileSync(`/proc/${p.pid}/task/${t}/status`, 'utf8');
        const switches = Number(/\nvoluntary_ctxt_switches:\s+(\d+)/.exec(status)[1]) +
                         Number(/nonvoluntary_ctxt_switches:\s+(\d+)/.exec(status)[1]);
        const name = `${p.kind.replace(/ \(.*\.mojom\.(\w+)\)/, ' ($1)')}: ${readFileSync(`/proc/${p.pid}/task/${t}/comm`, 'utf8').trim()}`;
        const e = by.get(name) || { ns: 0, switches: 0 };
        e.ns += ns;
        e.switches += switches;
        by.set(name, e);
      } catch { /* ended meanwhile */ }
    }
  }
  return by;
}
function threadFigures(before, after, seconds) {
  let switches = 0;
  const rows = [];
  for (const [name, a] of after) {
    const b = before.get(name) || { ns: 0, switches: 0 };
    switches += a.switches - b.switches;
    const share = (a.ns - b.ns) / 1e9 / seconds * 100;
    if (share >= 0.1) rows.push([name, share]);
  }
  rows.sort((x, y) => y[1] - x[1]);
  return `${rows.map(([n, v]) => `${n} ${v.toFixed(2)} %`).join(', ')}; ${(switches / seconds).toFixed(0)} context switches/s`;
}
// A browser's processes are its main process's descendants: each browser is told apart by the
// main process it launched.
function chromiumChildren() {
  return processes(process.pid).filter((p) => p.ppid === process.pid).map((p) => p.pid);
}
async function launch() {
  const known = new Set(chromiumChildren());
  const b = await chromium.launch({
    executablePath: '/usr/lib/chromium/chromium', headless: true,
    args: process.getuid() === 0 ? ['--no-sandbox'] : [],
  });
  const main = chromiumChildren().find((p) => !known.has(p));
  return { browser: b, main };
}
function browserTicks(main) {
  let t = 0;
  for (const p of processes(main)) t += p.ticks;
  try {
    const stat = readFileSync(`/proc/${main}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    t += Number(fields[11]) + Number(fields[12]) + Number(fields[13]) + Number(fields[14]);
  } catch { /* ended */ }
  return t;
}
// The context switches of each of a browser's threads so far, by thread id: how often it wakes.
function browserSwitches(main) {
  const by = new Map();
  for (const pid of [main, ...processes(main).map((p) => p.pid)]) {
    let tasks = [];
    try { tasks = readdirSync(`/proc/${pid}/task`); } catch { continue; }
    for (const t of tasks) {
      try {
        const status = readFileSync(`/proc/${pid}/task/${t}/status`, 'utf8');
        by.set(t, Number(/\nvoluntary_ctxt_switches:\s+(\d+)/.exec(status)[1]) +
                  Number(/nonvoluntary_ctxt_switches:\s+(\d+)/.exec(status)[1]));
      } catch { /* ended meanwhile */ }
    }
  }
  return by;
}
// The switches since `before` of the threads there now (a process that ended meanwhile, such as
// an idle audio service, takes none of its own away from the others).
function switchesSince(main, before) {
  let n = 0;
  for (const [t, count] of browserSwitches(main)) n += count - (before.get(t) || 0);
  return n;
}
// The CPU share and context switches a second of each browser over `ms`, all measured over the
// same time.
async function sideBySide(browsers, ms, during) {
  const before = browsers.map((b) => [browserTicks(b.main), browserSwitches(b.main)]);
  const start = Date.now();
  const work = during ? during(start + ms) : null;
  await new Promise((r) => setTimeout(r, ms));
  await work;
  const elapsed = (Date.now() - start) / 1000;
  return browsers.map((b, i) => `${b.name} ${((browserTicks(b.main) - before[i][0]) / tick / elapsed * 100).toFixed(2)} % ` +
                                `(${(switchesSince(b.main, before[i][1]) / elapsed).toFixed(0)}/s)`)
                 .join(', ');
}
// ---- The page, and the empty pages beside it ----
const game = await launch();
game.name = 'the game';
const browser = game.browser;
const root = game.main;
const page = await browser.newPage({ viewport: { width: 1024, height: 820 } });
const timer = await launch();
timer.name = 'an empty page with a 10 ms timer';
const frames = await launch();
frames.name = 'an empty page with a requestAnimationFrame loop';
await (await timer.browser.newPage({ viewport: { width: 1024, height: 820 } })).setContent(
  '<!DOCTYPE html><title>timer</title><script>(function f() { setTimeout(f, 10); })();</script>');
await (await frames.browser.newPage({ viewport: { width: 1024, height: 820 } })).setContent(
  '<!DOCTYPE html><title>frames</title><script>(function f() { requestAnimationFrame(f); })();</script>');
const blink = await launch();
blink.name = 'an empty page blinking a cell';
const blinkAnimated = await launch();
blinkAnimated.name = 'an empty page blinking a box by a CSS steps() animation';
const blinkToggled = await launch();
blinkToggled.name = 'an empty page blinking a box from a timer';
const all = [game, timer, frames, blink, blinkAnimated, blinkToggled];
const question = () => {
  const s = window.dotvore && window.dotvore.row(1);
  return s && String.fromCharCode(...s).startsWith('How fast (0-30000)? ');
};
const times = [];
for (let i = 0; i < 5; ++i) {
  const t0 = Date.now();
  await page.goto(pathToFileURL(path.resolve(options.page)).href);
  await page.waitForFunction(question, null, { polling: 5, timeout: 20000 });
  times.push(Date.now() - t0);
}
times.sort((a, b) => a - b);
console.log(`opening to the question: median ${times[2]} ms (of ${times.join(', ')} ms)`);

// The cursor's turns (every 133.5 ms) on a canvas of the size the game's page shows, set up as
// the game's (desynchronized, no alpha): drawn into the canvas in the timer's task, the cheapest
// way found; and shown by a box of its own over the same canvas (drawn once), blinking by a CSS
// animation in steps (opacity, which the compositor runs without the page's script), or toggled
// by the timer (one style change a turn).
const [shownW, shownH] = await page.evaluate(() => [document.getElementById('screen').width,
                                                    document.getElementById('screen').height]);
const shown = `<canvas id="c" width="${shownW}" height="${shownH}" style="position: absolute; left: 0; top: 0"></canvas>`;
const shownContext = 'const g = document.getElementById("c").getContext("2d", { alpha: false, desynchronized: true });';
await (await blink.browser.newPage({ viewport: { width: 1024, height: 820 } })).setContent(
  `<!DOCTYPE html><title>blink</title>${shown}<script>${shownContext}` +
  'let on = false; (function f() { on = !on; g.fillStyle = on ? "#aaa" : "#000"; g.fillRect(12, 30, 12, 3);' +
  ' setTimeout(f, 133.5); })();</script>');
const overCanvas = `${shown}<script>${shownContext} g.fillStyle = "#000"; g.fillRect(0, 0, ${shownW}, ${shownH});</script>`;
const box = 'position: absolute; left: 12px; top: 30px; width: 12px; height: 3px; background: #aaa;';
await (await blinkAnimated.browser.newPage({ viewport: { width: 1024, height: 820 } })).setContent(
  `<!DOCTYPE html><title>animated</title><style>@keyframes turn { 50% { opacity: 0 } }
   #k { ${box} animation: turn 267ms step-end infinite; }</style>${overCanvas}<div id="k"></div>`);
await (await blinkToggled.browser.newPage({ viewport: { width: 1024, height: 820 } })).setContent(
  `<!DOCTYPE html><title>toggled</title>${overCanvas}<div id="k" style="${box}"></div><script>` +
  'const k = document.getElementById("k"); let on = true;' +
  '(function f() { on = !on; k.style.visibility = on ? "visible" : "hidden"; setTimeout(f, 133.5); })();</script>');
console.log(`the empty pages' canvas: ${shownW} x ${shownH}, as the game's page shows it`);

await page.waitForTimeout(2000);
const wait = Math.min(seconds, 20);
const atQuestion = await page.evaluate(() => window.dotvore.stats());
// Each browser over the same time, and the game's browser by process type meanwhile.
async function figures(label, ms, during) {
  const threads = threadsOf(root);
  const t0 = Date.now();
  const [kinds, each] = await Promise.all([cpuOver(root, ms), sideBySide(all, ms, during)]);
  const threadsAfter = threadsOf(root);
  console.log(`${label}, ${ms / 1000} s, each browser (all its processes) side by side: ${each}`);
  console.log(`  the game's browser by process type: ${kinds}`);
  console.log(`  the game's browser by thread (0.1 % and more): ${threadFigures(threads, threadsAfter, (Date.now() - t0) / 1000)}`);
}
await figures('waiting at the question', wait * 1000);
const afterQuestion = await page.evaluate(() => window.dotvore.stats());
console.log(`  the game's own work between slices: ${((afterQuestion.busyMs - atQuestion.busyMs) / wait / 10).toFixed(2)} % ` +
            `of a core, ${afterQuestion.slices - atQuestion.slices} slices`);

// A game: the speed typed (the first key starts the sound), then an arrow now and then, and a
// new game whenever one ends.
await page.keyboard.type(options.speed);
await page.keyboard.press('Enter');
await page.waitForFunction(() => String.fromCharCode(...window.dotvore.row(25)).startsWith('dots'), null,
                           { timeout: 20000 });
const before = await page.evaluate(() => window.dotvore.stats());
const arrows = ['ArrowLeft', 'ArrowUp', 'ArrowRight', 'ArrowDown'];
let games = 1;
const play = async (until) => {
  for (let i = 0; Date.now() < until - 500; ++i) {
    const row25 = await page.evaluate(() => String.fromCharCode(...window.dotvore.row(25)));
    if (row25.includes('Play again')) { await page.keyboard.press('y'); games++; }
    else await page.keyboard.press(arrows[Math.floor(Math.random() * 4)]);
    if (i === 3 && options.screenshot) await page.screenshot({ path: options.screenshot });
    await page.waitForTimeout(700);
  }
};
await figures(`playing at ${options.speed}`, seconds * 1000, play);
const after = await page.evaluate(() => window.dotvore.stats());
// The same play with Mute ticked (the game's sound is still made and consumed as it plays).
await page.click('#mute');
await figures(`playing at ${options.speed}, muted`, seconds * 1000, play);
await page.click('#mute');
console.log(`  the game's own work between slices: ${((after.busyMs - before.busyMs) / seconds / 10).toFixed(2)} % of a core`);
const slices = after.slices - before.slices;
const late = after.late - before.late;
console.log(`over that game (${games} game${games > 1 ? 's' : ''}): ${slices} timer slices, ${late} woke more ` +
            `than 4 ms late (${((late / Math.max(slices, 1)) * 100).toFixed(1)} %), on average ` +
            `${((after.lateMs - before.lateMs) / Math.max(slices, 1)).toFixed(2)} ms late, the worst ` +
            `${after.worstLateMs.toFixed(1)} ms (since opening); sound output ran dry ` +
            `${after.underruns - before.underruns} times, ${after.dropped - before.dropped} frames dropped`);
// Left alone, the player is caught before long; then "Play again???" waits for a key.
const playAgain = () => String.fromCharCode(...window.dotvore.row(25)).includes('Play again');
try {
  await page.waitForFunction(playAgain, null, { polling: 200, timeout: 300000 });
  await page.waitForTimeout(2000);
  const s0 = await page.evaluate(() => window.dotvore.stats());
  await figures('waiting at "Play again???"', wait * 1000);
  const s1 = await page.evaluate(() => window.dotvore.stats());
  console.log(`  the game's sleeps meanwhile: ${s1.slices - s0.slices}`);
} catch {
  console.log('the game did not reach "Play again???" within 5 minutes');
}
for (const b of all) await b.browser.close();
