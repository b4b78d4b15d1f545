// SPDX-License-Identifier: GPL-2.0-or-later
// The zxconv page: files opened with the picker or dropped are read here, handed to the library
// (WebAssembly, zxconv.js) through its C API, and drawn on a canvas. Nothing leaves the machine.
'use strict';

(function () {
  const FLASH_MS = 320;          // the flash period of the machine: 16 frames of 50 Hz
  const MAX_SCALE = 14780;       // the library's largest scale
  const PAGE_SCALE = 2000;       // the page's largest scale: 5120 x 3840 pixels, a canvas and copies
  // The outcomes the page tells apart (the header's ZXCONV_ constants).
  const OUTCOME = { ok: 0, notRecognised: 2, noMemory: 3, noPicture: 6, notBuiltIn: 15 };
  // Hobeta files: the library unwraps any name whose extension begins with '$', the TR-DOS type
  // of the file wrapped following it; the picker offers the four types (BASIC, code, data, '#').
  const HOBETA_NAMES = ['.$b', '.$c', '.$d', '.$#'];

  const $ = (id) => document.getElementById(id);
  const ui = {
    status: $('status'), picker: $('picker'), open: $('open-button'),
    viewer: $('viewer'), name: $('picture-name'), facts: $('picture-facts'),
    message: $('picture-message'), canvas: $('picture'), stage: $('stage'),
    mode: $('mode'), flash: $('flash'), inverse: $('inverse'), scale: $('scale'),
    filter: $('filter'), zoom: $('zoom'),
    downloads: Array.from(document.querySelectorAll('.downloads button')),
    gallerySection: $('gallery-section'), gallery: $('gallery'), count: $('gallery-count'),
    version: $('version'), readsKinds: $('reads-kinds'), readsInside: $('reads-inside'),
    readsElsewhere: $('reads-elsewhere'),
  };

  // What the tests and the curious can read: timings of each opening, the draw counter, the
  // formats written and what is read, as the library tells them.
  const probe = { ready: false, timings: [], draws: 0, formats: {}, reads: [], flashTicks: 0 };
  window.zxconvPage = probe;

  // ---- The library -------------------------------------------------------------------------

  // A thin layer over the C API: handles are numbers (addresses in the module's memory).
  class Library {
    constructor(module) {
      this.m = module;
      this.ops = module._malloc(20);     // zxconv_operations: five int32
      this.out = module._malloc(8);      // one out-pointer
      this.outSize = module._malloc(8);  // one out-size (size_t: 4 bytes here)
    }
    u32(address) { return this.m.HEAPU32[address >>> 2]; }
    text(address) { return address ? this.m.UTF8ToString(address) : ''; }
    outcomeText(code) { return this.text(this.m._zxconv_outcome_text(code)); }
    version() { return this.text(this.m._zxconv_version()); }

    // What the library reads, one entry per kind and per container:
    // [{ name, what: 'kind' or 'container', extensions: [each with its '.'], builtIn }].
    reads() {
      const entry = this.m._malloc(16);  // zxconv_reads: three string pointers and an int32
      const list = [];
      const count = entry ? this.m._zxconv_reads_count() : 0;
      for (let i = 0; i < count; i++) {
        if (this.m._zxconv_reads_entry(i, entry) !== OUTCOME.ok) break;
        const extensions = this.text(this.u32(entry + 8));
        list.push({
          name: this.text(this.u32(entry)),
          what: this.text(this.u32(entry + 4)),
          extensions: extensions ? extensions.split(' ') : [],
          builtIn: this.m.HEAP32[(entry + 12) >>> 2] !== 0,
        });
      }
      this.m._free(entry);
      return list;
    }
    // The output formats, by their file endings: { bmp: { number, title, builtIn }, … }.
    formats() {
      const formats = {};
      for (let f = 0; ; f++) {
        const ending = this.text(this.m._zxconv_format_extension(f));
        if (!ending) return formats;
        formats[ending] = {
          number: f, title: this.text(this.m._zxconv_format_title(f)),
          builtIn: this.m._zxconv_format_built_in(f) !== 0,
        };
      }
    }

    // Copies bytes into the module's memory; the caller frees the address.
    copyIn(bytes) {
      const address = this.m._malloc(Math.max(bytes.length, 1));
      if (!address) return 0;
      this.m.HEAPU8.set(bytes, address);
      return address;
    }
    setOperations(o) {
      const base = this.ops >>> 2;
      const heap = this.m.HEAP32;
      heap[base] = o.mode; heap[base + 1] = o.inverse ? 1 : 0; heap[base + 2] = o.flash ? 1 : 0;
      heap[base + 3] = o.scale; heap[base + 4] = o.bilinear ? 1 : 0;
    }

    // { code, handle }: a file of pictures, freed with closeFile.
    open(name, bytes) {
      const nameBytes = new TextEncoder().encode(name + '\0');
      const nameAddress = this.copyIn(nameBytes);
      const data = this.copyIn(bytes);
      if (!nameAddress || !data) {
        this.m._free(nameAddress); this.m._free(data);
        return { code: OUTCOME.noMemory, handle: 0 };
      }
      const code = this.m._zxconv_open(nameAddress, data, bytes.length, this.out);
      const handle = code === OUTCOME.ok ? this.u32(this.out) : 0;
      this.m._free(nameAddress); this.m._free(data);
      return { code, handle };
    }
    closeFile(handle) { if (handle) this.m._zxconv_file_free(handle); }
    pictures(handle) {
      const count = this.m._zxconv_picture_count(handle);
      const list = [];
      for (let i = 0; i < count; i++) {
        list.push({
          index: i,
          kind: this.text(this.m._zxconv_picture_kind(handle, i)),
          where: this.text(this.m._zxconv_picture_where(handle, i)),
        });
      }
      return list;
    }
    flashes(handle, index, o) {
      this.setOperations(o);
      return this.m._zxconv_picture_flashes(handle, index, this.ops) !== 0;
    }
    // { code, image }: an image handle, freed with freeImage.
    draw(handle, index, o) {
      this.setOperations(o);
      const code = this.m._zxconv_draw(handle, index, this.ops, this.out);
      return { code, image: code === 0 ? this.u32(this.out) : 0 };
    }
    freeImage(image) { if (image) this.m._zxconv_image_free(image); }
    // The image as canvas pixels: { code, data: ImageData }.
    imageData(image) {
      const width = this.m._zxconv_image_width(image);
      const height = this.m._zxconv_image_height(image);
      const code = this.m._zxconv_image_rgba(image, this.out, this.outSize);
      if (code !== 0) return { code, data: null };
      const address = this.u32(this.out);
      const size = this.u32(this.outSize);
      const data = new ImageData(width, height);
      data.data.set(this.m.HEAPU8.subarray(address, address + size));
      this.m._zxconv_bytes_free(address);
      return { code: 0, data };
    }
    // The whole file of a picture drawn with these options, as the executable writes it (a GIF
    // with both flash phases as its frames where they differ): { code, bytes }.
    encodePicture(handle, index, o, format) {
      this.setOperations(o);
      const code = this.m._zxconv_encode_picture(handle, index, this.ops, format, this.out,
        this.outSize);
      if (code !== OUTCOME.ok) return { code, bytes: null };
      const address = this.u32(this.out);
      const size = this.u32(this.outSize);
      const bytes = this.m.HEAPU8.slice(address, address + size);
      this.m._zxconv_bytes_free(address);
      return { code, bytes };
    }
  }

  let lib = null;
  let formats = {};  // the library's output formats by their endings (Library.formats)

  // ---- What is open ------------------------------------------------------------------------

  // One entry per picture, and one for each file that gave none (with its message).
  const entries = [];
  let current = -1;
  let flashTimer = 0;

  function options(phase) {
    const mode = Number.parseInt(ui.mode.value, 10);
    const scale = Number.parseInt(ui.scale.value, 10);
    return {
      mode: Number.isFinite(mode) && mode > 0 ? Math.min(mode, 2147483647) : 0,
      inverse: ui.inverse.checked,
      flash: phase === 1,
      scale: Number.isFinite(scale) && scale >= 1 && scale <= MAX_SCALE ? scale : 100,
      bilinear: ui.filter.value === 'bilinear',
    };
  }
  function scaleWarning() {
    const scale = Number.parseInt(ui.scale.value, 10);
    if (!(Number.isFinite(scale) && scale >= 1 && scale <= MAX_SCALE)) {
      return 'Wrong scale (1 to ' + MAX_SCALE + ' %): drawn at 100 %.';
    }
    return '';
  }

  function formatBytes(n) {
    return n.toLocaleString('en') + (n === 1 ? ' byte' : ' bytes');
  }

  function baseName(name) {
    const dot = name.lastIndexOf('.');
    return dot > 0 ? name.slice(0, dot) : name;
  }

  // Reads the files and opens each; the first picture of them is shown at once.
  async function openFiles(fileList, startedAt) {
    const files = Array.from(fileList);
    if (!files.length || !lib) return;
    const reads = files.map((f) => f.arrayBuffer().then((b) => new Uint8Array(b), () => null));
    let first = -1;
    for (let i = 0; i < files.length; i++) {
      const bytes = await reads[i];
      const added = addFile(files[i].name, bytes);
      if (first < 0 && added >= 0) {
        first = added;
        select(first);
        const drawnAt = performance.now();
        const timing = { files: files.length, drawMs: drawnAt - startedAt, paintMs: null };
        probe.timings.push(timing);
        requestAnimationFrame(() => { timing.paintMs = performance.now() - startedAt; });
      }
    }
    if (first < 0) select(entries.length - 1);
    setStatus(files.length === 1 ? 'Opened 1 file.' : 'Opened ' + files.length + ' files.');
  }

  // Adds a file's entries; returns the index of its first picture, or -1.
  function addFile(name, bytes) {
    const file = { name, size: bytes ? bytes.length : 0, handle: 0 };
    if (!bytes) {
      addEntry({ file, error: 'Cannot read ' + name + '.' });
      return -1;
    }
    const opened = lib.open(name, bytes);
    if (opened.code !== 0) {
      addEntry({ file, error: notPictureMessage(name, opened.code) });
      return -1;
    }
    file.handle = opened.handle;
    const pictures = lib.pictures(file.handle);
    if (!pictures.length) {
      addEntry({ file, error: name + ': ' + lib.outcomeText(OUTCOME.noPicture) + '.' });
      return -1;
    }
    let first = -1;
    for (const p of pictures) {
      const at = addEntry({ file, index: p.index, kind: p.kind, where: p.where });
      if (first < 0) first = at;
    }
    return first;
  }

  // Tapes, snapshots and compressed files are read through libspectrum, which the module links
  // (a build without it knows them all the same, and says it cannot read them); a tape whose
  // blocks give no picture is loaded as the machine does, its screen the picture "loaded".
  function notPictureMessage(name, code) {
    const text = lib.outcomeText(code);
    if (code === OUTCOME.notBuiltIn) {
      return name + ': tapes, snapshots and compressed files are read by the command-line ' +
        'zxconv (through libspectrum), not by this page (' + text + ').';
    }
    if (code === OUTCOME.notRecognised) {
      return name + ' is not a picture zxconv knows: ' + text + '.';
    }
    // A container without a picture: a tape whose blocks hold none and whose load gives none.
    if (code === OUTCOME.noPicture) return name + ': ' + text + '.';
    return name + ' cannot be opened: ' + text + '.';
  }

  function addEntry(entry) {
    entry.id = entries.length;
    entries.push(entry);
    const li = document.createElement('li');
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'entry' + (entry.error ? ' failed' : '');
    button.dataset.entry = String(entry.id);
    const label = document.createElement('span');
    label.className = 'entry-label';
    const title = document.createElement('strong');
    title.textContent = entry.file.name;
    const detail = document.createElement('span');
    if (entry.error) {
      const mark = document.createElement('span');
      mark.className = 'not-picture';
      mark.textContent = 'not a picture';
      mark.setAttribute('aria-hidden', 'true');
      button.append(mark);
      detail.textContent = entry.error;
    } else {
      const thumb = document.createElement('canvas');
      thumb.className = 'thumb';
      drawThumb(entry, thumb);
      button.append(thumb);
      detail.textContent = entry.kind + (entry.where ? ' · ' + entry.where : '');
    }
    label.append(title, detail);
    button.append(label);
    button.addEventListener('click', () => select(entry.id));
    li.append(button);
    ui.gallery.append(li);
    entry.button = button;
    ui.count.textContent = '(' + entries.length + ')';
    ui.gallerySection.hidden = false;
    return entry.id;
  }

  const PLAIN = { mode: 0, inverse: false, flash: false, scale: 100, bilinear: false };

  function drawThumb(entry, canvas) {
    const drawn = lib.draw(entry.file.handle, entry.index, PLAIN);
    if (drawn.code !== 0) return;
    const pixels = lib.imageData(drawn.image);
    lib.freeImage(drawn.image);
    if (!pixels.data) return;
    canvas.width = pixels.data.width;
    canvas.height = pixels.data.height;
    canvas.getContext('2d').putImageData(pixels.data, 0, 0);
  }

  function select(id) {
    if (id < 0 || id >= entries.length) return;
    current = id;
    fitOnDraw = true;
    for (const e of entries) {
      if (e.id === id) e.button.setAttribute('aria-current', 'true');
      else e.button.removeAttribute('aria-current');
    }
    render();
  }

  // ---- Drawing -----------------------------------------------------------------------------

  function stopFlashing() {
    if (flashTimer) clearInterval(flashTimer);
    flashTimer = 0;
  }

  // Draws one phase of the current picture: { code, data }.
  function drawPhase(entry, phase) {
    const o = options(phase);
    const drawn = lib.draw(entry.file.handle, entry.index, o);
    if (drawn.code !== 0) return { code: drawn.code, data: null };
    const pixels = lib.imageData(drawn.image);
    lib.freeImage(drawn.image);
    return pixels;
  }

  function tooLarge() { return options(0).scale > PAGE_SCALE; }

  // A picture opened is shown at the largest whole zoom of the menu at which it fits the stage's
  // width and the height the stage may take (80 % of the window), 1× when none does; the zoom
  // menu and + / - change it from there.
  let fitOnDraw = false;
  function fittingZoom(width, height) {
    const style = getComputedStyle(ui.stage);
    const padX = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight);
    const padY = parseFloat(style.paddingTop) + parseFloat(style.paddingBottom);
    const roomX = ui.stage.clientWidth - padX;
    const roomY = window.innerHeight * 0.8 - padY;
    let best = 1;
    for (const option of ui.zoom.options) {
      const z = Number(option.value);
      if (z > best && width * z <= roomX && height * z <= roomY) best = z;
    }
    return best;
  }

  function render() {
    stopFlashing();
    const entry = entries[current];
    if (!entry) return;
    ui.viewer.hidden = false;
    ui.name.textContent = entry.file.name + (entry.where ? ' — ' + entry.where : '');
    const messages = [];
    if (entry.error) {
      ui.facts.textContent = formatBytes(entry.file.size);
      ui.message.textContent = entry.error;
      ui.canvas.hidden = true;
      setDownloads(false);
      return;
    }
    const warning = scaleWarning();
    if (warning) messages.push(warning);
    if (tooLarge()) {
      messages.push('This page draws at most ' + PAGE_SCALE + ' %; the command-line zxconv ' +
        'goes up to ' + MAX_SCALE + ' %.');
      ui.facts.textContent = entry.kind + ' · ' + formatBytes(entry.file.size);
      ui.message.textContent = messages.join(' ');
      ui.canvas.hidden = true;
      setDownloads(false);
      return;
    }
    const flashChoice = ui.flash.value;
    const flashes = lib.flashes(entry.file.handle, entry.index, options(0));
    const phases = flashChoice === 'animate' ? (flashes ? [0, 1] : [0]) : [Number(flashChoice)];
    const frames = [];
    for (const phase of phases) {
      const drawn = drawPhase(entry, phase);
      if (!drawn.data) {
        messages.push('Cannot draw it: ' + lib.outcomeText(drawn.code) + '.');
        break;
      }
      frames.push(drawn.data);
    }
    if (frames.length !== phases.length) {
      ui.canvas.hidden = true;
      ui.message.textContent = messages.join(' ');
      ui.facts.textContent = entry.kind + ' · ' + formatBytes(entry.file.size);
      setDownloads(false);
      return;
    }
    const { width, height } = frames[0];
    ui.canvas.hidden = false;
    ui.canvas.width = width;
    ui.canvas.height = height;
    if (fitOnDraw) {
      ui.zoom.value = String(fittingZoom(width, height));
      fitOnDraw = false;
    }
    const zoom = Number(ui.zoom.value) || 1;
    ui.canvas.style.width = width * zoom + 'px';
    ui.canvas.style.height = height * zoom + 'px';
    const context = ui.canvas.getContext('2d');
    context.putImageData(frames[0], 0, 0);
    ui.canvas.dataset.phase = String(phases[0]);
    probe.draws++;
    if (frames.length > 1) {
      let shown = 0;
      flashTimer = setInterval(() => {
        shown ^= 1;
        context.putImageData(frames[shown], 0, 0);
        ui.canvas.dataset.phase = String(phases[shown]);
        probe.flashTicks++;
      }, FLASH_MS);
    }
    ui.canvas.setAttribute('aria-label', entry.kind + ', ' + width + ' by ' + height + ' pixels');
    ui.facts.textContent = [
      entry.kind,
      width + ' × ' + height + ' pixels',
      'file ' + formatBytes(entry.file.size),
      flashes ? (frames.length > 1 ? 'flashing' : 'has flashing cells') : 'no flashing cells',
    ].join(' · ');
    ui.message.textContent = messages.join(' ');
    setDownloads(true);
  }

  function setDownloads(enabled) {
    for (const b of ui.downloads) {
      const format = b.dataset.format;
      const available = probe.formats[format];
      b.disabled = !enabled || !available;
      if (!available) b.title = b.textContent + ' is not in this build of the library.';
    }
  }

  // ---- Downloads ---------------------------------------------------------------------------

  // The file the executable writes for the current picture and options: the phase chosen
  // (phase 0 while flashing); a GIF gets the other phase as its second frame from the library.
  function download(format) {
    const entry = entries[current];
    if (!entry || entry.error) return;
    const phase = ui.flash.value === '1' ? 1 : 0;
    const result = lib.encodePicture(entry.file.handle, entry.index, options(phase),
      formats[format].number);
    if (result.code !== 0) {
      ui.message.textContent = 'Cannot write the ' + formats[format].title + ' file: ' +
        lib.outcomeText(result.code) + '.';
      return;
    }
    // Named as the executable names the outputs of a file's pictures: base, base-2, base-3 …
    const name = baseName(entry.file.name) + (entry.index > 0 ? '-' + (entry.index + 1) : '') +
      '.' + format;
    const url = URL.createObjectURL(new Blob([result.bytes], { type: 'image/' + format }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    setStatus('Saved ' + name + ' (' + formatBytes(result.bytes.length) + ').');
  }

  // ---- What is read ------------------------------------------------------------------------

  // The picker offers the files of every kind and container this build reads, by the
  // extensions the library knows them by, and Hobeta files; a drop takes any file.
  function acceptList(reads) {
    const accepted = new Set();
    for (const r of reads) {
      if (r.builtIn) for (const e of r.extensions) accepted.add(e);
    }
    for (const e of HOBETA_NAMES) accepted.add(e);
    return Array.from(accepted);
  }

  // The hint names what is read: the kinds, the containers looked inside, and what only the
  // command line reads.
  function showReads(reads) {
    const names = (what, builtIn) => reads.filter((r) => r.what === what && r.builtIn === builtIn)
      .map((r) => r.name).join(', ');
    const elsewhere = [names('kind', false), names('container', false)].filter(Boolean).join(', ');
    ui.readsKinds.textContent = 'Picture kinds: ' + names('kind', true) + '.';
    ui.readsInside.textContent = 'Inside Hobeta, ' + names('container', true) + ' files.';
    ui.readsElsewhere.textContent = elsewhere ? elsewhere + ': the command-line zxconv only.' : '';
  }

  // ---- Input -------------------------------------------------------------------------------

  function setStatus(text) { ui.status.textContent = text; }

  function cycleFlash() {
    const order = ['animate', '0', '1'];
    ui.flash.value = order[(order.indexOf(ui.flash.value) + 1) % order.length];
    render();
  }
  function stepZoom(delta) {
    const i = ui.zoom.selectedIndex + delta;
    if (i >= 0 && i < ui.zoom.options.length) {
      ui.zoom.selectedIndex = i;
      render();
    }
  }
  function stepPicture(delta) {
    if (!entries.length) return;
    const next = Math.min(Math.max(current + delta, 0), entries.length - 1);
    select(next);
    entries[next].button.focus();
  }

  function wire() {
    ui.open.addEventListener('click', () => ui.picker.click());
    ui.picker.addEventListener('change', () => {
      openFiles(ui.picker.files, performance.now()).then(() => { ui.picker.value = ''; });
    });
    for (const control of [ui.mode, ui.scale]) control.addEventListener('input', render);
    for (const control of [ui.flash, ui.filter, ui.zoom]) {
      control.addEventListener('change', render);
    }
    ui.inverse.addEventListener('change', render);
    for (const b of ui.downloads) b.addEventListener('click', () => download(b.dataset.format));

    // Drops anywhere on the page.
    let depth = 0;
    document.addEventListener('dragenter', (e) => {
      e.preventDefault();
      depth++;
      document.body.classList.add('dragging');
    });
    document.addEventListener('dragleave', () => {
      depth = Math.max(depth - 1, 0);
      if (!depth) document.body.classList.remove('dragging');
    });
    document.addEventListener('dragover', (e) => {
      e.preventDefault();
      if (e.dataTransfer) e.dataTransfer.dropEffect = 'copy';
    });
    document.addEventListener('drop', (e) => {
      const startedAt = performance.now();
      e.preventDefault();
      depth = 0;
      document.body.classList.remove('dragging');
      if (e.dataTransfer && e.dataTransfer.files.length) openFiles(e.dataTransfer.files, startedAt);
    });

    // Keys, outside the text boxes and lists.
    document.addEventListener('keydown', (e) => {
      if (e.ctrlKey || e.metaKey || e.altKey) return;
      const t = e.target;
      if (t && (t.tagName === 'INPUT' && t.type !== 'checkbox' || t.tagName === 'SELECT' ||
                t.tagName === 'TEXTAREA')) return;
      const actions = {
        o: () => ui.picker.click(),
        '[': () => stepPicture(-1),
        ']': () => stepPicture(1),
        f: () => cycleFlash(),
        i: () => { ui.inverse.checked = !ui.inverse.checked; render(); },
        m: () => { ui.mode.value = String(options(0).mode + 1); render(); },
        '+': () => stepZoom(1),
        '=': () => stepZoom(1),
        '-': () => stepZoom(-1),
      };
      let action = actions[e.key];
      if (!action && t && t.classList && t.classList.contains('entry')) {
        const arrows = { ArrowLeft: -1, ArrowUp: -1, ArrowRight: 1, ArrowDown: 1 };
        if (e.key in arrows) action = () => stepPicture(arrows[e.key]);
      }
      if (!action) return;
      e.preventDefault();
      action();
    });
  }

  // ---- Start -------------------------------------------------------------------------------

  wire();
  if (typeof createZxconv !== 'function') {
    setStatus('The converter (zxconv.js) is missing: build it first (see DOCS.md).');
    return;
  }
  createZxconv({
    onAbort: () => setStatus('The converter stopped on an error: reload the page.'),
  }).then((module) => {
    lib = new Library(module);
    formats = lib.formats();
    for (const f of Object.keys(formats)) probe.formats[f] = formats[f].builtIn;
    probe.reads = lib.reads();
    ui.picker.accept = acceptList(probe.reads).join(',');
    showReads(probe.reads);
    probe.version = lib.version();
    ui.version.textContent = 'Library ' + probe.version + '.';
    probe.ready = true;
    setStatus('Ready: open or drop ZX Spectrum picture files.');
  }, (error) => {
    setStatus('The converter cannot start: ' + error + '.');
  });
})();
