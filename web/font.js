// The font playground: the options in the form and the URL, the picture drawn by the renderer
// compiled to WebAssembly (web/font_playground.cpp) on every change, the downloads.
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
  };
  const defaults = {
    text: 'VARNOK52\nThe quick brown fox\njumps over the lazy dog',
    colour: '15',
    spacing: '1',
    'line-gap': '5',
    scale: '3',
    palette: 'grey',
  };
  const numbers = {
    colour: [-32768, 32767],
    spacing: [-32768, 32767],
    'line-gap': [-32768, 32767],
    scale: [1, 16],
  };
  const canvas = document.getElementById('rendered');
  const status = document.getElementById('status');
  const downloadButton = document.getElementById('download-png');

  // The state as the URL holds it: every field, so that a link shows the very picture.
  function readUrl() {
    const query = new URLSearchParams(location.search);
    for (const [name, field] of Object.entries(fields)) {
      field.value = query.get(name) ?? defaults[name];
    }
  }

  function writeUrl() {
    const query = new URLSearchParams();
    for (const [name, field] of Object.entries(fields)) query.set(name, field.value);
    history.replaceState(null, '', `?${query}`);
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
    return { ...values, text: fields.text.value, palette: fields.palette.value === 'vga' ? 1 : 0 };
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

  // Draws with the renderer; the picture at scale 1, or an error.
  function draw({ text, colour, spacing, 'line-gap': lineGap, scale, palette }) {
    const bytes = new TextEncoder().encode(text);
    const address = Module._malloc(Math.max(1, bytes.length));
    try {
      Module.HEAPU8.set(bytes, address);
      const result = Module._PlaygroundDraw(address, bytes.length, colour, spacing, lineGap,
        scale, palette);
      if (!result) return { error: Module.UTF8ToString(Module._PlaygroundError()) };
      return { picture: answer(result) };
    } finally {
      Module._free(address);
    }
  }

  function paint(target, { width, height, palette, indices }) {
    target.width = width;
    target.height = height;
    const image = new ImageData(width, height);
    for (let i = 0; i < indices.length; ++i) {
      image.data.set(palette.subarray(indices[i] * 3, indices[i] * 3 + 3), i * 4);
      image.data[i * 4 + 3] = 255;
    }
    target.getContext('2d').putImageData(image, 0, 0);
  }

  function update() {
    performance.mark('varnok52-render-start');
    writeUrl();
    const chosen = options();
    const { picture, error } = chosen.error ? chosen : draw(chosen);
    status.textContent = error ?? '';
    document.body.classList.toggle('failed', Boolean(error));
    downloadButton.disabled = Boolean(error);
    if (picture) {
      paint(canvas, picture);
      // Each picture pixel a whole number of device pixels, so it stays a sharp square.
      const ratio = window.devicePixelRatio || 1;
      const cssPixels = (chosen.scale * Math.max(1, Math.round(ratio))) / ratio;
      canvas.style.width = `${picture.width * cssPixels}px`;
      canvas.style.height = `${picture.height * cssPixels}px`;
    }
    performance.measure('varnok52-render', 'varnok52-render-start');
  }

  function downloadPng() {
    const chosen = options();
    if (chosen.error || draw(chosen).error) return;
    const png = varnok52PalettePng.encode(answer(Module._PlaygroundScaled()));
    const link = document.createElement('a');
    link.href = URL.createObjectURL(png);
    link.download = 'varnok52.png';
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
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
        'line-gap': 5, scale: 1, palette: 0 });
      const image = document.createElement('canvas');
      image.setAttribute('aria-hidden', 'true');
      paint(image, picture);
      const scale = heading.tagName === 'H1' ? 3 : 2;
      image.style.width = `${picture.width * scale}px`;
      heading.replaceChildren(image, Object.assign(document.createElement('span'),
        { className: 'unseen', textContent: heading.dataset.text }));
    }
  }

  // Only the font files the build produced are offered.
  function offerFontFiles() {
    for (const link of document.querySelectorAll('.font-file')) {
      fetch(link.href, { method: 'HEAD' }).then((response) => {
        link.hidden = !response.ok;
      }, () => {});
    }
  }

  readUrl();
  offerFontFiles();

  return {
    thisProgram: 'varnok52-font',
    printErr: (text) => { status.textContent = text; },
    onRuntimeInitialized() {
      form.addEventListener('input', update);
      addEventListener('resize', update);  // zooming changes the device pixels per CSS pixel
      form.addEventListener('submit', (event) => event.preventDefault());
      downloadButton.addEventListener('click', downloadPng);
      update();
      showHeadings().then(() => { document.body.dataset.ready = 'true'; });
    },
  };
})();
