// Shared pieces of the browser tests and the browser figures: the system's
// Chromium, the level service serving the build, the desktop build for
// reference pictures, and picture comparison done by the browser itself.
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const paths = {
  root,
  site: process.env.RILLMARK_WEB_SITE || path.join(root, 'build/web/site'),
  desktop: process.env.RILLMARK_DESKTOP_BUILD || path.join(root, 'build/dev'),
  shots: process.env.RILLMARK_WEB_SHOTS || path.join(root, 'build/web/test-shots'),
};

const made = [];
export function tempDir(name) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), `rillmark-web-${name}-`));
  made.push(dir);
  return dir;
}
export function removeTempDirs() {
  for (const d of made.splice(0)) fs.rmSync(d, { recursive: true, force: true });
}

// A level service on a free loopback port; with `web` it also serves the build.
// A server of ours on port 0, once it says where it listens.
export async function spawnListening(binary, args) {
  const proc = spawn(binary, args, { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    let text = '';
    proc.stdout.on('data', (d) => {
      text += d;
      const m = /listening on (http:\/\/[^\s]+)/.exec(text);
      if (m) resolve(m[1]);
    });
    proc.on('exit', (code) => reject(new Error(`${path.basename(binary)} ended with ${code}`)));
  });
  return { proc, url };
}

// The tests' pages take the game's options from their address (test mode),
// unless `publicPage`.
export async function startService(levelsDir, web, { publicPage = false, binary } = {}) {
  const args = ['--dir', levelsDir, '--port', '0'];
  if (web) args.push('--web', web);
  if (web && !publicPage) args.push('--test-mode');
  const { proc, url } = await spawnListening(binary || path.join(paths.desktop, 'tools/rillmark-level-service'), args);
  // Resolves once the process is gone, so its port is free.
  const stop = () => new Promise((resolve) => {
    if (proc.exitCode !== null || proc.signalCode !== null) return resolve();
    proc.once('exit', () => resolve());
    proc.kill();
  });
  return { url, stop };
}

export async function launchBrowser() {
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--enable-unsafe-swiftshader', '--autoplay-policy=user-gesture-required',
    `--user-data-dir=${tempDir('profile')}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args });
}

// A phone-sized page of the game, in a context of its own unless one is given.
export async function openGame(browserOrContext, url, { touch = true, before, viewport } = {}) {
  const page = await browserOrContext.newPage();
  if (before) await before(page);
  await page.setViewport(viewport || { width: 540, height: 960, deviceScaleFactor: 1, hasTouch: touch, isMobile: touch });
  page.errors = [];
  page.log = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  page.on('console', (m) => {
    page.log.push(m.text());
    if (process.env.RILLMARK_WEB_VERBOSE) console.log('page:', m.text());
  });
  await page.goto(url);
  // Until its first frame is drawn the loading screen covers the game.
  await waitFor(page, () => window.Module && Module.calledRun && Module.state().scene !== '' && Module.rm.firstFrameAt > 0, 60000);
  return page;
}

// A condition that throws counts as not yet met: puppeteer stops polling one
// that throws on its first call, and right after a navigation the game's
// functions may not be there yet. On a timeout the error also tells what the
// page was doing.
export async function waitFor(page, fn, timeout = 20000, ...args) {
  const tolerant = new Function('...args', `try { return (${fn})(...args); } catch (e) { return false; }`);
  try {
    await page.waitForFunction(tolerant, { timeout, polling: 50 }, ...args);
  } catch (e) {
    const now = await page.evaluate(() => {
      let scene = null;
      try { scene = window.Module && Module.calledRun ? Module.state().scene : null; } catch (x) { scene = String(x); }
      return { url: location.href, started: !!(window.Module && Module.calledRun), scene,
        status: document.getElementById('status')?.textContent, drawn: window.Module?.rm?.framesDrawn };
    }).catch((x) => String(x));
    e.message += `\npage: ${JSON.stringify(now)}\nlast log lines:\n${page.log.slice(-15).join('\n')}`;
    throw e;
  }
}

export async function waitScene(page, name, timeout = 20000) {
  await waitFor(page, (n) => Module.state().scene === n, timeout, name);
}

export const state = (page) => page.evaluate(() => Module.state());
export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function tap(page, x, y) {
  await page.touchscreen.tap(x, y);
}

export async function readFile(page, file) {
  const b64 = await page.evaluate((f) => {
    try {
      const b = Module.FS.readFile(f);
      let s = '';
      for (let i = 0; i < b.length; i += 0x8000) s += String.fromCharCode.apply(null, b.subarray(i, i + 0x8000));
      return btoa(s);
    } catch (e) {
      return null;
    }
  }, file);
  return b64 === null ? null : Buffer.from(b64, 'base64');
}

export async function screenshot(page, name) {
  fs.mkdirSync(paths.shots, { recursive: true });
  const file = path.join(paths.shots, `${name}.png`);
  await page.screenshot({ path: file, clip: { x: 0, y: 0, width: 540, height: 960 } });
  return file;
}

// The desktop build's picture of a run: a scene for a number of frames, or a script.
export function desktopShot(name, { scene, frames, script, dataDir }) {
  fs.mkdirSync(paths.shots, { recursive: true });
  const file = path.join(paths.shots, `${name}-desktop.png`);
  const data = dataDir || tempDir('desktop');
  const args = ['--data-dir', data, '--hidden'];
  if (scene) args.push('--scene', scene);
  if (script) {
    const s = path.join(data, 'run.txt');
    fs.writeFileSync(s, script + `\nscreenshot ${file}\n`);
    args.push('--script', s);
  } else {
    args.push('--frames', String(frames), '--screenshot', file);
  }
  const bin = path.join(paths.desktop, 'rillmark');
  execFileSync(bin, args,
    { env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' }, stdio: 'ignore' });
  return file;
}

// How two pictures of the logical screen differ: the mean of each pixel's
// largest channel difference, and the share of pixels where it exceeds 48.
// `cropA` [x, y, w, h] takes the logical screen out of a larger picture A.
export async function compare(page, fileA, fileB, cropA) {
  const a = fs.readFileSync(fileA).toString('base64'), b = fs.readFileSync(fileB).toString('base64');
  return page.evaluate(async (a, b, cropA) => {
    async function pixels(b64, crop) {
      const img = new Image();
      img.src = 'data:image/png;base64,' + b64;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = 540;
      c.height = 960;
      const x = c.getContext('2d');
      x.imageSmoothingQuality = 'high';
      if (crop) x.drawImage(img, crop[0], crop[1], crop[2], crop[3], 0, 0, 540, 960);
      else x.drawImage(img, 0, 0, 540, 960);
      return x.getImageData(0, 0, 540, 960).data;
    }
    const p = await pixels(a, cropA), q = await pixels(b);
    let sum = 0, over = 0;
    for (let i = 0; i < p.length; i += 4) {
      const d = Math.max(Math.abs(p[i] - q[i]), Math.abs(p[i + 1] - q[i + 1]), Math.abs(p[i + 2] - q[i + 2]));
      sum += d;
      if (d > 48) over++;
    }
    const n = p.length / 4;
    return { mean: sum / n, over: over / n };
  }, a, b, cropA || null);
}

export function pngSize(bytes) {
  const sig = bytes.subarray(0, 8).toString('latin1');
  if (sig !== '\x89PNG\r\n\x1a\n') return null;
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}
