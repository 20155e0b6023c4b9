// The font playground's specimen: the typed text set by the browser in the web fonts the page
// offers, in a tester of any size and a waterfall of the sizes where every pixel of the font is
// whole, with the @font-face rule for each font (the very rule the page itself uses) and what
// the font says about itself.
'use strict';

var varnok52Specimen = (() => {
  // The web fonts, by the export format of their file; the file names are font-files.txt's.
  const webFonts = [
    { format: 'woff2', family: 'VARNOK52' },
    { format: 'ramp-woff2', family: 'VARNOK52 Ramp',
      palettes: ['top-down (colour 1001)', 'bottom-up (colour 2001)'] },
  ];
  const fontChoice = document.getElementById('tester-font');
  const sizeField = document.getElementById('tester-size');
  const paletteField = document.getElementById('tester-palette');
  const paletteChoice = document.getElementById('tester-palette-field');
  const section = document.getElementById('specimen');
  const setTexts = section.querySelectorAll('.set-text');
  let loaded = [];
  let text = '';
  let visible = false;
  let stale = true;

  const paletteName = (font, index) =>
    `--${font.family.toLowerCase().replace(/\W+/g, '-')}-${index}`;

  // The rule a page needs to use the font, palettes included.
  function snippet(font, file) {
    const face = `@font-face {\n  font-family: "${font.family}";\n` +
      `  src: url("${file}") format("woff2");\n}\n`;
    const palettes = (font.palettes ?? []).map((words, index) =>
      `/* palette ${index}: ${words} */\n@font-palette-values ${paletteName(font, index)} {\n` +
      `  font-family: "${font.family}";\n  base-palette: ${index};\n}\n`);
    return [face, ...palettes].join('');
  }

  function showSnippet(font, css) {
    const item = document.createElement('li');
    const code = Object.assign(document.createElement('code'), { textContent: css });
    const block = document.createElement('pre');
    block.append(code);
    const button = Object.assign(document.createElement('button'),
      { type: 'button', textContent: `Copy the rule for ${font.family}` });
    const done = document.createElement('span');
    done.setAttribute('role', 'status');
    button.addEventListener('click', async () => {
      try {
        await navigator.clipboard.writeText(css);
        done.textContent = 'Copied';
      } catch {
        done.textContent = 'The browser did not allow copying: select the rule above';
      }
      setTimeout(() => { done.textContent = ''; }, 4000);
    });
    const actions = document.createElement('div');
    actions.className = 'actions';
    actions.append(button, done);
    item.append(block, actions);
    document.getElementById('snippets').append(item);
  }

  function style() {
    const font = loaded[fontChoice.selectedIndex];
    if (!font) return;
    const size = Number(sizeField.value);
    const valid = Number.isInteger(size) && size >= 1 && size <= Number(sizeField.max);
    sizeField.setAttribute('aria-invalid', String(!valid));
    paletteChoice.hidden = !font.palettes;
    if (font.palettes && paletteField.dataset.family !== font.family) {
      paletteField.dataset.family = font.family;
      paletteField.replaceChildren(...font.palettes.map((words, index) =>
        Object.assign(document.createElement('option'), { value: String(index), textContent: words })));
    }
    const palette = font.palettes ? paletteName(font, Number(paletteField.value) || 0) : 'normal';
    for (const element of setTexts) {
      element.style.fontFamily = `"${font.family}"`;
      element.style.fontPalette = palette;
    }
    if (valid) document.getElementById('tester').style.fontSize = `${size}px`;
  }

  // The text is set only while the specimen is on screen: typing above it costs nothing else.
  function setText() {
    if (!visible || !stale) return;
    stale = false;
    for (const element of setTexts) element.textContent = text;
  }

  new IntersectionObserver(([entry]) => {
    visible = entry.isIntersecting;
    setText();
  }).observe(section);
  for (const field of [fontChoice, sizeField, paletteField]) {
    field.addEventListener('input', style);
  }

  // Reads a TrueType file's name table and vertical metrics.
  function readTrueType(bytes) {
    const view = new DataView(bytes);
    const tables = {};
    for (let i = 0; i < view.getUint16(4); ++i) {
      const at = 12 + 16 * i;
      const tag = String.fromCharCode(...new Uint8Array(bytes, at, 4));
      tables[tag] = view.getUint32(at + 8);
    }
    const names = {};
    const name = tables.name;
    const base = name + view.getUint16(name + 4);
    for (let i = 0; i < view.getUint16(name + 2); ++i) {
      const at = name + 6 + 12 * i;
      if (view.getUint16(at) !== 3) continue;  // Windows, UTF-16 big-endian
      const length = view.getUint16(at + 8);
      const start = base + view.getUint16(at + 10);
      let value = '';
      for (let k = 0; k < length; k += 2) value += String.fromCharCode(view.getUint16(start + k));
      names[view.getUint16(at + 6)] = value;
    }
    return {
      names,
      unitsPerEm: view.getUint16(tables.head + 18),
      ascender: view.getInt16(tables.hhea + 4),
      descender: view.getInt16(tables.hhea + 6),
      lineGap: view.getInt16(tables.hhea + 8),
    };
  }

  return {
    // Loads each web font offered (`files`: file name by format) through its rule; true when
    // the plain one loaded.
    async load(files) {
      const fonts = webFonts.filter((font) => files[font.format]);
      const rules = document.createElement('style');
      rules.textContent = fonts.map((font) => snippet(font, files[font.format])).join('');
      document.head.append(rules);
      const faces = await Promise.all(fonts.map((font) =>
        document.fonts.load(`15px "${font.family}"`).then((found) => found.length > 0, () => false)));
      loaded = fonts.filter((_, i) => faces[i]);
      section.hidden = loaded.length === 0;
      fontChoice.replaceChildren(...loaded.map((font) =>
        Object.assign(document.createElement('option'), { textContent: font.family })));
      for (const font of loaded) showSnippet(font, snippet(font, files[font.format]));
      style();
      return loaded.some((font) => font.format === 'woff2');
    },

    // The family, version, licence and line metrics, as the TrueType file states them.
    async describe(file) {
      const response = await fetch(file);
      if (!response.ok) return;
      const font = readTrueType(await response.arrayBuffer());
      const pixel = (units) => (units * 15) / font.unitsPerEm;
      const facts = [
        ['Family', font.names[16] ?? font.names[1]],
        ['Version', font.names[5]],
        ['Metrics', `${font.unitsPerEm} units per em, drawn 15 pixels high: ascender ` +
          `${font.ascender}, descender ${font.descender}, line gap ${font.lineGap} — lines ` +
          `${pixel(font.ascender - font.descender + font.lineGap)} pixels apart at 15 px`],
        ['Copyright', font.names[0]],
        ['Licence', font.names[13]],
      ];
      const licence = await fetch('LICENSE').then((answer) => (answer.ok ? answer.text() : ''),
        () => '');
      document.getElementById('licence-text').textContent = licence;
      document.getElementById('licence').hidden = !licence;
      document.getElementById('font-facts').replaceChildren(...facts.filter(([, value]) => value)
        .flatMap(([term, value]) => [
          Object.assign(document.createElement('dt'), { textContent: term }),
          Object.assign(document.createElement('dd'), { textContent: value }),
        ]));
    },

    show(typed) {
      if (typed === text) return;
      text = typed;
      stale = true;
      setText();
    },
  };
})();
