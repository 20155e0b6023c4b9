// The font playground: the options in the form and the URL, the picture drawn by the renderer
// compiled to WebAssembly (web/font_playground.cpp) once an animation frame however fast the
// changes come, the glyphs, the specimen set in the web fonts, the link and the downloads.
'use strict';

var Module = (() => {
  const form = document.getElementById('options');
  const fields = {
    text: document.getElementById('text'),
    colour: document.getElementById('colour'),
    spacing: document.getElementById('spacing'),
    'line-gap': document.getElementById('line-gap'),
    scale: document.getElementById('scale'),
    palette: document.getElementById('palette'),
    ink: document.getElementById('ink'),
    background: document.getElementById('background'),
    width: document.getElementById('width'),
    align: document.getElementById('align'),
  };
  const defaults = {
    text: 'VARNOK52\nThe quick brown fox\njumps over the lazy dog',
    colour: '15',
    spacing: '1',
    'line-gap': '5',
    scale: '3',  // the most; narrower screens get the largest that fits, unless one is chosen
    palette: 'grey',
    ink: '#ffffff',
    background: 'opaque',
    width: '',
    align: 'left',
  };
  const numbers = {
    colour: [-32768, 32767],
    spacing: [-32768, 32767],
    'line-gap': [-32768, 32767],
    scale: [1, 16],  // the tops are the renderer's (PlaygroundNeed), set once it runs
    width: [1, 131072],
  };
  // The renderer's alignments, in the order it numbers them.
  const alignments = ['left', 'centre', 'right'];
  // Fields that may be left empty, with what that means for the renderer.
  const optional = { width: 0 };
  // A link longer than a few kilobytes may not load (servers cap a request's first line), so a
  // text longer than this, in UTF-8 bytes, stays out of it.
  const LinkTextLimit = 4096;
  const encoder = new TextEncoder();
  // The most characters the text keeps (the field's maxlength): far past the largest picture, and
  // short enough that neither a paste nor a link makes the page wait.
  const TextLimit = fields.text.maxLength;
  const canvas = document.getElementById('rendered');
  const region = document.getElementById('picture');
  const status = document.getElementById('status');
  const copied = document.getElementById('copied');
  const linkNote = document.getElementById('link-note');
  const pictureButtons = [document.getElementById('download-png'),
    document.getElementById('download-svg')];
  // The fields the user has set, through the URL or the form; the others follow the defaults.
  const chosenFields = new Set();
  const specimen = varnok52Specimen;

  // Older links name the opaque background "black", as the page once did.
  const oldValues = { background: { black: 'opaque' } };

  function readUrl() {
    const query = new URLSearchParams(location.search);
    for (const [name, field] of Object.entries(fields)) {
      if (query.has(name)) chosenFields.add(name);
      let value = query.get(name) ?? defaults[name];
      if (name === 'text' && value.length > TextLimit) {
        value = value.slice(0, TextLimit);
        textTrimmed = true;
      }
      field.value = oldValues[name]?.[value] ?? value;
    }
  }

  // The URL holds every field the user set, so that a link shows the very picture; only a long
  // text stays out, and the note next to "Copy link" says so. Browsers take a while to change
  // the address, so while the text changes it is written once a pause comes (or a copy asks).
  const UrlPauseMs = 250;
  let urlDue = 0;
  let urlTimer = null;
  // One timer a pause rather than one a keystroke: setting a timer costs more than typing.
  function writeUrlSoon() {
    urlDue = performance.now() + UrlPauseMs;
    urlTimer ??= setTimeout(writeUrlWhenDue, UrlPauseMs);
  }

  function writeUrlWhenDue() {
    const wait = urlDue - performance.now();
    if (wait > 0) {
      urlTimer = setTimeout(writeUrlWhenDue, wait);
    } else {
      writeUrl();
    }
  }

  // UTF-8 bytes, counted only where they might pass the limit: a text whose UTF-8 does not fit
  // in LinkTextLimit bytes is left partly unread.
  const linkBytes = new Uint8Array(LinkTextLimit);
  const textTooLong = (text) => text.length * 3 > LinkTextLimit &&
    encoder.encodeInto(text, linkBytes).read < text.length;

  function writeUrl() {
    clearTimeout(urlTimer);
    urlTimer = null;
    const query = new URLSearchParams();
    const leftOut = textTooLong(fields.text.value);
    for (const name of Object.keys(fields)) {
      if (chosenFields.has(name) && !(name === 'text' && leftOut)) {
        query.set(name, fields[name].value);
      }
    }
    history.replaceState(null, '', query.size ? `?${query}` : location.pathname);
    showLinkNote(leftOut);
  }

  // Said of the link as it is written.
  function showLinkNote(leftOut) {
    setText(linkNote, leftOut
      ? `The text is over ${LinkTextLimit / 1024} KB, too long for a link: the link holds ` +
        'the other settings, not the text.'
      : 'The link holds the text and every setting you changed.');
  }

  // Changes an element's text only when it is another, so that an unchanged message costs nothing.
  function setText(element, text) {
    if (element.textContent !== text) element.textContent = text;
  }

  // Marks a field valid or not, touching the page only when that changes.
  function markValid(field, valid) {
    if (field.getAttribute('aria-invalid') !== String(!valid)) {
      field.setAttribute('aria-invalid', String(!valid));
    }
  }

  // The options for `text` as numbers, or a one-line complaint about the first field that is not
  // one. The fields other than the text are read again only once one of them changed: typing
  // changes the text alone.
  let settings = null;
  function options(text) {
    settings ??= readSettings();
    return settings.error ? settings : { ...settings, text };
  }

  function readSettings() {
    const values = {};
    for (const [name, [low, high]] of Object.entries(numbers)) {
      const typed = fields[name].value.trim();
      if (typed === '' && name in optional) {
        markValid(fields[name], true);
        values[name] = optional[name];
        continue;
      }
      const value = Number(typed);
      const valid = /^[+-]?\d+$/.test(typed) && value >= low && value <= high;
      markValid(fields[name], valid);
      if (!valid) {
        const label = document.querySelector(`label[for="${name}"]`).textContent;
        return { error: `${label}: expected a whole number from ${low} to ${high}` };
      }
      values[name] = value;
    }
    return {
      ...values,
      palette: fields.palette.value === 'vga' ? 1 : 0,
      ink: parseInt(fields.ink.value.slice(1), 16) || 0,
      transparent: fields.background.value === 'transparent' ? 1 : 0,
      align: alignments.indexOf(fields.align.value),
    };
  }

  // The renderer's numbers for the last text: the canvas it needs, the most pixels on a side,
  // the largest scale there is and the largest at which the text fits.
  function need() {
    const [width, height, most, maxScale, largest] =
      new Int32Array(Module.HEAPU8.buffer, Module._PlaygroundNeed(), 5);
    return { width, height, most, maxScale, largest };
  }

  // The picture for the PNG writer (see font_playground.cpp for the layout), copied out.
  function indexedAnswer(address) {
    const heap = Module.HEAPU8;
    const view = new DataView(heap.buffer, address);
    const width = view.getUint32(0, true);
    const height = view.getUint32(4, true);
    const palette = heap.slice(address + 8, address + 8 + 48);
    const indices = heap.slice(address + 56, address + 56 + width * height);
    return { width, height, palette, indices };
  }

  const pixels = (count) => count.toLocaleString('en-US');

  // Why a text draws nothing at `scale`, in the page's terms: the size it needs against the most.
  function tooLarge(scale, { width, height, most, largest }) {
    const wide = width > most;
    const tall = height > most;
    if (wide || tall) {
      return `The text is too ${wide && tall ? 'wide and too tall' : wide ? 'wide' : 'tall'}: ` +
        `it needs ${pixels(width)} × ${pixels(height)} pixels, and a picture can be at most ` +
        `${pixels(most)} pixels wide and ${pixels(most)} tall.`;
    }
    return `At scale ${scale} the picture would be ${pixels(width * scale)} × ` +
      `${pixels(height * scale)} pixels, more in all than ${pixels(most)} × ${pixels(most)}: ` +
      `scale ${largest} is the largest that fits.`;
  }

  // The renderer's draws for the picture's canvas, and the one that canvas shows: each such draw
  // says what changed since the one before, so the canvas takes only that when it shows the one
  // before.
  let pictureDraws = 0;
  let pictureShown = -1;

  // The text's UTF-8 in the module's memory, kept from draw to draw and grown when too small.
  let textAddress = 0;
  let textCapacity = 0;

  // Draws with the renderer at scale 1, for the picture's canvas (`frame` 0) or another: the
  // picture (its size and its RGBA over the module's memory, valid until the next draw), the
  // rectangle that changed since the frame's last draw, and what the renderer says of the text;
  // or an error.
  function draw({ text, colour, spacing, 'line-gap': lineGap, palette, ink, transparent, width,
    align }, frame = 1) {
    const capacity = 3 * text.length + 1;  // the most UTF-8 a JavaScript string can make
    if (capacity > textCapacity) {
      Module._free(textAddress);
      textAddress = Module._malloc(capacity);
      textCapacity = capacity;
    }
    const { written } = encoder.encodeInto(text,
      Module.HEAPU8.subarray(textAddress, textAddress + capacity));
    const result = Module._PlaygroundDraw(textAddress, written, colour, spacing, lineGap, palette,
      ink, transparent, width, align, frame);
    const needed = need();
    if (frame === 0) ++pictureDraws;
    if (!result) return { error: tooLarge(1, needed), need: needed };
    const heap = Module.HEAPU8;  // after the call: the memory may have grown
    const [across, down, ...changed] = new Uint32Array(heap.buffer, result, 6);
    const rgba = new Uint8ClampedArray(heap.buffer, result + 24, across * down * 4);
    return { picture: { width: across, height: down, rgba }, changed,
      draw: frame === 0 ? pictureDraws : null, need: needed };
  }

  // `changed`: the rectangle (left, top, width, height) in which the picture differs from what
  // `target` holds, or null for the whole picture. Only the rows it spans are handed over: the
  // browser copies all of an ImageData it is given.
  function paint(target, { width, height, rgba }, changed = null) {
    const state = canvasState(target);
    if (target.width !== width || target.height !== height) {
      target.width = width;
      target.height = height;
      changed = null;
    }
    const [left, top, across, down] = changed ?? [0, 0, width, height];
    if (down === 0) return;
    const rows = rgba.subarray(4 * width * top, 4 * width * (top + down));
    state.context.putImageData(new ImageData(rows, width, down), 0, top, left, 0, across, down);
  }

  // Each canvas's context and the size its style was given, kept: asking the page for them
  // again costs a keystroke more than the picture's changed pixels do.
  const canvasStates = new WeakMap();
  function canvasState(target) {
    let state = canvasStates.get(target);
    if (!state) {
      state = { context: target.getContext('2d'), width: '', height: '' };
      canvasStates.set(target, state);
    }
    return state;
  }

  // CSS pixels per picture pixel at `scale`: the whole number of device pixels nearest to
  // `scale` CSS pixels, so that each stays a sharp square.
  function cssPixels(scale) {
    const ratio = window.devicePixelRatio || 1;
    return Math.max(1, Math.round(scale * ratio)) / ratio;
  }

  function show(target, picture, scale, changed = null) {
    paint(target, picture, changed);
    const state = canvasState(target);
    const pixel = cssPixels(scale);
    const [width, height] = [`${picture.width * pixel}px`, `${picture.height * pixel}px`];
    if (state.width !== width) target.style.width = state.width = width;
    if (state.height !== height) target.style.height = state.height = height;
  }

  // The picture's room across, kept as the region's size changes (a ResizeObserver reports it
  // after layout), so that no keystroke makes the browser lay the page out to ask.
  let room = null;
  const roomWatch = new ResizeObserver(([entry]) => {
    const width = entry.contentRect.width;
    if (width === room) return;
    room = width;
    scheduleUpdate();
  });

  // The largest scale up to the default's that shows the picture whole across the region and
  // that the renderer can draw.
  function fittingScale(picture, largest) {
    if (room === null) {
      const style = getComputedStyle(region);
      room = region.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    }
    let scale = Math.min(Number(defaults.scale), largest);
    while (scale > 1 && picture.width * cssPixels(scale) > room) --scale;
    return scale;
  }

  // One cell per glyph, redrawn only when the colours change.
  const glyphCharacters = [...'ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789'];
  const codePoint = (character) =>
    `U+${character.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')}`;
  const glyphCells = glyphCharacters.map((character) => {
    const cell = document.createElement('li');
    const image = document.createElement('canvas');
    image.setAttribute('aria-hidden', 'true');
    const lower = character.toLowerCase();
    const names = lower === character ? [character] : [character, lower];
    const label = document.createElement('span');
    label.className = 'glyph-name';
    label.textContent = names.join(' ');
    const points = document.createElement('span');
    points.className = 'code-points';
    points.textContent = names.map(codePoint).join(' ');
    cell.append(image, label, points);
    document.getElementById('glyphs').append(cell);
    return { character, image };
  });
  let glyphColours = '';

  function showGlyphs(chosen) {
    const colours = JSON.stringify([chosen.colour, chosen.palette, chosen.ink, chosen.transparent,
      window.devicePixelRatio]);
    if (colours === glyphColours) return;
    glyphColours = colours;
    for (const { character, image } of glyphCells) {
      show(image, draw({ ...chosen, text: character, spacing: 0, width: 0, align: 0 }).picture, 3);
    }
  }

  // The characters the font draws nothing for, named as `varnok52 render` names them; those
  // that print nothing visible by their code point.
  function skippedNote() {
    const skipped = Module.UTF8ToString(Module._PlaygroundSkipped()).split('\n').slice(0, -1);
    if (skipped.length === 0) return '';
    const name = (character) => (/^[\p{L}\p{N}\p{P}\p{S}]$/u.test(character)
      ? `'${character}'` : codePoint(character));
    return `No glyph for ${skipped.map(name).join(' ')} (skipped).`;
  }

  let textTrimmed = false;
  let textInserted = false;  // the last change of the text added to it
  const notes = document.getElementById('notes');

  // One update an animation frame, however many changes came since the last.
  let updateAsked = false;
  function scheduleUpdate(event) {
    if (event?.target?.name in fields) chosenFields.add(event.target.name);
    if (event?.target !== fields.text) settings = null;
    if (event?.target === fields.text) {
      textInserted = Boolean(event.inputType?.startsWith('insert'));
    }
    if (updateAsked) return;
    updateAsked = true;
    requestAnimationFrame(() => {
      updateAsked = false;
      update();
    });
  }

  // A paste past the limit is cut before the browser inserts it: inserting megabytes into the
  // field takes it seconds, even where maxlength then drops them.
  function pasteWithin(event) {
    const field = fields.text;
    const pasted = event.clipboardData?.getData('text/plain') ?? '';
    const room = TextLimit - field.value.length + field.selectionEnd - field.selectionStart;
    if (pasted.length <= room) return;
    event.preventDefault();
    field.setRangeText(pasted.slice(0, Math.max(0, room)), field.selectionStart,
      field.selectionEnd, 'end');
    field.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertFromPaste' }));
  }

  // What the page shows besides the picture, as last set: touched only when it changes.
  let shownScale = null;
  let shownError = null;
  let shownSettings = null;

  function update() {
    // A measure from a time rather than from a mark: a mark is an entry more a keystroke.
    const start = performance.now();
    const text = fields.text.value;
    if (textInserted) textTrimmed = text.length >= TextLimit;
    writeUrlSoon();
    setText(copied, '');
    const chosen = options(text);
    const drawing = chosen.error ? chosen : draw(chosen, 0);
    let { picture, error, need: needed } = drawing;
    if (picture) {
      if (!chosenFields.has('scale')) {
        chosen.scale = fittingScale(picture, needed.largest);
        if (shownScale !== chosen.scale) fields.scale.value = String(shownScale = chosen.scale);
      }
      if (chosen.scale > needed.largest) error = tooLarge(chosen.scale, needed);
    }
    if (error !== shownError || settings !== shownSettings) {
      [shownError, shownSettings] = [error, settings];
      setText(status, error ?? '');
      document.body.classList.toggle('failed', Boolean(error));
      document.body.classList.toggle('transparent', fields.background.value === 'transparent');
      for (const button of pictureButtons) button.disabled = Boolean(error);
    }
    if (picture && !error) {
      show(canvas, picture, chosen.scale,
        drawing.draw === pictureShown + 1 ? drawing.changed : null);
      pictureShown = drawing.draw;
    }
    setText(notes, [
      textTrimmed ? `The text keeps its first ${pixels(TextLimit)} characters; the rest was ` +
        'left out.' : '',
      chosen.error ? '' : skippedNote(),
    ].filter(Boolean).join(' '));
    if (!chosen.error) showGlyphs(chosen);  // the glyphs do not depend on the text
    specimen.show(text);
    performance.measure('varnok52-render', { start });
  }

  function save(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
  }

  // The downloads draw what is shown once more, so that they never lag behind the form: the
  // options, or null when there is nothing to save.
  function drawnAgain() {
    const chosen = options(fields.text.value);
    if (chosen.error) return null;
    const { picture, need: needed } = draw(chosen, 0);
    return picture && chosen.scale <= needed.largest ? chosen : null;
  }

  function downloadPng() {
    const chosen = drawnAgain();
    if (!chosen) return;
    save(varnok52Png.encode(indexedAnswer(Module._PlaygroundScaled(chosen.scale)),
      chosen.transparent), 'varnok52.png');
  }

  function downloadSvg() {
    const chosen = drawnAgain();
    if (!chosen) return;
    save(new Blob([Module.UTF8ToString(Module._PlaygroundSvg(chosen.scale))],
      { type: 'image/svg+xml' }), 'varnok52.svg');
  }

  async function copyLink() {
    writeUrl();
    try {
      await navigator.clipboard.writeText(location.href);
      copied.textContent = 'Link copied';
    } catch {
      copied.textContent = 'The browser did not allow copying: the address bar holds the link';
    }
    setTimeout(() => { copied.textContent = ''; }, 4000);
  }

  // Headings in the font: the WOFF2 when the build made one, else pictures from the renderer at
  // a whole scale, the text kept for screen readers.
  function showHeadings(hasFont) {
    if (hasFont) {
      document.documentElement.classList.add('has-font-file');
      return;
    }
    for (const heading of document.querySelectorAll('.in-font')) {
      const { picture } = draw({ text: heading.dataset.text, colour: 1001, spacing: 1,
        'line-gap': 5, palette: 0, ink: 0xffffff, transparent: 0, width: 0, align: 0 });
      const image = document.createElement('canvas');
      image.setAttribute('aria-hidden', 'true');
      paint(image, picture);
      const scale = heading.tagName === 'H1' ? 3 : 2;
      image.style.width = `${picture.width * scale}px`;
      heading.replaceChildren(image, Object.assign(document.createElement('span'),
        { className: 'unseen', textContent: heading.dataset.text }));
    }
  }

  // The font files web/font-files.txt lists (`format file words`), those the build exported, one
  // link each; resolves to the files offered by format.
  async function offerFontFiles() {
    const list = document.getElementById('font-files');
    const response = await fetch('font-files.txt');
    if (!response.ok) return {};
    const formats = (await response.text()).split('\n')
      .map((line) => line.match(/^([a-z0-9-]+) (\S+) (.+)$/)).filter(Boolean);
    const offered = await Promise.all(formats.map(async ([, format, file, words]) => {
      const found = await fetch(file, { method: 'HEAD' }).then((head) => head.ok, () => false);
      return found && { format, file, words };
    }));
    const files = offered.filter(Boolean);
    list.replaceChildren(...files.map(({ file, words }) => {
      const item = document.createElement('li');
      item.append(Object.assign(document.createElement('a'),
        { className: 'font-file', href: file, download: file, textContent: words }));
      return item;
    }));
    return Object.fromEntries(files.map(({ format, file }) => [format, file]));
  }

  readUrl();
  const fontFilesOffered = offerFontFiles().catch(() => ({}));

  return {
    thisProgram: 'varnok52-font',
    printErr: (text) => { status.textContent = text; },
    onRuntimeInitialized() {
      // The limits are the renderer's.
      const { most, maxScale } = need();
      numbers.scale[1] = maxScale;
      numbers.width[1] = most * maxScale;
      fields.scale.max = String(maxScale);
      fields.width.max = String(most * maxScale);
      form.addEventListener('input', scheduleUpdate);
      fields.text.addEventListener('paste', pasteWithin);
      // Zooming changes the device pixels per CSS pixel.
      addEventListener('resize', () => scheduleUpdate());
      form.addEventListener('submit', (event) => event.preventDefault());
      addEventListener('pagehide', writeUrl);
      pictureButtons[0].addEventListener('click', downloadPng);
      pictureButtons[1].addEventListener('click', downloadSvg);
      document.getElementById('copy-link').addEventListener('click', copyLink);
      showLinkNote(textTooLong(fields.text.value));
      update();
      roomWatch.observe(region);
      fontFilesOffered.then(async (files) => {
        showHeadings(await specimen.load(files));
        if (files.ttf) await specimen.describe(files.ttf);
        document.body.dataset.ready = 'true';
      });
    },
  };
})();
