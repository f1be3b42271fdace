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

async function takeDetour(page, s) {
  const detour = s && detours.map((d) => pressable(s, d)).find((e) => e);
  if (!detour || Date.now() - lastDetour < 500) return false;
  lastDetour = Date.now();
  const p = await toPage(page, s, detour);
  await page.touchscreen.tap(p.x, p.y);
  log('tapped', detour.path);
  return true;
}

// Waits, polling what is on screen, until `test(screen)` gives a value.
async function until(page, what, test, seconds = 30) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const s = await screen(page);
    const value = s && test(s);
    if (value) return value;
    await takeDetour(page, s);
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

// Fingers on the pedals and the steering, changed as a player's thumbs change them.
class Thumbs {
  constructor(page) { this.page = page; this.down = {}; this.client = null; }
  async set(wanted) {  // {name: element path or null}
    if (!this.client) this.client = await this.page.createCDPSession();
    const s = await screen(this.page);
    const points = [];
    let id = 0;
    for (const [role, suffix] of Object.entries(wanted)) {
      ++id;
      if (!suffix) continue;
      const e = pressable(s, suffix);
      if (!e) continue;
      const p = await toPage(this.page, s, e);
      points.push({x: p.x, y: p.y, id});
    }
    const key = JSON.stringify(points.map((p) => p.id + ':' + Math.round(p.x)));
    if (key === this.key) return;
    // All fingers up, then the new ones down: a touchMove with fewer fingers lifts none.
    if (this.key !== undefined && this.key !== '[]')
      await this.client.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
    if (points.length) await this.client.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: points});
    this.key = key;
  }
  async lift() {
    if (this.client && this.key !== undefined && this.key !== '[]')
      await this.client.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
    this.key = '[]';
    if (this.client) await this.client.detach();
    this.client = null;
  }
}

const wrap = (deg) => ((deg + 540) % 360) - 180;
const vehicleOf = (s) => s && s.world.find((e) => e.tag === 'Vehicle');

// Buttons on the HUD that are no chore.
const notChores = ['PauseBtn', 'HelpBtn', 'RunBtn', 'RespawnBtn', 'GetInBtn', 'MountBtn'];
const choreOf = (s) => s.pressable.find((e) => {
  if (!e.interactable || !e.path.startsWith('HUD/HUDCanvas/')) return false;
  const name = e.path.slice('HUD/HUDCanvas/'.length);
  return !name.includes('/') && name.endsWith('Btn') && !notChores.includes(name);
});
// The percentage the HUD shows for the work in hand (a field's fill, a chore's progress).
const progressOf = (s) => {
  const t = s && s.texts.find((e) => e.path.startsWith('HUD/HUDCanvas/') && /^\d+(\.\d+)?%$/.test(e.text));
  return t ? parseFloat(t.text) : null;
};
const groundDistance = (a, b) => Math.hypot(a[0] - b[0], a[1] - b[1]);

// The point `ahead` metres further along the line from its corner nearest `at`.
function pursuit(corners, at, ahead) {
  let best = 0, bestD = Infinity;
  corners.forEach((c, i) => { const d = groundDistance(c, at); if (d < bestD) { bestD = d; best = i; } });
  let left = ahead, from = corners[best];
  for (let i = best + 1; i < corners.length; ++i) {
    const d = groundDistance(from, corners[i]);
    if (d >= left) {
      const f = left / d;
      return [from[0] + (corners[i][0] - from[0]) * f, from[1] + (corners[i][1] - from[1]) * f];
    }
    left -= d;
    from = corners[i];
  }
  return corners[corners.length - 1];
}

// A pass over the field's plots: up and down its columns, each 6 m beyond the field, the
// column nearest the tractor first.
function fieldPass(s, v) {
  const soil = s.world.filter((e) => e.name === 'Soil');
  const plots = soil.length ? soil : s.world.filter((e) => e.tag === 'Batch');
  if (!plots.length) return null;
  const lo = [Math.min(...plots.map((p) => p.min[0])), Math.min(...plots.map((p) => p.min[1]))];
  const hi = [Math.max(...plots.map((p) => p.max[0])), Math.max(...plots.map((p) => p.max[1]))];
  const width = Math.min(...plots.map((p) => p.max[0] - p.min[0]));
  const columns = [];
  for (let x = hi[0] - width / 2; x > lo[0]; x -= width) columns.push(x);
  columns.sort((a, b) => Math.abs(a - v.x) - Math.abs(b - v.x));
  const far = v.z > (lo[1] + hi[1]) / 2 ? [hi[1] + 6, lo[1] - 6] : [lo[1] - 6, hi[1] + 6];
  const route = [];
  columns.forEach((x, i) => {
    const [a, b] = i % 2 ? [far[1], far[0]] : far;
    route.push([x, a], [x, b]);
  });
  log('field pass over', columns.length, 'columns:', JSON.stringify(route.map((p) => p.map((c) => Math.round(c)))));
  return route;
}

// Plays the level in hand as a player does, by touch alone: answers the panels, gets in or
// mounts when asked, holds each chore's button while its progress grows, works a field in
// passes while its percentage shows, and otherwise goes where the screen points (the
// navigation target, else the nearest guide arrow, along the route line when one is drawn)
// with the walking pad, the riding pad or the pedals and the steering. Returns `done`'s value,
// or null when `seconds` pass first.
async function playLevel(page, done, seconds) {
  const thumbs = new Thumbs(page);
  const panels = ['HUD/ObjectivePanel/OkBtn', 'HUD/PausePanel/ResumeBtn', 'HUD/RespawnPanel/RespawnBtn'];
  let rightSign = 1, calibrated = false, lastHeading = null, steering = 0;
  let pass = null, passAt = 0, passes = 0, lastTrace = 0, mode = '', ran = false, pulse = 0;
  const end = Date.now() + seconds * 1000;
  try {
    while (Date.now() < end) {
      const s = await screen(page);
      const finished = s && done(s);
      if (finished) return finished;
      if (!s) { await pause(100); continue; }
      if (s.pressable.some((e) => e.path.startsWith('HUD/FailPanel/'))) {
        await shot(page, 'level1-failed');
        return null;
      }
      const panel = panels.map((p) => pressable(s, p)).find((e) => e) ||
        ['GetInBtn', 'MountBtn'].map((p) => pressable(s, p)).find((e) => e && e.interactable);
      if (panel || detours.some((d) => pressable(s, d))) {
        await thumbs.lift();
        if (panel) await tap(page, panel.path); else await takeDetour(page, s);
        await pause(300);
        continue;
      }
      const chore = choreOf(s);
      if (chore) {
        await thumbs.lift();
        let last = progressOf(s), lastAt = Date.now();
        await hold(page, [chore.path], 30, (now) => {
          const e = pressable(now, chore.path);
          const p = progressOf(now);
          if (p !== null && p !== last) { last = p; lastAt = Date.now(); }
          return !e || !e.interactable || (p !== null && p >= 100) || Date.now() - lastAt > 1500;
        });
        await pause(300);
        continue;
      }
      const driving = !!pressable(s, 'HUD/RCCCanvas/Gas');
      const riding = !driving && !!pressable(s, 'RideUp');
      const walking = !driving && !riding && !!pressable(s, 'HUD/CF2Panel/WalkUp');
      const me = s.world.find((e) => e.tag === (driving ? 'Vehicle' : 'Player'));
      const now = driving ? 'driving' : riding ? 'riding' : walking ? 'walking' : 'waiting';
      if (now !== mode) {
        mode = now;
        log('now', mode);
        await shot(page, `level1-${mode}`);
      }
      if (!me || mode === 'waiting') { await thumbs.lift(); await pause(100); continue; }
      // On foot a player runs where the way is long: RUN once, it stays on.
      if (walking && !ran && pressable(s, 'HUD/HUDCanvas/RunBtn')) {
        ran = true;
        await thumbs.lift();
        await tap(page, 'HUD/HUDCanvas/RunBtn');
        continue;
      }
      const at = [me.x, me.z];
      if (Date.now() - lastTrace > 5000) {
        lastTrace = Date.now();
        log(`${mode} at ${me.x.toFixed(1)}, ${me.z.toFixed(1)} heading ${me.heading.toFixed(0)}, ` +
          `${countdown(s)} s left, ${progressOf(s)}% done`);
      }

      // Where to go: the field pass while the field's percentage shows, else the target.
      let aim = null;
      const arrows = s.world.filter((e) => e.tag === 'Arrow');
      const working = driving && progressOf(s) !== null && progressOf(s) < 100;
      if (working && (pass || passes === 0 || !arrows.length)) {
        if (!pass) { pass = fieldPass(s, me); passAt = 0; }
        if (pass) {
          while (passAt < pass.length && groundDistance(pass[passAt], at) < 3) ++passAt;
          if (passAt < pass.length) aim = pass[passAt];
          else { pass = null; ++passes; }
        }
      } else if (!working) {
        pass = null;
        passes = 0;
      }
      if (!aim) {
        const target = s.targets.length ? s.targets[0] : arrows.sort((a, b) =>
          groundDistance([a.x, a.z], at) - groundDistance([b.x, b.z], at))[0];
        if (!target) { await thumbs.lift(); await pause(100); continue; }
        aim = [target.x, target.z];
        if (s.route.length >= 2 && groundDistance(s.route[s.route.length - 1], aim) < 3)
          aim = pursuit(s.route, at, driving ? 4 : 1.5);
      }
      const bearing = Math.atan2(aim[0] - me.x, aim[1] - me.z) * 180 / Math.PI;
      if (driving) {
        // Which way the right button turns this vehicle, seen once.
        if (!calibrated && steering !== 0 && lastHeading !== null && Math.abs(wrap(me.heading - lastHeading)) > 3) {
          rightSign = Math.sign(wrap(me.heading - lastHeading)) * steering;
          calibrated = true;
        }
        lastHeading = me.heading;
        const err = wrap(bearing - me.heading);
        steering = Math.abs(err) < 6 ? 0 : Math.sign(err) * rightSign;
        // Half the gas in a sharp turn, so the screen's late answer does not carry it wide
        // (it turns only while it rolls).
        await thumbs.set({gas: Math.abs(err) < 45 || ++pulse % 2 ? 'HUD/RCCCanvas/Gas' : null,
          steer: steering > 0 ? 'HUD/RCCCanvas/SteerRight' : steering < 0 ? 'HUD/RCCCanvas/SteerLeft' : null});
      } else if (riding) {
        const err = wrap(bearing - me.heading);
        await thumbs.set({go: Math.abs(err) < 60 ? 'RideUp' : null,
          turn: Math.abs(err) < 8 ? null : err > 0 ? 'RideRight' : 'RideLeft'});
      } else {
        // The walking pad moves the farmer relative to the camera.
        const err = wrap(bearing - s.cameraHeading) * Math.PI / 180;
        const x = Math.sin(err), y = Math.cos(err);
        await thumbs.set({ahead: y > 0.38 ? 'HUD/CF2Panel/WalkUp' : y < -0.38 ? 'HUD/CF2Panel/WalkDown' : null,
          side: x > 0.38 ? 'HUD/CF2Panel/WalkRight' : x < -0.38 ? 'HUD/CF2Panel/WalkLeft' : null});
      }
      await pause(50);
    }
  } finally {
    await thumbs.lift();
  }
  return null;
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
  // A slower machine, to try the test as a two-core CI machine runs it.
  const slowdown = Number(process.env.TILLBROOK_WEB_CPU_SLOWDOWN || 1);
  if (slowdown > 1) await (await page.createCDPSession()).send('Emulation.setCPUThrottlingRate', {rate: slowdown});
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
    let coins = await until(page, 'the coins to grow', (now) => {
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

    // Level 1, played to its end by touch.
    await tap(page, 'HUD/ObjectivePanel/OkBtn', 60);
    await until(page, 'the walking pad', (now) => pressable(now, 'HUD/CF2Panel/WalkUp'), 30);
    await shot(page, 'level1');
    const startStats = await frameStats(page);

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
    // A second may tick as the page hides; four seconds hidden must not count.
    if (Math.abs(before - after) > 1 || Math.abs(before - whileHidden) > 1 || whileHidden < after)
      throw new Error(`the countdown ran while the page was hidden: ${before} -> ${whileHidden} -> ${after}`);
    await shot(page, 'shown-again');

    // Level 1 by touch through its stages, to its field ploughed whole (the percentage seen
    // at 100, or gone after it was nearly there), or to the complete panel.
    let most = 0;
    const ploughedOrDone = (now) => {
      if (pressable(now, 'HUD/CompletePanel/NextBtn')) return 'complete';
      const p = progressOf(now);
      if (p !== null) most = Math.max(most, p);
      return (p !== null && p >= 100) || (p === null && most >= 80) ? 'ploughed' : null;
    };
    const reached = await playLevel(page, ploughedOrDone, 600);
    await shot(page, reached ? `level1-${reached}` : 'level1-not-ploughed');
    if (!reached) throw new Error(`level 1's field not ploughed (${most}% at most); on screen: ` +
      JSON.stringify((await screen(page)).pressable.map((e) => e.path)));
    log(`level 1: ${reached}, the field ${most}% ploughed at most`);
    const played = await frameStats(page);
    const times = played.times.slice(-Math.min(600, played.frames - startStats.frames)).sort((a, b) => a - b);
    const median = times[Math.floor(times.length / 2)];
    results.push(`median frame time in level 1: ${median.toFixed(1)} ms over the last ${times.length} frames (target ${targets.medianFrameMs} ms)`);
    if (reached === 'complete') {
      await tap(page, 'HUD/CompletePanel/NextBtn');
      coins = await until(page, 'the level\'s coins', (now) => {
        const c = Number(textOf(now, 'CoinsText'));
        return c > coins ? c : null;
      }, 30);
      log(`level 1 complete; coins ${coins}`);
      await shot(page, 'rewarded');
    }

    // Reloaded: the rewards are still there (from the browser's storage).
    // The store copies itself to that storage after each commit, by itself: the copies under
    // way when the reward showed are waited for, none is asked for.
    await page.evaluate(() => new Promise((r) => {
      const wait = () => (Module.tillbrookPersistIdle() ? r() : setTimeout(wait, 20));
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
