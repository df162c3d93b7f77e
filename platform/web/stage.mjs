// Makes the served site out of the linked build: content-hashed names for
// everything that never changes under its name (so it is cached for good),
// the page and worker told those names, the install icons drawn from the
// game's own icon, and brotli and gzip copies for the server to send.
//
//   node stage.mjs --raw DIR --out DIR --icon SVG --sounds DIR --svg-to-png BIN [--screenshots DIR]
import crypto from 'node:crypto';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

const opt = {};
for (let i = 2; i < process.argv.length; i += 2) opt[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
for (const need of ['raw', 'out', 'icon', 'sounds', 'svg-to-png'])
  if (!opt[need]) throw new Error(`stage.mjs: --${need} is missing`);

const out = opt.out;
fs.rmSync(out, { recursive: true, force: true });
fs.mkdirSync(path.join(out, 'sounds'), { recursive: true });

const hash = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex').slice(0, 12);
const hashed = (name, bytes) => {
  const ext = path.extname(name);
  return `${name.slice(0, -ext.length)}.${hash(bytes)}${ext}`;
};
const put = (name, bytes) => {
  fs.writeFileSync(path.join(out, name), bytes);
  return name;
};
const precache = [];

const files = {};
for (const name of ['rillmark.wasm', 'rillmark.data', 'rillmark.js']) {
  const bytes = fs.readFileSync(path.join(opt.raw, name));
  files[name] = put(hashed(name, bytes), bytes);
  precache.push(files[name]);
}
files.sounds = {};
for (const f of fs.readdirSync(opt.sounds).sort()) {
  const m = /^(.*)\.(wav|ogg)$/.exec(f);
  if (!m) continue;
  const bytes = fs.readFileSync(path.join(opt.sounds, f));
  files.sounds[m[1]] = put('sounds/' + hashed(f, bytes), bytes);
  precache.push(files.sounds[m[1]]);
}

const page = (name) => fs.readFileSync(path.join(opt.raw, name), 'utf8');
const boot = page('boot.js').replace('{/*site files*/}', JSON.stringify(files));
if (boot === page('boot.js')) throw new Error('stage.mjs: boot.js has no place for the file names');
const bootName = put(hashed('boot.js', boot), boot);
precache.push(bootName);
const index = page('index.html').replace('src="boot.js"', `src="${bootName}"`);
if (!index.includes(bootName)) throw new Error('stage.mjs: index.html does not load boot.js');
put('index.html', index);

// Icons: the game's icon as it is, and on its background colour for the
// masks and home screens that crop it (its art within the inner 80 %).
const svg = fs.readFileSync(opt.icon, 'utf8');
put('icon.svg', svg);
const inner = svg.replace(/^[\s\S]*?<svg[^>]*>/, '').replace(/<\/svg>\s*$/, '');
const box = /viewBox="0 0 (\d+) (\d+)"/.exec(svg);
if (!box) throw new Error('stage.mjs: the icon has no viewBox');
const w = Number(box[1]), scale = 0.7, shift = (w * (1 - scale)) / 2;
const filled = `<svg xmlns="http://www.w3.org/2000/svg" width="${w}" height="${w}" viewBox="0 0 ${w} ${w}">` +
  `<rect width="${w}" height="${w}" fill="#285a78"/><g transform="translate(${shift} ${shift}) scale(${scale})">${inner}</g></svg>`;
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'rillmark-stage-'));
const filledSvg = path.join(tmp, 'filled.svg');
fs.writeFileSync(filledSvg, filled);
// Not kept offline: only an install asks for them.
const draw = (src, size, name) => {
  execFileSync(opt['svg-to-png'], [src, String(size), path.join(out, name)],
    { env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' }, stdio: ['ignore', 'ignore', 'inherit'] });
};
draw(opt.icon, 192, 'icon-192.png');
draw(opt.icon, 512, 'icon-512.png');
draw(filledSvg, 192, 'icon-maskable-192.png');
draw(filledSvg, 512, 'icon-maskable-512.png');
draw(filledSvg, 180, 'apple-touch-icon.png');
fs.rmSync(tmp, { recursive: true, force: true });
precache.push('icon.svg');

const manifest = JSON.parse(page('manifest.webmanifest'));
manifest.screenshots = (manifest.screenshots || []).filter((s) => {
  const from = opt.screenshots && path.join(opt.screenshots, s.src);
  if (!from || !fs.existsSync(from)) {
    console.warn(`stage.mjs: no ${s.src}; the manifest goes without it`);
    return false;
  }
  fs.copyFileSync(from, path.join(out, s.src));
  return true;
});
put('manifest.webmanifest', JSON.stringify(manifest, null, 2) + '\n');
precache.push('manifest.webmanifest');

// The worker's version is the set of files it keeps.
const list = ['./', ...precache];
const sw = page('sw.js')
  .replace("const VERSION = 'dev';", `const VERSION = '${hash(list.join('\n') + index)}';`)
  .replace("const FILES = ['./'];", `const FILES = ${JSON.stringify(list)};`);
if (!sw.includes(list[1])) throw new Error('stage.mjs: sw.js has no place for the file list');
put('sw.js', sw);

// Compressed copies where they save something; pictures and ogg are packed already.
let sizes = [];
const walk = (dir) => fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) =>
  e.isDirectory() ? walk(path.join(dir, e.name)) : [path.join(dir, e.name)]);
for (const f of walk(out)) {
  if (!/\.(wasm|data|js|html|svg|webmanifest|json|wav)$/.test(f)) continue;
  const bytes = fs.readFileSync(f);
  const br = zlib.brotliCompressSync(bytes, {
    params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
  });
  const gz = zlib.gzipSync(bytes, { level: 9 });
  if (br.length < bytes.length * 0.95) fs.writeFileSync(f + '.br', br);
  if (gz.length < bytes.length * 0.95) fs.writeFileSync(f + '.gz', gz);
  sizes.push(`${path.relative(out, f)} ${bytes.length} -> br ${br.length}, gzip ${gz.length}`);
}
if (process.env.RILLMARK_STAGE_VERBOSE) console.log(sizes.join('\n'));
