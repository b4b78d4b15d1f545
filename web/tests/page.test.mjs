// SPDX-License-Identifier: GPL-2.0-or-later
// The page in Debian's chromium: what it draws and writes is what the executable draws and writes.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import * as h from './harness.mjs';

let context;
before(async () => { context = await h.launch(); });
after(async () => { await context?.close(); fs.rmSync(h.scratch, { recursive: true, force: true }); });

const all = h.fixtures();
// The test card, the first fixture of each kind and a Hobeta-wrapped screen.
const byKind = [h.testCard];
for (const f of all) if (!byKind.some((g) => g.kind === f.kind)) byKind.push(f);
byKind.push(all.find((f) => f.name.endsWith('.$c') && f.kind === 'StandardScreen'));

// The executable's options each picture is drawn with.
const optionSets = [[], ['-f'], ['-i'], ['-m1'], ['-s200'], ['-sf200'], ['-m1', '-f', '-i', '-sf150']];

async function selectEntry(page, name) {
  await page.locator('#gallery button.entry', { hasText: name }).first().click();
}

describe('drawn as the executable draws', () => {
  let page;
  before(async () => {
    page = await h.openPage(context);
    await h.drop(page, byKind);
  });
  after(async () => { await page.close(); });

  for (const file of byKind) {
    test(`${file.name} (${file.kind})`, async () => {
      await selectEntry(page, file.name);
      assert.match(await page.textContent('#picture-facts'), new RegExp('^' + file.kind + ' '));
      for (const flags of optionSets) {
        await h.setOptions(page, flags);
        const shown = await h.canvasPixels(page);
        const expected = h.bmpPixels(h.converted(file, flags));
        assert.equal(h.firstDifference(shown, expected), null, `${file.name} ${flags.join(' ')}`);
        assert.ok(shown.opaque, 'every pixel opaque');
        // Crisp: the canvas is shown at a whole multiple of its pixels.
        const zoom = Number(await page.inputValue('#zoom'));
        const box = await page.$eval('#picture', (c) => [c.clientWidth, c.clientHeight]);
        assert.deepEqual(box, [shown.width * zoom, shown.height * zoom]);
      }
      assert.deepEqual(page.errors, []);
    });
  }

  test('scales out of range: drawn at 100 % as the executable does; past the page\'s 2000 %, a message',
    async () => {
      await selectEntry(page, h.testCard.name);
      for (const flags of [['-s0'], ['-sf14781']]) {
        await h.setOptions(page, flags);
        assert.equal(h.firstDifference(await h.canvasPixels(page),
          h.bmpPixels(h.converted(h.testCard, flags))), null, flags.join(' '));
        assert.match(await page.textContent('#picture-message'), /Wrong scale/);
      }
      await h.setOptions(page, ['-s2001']);
      assert.match(await page.textContent('#picture-message'), /at most 2000 %/);
      assert.ok(await page.isHidden('#picture'));
      assert.ok(await page.isDisabled('#download-bmp'));
      await h.setOptions(page, ['-s2000']);
      assert.equal(await page.$eval('#picture', (c) => [c.width, c.height].join('x')), '5120x3840');
      assert.ok(await page.isEnabled('#download-bmp'));
      await h.setOptions(page, []);
      assert.deepEqual(page.errors, []);
    });

  test('the canvas is never smoothed', async () => {
    const rendering = await page.$eval('#picture', (c) => getComputedStyle(c).imageRendering);
    assert.equal(rendering, 'pixelated');
  });
});

describe('flashing', () => {
  test('a flashing picture alternates its two phases; one without flashing cells stays still',
    async (t) => {
      const page = await h.openPage(context);
      await h.drop(page, [h.testCard]);
      await page.selectOption('#flash', 'animate');
      const phases = [h.bmpPixels(h.converted(h.testCard, [])),
        h.bmpPixels(h.converted(h.testCard, ['-f']))];
      assert.notEqual(h.firstDifference(phases[0], phases[1]), null, 'the test card flashes');
      // Sample until both phases were seen, each exactly as the executable draws it.
      const seen = new Set();
      const changes = [];
      let last = -1;
      const start = Date.now();
      while (seen.size < 2 || changes.length < 3) {
        assert.ok(Date.now() - start < 5000, 'both phases shown within 5 s');
        const shown = await h.canvasPixels(page);
        const phase = phases.findIndex((p) => h.firstDifference(shown, p) === null);
        assert.notEqual(phase, -1, 'the canvas shows one of the two phases');
        if (phase !== last) { changes.push(Date.now()); last = phase; }
        seen.add(phase);
        await page.waitForTimeout(40);
      }
      const gaps = changes.slice(2).map((c, i) => c - changes[i + 1]);
      t.diagnostic(`flash changes seen ${gaps.join(', ')} ms apart (sampled every 40 ms)`);

      const still = all.find((f) => f.kind === 'TricolorScreen');
      await h.drop(page, [still]);
      await selectEntry(page, still.name);
      await page.selectOption('#flash', 'animate');
      const ticks = await page.evaluate(() => window.zxconvPage.flashTicks);
      await page.waitForTimeout(800);
      assert.equal(await page.evaluate(() => window.zxconvPage.flashTicks), ticks);
      assert.match(await page.textContent('#picture-facts'), /no flashing cells/);
      await page.close();
    });
});

describe('downloads', () => {
  // The bytes of the file the page saves from the named button.
  async function saved(page, button) {
    const [download] = await Promise.all([page.waitForEvent('download'), page.click(button)]);
    return { name: download.suggestedFilename(), bytes: fs.readFileSync(await download.path()) };
  }

  for (const [format, button] of [['bmp', '#download-bmp'], ['png', '#download-png'],
    ['gif', '#download-gif']]) {
    test(`${format.toUpperCase()}: the very bytes the executable writes`, async (t) => {
      const page = await h.openPage(context);
      const available = await page.evaluate((f) => window.zxconvPage.formats[f], format);
      if (!available) {
        assert.ok(!process.env.ZXCONV_WEB_ALL_FORMATS, `${format} missing from the module`);
        // The button says so and cannot be pressed.
        await h.drop(page, [h.testCard]);
        assert.ok(await page.isDisabled(button));
        t.skip(`${format.toUpperCase()} is not in this WebAssembly build of the library`);
        await page.close();
        return;
      }
      // Flashing (a GIF of two frames) and not, scaled, another mode.
      const sprites = all.find((f) => f.kind === 'BitSpriteFile' && f.name.endsWith('.bit'));
      const tricolor = all.find((f) => f.kind === 'TricolorScreen');
      for (const [file, flags] of [[h.testCard, []], [h.testCard, ['-f', '-i', '-s200']],
        [sprites, ['-m1', '-sf75']], [tricolor, ['-i']]]) {
        await h.drop(page, [file]);
        await selectEntry(page, file.name);
        await h.setOptions(page, flags);
        const got = await saved(page, button);
        assert.equal(got.name, file.name.replace(/\.[^.]*$/, '') + '.' + format);
        assert.ok(got.bytes.equals(h.converted(file, flags, format)),
          `${file.name} ${flags.join(' ')} as ${format}`);
      }
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }
});

describe('files', () => {
  test('a file that is not a picture shows its message and breaks nothing', async () => {
    const page = await h.openPage(context);
    const notes = { name: 'notes.txt', bytes: Buffer.from('Not a picture at all.\n'.repeat(9)) };
    await h.drop(page, [notes]);
    const entry = page.locator('#gallery button.entry.failed');
    assert.equal(await entry.count(), 1);
    assert.match(await entry.textContent(), /notes\.txt is not a picture zxconv knows: no picture kind recognises the file/);
    assert.match(await page.textContent('#picture-message'), /not a picture/);
    assert.ok(await page.isHidden('#picture'));
    assert.ok(await page.isDisabled('#download-bmp'));
    // The next file opens and draws as ever.
    await h.drop(page, [h.testCard]);
    await h.setOptions(page, ['-i']);
    assert.equal(h.firstDifference(await h.canvasPixels(page),
      h.bmpPixels(h.converted(h.testCard, ['-i']))), null);
    assert.equal(await page.textContent('#picture-message'), '');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('the pictures inside disk images and +3DOS files, each as the executable draws it',
    async (t) => {
      const dir = path.join(h.rootDir, 'tests', 'fixtures', 'containers');
      if (!fs.existsSync(path.join(dir, 'disk.trd'))) {
        t.skip('no disk fixtures in tests/fixtures/containers');
        return;
      }
      const read = (name) => ({ name, bytes: fs.readFileSync(path.join(dir, name)) });
      const disks = [read('disk.trd'), read('disk.scl'), read('plus3.scr')];
      const page = await h.openPage(context);
      // Four pictures in each disk, one in the +3DOS file.
      await h.drop(page, disks, 9);
      const labels = await page.locator('#gallery button.entry').allTextContents();
      assert.equal(labels.length, 9);
      assert.match(labels[1], /^disk\.trdGigaScreen · file giga\.C$/);
      for (let i = 0; i < labels.length; i++) {
        const file = disks[i < 4 ? 0 : i < 8 ? 1 : 2];
        const n = i < 8 ? (i % 4) + 1 : 1;
        await page.click(`#gallery li:nth-child(${i + 1}) button`);
        for (const flags of [[], ['-i', '-sf150']]) {
          await h.setOptions(page, flags);
          const expected = h.bmpPixels(h.converted(file, [`--picture=${n}`, ...flags]));
          assert.equal(h.firstDifference(await h.canvasPixels(page), expected), null,
            `${file.name} picture ${n} ${flags.join(' ')}`);
        }
      }
      // A later picture's file, saved: the executable's for --picture.
      if (process.env.ZXCONV_WEB_ALL_FORMATS ||
          await page.evaluate(() => window.zxconvPage.formats.png)) {
        await page.click('#gallery li:nth-child(3) button');
        await h.setOptions(page, ['-f']);
        const [download] = await Promise.all([page.waitForEvent('download'),
          page.click('#download-png')]);
        assert.equal(download.suggestedFilename(), 'disk-3.png');
        assert.ok(fs.readFileSync(await download.path()).equals(
          h.converted(disks[0], ['--picture=3', '-f'], 'png')));
      }
      assert.deepEqual(page.errors, []);
      await page.close();
    });

  test('the pictures of tapes, snapshots and compressed files (libspectrum in the module), ' +
    'each as the executable draws it', async (t) => {
    const dir = path.join(h.rootDir, 'tests', 'fixtures', 'containers');
    if (!fs.existsSync(path.join(dir, 'two.tap'))) {
      t.skip('no tape fixtures in tests/fixtures/containers');
      return;
    }
    // A tape, a TZX tape inside gzip, a 48K and a 128K snapshot, a snapshot inside bzip2.
    const files = ['two.tap', 'two.tzx.gz', 's48.z80', 'normal.szx', 'shadow.z80.bz2']
      .map((name) => ({ name, bytes: fs.readFileSync(path.join(dir, name)) }));
    // The executable's pictures of each: --picture=1, 2 … until there is no such picture.
    const pictures = [];
    for (const file of files) {
      for (let n = 1; ; n++) {
        let bmp;
        try { bmp = h.converted(file, [`--picture=${n}`]); } catch { break; }
        pictures.push({ file, n, bmp });
      }
    }
    assert.ok(pictures.filter((p) => p.file.name === 'two.tap').length >= 2, 'two pictures on the tape');
    const page = await h.openPage(context);
    await h.drop(page, files, pictures.length);
    const labels = await page.locator('#gallery button.entry').allTextContents();
    assert.equal(labels.length, pictures.length, labels.join(' | '));
    for (let i = 0; i < pictures.length; i++) {
      const { file, n, bmp } = pictures[i];
      assert.ok(labels[i].startsWith(file.name), `${labels[i]} is of ${file.name}`);
      await page.click(`#gallery li:nth-child(${i + 1}) button`);
      await h.setOptions(page, []);
      assert.equal(h.firstDifference(await h.canvasPixels(page), h.bmpPixels(bmp)), null,
        `${file.name} picture ${n}`);
      await h.setOptions(page, ['-i', '-sf150']);
      assert.equal(h.firstDifference(await h.canvasPixels(page),
        h.bmpPixels(h.converted(file, [`--picture=${n}`, '-i', '-sf150']))), null,
        `${file.name} picture ${n} -i -sf150`);
    }
    // The snapshot's picture, saved as PNG: the executable's bytes.
    const snapshot = pictures.findIndex((p) => p.file.name === 'normal.szx');
    await page.click(`#gallery li:nth-child(${snapshot + 1}) button`);
    await h.setOptions(page, []);
    const [download] = await Promise.all([page.waitForEvent('download'),
      page.click('#download-png')]);
    assert.ok(fs.readFileSync(await download.path()).equals(
      h.converted(files[3], [`--picture=${pictures[snapshot].n}`], 'png')));
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('tapes loaded as the machine does, where their blocks give no picture: the gallery as ' +
    'the executable lists them, the loaded screen as it draws and writes it', async (t) => {
    const dir = path.join(h.rootDir, 'tests', 'fixtures', 'loading');
    if (!fs.existsSync(path.join(dir, 'unpack.tap'))) {
      t.skip('no loading fixtures in tests/fixtures/loading');
      return;
    }
    // A loader that unpacks its screen (only the load gives it), a tape whose block is a screen
    // (not loaded), and a LOAD ""CODE with no block after it (a load that never ends).
    const [unpack, ...others] = ['unpack.tap', 'screen.tap', 'never.tap']
      .map((name) => ({ name, bytes: fs.readFileSync(path.join(dir, name)) }));
    const lists = [unpack, ...others].map((file) => h.listed(file));
    assert.deepEqual(lists, [[{ kind: 'StandardScreen', where: 'loaded' }],
      [{ kind: 'StandardScreen', where: 'block 4' }], []]);
    const page = await h.openPage(context);
    await h.drop(page, [unpack, ...others]);
    const labels = await page.locator('#gallery button.entry').allTextContents();
    assert.deepEqual(labels.slice(0, 2), ['unpack.tapStandardScreen · loaded',
      'screen.tapStandardScreen · block 4']);
    assert.match(labels[2], /^not a picturenever\.tapnever\.tap: the file holds no picture/);
    await page.click('#gallery li:first-child button');
    assert.match(await page.textContent('#picture-name'), /^unpack\.tap — loaded$/);
    for (const flags of [[], ['-i', '-sf150'], ['-f', '-s200']]) {
      await h.setOptions(page, flags);
      assert.equal(h.firstDifference(await h.canvasPixels(page),
        h.bmpPixels(h.converted(unpack, flags))), null, `unpack.tap ${flags.join(' ')}`);
    }
    await h.setOptions(page, []);
    const [download] = await Promise.all([page.waitForEvent('download'),
      page.click('#download-png')]);
    assert.equal(download.suggestedFilename(), 'unpack.png');
    assert.ok(fs.readFileSync(await download.path()).equals(h.converted(unpack, [], 'png')));
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a drop of ten files fills the gallery, each thumbnail as the executable draws it',
    async (t) => {
      const page = await h.openPage(context);
      const ten = [h.testCard, ...all.filter((f) => f !== byKind[1]).slice(0, 9)];
      await h.drop(page, ten);
      assert.equal(await page.locator('#gallery li').count(), 10);
      assert.equal(await page.textContent('#gallery-count'), '(10)');
      for (let i = 0; i < ten.length; i++) {
        const thumb = await h.canvasPixels(page, `#gallery li:nth-child(${i + 1}) canvas.thumb`);
        assert.equal(h.firstDifference(thumb, h.bmpPixels(h.converted(ten[i], []))), null,
          ten[i].name);
      }
      // The first of them is the one shown.
      assert.equal(await page.getAttribute('#gallery li:first-child button', 'aria-current'),
        'true');
      await page.waitForFunction(() => window.zxconvPage.timings.at(-1).paintMs !== null);
      const timing = await page.evaluate(() => window.zxconvPage.timings.at(-1));
      t.diagnostic(`first picture of a 10-file drop drawn ${timing.drawMs.toFixed(1)} ms after ` +
        `the drop, painted at ${timing.paintMs?.toFixed(1)} ms`);
      await page.close();
    });

  test('the picker opens several files', async () => {
    const page = await h.openPage(context);
    const two = [all[1], all[2]];
    await page.setInputFiles('#picker', two.map((f) => ({ name: f.name, mimeType:
      'application/octet-stream', buffer: f.bytes })));
    await page.waitForFunction(() => document.querySelectorAll('#gallery li').length === 2);
    await selectEntry(page, two[1].name);
    await h.setOptions(page, ['-i']);
    assert.equal(h.firstDifference(await h.canvasPixels(page),
      h.bmpPixels(h.converted(two[1], ['-i']))), null);
    await page.close();
  });

  test('first draw after a drop, measured in the page', async (t) => {
    const page = await h.openPage(context);
    const times = [];
    for (let i = 0; i < 5; i++) {
      await h.drop(page, [h.testCard]);
      await page.waitForFunction((n) => window.zxconvPage.timings.length === n &&
        window.zxconvPage.timings[n - 1].paintMs !== null, i + 1);
      times.push(await page.evaluate(() => window.zxconvPage.timings.at(-1)));
    }
    t.diagnostic('test card drawn after the drop in ' +
      times.map((x) => x.drawMs.toFixed(1)).join(', ') + ' ms; painted at ' +
      times.map((x) => x.paintMs?.toFixed(1)).join(', ') + ' ms (performance.now())');
    assert.ok(times.every((x) => x.paintMs >= x.drawMs), 'painted after it was drawn');
    await page.close();
  });
});

describe('what is read', () => {
  // The library's rows of what it reads, from a module of the test's own in the page.
  async function readsOfTheLibrary(page) {
    return page.evaluate(async () => {
      const m = await createZxconv();
      const entry = m._malloc(16);  // zxconv_reads: name, what, extensions, built_in
      const rows = [];
      for (let i = 0; i < m._zxconv_reads_count(); i++) {
        if (m._zxconv_reads_entry(i, entry) !== 0) throw new Error('no entry ' + i);
        const word = (k) => m.HEAPU32[(entry >>> 2) + k];
        rows.push({ name: m.UTF8ToString(word(0)), what: m.UTF8ToString(word(1)),
          extensions: m.UTF8ToString(word(2)).split(' ').filter(Boolean), builtIn: word(3) !== 0 });
      }
      m._free(entry);
      return rows;
    });
  }
  const listed = (text, before, after) => {
    assert.ok(text.startsWith(before) && text.endsWith(after), text);
    return text.slice(before.length, text.length - after.length).split(', ');
  };

  test('the picker offers the extensions of what this build reads, and Hobeta files', async () => {
    const page = await h.openPage(context);
    const rows = await readsOfTheLibrary(page);
    const expected = new Set(['.$b', '.$c', '.$d', '.$#']);
    for (const r of rows) if (r.builtIn) r.extensions.forEach((e) => expected.add(e));
    const accept = (await page.getAttribute('#picker', 'accept')).split(',');
    assert.deepEqual(accept.toSorted(), [...expected].sort());
    // A Hobeta screen chosen through the picker opens as the executable opens it.
    const hobeta = byKind.at(-1);
    await page.setInputFiles('#picker', [{ name: hobeta.name, mimeType: 'application/octet-stream',
      buffer: hobeta.bytes }]);
    await page.waitForFunction(() => document.querySelectorAll('#gallery li').length === 1);
    assert.equal(h.firstDifference(await h.canvasPixels(page),
      h.bmpPixels(h.converted(hobeta, []))), null);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('the hint names every kind and container as the library does, and what only the ' +
    'command line reads', async () => {
    const page = await h.openPage(context);
    const rows = await readsOfTheLibrary(page);
    const names = (what, builtIn) => rows.filter((r) => r.what === what && r.builtIn === builtIn)
      .map((r) => r.name);
    assert.deepEqual(listed(await page.textContent('#reads-kinds'), 'Picture kinds: ', '.'),
      names('kind', true));
    assert.deepEqual(listed(await page.textContent('#reads-inside'), 'Inside ', ' files.'),
      ['Hobeta', ...names('container', true)]);
    const elsewhereText = await page.textContent('#reads-elsewhere');
    const elsewhere = elsewhereText === '' ? []
      : listed(elsewhereText, '', ': the command-line zxconv only.');
    assert.deepEqual(elsewhere, [...names('kind', false), ...names('container', false)]);
    // libspectrum is in the module: tapes, snapshots and compressed files are its own.
    const inside = listed(await page.textContent('#reads-inside'), 'Inside ', ' files.');
    for (const name of ['TAP', 'TZX', 'snapshot', 'compressed']) {
      assert.ok(inside.includes(name), `${name} among ${inside.join(', ')}`);
      assert.ok(!elsewhere.includes(name), `${name} not for the command line only`);
    }
    await page.close();
  });
});

describe('keyboard', () => {
  test('tab order reaches every control, and the keys work them', async () => {
    const page = await h.openPage(context);
    page.on('filechooser', () => {});
    await h.drop(page, [h.testCard, all.find((f) => f.kind === 'GigaScreen')]);
    await selectEntry(page, h.testCard.name);
    await page.selectOption('#flash', '0');
    await page.click('header h1');  // where a person starts tabbing from
    const enabled = await page.evaluate(() => ['download-png', 'download-gif']
      .filter((id) => !document.getElementById(id).disabled));
    const expected = ['open-button', 'mode', 'flash', 'inverse', 'scale', 'filter', 'zoom',
      'download-bmp', ...enabled, 'entry', 'entry'];
    const order = [];
    for (let i = 0; i < expected.length; i++) {
      await page.keyboard.press('Tab');
      order.push(await page.evaluate(() => document.activeElement.id ||
        document.activeElement.className));
    }
    assert.deepEqual(order, expected);

    // Enter on the open button, and the page's 'o', bring up the file chooser; files chosen open.
    // (A listener from the start: playwright intercepts the page's file choosers from then on.)
    await page.focus('#open-button');
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'),
      page.keyboard.press('Enter')]);
    assert.ok(chooser.isMultiple());
    const tricolor = all.find((f) => f.kind === 'TricolorScreen');
    await chooser.setFiles([{ name: tricolor.name, mimeType: 'application/octet-stream',
      buffer: tricolor.bytes }]);
    await page.waitForFunction(() => document.querySelectorAll('#gallery li').length === 3);
    await page.focus('#gallery li:first-child button');
    const [again] = await Promise.all([page.waitForEvent('filechooser'),
      page.keyboard.press('o')]);
    await again.setFiles([]);
    // Space on a gallery entry shows it.
    await page.keyboard.press('Space');
    assert.equal(await page.getAttribute('#gallery li:first-child button', 'aria-current'), 'true');

    const expect = async (flags) => assert.equal(h.firstDifference(await h.canvasPixels(page),
      h.bmpPixels(h.converted(h.testCard, flags))), null, flags.join(' '));
    // Space on the checkbox, arrows on the list box, typing in the number box.
    await page.focus('#inverse');
    await page.keyboard.press('Space');
    await expect(['-i']);
    await page.focus('#flash');
    await page.keyboard.press('ArrowDown');
    assert.equal(await page.inputValue('#flash'), '1');
    await expect(['-i', '-f']);
    await page.focus('#scale');
    await page.keyboard.press('Control+A');
    await page.keyboard.type('200');
    await expect(['-i', '-f', '-s200']);
    await page.focus('#filter');
    await page.keyboard.press('ArrowDown');
    await expect(['-i', '-f', '-sf200']);

    // The page's own keys, outside the text boxes.
    await page.focus('#gallery li:first-child button');
    await page.keyboard.press('i');
    await expect(['-f', '-sf200']);
    await page.keyboard.press('f');  // phase 1 → flashing
    assert.equal(await page.inputValue('#flash'), 'animate');
    await page.keyboard.press('f');  // → phase 0
    await expect(['-sf200']);
    const zoom = Number(await page.inputValue('#zoom'));
    await page.keyboard.press('+');
    assert.equal(Number(await page.inputValue('#zoom')), zoom + 1);
    await page.keyboard.press('-');
    assert.equal(Number(await page.inputValue('#zoom')), zoom);
    // ']' and Enter choose the next picture.
    await page.keyboard.press(']');
    assert.equal(await page.getAttribute('#gallery li:nth-child(2) button', 'aria-current'), 'true');
    assert.match(await page.textContent('#picture-facts'), /^GigaScreen /);
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    assert.equal(await page.getAttribute('#gallery li:nth-child(2) button', 'aria-current'), 'true');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe('zoom', () => {
  test('a picture opens at the largest whole zoom that fits the window; + and - step from there',
    async () => {
      const page = await h.openPage(context);
      const zooms = [];
      for (const [width, height] of [[800, 600], [1280, 720], [1900, 1200]]) {
        await page.setViewportSize({ width, height });
        await h.drop(page, [h.testCard]);
        await page.click('#gallery li:last-child button');
        const seen = await page.evaluate(() => {
          const stage = document.querySelector('#stage');
          const style = getComputedStyle(stage);
          const canvas = document.querySelector('#picture');
          return {
            zoom: Number(document.querySelector('#zoom').value),
            shown: [canvas.clientWidth, canvas.clientHeight],
            roomX: stage.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight),
            roomY: innerHeight * 0.8 - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom),
            scrolls: stage.scrollWidth > stage.clientWidth || stage.scrollHeight > stage.clientHeight,
          };
        });
        const at = `${width}x${height}`;
        assert.deepEqual(seen.shown, [256 * seen.zoom, 192 * seen.zoom], at);
        assert.ok(!seen.scrolls, `${at}: the picture fits the stage at ${seen.zoom}×`);
        const next = seen.zoom + 1;
        assert.ok(next > 8 || 256 * next > seen.roomX || 192 * next > seen.roomY,
          `${at}: ${next}× would fit too`);
        zooms.push(seen.zoom);
      }
      assert.ok(zooms[2] > zooms[0], `larger windows, larger zooms: ${zooms.join(', ')}`);
      // The keys step from the fitted zoom, and opening the picture again fits it again.
      await page.keyboard.press('-');
      assert.equal(Number(await page.inputValue('#zoom')), zooms[2] - 1);
      await page.click('#gallery li:first-child button');
      await page.click('#gallery li:last-child button');
      assert.equal(Number(await page.inputValue('#zoom')), zooms[2]);
      assert.deepEqual(page.errors, []);
      await page.close();
    });
});

describe('where it runs', () => {
  test('from a static server as from file://', async () => {
    const server = await h.serve();
    try {
      const page = await h.openPage(context, server.url);
      await h.drop(page, [h.testCard]);
      await h.setOptions(page, ['-f', '-s50']);
      assert.equal(h.firstDifference(await h.canvasPixels(page),
        h.bmpPixels(h.converted(h.testCard, ['-f', '-s50']))), null);
      assert.deepEqual(page.errors, []);
      await page.close();
    } finally {
      await server.close();
    }
  });

  test('small: the .wasm at most 600 KB, the page at most 900 KB', async (t) => {
    const wasm = fs.statSync(path.join(h.webDir, 'build-wasm', 'zxconv.wasm')).size;
    const page = ['index.html', 'app.js', 'style.css', 'zxconv.js']
      .reduce((sum, f) => sum + fs.statSync(path.join(h.webDir, f)).size, 0);
    t.diagnostic(`zxconv.wasm ${wasm} bytes; the page with the module inside ${page} bytes`);
    assert.ok(wasm <= 600 * 1024, `${wasm} bytes of WebAssembly`);
    assert.ok(page <= 900 * 1024, `${page} bytes of page`);
  });

  test('a phone\'s width: nothing wider than the screen; screenshots saved', async () => {
    fs.mkdirSync(h.artifactsDir, { recursive: true });
    const wide = await h.openPage(context);
    await h.drop(wide, [h.testCard, ...byKind.slice(1, 8)]);
    await selectEntry(wide, h.testCard.name);
    await wide.selectOption('#flash', '0');
    await wide.screenshot({ path: path.join(h.artifactsDir, 'page.png'), fullPage: true });
    await wide.close();

    const phone = await h.openPage(context);
    await phone.setViewportSize({ width: 390, height: 844 });
    await phone.reload();
    await phone.waitForFunction(() => window.zxconvPage && window.zxconvPage.ready);
    await h.drop(phone, [h.testCard, byKind[2]]);
    assert.equal(await phone.inputValue('#zoom'), '1');
    const widths = await phone.evaluate(() => [document.documentElement.scrollWidth,
      window.innerWidth]);
    assert.ok(widths[0] <= widths[1], `page ${widths[0]} px wide on a ${widths[1]} px screen`);
    for (const id of ['#open-button', '#mode', '#flash', '#inverse', '#scale', '#download-bmp']) {
      const box = await phone.locator(id).boundingBox();
      assert.ok(box && box.x >= 0 && box.x + box.width <= widths[1], `${id} within the screen`);
    }
    await phone.screenshot({ path: path.join(h.artifactsDir, 'page-phone.png'), fullPage: true });
    await phone.close();
  });
});
