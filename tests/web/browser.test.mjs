// The web build in headless Chromium: what a phone player does, step by step,
// with the pictures compared against the desktop build's.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import path from 'node:path';
import {
  paths, tempDir, startService, launchBrowser, openGame, waitFor, waitScene, state, sleep, tap, readFile,
  screenshot, desktopShot, compare, pngSize, removeTempDirs, spawnListening,
} from './lib.mjs';

// Screen points (logical pixels) of the controls the flows use.
const INTRO_SKIP = [456, 904];
const LEVELS_BACK = [48, 50];
const SECTIONS_HOME = [74, 884];
const MENU_PLAY = [270, 786];
const SHARE = [470, 904];
const MENU_BOARD = [134, 104];
const BOARD_PLAY = [164, 802];
// Text is antialiased differently by the browser; everything else should match.
const MAX_OVER = 0.08;
const MAX_MEAN = 12;

let browser, site, published;
const levels = tempDir('levels');

before(async () => {
  assert.ok(fs.existsSync(path.join(paths.site, 'index.html')) && fs.readdirSync(paths.site).some((f) => /^rillmark\.[0-9a-f]+\.wasm$/.test(f)),
    `no web build in ${paths.site}`);
  site = await startService(tempDir('empty'), paths.site);
  published = await startService(levels);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  site?.stop();
  published?.stop();
  removeTempDirs();
});

test('fixed frames of every screen look as on the desktop', async () => {
  const rows = [
    ['IntroScene', 60], ['MenuScene', 90], ['LevelScene', 90], ['SectionScene', 90], ['PlayScene', 90], ['GardenScene', 90],
  ];
  for (const [scene, frames] of rows) {
    // Each from a first start, as the desktop's fresh data folder.
    const ctx = await browser.createBrowserContext();
    const page = await openGame(ctx, `${site.url}?nosw&scene=${scene}&frames=${frames}&screenshot=/shot.png`, { touch: false });
    await waitFor(page, () => { try { Module.FS.stat('/shot.png'); return true; } catch (e) { return false; } });
    const web = path.join(paths.shots, `${scene}-web.png`);
    fs.mkdirSync(paths.shots, { recursive: true });
    fs.writeFileSync(web, await readFile(page, '/shot.png'));
    const desk = desktopShot(scene, { scene, frames });
    const d = await compare(page, web, desk);
    console.log(`# ${scene}: mean difference ${d.mean.toFixed(2)}, ${(d.over * 100).toFixed(2)}% of pixels differ by more than 48`);
    assert.ok(d.over < MAX_OVER && d.mean < MAX_MEAN, `${scene} differs from the desktop: ${JSON.stringify(d)}`);
    assert.deepEqual(page.errors, []);
    await ctx.close();
  }
});

// One player's browser: first visit, a level from the menu, a reload, sharing.
const player = {};

test('a first visit skips the intro and the menu plays level 1 to the completion panel with taps', async () => {
  player.ctx = await browser.createBrowserContext();
  const page = player.page = await openGame(player.ctx, `${site.url}?nosw`, {
    // A phone's vibrator, recorded.
    before: (p) => p.evaluateOnNewDocument(() => {
      window.buzzes = [];
      navigator.vibrate = (ms) => { window.buzzes.push(ms); return true; };
    }),
  });
  assert.equal((await state(page)).scene, 'IntroScene');
  await sleep(600);
  await tap(page, ...INTRO_SKIP);
  await waitScene(page, 'LevelScene');
  await sleep(800);
  await tap(page, ...LEVELS_BACK);
  await waitScene(page, 'SectionScene');
  await sleep(800);
  await tap(page, ...SECTIONS_HOME);
  await waitScene(page, 'MenuScene');
  await sleep(800);
  const menu = await screenshot(page, 'flow-menu');
  await tap(page, ...MENU_PLAY);
  await waitScene(page, 'PlayScene');
  await waitFor(page, () => Module.state().board && Module.state().board.cells.length > 0);
  await sleep(800);
  const s = await state(page);
  assert.equal(s.level, 1);
  assert.equal(s.complete, false);
  // Level 1's fewest taps (the level tool's solution): cells 12 and 17, once each.
  for (const id of [12, 17]) {
    const cell = s.board.cells.find((c) => c.cell === id);
    assert.ok(cell && cell.centre, `cell ${id} is not on the screen`);
    await tap(page, cell.centre[0], cell.centre[1]);
    await sleep(1200);
  }
  await waitFor(page, () => Module.state().complete === true);
  // Vibration is on by default: every turn buzzed.
  assert.equal((await page.evaluate(() => window.buzzes.length)), 2);
  // The completion panel opens over the first-play hint.
  await waitFor(page, () => { const p = Module.state().panel; return p !== null && p !== 'tutorial_panel'; }, 10000);
  await sleep(1500);
  const done = await screenshot(page, 'flow-complete');
  const cellTaps = [12, 17].map((id) => s.board.cells.find((c) => c.cell === id).centre);
  assert.equal((await state(page)).complete, true);
  // Claim the reward, which stores the coins.
  await tap(page, 270, 682);
  await waitFor(page, () => Module.state().coins > 0, 10000);

  const deskMenu = desktopShot('flow-menu', { scene: 'MenuScene', frames: 60 });
  const d = await compare(page, menu, deskMenu);
  console.log(`# menu reached by taps: mean difference ${d.mean.toFixed(2)}, ${(d.over * 100).toFixed(2)}% over 48`);
  assert.ok(d.over < MAX_OVER, JSON.stringify(d));
  // The same taps on the desktop. The multiplier's needle swings on both, so
  // the panel is allowed a little more.
  const deskDone = desktopShot('flow-complete', {
    scene: 'PlayScene',
    script: 'wait 1.3\n' + cellTaps.map(([x, y]) => `click ${x} ${y}\nwait 1.2`).join('\n') + '\nwait 3.5',
  });
  const c = await compare(page, done, deskDone);
  console.log(`# completion panel: mean difference ${c.mean.toFixed(2)}, ${(c.over * 100).toFixed(2)}% over 48`);
  assert.ok(c.over < 2 * MAX_OVER, JSON.stringify(c));
});

test('a reload keeps the progress: the menu opens and level 1 stays solved', async () => {
  const page = player.page;
  // Whatever the game left unsaved reaches the store within a second.
  await sleep(1500);
  await page.evaluate(() => Module.whenSaved());
  await page.reload();
  await waitFor(page, () => window.Module && Module.calledRun && Module.state().scene !== '', 60000);
  assert.equal((await state(page)).scene, 'MenuScene', 'the intro was not remembered');
  const prefs = JSON.parse((await readFile(page, '/data/prefs.json')).toString());
  assert.equal(prefs.level1_1?.i, 1, JSON.stringify(prefs));
  assert.equal(prefs.intro?.i, 1);
  assert.ok(prefs.coins?.i > 0, 'the reward was not kept: ' + JSON.stringify(prefs));
  // Analytics events go to the stored log as on the desktop (and to the console).
  const events = (await readFile(page, '/data/analytics.jsonl'))?.toString() || '';
  assert.match(events, /"name":"Level_Complete_1"/);
});

test('sharing the screen offers the picture as a download where the browser cannot share files', async () => {
  const page = player.page;
  const downloads = tempDir('downloads');
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior',
    { behavior: 'allow', downloadPath: downloads, eventsEnabled: true, browserContextId: player.ctx.id });
  await page.goto(`${site.url}?nosw&scene=PlayScene`);
  await waitScene(page, 'PlayScene', 60000);
  await sleep(1000);
  assert.equal(await page.evaluate(() => !!(navigator.canShare && navigator.canShare({ files: [new File([''], 'a.png', { type: 'image/png' })] }))), false,
    'this browser can share files: the fallback is not what runs');
  await screenshot(page, 'share-before');
  // Playing keeps the screen awake.
  assert.equal(await page.evaluate(() => Module.rm.wantAwake), true);
  await tap(page, ...SHARE);
  await waitFor(page, () => Module.rm.lastShare, 10000);
  assert.equal((await page.evaluate(() => Module.rm.lastShare)).via, 'download');
  let file;
  for (let i = 0; i < 100 && !file; ++i) {
    file = fs.readdirSync(downloads).find((f) => f.endsWith('.png'));
    if (!file) await sleep(100);
  }
  assert.ok(file, 'no picture was downloaded');
  assert.deepEqual(pngSize(fs.readFileSync(path.join(downloads, file))), { width: 540, height: 960 });
  await player.ctx.close();
});

test('music waits for the first gesture, then plays at the stored switch', async () => {
  const ctx = await browser.createBrowserContext();
  const page = await openGame(ctx, `${site.url}?nosw&scene=MenuScene`);
  await sleep(800);
  const voices = () => page.evaluate(() => Object.values(Module.rm.audio.voices).map((v) => ({ loop: v.loop, on: !!v.src })));
  assert.deepEqual(await voices(), [{ loop: true, on: false }], 'the music is not waiting');
  await tap(page, 270, 140);  // the title: a gesture that presses nothing
  await waitFor(page, () => Object.values(Module.rm.audio.voices).some((v) => v.loop && v.src));
  assert.equal(await page.evaluate(() => Module.rm.audio.master.gain.value), 1);
  await ctx.close();
});

test('a touch drag in the garden orbits the camera, the wheel zooms it', async () => {
  const ctx = await browser.createBrowserContext();
  const page = await openGame(ctx, `${site.url}?nosw&scene=GardenScene`);
  await sleep(1500);
  const before = await page.evaluate(() => Module.camera());
  // One finger across the lake, away from the buttons.
  await page.touchscreen.touchStart(150, 560);
  for (let i = 1; i <= 10; ++i) {
    await page.touchscreen.touchMove(150 + i * 25, 560);
    await sleep(16);
  }
  await page.touchscreen.touchEnd();
  await sleep(1200);
  const orbited = await page.evaluate(() => Module.camera());
  const turn = Math.acos(Math.min(1, before.forward[0] * orbited.forward[0] + before.forward[1] * orbited.forward[1] +
    before.forward[2] * orbited.forward[2])) * 180 / Math.PI;
  assert.ok(turn > 5, `the camera turned only ${turn.toFixed(2)} degrees`);

  // The garden takes mouse input (its orbit camera is set so): the wheel zooms.
  const dist = (c) => Math.hypot(...c.position);
  await page.mouse.move(270, 600);
  for (let i = 0; i < 5; ++i) {
    await page.mouse.wheel({ deltaY: -100 });
    await sleep(50);
  }
  await sleep(1200);
  const zoomed = await page.evaluate(() => Module.camera());
  assert.ok(dist(zoomed) < dist(orbited) - 1, `camera distance ${dist(orbited).toFixed(1)} -> ${dist(zoomed).toFixed(1)}`);
  await screenshot(page, 'garden-after-gestures');
  assert.deepEqual(page.errors, []);
  await ctx.close();
});

test('a level published on another level service downloads through CORS and plays at the next start', async () => {
  // A one-tap level 1: the fountain at 17 faces the sprout at 12, which needs one turn.
  const cells = [];
  for (let i = 0; i < 35; ++i) {
    const on = i === 17 || i === 12;
    cells.push({ soilID: on ? 1 : 0, rotation: i === 12 ? 2 : 0, isEnd: i === 12, hasWater: i === 17, hasPurifier: false,
      hasPolution: false, purifierID: 0, polutionID: 0 });
  }
  const text = JSON.stringify({ soilList: cells });
  fs.writeFileSync(path.join(levels, 'lv1_1.txt'), text);
  // Level 2 grown past the client's size cap: refused like on the desktop.
  fs.writeFileSync(path.join(levels, 'lv1_2.txt'), text + ' '.repeat(1 << 20));
  const ctx = await browser.createBrowserContext();
  const service = encodeURIComponent(published.url);
  const page = await openGame(ctx, `${site.url}?nosw&scene=LevelScene&service=${service}`);
  assert.notEqual(new URL(site.url).port, new URL(published.url).port, 'the page and the service share an origin');
  await waitFor(page, () => { try { Module.FS.stat('/data/lv1_1.txt'); return true; } catch (e) { return false; } }, 20000);
  assert.equal((await readFile(page, '/data/lv1_1.txt')).toString(), text);
  for (let i = 0; i < 100 && !page.log.some((l) => l.includes('download of lv1_2.txt failed')); ++i) await sleep(100);
  assert.ok(page.log.some((l) => l.includes('download of lv1_2.txt failed: answer larger than 1048576 bytes')),
    page.log.filter((l) => l.includes('lv1_2')).join('\n'));
  assert.equal(await readFile(page, '/data/lv1_2.txt'), null);
  await page.evaluate(() => Module.whenSaved());
  await page.goto(`${site.url}?nosw&scene=PlayScene&service=${service}`);
  await waitFor(page, () => window.Module && Module.calledRun && Module.state().board, 60000);
  await sleep(500);
  const visible = (await state(page)).board.cells.filter((c) => c.centre).length;
  assert.equal(visible, 2, 'the published level is not the one played');
  await ctx.close();
});

test('after a first visit the game starts without a network', async () => {
  const ctx = await browser.createBrowserContext();
  const page = await openGame(ctx, `${site.url}`);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await waitFor(page, () => navigator.serviceWorker.controller !== null);
  await page.setOfflineMode(true);
  await page.reload();
  await waitFor(page, () => window.Module && Module.calledRun && Module.state().scene !== '', 60000);
  assert.equal((await state(page)).scene, 'IntroScene');
  assert.deepEqual(page.errors, []);
  await ctx.close();
});

test('a damaged store is moved aside and the game starts afresh', async () => {
  const ctx = await browser.createBrowserContext();
  const page = await openGame(ctx, `${site.url}?nosw&scene=MenuScene&frames=1`);
  // The store is cut short, and the page goes away without saving (as when killed).
  await page.evaluate(() => new Promise((resolve, reject) => {
    Module._rm_save_prefs = () => {};
    Module.FS.writeFile('/data/prefs.json', '{"coins": {"i": 5');
    Module.FS.syncfs(false, (e) => (e ? reject(e) : resolve()));
  }));
  await page.reload();
  await waitFor(page, () => window.Module && Module.calledRun && Module.state().scene !== '', 60000);
  await page.evaluate(() => Module.whenSaved());
  const names = await page.evaluate(() => Module.FS.readdir('/data'));
  const aside = names.find((n) => n.startsWith('prefs.json.damaged-'));
  assert.ok(aside, names.join(' '));
  assert.equal((await readFile(page, '/data/' + aside)).toString(), '{"coins": {"i": 5');
  assert.equal((await state(page)).coins, 0);
  await ctx.close();
});

test('level downloads keep the desktop client limits: an error status, a server that never answers', async () => {
  // A catalogue that offers new versions of levels 3 and 4, one missing, one never answered.
  const held = [];
  const server = http.createServer((req, res) => {
    res.setHeader('Access-Control-Allow-Origin', '*');
    if (req.url.startsWith('/zavriservices')) {
      const base = `http://127.0.0.1:${server.address().port}`;
      const list = [];
      for (let n = 1; n <= 30; ++n) {
        const link = n === 3 ? `${base}/missing/lv1_3.txt` : n === 4 ? `${base}/slow/lv1_4.txt` : `${base}/levels/lv1_${n}.txt`;
        list.push({ level: String(n), version: n === 3 || n === 4 ? 'h2' : '1', link });
      }
      res.setHeader('Content-Type', 'application/json');
      res.end(JSON.stringify({ server_level: list }));
    } else if (req.url.startsWith('/slow/')) {
      held.push(res);  // headers never come
    } else {
      res.statusCode = 404;
      res.end();
    }
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  try {
    const ctx = await browser.createBrowserContext();
    const service = encodeURIComponent(`http://127.0.0.1:${server.address().port}/`);
    const page = await openGame(ctx, `${site.url}?nosw&scene=LevelScene&service=${service}`);
    const seen = (text) => page.log.some((l) => l.includes(text));
    for (let i = 0; i < 150 && !(seen('download of lv1_3.txt failed') && seen('download of lv1_4.txt failed')); ++i)
      await sleep(100);
    assert.ok(seen('download of lv1_3.txt failed: HTTP/1.1 404'), page.log.join('\n'));
    assert.ok(seen('download of lv1_4.txt failed: Connection timed out after 5000 milliseconds'), page.log.join('\n'));
    assert.deepEqual((await page.evaluate(() => Module.FS.readdir('/data'))).filter((f) => f.startsWith('lv')), []);
    await ctx.close();
  } finally {
    for (const res of held) res.destroy();
    server.close();
  }
});

// Phones, tablets and desktop windows the page fills, the game's screen fitted inside.
const VIEWPORTS = [
  { name: 'phone-portrait', width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true, isMobile: true },
  { name: 'tablet-landscape', width: 1180, height: 820, deviceScaleFactor: 2, hasTouch: true, isMobile: true },
  { name: 'desktop-window', width: 1280, height: 800, deviceScaleFactor: 1, hasTouch: false, isMobile: false },
];
const MOBILE_UA = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36';

// Layout shifts from the very start of the page, as Lighthouse counts them.
async function countShifts(page) {
  await page.evaluateOnNewDocument(() => {
    window.rmShifts = 0;
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) if (!e.hadRecentInput) window.rmShifts += e.value;
    }).observe({ type: 'layout-shift', buffered: true });
  });
}

async function openOn(ctx, viewport, url) {
  return openGame(ctx, url, {
    viewport,
    before: async (page) => {
      if (viewport.isMobile) await page.setUserAgent(MOBILE_UA);
      await countShifts(page);
    },
  });
}

// Where the screen is expected: scaled to fit inside the safe area, centred (CSS pixels).
function expectedFit(vw, vh, safe = [0, 0, 0, 0]) {
  const w = vw - safe[1] - safe[3], h = vh - safe[0] - safe[2];
  const scale = Math.min(w / 540, h / 960);
  return { scale, x: safe[3] + (w - 540 * scale) / 2, y: safe[0] + (h - 960 * scale) / 2 };
}

// The game's own fit in CSS pixels (the canvas may have fewer pixels than the
// screen), and its screen as a crop of a page screenshot, which has the
// screen's pixels (`dpr` of them to a CSS pixel).
async function fitOf(page, dpr = 1) {
  const { f, css } = await page.evaluate(() => ({ f: Module.screenFit(), css: Module.canvas.getBoundingClientRect().width }));
  const k = f.output[0] / css;
  const fit = { scale: f.scale / k, x: f.origin[0] / k, y: f.origin[1] / k };
  const px = (v) => Math.round(v * dpr);
  fit.crop = [px(fit.x), px(fit.y), px(540 * fit.scale), px(960 * fit.scale)];
  fit.output = [px(f.output[0] / k), px(f.output[1] / k)];
  return fit;
}

// Pixels of a picture's strip (device pixels) that are black, and how many colours it has.
async function stripStats(page, file, rect) {
  const b64 = fs.readFileSync(file).toString('base64');
  return page.evaluate(async (b64, r) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = r[2];
    c.height = r[3];
    const x = c.getContext('2d');
    x.drawImage(img, r[0], r[1], r[2], r[3], 0, 0, r[2], r[3]);
    const d = x.getImageData(0, 0, r[2], r[3]).data;
    let black = 0;
    const colours = new Set(), mean = [0, 0, 0], n = d.length / 4;
    for (let i = 0; i < d.length; i += 4) {
      if (d[i] + d[i + 1] + d[i + 2] < 24) black++;
      colours.add((d[i] >> 3) << 10 | (d[i + 1] >> 3) << 5 | (d[i + 2] >> 3));
      for (let k = 0; k < 3; ++k) mean[k] += d[i + k] / n;
    }
    return { black: black / n, colours: colours.size, mean };
  }, b64, rect);
}

test('the page is filled on a phone, a tablet and a desktop window; the game screen fits inside, as on the desktop', async () => {
  for (const scene of ['MenuScene', 'PlayScene', 'GardenScene']) {
    const desk = desktopShot(`fill-${scene}`, { scene, frames: 90 });
    for (const vp of VIEWPORTS) {
      const ctx = await browser.createBrowserContext();
      const page = await openOn(ctx, vp, `${site.url}?nosw&scene=${scene}&frames=90&screenshot=/shot.png`);
      await waitFor(page, () => { try { Module.FS.stat('/shot.png'); return true; } catch (e) { return false; } });
      await sleep(200);
      const tag = `${scene} on the ${vp.name}`;

      // The canvas is the whole page from the first frame on: nothing shifted.
      const box = await page.evaluate(() => { const r = Module.canvas.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; });
      assert.deepEqual(box, [0, 0, vp.width, vp.height], tag);
      assert.equal(await page.evaluate(() => window.rmShifts), 0, `${tag}: layout shift`);

      // The game's screen: fitted and centred, and what the game captures of it is the desktop's picture.
      const fit = await fitOf(page, vp.deviceScaleFactor);
      const want = expectedFit(vp.width, vp.height);
      assert.ok(Math.abs(fit.scale - want.scale) < 1e-3 && Math.abs(fit.x - want.x) <= 1 && Math.abs(fit.y - want.y) <= 1,
        `${tag}: fit ${JSON.stringify(fit)}, expected ${JSON.stringify(want)}`);
      const captured = path.join(paths.shots, `fill-${scene}-${vp.name}-capture.png`);
      fs.writeFileSync(captured, await readFile(page, '/shot.png'));
      const inGame = await compare(page, captured, desk);

      // The page as the player sees it: the screen's part is the same picture,
      // and the rest is scenery, not bars.
      fs.mkdirSync(paths.shots, { recursive: true });
      const whole = path.join(paths.shots, `fill-${scene}-${vp.name}.png`);
      await page.screenshot({ path: whole });
      const onPage = await compare(page, whole, desk, fit.crop);
      console.log(`# ${tag}: the game's screen differs from the desktop by ${inGame.mean.toFixed(2)} (capture), ` +
        `${onPage.mean.toFixed(2)} (page)`);
      for (const d of [inGame, onPage]) assert.ok(d.over < MAX_OVER && d.mean < MAX_MEAN, `${tag}: ${JSON.stringify(d)}`);
      const [ox, oy, cw, ch] = fit.crop, [W, H] = fit.output;
      // Each margin beside the strip of the screen next to it: scenery is
      // varied (a backdrop's copies), or the same as that strip (the open sea).
      const margins = ox > 4
        ? [[[0, 0, ox, H], [ox, 0, 8, H]], [[ox + cw, 0, W - ox - cw, H], [ox + cw - 8, 0, 8, H]]]
        : [[[0, 0, W, oy], [0, oy, W, 8]], [[0, oy + ch, W, H - oy - ch], [0, oy + ch - 8, W, 8]]];
      for (const [m, inside] of margins) {
        if (m[2] < 4 || m[3] < 4) continue;
        const s = await stripStats(page, whole, m), edge = await stripStats(page, whole, inside);
        const same = s.mean.every((v, k) => Math.abs(v - edge.mean[k]) < 16);
        assert.ok(s.black < 0.01 && (s.colours > 40 || same), `${tag}: the margin ${m} is not scenery: ${JSON.stringify([s, edge])}`);
      }
      assert.deepEqual(page.errors, []);
      await ctx.close();
    }
  }
});

test('a notch and rounded corners push the game screen inside the safe area; the scenery still reaches the edges', async () => {
  const vp = VIEWPORTS[0];
  const ctx = await browser.createBrowserContext();
  const page = await openOn(ctx, vp, `${site.url}?nosw&scene=MenuScene`);
  const safe = [59, 0, 34, 0];  // a phone's notch and home bar, CSS pixels
  await page.evaluate((s) => {
    ['top', 'right', 'bottom', 'left'].forEach((side, i) => document.documentElement.style.setProperty(`--safe-${side}`, s[i] + 'px'));
    // As a phone does when its insets change: it turned, the window changed.
    window.dispatchEvent(new Event('resize'));
  }, safe);
  await sleep(500);
  const fit = await fitOf(page, vp.deviceScaleFactor);
  const want = expectedFit(vp.width, vp.height, safe);
  assert.ok(Math.abs(fit.scale - want.scale) < 1e-3 && Math.abs(fit.x - want.x) <= 1 && Math.abs(fit.y - want.y) <= 1,
    `fit ${JSON.stringify(fit)}, expected ${JSON.stringify(want)}`);
  assert.ok(fit.y >= safe[0] - 0.5 && fit.y + 960 * fit.scale <= vp.height - safe[2] + 0.5);
  const whole = path.join(paths.shots, 'fill-notch.png');
  await page.screenshot({ path: whole });
  const s = await stripStats(page, whole, [0, 0, fit.output[0], Math.round(safe[0] * vp.deviceScaleFactor)]);
  assert.ok(s.black < 0.01 && s.colours > 40, `under the notch: ${JSON.stringify(s)}`);
  // A tap lands where the screen now shows its button: Play opens the play screen.
  await tap(page, fit.x + MENU_PLAY[0] * fit.scale, fit.y + MENU_PLAY[1] * fit.scale);
  await waitScene(page, 'PlayScene');
  assert.deepEqual(page.errors, []);
  await ctx.close();
});

// Fingers through the DevTools protocol, several at once (CSS pixels).
async function fingers(page, paths, steps = 12) {
  const cdp = await page.createCDPSession();
  const at = (i) => paths.map((p, id) => ({ x: p[0] + (p[2] || 0) * i, y: p[1] + (p[3] || 0) * i, id }));
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(0).slice(0, 1) });
  await sleep(20);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(0) });
  for (let i = 1; i <= steps; ++i) {
    await sleep(16);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(i) });
  }
  await sleep(20);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}

test('on a phone a two-finger tap pins a tile, which a tap then leaves; a pinch there pins nothing', async () => {
  const vp = VIEWPORTS[0];
  const ctx = await browser.createBrowserContext();
  const page = await openOn(ctx, vp, `${site.url}?nosw&scene=PlayScene`);
  await waitFor(page, () => Module.state().board && Module.state().board.cells[17].centre);
  await sleep(500);
  const fit = await fitOf(page, vp.deviceScaleFactor);
  const cell = async () => (await state(page)).board.cells[17];
  const c = (await cell()).centre;
  const x = fit.x + c[0] * fit.scale, y = fit.y + c[1] * fit.scale;
  const openings = (await cell()).openings;
  await fingers(page, [[x - 10, y], [x + 10, y]], 2);
  await sleep(400);
  assert.equal((await cell()).pinned, true, 'a two-finger tap pins');
  assert.deepEqual((await cell()).openings, openings, 'and does not turn the tile');
  await tap(page, x, y);
  await sleep(1500);
  assert.deepEqual((await cell()).openings, openings, 'a pinned tile ignores a tap');
  await fingers(page, [[x - 10, y, -4, 0], [x + 10, y, 4, 0]]);
  await sleep(400);
  assert.equal((await cell()).pinned, true, 'a pinch is no two-finger tap');
  await fingers(page, [[x - 10, y], [x + 10, y]], 2);
  await sleep(400);
  assert.equal((await cell()).pinned, false, 'a second two-finger tap unpins');
  await tap(page, x, y);
  await sleep(1500);
  assert.notDeepEqual((await cell()).openings, openings, 'unpinned, a tap turns it');
  await page.screenshot({ path: path.join(paths.shots, 'pin-phone.png') });
  assert.deepEqual(page.errors, []);
  await ctx.close();
});

test('on a phone a pinch zooms the garden and two fingers pan it', async () => {
  const vp = VIEWPORTS[0];
  const ctx = await browser.createBrowserContext();
  const page = await openOn(ctx, vp, `${site.url}?nosw&scene=GardenScene`);
  await sleep(1500);
  const dist = (c) => Math.hypot(...c.position);
  const fit = await fitOf(page, vp.deviceScaleFactor);
  // Over the sea between the title and the island.
  const cx = fit.x + 270 * fit.scale, cy = fit.y + 250 * fit.scale;
  const start = await page.evaluate(() => Module.camera());
  await fingers(page, [[cx - 40, cy, -6, 0], [cx + 40, cy, 6, 0]], 20);
  await sleep(1500);
  const zoomed = await page.evaluate(() => Module.camera());
  assert.ok(dist(zoomed) < dist(start) - 1, `spreading fingers: distance ${dist(start).toFixed(1)} -> ${dist(zoomed).toFixed(1)}`);
  await fingers(page, [[cx - 60, cy, 4, 0], [cx + 60, cy, 4, 0]], 20);
  await sleep(1500);
  const panned = await page.evaluate(() => Module.camera());
  // The pan moves the camera on its rig (the pinch did not).
  const shift = (a, b) => Math.hypot(...a.local.map((v, i) => v - b.local[i]));
  assert.ok(shift(zoomed, start) < 0.05, `the pinch panned by ${shift(zoomed, start).toFixed(2)}`);
  assert.ok(shift(panned, zoomed) > 0.3, `two fingers panned by ${shift(panned, zoomed).toFixed(2)}`);
  await page.screenshot({ path: path.join(paths.shots, 'garden-pinch-phone.png') });
  assert.deepEqual(page.errors, []);
  await ctx.close();
});

// Level 1 from the menu to the claimed reward, by taps (the fewest: cells 12 and 17).
async function playLevel1(page) {
  await tap(page, ...MENU_PLAY);
  await waitScene(page, 'PlayScene');
  await waitFor(page, () => Module.state().board && Module.state().board.cells.length > 0);
  await sleep(800);
  const s = await state(page);
  for (const id of [12, 17]) {
    const cell = s.board.cells.find((c) => c.cell === id);
    await tap(page, cell.centre[0], cell.centre[1]);
    await sleep(1200);
  }
  await waitFor(page, () => Module.state().complete === true);
  await waitFor(page, () => { const p = Module.state().panel; return p !== null && p !== 'tutorial_panel'; }, 10000);
  await sleep(1500);
  await tap(page, 270, 682);
  await waitFor(page, () => Module.state().coins > 0, 10000);
}

// What IndexedDB holds as the preference file, read by the page as any tab would.
function storedPrefs(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('/data');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const get = open.result.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').get('/data/prefs.json');
      get.onsuccess = () => resolve(get.result ? JSON.parse(new TextDecoder().decode(get.result.contents)) : null);
      get.onerror = () => reject(get.error);
    };
  }));
}
const prefsOf = async (page) => JSON.parse((await readFile(page, '/data/prefs.json')).toString());

test('two tabs: a level completed in one and a setting changed in the other are both kept, key by key', async () => {
  const ctx = await browser.createBrowserContext();
  const a = await openGame(ctx, `${site.url}?nosw&scene=MenuScene`);
  const b = await openGame(ctx, `${site.url}?nosw&scene=MenuScene`);
  await sleep(800);
  await a.bringToFront();
  await playLevel1(a);
  await sleep(1500);  // the periodic save
  await a.evaluate(() => Module.whenSaved());
  const mine = await prefsOf(a);
  assert.equal(mine.level1_1?.i, 1, JSON.stringify(mine));
  assert.ok(mine.coins?.i > 0);
  assert.notEqual(mine.SoundState?.i, 0, 'the sound was off before it was turned off');

  // The other tab, still on the menu, turns all sound off in the settings.
  await b.bringToFront();
  await tap(b, 482, 44);
  await waitFor(b, () => Module.state().panel === 'setting_panel');
  await sleep(800);
  await tap(b, 410, 350);  // the switch of "All sound"
  await waitFor(b, () => JSON.parse(Module.FS.readFile('/data/prefs.json', { encoding: 'utf8' })).SoundState?.i === 0);
  await b.evaluate(() => Module.whenSaved());
  const theirs = await prefsOf(b);
  assert.equal(theirs.SoundState?.i, 0, JSON.stringify(theirs));

  const stored = await storedPrefs(b);
  const expected = { ...mine, SoundState: { i: 0 } };
  assert.deepEqual(stored, expected, 'IndexedDB lost a key of one of the tabs');
  // Each tab takes in the other's keys (the first at once, by its channel).
  await waitFor(a, () => Module.state().coins > 0 && JSON.parse(Module.FS.readFile('/data/prefs.json', { encoding: 'utf8' })).SoundState?.i === 0);
  await waitFor(b, (c) => Module.state().coins === c, 20000, mine.coins.i);
  assert.deepEqual([...a.errors, ...b.errors], []);
  await ctx.close();
});

test('a file removed while the store syncs (a score just sent) is left out, and the sync still ends well', async () => {
  const ctx = await browser.createBrowserContext();
  const page = await openGame(ctx, `${site.url}?nosw&scene=MenuScene`);
  await page.evaluate(() => Module.whenSaved());
  const flushes = await page.evaluate(() => {
    const I = Module.IDBFS, FS = Module.FS, real = I.getLocalSet;
    FS.mkdirTree('/data/scores');
    FS.writeFile('/data/scores/0000000001.json', '{}');
    // The file goes between the sync's look at the folder and its plan.
    I.getLocalSet = function (mount, done) {
      I.getLocalSet = real;
      real.call(I, mount, (e, set) => {
        FS.unlink('/data/scores/0000000001.json');
        done(e, set);
      });
    };
    const before = Module.rm.flushes || 0;
    new BroadcastChannel('rillmark-store').postMessage('stored');
    return before;
  });
  await waitFor(page, (n) => (Module.rm.flushes || 0) > n && !Module.rm.flushing, 10000, flushes);
  const stored = await page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('/data');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const keys = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys();
      keys.onsuccess = () => resolve(keys.result);
    };
  }));
  assert.ok(!stored.includes('/data/scores/0000000001.json'), JSON.stringify(stored));
  assert.deepEqual(page.errors, []);
  await ctx.close();
});

test('an idle screen draws nothing, a turning tile draws every frame, at most two pixels to a point', async () => {
  const ctx = await browser.createBrowserContext();
  const page = await ctx.newPage();
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
  await page.goto(`${site.url}?nosw&scene=MenuScene`);
  await waitFor(page, () => window.Module && Module.calledRun && Module.rm.framesDrawn > 0, 60000);
  const canvas = await page.evaluate(() => ({
    width: Module.canvas.width, css: Module.canvas.getBoundingClientRect().width,
    preserve: Module.canvas.getContext('webgl2').getContextAttributes().preserveDrawingBuffer,
  }));
  assert.ok(canvas.width <= Math.ceil(canvas.css * 2), JSON.stringify(canvas));
  assert.equal(canvas.preserve, false);
  const drawnOver = async (ms) => {
    const [f0, d0] = await page.evaluate(() => [Module.rm.frameTimes.length, Module.rm.framesDrawn]);
    await sleep(ms);
    const [f1, d1] = await page.evaluate(() => [Module.rm.frameTimes.length, Module.rm.framesDrawn]);
    return { frames: f1 - f0, drawn: d1 - d0 };
  };
  await sleep(1500);
  const menu = await drawnOver(2000);
  // At rest the page takes no animation frames: a frame a second at most, for
  // timed calls; the tap below shows an input wakes it.
  assert.ok(menu.frames <= 4, 'the still menu kept running frames: ' + JSON.stringify(menu));
  assert.equal(menu.drawn, 0, 'the still menu was drawn again: ' + JSON.stringify(menu));

  // Logical points to the phone's page, through the game's fit of its screen.
  const fit = await fitOf(page);
  const at = (x, y) => page.touchscreen.tap(fit.x + x * fit.scale, fit.y + y * fit.scale);
  await at(...MENU_PLAY);
  await waitScene(page, 'PlayScene');
  await waitFor(page, () => Module.state().board && Module.state().board.cells.length > 0);
  await sleep(2500);
  const still = await drawnOver(1500);
  assert.equal(still.drawn, 0, 'the still board was drawn again: ' + JSON.stringify(still));
  // A tile turns for a second: every frame of it is drawn.
  const cell = (await state(page)).board.cells.find((c) => c.cell === 12);
  await at(...cell.centre);
  const turning = await drawnOver(700);
  assert.ok(turning.frames > 5 && turning.drawn >= turning.frames - 2, 'the turn skipped frames: ' + JSON.stringify(turning));

  // Turned to a tablet's landscape: the canvas follows the window and is drawn again.
  await sleep(1500);
  const before = await page.evaluate(() => [Module.canvas.width, Module.rm.framesDrawn]);
  await page.setViewport({ width: 1180, height: 820, deviceScaleFactor: 2, hasTouch: true, isMobile: true });
  await waitFor(page, (w, d) => Module.canvas.width !== w && Module.rm.framesDrawn > d, 10000, ...before);
  const after = await page.evaluate(() => ({ width: Module.canvas.width, css: Module.canvas.getBoundingClientRect().width }));
  assert.ok(after.width <= Math.ceil(after.css * 2) && after.width >= Math.floor(after.css * 2) - 1, JSON.stringify(after));
  
  await ctx.close();
});

// Pictures are decoded and rasterised over several frames; none is shown
// before it has them all.
test('the loading screen gives way only to a whole first frame', async () => {
  const ctx = await browser.createBrowserContext();
  const first = path.join(paths.shots, 'first-frame.png'), later = path.join(paths.shots, 'first-frame-later.png');
  const page = await openGame(ctx, `${site.url}?nosw&scene=PlayScene`, {
    // The canvas as the loading screen goes: in the same task, before the
    // browser drops the drawing buffer.
    before: (p) => p.evaluateOnNewDocument(() => {
      new MutationObserver((changes, seen) => {
        const loading = document.getElementById('loading');
        if (!loading || loading.style.display !== 'none') return;
        window.firstShown = document.getElementById('canvas').toDataURL('image/png');
        seen.disconnect();
      }).observe(document, { attributes: true, subtree: true, attributeFilter: ['style'] });
    }),
  });
  await waitFor(page, () => window.firstShown);
  fs.mkdirSync(paths.shots, { recursive: true });
  fs.writeFileSync(first, Buffer.from((await page.evaluate(() => window.firstShown)).split(',')[1], 'base64'));
  await sleep(2500);
  await page.screenshot({ path: later });
  const d = await compare(page, first, later);
  console.log(`# first frame against the settled board: mean difference ${d.mean.toFixed(2)}`);
  assert.ok(d.mean < 4 && d.over < 0.02, 'the first frame shown lacked pictures: ' + JSON.stringify(d));
  assert.deepEqual(page.errors, []);
  await ctx.close();
});

// The score server, on a free port and a fresh folder.
async function startScoreServer() {
  const { proc, url } = await spawnListening(path.join(paths.desktop, 'server/rillmark-server'),
    ['--data', tempDir('scores'), '--port', '0', '--quiet']);
  return { url, stop: () => proc.kill() };
}

test('the board beside Daily shows only where a service is named; its Play starts the daily on a phone', async () => {
  const scores = await startScoreServer();
  try {
    const reg = await fetch(`${scores.url}v1/players`, { method: 'POST', body: JSON.stringify({ name: 'Page Tester' }) });
    assert.equal(reg.status, 201);
    const viewport = { width: 540, height: 960, deviceScaleFactor: 1, hasTouch: true, isMobile: true };
    // The page's own origin gives levels, not a score service: no board.
    const plain = await openGame(await browser.createBrowserContext(), `${site.url}?nosw&scene=MenuScene`, { viewport });
    await waitScene(plain, 'MenuScene');
    await sleep(1000);
    await tap(plain, ...MENU_BOARD);
    await sleep(1500);
    assert.equal((await state(plain)).scoreBoard, undefined);
    await plain.browserContext().close();

    const page = await openGame(await browser.createBrowserContext(),
      `${site.url}?nosw&scene=MenuScene&service=${encodeURIComponent(scores.url)}`, { viewport });
    await waitScene(page, 'MenuScene');
    await sleep(1000);
    await tap(page, ...MENU_BOARD);
    // Read through the browser's fetch from another origin.
    await waitFor(page, () => /finished/.test((Module.state().scoreBoard || {}).subtitle || ''), 20000);
    const board = (await state(page)).scoreBoard;
    assert.equal(board.kind, 'daily');
    assert.equal(board.rows.length, 0);
    assert.equal(board.status, "Nobody has finished today's level yet.");
    await tap(page, ...BOARD_PLAY);
    await waitScene(page, 'PlayScene', 30000);
    // The daily's level is made once the play screen first looks for it.
    await waitFor(page, () => Module.state().banner !== undefined, 20000);
    assert.match((await state(page)).banner, /Daily/);
    assert.deepEqual(page.errors, []);
    await page.browserContext().close();
  } finally {
    scores.stop();
  }
});

test('a link does not configure the public page: no options, no other level service', async () => {
  let asked = 0;
  const other = http.createServer((req, res) => { asked++; res.statusCode = 404; res.end(); });
  await new Promise((r) => other.listen(0, '127.0.0.1', r));
  const pub = await startService(tempDir('empty'), paths.site, { publicPage: true });
  try {
    const ctx = await browser.createBrowserContext();
    const evil = encodeURIComponent(`http://127.0.0.1:${other.address().port}/`);
    const page = await openGame(ctx, `${pub.url}?nosw&scene=LevelScene&frames=5&args=--scene%20PlayScene&service=${evil}`);
    await sleep(3000);
    assert.equal((await state(page)).scene, 'IntroScene', 'the address chose the scene');
    const args = await page.evaluate(() => Module.arguments);
    assert.deepEqual(args, ['--data-dir', '/data', '--set', `service_default=${pub.url}`]);
    assert.equal(asked, 0, 'the game asked the service named in the address');
    await ctx.close();
  } finally {
    pub.stop();
    other.close();
  }
});

test('the page installs as an app, passes its content policy and tells a screen reader how loading goes', async () => {
  // Not in a private context of its own: such a window cannot install anything.
  const ctx = browser.defaultBrowserContext();
  const page = await openGame(ctx, `${site.url}?scene=MenuScene`, {
    before: (p) => p.evaluateOnNewDocument(() => {
      window.violations = [];
      document.addEventListener('securitypolicyviolation', (e) => window.violations.push(`${e.violatedDirective} ${e.blockedURI}`));
    }),
  });
  await waitFor(page, () => navigator.serviceWorker.controller !== null, 30000);
  const cdp = await page.createCDPSession();
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, []);
  const manifest = await page.evaluate(() => fetch(document.querySelector('link[rel=manifest]').href).then((r) => r.json()));
  const sizes = await page.evaluate((icons) => Promise.all(icons.filter((i) => i.type === 'image/png').map(async (i) => {
    const img = new Image();
    img.src = i.src;
    await img.decode();
    return `${i.purpose} ${i.sizes} ${img.naturalWidth}x${img.naturalHeight}`;
  })), manifest.icons);
  assert.deepEqual(sizes.sort(), ['any 192x192 192x192', 'any 512x512 512x512', 'maskable 192x192 192x192', 'maskable 512x512 512x512']);
  for (const key of ['name', 'short_name', 'start_url', 'display', 'theme_color', 'background_color']) assert.ok(manifest[key], key);
  assert.ok(manifest.screenshots.length >= 1);
  const page2 = await page.evaluate(() => ({
    apple: document.querySelector('link[rel=apple-touch-icon]')?.href,
    label: Module.canvas.getAttribute('aria-label'),
    live: document.getElementById('status').getAttribute('aria-live'),
    viewport: document.querySelector('meta[name=viewport]').content,
  }));
  assert.ok(page2.apple && page2.label);
  assert.equal(page2.live, 'polite');
  assert.doesNotMatch(page2.viewport, /user-scalable=no|maximum-scale/);
  assert.equal((await page.evaluate(async (u) => (await fetch(u)).status, page2.apple)), 200);
  await sleep(1000);
  assert.deepEqual(await page.evaluate(() => window.violations), []);
  // A failure is read out at once.
  await page.evaluate(() => Module.onAbort('a test stop'));
  assert.deepEqual(await page.evaluate(() => [document.getElementById('status').getAttribute('role'),
    document.getElementById('status').textContent]), ['alert', 'The game stopped: a test stop']);
  await page.evaluate(() => navigator.serviceWorker.getRegistrations().then((rs) => Promise.all(rs.map((r) => r.unregister()))));
  await page.close();
});

test('after one visit the game starts from its copy while the server accepts and never answers', async () => {
  // The page comes through a relay, which later accepts connections and never answers them.
  let hanging = false;
  const held = [];
  const relay = net.createServer((sock) => {
    sock.on('error', () => {});
    if (hanging) return held.push(sock);
    const up = net.connect(Number(new URL(site.url).port), '127.0.0.1');
    up.on('error', () => sock.destroy());
    sock.pipe(up).pipe(sock);
    held.push(sock, up);
  });
  await new Promise((r) => relay.listen(0, '127.0.0.1', r));
  const url = `http://127.0.0.1:${relay.address().port}/?scene=MenuScene`;
  const ctx = await browser.createBrowserContext();
  try {
    const page = await openGame(ctx, url);
    await waitFor(page, () => navigator.serviceWorker.controller !== null && Module.rm.soundsLoaded, 30000);
    hanging = true;
    for (const s of held.splice(0)) s.destroy();
    await page.goto(url, { waitUntil: 'domcontentloaded' });
    await waitFor(page, () => window.Module && Module.calledRun && Module.rm.firstFrameAt > 0, 20000);
    assert.equal((await state(page)).scene, 'MenuScene');
    assert.ok(held.length > 0, 'the network was never asked, so it did not hang');
  } finally {
    for (const s of held) s.destroy();
    relay.close();
    await ctx.close();
  }
});

test('a new build is offered between levels, and only the tab that takes it reloads', async () => {
  // A copy of the site, so that it can be rebuilt under the running game.
  const dir = tempDir('site');
  fs.cpSync(paths.site, dir, { recursive: true });
  for (const f of ['sw.js.br', 'sw.js.gz']) fs.rmSync(path.join(dir, f), { force: true });
  const own = await startService(tempDir('empty'), dir);
  const ctx = await browser.createBrowserContext();
  try {
    const playing = await openGame(ctx, `${own.url}?scene=PlayScene`);
    await waitFor(playing, () => navigator.serviceWorker.controller !== null && Module.rm.soundsLoaded, 30000);
    const menu = await openGame(ctx, `${own.url}?scene=MenuScene`);
    await waitFor(menu, () => navigator.serviceWorker.controller !== null && Module.rm.soundsLoaded, 30000);
    const playingSince = await playing.evaluate(() => performance.timeOrigin);
    const sw = path.join(dir, 'sw.js');
    const next = fs.readFileSync(sw, 'utf8').replace(/const VERSION = '([0-9a-f]+)';/, "const VERSION = '$1-next';");
    assert.match(next, /-next'/);
    fs.writeFileSync(sw, next);
    await menu.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
    await waitFor(menu, () => Module.rm.updateReady && !document.getElementById('update').hidden, 30000);
    await waitFor(playing, () => Module.rm.updateReady, 30000);
    await sleep(1500);
    assert.equal(await playing.evaluate(() => document.getElementById('update').hidden), true, 'offered in the middle of a level');
    await menu.bringToFront();
    await menu.click('#update');
    await waitFor(menu, () => window.Module && Module.calledRun && Module.state().scene === 'MenuScene' &&
      navigator.serviceWorker.controller !== null && !Module.rm.updateReady, 60000);
    const keys = await menu.evaluate(() => caches.keys());
    assert.equal(keys.length, 1);
    assert.match(keys[0], /-next$/);
    assert.equal(await playing.evaluate(() => performance.timeOrigin), playingSince, 'the tab in a level was reloaded');
    assert.equal((await state(playing)).scene, 'PlayScene');
  } finally {
    await ctx.close();
    await own.stop();
  }
});
