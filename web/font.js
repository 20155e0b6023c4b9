// The font playground: the options in the form and the URL, the picture drawn by the renderer
// compiled to WebAssembly (web/font_playground.cpp) on every change, the glyphs, the waterfall,
// the link and the downloads.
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
  };
  const defaults = {
    text: 'VARNOK52\nThe quick brown fox\njumps over the lazy dog',
    colour: '15',
    spacing: '1',
    'line-gap': '5',
    scale: '3',  // the most; narrower screens get the largest that fits, unless one is chosen
    palette: 'grey',
    ink: '#ffffff',
    background: 'black',
  };
  const numbers = {
    colour: [-32768, 32767],
    spacing: [-32768, 32767],
    'line-gap': [-32768, 32767],
    scale: [1, 16],
  };
  // A link longer than a few kilobytes may not load (servers cap a request's first line), so a
  // text longer than this, in UTF-8 bytes, stays out of it.
  const LinkTextLimit = 4096;
  const canvas = document.getElementById('rendered');
  const region = document.getElementById('picture');
  const status = document.getElementById('status');
  const copied = document.getElementById('copied');
  const linkNote = document.getElementById('link-note');
  const pictureButtons = [document.getElementById('download-png'),
    document.getElementById('download-svg')];
  // The fields the user has set, through the URL or the form; the others follow the defaults.
  const chosenFields = new Set();

  function readUrl() {
    const query = new URLSearchParams(location.search);
    for (const [name, field] of Object.entries(fields)) {
      if (query.has(name)) chosenFields.add(name);
      field.value = query.get(name) ?? defaults[name];
    }
  }

  // The URL holds every field the user set, so that a link shows the very picture; only a long
  // text stays out, and the note next to "Copy link" says so.
  function writeUrl() {
    const query = new URLSearchParams();
    const textTooLong = new TextEncoder().encode(fields.text.value).length > LinkTextLimit;
    for (const name of Object.keys(fields)) {
      if (chosenFields.has(name) && !(name === 'text' && textTooLong)) {
        query.set(name, fields[name].value);
      }
    }
    history.replaceState(null, '', query.size ? `?${query}` : location.pathname);
    linkNote.textContent = textTooLong
      ? `The text is over ${LinkTextLimit / 1024} KB, too long for a link: the link holds ` +
        'the other settings, not the text.'
      : 'The link holds the text and every setting you changed.';
  }

  // The options as numbers, or a one-line complaint about the first field that is not one.
  function options() {
    const values = {};
    for (const [name, [low, high]] of Object.entries(numbers)) {
      const text = fields[name].value.trim();
      const value = Number(text);
      const valid = /^[+-]?\d+$/.test(text) && value >= low && value <= high;
      fields[name].setAttribute('aria-invalid', String(!valid));
      if (!valid) {
        const label = document.querySelector(`label[for="${name}"]`).textContent;
        return { error: `${label}: expected a whole number from ${low} to ${high}` };
      }
      values[name] = value;
    }
    return {
      ...values,
      text: fields.text.value,
      palette: fields.palette.value === 'vga' ? 1 : 0,
      ink: parseInt(fields.ink.value.slice(1), 16) || 0,
      transparent: fields.background.value === 'transparent' ? 1 : 0,
    };
  }

  // The picture the renderer answers (see font_playground.cpp for the layout), copied out.
  function answer(address) {
    const heap = Module.HEAPU8;
    const view = new DataView(heap.buffer, address);
    const width = view.getUint32(0, true);
    const height = view.getUint32(4, true);
    const palette = heap.slice(address + 8, address + 8 + 48);
    const indices = heap.slice(address + 56, address + 56 + width * height);
    return { width, height, palette, indices };
  }

  const pixels = (count) => count.toLocaleString('en-US');

  // Why a text draws nothing, in the page's terms: the size it needs against the largest.
  function tooLarge(scale) {
    const [width, height, most] = new Int32Array(Module.HEAPU8.buffer, Module._PlaygroundNeed(), 3);
    const wide = width > most;
    const tall = height > most;
    if (wide || tall) {
      return `The text is too ${wide && tall ? 'wide and too tall' : wide ? 'wide' : 'tall'}: ` +
        `it needs ${pixels(width)} × ${pixels(height)} pixels, and a picture can be at most ` +
        `${pixels(most)} pixels wide and ${pixels(most)} tall.`;
    }
    const fits = Math.floor(Math.sqrt((most * most) / (width * height)));
    return `At scale ${scale} the picture would be ${pixels(width * scale)} × ` +
      `${pixels(height * scale)} pixels, more in all than ${pixels(most)} × ${pixels(most)}: ` +
      `scale ${fits} is the largest that fits.`;
  }

  // Draws with the renderer; the picture at scale 1, or an error.
  function draw({ text, colour, spacing, 'line-gap': lineGap, scale, palette, ink, transparent }) {
    const bytes = new TextEncoder().encode(text);
    const address = Module._malloc(Math.max(1, bytes.length));
    try {
      Module.HEAPU8.set(bytes, address);
      const result = Module._PlaygroundDraw(address, bytes.length, colour, spacing, lineGap,
        scale, palette, ink, transparent);
      if (!result) return { error: tooLarge(scale) };
      return { picture: { ...answer(result), transparent } };
    } finally {
      Module._free(address);
    }
  }

  function paint(target, { width, height, palette, indices, transparent }) {
    target.width = width;
    target.height = height;
    const image = new ImageData(width, height);
    const colours = new Uint32Array(16);  // red, green, blue, alpha in memory order
    const colourBytes = new Uint8Array(colours.buffer);
    for (let c = 0; c < 16; ++c) {
      colourBytes.set([...palette.subarray(c * 3, c * 3 + 3), transparent && c === 0 ? 0 : 255],
        c * 4);
    }
    const out = new Uint32Array(image.data.buffer);
    for (let i = 0; i < indices.length; ++i) out[i] = colours[indices[i]];
    target.getContext('2d').putImageData(image, 0, 0);
  }

  // CSS pixels per picture pixel at `scale`: the whole number of device pixels nearest to
  // `scale` CSS pixels, so that each stays a sharp square.
  function cssPixels(scale) {
    const ratio = window.devicePixelRatio || 1;
    return Math.max(1, Math.round(scale * ratio)) / ratio;
  }

  function size(target, { width, height }, scale) {
    target.style.width = `${width * cssPixels(scale)}px`;
    target.style.height = `${height * cssPixels(scale)}px`;
  }

  function show(target, picture, scale) {
    paint(target, picture);
    size(target, picture, scale);
  }

  // Another view of the picture `source` shows, copied pixel for pixel.
  function showCopy(target, source, picture, scale) {
    target.width = source.width;
    target.height = source.height;
    const context = target.getContext('2d');
    context.imageSmoothingEnabled = false;
    context.drawImage(source, 0, 0);
    size(target, picture, scale);
  }

  // The largest scale up to the default's that shows the picture whole across the region.
  function fittingScale(picture) {
    const style = getComputedStyle(region);
    const room = region.clientWidth - parseFloat(style.paddingLeft) -
      parseFloat(style.paddingRight);
    let scale = Number(defaults.scale);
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
      show(image, draw({ ...chosen, text: character, spacing: 0, scale: 1 }).picture, 3);
    }
  }

  const waterfallScales = [1, 2, 3, 4];
  const waterfall = waterfallScales.map((scale) => {
    const image = document.createElement('canvas');
    image.setAttribute('role', 'img');
    image.setAttribute('aria-label', `The text at ${scale}×`);
    document.getElementById('waterfall').append(image);
    return image;
  });

  function update(event) {
    performance.mark('varnok52-render-start');
    if (event?.target?.name in fields) chosenFields.add(event.target.name);
    writeUrl();
    copied.textContent = '';
    const chosen = options();
    if (!chosen.error && !chosenFields.has('scale')) {
      const { picture } = draw({ ...chosen, scale: 1 });
      if (picture) chosen.scale = fittingScale(picture);
      fields.scale.value = String(chosen.scale);
    }
    const { picture, error } = chosen.error ? chosen : draw(chosen);
    status.textContent = error ?? '';
    document.body.classList.toggle('failed', Boolean(error));
    document.body.classList.toggle('transparent', fields.background.value === 'transparent');
    for (const button of pictureButtons) button.disabled = Boolean(error);
    if (picture) {
      show(canvas, picture, chosen.scale);
      waterfall.forEach((image, i) => showCopy(image, canvas, picture, waterfallScales[i]));
    }
    if (!chosen.error) showGlyphs(chosen);  // the glyphs do not depend on the text
    performance.measure('varnok52-render', 'varnok52-render-start');
  }

  function save(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
  }

  // The downloads draw what is shown once more, so that they never lag behind the form.
  function downloadPng() {
    const chosen = options();
    if (chosen.error || draw(chosen).error) return;
    save(varnok52PalettePng.encode(answer(Module._PlaygroundScaled()), chosen.transparent),
      'varnok52.png');
  }

  function downloadSvg() {
    const chosen = options();
    if (chosen.error || draw(chosen).error) return;
    save(new Blob([Module.UTF8ToString(Module._PlaygroundSvg())], { type: 'image/svg+xml' }),
      'varnok52.svg');
  }

  async function copyLink() {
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
  async function showHeadings() {
    const headings = document.querySelectorAll('.in-font');
    try {
      const face = new FontFace('VARNOK52', 'url(varnok52.woff2)');
      document.fonts.add(await face.load());
      document.documentElement.classList.add('has-font-file');
      return;
    } catch {}
    for (const heading of headings) {
      const { picture } = draw({ text: heading.dataset.text, colour: 1001, spacing: 1,
        'line-gap': 5, scale: 1, palette: 0, ink: 0xffffff, transparent: 0 });
      const image = document.createElement('canvas');
      image.setAttribute('aria-hidden', 'true');
      paint(image, picture);
      const scale = heading.tagName === 'H1' ? 3 : 2;
      image.style.width = `${picture.width * scale}px`;
      heading.replaceChildren(image, Object.assign(document.createElement('span'),
        { className: 'unseen', textContent: heading.dataset.text }));
    }
  }

  // The font files web/font-files.txt lists, those the build exported; one line a format.
  async function offerFontFiles() {
    const list = document.getElementById('font-files');
    const response = await fetch('font-files.txt');
    if (!response.ok) return;
    const formats = (await response.text()).split('\n')
      .map((line) => line.match(/^([a-z0-9]+) (.+)$/)).filter(Boolean);
    const offered = await Promise.all(formats.map(async ([, format, words]) => {
      const file = `varnok52.${format}`;
      const found = await fetch(file, { method: 'HEAD' }).then((head) => head.ok, () => false);
      if (!found) return null;
      const link = Object.assign(document.createElement('a'),
        { className: 'font-file', href: file, download: file, textContent: words });
      const item = document.createElement('li');
      item.append(link);
      return item;
    }));
    list.replaceChildren(...offered.filter(Boolean));
  }

  readUrl();
  const fontFilesOffered = offerFontFiles().catch(() => {});

  return {
    thisProgram: 'varnok52-font',
    printErr: (text) => { status.textContent = text; },
    onRuntimeInitialized() {
      form.addEventListener('input', update);
      addEventListener('resize', () => update());  // zooming changes the device pixels per CSS pixel
      form.addEventListener('submit', (event) => event.preventDefault());
      pictureButtons[0].addEventListener('click', downloadPng);
      pictureButtons[1].addEventListener('click', downloadSvg);
      document.getElementById('copy-link').addEventListener('click', copyLink);
      update();
      Promise.all([showHeadings(), fontFilesOffered]).then(() => {
        document.body.dataset.ready = 'true';
      });
    },
  };
})();
