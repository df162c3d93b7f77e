// Figures of the web build in headless Chromium: load time to the first frame,
// frame times of the play screen and the garden, and the build's size
// compressed. It measures; it never asserts.
//
//   node benchmarks/web/figures.mjs [--loads N] [--frames N]
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
const lib = await import(path.resolve(path.dirname(new URL(import.meta.url).pathname), '../../tests/web/lib.mjs'));
const { paths, tempDir, startService, launchBrowser, openGame, sleep, removeTempDirs } = lib;

const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? Number(process.argv[i + 1]) : fallback;
};
const loads = arg('--loads', 5), frames = arg('--frames', 300);
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s.length ? s[Math.floor(s.length / 2)] : NaN; };
const pct = (xs, p) => { const s = [...xs].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.floor(s.length * p))]; };

const site = await startService(tempDir('empty'), paths.site);
const browser = await launchBrowser();
try {
  // Load time: from navigation start to the first frame drawn, fresh profile each time.
  const firstFrames = [];
  for (let i = 0; i < loads; ++i) {
    const ctx = await browser.createBrowserContext();
    const page = await openGame(ctx, `${site.url}?nosw&scene=MenuScene`, { touch: false });
    await page.waitForFunction(() => Module.rm.firstFrameAt, { polling: 20 });
    firstFrames.push(await page.evaluate(() => Module.rm.firstFrameAt));
    await ctx.close();
  }
  console.log(`load to first frame: median ${median(firstFrames).toFixed(0)} ms of ${loads} fresh loads (${firstFrames.map((x) => x.toFixed(0)).join(', ')})`);

  for (const scene of ['PlayScene', 'GardenScene']) {
    const ctx = await browser.createBrowserContext();
    const page = await openGame(ctx, `${site.url}?nosw&scene=${scene}`, { touch: false });
    await sleep(1500);  // past the first frames, which build caches
    const gpu = await page.evaluate((n) => new Promise((resolve) => {
      Module.rm.finishFrames = true;
      const start = Module.rm.frameTimes.length;
      (function wait() {
        if (Module.rm.frameTimes.length - start >= n) {
          Module.rm.finishFrames = false;
          resolve(Module.rm.frameTimes.slice(-n));
        } else {
          requestAnimationFrame(wait);
        }
      })();
    }), frames);
    const r = await page.evaluate((n) => new Promise((resolve) => {
      const start = Module.rm.frameTimes.length;
      const intervals = [];
      let last = performance.now();
      function tick() {
        const now = performance.now();
        intervals.push(now - last);
        last = now;
        if (intervals.length < n) requestAnimationFrame(tick);
        else resolve({ work: Module.rm.frameTimes.slice(-n), intervals, frames: Module.rm.frameTimes.length - start });
      }
      requestAnimationFrame(tick);
    }), frames);
    console.log(`${scene}: frame work median ${median(r.work).toFixed(2)} ms, 95th percentile ${pct(r.work, 0.95).toFixed(2)} ms; ` +
      `with the GPU's drawing median ${median(gpu).toFixed(2)} ms, 95th percentile ${pct(gpu, 0.95).toFixed(2)} ms; ` +
      `frame interval median ${median(r.intervals).toFixed(2)} ms (${r.work.length} frames each)`);
    await ctx.close();
  }
} finally {
  await browser.close();
  site.stop();
  removeTempDirs();
}

// Size: what a first visit downloads, gzip-compressed as a server would send it.
let code = 0, content = 0, page = 0;
for (const f of fs.readdirSync(paths.site)) {
  const bytes = fs.readFileSync(path.join(paths.site, f));
  const gz = zlib.gzipSync(bytes, { level: 9 }).length;
  if (/\.(wasm|js)$/.test(f) && f !== 'sw.js') code += gz;
  else if (f.endsWith('.data')) content += gz;
  else page += gz;
}
const kb = (n) => (n / 1024).toFixed(0) + ' KiB';
console.log(`build size, gzip -9: code ${kb(code)}, content ${kb(content)}, page ${kb(page)}, total ${kb(code + content + page)}`);
