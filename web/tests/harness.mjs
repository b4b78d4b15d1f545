// SPDX-License-Identifier: GPL-2.0-or-later
// What the browser tests share: the paths, Debian's chromium through playwright-core, the
// executable's output for the same file and options, files dropped on the page, canvas pixels.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const webDir = path.resolve(here, '..');
export const rootDir = path.resolve(webDir, '..');
const nativeDir = process.env.ZXCONV_NATIVE_BUILD || path.join(rootDir, 'build-web-native');
export const executable = process.env.ZXCONV_EXE || path.join(nativeDir, 'zxconv');
const makeSeeds = process.env.ZXCONV_MAKE_SEEDS || path.join(nativeDir, 'make_seeds');
export const artifactsDir = process.env.ZXCONV_ARTIFACTS || path.join(webDir, 'artifacts');
export const pageUrl = pathToFileURL(path.join(webDir, 'index.html')).href;

function onPath(name) {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const candidate = path.join(dir, name);
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      return candidate;
    } catch { /* next */ }
  }
  return null;
}
export const chromiumPath = process.env.CHROMIUM || onPath('chromium') || onPath('chromium-browser');

export const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'zxconv-web-'));

// The fixtures: every file make_seeds writes, with the kind it says each one is.
export function fixtures() {
  const dir = path.join(scratch, 'fixtures');
  if (!fs.existsSync(dir)) {
    fs.mkdirSync(dir);
    execFileSync(makeSeeds, ['files', dir]);
  }
  return fs.readFileSync(path.join(dir, 'kinds.txt'), 'utf8').trim().split('\n').map((line) => {
    const [name, kind] = line.split(' ');
    return { name, kind, bytes: fs.readFileSync(path.join(dir, name)) };
  });
}
export const testCard = {
  name: 'testcard.scr', kind: 'StandardScreen',
  bytes: fs.readFileSync(path.join(rootDir, 'samples', 'testcard.scr')),
};

// The executable's output file for a file and options (output name decides the format).
let runs = 0;
export function converted(file, flags, extension = 'bmp') {
  const dir = path.join(scratch, 'run-' + ++runs);
  fs.mkdirSync(dir);
  const input = path.join(dir, file.name);
  fs.writeFileSync(input, file.bytes);
  const output = path.join(dir, 'out.' + extension);
  execFileSync(executable, [...flags, input, output]);
  return fs.readFileSync(output);
}

// The executable's list of a file's pictures (--list): [{ kind, where }], none for a file that
// holds no picture.
export function listed(file) {
  const dir = path.join(scratch, 'run-' + ++runs);
  fs.mkdirSync(dir);
  const input = path.join(dir, file.name);
  fs.writeFileSync(input, file.bytes);
  let out;
  try {
    out = execFileSync(executable, ['--list', input], { encoding: 'utf8' });
  } catch (e) {
    if (e.status === 1 && e.stdout.startsWith('No picture in ')) return [];
    throw e;
  }
  return out.trim().split('\n').map((line) => {
    const [, kind, where] = line.split('\t');
    return { kind, where };
  });
}

// Top-down RGB of a 32-bit BMP, as canvas pixels without their alpha.
export function bmpPixels(bmp) {
  const offset = bmp.readUInt32LE(10);
  const width = bmp.readInt32LE(18);
  const stored = bmp.readInt32LE(22);
  const height = Math.abs(stored);
  if (bmp.readUInt16LE(28) !== 32) throw new Error('not a 32-bit BMP');
  const rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; y++) {
    const row = offset + (stored > 0 ? height - 1 - y : y) * width * 4;
    for (let x = 0; x < width; x++) {
      const from = row + x * 4;
      const to = (y * width + x) * 3;
      rgb[to] = bmp[from + 2];
      rgb[to + 1] = bmp[from + 1];
      rgb[to + 2] = bmp[from];
    }
  }
  return { width, height, rgb };
}

function rgbOfRgba(width, height, rgba) {
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) {
    rgb[j] = rgba[i]; rgb[j + 1] = rgba[i + 1]; rgb[j + 2] = rgba[i + 2];
  }
  return rgb;
}

// The pixels of a canvas on the page: { width, height, rgb, opaque }.
export async function canvasPixels(page, selector = '#picture') {
  const got = await page.$eval(selector, (canvas) => {
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let binary = '';
    for (let i = 0; i < data.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    }
    return { width: canvas.width, height: canvas.height, rgba: btoa(binary) };
  });
  const rgba = Buffer.from(got.rgba, 'base64');
  let opaque = true;
  for (let i = 3; i < rgba.length; i += 4) if (rgba[i] !== 255) { opaque = false; break; }
  return { width: got.width, height: got.height, rgb: rgbOfRgba(got.width, got.height, rgba), opaque };
}

// Where two pictures first differ, or null when they are the same.
export function firstDifference(a, b) {
  if (a.width !== b.width || a.height !== b.height) {
    return `size ${a.width}x${a.height} against ${b.width}x${b.height}`;
  }
  const n = a.rgb.length;
  for (let i = 0; i < n; i++) {
    if (a.rgb[i] !== b.rgb[i]) {
      const p = Math.floor(i / 3);
      return `pixel (${p % a.width}, ${Math.floor(p / a.width)}) channel ${i % 3}: ` +
        `${a.rgb[i]} against ${b.rgb[i]}`;
    }
  }
  return null;
}

// Debian's chromium, headless, with a fresh profile.
export async function launch(options = {}) {
  if (!chromiumPath) throw new Error('no chromium on PATH (Debian: apt-get install chromium)');
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const profile = fs.mkdtempSync(path.join(scratch, 'profile-'));
  return chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath, headless: true, args, acceptDownloads: true,
    viewport: { width: 1280, height: 900 }, ...options,
  });
}

// Opens the page and waits for the library to be ready; page errors fail the test that reads them.
export async function openPage(context, url = pageUrl) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.goto(url);
  await page.waitForFunction(() => window.zxconvPage && window.zxconvPage.ready, null,
    { timeout: 15000 });
  page.errors = errors;
  return page;
}

// Drops files on the page as a person would drag them from a file manager, and waits until the
// gallery holds `expect` more entries.
export async function drop(page, files, expect = files.length) {
  const before = await page.locator('#gallery li').count();
  await page.evaluate((list) => {
    const transfer = new DataTransfer();
    for (const f of list) {
      const bytes = Uint8Array.from(atob(f.b64), (c) => c.charCodeAt(0));
      transfer.items.add(new File([bytes], f.name));
    }
    const target = document.querySelector('#drop-zone');
    for (const type of ['dragenter', 'dragover', 'drop']) {
      target.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true,
        cancelable: true }));
    }
  }, files.map((f) => ({ name: f.name, b64: Buffer.from(f.bytes).toString('base64') })));
  await page.waitForFunction((n) => document.querySelectorAll('#gallery li').length >= n,
    before + expect, { timeout: 15000 });
}

// Sets the drawing controls as a person would; `flags` are the executable's options.
export async function setOptions(page, flags) {
  const o = { mode: '0', flash: '0', inverse: false, scale: '100', filter: 'nearest' };
  for (const flag of flags) {
    let m;
    if ((m = /^-m(\d+)$/.exec(flag))) o.mode = m[1];
    else if (flag === '-f') o.flash = '1';
    else if (flag === '-i') o.inverse = true;
    else if ((m = /^-s(f?)(\d+)$/.exec(flag))) {
      o.scale = m[2];
      o.filter = m[1] ? 'bilinear' : 'nearest';
    } else throw new Error('no control for ' + flag);
  }
  await page.fill('#mode', o.mode);
  await page.selectOption('#flash', o.flash);
  await page.setChecked('#inverse', o.inverse);
  await page.fill('#scale', o.scale);
  await page.selectOption('#filter', o.filter);
}

// A static file server for web/ on the loopback address, closed by the caller.
export function serve(dir = webDir) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
    '.wasm': 'application/wasm' };
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(dir, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({
      url: `http://127.0.0.1:${server.address().port}/`,
      close: () => new Promise((done) => server.close(done)),
    }));
  });
}
