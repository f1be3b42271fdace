// The web build in a real browser: Debian's chromium, headless, with software WebGL 2, in a
// phone's landscape viewport with touch. Every press is a touch at a screen position, found
// from what the game reports is on screen (tillbrook_screen_report: elements on top at their
// centre, texts drawn). Screenshots of each step go to the output folder.
//
//   node browser-test.js <page address> <output folder>
//
// The caller (tests/web/run) serves the page; this test stops the server itself before the
// offline load by sending it SIGTERM (its process id in SERVE_PID).
'use strict';
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [address, outDir] = process.argv.slice(2);
const viewport = {width: 844, height: 390, isMobile: true, hasTouch: true, isLandscape: true,
  deviceScaleFactor: 1};
const targets = {firstFrameMs: 3000, medianFrameMs: 16.7};

let step = 0;
const log = (...a) => console.log('browser-test:', ...a);
async function shot(page, name) {
  const file = path.join(outDir, `${String(++step).padStart(2, '0')}-${name}.png`);
  await page.screenshot({path: file});
  log('screenshot', path.basename(file));
}
const pause = (ms) => new Promise((r) => setTimeout(r, ms));

async function screen(page) {
  return page.evaluate(() => (typeof Module !== 'undefined' && Module._tillbrook_screen_report &&
    Module.tillbrook.frames > 0) ? JSON.parse(Module.UTF8ToString(Module._tillbrook_screen_report())) : null);
}
const ends = (e, suffix) => e.path === suffix || e.path.endsWith('/' + suffix);
const pressable = (s, suffix) => s && s.pressable.find((e) => ends(e, suffix));
const textOf = (s, suffix) => { const t = s && s.texts.find((e) => ends(e, suffix)); return t ? t.text : null; };

// What a player gets past on the way, as a player does: a full-screen ad (its close button,
// once it may be closed), the tap to continue after one, an offer of coins for an ad (no).
const detours = ['AdOverlay/CloseBtn', 'TopBar/TapContinuePanel', 'TopBar/WatchAdPanel/Dialog/NoBtn',
  'HUD/HelpDialog/OkBtn'];
let lastDetour = 0;

// Waits, polling what is on screen, until `test(screen)` gives a value.
async function until(page, what, test, seconds = 30) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const s = await screen(page);
    const value = s && test(s);
    if (value) return value;
    const detour = s && detours.map((d) => pressable(s, d)).find((e) => e);
    if (detour && Date.now() - lastDetour > 500) {
      lastDetour = Date.now();
      const p = await toPage(page, s, detour);
      await page.touchscreen.tap(p.x, p.y);
      log('tapped', detour.path);
    }
    if (Date.now() > end) {
      await shot(page, 'stuck');
      throw new Error(`waited ${seconds} s for ${what}; on screen: ` +
        JSON.stringify(s && {scene: s.scene, pressable: s.pressable.map((e) => e.path)}));
    }
    await pause(100);
  }
}

// Canvas pixels (the game's) to the page's CSS pixels.
async function toPage(page, s, e) {
  const r = await page.evaluate(() => {
    const b = Module.canvas.getBoundingClientRect();
    return {x: b.left, y: b.top, w: b.width, h: b.height};
  });
  return {x: r.x + (e.x + e.w / 2) * r.w / s.width, y: r.y + (e.y + e.h / 2) * r.h / s.height};
}

async function tap(page, suffix, seconds = 30) {
  const s = await screen(page);
  const e = await until(page, `"${suffix}" on screen`, (now) => pressable(now, suffix), seconds);
  const p = await toPage(page, s || await screen(page), e);
  await page.touchscreen.tap(p.x, p.y);
  log('tapped', e.path);
  return e;
}

// Fingers held on the named elements (one finger each) until `test(screen)` gives a value
// or `seconds` pass; then lifted. Returns the value, or null when the time ran out.
async function hold(page, suffixes, seconds, test = () => null) {
  const s = await screen(page);
  const points = [];
  for (const suffix of suffixes) {
    const e = pressable(s, suffix);
    if (!e) throw new Error(`"${suffix}" is not on screen to hold`);
    points.push(await toPage(page, s, e));
  }
  const client = await page.createCDPSession();
  const touch = (type, pts) => client.send('Input.dispatchTouchEvent',
    {type, touchPoints: pts.map((p, i) => ({x: p.x, y: p.y, id: i + 1}))});
  await touch('touchStart', points);
  log('holding', suffixes.join(' + '));
  const end = Date.now() + seconds * 1000;
  let value = null;
  while (!value && Date.now() < end) {
    await pause(100);
    value = test(await screen(page));
  }
  await touch('touchEnd', []);
  await client.detach();
  return value;
}

async function launch() {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--ignore-gpu-blocklist', '--autoplay-policy=no-user-gesture-required'],
  });
}

async function open(browser, userDir) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  page.on('pageerror', (e) => log('page error:', e.message));
  // (The touch intervention notice is the browser's, about SDL's own touch listeners.)
  page.on('console', (m) => {
    if (m.type() === 'error' && !m.text().startsWith('Ignored attempt to cancel')) log('console error:', m.text());
  });
  return page;
}

async function frameStats(page) {
  return page.evaluate(() => ({first: Module.tillbrook.firstFrameMs, frames: Module.tillbrook.frames,
    times: Module.tillbrook.frameTimes.slice()}));
}

// The level's countdown as drawn on the HUD ("02:41"), in seconds.
function countdown(s) {
  const t = s && s.texts.find((e) => e.path.startsWith('HUD/HUDCanvas/Time') && /^\d+:\d\d$/.test(e.text));
  if (!t) return null;
  const [m, sec] = t.text.split(':').map(Number);
  return m * 60 + sec;
}

async function main() {
  fs.mkdirSync(outDir, {recursive: true});
  const browser = await launch();
  const results = [];
  try {
    let page = await open(browser);
    await page.goto(address, {waitUntil: 'load'});
    const agree = await until(page, 'the consent question', (s) => pressable(s, 'AgreeBtn'));
    const firstFrame = (await frameStats(page)).first;
    results.push(`time to the first drawn frame: ${firstFrame.toFixed(0)} ms (target ${targets.firstFrameMs} ms)`);
    await shot(page, 'consent');
    await tap(page, agree.path);

    // The menus, by touch: the day's reward first, then PLAY, level 1, the default
    // character and tractor.
    await tap(page, 'Canvas/DailyRewardBtn', 60);
    await until(page, 'the daily reward panel', (s) => s.pressable.some((e) => e.path.includes('DailyReward/Panel')));
    await shot(page, 'daily-reward');
    let s = await screen(page);
    const due = s.pressable.find((e) => e.interactable && /DailyReward\/Panel\/Day[^/]*$/.test(e.path));
    if (!due) throw new Error('no day of the daily reward is due on a fresh install');
    const coinsBefore = Number(textOf(s, 'CoinsText'));
    await tap(page, due.path);
    await pause(1000);
    await tap(page, 'DailyReward/Panel/CloseBtn');
    const coins = await until(page, 'the coins to grow', (now) => {
      const c = Number(textOf(now, 'CoinsText'));
      return c > coinsBefore ? c : null;
    });
    log(`coins: ${coinsBefore} -> ${coins}`);
    await shot(page, 'reward-claimed');

    await tap(page, 'Canvas/PlayBtn');
    await until(page, 'the level cards', (now) => now.scene === 'LevelSelection' && textOf(now, 'Canvas/LevelsPanel/Level1/Text') !== null || pressable(now, 'Canvas/LevelsPanel/Level1'));
    await shot(page, 'levels');
    await tap(page, 'Canvas/LevelsPanel/Level1');
    await pause(300);
    await tap(page, 'Canvas/NextBtn');
    for (const scene of ['CharacterSelection', 'VehicleSelection']) {
      await until(page, scene, (now) => now.scene === scene, 30);
      await pause(500);
      await shot(page, scene);
      await tap(page, 'Canvas/SelectBtn');
    }

    // Level 1: the pedals and the steering, held as fingers hold them.
    await tap(page, 'HUD/ObjectivePanel/OkBtn', 60);
    // On foot to the tractor in front, into it, then the pedals and the steering.
    await until(page, 'the walking pad', (now) => pressable(now, 'HUD/CF2Panel/WalkUp'), 30);
    await shot(page, 'level1');
    const startStats = await frameStats(page);
    // Walked until the tractor is near (its GET IN), or the game seats the farmer itself.
    const near = await hold(page, ['HUD/CF2Panel/WalkUp'], 20, (now) => {
      const e = pressable(now, 'GetInBtn');
      if (e && e.interactable) return e;
      return pressable(now, 'HUD/RCCCanvas/Gas') || pressable(now, 'HUD/HelpDialog/OkBtn');
    });
    if (!near) {
      await shot(page, 'stuck');
      throw new Error('walking ahead never brought the tractor near enough to get in; on screen: ' +
        JSON.stringify((await screen(page)).pressable.map((e) => e.path)));
    }
    await shot(page, 'at-the-tractor');
    if (near.path.endsWith('GetInBtn')) await tap(page, near.path);
    await until(page, 'the pedals', (now) => pressable(now, 'HUD/RCCCanvas/Gas'), 30);
    await shot(page, 'in-the-tractor');
    const ploughed = (now) => {
      const t = now && now.texts.find((e) => /^\d+(\.\d+)?%$/.test(e.text));
      return t ? parseFloat(t.text) : null;
    };
    const ploughedBefore = ploughed(await screen(page));
    await hold(page, ['HUD/RCCCanvas/Gas'], 3);
    await shot(page, 'driving');
    await hold(page, ['HUD/RCCCanvas/Gas', 'HUD/RCCCanvas/SteerLeft'], 1.5);
    await hold(page, ['HUD/RCCCanvas/Gas', 'HUD/RCCCanvas/SteerRight'], 1.5);
    await hold(page, ['HUD/RCCCanvas/Brake'], 1);
    await shot(page, 'level1-driven');
    log(`field ploughed: ${ploughedBefore}% -> ${ploughed(await screen(page))}%`);
    const played = await frameStats(page);
    const times = played.times.slice(-(played.frames - startStats.frames)).sort((a, b) => a - b);
    const median = times[Math.floor(times.length / 2)];
    results.push(`median frame time in level 1: ${median.toFixed(1)} ms over ${times.length} frames (target ${targets.medianFrameMs} ms)`);

    // Hidden and shown mid-level: the countdown stands still meanwhile.
    const before = await until(page, 'the countdown', countdown);
    // The page as a phone hides it: visibilityState "hidden" and its event (the frames go on
    // in a headless tab, so the game must stand still by itself).
    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});
      document.dispatchEvent(new Event('visibilitychange'));
    });
    const hiddenAt = Date.now();
    await pause(4000);
    const whileHidden = countdown(await screen(page));
    await shot(page, 'hidden');
    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', {value: 'visible', configurable: true});
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await pause(200);
    const after = countdown(await screen(page));
    log(`countdown ${before} s before hiding, ${whileHidden} s after ${(Date.now() - hiddenAt) / 1000} s hidden, ${after} s shown again`);
    if (Math.abs(before - after) > 1 || whileHidden !== before)
      throw new Error(`the countdown ran while the page was hidden: ${before} -> ${whileHidden} -> ${after}`);
    await shot(page, 'shown-again');

    // Reloaded: the claimed reward is still there (from the browser's storage).
    await page.evaluate(() => new Promise((r) => {
      const t = Module.tillbrookPersisted || 0;
      Module.tillbrookPersist();
      const wait = () => ((Module.tillbrookPersisted || 0) > t ? r() : setTimeout(wait, 50));
      wait();
    }));
    await page.reload({waitUntil: 'load'});
    await until(page, 'the main menu after the reload', (now) => now.scene === 'MainMenu' && textOf(now, 'CoinsText') !== null, 60);
    await pause(1000);
    const kept = Number(textOf(await screen(page), 'CoinsText'));
    await shot(page, 'reloaded');
    if (kept !== coins) throw new Error(`after the reload the coins read ${kept}, not ${coins}`);
    log(`coins after the reload: ${kept}`);

    // The second load with the server gone: the page, its code and data from the cache.
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    const cached = await page.evaluate(async () => (await (await caches.open('tillbrook-v1')).keys()).length);
    log(`the service worker keeps ${cached} files`);
    if (process.env.SERVE_PID) process.kill(Number(process.env.SERVE_PID), 'SIGTERM');
    await pause(500);
    const offline = await open(browser);
    await offline.goto(address, {waitUntil: 'load'});
    await until(offline, 'the main menu offline', (now) => now.scene === 'MainMenu' && textOf(now, 'CoinsText') !== null, 60);
    await pause(1000);
    await shot(offline, 'offline');
    const offlineCoins = Number(textOf(await screen(offline), 'CoinsText'));
    if (offlineCoins !== coins) throw new Error(`offline the coins read ${offlineCoins}, not ${coins}`);
    for (const r of results) log(r);
    log('passed');
  } finally {
    await browser.close();
  }
}

main().catch((e) => { console.error('browser-test: FAILED:', e.message); process.exit(1); });
