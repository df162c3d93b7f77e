// Figures of the web build in headless Chromium at phone size, each measured
// for this build and, with --old, an earlier one in the same run, side by
// side. It measures; it never asserts.
//
//   node benchmarks/web/figures.mjs [--old SITE --old-service BIN [--old-public]] [--loads N] [--idle S] [--frames N]
//                                   [--only idle,load,bytes,hung,lighthouse,frames]
//
// - idle: main-thread busy share of wall time and frames drawn over S seconds
//   on the untouched menu and play screen, beside a bare requestAnimationFrame page;
// - load: cold load to the first drawn frame on emulated 4G (9 Mbps, 20 ms) and Fast 3G (1.6 Mbps, 150 ms);
// - bytes: bytes the server sent for a first visit (service worker included) and a second one;
// - hung: first frame after one visit while the server accepts and never answers;
// - lighthouse: mobile performance, accessibility and best practices (npm lighthouse, scripts/setup.sh web-figures);
// - frames: frame work p50/p95 while tiles turn on the play screen and in the garden.
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { createRequire } from 'node:module';
const here = path.dirname(new URL(import.meta.url).pathname);
const lib = await import(path.resolve(here, '../../tests/web/lib.mjs'));
const { paths, tempDir, startService, launchBrowser, sleep, removeTempDirs } = lib;

const argv = process.argv;
const opt = (name, fallback) => { const i = argv.indexOf(name); return i > 0 ? argv[i + 1] : fallback; };
const loads = Number(opt('--loads', 5)), idleSeconds = Number(opt('--idle', 10)), frames = Number(opt('--frames', 300));
const only = new Set((opt('--only', 'idle,load,bytes,hung,lighthouse,frames')).split(','));
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s.length ? s[Math.floor(s.length / 2)] : NaN; };
const pct = (xs, p) => { const s = [...xs].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.floor(s.length * p))]; };

const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
const MOBILE_UA = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0.0.0 Mobile Safari/537.36';
const NETWORKS = {
  '4G': { offline: false, latency: 20, downloadThroughput: 9e6 / 8, uploadThroughput: 9e6 / 8 },
  'Fast 3G': { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 },
};

// A relay in front of a build's server: counts what the server sends, and can
// be told to accept connections and never answer.
async function relayTo(target) {
  const r = { sent: 0, hanging: false, socks: [] };
  const server = net.createServer((sock) => {
    sock.on('error', () => {});
    r.socks.push(sock);
    if (r.hanging) return;
    const up = net.connect(Number(new URL(target).port), '127.0.0.1');
    up.on('error', () => sock.destroy());
    up.on('data', (d) => { r.sent += d.length; });
    sock.pipe(up).pipe(sock);
    r.socks.push(up);
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  r.url = `http://127.0.0.1:${server.address().port}/`;
  r.hang = () => { r.hanging = true; for (const s of r.socks.splice(0)) s.destroy(); };
  r.close = () => { for (const s of r.socks) s.destroy(); server.close(); };
  return r;
}

async function phonePage(ctx) {
  const page = await ctx.newPage();
  await page.setUserAgent(MOBILE_UA);
  await page.setViewport(PHONE);
  return page;
}
const firstFrame = (page, timeout = 60000) =>
  page.waitForFunction(() => window.Module && Module.rm && Module.rm.firstFrameAt > 0, { polling: 20, timeout })
    .then(() => page.evaluate(() => Module.rm.firstFrameAt));
// Frames drawn so far: counted by a build that skips frames, else every frame ran is drawn.
const drawnSoFar = (page) => page.evaluate(() => Module.rm.framesDrawn ?? (Module.rm.frameTimes || []).length + (Module.rm.shifted || 0));
async function quiet(r, ms = 2000) {
  let last = -1;
  while (last !== r.sent) { last = r.sent; await sleep(ms); }
}

const builds = [{ name: 'new', site: paths.site }];
if (opt('--old')) builds.unshift({ name: 'old', site: opt('--old'), service: opt('--old-service'), old: true });
const browser = await launchBrowser();
const rows = [];
const report = (line) => { rows.push(line); console.log(line); };
try {
  for (const b of builds) {
    // Both take the screen to start on from the address, unless the old build's
    // service predates test mode (--old-public): it then took it from any page.
    b.svc = await startService(tempDir('empty'), b.site, { publicPage: !!b.old && argv.includes('--old-public'), binary: b.service });
  }
  // The page's own address, with the screen to start on where the build takes it.
  const at = (b, base, scene) => `${base}?nosw&scene=${scene}`;

  if (only.has('idle')) {
    const bare = `data:text/html,<body><script>(function f(){requestAnimationFrame(f)})()</script>`;
    for (const [label, b, scene] of [['bare rAF page', null, null], ...builds.flatMap((b) => [[`${b.name} menu`, b, 'MenuScene'], [`${b.name} play screen`, b, 'PlayScene']])]) {
      const ctx = await browser.createBrowserContext();
      const page = await phonePage(ctx);
      await page.goto(b ? at(b, b.svc.url, scene) : bare);
      if (b) {
        await firstFrame(page);
        await page.evaluate(() => { const t = Module.rm.frameTimes; const push = t.push.bind(t); let n = 0; Module.rm.frameCount = () => n; t.push = (x) => { n++; return push(x); }; });
      }
      await sleep(3000);  // past the start, its caches and its first animations
      const cdp = await page.createCDPSession();
      await cdp.send('Performance.enable');
      const metric = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
      const d0 = b ? await page.evaluate(() => [Module.rm.framesDrawn ?? null, Module.rm.frameCount()]) : [0, 0];
      const m0 = await metric();
      await sleep(idleSeconds * 1000);
      const m1 = await metric();
      const d1 = b ? await page.evaluate(() => [Module.rm.framesDrawn ?? null, Module.rm.frameCount()]) : [0, 0];
      const busy = (m1.TaskDuration - m0.TaskDuration) / (m1.Timestamp - m0.Timestamp) * 100;
      const ran = d1[1] - d0[1], drawn = d1[0] === null ? ran : d1[0] - d0[0];
      report(`idle ${label}: main thread busy ${busy.toFixed(1)} % of ${idleSeconds} s` + (b ? `, ${drawn} frames drawn of ${ran} run` : ''));
      await ctx.close();
    }
  }

  if (only.has('load')) {
    for (const [net, cond] of Object.entries(NETWORKS)) {
      for (const b of builds) {
        const times = [];
        for (let i = 0; i < loads; ++i) {
          const ctx = await browser.createBrowserContext();
          const page = await phonePage(ctx);
          const cdp = await page.createCDPSession();
          await cdp.send('Network.enable');
          await cdp.send('Network.emulateNetworkConditions', cond);
          await page.goto(at(b, b.svc.url, 'MenuScene'), { waitUntil: 'domcontentloaded', timeout: 120000 });
          times.push(await firstFrame(page, 120000));
          await ctx.close();
        }
        report(`cold load to first frame, ${net}, ${b.name}: median ${median(times).toFixed(0)} ms of ${loads} (${times.map((t) => t.toFixed(0)).join(', ')})`);
      }
    }
  }

  if (only.has('bytes') || only.has('hung')) {
    for (const b of builds) {
      const r = await relayTo(b.svc.url);
      const ctx = await browser.createBrowserContext();
      const page = await phonePage(ctx);
      const url = `${r.url}?scene=MenuScene`;
      await page.goto(url);
      await firstFrame(page);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 60000 }).catch(() => {});
      await quiet(r);
      const first = r.sent;
      r.sent = 0;
      await page.goto(url);
      await firstFrame(page);
      await quiet(r);
      if (only.has('bytes')) report(`bytes from the server, ${b.name}: first visit ${(first / 1024).toFixed(0)} KiB (service worker included), second visit ${(r.sent / 1024).toFixed(1)} KiB`);
      if (only.has('hung')) {
        r.hang();
        const p2 = await phonePage(ctx);
        const t0 = Date.now();
        p2.goto(`${url}&again`, { timeout: 0 }).catch(() => {});
        const t = await firstFrame(p2, 30000).then(() => `${Date.now() - t0} ms`).catch(() => 'none within 30 s');
        report(`hung network after one visit, ${b.name}: first frame ${t}`);
      }
      await ctx.close();
      r.close();
    }
  }

  if (only.has('lighthouse')) {
    let lighthouse;
    try {
      lighthouse = (await import(createRequire(import.meta.url).resolve('lighthouse'))).default;
    } catch (e) {
      report('lighthouse: not installed (scripts/setup.sh web-figures)');
    }
    for (const b of lighthouse ? builds : []) {
      const scores = [];
      for (let i = 0; i < 3; ++i) {
        const page = await browser.newPage();
        const result = await lighthouse(b.svc.url, {
          output: 'json', logLevel: 'error', onlyCategories: ['performance', 'accessibility', 'best-practices'],
          formFactor: 'mobile', screenEmulation: { mobile: true, width: 412, height: 823, deviceScaleFactor: 1.75, disabled: false },
        }, undefined, page);
        const c = result.lhr.categories, a = result.lhr.audits;
        scores.push({ perf: c.performance.score * 100, a11y: c.accessibility.score * 100, bp: c['best-practices'].score * 100,
          tbt: a['total-blocking-time'].numericValue, cls: a['cumulative-layout-shift'].numericValue, lcp: a['largest-contentful-paint'].numericValue,
          failed: Object.values(a).filter((x) => x.score !== null && x.score < 1 && x.scoreDisplayMode === 'binary').map((x) => x.id) });
        await page.close();
      }
      const m = (k) => median(scores.map((s) => s[k]));
      report(`lighthouse mobile, ${b.name}: performance ${m('perf')}, accessibility ${m('a11y')}, best practices ${m('bp')} ` +
        `(medians of ${scores.length}; TBT ${m('tbt').toFixed(0)} ms, CLS ${m('cls').toFixed(3)}, LCP ${m('lcp').toFixed(0)} ms; ` +
        `failing: ${[...new Set(scores.flatMap((s) => s.failed))].join(' ') || 'none'})`);
    }
  }

  if (only.has('frames')) {
    for (const scene of ['PlayScene', 'GardenScene']) {
      for (const b of builds) {
        const ctx = await browser.createBrowserContext();
        const page = await phonePage(ctx);
        await page.goto(at(b, b.svc.url, scene));
        await firstFrame(page);
        await sleep(2000);  // past the first frames, which build caches
        const rect = await page.evaluate(() => Module.canvas.getBoundingClientRect().toJSON());
        // Playing: a tile of the board turned every 1.1 s through the measured frames.
        let playing = true;
        const taps = (async () => {
          if (scene !== 'PlayScene') return;
          await page.waitForFunction(() => Module.state().board?.cells.length > 0, { timeout: 20000 });
          const cells = (await page.evaluate(() => Module.state().board.cells)).filter((c) => c.centre);
          for (let i = 0; playing; ++i) {
            const c = cells[i % cells.length].centre;
            await page.touchscreen.tap(rect.x + c[0] * rect.width / 540, rect.y + c[1] * rect.height / 960);
            await sleep(1100);
          }
        })();
        const work = await page.evaluate((n) => new Promise((resolve) => {
          const got = [];
          const t = Module.rm.frameTimes, push = t.push.bind(t);
          t.push = (x) => { got.push(x); if (got.length === n) resolve(got); return push(x); };
        }), frames);
        playing = false;
        await taps;
        report(`frame work, ${scene === 'PlayScene' ? 'playing' : 'garden'}, ${b.name}: median ${median(work).toFixed(2)} ms, ` +
          `95th percentile ${pct(work, 0.95).toFixed(2)} ms (${work.length} frames)`);
        await ctx.close();
      }
    }
  }
} finally {
  await browser.close();
  for (const b of builds) await b.svc?.stop();
  removeTempDirs();
}
const out = opt('--out');
if (out) fs.writeFileSync(out, rows.join('\n') + '\n');
